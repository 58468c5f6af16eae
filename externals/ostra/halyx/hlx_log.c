/*
 * Filters lines by level, prefixes the indent and passes them to a replaceable print function.
 * HLXInitialize comes first, since the mutex does not exist before it and locking is then a no-op.
 * The level is atomic and tested without the lock, while the print function and the indent are
 * used under it.
 */
#include "hlx_log.h"

#include <apr_general.h>
#include <apr_pools.h>
#include <apr_strings.h>
#include <apr_thread_mutex.h>
#include <stdatomic.h>
#include <stdio.h>
#include <string.h>

enum { HLX_LOG_FORMAT_MAX = 1024, HLX_LOG_INDENT_MAX = 64 };

static apr_pool_t *log_pool;
static apr_thread_mutex_t *print_mutex;
/* Starts at 0, so lines of level 1 and up are dropped until HLXError_SetLogLevel raises it. */
static atomic_int log_level;
static int indent;

static void print_to_stdout(int level, const char *format, va_list args)
{
    (void)level;
    vprintf(format, args);
    fflush(stdout);
}

static HLXLogFunc log_func = print_to_stdout;

static void lock(void)
{
    if (print_mutex)
        apr_thread_mutex_lock(print_mutex);
}

static void unlock(void)
{
    if (print_mutex)
        apr_thread_mutex_unlock(print_mutex);
}

int HLXError_LogInit(void)
{
    if (print_mutex)
        return APR_SUCCESS;
    apr_status_t rv = apr_pool_create(&log_pool, NULL);
    if (rv != APR_SUCCESS)
        return rv;
    return apr_thread_mutex_create(&print_mutex, APR_THREAD_MUTEX_DEFAULT, log_pool);
}

int HLXInitialize(void)
{
    apr_status_t rv = apr_initialize();
    if (rv != APR_SUCCESS)
        return rv;
    return HLXError_LogInit();
}

/* Clearing the pointers also lets a later HLXInitialize build a new mutex, where HLXError_LogInit
   would otherwise return early. */
void HLXTerminate(void)
{
    /* apr_terminate destroys every pool, the log's among them. */
    print_mutex = NULL;
    log_pool = NULL;
    apr_terminate();
}

void HLXError_Log(int level, const char *format, ...)
{
    if (level > atomic_load(&log_level))
        return;
    lock();
    /* The format, at most 1,024 characters, behind "---" per indent level. */
    char indented[3 * HLX_LOG_INDENT_MAX + HLX_LOG_FORMAT_MAX + 1];
    /* Indent 2 and a 10-character format give 6 dashes, the text from offset 6 and the NUL at 16.
       An indent of 70 counts as 64, so the NUL lands at 1216 at most, the last byte. The dashes
       add no conversions, so args still match. */
    const int levels = indent < HLX_LOG_INDENT_MAX ? indent : HLX_LOG_INDENT_MAX;
    for (int i = 0; i < levels; ++i)
        memcpy(indented + 3 * i, "---", 3);
    const size_t n = strnlen(format, HLX_LOG_FORMAT_MAX);
    memcpy(indented + 3 * levels, format, n);
    indented[3 * levels + n] = '\0';
    va_list args;
    va_start(args, format);
    log_func(level, indented, args);
    va_end(args);
    unlock();
}

/* The function runs with the print mutex held and must not log itself, as APR's default mutex need
   not be recursive. NULL restores standard output. */
void HLXError_SetLogFunc(HLXLogFunc func)
{
    lock();
    log_func = func ? func : print_to_stdout;
    unlock();
}

int HLXError_GetLogLevel(void)
{
    return atomic_load(&log_level);
}

void HLXError_SetLogLevel(int level)
{
    atomic_store(&log_level, level);
}

void HLXError_PushIndent(void)
{
    lock();
    ++indent;
    unlock();
}

/* The indent is shared by all threads; a pop without a push leaves it at 0. */
void HLXError_PopIndent(void)
{
    lock();
    if (indent > 0)
        --indent;
    unlock();
}

const char *HLXStrError(apr_status_t status, char *buffer, size_t size)
{
    return apr_strerror(status, buffer, size);
}

const char *HLXVersion(void)
{
    return "1.0.1";
}
