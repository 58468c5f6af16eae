/*
 * Writes a fixed sanitizer option string to the trace log.
 */
#include "zov/logging.h"
#include "zov/utils.h"

extern "C" void orv_enable_asan_options(void)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "asan default options: %s", "detect_container_overflow=0");
}
