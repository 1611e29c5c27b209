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
    // A power of two, far more slots than the classes one question meets; a class whose slot is taken
    // looks at the next few, so two classes asked in turn do not keep pushing each other out.
    constexpr size_t kSlots = 64, kProbes = 4;
    thread_local std::array<Entry, kSlots> table{};
    const std::type_info* type = &typeid(*from);
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(type)) * 0x9E3779B97F4A7C15ull;
    const size_t first = static_cast<size_t>(mixed >> 58);
    auto* bytes = reinterpret_cast<std::conditional_t<std::is_const_v<From>, const char, char>*>(from);
    Entry* free = nullptr;
    for (size_t probe = 0; probe < kProbes; ++probe) {
        Entry& entry = table[(first + probe) % kSlots];
        if (entry.type == type) return entry.hit ? reinterpret_cast<T*>(bytes + entry.offset) : nullptr;
        if (!entry.type) {  // slots fill in probe order and never empty: the class is not further on
            free = &entry;
            break;
        }
    }
    T* cast = dynamic_cast<T*>(from);
    Entry& entry = free ? *free : table[first];  // all taken: the first gives way
    entry.type = type;
    entry.hit = cast != nullptr;
    entry.offset = cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(from) : 0;
    return cast;
}

}  // namespace Engine
