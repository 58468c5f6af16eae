/* The library's log: levels 0 (always) to 3 (tracing), one shared
 * threshold, lines indented with "---" per level, one print mutex so lines
 * of different threads never mix. Also library start and end. */
#ifndef HLX_LOG_H
#define HLX_LOG_H

#include <apr_errno.h>
#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Receives every line the threshold lets through, already indented. */
typedef void (*HLXLogFunc)(int level, const char *format, va_list args);

int HLXInitialize(void);
void HLXTerminate(void);
int HLXError_LogInit(void);
void HLXError_Log(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void HLXError_SetLogFunc(HLXLogFunc func);
int HLXError_GetLogLevel(void);
void HLXError_SetLogLevel(int level);
void HLXError_PushIndent(void);
void HLXError_PopIndent(void);
const char *HLXStrError(apr_status_t status, char *buffer, size_t size);
const char *HLXVersion(void);

#ifdef __cplusplus
}
#endif

#endif
