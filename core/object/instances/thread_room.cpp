#include "core/object/instances/thread_room.h"

#include <cstdlib>

namespace {

// Each block is preceded by this: the keeper walks them at the thread's end.
struct room_header {
    room_header *next;
    void **slot;
    alignas(std::max_align_t) char data[1];
};

constexpr size_t kDataOffset = offsetof(room_header, data);

thread_local bool t_rooms_ended = false;

// Made with the thread's first table, so that it is destroyed after the
// per-thread records made later, whose destructors may still use a table.
struct room_keeper {
    room_header *first = nullptr;

    ~room_keeper()
    {
        t_rooms_ended = true;
        while (room_header *h = first) {
            first = h->next;
            *h->slot = nullptr;
            std::free(h);
        }
    }
};

thread_local room_keeper t_keeper;

}

void *thread_room_make(void **slot, size_t bytes)
{
    if (t_rooms_ended)
        return nullptr;
    auto *h = static_cast<room_header *>(std::calloc(1, kDataOffset + bytes));
    if (!h)
        return nullptr;
    room_keeper &keeper = t_keeper;
    h->next = keeper.first;
    h->slot = slot;
    keeper.first = h;
    *slot = h->data;
    return h->data;
}
