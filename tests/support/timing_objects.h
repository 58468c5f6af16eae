// Test-only box classes for timing: "tdelay N" sends bang N ms after a
// bang on its own clock; "tprint NAME" posts "NAME T" for each message, T
// the logical time (clock_getftime) less the base the test sets.
#pragma once

namespace zov_test {

void timing_classes_init();
void timing_set_base(double base);

}
