// Named loggers over spdlog (zovlog / zovlogger) and the process's own log
// set-up (logging_). Any thread may log.
#pragma once

#include "zov/logging.h"

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

// A handle holding one reference to a sink; it may hold none when the sink
// could not be made.
typedef struct zovlogger_sink t_zovlogger_sink;

extern "C" {

// Lower layer.
ZOV_API void zovlog_init(const char *folder, long mode, long queuesize);
ZOV_API void zovlog_shutdown(void);
ZOV_API t_zovlogger_sink *zovlogger_sink_createfilesink(const char *filename, long maxsize, long maxfiles);
ZOV_API void zovlogger_sink_release(t_zovlogger_sink *sink);
ZOV_API t_zovlogger *zovlogger_new(const char *name, long count, t_zovlogger_sink **sinks);
ZOV_API void zovlogger_release(t_zovlogger *logger);
ZOV_API void zovlogger_setlevel(t_zovlogger *logger, long level);
ZOV_API void zovlogger_setflushlevel(t_zovlogger *logger, long level);
ZOV_API void zovlogger_setpattern(t_zovlogger *logger, const char *pattern);
ZOV_API void zovlogger_logtoconsole(t_zovlogger *logger, long flag);
ZOV_API void zovlog_addlogger(t_zovlogger *logger);
ZOV_API t_zovlogger *zovlog_getlogger(const char *name);

// Upper layer: start-up from the command line, and the preferences' view.
ZOV_API void logging_init(void);
ZOV_API void logging_shutdown(void);
ZOV_API long logging_get_loglevel(void);
ZOV_API void logging_set_loglevel(long level);
ZOV_API const char *logging_getloglevel(void);
ZOV_API long logging_get_logtosystemconsole(void);
ZOV_API void logging_set_logtosystemconsole(long flag);

// zovlogger_log(nullptr, level, "%.*s", length, text), the text written as
// it stands instead of through a format.
ZOV_API void zovlogger_logtext(long level, const char *text, size_t length);

}

// Size of every format buffer of posting and logging: at most 2,047 bytes of text.
constexpr size_t kZovTextBufferSize = 2048;

// vsnprintf into buf; on an encoding failure keeps what was written before it.
void zov_vformat(char *buf, size_t size, const char *fmt, va_list args) __attribute__((format(printf, 3, 0)));

// True when the word names a log level ("trace" .. "off"), as the word
// after "--log" may.
bool logging_is_levelname(const char *word);

// logging_init with a given list of command-line parameters (the program name
// not among them); logging_init itself reads the process's own.
void logging_init_with_parameters(const std::vector<std::string> &params);
