/*
 * Draws the speech balloon behind an operator's description and tells how tall that description
 * will be. The box class is registered once; its paint method fills and outlines one bubble path
 * sized to the view. The measuring function needs neither the class nor a box, so a caller can
 * size the balloon before making it.
 */
#include "database/docs/gui/helpoverui.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

namespace {

t_class *s_class = nullptr;

constexpr long k_box_flags = 558;
// Same value as k_arrow in helpover.cpp, which starts the text at this height; change both
// together or the text runs into the arrow.
constexpr double k_arrow = 16;

void *helpoverui_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_jbox *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    if (jbox_new(x, k_box_flags, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // The saved attributes are applied before jbox_ready, so the box is announced with its final
    // values.
    x->b_firstin = &x->b_ob;
    attr_dictionary_process(x, d);
    jbox_ready(x);
    return x;
}

void helpoverui_free(t_jbox *x)
{
    jbox_free(x);
}

// A speech bubble pointing up at the operator, shaded from top to bottom.
void helpoverui_paint(t_jbox *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    t_rect r{0, 0, 0, 0};
    if (!g || jbox_get_rect_for_view(&x->b_ob, view, &r) != ERR_NONE)
        return;
    const double w = r.width, h = r.height;
    jgraphics_bubble(g, 0, k_arrow, w, h - k_arrow, 7, w * 0.5, 0, JGRAPHICS_BUBBLE_SIDE_TOP, 0.5, k_arrow);
    t_jpattern *shade = jgraphics_pattern_create_linear(0, 0, 0, h);
    // Each stop is a position and one grey level used for red, green and blue, so the fill darkens
    // from 0.42 at the top to 0.16 at the bottom.
    const double stops[][2] = {{0, 0.42}, {0.5, 0.36}, {0.65, 0.26}, {1, 0.16}};
    for (const auto &s : stops)
        jgraphics_pattern_add_color_stop_rgba(shade, s[0], s[1], s[1], s[1], 1);
    jgraphics_set_source(g, shade);
    // Keeps the path, because the stroke below outlines the same bubble.
    jgraphics_fill_preserve(g);
    jgraphics_pattern_destroy(shade);
    jgraphics_set_source_rgba(g, 0.25, 0.25, 0.25, 1);
    jgraphics_stroke(g);
}

}

extern "C" {

void helpoverui_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("helpoverui", fn_cast<method>(helpoverui_new), fn_cast<method>(helpoverui_free),
                           sizeof(t_jbox), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, k_box_flags);
    class_addmethod(c, fn_cast<method>(helpoverui_paint), "paint", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_class = c;
}

void helpoverui_measure(const char *text, long *lines, double *lineheight)
{
    t_jfont *font = jfont_create(systemfontsym()->s_name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL,
                                 12);
    // Without a layout the count stays 0, and without a font the height does; balloon_height
    // raises a low line count to 2.
    long n = 0;
    double w = 0, h = 0;
    if (t_jtextlayout *layout = jtextlayout_create()) {
        jtextlayout_set(layout, text ? text : "", font, 0, 0, 183, 1000, JGRAPHICS_TEXT_JUSTIFICATION_TOPLEFT,
                        static_cast<t_jgraphics_textlayout_flags>(0));
        jtextlayout_measuretext(layout, 0, -1, 1, &w, &h, &n);
        jtextlayout_destroy(layout);
    }
    double fw = 0, fh = 0;
    if (font) {
        jfont_text_measure(font, "foo", &fw, &fh);
        jfont_destroy(font);
    }
    if (lines)
        *lines = n;
    if (lineheight)
        *lineheight = fh;
}

}
