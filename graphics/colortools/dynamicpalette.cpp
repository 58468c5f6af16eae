/*
 * Shows the theme colours of one category as a grid of cells and tracks which is selected and
 * which is under the mouse. The catalogue is read once, when the first box is made, into tables
 * that all boxes share; a box only points into them. Changing the category swaps the box's names
 * and marks the grid stale, and the next draw computes the grid that the mouse handlers then use.
 * The popup object, when set, is asked for its colour on each draw and category change, and its
 * answer decides the selection. Interested objects learn of changes through the "selected" and
 * "mousemove" notices.
 */
#include "graphics/colortools/dynamicpalette.h"

#include "core/object/messages/dispatch.h"
#include "graphics/colortools/dynamiccolor_menu.h"
#include "patcher/styles/dynamiccolor.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// Built with the first box and kept for the process.
struct palette_tables {
    std::vector<t_symbol *> categories; // essential ones first, then the rest
    // Names in catalogue order. Boxes keep raw pointers into these vectors, so a vector must not
    // grow or shrink once boxes exist.
    std::unordered_map<t_symbol *, std::vector<t_symbol *>> colours;
    // A name listed in several categories belongs to the first one read, since emplace does not
    // overwrite; its label below follows the same rule.
    std::unordered_map<t_symbol *, t_symbol *> category_of;
    std::unordered_map<t_symbol *, t_symbol *> label_of;
    // Null if it could not be created, and again after dynamicpalette_shutdown.
    t_jpopupmenu *categorymenu = nullptr;
};

// Set at the end of dynamicpalette_initclass, which must run before a box can be allocated.
t_class *s_class = nullptr;
// Null until the first box is made. The helpers below use it without a check, so organizelabels
// has to come first.
palette_tables *s_tables = nullptr;

t_symbol *empty()
{
    return gensym("");
}

// Adds the catalogue's categories that are not known yet; false when none.
bool add_catalogue(long essential)
{
    t_dictionary *catalogue = jcolor_get_categorized_labels(essential);
    if (!catalogue)
        return false;
    long count = 0;
    t_symbol **categories = nullptr;
    dictionary_getkeys_ordered(catalogue, &count, &categories);
    bool added = false;
    for (long i = 0; i < count; ++i) {
        t_object *labels = nullptr;
        // The known-category test comes first: the full catalogue read in the second pass must not
        // append names to a category that the essential pass has already filled.
        if (s_tables->colours.count(categories[i]) ||
            dictionary_getdictionary(catalogue, categories[i], &labels) || !labels)
            continue;
        auto *d = reinterpret_cast<t_dictionary *>(labels);
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(d, &n, &keys);
        // This creates the entry at once, so a category whose names are all skipped is still
        // listed, with no colours.
        std::vector<t_symbol *> &names = s_tables->colours[categories[i]];
        for (long k = 0; k < n; ++k) {
            t_symbol *name = zov_colortools::dynamiccolor_catalogue_name(d, keys[k]);
            // Entries without a name are left out, so a box's count can be smaller than the number
            // of labels in the catalogue.
            if (!*name->s_name)
                continue;
            names.push_back(name);
            s_tables->category_of.emplace(name, categories[i]);
            s_tables->label_of.emplace(name, keys[k]);
        }
        if (keys)
            dictionary_freekeys(d, n, keys);
        s_tables->categories.push_back(categories[i]);
        added = true;
    }
    if (categories)
        dictionary_freekeys(catalogue, count, categories);
    object_free(catalogue);
    return added;
}

// Reads the essential catalogue and then the full one, so the essential categories take the lowest
// indices. Later calls return at once, and the tables do not follow later changes to the
// catalogue.
void organizelabels()
{
    if (s_tables)
        return;
    s_tables = new palette_tables;
    add_catalogue(1);
    const size_t essentials = s_tables->categories.size();
    add_catalogue(0);
    s_tables->categorymenu = jpopupmenu_create();
    // The tables are complete by now, so boxes work without the menu.
    if (!s_tables->categorymenu)
        return;
    jpopupmenu_setstandardstyle(s_tables->categorymenu, 1, 0, 0);
    for (size_t i = 0; i < s_tables->categories.size(); ++i) {
        // With 3 essential categories out of 5 the separator falls before the fourth, and the ids
        // still run from 1 to 5. If the second pass added nothing, the index never reaches this
        // value and no separator appears.
        if (i == essentials && essentials > 0)
            jpopupmenu_addseparator(s_tables->categorymenu);
        jpopupmenu_additem(s_tables->categorymenu, static_cast<int>(i + 1), s_tables->categories[i]->s_name,
                           nullptr, 0, 0, nullptr);
    }
}

// Null when the catalogue gave no categories; callers have to allow for that.
t_symbol *first_category()
{
    return s_tables->categories.empty() ? nullptr : s_tables->categories.front();
}

// Null for a name the catalogue does not list.
t_symbol *category_of(t_symbol *name)
{
    auto it = s_tables->category_of.find(name);
    return it == s_tables->category_of.end() ? nullptr : it->second;
}

t_symbol *label_of(t_symbol *name)
{
    auto it = s_tables->label_of.find(name);
    return it == s_tables->label_of.end() ? empty() : it->second;
}

void notify(t_dynamicpalette *x, const char *what)
{
    object_notify(x, gensym(what), nullptr);
}

// The popup's colour decides the selection: a theme colour of this category
// is selected, anything else leaves nothing selected.
void follow_popup(t_dynamicpalette *x)
{
    auto *name = x->popup ? static_cast<t_symbol *>(object_method(x->popup, gensym("hasdynamiccolor"))) : nullptr;
    // Without a popup, or when it answers null, the selection is dropped and no notice is sent.
    if (!name) {
        x->selected = empty();
        return;
    }
    // An empty name counts as belonging to the first category, as in
    // dynamicpalette_categoryforcolor.
    t_symbol *category = *name->s_name ? category_of(name) : first_category();
    if (category != x->category)
        name = empty();
    // This runs on each draw, so the comparison keeps repaints from sending the same notice again.
    if (name != x->selected) {
        x->selected = name;
        notify(x, "selected");
    }
}

// Count, names and category change together, so that index checks against count stay valid for
// names. An unknown category changes none of them and still returns 0.
t_zov_err category_set(t_dynamicpalette *x, t_object *, long ac, t_atom *av)
{
    t_symbol *category = ac > 0 && av ? atom_getsym(av) : nullptr;
    if (!category || category == x->category)
        return 0;
    auto it = s_tables->colours.find(category);
    if (it != s_tables->colours.end()) {
        x->count = static_cast<t_atom_long>(it->second.size());
        x->names = it->second.data();
        x->category = category;
        // The number of colours may differ, so the old grid no longer applies; the next draw
        // computes a new one.
        x->relayout = 1;
    }
    follow_popup(x);
    jbox_redraw(&x->box);
    return 0;
}

// Switches to the category of a name of another category.
void show_category_of(t_dynamicpalette *x, t_symbol *name)
{
    if (!name || !*name->s_name)
        return;
    t_symbol *category = category_of(name);
    // Going through the attribute makes category_set run, which updates the names as well. It ends
    // in follow_popup, so the popup's colour may replace a selection set just before.
    if (category && category != x->category)
        object_attr_setsym(x, gensym("category"), category);
}

void layout(t_dynamicpalette *x, double width, double height)
{
    const zov_colortools::palette_grid grid = zov_colortools::dynamicpalette_layout(x->count, width, height);
    x->columns = grid.columns;
    x->rows = grid.rows;
    x->cellwidth = grid.cellwidth;
    x->cellheight = grid.cellheight;
    x->colgap = grid.colgap;
    x->rowgap = grid.rowgap;
    x->drawable = grid.drawable;
    x->relayout = 0;
}

// The cell index under a point, or -1 without a grid.
long index_at(t_dynamicpalette *x, t_pt p)
{
    // The last computed grid is used here, so the result refers to the cells as they were drawn.
    if (!x->drawable)
        return -1;
    // A point in the left margin counts as the first column. With 5 columns and a step of 40, the
    // point (130, 50) gives column 3 and row 1, so index 8. There is no upper limit here: callers
    // compare the result with count.
    const double column = std::max(0.0, std::floor((p.x - 4) / (x->cellwidth + x->colgap)));
    const double row = std::max(0.0, std::floor(p.y / (x->cellheight + x->rowgap)));
    return static_cast<long>(row * x->columns + column);
}

// The name is resolved again on each fill, as neither the box nor the tables keep cell colours.
void fill(t_jgraphics *g, t_symbol *name, double x, double y, double w, double h)
{
    t_jrgba c{};
    dynamiccolor_rgba_from_colorname(&c, name);
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_rectangle(g, x, y, w, h);
    jgraphics_fill(g);
}

t_jpopupmenu *new_menu()
{
    t_jpopupmenu *menu = jpopupmenu_create();
    if (menu)
        jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    return menu;
}

void *dynamicpalette_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    // This must come before first_category and the table lookups below, which need the tables.
    organizelabels();
    auto *x = static_cast<t_dynamicpalette *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->box, 65607, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    jcolor_getcolor(gensym("formatpalette_background"), &x->background, nullptr);
    // The default category and its names are in place before the attributes are processed, so a
    // category in the dictionary replaces them through category_set.
    x->selected = x->hovered = empty();
    x->category = first_category();
    if (x->category) {
        const std::vector<t_symbol *> &names = s_tables->colours[x->category];
        if (!names.empty()) {
            x->count = static_cast<t_atom_long>(names.size());
            // The cast only fits the field's type; the names belong to the shared table and are
            // not written through the box.
            x->names = const_cast<t_symbol **>(names.data());
            x->relayout = 1;
        }
    }
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

void dynamicpalette_free(t_dynamicpalette *x)
{
    jbox_free(&x->box);
}

void dynamicpalette_paint(t_dynamicpalette *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    t_rect r{0, 0, 0, 0};
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    dynamicpalette_draw(x, g, r.width, r.height);
}

// An index out of range leaves the selection alone but still asks for a redraw. A valid one sends
// the notice even when that colour was already selected.
void dynamicpalette_setindex(t_dynamicpalette *x, long index)
{
    if (index >= 0 && index < x->count) {
        x->selected = x->names[index];
        show_category_of(x, x->selected);
        notify(x, "selected");
    }
    jbox_redraw(&x->box);
}

void dynamicpalette_mousedown(t_dynamicpalette *x, t_object *, t_pt p, long)
{
    const long index = index_at(x, p);
    if (index >= 0)
        dynamicpalette_setindex(x, index);
}

void dynamicpalette_mousemove(t_dynamicpalette *x, t_object *, t_pt p, long)
{
    const long index = index_at(x, p);
    // The range tests must precede the array access. Moving past the last colour leaves the
    // earlier hovered name in place, and moving within one cell sends nothing.
    if (index < 0 || index >= x->count || x->names[index] == x->hovered)
        return;
    x->hovered = x->names[index];
    notify(x, "mousemove");
    jbox_redraw(&x->box);
}

// Takes a position counted from 0, while the ids in the category menu count from 1: menu id 3 is
// index 2 here.
void dynamicpalette_int(t_dynamicpalette *x, long index)
{
    if (index < 0 || index >= static_cast<long>(s_tables->categories.size())) {
        object_bug(x, "bad dynamic category index %ld", index);
        return;
    }
    object_attr_setsym(x, gensym("category"), s_tables->categories[index]);
}

// Null clears the selection. Unlike dynamicpalette_setindex, this sends no "selected" notice of
// its own.
void dynamicpalette_set(t_dynamicpalette *x, t_symbol *name)
{
    x->selected = name ? name : empty();
    show_category_of(x, x->selected);
    jbox_redraw(&x->box);
}

// The menu returned is shared by all boxes and released in dynamicpalette_shutdown, so the caller
// must not destroy it. The index counts from 0, and is -1 when the box's category is not in the
// list.
t_jpopupmenu *dynamicpalette_getcategorymenu(t_dynamicpalette *x, long *index)
{
    if (index) {
        auto it = std::find(s_tables->categories.begin(), s_tables->categories.end(), x->category);
        *index = it == s_tables->categories.end() ? -1 : static_cast<long>(it - s_tables->categories.begin());
    }
    return s_tables->categorymenu;
}

// Builds a new menu on each call and keeps no reference, so it is the caller's to destroy. Fewer
// than two colours leave nothing to choose, and the result is null.
t_jpopupmenu *dynamicpalette_getnamemenu(t_dynamicpalette *x, long *index)
{
    if (index)
        *index = -1;
    if (x->count < 2 || !x->category)
        return nullptr;
    t_jpopupmenu *menu = new_menu();
    if (!menu)
        return nullptr;
    jpopupmenu_addheader(menu, x->category->s_name);
    for (t_atom_long i = 0; i < x->count; ++i) {
        t_symbol *name = x->names[i];
        const bool ticked = name == x->selected;
        if (ticked && index)
            *index = static_cast<long>(i);
        t_jrgba c{};
        dynamiccolor_rgba_from_colorname(&c, name);
        t_jsurface *icon = dynamiccolor_makecoloricon(&c);
        // Ids are one above the index reported: the third colour has index 2 and id 3.
        jpopupmenu_additem(menu, static_cast<int>(i + 1), label_of(name)->s_name, nullptr, ticked, 0, icon);
        if (icon)
            jgraphics_surface_destroy(icon);
    }
    return menu;
}

// A nonzero flag asks for the selected colour, zero for the hovered one. The category reported is
// the one the box shows, and the return value is the display label, not the colour name.
t_symbol *dynamicpalette_getselected(t_dynamicpalette *x, long flag, t_symbol **category, t_symbol **name,
                                     t_symbol **label)
{
    t_symbol *chosen = flag ? x->selected : x->hovered;
    t_symbol *text = chosen && *chosen->s_name ? label_of(chosen) : empty();
    if (category)
        *category = x->category;
    if (name)
        *name = chosen;
    if (label)
        *label = text;
    return text;
}

t_symbol *dynamicpalette_categoryforcolor(t_dynamicpalette *, t_symbol *name)
{
    if (!name || !*name->s_name)
        return first_category();
    return category_of(name);
}

}

extern "C" {

void dynamicpalette_draw(t_dynamicpalette *x, t_jgraphics *g, double width, double height)
{
    // A grid that could not be drawn is computed again on each draw, so a box that was too small
    // gets its cells once it has grown.
    if (x->relayout || !x->drawable)
        layout(x, width, height);
    // Done before the early return, so the selection follows the popup even when nothing can be
    // drawn.
    follow_popup(x);
    if (!x->drawable || !g)
        return;
    // With 5 columns, cells of 36 and gaps of 4, index 7 is row 1, column 2, at x = 2 * 40 + 4 =
    // 84 and y = 44.
    const auto origin = [x](t_atom_long index, double *cx, double *cy) {
        const double row = std::floor(static_cast<double>(index) / x->columns);
        const double col = static_cast<double>(index) - row * x->columns;
        *cx = col * (x->cellwidth + x->colgap) + x->colgap;
        *cy = row * (x->cellheight + x->rowgap) + x->rowgap;
    };
    t_atom_long selected = -1, hovered = -1;
    for (t_atom_long i = 0; i < x->count; ++i) {
        t_symbol *name = x->names[i];
        // The selected and hovered cells are only noted here and painted after the loop, because
        // the enlarged selected cell would otherwise be overdrawn by its neighbours. A cell that
        // is both is treated as selected.
        if (name == x->selected && *name->s_name) {
            selected = i;
            continue;
        }
        if (name == x->hovered && *name->s_name) {
            hovered = i;
            continue;
        }
        double cx = 0, cy = 0;
        origin(i, &cx, &cy);
        fill(g, name, cx, cy, x->cellwidth, x->cellheight);
    }
    if (selected >= 0) {
        double cx = 0, cy = 0;
        origin(selected, &cx, &cy);
        jgraphics_set_source_jrgba(g, &x->background);
        // For a 36 pixel cell this clears 48 x 48, reaching over the 4 pixel gap and 2 pixels into
        // the neighbours, which sets off the 40 pixel swatch and its white outline.
        jgraphics_rectangle(g, cx - 6, cy - 6, x->cellwidth + 12, x->cellheight + 12);
        jgraphics_fill(g);
        fill(g, x->names[selected], cx - 2, cy - 2, x->cellwidth + 4, x->cellheight + 4);
        jgraphics_set_source_rgba(g, 1, 1, 1, 1);
        jgraphics_set_line_width(g, 2);
        jgraphics_rectangle(g, cx - 2, cy - 2, x->cellwidth + 4, x->cellheight + 4);
        jgraphics_stroke(g);
    }
    // Painted last, so it stays whole beside a selected neighbour. Its inner area is filled one
    // pixel in from each side, 34 instead of 36.
    if (hovered >= 0) {
        double cx = 0, cy = 0;
        origin(hovered, &cx, &cy);
        fill(g, x->names[hovered], cx + 1, cy + 1, x->cellwidth - 2, x->cellheight - 2);
    }
}

void dynamicpalette_shutdown(void)
{
    // The tables stay; only the toolkit's menu goes before the toolkit stops.
    if (s_tables && s_tables->categorymenu) {
        jpopupmenu_destroy(s_tables->categorymenu);
        // Cleared so that a second call does nothing and dynamicpalette_getcategorymenu returns
        // null. The menu is not built again, since organizelabels stops when the tables exist.
        s_tables->categorymenu = nullptr;
    }
}

void dynamicpalette_initclass(void)
{
    // Later calls return here, so the class is registered once.
    if (s_class)
        return;
    t_class *c = class_new("dynamicpalette", fn_cast<method>(dynamicpalette_new), fn_cast<method>(dynamicpalette_free),
                           sizeof(t_dynamicpalette), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(dynamicpalette_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dynamicpalette_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dynamicpalette_mousemove), "mousemove", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dynamicpalette_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(dynamicpalette_set), "set", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(dynamicpalette_getcategorymenu), "getcategorymenu", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dynamicpalette_getnamemenu), "getnamemenu", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dynamicpalette_getselected), "getselected", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dynamicpalette_categoryforcolor), "categoryforcolor", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dynamicpalette_setindex), "setindex", ATOM_LONG, 0);
    // The category needs its own setter because the names and count must change with it. The popup
    // has none, so a new popup takes effect when follow_popup next runs.
    class_addattr(c, attr_offset_new("category", _sym_symbol, 0, nullptr, fn_cast<method>(category_set),
                                     static_cast<long>(offsetof(t_dynamicpalette, category))));
    class_addattr(c, attr_offset_new("popup", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_dynamicpalette, popup))));
    class_register(_sym_box, c);
    s_class = c;
}

}
