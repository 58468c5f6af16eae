#include "core/object/interfaces/textfield_interface.h"

#include <atomic>

namespace {

// Answers while no text field has registered a table: no text can be set,
// measuring leaves the sizes as given, and no box is fitted.
class textfield_default_interface final : public interface_textfield {
public:
    long textfield_settext(_textfield *, const char *) override { return -1; }
    void textfield_getlayoutinfo(_textfield *, long, double *, double *, long *lines, double *, double *) override
    {
        if (lines)
            *lines = 0;
    }
    long textfield_sizeboxtofittext(_textfield *, t_symbol *, double, double) override { return -1; }
};

textfield_default_interface s_default_table;
std::atomic<interface_textfield *> s_table{nullptr};

interface_textfield *table()
{
    interface_textfield *t = s_table.load(std::memory_order_acquire);
    return t ? t : &s_default_table;
}

}

extern "C" {

void set_textfield_interface(interface_textfield *t)
{
    s_table.store(t, std::memory_order_release);
}

interface_textfield *get_textfield_interface(void)
{
    return s_table.load(std::memory_order_acquire);
}

long interface_textfield_settext(_textfield *tf, const char *text)
{
    return table()->textfield_settext(tf, text);
}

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
