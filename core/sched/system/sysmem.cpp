#include "core/sched/system/sysmem.h"
#include "core/sched/system/sysmem_document.h"

#include "core/object/instances/thread_room.h"
#include "core/sched/system/sysmem_runs.h"

#include "zov/post.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<long> s_sysmem_pagealign{0};

// The handle allocator. A handle points at the first field of its record, so
// *h is the bytes; the bytes are never null, even for size 0, and only move
// while the handle is unlocked.
struct handle_record {
    char *bytes;
    t_ptr_size size;
    unsigned char state; // 0x80: locked
};

constexpr unsigned char kHandleLocked = 0x80;
constexpr int kMemFullErr = -108;
constexpr int kMemLockedErr = -117;
constexpr int kMemSizeErr = -116;

thread_local int s_memerror = 0;

handle_record *handle_rec(t_handle h)
{
    return reinterpret_cast<handle_record *>(h);
}

t_handle NewHandle(t_ptr_size size)
{
    if (size < 0) {
        s_memerror = kMemSizeErr;
        return nullptr;
    }
    auto *rec = static_cast<handle_record *>(std::malloc(sizeof(handle_record)));
    char *bytes = static_cast<char *>(std::malloc(size ? static_cast<size_t>(size) : 1));
    if (!rec || !bytes) {
        std::free(rec);
        std::free(bytes);
        s_memerror = kMemFullErr;
        return nullptr;
    }
    rec->bytes = bytes;
    rec->size = size;
    rec->state = 0;
    s_memerror = 0;
    return &rec->bytes;
}

void DisposeHandle(t_handle h)
{
    handle_record *rec = handle_rec(h);
    std::free(rec->bytes);
    std::free(rec);
    s_memerror = 0;
}

t_ptr_size GetHandleSize(t_handle h)
{
    return handle_rec(h)->size;
}

// A locked handle may only shrink or grow in place, and realloc cannot
// promise that, so a locked handle refuses any change of size.
void SetHandleSize(t_handle h, t_ptr_size size)
{
    handle_record *rec = handle_rec(h);
    if (size < 0) {
        s_memerror = kMemSizeErr;
        return;
    }
    if (size == rec->size) {
        s_memerror = 0;
        return;
    }
    if (rec->state & kHandleLocked) {
        s_memerror = kMemLockedErr;
        return;
    }
    char *bytes = static_cast<char *>(std::realloc(rec->bytes, size ? static_cast<size_t>(size) : 1));
    if (!bytes) {
        s_memerror = kMemFullErr;
        return;
    }
    rec->bytes = bytes;
    rec->size = size;
    s_memerror = 0;
}

void HLock(t_handle h)
{
    handle_rec(h)->state |= kHandleLocked;
}

void HUnlock(t_handle h)
{
    handle_rec(h)->state &= static_cast<unsigned char>(~kHandleLocked);
}

unsigned char HGetState(t_handle h)
{
    return handle_rec(h)->state;
}

int MemError()
{
    return s_memerror;
}

sysmem_header *header_of(void *ptr)
{
    return sysmem_header_of(ptr);
}

bool block_ok(void *ptr)
{
    return sysmem_block_ok(header_of(ptr));
}

// Bytes kept per thread: enough for the churn of messages and small
// objects. A large structure freed past it goes back to its runs, which
// hand their blocks out again in address order; a cache that took it all
// would hand a freed document's blocks back scattered in the order they
// were freed, and the next document built from them is slower to make,
// read and free.
constexpr size_t kCacheLimit = size_t(1) << 20;

thread_local bool t_cache_started = false;
thread_local bool t_cache_closed = false;

// Every small block is carved from a run: an aligned page of blocks of one
// class, taken at a miss of the cache, whose other blocks go to the cache.
// One take of a run serves a page of blocks on the way in and one give on
// the way out, and a block finds its run by its address, so
// its header stays as the interface gives it. A run goes back when every
// block of it has; its count is shared by every thread that may free one.
struct block_run {
    std::atomic<long> blocks;
    long document; // cut while a document was read
};
static_assert(sizeof(block_run) == sizeof(sysmem_header), "a run keeps its blocks aligned as the allocator's");

constexpr size_t kRunBytes = kSysmemRunBytes;

constexpr size_t kRunGap = kSysmemRunGap;

size_t class_bytes(size_t c)
{
    return (c + 1) * kSysmemClassBytes;
}

static_assert((kRunBytes - sizeof(block_run)) / (kSysmemClasses * kSysmemClassBytes + kRunGap) >= 2,
              "a run holds at least two of the largest blocks");

block_run *run_of(sysmem_header *h)
{
    return static_cast<block_run *>(sysmem_run_of(h));
}

// Blocks going back to their runs are counted off a batch at a time: a
// thread keeps, for each size class, the run it last gave blocks back to
// and how many, and takes that many off the run's count in one locked step
// when a block of the class goes to another run, or when the thread ends.
// A patcher freed past the cache's room gives most of its blocks back this
// way, a class's blocks mostly in the order they were carved, and a locked
// step for each stalled the free on the run's head. A run with a count
// pending cannot go back meanwhile: its count stays above 0 until the step.
using run_tally = sysmem_run_tally;
struct run_tallies {
    run_tally of[kSysmemClasses];
};
static_assert(sizeof(run_tallies) == kSysmemClasses * sizeof(sysmem_run_tally));
// Made as the cache starts (thread_room.h); null before, and once the
// thread has ended.
ZOV_LOCAL_TLS constinit thread_local run_tallies *t_tallies = nullptr;

void run_count_off(void *at, long count)
{
    auto *run = static_cast<block_run *>(at);
    if (run->blocks.fetch_sub(count, std::memory_order_acq_rel) == count)
        sysmem_run_give(run);
}

void tallies_flush()
{
    if (!t_tallies)
        return;
    for (run_tally &t : t_tallies->of) {
        if (t.run)
            run_count_off(t.run, t.count);
        t = run_tally{};
    }
}

bool cache_open();

// A block that leaves for good: a small one to its run, the rest to the
// system (c is the block's class, kSysmemClasses for a large one). A
// thread that is ending keeps no tally.
void block_give_back(sysmem_header *h, size_t c)
{
    if (c >= kSysmemClasses) {
        std::free(h);
        return;
    }
    block_run *run = run_of(h);
    run_tallies *tallies = t_tallies;
    if (!tallies) [[unlikely]] {
        cache_open();
        tallies = t_tallies;
    }
    if (t_cache_closed || !tallies) [[unlikely]] {
        run_count_off(run, 1);
        return;
    }
    run_tally &t = tallies->of[c];
    if (t.run != run) {
        if (t.run)
            run_count_off(t.run, t.count);
        t = {run, 0};
        // Counted off when the class's frees leave the run: its count's
        // line is asked for now, so that the locked step does not wait.
        __builtin_prefetch(run, 1);
    }
    ++t.count;
}

// The fresh blocks of class c that no one took, back to their run.
void fresh_give_back(size_t c)
{
    sysmem_fresh *f = t_sysmem_cache.fresh;
    if (!f)
        return;
    if (unsigned left = f->left[c])
        run_count_off(run_of(reinterpret_cast<sysmem_header *>(f->next[c])), left);
    f->next[c] = nullptr;
    f->left[c] = 0;
}

// The fuzz build gives each block a run of its own: the leak check finds a
// lost block only once nothing points into its run, and the blocks beside
// it and the cache's next fresh block would.
#if defined(ZOV_SYSMEM_ONE_BLOCK_RUNS)
constexpr bool kOneBlockRuns = true;
#else
constexpr bool kOneBlockRuns = false;
#endif

// Made on a thread's first cached block; gives the cache back at its end.
struct block_cache_drain {
    ~block_cache_drain()
    {
        // Frees from here on count off through block_give_back, which the
        // flush below and the closed cache see.
        t_sysmem_open_tallies = nullptr;
        for (size_t c = 0; c < kSysmemClasses; ++c) {
            sysmem_header *&head = t_sysmem_cache.heads[c];
            while (sysmem_header *h = head) {
                head = reinterpret_cast<sysmem_header *>(h->size);
                block_give_back(h, c);
            }
            fresh_give_back(c);
        }
        tallies_flush();
        t_sysmem_cache.room = 0;
        t_cache_closed = true;
    }
};

thread_local block_cache_drain t_cache_drain;

// Starts the thread's cache on its first use; false once the thread is
// ending.
bool cache_open()
{
    if (!t_cache_started && !t_cache_closed) {
        t_cache_started = true;
        // Made before the drain, so that they are freed after it has used them.
        thread_room_make(t_sysmem_cache.fresh);
        if (thread_room_make(t_tallies))
            t_sysmem_open_tallies = t_tallies->of;
        (void)&t_cache_drain; // made now, so that it runs at the thread's end
        t_sysmem_cache.room = kCacheLimit / kSysmemClassBytes;
        // A replay without reuse keeps no blocks either.
        if (sysmem_uncached())
            t_sysmem_cache.room = 0;
    }
    return !t_cache_closed;
}

// A new run of blocks of class c: the first is returned, the others are the
// class's fresh blocks (counted in the cache, a little past its room if
// they must be: a run per class at most). A thread that is ending keeps no
// cache: its run holds the one block.
sysmem_header *carve_run(size_t c)
{
    size_t bytes = class_bytes(c);
    size_t stride = bytes + kRunGap;
    void *raw = sysmem_run_take();
    if (!raw)
        return nullptr;
    auto *run = static_cast<block_run *>(raw);
    char *first = reinterpret_cast<char *>(run + 1);
    // Without a fresh table (no memory for it) a run holds the one block too.
    bool keeps = cache_open() && !kOneBlockRuns && t_sysmem_cache.fresh;
    size_t count = keeps ? (kRunBytes - sizeof(block_run)) / stride : 1;
    new (&run->blocks) std::atomic<long>(static_cast<long>(count));
    run->document = t_sysmem_document_reading ? 1 : 0;
    sysmem_cache &cache = t_sysmem_cache;
    fresh_give_back(c);
    if (keeps) {
        cache.fresh->next[c] = first + stride;
        cache.fresh->left[c] = static_cast<unsigned>(count - 1);
    }
    size_t cached = (count - 1) * (c + 1);
    cache.room = cache.room > cached ? cache.room - cached : 0;
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(first + bytes, kRunBytes - sizeof(block_run) - bytes);
#endif
    return reinterpret_cast<sysmem_header *>(first);
}

// The class of a block of total bytes (header included), or kSysmemClasses
// for one too large to cache.
size_t class_of(size_t total)
{
    return total <= kSysmemClasses * kSysmemClassBytes ? (total - 1) / kSysmemClassBytes : kSysmemClasses;
}

// What the system is asked for: a small block's whole class.
size_t allocated_size(size_t total)
{
    size_t c = class_of(total);
    return c < kSysmemClasses ? (c + 1) * kSysmemClassBytes : total;
}

[[gnu::noinline]] void *block_alloc(t_ptr_size size, bool clear)
{
    if (size == 0)
        return nullptr;
    void *raw = nullptr;
    if (size_t c = sysmem_class_of_size(size); c < kSysmemClasses) {
        raw = carve_run(c);
        if (raw && clear)
            std::memset(static_cast<sysmem_header *>(raw) + 1, 0, static_cast<size_t>(size));
    } else if (size > 0 && static_cast<t_ptr_uint>(size) <= SIZE_MAX - sizeof(sysmem_header)) {
        size_t total = allocated_size(sizeof(sysmem_header) + static_cast<size_t>(size));
        raw = clear ? std::calloc(1, total) : std::malloc(total);
    }
    if (!raw) {
        cpost("sysmem_newptr: unable to allocate block of size %lld!\n", static_cast<long long>(size));
        return nullptr;
    }
    auto *h = static_cast<sysmem_header *>(raw);
    h->size = size;
    h->check = SYSMEM_CHECKWORD;
    return h + 1;
}

void *block_resize(void *ptr, t_ptr_size newsize, bool clear)
{
    if (!ptr)
        return clear ? sysmem_newptrclear(newsize) : sysmem_newptr(newsize);
    if (!block_ok(ptr)) {
        cpost("sysmem_freeptr: trying to free bad ptr %p\n", ptr);
        return nullptr;
    }
    if (newsize == 0) {
        sysmem_freeptr(ptr);
        return nullptr;
    }
    t_ptr_size oldsize = header_of(ptr)->size;
    size_t oldclass = sysmem_class_of_size(oldsize);
    size_t newclass = sysmem_class_of_size(newsize);
    // A small block has its class's whole size: within it, it stays.
    if (oldclass < kSysmemClasses && oldclass == newclass) {
        header_of(ptr)->size = newsize;
        if (clear && newsize > oldsize)
            std::memset(static_cast<char *>(ptr) + oldsize, 0, static_cast<size_t>(newsize - oldsize));
        return ptr;
    }
    // Otherwise a small block leaves its run; a large one moves to a small
    // size too, so that every small block has a run.
    if (oldclass < kSysmemClasses || newclass < kSysmemClasses) {
        void *moved = clear ? sysmem_newptrclear(newsize) : sysmem_newptr(newsize);
        if (!moved)
            return nullptr;
        std::memcpy(moved, ptr, static_cast<size_t>(oldsize < newsize ? oldsize : newsize));
        sysmem_release(header_of(ptr));
        return moved;
    }
    void *raw = nullptr;
    if (newsize > 0 && static_cast<t_ptr_uint>(newsize) <= SIZE_MAX - sizeof(sysmem_header))
        raw = std::realloc(header_of(ptr), allocated_size(sizeof(sysmem_header) + static_cast<size_t>(newsize)));
    if (!raw) {
        cpost("sysmem_newptr: unable to allocate block of size %lld!\n", static_cast<long long>(newsize));
        return nullptr;
    }
    auto *h = static_cast<sysmem_header *>(raw);
    h->size = newsize;
    if (clear && newsize > oldsize)
        std::memset(reinterpret_cast<char *>(h + 1) + oldsize, 0, static_cast<size_t>(newsize - oldsize));
    return h + 1;
}

// Size check shared by the handle constructors and the resize.
bool handle_size_matches(const char *who, t_handle h, t_ptr_size requested)
{
    t_ptr_size got = h ? GetHandleSize(h) : 0;
    if (got == requested)
        return true;
    cpost("%s: allocsize %lld is not equal to requested size %lld\n", who, static_cast<long long>(got),
          static_cast<long long>(requested));
    return false;
}

} // namespace

ZOV_LOCAL_TLS constinit thread_local sysmem_cache t_sysmem_cache{};
ZOV_LOCAL_TLS constinit thread_local bool t_sysmem_cold = false;
ZOV_LOCAL_TLS constinit thread_local sysmem_run_tally *t_sysmem_open_tallies = nullptr;
ZOV_LOCAL_TLS constinit thread_local bool t_sysmem_document_reading = false;
ZOV_LOCAL_TLS constinit thread_local bool t_sysmem_document_freeing = false;

void sysmem_tally_give(sysmem_header *h, size_t c)
{
    block_give_back(h, c);
}

void sysmem_cache_give(sysmem_header *h)
{
    size_t c = sysmem_class_of_size(h->size);
    // A freeing scope caches the blocks of other runs; a cold scope none,
    // even as a thread's first free. Otherwise a started cache refused the
    // block for want of room. A closed cache has no room: only its start
    // needs the call.
    if (c < kSysmemClasses) {
        if (t_sysmem_document_freeing) {
            if (!run_of(h)->document && (t_cache_started || cache_open()) && sysmem_cache_put(h))
                return;
        } else if (!t_cache_started && !t_sysmem_cold && cache_open() && sysmem_cache_put(h)) {
            return;
        }
    }
    block_give_back(h, c);
}

bool sysmem_document_set_reading(bool reading)
{
    bool was = t_sysmem_document_reading;
    if (was == reading)
        return was;
    // The fresh blocks were counted in the cache's room: it gets them back,
    // up to its size (a run's carving may have counted past it).
    sysmem_cache &cache = t_sysmem_cache;
    for (size_t c = 0; c < kSysmemClasses; ++c) {
        if (!t_cache_closed)
            cache.room = std::min(cache.room + static_cast<size_t>(cache.fresh ? cache.fresh->left[c] : 0) * (c + 1),
                                  kCacheLimit / kSysmemClassBytes);
        fresh_give_back(c);
    }
    t_sysmem_document_reading = reading;
    return was;
}

bool sysmem_block_in_document_run(const void *ptr)
{
    auto *h = sysmem_header_of(const_cast<void *>(ptr));
    return sysmem_class_of_size(h->size) < kSysmemClasses && run_of(h)->document != 0;
}

long sysmem_getmempagealign()
{
    return s_sysmem_pagealign.load(std::memory_order_relaxed);
}

extern "C" {

void *sysmem_newptr(t_ptr_size size)
{
    if (void *p = sysmem_cache_take(size))
        return p;
    return block_alloc(size, false);
}

void *sysmem_newptrclear(t_ptr_size size)
{
    if (void *p = sysmem_cache_take(size))
        return std::memset(p, 0, static_cast<size_t>(size));
    return block_alloc(size, true);
}

void sysmem_freeptr(void *ptr)
{
    if (!ptr)
        return;
    if (!block_ok(ptr)) {
        cpost("sysmem_freeptr: trying to free bad ptr %p\n", ptr);
        return;
    }
    sysmem_release(header_of(ptr));
}

void *sysmem_resizeptr(void *ptr, t_ptr_size newsize)
{
    return block_resize(ptr, newsize, false);
}

void *sysmem_resizeptrclear(void *ptr, t_ptr_size newsize)
{
    return block_resize(ptr, newsize, true);
}

t_ptr_size sysmem_ptrsize(void *ptr)
{
    if (!ptr || !block_ok(ptr))
        return 0;
    return header_of(ptr)->size;
}

void sysmem_copyptr(const void *src, void *dst, t_ptr_size bytes)
{
    if (!src || !dst || bytes <= 0)
        return;
    std::memmove(dst, src, static_cast<size_t>(bytes));
}

void *getbytes(t_ptr_size size)
{
    return sysmem_newptr(size);
}

void freebytes(void *ptr)
{
    sysmem_freeptr(ptr);
}

void sysmem_setmempagealign(long flag)
{
    s_sysmem_pagealign.store(flag, std::memory_order_relaxed);
}

t_handle sysmem_newhandle(t_ptr_size size)
{
    t_handle h = NewHandle(size);
    handle_size_matches("sysmem_newhandle", h, size);
    return h;
}

t_handle sysmem_newhandleclear(t_ptr_size size)
{
    t_handle h = NewHandle(size);
    handle_size_matches("sysmem_newhandleclear", h, size);
    if (!h)
        return nullptr;
    HLock(h);
    std::memset(*h, 0, static_cast<size_t>(GetHandleSize(h)));
    HUnlock(h);
    return h;
}

void sysmem_freehandle(t_handle h)
{
    if (h)
        DisposeHandle(h);
}

t_ptr_size sysmem_handlesize(t_handle h)
{
    return h ? GetHandleSize(h) : 0;
}

long sysmem_resizehandle(t_handle h, t_ptr_size newsize)
{
    if (!h)
        return -1;
    bool locked = HGetState(h) & kHandleLocked;
    if (locked)
        HUnlock(h);
    SetHandleSize(h, newsize);
    int err = MemError();
    if (locked)
        HLock(h);
    if (!handle_size_matches("sysmem_resizehandle", h, newsize))
        return -1;
    return err;
}

long sysmem_lockhandle(t_handle h, long lock)
{
    if (!h)
        return 0;
    long was = (HGetState(h) & kHandleLocked) ? 1 : 0;
    if (lock)
        HLock(h);
    else
        HUnlock(h);
    return was;
}

void sysmem_hlock(t_handle h)
{
    if (h)
        HLock(h);
}

void sysmem_hunlock(t_handle h)
{
    if (h)
        HUnlock(h);
}

long sysmem_ptrandhand(void *p, t_handle h, t_ptr_size size)
{
    if (!p || !h || size <= 0)
        return -1;
    t_ptr_size old = GetHandleSize(h);
    long err = sysmem_resizehandle(h, old + size);
    if (err)
        return err;
    long was = sysmem_lockhandle(h, 1);
    std::memcpy(*h + old, p, static_cast<size_t>(size));
    sysmem_lockhandle(h, was);
    return 0;
}

long sysmem_ptrbeforehand(void *p, t_handle h, t_ptr_size size)
{
    if (!p || !h || size <= 0)
        return -1;
    t_ptr_size old = GetHandleSize(h);
    long err = sysmem_resizehandle(h, old + size);
    if (err)
        return err;
    long was = sysmem_lockhandle(h, 1);
    std::memmove(*h + size, *h, static_cast<size_t>(old));
    std::memcpy(*h, p, static_cast<size_t>(size));
    sysmem_lockhandle(h, was);
    return 0;
}

// A handle that already ends in a zero holds text: the new text replaces
// that terminator instead of following it.
long sysmem_appendtextptrtohand(const char *text, t_handle h)
{
    if (!text || !h)
        return -1;
    t_ptr_size old = GetHandleSize(h);
    t_ptr_size at = (old > 0 && (*h)[old - 1] == 0) ? old - 1 : old;
    t_ptr_size len = static_cast<t_ptr_size>(std::strlen(text)) + 1;
    long err = sysmem_resizehandle(h, at + len);
    if (err)
        return err;
    std::memcpy(*h + at, text, static_cast<size_t>(len));
    return 0;
}

long sysmem_nullterminatehandle(t_handle h)
{
    if (!h)
        return -1;
    t_ptr_size size = GetHandleSize(h);
    if (size == 0 || (*h)[size - 1] != 0) {
        long err = sysmem_resizehandle(h, size + 1);
        if (err)
            return err;
        (*h)[size] = 0;
    }
    return 0;
}

void byteorder_swap_pointer_32(void *p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, sizeof v);
}

void byteorder_swap_pointer_64(void *p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

}

