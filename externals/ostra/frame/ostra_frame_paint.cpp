/*
 * Paints the box from the fields that the animations, attributes and server notices change: the
 * outline and screen first, then the lamp and the tab name on top. ostra_frame_paint fetches the
 * graphics context and the size and hands them to ostra_frame_draw. The first paint that gets both
 * also starts the opening fade.
 */
#include "ostra_frame_paint.h"

#include "halyx_patchers.h"
#include "ostra_frame.h"
#include "zov/jpatcher_api.h"

#include <cmath>

namespace {

// The device outline in box units, and the path of its screen left current.
void draw_device(t_ostra_frame *x, t_jgraphics *g, double w, double h)
{
    // The size of one tablet unit in the box: 384 x 512 gives 0.5.
    const double gu = w < h ? w / 768 : w / 1024;
    const double b = 80 * gu, radius = 30 * gu;
    const double turn = x->ip_rotation, theta = 2 * M_PI * turn;
    const double lx = 984 * gu + 20 * gu * (1 - std::cos(2 * theta));
    const double ly = 728 * gu + 20 * gu * (1 + std::cos(2 * theta));
    const double alpha = 2 * M_PI * std::fmod(turn, 0.25);
    double cx, cy;
    if (std::fmod(turn, 0.5) < 0.25) {
        cx = std::cos(alpha) * ly / 2 + std::sin(alpha) * lx / 2;
        cy = std::cos(alpha) * lx / 2 + std::sin(alpha) * ly / 2;
    } else {
        cx = std::cos(alpha) * lx / 2 + std::sin(alpha) * ly / 2;
        cy = std::cos(alpha) * ly / 2 + std::sin(alpha) * lx / 2;
    }
    const double lyu = ly / gu;
    // The scale runs from 1 at zoom 0 to the value that stretches the screen's ly - 2b side to ly
    // at zoom 1: with no turn that is 768 / 608, about 1.26.
    const double s = x->zoom * lyu / (lyu - 160) + (1 - x->zoom);
    jgraphics_translate(g, cx, cy);
    jgraphics_rotate(g, -theta);
    jgraphics_scale(g, s, s);
    jgraphics_translate(g, -lx / 2, -ly / 2);

    const double fade = x->opacity;
    // Even-odd filling leaves the inner rectangle open, so the screen's translucent colour is not
    // laid over the dark outline.
    jgraphics_set_fill_rule(g, JGRAPHICS_FILL_RULE_EVEN_ODD);
    jgraphics_rectangle_rounded(g, 0, 0, lx, ly, radius, radius);
    jgraphics_rectangle(g, b, b, lx - 2 * b, ly - 2 * b);
    jgraphics_set_source_rgba(g, 0.1, 0.1, 0.1, fade);
    jgraphics_fill(g);
    jgraphics_set_fill_rule(g, JGRAPHICS_FILL_RULE_WINDING);
    jgraphics_arc(g, ly / 2, ly - b / 2, radius, 0, 2 * M_PI);
    jgraphics_set_source_rgba(g, 0, 0, 0, fade);
    jgraphics_fill(g);
    const double half = 0.35 * radius;
    jgraphics_rectangle_rounded(g, ly / 2 - half, ly - b / 2 - half, 2 * half, 2 * half, half / 4, half / 4);
    jgraphics_set_source_rgba(g, 1, 1, 1, fade);
    jgraphics_set_line_width(g, 3.5 * gu);
    jgraphics_stroke(g);
    jgraphics_rectangle(g, b, b, lx - 2 * b, ly - 2 * b);
}

} // namespace

void ostra_frame_lamp_color(const t_ostra_frame *x, t_jrgba *c)
{
    const bool lit = x->connections && !x->connections->empty();
    *c = lit ? t_jrgba{0.1, 0.8, 0.1, 0.4} : t_jrgba{0.5, 0.5, 0.5, 0.4};
}

void ostra_frame_draw(t_ostra_frame *x, t_jgraphics *g, double w, double h)
{
    // draw_device leaves its transform on so that the screen is filled in place. The saved matrix
    // has to be put back before the lamp and the name, which are placed in plain box units.
    t_jmatrix identity;
    jgraphics_get_matrix(g, &identity);
    if (x->zoom >= 1)
        jgraphics_rectangle(g, 0, 0, w, h);
    else
        draw_device(x, g, w, h);
    jgraphics_set_source_rgba(g, x->color[0], x->color[1], x->color[2], x->color[3]);
    jgraphics_fill(g);
    jgraphics_set_matrix(g, &identity);

    t_jrgba lamp;
    ostra_frame_lamp_color(x, &lamp);
    jgraphics_rectangle_rounded(g, 10, 10, 12, 12, 4, 4);
    jgraphics_set_source_rgba(g, lamp.red, lamp.green, lamp.blue, lamp.alpha);
    jgraphics_fill_preserve(g);
    jgraphics_stroke(g);

    if (x->draw_tab_name && x->tabname && x->tabname->s_name[0]) {
        double tw = 0, th = 0;
        jgraphics_text_measure(g, x->tabname->s_name, &tw, &th);
        jgraphics_set_source_rgba(g, 0, 0, 0, 1);
        jgraphics_move_to(g, (w - tw) / 2, th + 2);
        jgraphics_show_text(g, x->tabname->s_name);
    }
}

void ostra_frame_paint(t_ostra_frame *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r{};
    // Returning here leaves first_paint set, so the opening fade waits for a paint that draws.
    if (!g || jbox_get_rect_for_view(&x->box.b_ob, view, &r) != ERR_NONE)
        return;
    ostra_frame_draw(x, g, r.width, r.height);
    if (x->first_paint) {
        // Cleared before the fade starts, because the fade brings further paints that must not
        // start it again.
        x->first_paint = 0;
        if (halyx_tables *t = halyx_tables_get())
            halyx_ostra_frame_init(t, &x->box.b_ob);
        ostra_frame_fade_in(x);
    }
}
