/*
 * Keeps a linked list of named stopwatches, where a tic starts or restarts a timer and each later
 * toc prints the microseconds since that tic and since the toc before it.
 */
#include "hlx_benchmark.h"

#include <apr_time.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct named_timer {
    struct named_timer *next;
    char *name;
    apr_time_t tic;
    apr_time_t last;
} named_timer;

/* Made on first use; a developer's tool, used from one thread at a time. */
static named_timer *timers;

/* Comparing lengths first means "draw" does not match a timer named "drawing", and the caller's
   name needs no terminator. */
static named_timer *find(const char *name, size_t length)
{
    for (named_timer *t = timers; t; t = t->next)
        if (strlen(t->name) == length && memcmp(t->name, name, length) == 0)
            return t;
    return NULL;
}

void HLXBenchmark_Tic(void *ignored, const char *name, size_t length)
{
    (void)ignored;
    named_timer *t = find(name, length);
    /* A repeated tic reuses its entry, so the list grows only with new names. */
    if (!t) {
        t = calloc(1, sizeof *t);
        t->name = strndup(name, length);
        t->next = timers;
        timers = t;
    }
    t->tic = t->last = apr_time_now();
    printf("Measuring %s\n", t->name);
}

void HLXBenchmark_Toc(void *ignored, const char *name, size_t length)
{
    (void)ignored;
    named_timer *t = find(name, length);
    if (!t) {
        printf("No previous tic for toc: %.*s\n", (int)length, name);
        return;
    }
    const apr_time_t now = apr_time_now();
    /* After a tic at 1000, tocs at 1500 and 1800 print 500 500 and then 800 300. */
    printf("Toc: %s %lld %lld\n", t->name, (long long)(now - t->tic), (long long)(now - t->last));
    t->last = now;
}
