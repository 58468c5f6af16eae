// The text-field table of the core-to-application interface: text setting,
// layout and box fitting of a box's text field. Until the application
// registers a table the kernel's headless field answers.
#pragma once

#include "zov/types.h"

struct _textfield;

// Operations only; the slot order is shared with the application and fixed.
class interface_textfield {
public:
    // 0, -1 for null arguments, -4 when out of memory.
    virtual long textfield_settext(_textfield *tf, const char *text) = 0;
    // Lays the text out wrapped at *width (trailing white space counted when
    // wsflag is set); the needed width and height come back in *width and
    // *height, with the line count, the narrowest width and one line's height.
    virtual void textfield_getlayoutinfo(_textfield *tf, long wsflag, double *width, double *height, long *lines,
                                         double *minwidth, double *minheight) = 0;
    // Sizes the box's named rectangle to its text between the two widths.
    virtual long textfield_sizeboxtofittext(_textfield *tf, t_symbol *rectname, double minwidth,
                                            double maxwidth) = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~interface_textfield() = default;
};

extern "C" {

// Registers a table; null puts the built-in one back.
ZOV_API void set_textfield_interface(interface_textfield *table);
// The registered table, or the built-in one; never null.
ZOV_API interface_textfield *get_textfield_interface(void);
// The kernel's own answers, for a table that has no better one yet.
ZOV_API interface_textfield *textfield_builtin_interface(void);

ZOV_API long interface_textfield_settext(_textfield *tf, const char *text);
ZOV_API void interface_textfield_getlayoutinfo(_textfield *tf, long wsflag, double *width, double *height,
                                               long *lines, double *minwidth, double *minheight);
ZOV_API long interface_textfield_sizeboxtofittext(_textfield *tf, t_symbol *rectname, double minwidth,
                                                  double maxwidth);

}
