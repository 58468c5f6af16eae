#include "core/object/interfaces/textfield_interface.h"

#include "core/object/interfaces/interface_table.h"
#include "patcher/boxes/textfield_headless.h"

namespace {

interface_table<interface_textfield> &slot()
{
    static interface_table<interface_textfield> s(textfield_headless_interface());
    return s;
}

interface_textfield *table()
{
    return slot().get();
}

}

extern "C" {

void set_textfield_interface(interface_textfield *t) { slot().set(t); }
interface_textfield *get_textfield_interface(void) { return table(); }
interface_textfield *textfield_builtin_interface(void) { return slot().builtin(); }

long interface_textfield_settext(_textfield *tf, const char *text) { return table()->textfield_settext(tf, text); }

void interface_textfield_getlayoutinfo(_textfield *tf, long wsflag, double *width, double *height, long *lines,
                                       double *minwidth, double *minheight)
{
    table()->textfield_getlayoutinfo(tf, wsflag, width, height, lines, minwidth, minheight);
}

long interface_textfield_sizeboxtofittext(_textfield *tf, t_symbol *rectname, double minwidth, double maxwidth)
{
    return table()->textfield_sizeboxtofittext(tf, rectname, minwidth, maxwidth);
}

}
