// The step popup's card: a rounded gradient with its title band, dragged by
// its background; where the user leaves it, the next card opens.
#include "projects/lessons/lessondesc.h"

#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdio>

namespace {

// The t_jbox has to stay the first member, because the box functions treat the same pointer as a
// box. The parent is the popup and is not freed here. The last two fields hold the state at
// mouse-down that a drag is measured from.
struct t_lessondescui {
    t_jbox box;
    long stepnumber;
    t_object *parent;
    long downx, downy; // screen point of the mouse-down
    t_rect downrect;   // the popup view's rectangle then
};

t_class *s_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The grey is the value passed into the lookup. Alpha is set to 1 afterwards, so a translucent
// theme colour still paints opaque.
t_jrgba theme(const char *name)
{
    t_jrgba c{0.5, 0.5, 0.5, 1};
    jcolor_getcolor(S(name), &c, nullptr);
    c.alpha = 1;
    return c;
}

void *card_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_lessondescui *>(zov_uiboxes::box_alloc(s_class, 0, argc, argv));
    if (!x)
        return nullptr;
    // Defaults go in before box_finish, which receives the arguments; set later, they would
    // overwrite a step number given there.
    x->stepnumber = 0;
    x->parent = nullptr;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void card_free(t_lessondescui *x)
{
    jbox_free(&x->box);
}

// Paints from back to front: the gradient body, its border, the rounded patch under the title,
// then the title. The measured title sets the size of both the band and the patch.
void card_paint(t_lessondescui *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    t_rect r{};
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    char title[128];
    if (x->stepnumber == 1000)
        std::snprintf(title, sizeof title, "%s", str_tr("Lesson Completed"));
    else if (x->stepnumber == -1)
        std::snprintf(title, sizeof title, "%s", str_tr("How to Use Lessons"));
    else
        std::snprintf(title, sizeof title, "%s %ld", str_tr("Step"), x->stepnumber);
    t_jfont *font = jfont_create(systemfontsym()->s_name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD, 12);
    double tw = 0, th = 0;
    jfont_text_measure(font, title, &tw, &th);

    // The band's height as a fraction of the card: a title 16 high on a card 96 high gives 24 / 96
    // = 0.25. A card with no height gets 0 and avoids the division.
    const double edge = r.height > 0 ? (th + 8) / r.height : 0;
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 0, r.height);
    const auto stop = [&](double at, const char *name) {
        const t_jrgba c = theme(name);
        jgraphics_pattern_add_color_stop_rgba(p, at, c.red, c.green, c.blue, 1);
    };
    stop(0, "lesson_step_titlebar");
    // Two stops at the same place make a sharp line between the band and the gradient below it.
    stop(edge, "lesson_step_titlebar");
    stop(edge, "lesson_step_topgradient");
    stop(1, "lesson_step_bottomgradient");
    jgraphics_rectangle_rounded(g, 0, 0, r.width, r.height, 20, 20);
    jgraphics_set_source(g, p);
    // Filling with "preserve" keeps the path, so the stroke below outlines the same rounded shape.
    jgraphics_fill_preserve(g);
    jgraphics_pattern_destroy(p);
    const t_jrgba border = theme("lesson_step_border");
    jgraphics_set_source_rgba(g, border.red, border.green, border.blue, 1);
    jgraphics_set_line_width(g, 1);
    jgraphics_stroke(g);

    const t_jrgba circle = theme("lesson_step_circle");
    jgraphics_rectangle_rounded(g, 0, 0, tw + 16, th + 8, 20, 20);
    jgraphics_set_source_rgba(g, circle.red, circle.green, circle.blue, 1);
    jgraphics_fill(g);
    jgraphics_select_jfont(g, font);
    jgraphics_set_source_rgba(g, 1, 1, 1, 1);
    jgraphics_move_to(g, 8, th + 2);
    jgraphics_show_text(g, title);
    jfont_destroy(font);
}

// Keeps the start in screen coordinates, since the view itself moves during the drag and canvas
// positions move with it.
void card_mousedown(t_lessondescui *x, t_object *view, t_pt p, long)
{
    patcherview_canvas_to_screen(view, p.x, p.y, &x->downx, &x->downy);
    object_attr_get_rect(view, S("rect"), &x->downrect);
}

// Works from the rectangle at mouse-down and not from the last position, so errors don't add up:
// pressed at 500 and now at 530, a view that started at 200 goes to 230. Without a parent or owner
// view the card still moves, but the offset is not kept.
void card_move(t_lessondescui *x, t_object *view, t_pt p)
{
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(view, p.x, p.y, &sx, &sy);
    t_rect r = x->downrect;
    r.x += static_cast<double>(sx - x->downx);
    r.y += static_cast<double>(sy - x->downy);
    object_attr_set_rect(view, S("rect"), &r);
    t_object *owner = x->parent ? object_attr_getobj(x->parent, S("ownerview")) : nullptr;
    if (!owner)
        return;
    t_rect o{};
    object_attr_get_rect(owner, S("rect"), &o);
    // Measured from the owner's right edge: a card ending at 1020 over an owner ending at 1000
    // stores 20, and tops at 60 and 50 store 10.
    lessondesc_setuserorigin(r.x + r.width - (o.x + o.width), r.y - o.y);
}

void card_mousedrag(t_lessondescui *x, t_object *view, t_pt p, long)
{
    card_move(x, view, p);
}

void card_mouseup(t_lessondescui *x, t_object *view, t_pt p, long)
{
    card_move(x, view, p);
}

} // namespace

void lessondescui_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("lessondescui", fn_cast<method>(card_new), fn_cast<method>(card_free),
                           sizeof(t_lessondescui), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(card_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(card_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(card_mousedrag), "mousedrag", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(card_mouseup), "mouseup", ATOM_PRIVATE, 0);
    // The popup sets the step number in the box's text and the parent by attribute once the box
    // exists, so both names must match those in lessondesc_makepatcher.
    class_addattr(c, attr_offset_new("stepnumber", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_lessondescui, stepnumber))));
    class_addattr(c, attr_offset_new("parent", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_lessondescui, parent))));
    class_register(_sym_box, c);
    s_class = c;
}
