/*
 * Forwards font creation, release and measuring to the current table. The built-in answers fit
 * together: no font is ever handed out, releasing one does nothing, and the ratio needs no font.
 */
#include "core/object/interfaces/jfont_interface.h"

#include "core/object/interfaces/interface_table.h"

namespace {

// Without the drawing layer there are no fonts to make or measure.
class jfont_builtin final : public interface_jfont {
public:
    _jfont *jfont_create(const char *, long, long, double) override { return nullptr; }
    void jfont_destroy(_jfont *) override {}
    // A neutral factor: a height of 12 multiplied or divided by it stays 12, and a division never
    // meets zero.
    double jfont_get_heighttocharheightratio(_jfont *) override { return 1.0; }
};

jfont_builtin s_builtin;
interface_table<interface_jfont> s_table{&s_builtin};

}

extern "C" {

void set_jfont_interface(interface_jfont *t) { s_table.set(t); }
interface_jfont *get_jfont_interface(void) { return s_table.get(); }
interface_jfont *jfont_builtin_interface(void) { return s_table.builtin(); }

_jfont *interface_jfont_create(const char *family, long slant, long weight, double size)
{
    return s_table.get()->jfont_create(family, slant, weight, size);
}
void interface_jfont_destroy(_jfont *font) { s_table.get()->jfont_destroy(font); }
double interface_jfont_get_heighttocharheightratio(_jfont *font)
{
    return s_table.get()->jfont_get_heighttocharheightratio(font);
}

}
