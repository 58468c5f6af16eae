/*
 * Draws a horizontal strip of named segments inside a patcher box and reports hovering and clicks
 * on them through object notifications. The segments live in parallel arrays of names, left edges,
 * right edges and states that share one count, so an index means the same segment in each of them.
 * Messages edit the arrays, while the mouse handlers go through track, which keeps the hovered
 * index (-1 for none) that paint uses to pick the highlighted segment. The class has to be
 * registered before an instance is made, because the constructor allocates from the class pointer
 * stored by registration.
 */
#include "graphics/rectbar/rectbar.h"

#include "graphics/rectbar/rgba_attr.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstddef>

namespace {

t_class *s_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The colour of a state, or null for one outside 0 to 7 (kept, not drawn).
const t_jrgba *state_colour(const t_rectbar *x, long state)
{
    // The position in this table is the state number: 0 gives bgcolor, 1 color, 2 color2, up to 6
    // for color6. State 7 shares playcolor with the triangle drawn on a hovered segment.
    const t_jrgba *colours[] = {&x->bgcolor, &x->color,  &x->color2, &x->color3,
                                &x->color4,  &x->color5, &x->color6, &x->playcolor};
    return state >= 0 && state < 8 ? colours[state] : nullptr;
}

// Names are compared as pointers, which works because gensym yields one symbol per distinct
// string. Gives -1 when no segment has the name.
long find(const t_rectbar *x, t_symbol *name)
{
    for (long i = 0; i < x->count; ++i)
        if (x->names[i] == name)
            return i;
    return -1;
}

// Falls back to the patching rectangle when there is no view, the query fails or the view reports
// no width.
void box_size(t_rectbar *x, t_object *view, t_rect *r)
{
    *r = {0, 0, 0, 0};
    if (!view || jbox_get_rect_for_view(&x->box.b_ob, view, r) != ERR_NONE || r->width <= 0)
        jbox_get_patching_rect(&x->box.b_ob, r);
}

void caption_hide(t_rectbar *x)
{
    if (x->caption)
        object_method(x->caption, sym("hide"));
}

// The index must be a valid segment; track calls this only with a hit of 0 or more.
void caption_show(t_rectbar *x, t_object *view, long i)
{
    caption_hide(x);
    if (!x->caption)
        return;
    t_rect viewrect{0, 0, 0, 0}, boxrect{0, 0, 0, 0};
    if (view)
        patcherview_get_rect(view, &viewrect);
    box_size(x, view, &boxrect);
    // Segment edges are relative to the box, so the box and view offsets are added. With the view
    // at x 100, the box at 20 and a segment from 30 to 80, the caption's rectangle starts at 150
    // and is 50 wide.
    t_rect r{viewrect.x + boxrect.x + x->lefts[i], viewrect.y + boxrect.y, x->rights[i] - x->lefts[i],
             boxrect.height};
    object_method(x->caption, sym("show"), view, &r, str_tr("Set to Default Value"), nullptr, nullptr,
                  reinterpret_cast<void *>(0), reinterpret_cast<void *>(1));
}

// The hovered segment for the point; true when it changed.
bool track(t_rectbar *x, t_object *view, t_pt p, t_symbol *notification)
{
    long hit = -1;
    for (long i = 0; i < x->count; ++i) {
        // Both edges are exclusive, so a point exactly on a shared edge hits neither neighbour;
        // where segments overlap, the first in the array wins. With expand on and a normalheight
        // of 5, a pointer at y 20 matches only the segment already hovered: it stays open while
        // the pointer is inside it, but others open only from the thin strip.
        if (x->lefts[i] < p.x && p.x < x->rights[i] &&
            (!x->expand || p.y <= static_cast<double>(x->normalheight) || i == x->mouseover)) {
            hit = i;
            break;
        }
    }
    if (hit == x->mouseover)
        return false;
    // Stored before the notification goes out, so that a listener reading the mouseover attribute
    // sees the new index.
    x->mouseover = hit;
    if (notification)
        object_notify(x, notification, view);
    jbox_redraw(&x->box);
    if (x->showcaption && hit >= 0 && x->states[hit] != 0)
        caption_show(x, view, hit);
    else
        caption_hide(x);
    return true;
}

// With a supplier attached, the state comes from its getstate method, called with this box's id
// and the segment index. The number travels back in the pointer-sized return value, hence the
// casts.
long drawn_state(t_rectbar *x, long i)
{
    if (!x->statesupplier)
        return x->states[i];
    return static_cast<long>(reinterpret_cast<t_ptr_int>(
        object_method(x->statesupplier, sym("getstate"), reinterpret_cast<void *>(static_cast<t_ptr_int>(x->id)),
                      reinterpret_cast<void *>(static_cast<t_ptr_int>(i)))));
}

void *rectbar_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_rectbar *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->box, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    x->names = static_cast<t_symbol **>(sysmem_newptrclear(sizeof(t_symbol *) * RECTBAR_MAXSEGMENTS));
    x->lefts = static_cast<double *>(sysmem_newptrclear(sizeof(double) * RECTBAR_MAXSEGMENTS));
    x->rights = static_cast<double *>(sysmem_newptrclear(sizeof(double) * RECTBAR_MAXSEGMENTS));
    x->states = static_cast<signed char *>(sysmem_newptrclear(RECTBAR_MAXSEGMENTS));
    x->count = 0;
    x->mouseover = -1;
    x->expand = 1;
    x->toggle = 1;
    x->showcaption = 1;
    x->normalheight = 5;
    x->gradient = 0;
    jcolor_getcolor(sym("formatpalette_background"), &x->bgcolor, nullptr);
    jcolor_getcolor(sym("formatpalette_inherited"), &x->color, nullptr);
    // Runs after the defaults above, so that attributes in the dictionary override them.
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    // May end up null; the caption helpers and the destructor check for that.
    x->caption = static_cast<t_object *>(object_new(_sym_nobox, sym("caption")));
    return x;
}

void rectbar_free(t_rectbar *x)
{
    jbox_free(&x->box);
    sysmem_freeptr(x->names);
    sysmem_freeptr(x->lefts);
    sysmem_freeptr(x->rights);
    sysmem_freeptr(x->states);
    if (x->caption)
        object_free(x->caption);
}

// Adds a segment, or moves the one that already has this name. A state of -1 leaves the stored
// state alone, which for a new segment means 0. Once RECTBAR_MAXUSED segments exist, a new name is
// ignored, though existing ones can still be updated.
void rectbar_addrect(t_rectbar *x, t_symbol *name, double left, double right, long state)
{
    long i = find(x, name);
    if (i < 0) {
        if (x->count >= RECTBAR_MAXUSED)
            return;
        i = x->count++;
        x->names[i] = name;
        x->states[i] = 0;
    }
    x->lefts[i] = left;
    x->rights[i] = right;
    if (state != -1)
        x->states[i] = static_cast<signed char>(state);
    jbox_redraw(&x->box);
}

void rectbar_removerect(t_rectbar *x, t_symbol *name)
{
    long i = find(x, name);
    if (i < 0)
        return;
    // Closes the gap and keeps the order, which decides both hit testing and which segment is
    // painted on top. Removing index 1 of 4 moves 2 to 1 and 3 to 2.
    for (long k = i; k + 1 < x->count; ++k) {
        x->names[k] = x->names[k + 1];
        x->lefts[k] = x->lefts[k + 1];
        x->rights[k] = x->rights[k + 1];
        x->states[k] = x->states[k + 1];
    }
    --x->count;
    jbox_redraw(&x->box);
}

// Unlike in addrect, -1 has no special meaning here: it is stored, and without a state supplier
// such a segment is not drawn.
void rectbar_set(t_rectbar *x, t_symbol *name, long state)
{
    long i = find(x, name);
    if (i < 0)
        return;
    x->states[i] = static_cast<signed char>(state);
    jbox_redraw(&x->box);
}

void rectbar_clear(t_rectbar *x)
{
    // Resetting the count is enough, since the loops stop at it and addrect rewrites every array
    // entry of a slot it reuses.
    x->count = 0;
    jbox_redraw(&x->box);
}

// Reports the box's own stored state, not the supplier's. An unknown name gives 0, the same as a
// segment in state 0.
void rectbar_getvalue(t_rectbar *x, t_symbol *name, t_atom_long *value)
{
    if (!value)
        return;
    long i = find(x, name);
    *value = i < 0 ? 0 : x->states[i];
}

void rectbar_paint(t_rectbar *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    t_rect r;
    box_size(x, view, &r);
    const double normal = static_cast<double>(x->normalheight);
    if (x->gradient == 0) {
        jgraphics_set_source_jrgba(g, &x->bgcolor);
        jgraphics_rectangle(g, 0, 0, r.width, normal);
        jgraphics_fill(g);
    } else {
        t_jrgba top;
        jgraphics_jrgba_brighter(&top, &x->bgcolor, x->gradient);
        t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 0, normal);
        jgraphics_pattern_add_color_stop_rgba(p, 0, top.red, top.green, top.blue, top.alpha);
        jgraphics_pattern_add_color_stop_rgba(p, 1, x->bgcolor.red, x->bgcolor.green, x->bgcolor.blue,
                                              x->bgcolor.alpha);
        jgraphics_set_source(g, p);
        jgraphics_rectangle(g, 0, 0, r.width, normal);
        jgraphics_fill(g);
        jgraphics_pattern_destroy(p);
    }
    for (long i = 0; i < x->count; ++i) {
        const bool hovered = i == x->mouseover;
        double h = normal;
        // A hovered segment that expands is drawn at full box height even in state 0. Otherwise
        // state 0 is skipped, leaving the background strip visible. This test uses the stored
        // state, so the supplier is not asked about a skipped segment.
        if (hovered && x->expand)
            h = r.height;
        else if (x->states[i] == 0)
            continue;
        const t_jrgba *c = state_colour(x, drawn_state(x, i));
        if (!c)
            continue;
        t_jrgba colour = *c;
        // Brightens the local copy, leaving the attribute's colour as it was.
        if (hovered)
            jgraphics_jrgba_brighter(&colour, c, 0.25);
        const double left = x->lefts[i], w = x->rights[i] - x->lefts[i];
        jgraphics_set_source_jrgba(g, &colour);
        jgraphics_rectangle(g, left, 0, w, h);
        jgraphics_fill(g);
        // The triangle scales with the segment: for left 10, width 40 and height 20 its corners
        // are (22, 4), (38, 10) and (22, 16).
        if (hovered && x->playbutton) {
            jgraphics_set_source_jrgba(g, &x->playcolor);
            jgraphics_move_to(g, left + 0.3 * w, 0.2 * h);
            jgraphics_line_to(g, left + 0.7 * w, 0.5 * h);
            jgraphics_line_to(g, left + 0.3 * w, 0.8 * h);
            jgraphics_close_path(g);
            jgraphics_fill(g);
        }
    }
}

void rectbar_mousedown(t_rectbar *x, t_object *view, t_pt p, long)
{
    caption_hide(x);
    // When the hovered segment changes, track has already asked for a redraw.
    if (!track(x, view, p, sym("rectbar_track")))
        jbox_redraw(&x->box);
}

void rectbar_mouseup(t_rectbar *x, t_object *view, t_pt p, long)
{
    // Passing null updates the hovered segment without a rectbar_track notification; the click
    // below is what listeners hear about.
    track(x, view, p, nullptr);
    const long i = x->mouseover;
    if (i >= 0) {
        // Sent before the toggle, so a listener asking for the value here gets the old state, and
        // gets the new one on rectbar_modified.
        object_notify(x, sym("rectbar_click"), view);
        if (x->toggle) {
            // Any nonzero state turns into 0 and 0 turns into 1, so a segment in state 4 does not
            // return to 4 after two clicks.
            x->states[i] = x->states[i] == 0 ? 1 : 0;
            object_notify(x, sym("rectbar_modified"), x->names[i]);
        }
    }
    jbox_redraw(&x->box);
}

void rectbar_mousemove(t_rectbar *x, t_object *view, t_pt p, long)
{
    track(x, view, p, sym("rectbar_track"));
}

void rectbar_mouseleave(t_rectbar *x, t_object *view, t_pt, long)
{
    if (x->mouseover < 0)
        return;
    x->mouseover = -1;
    object_notify(x, sym("rectbar_track"), view);
    caption_hide(x);
    jbox_redraw(&x->box);
}

// No accessors are given, so the type must match the field at the offset.
void add_attr(t_class *c, const char *name, t_symbol *type, size_t offset)
{
    class_addattr(c, attr_offset_new(name, type, 0, nullptr, nullptr, static_cast<long>(offset)));
}

}

// Repeated calls do nothing, because the class pointer is set once registration is done.
extern "C" void rectbar_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("rectbar", fn_cast<method>(rectbar_new), fn_cast<method>(rectbar_free), sizeof(t_rectbar),
                           nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_GROWBOTH);
    class_addmethod(c, fn_cast<method>(rectbar_addrect), "addrect", ATOM_SYMBOL, ATOM_FLOAT, ATOM_FLOAT,
                    ATOM_DEFAULT_LONG, 0);
    class_addmethod(c, fn_cast<method>(rectbar_removerect), "removerect", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(rectbar_set), "set", ATOM_SYMBOL, ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(rectbar_clear), "clear", 0);
    class_addmethod(c, fn_cast<method>(rectbar_getvalue), "getvalue", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(rectbar_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(rectbar_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(rectbar_mouseup), "mouseup", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(rectbar_mousemove), "mouseenter", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(rectbar_mousemove), "mousemove", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(rectbar_mouseleave), "mouseleave", ATOM_PRIVATE, 0);
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 100. 6.");
    zov_boxattr::add_rgba(c, "bgcolor", offsetof(t_rectbar, bgcolor));
    zov_boxattr::add_rgba(c, "color", offsetof(t_rectbar, color));
    zov_boxattr::add_rgba(c, "color2", offsetof(t_rectbar, color2));
    zov_boxattr::add_rgba(c, "color3", offsetof(t_rectbar, color3));
    zov_boxattr::add_rgba(c, "color4", offsetof(t_rectbar, color4));
    zov_boxattr::add_rgba(c, "color5", offsetof(t_rectbar, color5));
    zov_boxattr::add_rgba(c, "color6", offsetof(t_rectbar, color6));
    zov_boxattr::add_rgba(c, "playcolor", offsetof(t_rectbar, playcolor));
    add_attr(c, "expand", _sym_char, offsetof(t_rectbar, expand));
    add_attr(c, "toggle", _sym_char, offsetof(t_rectbar, toggle));
    add_attr(c, "playbutton", _sym_char, offsetof(t_rectbar, playbutton));
    add_attr(c, "showcaption", _sym_char, offsetof(t_rectbar, showcaption));
    add_attr(c, "normalheight", _sym_long, offsetof(t_rectbar, normalheight));
    add_attr(c, "gradient", _sym_float64, offsetof(t_rectbar, gradient));
    add_attr(c, "statesupplier", _sym_object, offsetof(t_rectbar, statesupplier));
    // Exposed because rectbar_track carries the view rather than the index; a listener can read
    // here which segment is hovered.
    add_attr(c, "mouseover", _sym_long, offsetof(t_rectbar, mouseover));
    add_attr(c, "id", _sym_long, offsetof(t_rectbar, id));
    class_register(_sym_box, c);
    s_class = c;
}
