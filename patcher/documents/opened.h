// Opened-file handlers: objects that record a file the application opened
// without loading it as a document, optionally load a patcher named for
// its type, and report the file's type, name and path name.
#pragma once

#include "zov/types.h"

#include <stdint.h>

extern "C" {

typedef struct _opened t_opened;

// The "#N opened TYPE PATCHER" record: a handler at the front of the list.
// An empty type matches every file ("----").
ZOV_API void *opened_new(t_symbol *type, t_symbol *patcher);
ZOV_API void opened_free(t_opened *x);
// 1 when some handler ran; makes the default handler when there is none.
ZOV_API long opened_load(const char *name, short path, uint32_t type);
ZOV_API void opened_exec(t_opened *x, const char *name, short path, uint32_t type);
ZOV_API void opened_bang(t_opened *x);
ZOV_API void opened_qfn(t_opened *x);
ZOV_API void opened_assist(t_opened *x, void *b, long m, long a, char *s);
ZOV_API void c_opened(void);
}
