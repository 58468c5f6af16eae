// The drawing layer is a library of the toolkit's: the program links it,
// a program without the toolkit does not. Its functions are referenced
// weakly, so the tables answer with the kernel's built-in answers there.
#pragma once

#include "zov/jgraphics.h"

#pragma weak jgraphics_destroy
#pragma weak jgraphics_path_destroy
#pragma weak jfont_create
#pragma weak jfont_destroy
#pragma weak jfont_get_heighttocharheightratio

// Whether this program carries the drawing layer.
inline bool drawing_linked()
{
    return &::jgraphics_destroy != nullptr;
}
