// The steps of the text reader and writer of file streams; the handle's
// lock state is the caller's business.
#pragma once

#include "zov/sysfile.h"

// The break that CR, LF and CR LF become: the first break bit set, else null.
const char *sysfile_text_break(long flags);

// Reads the stream into the handle, line breaks converted when a break bit
// is set; with TEXT_NULL_TERMINATE one zero byte follows. 0, or -1 when
// the handle cannot be resized.
t_zov_err sysfile_text_read(t_filehandle f, t_handle h, t_ptr_uint maxlen, long flags);

// True when the stream's next bytes are a UTF-16 byte-order mark; the
// position is kept.
bool sysfile_text_starts_utf16(t_filehandle f);

// Classifies the handle's text and leaves it as UTF-8 without a byte-order
// mark. -1 for "binary" text or a failed conversion (the bytes kept).
t_zov_err sysfile_text_to_utf8(t_handle h);

// Converts the handle's line breaks in place for the flags' break bit and
// appends the zero byte of TEXT_NULL_TERMINATE.
t_zov_err sysfile_text_convert_breaks(t_handle h, long flags);

// Writes the handle's text at the stream's position, a final zero byte
// left out; the stream's end is not moved. 0, or -1 when a write fails.
t_zov_err sysfile_text_write(t_filehandle f, t_handle h, long flags);
