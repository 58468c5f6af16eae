#include "core/sched/sysmem.h"

#include "zov/post.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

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
    return static_cast<sysmem_header *>(ptr) - 1;
}

bool block_ok(void *ptr)
{
    return header_of(ptr)->check == SYSMEM_CHECKWORD;
}

// Small blocks freed on a thread wait in that thread's cache, one list per
// size class, and are handed out again before the system allocator is
// asked: the kernel's small objects (list elements, entries, strings, atom
// arrays) are made and freed at a rate where the allocator's own work
// dominates. A small block is allocated at the full size of its class, so
// any block of a class serves any request of it.
constexpr size_t kClassBytes = 16;
constexpr size_t kClasses = 32; // blocks of up to 512 bytes, header included
constexpr size_t kCacheLimit = size_t(8) << 20; // bytes kept per thread

struct block_cache {
    sysmem_header *heads[kClasses]; // chained through the header's size word
    size_t bytes;
    bool closed; // the thread is ending: blocks go back to the system
};

thread_local block_cache t_cache{};

// Made on a thread's first cached block; gives the cache back at its end.
struct block_cache_drain {
    ~block_cache_drain()
    {
        for (sysmem_header *&head : t_cache.heads) {
            while (sysmem_header *h = head) {
                head = reinterpret_cast<sysmem_header *>(h->size);
                std::free(h);
            }
        }
        t_cache.bytes = 0;
        t_cache.closed = true;
    }
};

thread_local block_cache_drain t_cache_drain;

// The class of a block of total bytes (header included), or kClasses for
// one too large to cache.
size_t class_of(size_t total)
{
    return total <= kClasses * kClassBytes ? (total - 1) / kClassBytes : kClasses;
}

// What the system is asked for: a small block's whole class.
size_t allocated_size(size_t total)
{
    size_t c = class_of(total);
    return c < kClasses ? (c + 1) * kClassBytes : total;
}

// Cached blocks are poisoned for the address sanitizer, so that a use after
// free is still found.
void set_poisoned(sysmem_header *h, size_t bytes, bool poisoned)
{
#if defined(__SANITIZE_ADDRESS__)
    if (poisoned)
        ASAN_POISON_MEMORY_REGION(h + 1, bytes - sizeof(sysmem_header));
    else
        ASAN_UNPOISON_MEMORY_REGION(h + 1, bytes - sizeof(sysmem_header));
#else
    (void)h;
    (void)bytes;
    (void)poisoned;
#endif
}

sysmem_header *cache_take(size_t c)
{
    sysmem_header *h = t_cache.heads[c];
    if (!h)
        return nullptr;
    t_cache.heads[c] = reinterpret_cast<sysmem_header *>(h->size);
    __builtin_prefetch(t_cache.heads[c], 1); // as in cache_alloc
    size_t bytes = (c + 1) * kClassBytes;
    t_cache.bytes -= bytes;
    set_poisoned(h, bytes, false);
    return h;
}

// False when the block must go back to the system.
[[gnu::noinline]] bool cache_give(sysmem_header *h, size_t total)
{
    size_t c = class_of(total);
    if (c >= kClasses)
        return false;
    size_t bytes = (c + 1) * kClassBytes;
    block_cache &cache = t_cache;
    if (cache.closed || cache.bytes + bytes > kCacheLimit)
        return false;
    if (cache.bytes == 0)
        (void)&t_cache_drain; // made now, so that it runs at the thread's end
    set_poisoned(h, bytes, true);
    h->size = reinterpret_cast<t_ptr_size>(cache.heads[c]);
    cache.heads[c] = h;
    cache.bytes += bytes;
    return true;
}

// The class of a small block by its requested size, or kClasses.
size_t class_of_size(t_ptr_size size)
{
    auto n = static_cast<t_ptr_uint>(size);
    return n - 1 < kClasses * kClassBytes - sizeof(sysmem_header) ? (n + kClassBytes - 1) / kClassBytes : kClasses;
}

// A cached block for the size, or null: the path of nearly every
// allocation, kept free of calls so that it needs no stack frame.
void *cache_alloc(t_ptr_size size)
{
    size_t c = class_of_size(size);
    if (c >= kClasses)
        return nullptr;
    block_cache &cache = t_cache;
    sysmem_header *h = cache.heads[c];
    if (!h)
        return nullptr;
    cache.heads[c] = reinterpret_cast<sysmem_header *>(h->size);
    // The next block of the class is read at the next allocation: fetched
    // now, its cache miss overlaps the work in between instead of stalling
    // it, as popping a list of cold blocks would at each allocation.
    __builtin_prefetch(cache.heads[c], 1);
    cache.bytes -= (c + 1) * kClassBytes;
#if defined(__SANITIZE_ADDRESS__)
    set_poisoned(h, (c + 1) * kClassBytes, false);
    // As the sanitizer's allocator fills a new block, so that reading
    // uncleared memory looks the same either way.
    std::memset(h + 1, 0xbe, static_cast<size_t>(size));
#endif
    h->size = size;
    h->check = SYSMEM_CHECKWORD;
    return h + 1;
}

// Takes a block whose check word is cleared into the cache when the
// common tests allow; the rest (the first block, a closed or full cache)
// goes through cache_give.
bool cache_put(sysmem_header *h)
{
    size_t c = class_of_size(h->size);
    if (c >= kClasses)
        return false;
    size_t bytes = (c + 1) * kClassBytes;
    block_cache &cache = t_cache;
    if (cache.bytes == 0 || cache.closed || cache.bytes + bytes > kCacheLimit)
        return cache_give(h, sizeof(sysmem_header) + static_cast<size_t>(h->size));
    set_poisoned(h, bytes, true);
    h->size = reinterpret_cast<t_ptr_size>(cache.heads[c]);
    cache.heads[c] = h;
    cache.bytes += bytes;
    return true;
}

[[gnu::noinline]] void *block_alloc(t_ptr_size size, bool clear)
{
    if (size == 0)
        return nullptr;
    void *raw = nullptr;
    if (size > 0 && static_cast<t_ptr_uint>(size) <= SIZE_MAX - sizeof(sysmem_header)) {
        size_t total = sizeof(sysmem_header) + static_cast<size_t>(size);
        if (size_t c = class_of(total); c < kClasses) {
            if (sysmem_header *h = cache_take(c)) {
                if (clear)
                    std::memset(h + 1, 0, static_cast<size_t>(size));
#if defined(__SANITIZE_ADDRESS__)
                // As the sanitizer's allocator fills a new block, so that
                // reading uncleared memory looks the same either way.
                else
                    std::memset(h + 1, 0xbe, static_cast<size_t>(size));
#endif
                h->size = size;
                h->check = SYSMEM_CHECKWORD;
                return h + 1;
            }
        }
        total = allocated_size(total);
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
        return block_alloc(newsize, clear);
    if (!block_ok(ptr)) {
        cpost("sysmem_freeptr: trying to free bad ptr %p\n", ptr);
        return nullptr;
    }
    if (newsize == 0) {
        sysmem_freeptr(ptr);
        return nullptr;
    }
    t_ptr_size oldsize = header_of(ptr)->size;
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

long sysmem_getmempagealign()
{
    return s_sysmem_pagealign.load(std::memory_order_relaxed);
}

extern "C" {

void *sysmem_newptr(t_ptr_size size)
{
    if (void *p = cache_alloc(size))
        return p;
    return block_alloc(size, false);
}

void *sysmem_newptrclear(t_ptr_size size)
{
    if (void *p = cache_alloc(size))
        return std::memset(p, 0, static_cast<size_t>(size));
    return block_alloc(size, true);
}

// Clearing the check word first makes a second free of the block detectable.
void sysmem_freeptr(void *ptr)
{
    if (!ptr)
        return;
    if (!block_ok(ptr)) {
        cpost("sysmem_freeptr: trying to free bad ptr %p\n", ptr);
        return;
    }
    sysmem_header *h = header_of(ptr);
    h->check = 0;
    if (!cache_put(h))
        std::free(h);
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
