// "closebang", "freebang" and "savebang": a bang when a window of the
// patcher closes or the patcher goes away, when it is about to be freed,
// when it is about to be saved. Each registered in "box".
#pragma once

extern "C" {

void closebang_initclass(void);
void freebang_initclass(void);
void savebang_initclass(void);

}
