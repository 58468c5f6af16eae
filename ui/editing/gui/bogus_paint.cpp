// The placeholder of a missing interface object: a grey frame, a hatching
// and the missing class's name in brackets, as large as fits.
#include "ui/editing/gui/box_gui.h"
#include "core/object/messages/dispatch.h"

#include "ui/editing/jboxview.h"
#include "patcher/boxes/jbox_internal.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <string>

namespace {

// Box flag of the classes whose boxes can show a contained view.
constexpr long k_jbox_canshowview = 0x800000;

constexpr double kLargestLabel = 24, kSmallestLabel = 10;

// The brackets are part of the measured text. A "realclass" of "foo" gives "(foo)"; a missing or
// empty one gives "(juibogus)".
std::string label_of(t_object *box)
{
    t_symbol *real = object_attr_getsym(box, gensym("realclass"));
    return "(" + std::string(real && real->s_name[0] ? real->s_name : "juibogus") + ")";
}

// The largest size from 24 down to 10 whose text stays inside 90% of the
// box both ways; 0 when none does.
double fitting_size(const std::string &label, double w, double h)
{
    // Tries at most fifteen sizes, each with a temporary font. In a box of 100 by 20 the text must
    // measure under 90 wide and under 18 high; the first size that does wins, being the largest.
    for (double size = kLargestLabel; size >= kSmallestLabel; size -= 1) {
        t_jfont *font =
            jfont_create(systemfontsym()->s_name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD, size);
        if (!font)
            return 0;
        double tw = 0, th = 0;
        jfont_text_measure(font, label.c_str(), &tw, &th);
        jfont_destroy(font);
        if (tw < 0.9 * w && th < 0.9 * h)
            return size;
    }
    return 0;
}

}

extern "C" {

// Paints in layers: frame, hatching, then the name, so the text lies on top. Without a graphics
// context for the view nothing is drawn.
void juibogus_paint(t_object *box, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    t_rect r{};
    // Only the width and height are used; drawing starts at 0, 0, the box's own corner, not at its
    // place in the view.
    jbox_get_rect_for_view(box, view, &r);
    const double w = r.width, h = r.height;

    const t_jrgba frame{0.8, 0.8, 0.8, 1};
    jgraphics_set_source_jrgba(g, &frame);
    jgraphics_rectangle(g, 0, 0, w, h);
    jgraphics_stroke(g);

    // Black is the starting value handed to the colour lookup. The alpha is set after it, so the
    // hatching is 0.6 opaque whatever alpha the lookup gives.
    t_jrgba hatch{0, 0, 0, 1};
    jcolor_getcolor(gensym("object_bogus_color"), &hatch, nullptr);
    hatch.alpha = 0.6;
    jgraphics_set_source_jrgba(g, &hatch);
    jgraphics_diagonal_line_fill(g, 5, 0, 0, w, h);

    const std::string label = label_of(box);
    const double size = fitting_size(label, w, h);
    // A box too small for size 10 keeps its frame and hatching but shows no name.
    if (size <= 0)
        return;
    t_jfont *font =
        jfont_create(systemfontsym()->s_name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD, size);
    t_jtextlayout *layout = jtextlayout_create();
    if (font && layout) {
        // The text area starts a tenth in and is nine tenths wide: for a width of 100 it runs from
        // 10 to 100, matching the 90 that fitting_size allowed.
        jtextlayout_set(layout, label.c_str(), font, 0.1 * w, 0.1 * h, 0.9 * w, 0.9 * h,
                        JGRAPHICS_TEXT_JUSTIFICATION_TOPLEFT, JGRAPHICS_TEXTLAYOUT_USEELLIPSIS);
        const t_jrgba ink{0.4, 0.4, 0.4, 1};
        jtextlayout_settextcolor(layout, &ink);
        jtextlayout_draw(layout, g);
    }
    // Freed separately, since either one may have been created without the other.
    if (layout)
        jtextlayout_destroy(layout);
    if (font)
        jfont_destroy(font);
}

void jbogus_register_editor(t_class *c)
{
    if (c)
        class_addmethod(c, fn_cast<method>(juibogus_paint), "paint", ATOM_PRIVATE, 0);
}

// The contained-view messages are added only when the class flags allow such a view; the context
// menu is added for every class passed in.
void jbox_register_gui(t_class *c)
{
    if (!c)
        return;
    if (jbox_initclass_flags() & k_jbox_canshowview)
        jboxview_addmessages(c);
    class_addmethod(c, fn_cast<method>(jbox_boxcontextmenu), "boxcontextmenu", ATOM_PRIVATE, 0);
}

}
