/*
 * Builds a menu of theme colours grouped by category, turns an item number back into a label, and
 * works out the cell grid of a palette. The menu builder and its handler share no state: both walk
 * the categorized catalogue in the same order and advance their counters by the same rule. Numbers
 * therefore match only when both calls get the same essential value and the catalogue has not
 * changed in between. Catalogue entries map a display label to a colour name, and
 * dynamiccolor_catalogue_name does that step.
 */
#include "graphics/colortools/dynamiccolor_menu.h"

#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/style.h"
#include "zov/dictionary.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cmath>
#include <cstdio>

extern "C" {

// A null colour still gives a surface, just with nothing painted on it, and null comes back when
// the surface itself cannot be created.
t_jsurface *dynamiccolor_makecoloricon(const t_jrgba *c)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 12, 12);
    if (!s || !c)
        return s;
    t_jgraphics *g = jgraphics_create(s);
    if (!g)
        return s;
    if (c->alpha >= 1) {
        jgraphics_set_source_jrgba(g, c);
        jgraphics_rectangle(g, 0, 0, 12, 12);
        jgraphics_fill(g);
    } else {
        // The two triangles share the diagonal from (12,0) to (0,12), so the true alpha can be
        // compared with the solid colour beside it.
        const t_jrgba opaque{c->red, c->green, c->blue, 1};
        jgraphics_set_source_jrgba(g, &opaque);
        jgraphics_move_to(g, 0, 0);
        jgraphics_line_to(g, 12, 0);
        jgraphics_line_to(g, 0, 12);
        jgraphics_close_path(g);
        jgraphics_fill(g);
        jgraphics_set_source_jrgba(g, c);
        jgraphics_move_to(g, 12, 0);
        jgraphics_line_to(g, 12, 12);
        jgraphics_line_to(g, 0, 12);
        jgraphics_close_path(g);
        jgraphics_fill(g);
    }
    jgraphics_destroy(g);
    return s;
}

t_jpopupmenu *dynamiccolor_getmenu(t_object *requester, t_symbol *current, long base, long *index, long *found,
                                   long essential)
{
    // Both results are reset before the first early return, so the caller can read them even when
    // no menu comes back.
    if (index)
        *index = -1;
    if (found)
        *found = 0;
    if (!requester)
        return nullptr;
    t_dictionary *catalogue = jcolor_get_categorized_labels(essential);
    if (!catalogue)
        return nullptr;
    long count = 0;
    t_symbol **categories = nullptr;
    dictionary_getkeys_ordered(catalogue, &count, &categories);
    // With no categories the menu stays null, the loop is skipped and control still reaches the
    // cleanup below.
    t_jpopupmenu *menu = count > 0 ? jpopupmenu_create() : nullptr;
    if (menu)
        jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    long number = 0;
    for (long i = 0; menu && i < count; ++i) {
        t_object *labels = nullptr;
        // A category that cannot be read takes no number here, and dynamiccolor_handlemenu skips
        // it in the same way.
        if (dictionary_getdictionary(catalogue, categories[i], &labels) || !labels)
            continue;
        auto *d = reinterpret_cast<t_dictionary *>(labels);
        jpopupmenu_addheader(menu, categories[i]->s_name);
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(d, &n, &keys);
        for (long k = 0; k < n; ++k) {
            t_symbol *name = zov_colortools::dynamiccolor_catalogue_name(d, keys[k]);
            const long item = number + k + 1;
            // Symbols are interned, so comparing pointers compares names.
            const bool ticked = name == current;
            if (ticked && index)
                *index = item;
            if (ticked && found)
                *found = 1;
            t_jrgba c{};
            dynamiccolor_rgba_from_colorname(&c, name);
            t_jsurface *icon = dynamiccolor_makecoloricon(&c);
            const std::string text = zov_colortools::dynamiccolor_menutitle(keys[k]);
            // The id is an OR, not a sum, so base must have no bits in common with the item
            // numbers: 0x1000 and 7 give 0x1007, but 4 and 7 give 7.
            jpopupmenu_additem(menu, static_cast<int>(base | item), text.c_str(), nullptr, ticked, 0, icon);
            if (icon)
                jgraphics_surface_destroy(icon);
        }
        if (keys)
            dictionary_freekeys(d, n, keys);
        number += n + 1;
    }
    if (categories)
        dictionary_freekeys(catalogue, count, categories);
    // The catalogue goes last because freeing the key arrays still needs the dictionaries.
    object_free(catalogue);
    return menu;
}

// The number must come without the base bits of the menu id. The result is a display label, which
// still has to go through dynamiccolor_catalogue_name to become a colour name.
void dynamiccolor_handlemenu(t_object *, long item, t_symbol **label, long essential)
{
    if (!label)
        return;
    *label = gensym("");
    if (item < 1)
        return;
    t_dictionary *catalogue = jcolor_get_categorized_labels(essential);
    if (!catalogue)
        return;
    long count = 0;
    t_symbol **categories = nullptr;
    dictionary_getkeys_ordered(catalogue, &count, &categories);
    long base = 0;
    for (long i = 0; i < count; ++i) {
        t_object *labels = nullptr;
        if (dictionary_getdictionary(catalogue, categories[i], &labels) || !labels)
            continue;
        auto *d = reinterpret_cast<t_dictionary *>(labels);
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(d, &n, &keys);
        // With categories of 5 and 3, item 8 has position 7 in the first, base becomes 6, and
        // position 1 picks the second label of the next category.
        const long position = item - base - 1;
        const bool found = position >= 0 && position < n;
        if (found)
            *label = keys[position];
        if (keys)
            dictionary_freekeys(d, n, keys);
        // A negative position means the number belonged to the header just passed: item 6 gives -1
        // in the second category, and later ones would only be lower.
        if (found || position < 0)
            break;
        base += n + 1;
    }
    if (categories)
        dictionary_freekeys(catalogue, count, categories);
    object_free(catalogue);
}

}

namespace zov_colortools {

// The getters return zero on success. An entry may hold its colour name as a string or as a
// symbol, so both are tried, and one that is neither gives the empty symbol.
t_symbol *dynamiccolor_catalogue_name(t_dictionary *labels, t_symbol *label)
{
    const char *text = nullptr;
    if (!dictionary_getstring(labels, label, &text) && text)
        return gensym(text);
    t_symbol *name = nullptr;
    if (!dictionary_getsym(labels, label, &name) && name)
        return name;
    return gensym("");
}

std::string dynamiccolor_menutitle(t_symbol *name)
{
    if (!name)
        return {};
    t_object *style = style_lookup(nullptr, name);
    t_symbol *parent = style ? style_getparentname(style) : nullptr;
    if (!parent || !*parent->s_name)
        return name->s_name;
    // Only the composed title is cut, at 1023 characters; a plain name is returned whole.
    char text[1024];
    std::snprintf(text, sizeof text, "%s (%s %s)", name->s_name, str_tr("based on"), parent->s_name);
    return text;
}

palette_grid dynamicpalette_layout(long n, double width, double height)
{
    palette_grid grid;
    if (n < 1)
        return grid;
    // Ten colours in 204 x 104 start with 3 columns and a cell of 67, which leaves 1 row. Four
    // columns of 50 give 2 rows, still only 8 places; 5 columns of 40 give 2 rows and hold all
    // ten.
    double columns = std::round(std::sqrt(static_cast<double>(n)));
    double cell = std::round((width - 4) / columns);
    // A cell under one pixel gives no grid, and no widening can help.
    if (cell < 1)
        return grid;
    double rows = std::floor((height - 4) / cell);
    // Widening shrinks the cell, so the loop ends either with enough places or with a cell under
    // one pixel.
    while (n > columns * rows) {
        columns += 1;
        cell = std::round((width - 4) / columns);
        if (cell < 1)
            return grid;
        rows = std::floor((height - 4) / cell);
    }
    grid.columns = columns;
    grid.rows = rows;
    // The gap is taken out of the cell, so width plus gap is still the full step between cells,
    // which drawing and hit testing both rely on.
    grid.colgap = columns > 1 ? 4 : 0;
    grid.rowgap = rows > 1 ? 4 : 0;
    grid.cellwidth = cell - grid.colgap;
    grid.cellheight = cell - grid.rowgap;
    grid.drawable = true;
    return grid;
}

}
