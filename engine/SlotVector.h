// Vectors of entry pointers in walk order, where a removed entry leaves a null until the walk is
// over; each entry knows its place in `slot`.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {
namespace detail {

// Drops the slots whose entry is null, keeping the order, and renumbers the entries' places.
template <typename S, typename EntryOf>
void compactSlots(std::vector<S>& slots, EntryOf entryOf) {
    size_t kept = 0;
    for (S& s : slots) {
        auto* e = entryOf(s);
        if (!e) continue;
        e->slot = kept;
        slots[kept++] = s;
    }
    slots.resize(kept);
}

template <typename T>
void compactSlots(std::vector<T*>& slots) {
    compactSlots(slots, [](T* e) { return e; });
}

}  // namespace detail
}  // namespace engine
