// Row and category order, labels, categories and section titles.
#include "ui/inspector/gui/inspector_model.h"

#include "zov/attr.h"
#include "zov/class.h"
#include "zov/objectlist.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstring>
#include <string>

namespace {

// Positive orders first, then none, then negative ones from -1 down.
int order_group(t_atom_long order)
{
    return order > 0 ? 0 : order == 0 ? 1 : 2;
}

int sign(t_atom_long v)
{
    // Reduces a wide difference to -1, 0 or 1, so it cannot be cut off when returned as an int.
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

bool usable(t_symbol *s)
{
    // Asked for every row's label and category: the empty name is made once.
    static t_symbol *const empty = gensym("");
    return s && s != empty && *s->s_name;
}

}

int jinspector_roworder_compare(const jinspector_sortkey &a, const jinspector_sortkey &b, bool ascending)
{
    int result = order_group(a.order) - order_group(b.order);
    // Reached only within one group, where both orders have the same sign and their difference
    // cannot overflow. Orders 5, -3, 0, 2 and -1 sort as 2, 5, 0, -1, -3.
    if (!result && a.order != b.order)
        result = a.order > 0 ? sign(a.order - b.order) : sign(b.order - a.order);
    if (!result)
        result = std::strcmp(a.text ? a.text : "", b.text ? b.text : "");
    // Negating the result reverses the groups and the text order too, so negative orders then come
    // first.
    return ascending ? result : -result;
}

int jinspector_category_compare(const char *a, const char *b)
{
    const bool ha = a[0] == '#', hb = b[0] == '#';
    // The mark outweighs the text: "#Alpha" comes after "Zoom", while "#Alpha" and "#Beta" compare
    // as "Alpha" and "Beta".
    if (ha != hb)
        return ha ? 1 : -1;
    return std::strcmp(ha ? a + 1 : a, hb ? b + 1 : b);
}

t_symbol *jinspector_category_title(t_symbol *category)
{
    std::string title = category->s_name;
    // The mark goes first and the file ending second, so "#style.svg" becomes "style".
    if (!title.empty() && title[0] == '#')
        title.erase(0, 1);
    if (std::strstr(category->s_name, ".svg") && title.size() >= 4)
        title.erase(title.size() - 4);
    return gensym(title.c_str());
}

t_symbol *jinspector_attrlabel(t_object *x, t_symbol *name)
{
    static t_symbol *const ps_label = gensym("label");
    t_symbol *label = object_attr_attr_getsym(x, name, ps_label);
    // An unset or empty label falls back to the name, so a row has text to show and sort by.
    return usable(label) ? label : name;
}

t_symbol *jinspector_rowcategory(t_objectlist *objects, t_symbol *name)
{
    t_object *first = objectlist_getfirst(objects);
    static t_symbol *const ps_category = gensym("category");
    t_symbol *category = first ? object_attr_attr_getsym(first, name, ps_category) : nullptr;
    if (usable(category))
        return category;
    // A lone object needs no class comparison; with no objects at all the row ends up in
    // "Uncategorized".
    if (first && (objectlist_count(objects) == 1 || objectlist_sameclass(objects)))
        return object_classname(first);
    return gensym_tr("Uncategorized");
}
