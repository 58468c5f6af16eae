// Per-thread tables too large for the static TLS block. A library opened
// late (the plug-in library in a host) finds only a little room there, and
// every per-thread record of it, whatever its model, takes room there once
// one is read at a fixed offset: so a large table is reached through one
// such pointer, made zeroed on the thread's first use and freed at its end.
#pragma once

#include <cstddef>
#include <type_traits>

// A zeroed block of BYTES for this thread, stored in *SLOT (the thread's own
// pointer) and freed when the thread ends, *SLOT then set back to null.
// Null once the thread is ending, or when there is no memory: callers then
// do without the table.
void *thread_room_make(void **slot, size_t bytes);

template <class T>
T *thread_room_make(T *&slot)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "a thread's table is plain data, made zeroed");
    return static_cast<T *>(thread_room_make(reinterpret_cast<void **>(&slot), sizeof(T)));
}
