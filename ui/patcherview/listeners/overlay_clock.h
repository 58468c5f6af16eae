// The millisecond clock that the cord animations, the assistance delays and
// the guides' linger read; tests set it.
#pragma once

#include <cstdint>

/** Milliseconds of a steady clock (the toolkit's counter unless set). */
uint32_t overlay_clock_ms();
/** A clock of the caller's, or null for the toolkit's again. */
void overlay_clock_set(uint32_t (*clock)());
