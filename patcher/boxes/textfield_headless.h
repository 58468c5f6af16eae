// The box text field. Headless it measures with a fixed face (each code
// point advances 0.6 x the font size, a line is 1.2 x the font size); where
// the toolkit runs it measures in the box's font.
#pragma once

#include "zov/types.h"

class interface_textfield;

// Registers the "textfield" class when no text field class exists yet;
// afterwards does nothing.
ZOV_API void textfield_headless_ensure();

// The headless field's answers to the text-field table: the kernel's own,
// which stand while the application has no text field of its own.
interface_textfield *textfield_headless_interface();

// How fields measure text: the fixed face until the toolkit installs the
// box's fonts. Fonts are the face's own, made for a box and freed by it.
struct textfield_face {
    // The owner's font, underlined when asked; null when it has none.
    void *(*createfont)(t_object *owner, long underline);
    void (*freefont)(void *font);
    long (*isequal)(void *a, void *b);
    // The font's em width and height and its line height.
    void (*metrics)(void *font, double *emwidth, double *emheight, double *lineheight);
    void (*measure)(void *font, const char *text, long wsflag, double wrap, double *width, double *height,
                    long *lines);
};

// Null puts the fixed face back. Main thread, before any field lays out.
ZOV_API void textfield_face_set(const textfield_face *face);

// True when the owner answers "willpainttext" with a nonzero flag: it lays
// out and paints its text itself.
ZOV_API bool textfield_ownerpaints(t_object *owner);

// Flags of a box's text field that boxes read and set as they are made.
enum class textfield_flag { justification, isediting, ready };

// The flag's value, and a write to it: the headless field's record is read
// and written where its attribute keeps it, the write marking the attribute
// touched and telling "attr_modified" as any attribute write does; another
// field class goes through its attribute by name.
long textfield_getflag(t_object *field, textfield_flag which);
void textfield_setflag(t_object *field, textfield_flag which, long value);
