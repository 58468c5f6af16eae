/*
 * Implements a box that draws an SVG picture with its colours swapped through five tables. A
 * change to the tables repaints the per-view buttons and also redraws the box, since either may be
 * what shows the picture. A view gets its button in svgcolor_newpatcherview; svgcolor_paint draws
 * for views that have none, from the box's own pointer flags. Both ways choose the overriding
 * table through svgcolor_statetable_of. svgcolor_initclass must run before a box is made, because
 * svgcolor_new allocates from the class it registers.
 */
#include "ui/toolbar/svgcolor.h"
#include "ui/toolbar/svgcolor_button.h"

#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Null until svgcolor_initclass has registered the class; it also marks that the registration is
// done.
t_class *s_class = nullptr;

// Indexed by e_svgcolor_table, so the order must match the enum. svgcolor_clear matches its
// argument against these names, and colour_set uses them for the message name it hands to remap.
const char *const s_table_messages[5] = {"remap_global", "remap_mouseover", "remap_mousedown", "remap_on",
                                         "remap_off"};
// The colour shortcuts, in the order of their fields, and the table each writes.
const struct {
    const char *attr;
    // Not the same as the entry's own index: entry 0 writes table 4 (SVGCOLOR_OFF), while its
    // colour is remembered in colours[0].
    e_svgcolor_table table;
} s_shortcuts[4] = {{"off_remap", SVGCOLOR_OFF},
                    {"mouseover_remap", SVGCOLOR_MOUSEOVER},
                    {"mousedown_remap", SVGCOLOR_MOUSEDOWN},
                    {"on_remap", SVGCOLOR_ON}};

// Returns a snapshot of borrowed pointers, so callers can loop without touching the hash table.
// The list is empty when the table is missing or its keys can't be read.
std::vector<SvgButtonComponent *> buttons_of(t_svgcolor *x)
{
    std::vector<SvgButtonComponent *> out;
    long n = 0;
    t_symbol **keys = nullptr;
    if (!x->buttons || hashtab_getkeys(x->buttons, &n, &keys) != 0)
        return out;
    for (long i = 0; i < n; ++i) {
        void *value = nullptr;
        if (hashtab_lookup(x->buttons, keys[i], &value) == 0 && value)
            out.push_back(static_cast<SvgButtonComponent *>(value));
    }
    // The key array was allocated for the caller and is released here; the views that the keys
    // stand for are left alone.
    sysmem_freeptr(keys);
    return out;
}

void repaint_buttons(t_svgcolor *x)
{
    for (SvgButtonComponent *b : buttons_of(x))
        b->repaint();
}

// Exact comparison without tolerance: sources of 0.5 and 0.5001 count as two colours and take two
// pairs.
bool same(const t_jrgba &a, const t_jrgba &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// Keeps each source colour at most once in a table. A known source has its target replaced in
// place, which works even when all eight pairs are taken; a new one is appended.
void set_pair(t_svgcolor_table &t, const t_jrgba &from, const t_jrgba &to)
{
    for (long i = 0; i < t.count; ++i)
        if (same(t.from[i], from)) {
            t.to[i] = to;
            return;
        }
    // A full table drops further pairs.
    if (t.count < k_svgcolor_maxpairs) {
        t.from[t.count] = from;
        t.to[t.count] = to;
        ++t.count;
    }
}

// Shared body of the five remap messages. The first four atoms are the source's red, green, blue
// and alpha, the next four the replacement's; further atoms are ignored. With 1 0 0 1 0 0 1 1,
// opaque red becomes opaque blue.
void remap(t_svgcolor *x, e_svgcolor_table table, t_symbol *s, long ac, t_atom *av)
{
    if (ac < 8 || !av) {
        object_error(&x->box.b_ob, "%s requires 8 arguments", s->s_name);
        return;
    }
    double v[8];
    for (long i = 0; i < 8; ++i)
        v[i] = atom_getfloat(av + i);
    set_pair(x->tables[table], t_jrgba{v[0], v[1], v[2], v[3]}, t_jrgba{v[4], v[5], v[6], v[7]});
    repaint_buttons(x);
    jbox_redraw(&x->box);
}

void *svgcolor_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_svgcolor *>(zov_uiboxes::box_alloc(s_class, 0, argc, argv));
    if (!x)
        return nullptr;
    x->filename = gensym("");
    x->dataname = gensym("");
    x->dragrole = gensym("object");
    x->annotation_name = gensym("");
    x->draggable = 1;
    x->visible = 1;
    x->buttons = hashtab_new(101);
    // The table merely refers to the buttons, so freeing it in svgcolor_free must not delete
    // components that belong to the views.
    hashtab_flags(x->buttons, CONTAINER_FLAG_REF);
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void svgcolor_free(t_svgcolor *x)
{
    jbox_free(&x->box);
    if (x->buttons)
        object_free(x->buttons);
    // Nulled so that the null checks in buttons_of and svgcolor_freepatcherview hold from here on.
    x->buttons = nullptr;
    if (x->dictionary)
        dictobj_release(x->dictionary);
    x->dictionary = nullptr;
}

// Each message needs a function of its own because the table isn't among the arguments; s is
// passed on so that remap can name the message in its error.
#define SVGCOLOR_REMAP(fn, table)                                                                              \
    void fn(t_svgcolor *x, t_symbol *s, long ac, t_atom *av) { remap(x, table, s, ac, av); }

SVGCOLOR_REMAP(svgcolor_remap_global, SVGCOLOR_GLOBAL)
SVGCOLOR_REMAP(svgcolor_remap_mouseover, SVGCOLOR_MOUSEOVER)
SVGCOLOR_REMAP(svgcolor_remap_mousedown, SVGCOLOR_MOUSEDOWN)
SVGCOLOR_REMAP(svgcolor_remap_on, SVGCOLOR_ON)
SVGCOLOR_REMAP(svgcolor_remap_off, SVGCOLOR_OFF)

void svgcolor_clear(t_svgcolor *x, t_symbol *, long ac, t_atom *av)
{
    // Without arguments all five tables are emptied; with a name such as remap_on just that one
    // is, and an unknown name empties none. Symbols are unique per string, so comparing pointers
    // is enough. Resetting the count suffices, as pairs beyond it are not read.
    t_symbol *which = ac > 0 && av ? atom_getsym(av) : nullptr;
    for (int i = 0; i < 5; ++i)
        if (!which || which == gensym(s_table_messages[i]))
            x->tables[i].count = 0;
    repaint_buttons(x);
    jbox_redraw(&x->box);
}

// Copies a table out: its count and up to eight pairs.
void svgcolor_getremap(t_svgcolor *x, long index, long *count, t_jrgba *from, t_jrgba *to)
{
    // A refused call leaves the outputs untouched, so the caller should set its count to 0
    // beforehand.
    if (index < 0 || index > 4 || !count)
        return;
    const t_svgcolor_table &t = x->tables[index];
    *count = t.count;
    // Either array may be null when it isn't wanted; one that is given needs room for
    // k_svgcolor_maxpairs entries.
    for (long i = 0; i < t.count; ++i) {
        if (from)
            from[i] = t.from[i];
        if (to)
            to[i] = t.to[i];
    }
}

// Sets the value without notifying anyone. Buttons that already show it are not repainted.
void svgcolor_int(t_svgcolor *x, long n)
{
    x->value = n;
    for (SvgButtonComponent *b : buttons_of(x))
        if (b->value != n) {
            b->value = static_cast<int>(n);
            b->repaint();
        }
    jbox_redraw(&x->box);
}

void svgcolor_getname(t_svgcolor *x, t_symbol **out)
{
    if (out)
        *out = x->dataname;
}

void svgcolor_dictionary(t_svgcolor *x, t_symbol *name)
{
    // The lookup returns a retained reference, which the box keeps until another dictionary
    // replaces it or svgcolor_free runs.
    t_dictionary *d = name ? dictobj_findregistered_retain(name) : nullptr;
    if (!d) {
        object_error(&x->box.b_ob, "no dictionary named %s", name ? name->s_name : "");
        return;
    }
    // The new reference is already held when the old one is released, so sending the same name
    // again can't let the dictionary go in between. A failed lookup returned earlier and left the
    // previous dictionary, name and drag role in force.
    if (x->dictionary)
        dictobj_release(x->dictionary);
    x->dictionary = d;
    x->dataname = name;
    x->dragrole = gensym("patcherdictionary");
}

void svgcolor_pulsate(t_svgcolor *x, long n)
{
    // Compares on and off, not the numbers: 5 after 1 changes nothing and so doesn't restart a
    // running pulse at full opacity.
    if ((n != 0) == (x->pulsating != 0))
        return;
    x->pulsating = n != 0;
    for (SvgButtonComponent *b : buttons_of(x))
        b->setPulsing(n != 0);
    jbox_redraw(&x->box);
}

void svgcolor_reload(t_svgcolor *x)
{
    for (SvgButtonComponent *b : buttons_of(x))
        b->reload();
    jbox_redraw(&x->box);
}

// Makes the button for a view, at most one each: the view's address, cast to a symbol pointer,
// serves as the key, and a second call for the same view returns early. The box's current settings
// are then copied in, so a view opened late shows the same value and pulse as the others.
void svgcolor_newpatcherview(t_svgcolor *x, t_object *view)
{
    if (!view || hashtab_hasentry(x->buttons, reinterpret_cast<t_symbol *>(view)))
        return;
    auto *b = new SvgButtonComponent(&x->box.b_ob, view, x->filename);
    b->setVisible(x->visible != 0);
    // object_method passes its arguments untyped, so the cast matters: the button has several base
    // classes, and the receiver must get the address of its juce::Component part.
    object_method(view, _sym_setcontainedcomponent, x, static_cast<juce::Component *>(b));
    hashtab_store(x->buttons, reinterpret_cast<t_symbol *>(view), b);
    b->toggleMode = x->togglemode != 0;
    b->value = static_cast<int>(x->value);
    b->squareFit = x->freesize == 0;
    b->drawContentArea = x->drawcontentarea != 0;
    if (x->pulsating)
        b->setPulsing(true);
    b->repaint();
}

void svgcolor_freepatcherview(t_svgcolor *x, t_object *view)
{
    // Removes the entry without deleting the button, which belongs to the view.
    if (x->buttons && view)
        hashtab_chuckkey(x->buttons, reinterpret_cast<t_symbol *>(view));
}

void svgcolor_viewnothing(t_svgcolor *, t_object *) {}

void svgcolor_mouseenter(t_svgcolor *x, t_object *, t_pt, long)
{
    x->over = 1;
    object_notify(x, gensym("mouseenter"), nullptr);
    jbox_redraw(&x->box);
}

void svgcolor_mouseleave(t_svgcolor *x, t_object *, t_pt, long)
{
    x->over = 0;
    jbox_redraw(&x->box);
    object_notify(x, gensym("mouseleave"), nullptr);
}

void svgcolor_mousedown(t_svgcolor *x, t_object *, t_pt, long)
{
    x->down = 1;
    // Cleared at each press so that svgcolor_mouseup judges this press alone; svgcolor_mousedrag
    // sets it.
    x->moved = 0;
    jbox_redraw(&x->box);
    object_notify(x, gensym("mousedown"), nullptr);
}

void svgcolor_mousedrag(t_svgcolor *x, t_object *, t_pt, long)
{
    x->moved = 1;
}

void svgcolor_mouseup(t_svgcolor *x, t_object *, t_pt, long)
{
    x->down = 0;
    // The flip comes before the drag test below, so it doesn't depend on whether "mouseup" is
    // notified.
    if (x->togglemode)
        x->value = !x->value;
    jbox_redraw(&x->box);
    // A drag of a draggable box is no click.
    if (x->moved && x->draggable)
        return;
    object_notify(x, gensym("mouseup"), nullptr);
}

void add_table(void *remap, const t_svgcolor_table &t)
{
    for (long i = 0; i < t.count; ++i)
        jsvg_remap_addcolor(remap, &t.from[i], &t.to[i]);
}

void svgcolor_paint(t_svgcolor *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g || !x->visible || !x->filename || !*x->filename->s_name)
        return;
    // A view with a button shows the picture there.
    if (x->buttons && hashtab_hasentry(x->buttons, reinterpret_cast<t_symbol *>(view)))
        return;
    t_jsvg *svg = nullptr;
    jsvg_load_cached(x->filename, &svg);
    if (!svg)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    void *remap = jsvg_remap_create(svg);
    // Starts as the cached picture and may be replaced by a recoloured one from
    // jsvg_remap_perform. The test before jsvg_destroy tells the two apart: the cached picture is
    // not this function's to destroy.
    t_jsvg *shown = svg;
    if (remap) {
        // Keyed by the source colour: a state pair overrides a global one.
        add_table(remap, x->tables[SVGCOLOR_GLOBAL]);
        add_table(remap, x->tables[svgcolor_statetable(x)]);
        jsvg_remap_perform(remap, &shown);
    }
    t_rect r = svgcolor_picturerect(x, w, h);
    jgraphics_draw_jsvg(g, shown ? shown : svg, &r, 0, 1);
    if (shown && shown != svg)
        jsvg_destroy(shown);
    if (remap)
        jsvg_remap_destroy(remap);
}

// ---- attributes

t_zov_err colour_set(t_svgcolor *x, t_object *attr, long ac, t_atom *av)
{
    if (ac < 4 || !av)
        return -1;
    // The four shortcuts share this setter, so the attribute's name decides which entry applies.
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, gensym("getname")));
    for (int i = 0; i < 4; ++i) {
        if (name != gensym(s_shortcuts[i].attr))
            continue;
        const t_svgcolor_table &t = x->tables[s_shortcuts[i].table];
        // The shortcut retargets the table's first pair, or starts one from 0 0 0 0 when the table
        // is empty. After off_remap 1 0 0 1 on an empty table, off_remap 0 1 0 1 finds the same
        // source again and overwrites its target, so the count stays 1.
        const t_jrgba from = t.count ? t.from[0] : t_jrgba{0, 0, 0, 0};
        t_atom eight[8];
        const double f[4] = {from.red, from.green, from.blue, from.alpha};
        for (int k = 0; k < 4; ++k) {
            atom_setfloat(eight + k, f[k]);
            atom_setfloat(eight + 4 + k, atom_getfloat(av + k));
            x->colours[i][k] = atom_getfloat(av + k);
        }
        t_symbol *message = gensym(s_table_messages[s_shortcuts[i].table]);
        remap(x, s_shortcuts[i].table, message, 8, eight);
    }
    return 0;
}

t_zov_err filename_set(t_svgcolor *x, t_object *, long ac, t_atom *av)
{
    x->filename = ac > 0 && av ? atom_getsym(av) : gensym("");
    for (SvgButtonComponent *b : buttons_of(x))
        b->setFilename(x->filename);
    jbox_redraw(&x->box);
    return 0;
}

t_zov_err togglemode_set(t_svgcolor *x, t_object *, long ac, t_atom *av)
{
    x->togglemode = ac > 0 && av && atom_getlong(av) != 0;
    // No repaint is needed: the mode matters when the mouse is released, not in drawing.
    for (SvgButtonComponent *b : buttons_of(x))
        b->toggleMode = x->togglemode != 0;
    return 0;
}

t_zov_err drawcontentarea_set(t_svgcolor *x, t_object *, long ac, t_atom *av)
{
    x->drawcontentarea = ac > 0 && av && atom_getlong(av) != 0;
    // The buttons alone are repainted, since svgcolor_paint doesn't use this setting.
    for (SvgButtonComponent *b : buttons_of(x)) {
        b->drawContentArea = x->drawcontentarea != 0;
        b->repaint();
    }
    return 0;
}

t_zov_err visible_set(t_svgcolor *x, t_object *, long ac, t_atom *av)
{
    x->visible = ac > 0 && av && atom_getlong(av) != 0;
    for (SvgButtonComponent *b : buttons_of(x))
        b->setVisible(x->visible != 0);
    jbox_redraw(&x->box);
    return 0;
}

// Without a setter the value is stored straight into the field at the offset, so the type symbol
// has to match the field's type: _sym_char for char, _sym_long for t_atom_long.
void add_attr(t_class *c, const char *name, t_symbol *type, size_t offset, method set = nullptr)
{
    class_addattr(c, attr_offset_new(name, type, 0, nullptr, set, static_cast<long>(offset)));
}

}

e_svgcolor_table svgcolor_statetable(const t_svgcolor *x)
{
    return svgcolor_statetable_of(x, x->down, x->over, x->value);
}

// Each fetch records a table and its size, and a later step may replace an earlier choice. Held
// and over, with 2 mouse-down pairs, gives mouse-down; with none there and 3 mouse-over pairs,
// mouse-over. Held but dragged off the button with a value set, the on table wins even over a
// filled mouse-down table. Off is the last resort and may itself be empty.
e_svgcolor_table svgcolor_statetable_of(const t_svgcolor *x, bool down, bool over, long value)
{
    long count = 0;
    e_svgcolor_table last = SVGCOLOR_OFF;
    auto fetch = [&](e_svgcolor_table t) {
        last = t;
        count = x->tables[t].count;
    };
    if (down)
        fetch(SVGCOLOR_MOUSEDOWN);
    if ((count == 0 || !down) && over)
        fetch(SVGCOLOR_MOUSEOVER);
    if ((count == 0 || !over) && value)
        fetch(SVGCOLOR_ON);
    if (count == 0)
        fetch(SVGCOLOR_OFF);
    return last;
}

// Takes the border off every side, then cuts to a square unless freesize is set. For 100 by 60
// with a border of 5 the inside is 90 by 50, so the square is 50 by 50 at (5, 5), at the top left
// and not centred.
t_rect svgcolor_picturerect(const t_svgcolor *x, double width, double height)
{
    const double b = static_cast<double>(x->bordersize);
    t_rect r{b, b, width - 2 * b, height - 2 * b};
    if (!x->freesize)
        r.width = r.height = std::min(r.width, r.height);
    return r;
}

extern "C" void svgcolor_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("svgcolor", fn_cast<method>(svgcolor_new), fn_cast<method>(svgcolor_free),
                           sizeof(t_svgcolor), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_remap_global), "remap_global", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_remap_mouseover), "remap_mouseover", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_remap_mousedown), "remap_mousedown", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_remap_on), "remap_on", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_remap_off), "remap_off", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_clear), "clear", ATOM_VARARGS, 0);
    // SvgButtonComponent calls this by name with untyped arguments, so a change to the parameters
    // must be made there too.
    class_addmethod(c, fn_cast<method>(svgcolor_getremap), "getremap", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_getname), "getname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_dictionary), "dictionary", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_pulsate), "pulsate", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_reload), "reload", 0);
    class_addmethod(c, fn_cast<method>(svgcolor_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_freepatcherview), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_viewnothing), "patcherview_vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_viewnothing), "patcherview_invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_mouseenter), "mouseenter", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_mouseleave), "mouseleave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_mousedrag), "mousedrag", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(svgcolor_mouseup), "mouseup", ATOM_PRIVATE, 0);
    add_attr(c, "filename", _sym_symbol, offsetof(t_svgcolor, filename), fn_cast<method>(filename_set));
    add_attr(c, "dataname", _sym_symbol, offsetof(t_svgcolor, dataname));
    add_attr(c, "dataindex", _sym_long, offsetof(t_svgcolor, dataindex));
    add_attr(c, "togglemode", _sym_char, offsetof(t_svgcolor, togglemode), fn_cast<method>(togglemode_set));
    add_attr(c, "dragrole", _sym_symbol, offsetof(t_svgcolor, dragrole));
    add_attr(c, "draggable", _sym_char, offsetof(t_svgcolor, draggable));
    add_attr(c, "freesize", _sym_char, offsetof(t_svgcolor, freesize));
    add_attr(c, "visible", _sym_char, offsetof(t_svgcolor, visible), fn_cast<method>(visible_set));
    add_attr(c, "bordersize", _sym_long, offsetof(t_svgcolor, bordersize));
    add_attr(c, "drawcontentarea", _sym_char, offsetof(t_svgcolor, drawcontentarea),
             fn_cast<method>(drawcontentarea_set));
    add_attr(c, "annotation_name", _sym_symbol, offsetof(t_svgcolor, annotation_name));
    // Row i of colours belongs to shortcut i: for i = 2 the offset is two rows of four doubles
    // past the start of the field.
    for (int i = 0; i < 4; ++i)
        class_addattr(c, attr_offset_array_new(s_shortcuts[i].attr, _sym_float64, 4, 0, nullptr,
                                               fn_cast<method>(colour_set), 0,
                                               static_cast<long>(offsetof(t_svgcolor, colours) + i * sizeof(double[4]))));
    class_register(_sym_box, c);
    s_class = c;
}
