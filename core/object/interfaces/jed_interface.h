// The text-editor table of the core-to-application interface. Until the
// application registers a table no editor window opens.
#pragma once

#include "zov/types.h"

struct binbuf;

// Operations only; the slot order is shared with the application and fixed.
class interface_jed {
public:
    // 0 when the file opened in an editor window.
    virtual long jed_openfile(const char *filename, short path) = 0;
    // The editor window showing the buffer's text, or null.
    virtual void *jed_binbuf(binbuf *b) = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~interface_jed() = default;
};

extern "C" {

// Registers a table; null puts the built-in one back.
ZOV_API void set_jed_interface(interface_jed *table);
// The registered table, or the built-in one; never null.
ZOV_API interface_jed *get_jed_interface(void);
// The kernel's own answers, for a table that has no better one yet.
ZOV_API interface_jed *jed_builtin_interface(void);

ZOV_API long interface_jed_openfile(const char *filename, short path);
ZOV_API void *interface_jed_binbuf(binbuf *b);

}
