// Which rows the "Basic" view shows when the objects mark too few.
#include "ui/inspector/gui/inspector_model.h"

#include "zov/symbol.h"

#include <algorithm>

// Marks more rows as basic when two or fewer are marked: first the objects' own rows in order,
// then four named box rows if there are two or fewer own rows.
void jinspector_analyzerows(std::vector<jinspector_basicrow> &rows)
{
    const long own = std::count_if(rows.begin(), rows.end(), [](const auto &r) { return !r.boxattr; });
    const long basic = std::count_if(rows.begin(), rows.end(), [](const auto &r) { return r.basic; });
    if (basic > 2)
        return;
    // With one row marked, wanted is 4, so four more are taken if available.
    long wanted = 5 - basic;
    for (auto &r : rows) {
        if (!wanted)
            break;
        if (!r.boxattr && !r.basic) {
            r.basic = true;
            --wanted;
        }
    }
    if (own > 2)
        return;
    for (auto &r : rows)
        if (r.boxattr && (r.name == gensym("hidden") || r.name == gensym("varname") ||
                          r.name == gensym("annotation") || r.name == gensym("color")))
            r.basic = true;
}
