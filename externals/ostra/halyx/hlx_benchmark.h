/* A developer's stopwatch of named timers, printed on standard output. */
#ifndef HLX_BENCHMARK_H
#define HLX_BENCHMARK_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void HLXBenchmark_Tic(void *ignored, const char *name, size_t length);
void HLXBenchmark_Toc(void *ignored, const char *name, size_t length);

#ifdef __cplusplus
}
#endif

#endif
