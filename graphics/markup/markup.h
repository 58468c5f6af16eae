// The "markup" box: rich text in a small HTML-like markup with clickable
// links, laid out by the internal "markuplayout" class over expat.
#pragma once

#include "zov/jgraphics.h"
#include "zov/types.h"

#include <cstddef>
#include <string>

class MarkupComponent;

// An element definition: tags of that name are styled, or made links whose
// target is the format with the element's text in place of its "%s".
struct t_element {
    t_symbol *name;
    t_symbol *format;
    long link;
    long bold;
    long underline;
    long italic;
    t_jrgba color;
    char hascolor;
};

extern "C" {

ZOV_API void markup_initclass(void);
ZOV_API void layout_initclass(void);
// A new definition (from sysmem_newptr) the caller owns.
ZOV_API t_element *element_new(t_symbol *name, t_symbol *format, long link, long bold, long italic,
                               long underline, t_jrgba *color);
// A new escaped copy of the text (freed with sysmem_freeptr).
ZOV_API void markup_escapedtext_util(const char *text, char **escaped);

}

namespace zov_markup {

// "%s" in the format replaced by the text (only the first; "%%" gives "%"),
// at most 2,047 bytes, never split inside a character.
std::string format_target(const char *format, const char *text);
// The text cut to at most `limit` bytes at a character boundary.
size_t utf8_cut(const char *text, size_t length, size_t limit);
// Six hexadecimal digits with an optional leading "#"; else opaque black.
t_jrgba parse_colour(const char *text);
// The hypertext justification flags of the box's 0, 1 or 2: left, centred, right.
int justification_flags(long justification);
// The box's component, null until a patcher view made it.
MarkupComponent *component_of(t_object *box);

}
