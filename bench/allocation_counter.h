// Counts every heap allocation of the process (malloc, calloc, realloc;
// not under the address sanitizer) and the kernel's own blocks, whose small
// sizes come from pooled runs (wrapped at link time: see CMakeLists.txt).
// Include it in one source file of a benchmark program.
#pragma once

#include "zov/sysmem.h"

#include <atomic>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define BENCH_COUNTS_MALLOC 0
#else
#define BENCH_COUNTS_MALLOC 1
#endif

inline std::atomic<long> s_allocations{0};
#if BENCH_COUNTS_MALLOC
// Every heap allocation of the process passes here.
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);

void *malloc(size_t n)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}

void *calloc(size_t n, size_t size)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}

void *realloc(void *p, size_t n)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}
#endif

// The kernel's blocks, wrapped at link time.
extern "C" {
void *__real_sysmem_newptr(t_ptr_size);
void *__real_sysmem_newptrclear(t_ptr_size);
void *__real_sysmem_resizeptr(void *, t_ptr_size);
void *__real_sysmem_resizeptrclear(void *, t_ptr_size);

void *__wrap_sysmem_newptr(t_ptr_size n)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_sysmem_newptr(n);
}

void *__wrap_sysmem_newptrclear(t_ptr_size n)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_sysmem_newptrclear(n);
}

void *__wrap_sysmem_resizeptr(void *p, t_ptr_size n)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_sysmem_resizeptr(p, n);
}

void *__wrap_sysmem_resizeptrclear(void *p, t_ptr_size n)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_sysmem_resizeptrclear(p, n);
}
}

