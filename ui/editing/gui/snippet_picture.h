// A snippet's preview picture: its boxes drawn by the view as base64 PNG
// text, and the picture read back from a snippet file.
#pragma once

#include "zov/jgraphics.h"
#include "zov/types.h"

extern "C" {

// The boxes as the view draws them, as base64 PNG text (the caller frees
// it with sysmem_freeptr); null when the view cannot draw them.
char *snippet_picture_base64(t_object *view, long count, t_atom *boxes);
// The file's "patcher" > "snippetinfo" > "image" decoded, or null.
t_jsurface *snippet_getimage(const char *filename, short path);

}
