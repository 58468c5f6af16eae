/*
 * Draws a row of equal tabs and keeps one of them chosen. A click goes through tab_at to find a
 * tab, a symbol is looked up among the names, and both end in tab_int, which sets the "activetab"
 * attribute so that activetab_set stores the index, and then sends the number out. tabs_set and
 * activetab_set both finish with name_active, which keeps the name in step with the index. Drags
 * change no selection: they only report the hovered tab to the registered callback. tab_initclass
 * has to run before a box can be made.
 */
#include "platform/uiboxes/uiboxes.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <algorithm>

namespace {

// Sizes the tabs array and bounds both the "tabs" attribute and the loop in tabs_set, so the three
// stay in agreement.
constexpr long k_maxtabs = 32;

// A row of tabs of equal width; "activetab" is the chosen one.
struct t_tab {
    t_jbox box;
    void *out;
    t_atom_long tabcount;
    // Only the first tabcount entries are current; a shorter list leaves older symbols behind it.
    t_symbol *tabs[k_maxtabs];
    t_atom_long activetab;
    // Derived from activetab and tabs, so a change to either must be followed by name_active.
    t_symbol *activetabname;
    t_atom_long valign, segmented, colorselectedtext, mode;
    t_jrgba tabcolor, htabcolor;
    // Told which tab a drag hovers: (data, box, tab name or null, tab's left edge).
    void (*dragcallback)(void *, t_object *, t_symbol *, double);
    void *dragdata;
};

t_class *s_class = nullptr;

void name_active(t_tab *x)
{
    // With no tabs, index 0 fails the range test and the name becomes the empty symbol rather than
    // a null pointer.
    x->activetabname = x->activetab >= 0 && x->activetab < x->tabcount ? x->tabs[x->activetab] : gensym("");
}

// Setter of "activetab". It pulls an outside number to the nearest tab, where tab_int ignores it:
// with 3 tabs, 7 becomes 2 and -1 becomes 0.
t_zov_err activetab_set(t_tab *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    // The inner max keeps the upper bound at 0 when there are no tabs; std::clamp needs a low
    // bound no greater than the high one.
    x->activetab = std::clamp<t_atom_long>(atom_getlong(av), 0, std::max<long>(0, x->tabcount - 1));
    name_active(x);
    jbox_redraw(&x->box);
    return ERR_NONE;
}

// Setter of "tabs". It replaces the whole list, skips atoms that are not symbols, and drops
// symbols past the 32nd; an empty message leaves no tabs.
t_zov_err tabs_set(t_tab *x, t_object *, long ac, t_atom *av)
{
    x->tabcount = 0;
    for (long i = 0; i < ac && x->tabcount < k_maxtabs; ++i)
        if (atom_gettype(av + i) == ATOM_SYMBOL)
            x->tabs[x->tabcount++] = atom_getsym(av + i);
    // The index is kept, not the name: with tab 4 of 5 active, a new list of 3 makes tab 2 active.
    // No number is sent from the outlet.
    x->activetab = std::min<t_atom_long>(x->activetab, std::max<long>(0, x->tabcount - 1));
    name_active(x);
    jbox_redraw(&x->box);
    return ERR_NONE;
}

void *tab_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_tab *>(zov_uiboxes::box_alloc(s_class, JBOX_FONTATTR, argc, argv));
    if (!x)
        return nullptr;
    x->out = outlet_new(x, nullptr);
    x->activetabname = gensym("");
    x->tabcolor = {0.3, 0.3, 0.3, 1};
    x->htabcolor = {0.5, 0.5, 0.5, 1};
    // Comes last because it applies the dictionary's attributes, which then override the colours
    // set above.
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void tab_free(t_tab *x)
{
    jbox_free(&x->box);
}

// Selects a tab: observers hear "activetab" change, the outlet the number.
void tab_int(t_tab *x, long n)
{
    if (n < 0 || n >= x->tabcount)
        return;
    // Going through the attribute, not the field, is what runs activetab_set and lets observers
    // hear of it; the name and redraw follow from there.
    object_attr_setlong(x, gensym("activetab"), n);
    outlet_int(x->out, x->activetab);
}

// The tab under a horizontal position in the view, -1 outside; its left edge.
long tab_at(t_tab *x, t_object *view, double px, double *left)
{
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    if (w <= 0 || x->tabcount < 1 || px < 0 || px >= w)
        return -1;
    const double tw = w / static_cast<double>(x->tabcount);
    // For a view 300 wide with 4 tabs, tw is 75 and px 160 gives 2, with a left edge of 150. The
    // min guards against a quotient that rounds up to tabcount just inside the right edge.
    const long n = std::min<long>(static_cast<long>(px / tw), static_cast<long>(x->tabcount - 1));
    if (left)
        *left = tw * static_cast<double>(n);
    return n;
}

void tab_mousedown(t_tab *x, t_object *view, t_pt p, long)
{
    const long n = tab_at(x, view, p.x, nullptr);
    if (n >= 0)
        tab_int(x, n);
}

// Symbols are unique per text, so comparing pointers compares names. Of two tabs with the same
// name the first is chosen, and an unknown name does nothing.
void tab_symbol(t_tab *x, t_symbol *s)
{
    for (long i = 0; i < x->tabcount; ++i)
        if (x->tabs[i] == s) {
            tab_int(x, i);
            return;
        }
}

// Keeps one callback at a time: a later call replaces it, and a null function turns the reports
// off.
void tab_setdragcallback(t_tab *x, void (*fn)(void *, t_object *, t_symbol *, double), void *data)
{
    x->dragcallback = fn;
    x->dragdata = data;
}

void tab_dragmove(t_tab *x, t_object *, t_object *view, void *, t_atom_long px, t_atom_long, t_atom_long *)
{
    if (!x->dragcallback)
        return;
    // tab_at leaves this untouched outside the tabs, so the callback then gets a null name and 0.
    double left = 0;
    const long n = tab_at(x, view, static_cast<double>(px), &left);
    x->dragcallback(x->dragdata, &x->box.b_ob, n >= 0 ? x->tabs[n] : nullptr, left);
}

// Reports a null name, as a move outside the tabs does, so the listener needs no separate case for
// leaving.
void tab_dragexit(t_tab *x, t_object *, t_object *, void *)
{
    if (x->dragcallback)
        x->dragcallback(x->dragdata, &x->box.b_ob, nullptr, 0);
}

void tab_paint(t_tab *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g || x->tabcount < 1)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    // The early return on an empty list keeps this from dividing by zero. tab_at computes the same
    // width, so clicks land on the tabs as drawn.
    const double tw = w / static_cast<double>(x->tabcount);
    t_jfont *font = jfont_create(jbox_get_fontname(&x->box.b_ob)->s_name, JGRAPHICS_FONT_SLANT_NORMAL,
                                 JGRAPHICS_FONT_WEIGHT_NORMAL, jbox_get_fontsize(&x->box.b_ob));
    for (long i = 0; i < x->tabcount; ++i) {
        jgraphics_set_source_jrgba(g, i == x->activetab ? &x->htabcolor : &x->tabcolor);
        // One unit is left free on each side: with tabs 100 wide, the second is filled from 101 to
        // 199, leaving a gap of 2 between neighbours.
        jgraphics_rectangle(g, tw * static_cast<double>(i) + 1, 1, tw - 2, h - 2);
        jgraphics_fill(g);
        // Without a font the tabs are still filled, just unlabelled.
        if (!font)
            continue;
        t_jtextlayout *layout = jtextlayout_create();
        if (!layout)
            continue;
        jtextlayout_set(layout, x->tabs[i]->s_name, font, tw * static_cast<double>(i), 0, tw, h,
                        JGRAPHICS_TEXT_JUSTIFICATION_CENTERED, JGRAPHICS_TEXTLAYOUT_NOWRAP);
        const t_jrgba text{1, 1, 1, 1};
        jtextlayout_settextcolor(layout, &text);
        jtextlayout_draw(layout, g);
        jtextlayout_destroy(layout);
    }
    if (font)
        jfont_destroy(font);
}

}

namespace zov_uiboxes {

void tab_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("tab", fn_cast<method>(tab_new), fn_cast<method>(tab_free), sizeof(t_tab), nullptr,
                           ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, fn_cast<method>(tab_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tab_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(tab_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tab_symbol), "symbol", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(tab_setdragcallback), "setdragcallback", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tab_dragmove), "dragmove", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tab_dragexit), "dragexit", ATOM_PRIVATE, 0);
    // The count offset ties the array to tabcount, so a reader of the attribute gets the current
    // number of names.
    class_addattr(c, attr_offset_array_new("tabs", _sym_symbol, k_maxtabs, 0, nullptr, fn_cast<method>(tabs_set),
                                           static_cast<long>(offsetof(t_tab, tabcount)),
                                           static_cast<long>(offsetof(t_tab, tabs))));
    class_addattr(c, attr_offset_new("activetab", _sym_long, 0, nullptr, fn_cast<method>(activetab_set),
                                     static_cast<long>(offsetof(t_tab, activetab))));
    class_addattr(c, attr_offset_new("activetabname", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_tab, activetabname))));
    const struct {
        const char *name;
        long offset;
    } flags[] = {{"valign", offsetof(t_tab, valign)},
                 {"segmented", offsetof(t_tab, segmented)},
                 {"colorselectedtext", offsetof(t_tab, colorselectedtext)},
                 {"mode", offsetof(t_tab, mode)}};
    for (const auto &f : flags)
        class_addattr(c, attr_offset_new(f.name, _sym_long, 0, nullptr, nullptr, f.offset));
    // Four doubles laid over the t_jrgba; the count offset of 0 means the length is fixed.
    class_addattr(c, attr_offset_array_new("tabcolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(t_tab, tabcolor))));
    class_addattr(c, attr_offset_array_new("htabcolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(t_tab, htabcolor))));
    class_register(_sym_box, c);
    // Set only once the class is complete, as a non-null s_class makes later calls return at once
    // and is what tab_new allocates from.
    s_class = c;
}

}
