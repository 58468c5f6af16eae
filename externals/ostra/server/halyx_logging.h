// The server's log: one threshold for the server and the protocol library
// (0 always to 3 details), lines to the console from the server object or,
// with console logging on, to standard output.
#pragma once

#include "zov/object.h"

#include <cstdarg>

// Clamps to 0..3 and sets both thresholds; answers the stored level.
long halyx_log_set_level(long level);
long halyx_log_get_level();
void halyx_log_set_console(bool to_stdout);
// The object the console lines are posted from.
void halyx_log_set_sender(t_object *server);
// Defines the preferences `halyx_loglevel` and `halyx_consolelog` and takes
// the server's threshold and the console switch from them; the protocol
// library's threshold starts at 0.
void halyx_log_define_preferences();
// The log function installed in the protocol library.
void halyx_log_line(int level, const char *format, va_list args);
