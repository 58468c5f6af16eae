#include "graphics/colortools/dynamiccolor_menu.h"

#include "zov/dictionary.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"

#include <cmath>

extern "C" {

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
        const long position = item - base - 1;
        const bool found = position >= 0 && position < n;
        if (found)
            *label = keys[position];
        if (keys)
            dictionary_freekeys(d, n, keys);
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

palette_grid dynamicpalette_layout(long n, double width, double height)
{
    palette_grid grid;
    if (n < 1)
        return grid;
    double columns = std::round(std::sqrt(static_cast<double>(n)));
    double cell = std::round((width - 4) / columns);
    // A cell under one pixel gives no grid, and no widening can help.
    if (cell < 1)
        return grid;
    double rows = std::floor((height - 4) / cell);
    while (n > columns * rows) {
        columns += 1;
        cell = std::round((width - 4) / columns);
        if (cell < 1)
            return grid;
        rows = std::floor((height - 4) / cell);
    }
    grid.columns = columns;
    grid.rows = rows;
    grid.colgap = columns > 1 ? 4 : 0;
    grid.rowgap = rows > 1 ? 4 : 0;
    grid.cellwidth = cell - grid.colgap;
    grid.cellheight = cell - grid.rowgap;
    grid.drawable = true;
    return grid;
}

}
