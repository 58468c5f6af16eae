// The file layer's last error number: process-wide, set by opening and
// creating files and by the writers that replace a file, and shown by the
// messages of callers that only learn that a file could not be had.
#pragma once

short path_lasterror(void);
void path_setlasterror(short err);
