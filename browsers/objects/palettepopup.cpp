// The palette popup: object icons by category in a hidden patcher of
// comment, line and icon boxes, shown as a toolbar command's popup or in a
// window of its own; a click on an icon asks the owner view to insert the
// class. Also the hide-time record of command popups and "webtest".
#include "browsers/objects/palettepopup.h"
#include "browsers/objects/palettepopup_layout.h"

#include "app/interface/key_commands.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/qelem.h"
#include "zov/refpage.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"
#include "zov/tokenizer.h"
#include "zov/utils.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace zov_browsers {

namespace {

// Must equal the length of the catx, catw and icons arrays in t_palettepopup, which are indexed by
// category.
constexpr long k_maxcats = 10;
// Must match the @fontsize given to the labels in make_labels, or label_width measures a different
// size from the one drawn.
constexpr double k_labelsize = 11.6;

t_class *s_class = nullptr;
// Shared by all palettes: choose() stores the index here and the next toolbar popup opens on it.
long s_palettepopup_lastcategory = 0;
// Command → the last time its popup was hidden, in milliseconds.
std::unordered_map<t_symbol *, double> *s_hidetimes = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The lookup's result isn't checked; c starts as opaque black, which remains if the lookup writes
// nothing.
t_jrgba theme(const char *name)
{
    t_jrgba c{0, 0, 0, 1};
    jcolor_getcolor(S(name), &c, nullptr);
    return c;
}

void place(t_object *box, double x, double y, double w, double h)
{
    if (!box)
        return;
    const t_rect r{x, y, w, h};
    jbox_set_patching_rect(box, &r);
}

void set_text(t_object *box, const char *text)
{
    if (!box)
        return;
    t_atom a;
    atom_setsym(&a, S(text));
    object_method_typed(box, S("set"), 1, &a, nullptr);
}

void set_hidden(t_object *box, long hidden)
{
    if (box)
        object_attr_setlong(box, S("hidden"), hidden);
}

long icon_count(const t_palettepopup *x, long cat)
{
    return cat >= 0 && cat < k_maxcats ? static_cast<long>(x->icons[cat]->size()) : 0;
}

// Falls back to _sym_nothing for missing data, an index past the end or a category without a name,
// so callers can read s_name without a null test.
t_symbol *category_name(t_palettepopup *x, long cat)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!x->data || dictionary_getatoms(x->data, S("categories"), &ac, &av) != ERR_NONE || cat >= ac)
        return _sym_nothing;
    auto *d = static_cast<t_dictionary *>(atom_getobj(av + cat));
    t_symbol *name = nullptr;
    if (!d || dictionary_getsym(d, S("name"), &name) != ERR_NONE || !name)
        return _sym_nothing;
    return name;
}

// Sends one eight-atom list: the red, green, blue and alpha to replace, then the four of the theme
// colour that replaces them. The theme colour is the one in force at the time of the call.
void remap(t_object *icon, const char *message, const t_jrgba &from, const char *to)
{
    t_atom av[8];
    const t_jrgba c = theme(to);
    jrgba_to_atoms(&from, av);
    jrgba_to_atoms(&c, av + 4);
    object_method_typed(icon, S(message), 8, av, nullptr);
}

// Like the other boxes, a comment starts at -100, -100, outside the visible area, until a layout
// call places it. The result may be null, which place, set_text and set_hidden accept.
t_object *comment(t_palettepopup *x, bool bold, const char *link)
{
    t_object *b = newobject_sprintf(x->patcher,
                                    "@zovclass comment @patching_rect -100 -100 1 1 @fontsize 11.6 @fontname %s%s "
                                    "@text \"\"",
                                    mayquote(systemfontname()), bold ? " @fontface bold" : "");
    if (b && link)
        jcolor_linkcolor(b, S(link), S("textcolor"));
    return b;
}

t_object *line(t_palettepopup *x, bool thick)
{
    // Lines across their rectangle.
    t_object *b = newobject_sprintf(x->patcher, "@zovclass dova.line @patching_rect -100 -100 1 1 @justification 1%s",
                                    thick ? " @border 2" : "");
    if (b)
        jcolor_linkcolor(b, S("toolbar_disabled_active"), S("linecolor"));
    return b;
}

// Creates the icons of all categories up front, primary classes before secondary ones, and leaves
// them off screen; palettepopup_layout then brings in just the current category. x->patcher must
// exist already. catcount, current and maxicons are reset first, so missing data yields an empty
// palette.
void make_icons(t_palettepopup *x)
{
    x->catcount = 0;
    x->current = 0;
    x->maxicons = 0;
    long ac = 0;
    t_atom *av = nullptr;
    if (!x->data || dictionary_getatoms(x->data, S("categories"), &ac, &av) != ERR_NONE)
        return;
    // The arrays hold ten: further categories are not shown.
    x->catcount = std::min(ac, k_maxcats);
    for (long i = 0; i < x->catcount; ++i) {
        // An entry that isn't a dictionary still keeps its index with an empty icon list, so that
        // category numbers go on matching the labels and tabs.
        auto *cat = atom_gettype(av + i) == ATOM_OBJECT ? static_cast<t_dictionary *>(atom_getobj(av + i)) : nullptr;
        for (const char *key : {"primary_classes", "secondary_classes"}) {
            long n = 0;
            t_atom *names = nullptr;
            if (!cat || dictionary_getatoms(cat, S(key), &n, &names) != ERR_NONE)
                continue;
            for (long k = 0; k < n; ++k) {
                t_symbol *cls = atom_getsym(names + k);
                if (!cls || cls == _sym_nothing)
                    continue;
                const std::string file = std::string(cls->s_name) + ".svg";
                const std::string quoted = std::string("\"") + cls->s_name + "\"";
                t_object *icon = newobject_sprintf(
                    x->patcher, "@zovclass svgcolor @patching_rect -100 -100 1 1 @filename %s @dataname %s @dataindex %ld",
                    mayquote(file.c_str()), mayquote(quoted.c_str()), i);
                // A box that couldn't be made is left out, so the icon lists hold no nulls; unlike
                // the labels, icons aren't looked up by position.
                if (!icon)
                    continue;
                remap(icon, "remap_global", t_jrgba{1, 1, 1, 1}, "formatpalette_background");
                remap(icon, "remap_off", t_jrgba{0, 0, 0, 1}, "toolbar_enabled_off");
                remap(icon, "remap_mouseover", t_jrgba{0, 0, 0, 1}, "toolbar_active_unique");
                // Makes the icon's mouse messages arrive in palettepopup_notify.
                object_attach_byptr_register(x, icon, _sym_box);
                x->icons[i]->push_back(icon);
            }
        }
        x->maxicons = std::max(x->maxicons, icon_count(x, i));
    }
}

void make_labels(t_palettepopup *x)
{
    const t_jrgba off = theme("toolbar_enabled_off");
    for (long i = 0; i < x->catcount; ++i) {
        t_object *label = newobject_sprintf(
            x->patcher,
            "@zovclass comment @patching_rect -100 -100 1 1 @fontsize 11.6 @fontname %s @fontface bold @text \"\" "
            "@textcolor %.2f %.2f %.2f %.2f",
            mayquote(systemfontname()), off.red, off.green, off.blue, off.alpha);
        // Pushed even when null: a label's position in the vector is its category number, and
        // layout_catintro indexes it for each category.
        x->catlabels->push_back(label);
        // Without the click-screen class the labels stay as they are.
        if (x->catcount >= 2 && class_findbyname(_sym_box, S("clickscreen"))) {
            t_object *tab = newobject_sprintf(x->patcher, "@zovclass clickscreen @patching_rect -100 -100 1 1");
            if (tab)
                object_attr_setobj(tab, S("listener"), &x->ob);
            // Null is kept here too, because palettepopup_clickscreen_mousedown takes a tab's
            // position as the category to choose.
            x->cattabs->push_back(tab);
        }
    }
}

// Measures in the same bold system font the labels use; the width is 0 when the font can't be
// created.
double label_width(const char *text)
{
    double w = 0, h = 0;
    if (t_jfont *f = jfont_create(systemfontsym()->s_name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD,
                                  k_labelsize)) {
        jfont_text_measure(f, text, &w, &h);
        jfont_destroy(f);
    }
    return w;
}

// Spreads the category labels over the width and records their positions in catx and catw for the
// underline. A single category keeps the y passed in, the text row's; two or more go to the top at
// y 5. The labels must have been created by make_labels.
void layout_catintro(t_palettepopup *x, double y)
{
    if (x->catcount == 0)
        return;
    std::vector<std::string> names;
    std::vector<double> widths;
    double total = 0;
    for (long j = 0; j < x->catcount; ++j) {
        names.emplace_back(str_tr(category_name(x, j)->s_name));
        widths.push_back(label_width(names.back().c_str()));
        total += widths.back() + 6;
    }
    double gap = 3;
    if (x->catcount >= 2) {
        // Shares the space left over among the gaps. With width 240 and three labels 40 wide,
        // total is 138 and the gap (240 - 16 - 138) / 2 + 3 = 46, so the labels start at 8, 97 and
        // 186 and the last ends at 229.
        gap = (static_cast<double>(x->width) - 16 - total) / static_cast<double>(x->catcount - 1) + 3;
        y = 5;
    }
    double at = 8;
    for (long j = 0; j < x->catcount; ++j) {
        const double w = widths[static_cast<size_t>(j)];
        if (j < static_cast<long>(x->cattabs->size()))
            place((*x->cattabs)[static_cast<size_t>(j)], at, y, w + 3, 30);
        place((*x->catlabels)[static_cast<size_t>(j)], at, y, w + 3, 30);
        set_text((*x->catlabels)[static_cast<size_t>(j)], names[static_cast<size_t>(j)].c_str());
        x->catx[j] = at;
        x->catw[j] = w + 3;
        at += w + 3 + gap;
    }
}

void move_off(t_palettepopup *x, long cat)
{
    if (cat < 0 || cat >= k_maxcats)
        return;
    for (t_object *icon : *x->icons[cat])
        place(icon, -100, -100, 10, 10);
}

}

// Recomputes the grid and places everything from it. It can run before a window exists, in which
// case just the boxes move and the size is kept in x->width and x->height. Icons of other
// categories aren't touched, so whoever changes current must call move_off for the old one first.
void palettepopup_layout(t_palettepopup *x, bool intro)
{
    const long shown = x->catcount >= 2 ? x->current : 0;
    const palette_grid g = palettepopup_grid(x->catcount, icon_count(x, shown), x->maxicons);
    x->rows = g.rows;
    x->cols = g.cols;
    x->width = g.width;
    x->height = g.height;
    if (x->window) {
        t_rect r{};
        // Reads the rectangle first so that the window keeps its position and changes only in
        // size.
        patcherview_get_rect(x->window, &r);
        r.width = static_cast<double>(x->width);
        r.height = static_cast<double>(x->height);
        patcherview_set_rect(x->window, &r);
    }
    long c = 0, row = 0;
    if (shown >= 0 && shown < k_maxcats)
        for (t_object *icon : *x->icons[shown]) {
            place(icon, 12 + 32.0 * static_cast<double>(c), g.top + 32.0 * static_cast<double>(row), 24, 24);
            // Wraps to the next row after g.cols icons. With 30 icons in 15 columns, icon 15
            // (counting from 0) lands at x 12, y 12 + 32 = 44.
            if (++c >= g.cols && g.cols > 0) {
                c = 0;
                ++row;
            }
        }
    const double y = g.separator;
    place(x->separator, 0, y, static_cast<double>(x->width), 1);
    place(x->title, 8, y, 100, 0);
    place(x->description, 108, y, static_cast<double>(x->width) - 108, 0);
    // Labels need placing only once per window: with two or more categories the width follows
    // maxicons, not the current category, so switching leaves their positions valid.
    if (intro)
        layout_catintro(x, y);
    // Relies on catx and catw from an earlier layout with the intro; without one they are still 0.
    if (x->catcount >= 2)
        place(x->underline, x->catx[x->current] + 2, 25, x->catw[x->current], 3);
}

long palettepopup_lastcategory()
{
    return s_palettepopup_lastcategory;
}

void palettepopup_setlastcategory(long index)
{
    s_palettepopup_lastcategory = index;
}

// Returns -1 for a null command or one with no recorded hide. Other values are system clock
// milliseconds as written by popchecker_hide, so they compare only with times from that same
// clock.
double popchecker_lasthide(t_symbol *command)
{
    if (!s_hidetimes || !command)
        return -1;
    auto it = s_hidetimes->find(command);
    return it == s_hidetimes->end() ? -1 : it->second;
}

namespace {

// The old icons must be moved off while current still names their category; otherwise they would
// stay visible among the new ones. Choosing the current category again does nothing.
void choose(t_palettepopup *x, long index)
{
    if (index == x->current || index < 0 || index >= x->catcount)
        return;
    move_off(x, x->current);
    x->current = index;
    s_palettepopup_lastcategory = index;
    palettepopup_layout(x, false);
}

// Clears the command's state and asks the owner view to update its commands. It needs toolbarcmd,
// so callers clear that field afterwards.
void set_command_state(t_palettepopup *x)
{
    if (!x->toolbarcmd)
        return;
    jmenu_command_setstate(x->toolbarcmd, 0);
    if (x->ownerview)
        object_method(x->ownerview, S("commandupdate"));
}

// Repeats the separator formula of palettepopup_grid from the stored row count, and the two must
// stay equal. One category with two rows gives 64 + 17 = 81; tabs with one row give 32 + 17 + 33 =
// 82.
double separator_y(const t_palettepopup *x)
{
    return 32.0 * static_cast<double>(x->rows) + 17 + (x->catcount >= 2 ? 33 : 0);
}

// Keeps the data name up to its first space, so "ab cd" gives "ab", and at most 255 bytes. When
// there is no space, find returns npos and the minimum picks 255.
t_symbol *hovered_class(t_object *icon)
{
    t_symbol *name = object_attr_getsym(icon, S("dataname"));
    std::string text = name ? name->s_name : "";
    text = text.substr(0, std::min(text.find(' '), static_cast<size_t>(255)));
    return S(text.c_str());
}

// The class name, with the key that inserts it when the interface gives one.
std::string title_for(t_symbol *cls)
{
    std::string title = cls->s_name;
    t_symbol *key = interface_lookupinsertobj(cls);
    if (key && key != _sym_nothing)
        title += std::string("  (\u2009") + key->s_name + "\u2009)";
    return title;
}

bool is_icon(t_palettepopup *x, void *sender)
{
    for (long i = 0; i < x->catcount; ++i)
        for (t_object *icon : *x->icons[i])
            if (icon == sender)
                return true;
    return false;
}

// Handles three senders: an icon (hover and click), the patcher when it is freed, and the window
// when its visibility changes. Icon messages return early, whichever they are.
t_zov_err palettepopup_notify(t_palettepopup *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (is_icon(x, sender)) {
        auto *icon = static_cast<t_object *>(sender);
        if (msg == S("mouseenter")) {
            // The only label stands in the text row at the same x as the title, so it is hidden
            // before the title is written over it.
            if (x->catcount == 1)
                set_hidden((*x->catlabels)[0], 1);
            t_symbol *cls = hovered_class(icon);
            set_text(x->title, title_for(cls).c_str());
            t_symbol *digest = nullptr;
            if (t_dictionary *info = object_refpage_get_class_info_fromclassname_ex(_sym_box, cls))
                dictionary_getsym(info, S("digest"), &digest);
            set_text(x->description, digest ? digest->s_name : "");
            place(x->description, 108, separator_y(x), static_cast<double>(x->width) - 108, 0);
        } else if (msg == S("mouseleave")) {
            set_text(x->title, "");
            set_text(x->description, "");
        } else if (msg == S("mouseup") && x->ownerview) {
            t_atom a;
            // Sends the whole data name, not the part cut at the first space that the title and
            // description use.
            atom_setsym(&a, object_attr_getsym(icon, S("dataname")));
            object_method(x->ownerview, S("insertincenter"), reinterpret_cast<void *>(1L), &a);
        }
        return ERR_NONE;
    }
    // The patcher is going away, so both pointers are dropped before they can dangle; the next
    // dblclick then builds a new window. toolbarcmd is cleared last because set_command_state
    // still reads it.
    if (msg == _sym_free && sender == x->patcher) {
        object_detach_byptr(x, x->patcher);
        x->patcher = nullptr;
        x->window = nullptr;
        set_command_state(x);
        x->toolbarcmd = nullptr;
        return ERR_NONE;
    }
    if (msg == _sym_attr_modified && sender == x->window && x->window) {
        t_symbol *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
        // Applies to toolbar popups only, as a palette in its own window has no toolbarcmd. The
        // patcher is freed later by closetask, not here, where its view is still in the middle of
        // sending this notification.
        if (name == S("visible") && !patcherview_get_visible(x->window) && x->toolbarcmd) {
            set_command_state(x);
            popchecker_hide(x->toolbarcmd);
            qelem_set(x->closetask);
        }
    }
    return ERR_NONE;
}

void palettepopup_clickscreen_mousedown(t_palettepopup *x, t_object *tab, t_object *, t_pt, long)
{
    // The test on tab keeps a null argument from matching a null entry, which stands for a tab
    // that couldn't be created.
    for (size_t i = 0; i < x->cattabs->size(); ++i)
        if (tab && (*x->cattabs)[i] == tab)
            choose(x, static_cast<long>(i));
}

void palettepopup_dblclick(t_palettepopup *x)
{
    if (x->window) {
        object_method(x->window, S("vis"));
        return;
    }
    palettepopup_createwindow(x, nullptr);
}

void closetask_fn(t_palettepopup *x)
{
    // The patcher may already be gone when this runs. The pointers aren't cleared here: x is
    // attached to the patcher, and the _sym_free case in palettepopup_notify does that.
    if (x->patcher)
        object_free(x->patcher);
}

// Creates just the empty record; the patcher and its boxes come with palettepopup_createwindow.
// The vectors are allocated by hand because object_alloc runs no C++ constructors, and they last
// as long as x.
void *palettepopup_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_palettepopup *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->patcher = nullptr;
    x->window = nullptr;
    x->title = x->description = x->separator = x->underline = nullptr;
    x->catlabels = new std::vector<t_object *>;
    x->cattabs = new std::vector<t_object *>;
    for (long i = 0; i < k_maxcats; ++i) {
        x->catx[i] = x->catw[i] = 0;
        x->icons[i] = new std::vector<t_object *>;
    }
    x->rows = x->cols = x->width = x->height = 0;
    x->ownerview = nullptr;
    x->data = nullptr;
    x->catcount = x->current = x->maxicons = 0;
    x->toolbarcmd = nullptr;
    x->closetask = qelem_new(x, fn_cast<method>(closetask_fn));
    return x;
}

void palettepopup_free(t_palettepopup *x)
{
    // Goes first, so that a close still pending can't run on a freed x.
    if (x->closetask)
        qelem_free(x->closetask);
    x->closetask = nullptr;
    if (x->patcher) {
        t_object *p = x->patcher;
        // Detaching first keeps the patcher's own free notification from running the close
        // handling on x.
        object_detach_byptr(x, p);
        x->patcher = nullptr;
        object_free(p);
    }
    // The vectors must outlive the patcher: x is still attached to the icon boxes, and any message
    // from them during the free makes is_icon walk these lists.
    for (long i = 0; i < k_maxcats; ++i)
        delete x->icons[i];
    delete x->catlabels;
    delete x->cattabs;
}

void webtest_notify(t_object *, t_symbol *, t_symbol *, void *, void *) {}

}

}

using zov_browsers::t_palettepopup;

extern "C" {

// Builds the patcher, fills it and shows it, as a popup when toolbarcmd is given and otherwise in
// a window of its own. The opener must set data and ownerview beforehand. The order matters: the
// boxes need the patcher, make_labels needs the catcount from make_icons, and the layout needs the
// labels.
void palettepopup_createwindow(t_palettepopup *x, t_symbol *toolbarcmd)
{
    using namespace zov_browsers;
    t_dictionary *attrs = dictionary_sprintf("@defrect 200 200 600 400 @title %s @presentation 0 @toolbarvisible 0 "
                                             "@noedit 1",
                                             mayquote(str_tr("Palette")));
    t_atom a;
    atom_setobj(&a, attrs);
    x->patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 1, &a));
    object_free(attrs);
    if (!x->patcher)
        return;
    x->toolbarcmd = toolbarcmd;
    object_attr_setchar(x->patcher, S("locked"), 1);
    object_attr_setchar(x->patcher, S("enablehscroll"), 0);
    object_attr_setchar(x->patcher, S("enablevscroll"), 0);
    object_attach_byptr_register(x, x->patcher, _sym_nobox);
    jcolor_linkcolor(x->patcher, S("formatpalette_background"), S("locked_bgcolor"));

    x->title = comment(x, true, "zovwindow_posttext");
    x->description = comment(x, false, "zovwindow_posttext");
    x->separator = line(x, false);
    x->underline = line(x, true);
    make_icons(x);
    make_labels(x);
    palettepopup_layout(x, true);
    {
        // The layout above has just computed the size, so the patcher's default rectangle can take
        // it before a view is made.
        t_atom r[4];
        atom_setlong(r, 0);
        atom_setlong(r + 1, 0);
        atom_setlong(r + 2, x->width);
        atom_setlong(r + 3, x->height);
        object_attr_setvalueof(x->patcher, S("defrect"), 4, r);
    }
    if (toolbarcmd) {
        // make_icons has reset current to 0, so the remembered category is applied here. An index
        // that this palette's data doesn't reach is ignored and category 0 stays.
        if (x->catcount >= 2 && s_palettepopup_lastcategory != 0) {
            if (s_palettepopup_lastcategory != x->current && s_palettepopup_lastcategory < x->catcount) {
                move_off(x, x->current);
                x->current = s_palettepopup_lastcategory;
                palettepopup_layout(x, false);
            }
        } else {
            palettepopup_layout(x, true);
        }
        t_dictionary *options = dictionary_sprintf(
            "@autodismiss 1 @followownerview 1 @borderthickness 1.0 @bordercolor 0.85 0.85 0.85 1.0 "
            "@bordercornersize 8.0 @candragbackground 0 @toolbaroffset 3 @positioninsidetoolbar 1 "
            "@animationtime 150 @animationgrowpos 1 @toolbarcmd %s",
            mayquote(toolbarcmd->s_name));
        // The owner view is only named here: the dictionary must not free it.
        if (x->ownerview)
            dictionary_appendobject_flags(options, S("ownerview"), x->ownerview, CONTAINER_FLAG_REF);
        t_atom av[3];
        atom_setobj(av, x->patcher);
        atom_setsym(av + 1, S("jpopupholder"));
        atom_setobj(av + 2, options);
        // Without a registered view class the window stays null, and the steps that need one are
        // skipped.
        if (class_findbyname(_sym_nobox, S("patcherview")))
            x->window = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 3, av));
        object_free(options);
        if (x->window) {
            object_attr_setobj(x->window, S("owner"), &x->ob);
            patcherview_set_visible(x->window, 1);
        }
        for (t_object *label : *x->catlabels)
            set_hidden(label, 0);
        for (t_object *tab : *x->cattabs)
            set_hidden(tab, 0);
    } else {
        palettepopup_layout(x, true);
        object_method(x->patcher, S("vis"));
        x->window = jpatcher_get_firstview(x->patcher);
    }
    if (x->window) {
        // The earlier layouts ran without a window, so this one gives it its size. x attaches only
        // now, after the window has been shown, and from here on learns when it is hidden.
        palettepopup_layout(x, false);
        object_attach_byptr_register(x, x->window, _sym_nobox);
    }
}

void popchecker_hide(t_symbol *command)
{
    if (!command)
        return;
    if (!zov_browsers::s_hidetimes)
        zov_browsers::s_hidetimes = new std::unordered_map<t_symbol *, double>;
    // Overwrites any earlier time, so each command keeps its latest hide only.
    const auto now = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch());
    (*zov_browsers::s_hidetimes)[command] = now.count();
}

void palettepopup_initclass(void)
{
    using namespace zov_browsers;
    // Guards both registrations below, "palettepopup" and "webtest", against running twice.
    if (s_class)
        return;
    t_class *c = class_new("palettepopup", fn_cast<method>(palettepopup_new), fn_cast<method>(palettepopup_free),
                           sizeof(t_palettepopup), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(palettepopup_dblclick), "dblclick", 0);
    class_addmethod(c, fn_cast<method>(palettepopup_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(palettepopup_clickscreen_mousedown), "clickscreen_mousedown", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_class = c;
    t_class *w = class_new("webtest", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(w, fn_cast<method>(webtest_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_box, w);
}

}
