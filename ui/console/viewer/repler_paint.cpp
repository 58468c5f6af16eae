/*
 * Paints the command line box from back to front: background, frame, prompt, then the visible
 * shortcuts with thin lines between them. The shortcut rectangles are taken from the list as they
 * are, so they have to be laid out before painting. Fonts, text layouts and recoloured icons are
 * made during the paint and destroyed within it.
 */
#include "ui/console/viewer/repler_paint.h"

#include "ui/console/repler_shortcuts.h"

#include "zov/jcolor.h"
#include "zov/symbol.h"

#include <string>

namespace {

// Owns the font and destroys it on leaving the scope; copying is barred so that this happens once.
// The font may be null, which the users of the holder test for.
struct font_holder {
    t_jfont *font;
    explicit font_holder(double size)
        : font(jfont_create("Lato", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, size))
    {
    }
    ~font_holder()
    {
        if (font)
            jfont_destroy(font);
    }
    font_holder(const font_holder &) = delete;
    font_holder &operator=(const font_holder &) = delete;
};

void draw_text(t_jgraphics *g, const t_jrgba &bg, const t_jrgba &colour, t_jfont *font, const char *text, double x,
               double y, double w, double h, t_jgraphics_text_justification justification)
{
    if (!font)
        return;
    t_jtextlayout *layout = jtextlayout_withbgcolor(g, &bg);
    if (!layout)
        return;
    jtextlayout_set(layout, text, font, x, y, w, h, justification, JGRAPHICS_TEXTLAYOUT_NOWRAP);
    jtextlayout_settextcolor(layout, &colour);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
}

// The icon (cached by name) drawn in the button's colour. Icons are black on
// white: black takes the colour and white the background (one colour for
// every visible part would fill the whole square).
void draw_icon(t_jgraphics *g, const std::string &name, const t_jrgba &colour, const t_jrgba &bg, t_rect &rect)
{
    // The loaded icon comes from the cache and is not destroyed here. Only the recoloured copy
    // belongs to this function.
    t_jsvg *svg = nullptr;
    jsvg_load_cached(gensym(name.c_str()), &svg);
    if (!svg)
        return;
    void *remap = jsvg_remap_create(svg);
    const t_jrgba black{0, 0, 0, 1}, white{1, 1, 1, 1};
    jsvg_remap_addcolor(remap, &black, &colour);
    jsvg_remap_addcolor(remap, &white, &bg);
    t_jsvg *copy = nullptr;
    jsvg_remap_perform(remap, &copy);
    jsvg_remap_destroy(remap);
    if (copy) {
        jgraphics_draw_jsvg(g, copy, &rect, 0, 1.0);
        jsvg_destroy(copy);
    }
}

}

extern "C" {

void repler_paint_box(t_jgraphics *g, const repler_look *look, double width, double height)
{
    if (!g || !look)
        return;
    jgraphics_set_source_jrgba(g, &look->bgcolor);
    jgraphics_rectangle(g, 0, 0, width, height);
    jgraphics_fill(g);

    jgraphics_set_source_jrgba(g, &look->framecolor);
    jgraphics_set_line_width(g, 1);
    // Inset by 5 on each side, so a box 400 wide gets a frame 390 wide.
    jgraphics_rectangle_rounded(g, 5, 5, width - 10, height - 10, 10, 10);
    jgraphics_stroke(g);

    const double size = look->fontsize > 0 ? look->fontsize : 12;
    {
        font_holder prompt(1.3 * size);
        if (prompt.font && look->prompt) {
            double w = 0, h = 0;
            jfont_text_measure(prompt.font, look->prompt, &w, &h);
            // The prompt starts one prompt width from the left and is placed from the bottom: in a
            // box 40 high with text 20 high its top is at 40 - 12 - 18 = 10. The area is twice the
            // measured size, which leaves the text room.
            draw_text(g, look->bgcolor, look->textcolor, prompt.font, look->prompt, w, height - 12 - 0.9 * h, 2 * w,
                      2 * h, JGRAPHICS_TEXT_JUSTIFICATION_TOPLEFT);
        }
    }
    if (!look->shortcuts)
        return;

    font_holder buttons(size);
    double em_w = 0, em_h = 0;
    if (buttons.font)
        jfont_text_measure(buttons.font, "M", &em_w, &em_h);
    t_jrgba hilite;
    // The darker button colour is set first, so the highlight has a value even if the lookup by
    // name leaves it alone.
    jgraphics_jrgba_darker(&hilite, &look->buttoncolor, 0.8);
    jcolor_getcolor(gensym("toolbar_active_unique"), &hilite, nullptr);

    const auto &list = look->shortcuts->list;
    const repler_shortcut *previous = nullptr;
    for (size_t i = 0; i < list.size(); ++i) {
        const repler_shortcut &sc = list[i];
        if (!sc.visible)
            continue;
        // The line is drawn on reaching the next visible shortcut, so none follows the last one
        // and hidden ones add none. After a button at 10 that is 40 wide, with an M 12 wide, it
        // stands at x 59.
        if (previous) {
            const double *r = previous->rect;
            jgraphics_set_source_jrgba(g, &look->buttoncolor);
            jgraphics_rectangle(g, r[0] + r[2] + 0.75 * em_w, r[1] + 1, 1, r[3] - 3);
            jgraphics_fill(g);
        }
        // The highlighted number is an index into the whole list, hidden shortcuts included.
        const t_jrgba &colour = static_cast<long>(i) == look->shortcuts->highlighted ? hilite : look->buttoncolor;
        t_rect rect{sc.rect[0], sc.rect[1], sc.rect[2], sc.rect[3]};
        if (sc.icon.empty()) {
            draw_text(g, look->bgcolor, colour, buttons.font, sc.name.c_str(), rect.x, rect.y, rect.width, rect.height,
                      JGRAPHICS_TEXT_JUSTIFICATION_LEFT);
        } else {
            draw_icon(g, sc.icon, colour, look->bgcolor, rect);
        }
        previous = &sc;
    }
}

}
