// The font table of the core-to-application interface: fonts of the
// drawing layer, for the kernel's text measures. Until the application
// registers a table there are no fonts.
#pragma once

#include "zov/types.h"

struct _jfont;

// Operations only; the slot order is shared with the application and fixed.
class interface_jfont {
public:
    // Slant and weight as the drawing layer numbers them; one reference.
    virtual _jfont *jfont_create(const char *family, long slant, long weight, double size) = 0;
    virtual void jfont_destroy(_jfont *font) = 0;
    // Line height over character height; 1.0 without a font.
    virtual double jfont_get_heighttocharheightratio(_jfont *font) = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~interface_jfont() = default;
};

extern "C" {

// Registers a table; null puts the built-in one back.
ZOV_API void set_jfont_interface(interface_jfont *table);
// The registered table, or the built-in one; never null.
ZOV_API interface_jfont *get_jfont_interface(void);
// The kernel's own answers, for a table that has no better one yet.
ZOV_API interface_jfont *jfont_builtin_interface(void);

ZOV_API _jfont *interface_jfont_create(const char *family, long slant, long weight, double size);
ZOV_API void interface_jfont_destroy(_jfont *font);
ZOV_API double interface_jfont_get_heighttocharheightratio(_jfont *font);

}
