/* The default log: one line at a level, from any thread. Valid C and C++. */
#ifndef ZOV_LOGGING_H
#define ZOV_LOGGING_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Log levels; a level outside 1 to 6 counts as trace. */
enum {
    ZOVLOG_LEVEL_TRACE = 0,
    ZOVLOG_LEVEL_DEBUG = 1,
    ZOVLOG_LEVEL_INFO = 2,
    ZOVLOG_LEVEL_WARN = 3,
    ZOVLOG_LEVEL_ERROR = 4,
    ZOVLOG_LEVEL_CRITICAL = 5,
    ZOVLOG_LEVEL_OFF = 6
};

/* A handle holding one reference to a named logger. */
typedef struct zovlogger t_zovlogger;

/* Writes one line, cut to 2,047 bytes and without one trailing line feed,
   to the logger or, when it is null, to the default logger. */
ZOV_API void zovlogger_log(t_zovlogger *logger, long level, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

ZOV_EXTERN_C_END

#endif
