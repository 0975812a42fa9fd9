// Vectors of entry pointers in walk order, where a removed entry leaves a null until the walk is
// over; each entry knows its place in `slot`.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {
namespace detail {

// Drops the nulls, keeping the order, and renumbers the entries' places.
template <typename T>
void compactSlots(std::vector<T*>& slots) {
    size_t kept = 0;
    for (T* e : slots) {
        if (!e) continue;
        e->slot = kept;
        slots[kept++] = e;
    }
    slots.resize(kept);
}

}  // namespace detail
}  // namespace engine
