// The resampler's start-up and shut-down steps.
#pragma once

extern "C" {

// Nothing to prepare or release: the filters are evaluated directly.
void bitwrap_init(void);
void bitwrap_quit(void);

}
