// The JSON reader.
#pragma once

#include "zov/json.h"

// Reads the text as jsonreader_parse_len would and makes nothing of it:
// ERR_NONE when the parse would give a dictionary, ERR_FAILED otherwise
// (the reader's error text then explains a syntax error as after a parse).
// The loader checks the elements of a document this way before it reads
// them one at a time.
t_zov_err jsonreader_check_len(t_jsonreader *x, const char *text, long length);
