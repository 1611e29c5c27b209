// dynamic_cast with its answer remembered per class: the walks of every frame ask the same few questions
// ("is this component a Graphic?") of the same few classes thousands of times.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace Engine {

// The same result as dynamic_cast<T*>(from). For one most-derived class the cast either always fails or
// always lands the same number of bytes away from `from`, so that answer is kept per class (by its
// type_info) and later casts of objects of that class are a table look-up. `From` must occur once in
// every class derived from it (as Component does), so that the distance depends on the class alone. Each
// thread has its own table.
template <class T, class From>
T* CachedCast(From* from) {
    static_assert(std::is_polymorphic_v<From>);
    if (!from) return nullptr;
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool hit = false;
    };
    constexpr size_t kSlots = 64;  // a power of two: the slot is the top bits of a product
    thread_local std::array<Entry, kSlots> table{};
    const std::type_info* type = &typeid(*from);
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(type)) * 0x9E3779B97F4A7C15ull;
    Entry& entry = table[static_cast<size_t>(mixed >> 58)];
    auto* bytes = reinterpret_cast<std::conditional_t<std::is_const_v<From>, const char, char>*>(from);
    if (entry.type == type) return entry.hit ? reinterpret_cast<T*>(bytes + entry.offset) : nullptr;
    T* cast = dynamic_cast<T*>(from);
    entry.type = type;
    entry.hit = cast != nullptr;
    entry.offset = cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(from) : 0;
    return cast;
}

}  // namespace Engine
