// Small interface boxes the colour popup and the browsers build their windows from: swatch
// strips and grids ("sw2" to "sw5"), text labels ("comment"), a slider, a
// tab bar and a separator line ("dova.line"); the text field that search
// and naming windows type into ("searchentry"); and a filled background
// rectangle ("panel"); a check box or radio column ("radiogroup"), a range
// slider ("rslider"), a picture ("fpic"), a text button ("textbutton") and
// a pop-up menu ("umenu").
#pragma once

#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"

#include <string>

extern "C" {

// Registers every class here (once).
ZOV_API void uiboxes_initclasses(void);

}

namespace zov_uiboxes {

void swatchboxes_initclasses();
void comment_initclass();
void slider_initclass();
void tab_initclass();
void line_initclass();
void searchentry_initclass();
void flonum_initclass();
// The text a "flonum" box shows for its number.
std::string flonum_text(double value);
void panel_initclass();
void radiogroup_initclass();
void rslider_initclass();
void fpic_initclass();
void textbutton_initclass();
void umenu_initclass();
// The picture an "fpic" box shows, none while empty.
t_jsurface *fpic_surface(t_object *box);

// A new box of the class from a box dictionary (null without one), made
// with the box flags and its own first inlet receiver. The caller applies
// its defaults, then finish() applies the dictionary and readies the box.
void *box_alloc(t_class *c, long flags, long argc, t_atom *argv);
void box_finish(void *box, long argc, t_atom *argv);

// The words of a message as one text, separated by spaces.
std::string words_text(long ac, t_atom *av);

// The box's font ("Arial" 12 where the box names none); the caller frees it.
t_jfont *box_font(t_jbox *b);
// One line of text in the box's font, in the area, with the justification
// (JGRAPHICS_TEXT_JUSTIFICATION_...).
void draw_text_line(t_jgraphics *g, t_jbox *b, const char *text, const t_jrgba &colour, const t_rect &area,
                    long justification);

// The box's size in the view, else its patching size.
void box_size(t_jbox *b, t_object *view, double *width, double *height);

// The 11 "colorinfo" atoms: base colour, resulting colour, transform, step, amount.
struct colorinfo {
    t_jrgba base{0, 0, 0, 1};
    t_jrgba result{0, 0, 0, 1};
    t_symbol *transform = nullptr;
    long step = 0;
    double amount = 0;
};
bool colorinfo_read(long ac, const t_atom *av, colorinfo *out);
void colorinfo_write(const colorinfo &c, t_atom av[11]);

// "mix with black" or "mix with white": variation i of n moves towards black
// or white by min + i * (zez - min) / (n - 1).
t_jrgba swatch_variation(const t_jrgba &base, t_symbol *transform, long i, long n, double min, double zez);

}
