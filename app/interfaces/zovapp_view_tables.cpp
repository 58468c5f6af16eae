// The box-view, text-editor and font tables: box views are the contained
// views of the editor, files opened as text go to the text editor's
// windows, fonts are the drawing layer's.
#include "app/interfaces/interfaces.h"

#include "app/interfaces/drawing_links.h"
#include "core/object/interfaces/jboxview_interface.h"
#include "core/object/interfaces/jed_interface.h"
#include "zov/jed.h"
#include "core/object/interfaces/jfont_interface.h"
#include "ui/editing/jboxview.h"
#include "zov/jbox.h"

namespace {

// Changes the pointer's type and not its address, so it relies on a box beginning with its object
// header. A null box stays null.
t_object *box_of(_jbox *box)
{
    return reinterpret_cast<t_object *>(box);
}

// The table speaks of boxes as _jbox while the editor's functions take a t_object, so every slot
// converts its box through box_of.
class zovapp_jboxview final : public interface_jboxview {
public:
    void jboxview_cachejboxviewattributes(_jbox *box, dictionary *d) override
    {
        ::jboxview_cachejboxviewattributes(box_of(box), d);
    }
    bool jboxview_can_display_containingview(_jbox *box) override
    {
        return ::jboxview_can_display_containingview(box_of(box)) != 0;
    }
    long jboxview_restorejboxviewattributes(_jbox *box) override
    {
        return ::jboxview_restorejboxviewattributes(box_of(box));
    }
    void jboxview_updatescrollbars(_jbox *box) override { ::jboxview_updatescrollbars(box_of(box)); }
    void jboxview_notifybgcolor(_jbox *box) override { ::jboxview_notifybgcolor(box_of(box)); }
    void jboxview_dictionary_appendattributes(_jbox *box, dictionary *d) override
    {
        ::jboxview_dictionary_appendattributes(box_of(box), d);
    }
};

// Both slots return the text editor's result as it is, failures included.
class zovapp_jed final : public interface_jed {
public:
    long jed_openfile(const char *name, short path) override { return ::jed_openfile(name, path); }
    void *jed_binbuf(binbuf *b) override { return ::jed_binbuf(b); }
};

class zovapp_jfont final : public interface_jfont {
public:
    _jfont *jfont_create(const char *family, long slant, long weight, double size) override
    {
        // The presence of one function, jgraphics_destroy, stands for the whole drawing layer. The
        // font functions are taken to be linked whenever it is.
        if (!drawing_linked())
            return jfont_builtin_interface()->jfont_create(family, slant, weight, size);
        // The table carries slant and weight as plain longs. The casts do no range check, so the
        // caller must pass values that the two enumerations define.
        return ::jfont_create(family, static_cast<t_jgraphics_font_slant>(slant),
                              static_cast<t_jgraphics_font_weight>(weight), size);
    }
    void jfont_destroy(_jfont *font) override
    {
        // Without the drawing layer this does nothing; unlike the other two slots, it does not
        // turn to the kernel's table.
        if (drawing_linked())
            ::jfont_destroy(font);
    }
    double jfont_get_heighttocharheightratio(_jfont *font) override
    {
        // The same test as in jfont_create. What is linked does not change while the program runs,
        // so a font is measured by the side that created it.
        if (!drawing_linked())
            return jfont_builtin_interface()->jfont_get_heighttocharheightratio(font);
        return ::jfont_get_heighttocharheightratio(font);
    }
};

// One object for each table, shared by all callers; none of the three classes adds data members.
zovapp_jboxview s_jboxview;
zovapp_jed s_jed;
zovapp_jfont s_jfont;

}

interface_jboxview *zovapp_jboxview_table()
{
    return &s_jboxview;
}

interface_jed *zovapp_jed_table()
{
    return &s_jed;
}

interface_jfont *zovapp_jfont_table()
{
    return &s_jfont;
}
