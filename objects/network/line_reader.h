// Reading a line a byte at a time into a new buffer that doubles from 256
// bytes: CR is dropped, LF ends the line.
#pragma once

#include <functional>

// next(byte) gives 1 for a byte, 0 for none yet (asked again), -1 when the
// stream failed. With zero_ends a zero byte ends the line as LF does;
// otherwise it is kept. 0 and the line; -1 with the bytes gathered on a
// failed read, -1 and no line when the buffer cannot grow. The caller frees
// the line with sysmem_freeptr.
long line_read(const std::function<int(char &)> &next, bool zero_ends, char **text, long *length);
