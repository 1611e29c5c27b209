// The byte arrays of the binary toolkit: vectors whose growth leaves new bytes unwritten.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Services {

// std::allocator except that an element made without a value is default-initialised (left unwritten for
// bytes). A cipher writes its whole output itself, and zero-filling it first would cost a pass over memory.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Bytes(n) and resize(n) leave the new bytes unwritten: write Bytes(n, 0) for zeros.
using Bytes = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;

}  // namespace Services
