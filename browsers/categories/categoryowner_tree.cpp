// The query tree shared by the modules and objects categories.
#include "browsers/categories/categoryowner_tree.h"

#include "browsers/categories/categoryowner_helpers.h"
#include "browsers/search/searchterm.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <string>

namespace {

// Builds a two-level tree of packages with their folders or tags, and turns the item picked in it
// into SQL conditions. The tree's "vis" notification fills it from the tab dictionary, "selected"
// asks the window to query, and the condition functions read the selection back. Filling and
// reading share one rule: a top item carries its tab as associated object and a child carries
// none, which is how a package is told from a folder. Open states are keyed by item name alone, so
// items of the same name share one state.
t_symbol *item_name(t_object *item)
{
    return item ? static_cast<t_symbol *>(object_method(item, gensym("getname"))) : nullptr;
}

}

extern "C" {

void categoryowner_dtquery_layout(t_object *owner, t_object *patcher, t_rect *rect, t_object **tree)
{
    if (!rect || !tree)
        return;
    // A failed creation leaves *tree null, so the next layout call tries again.
    if (!*tree) {
        *tree = newobject_sprintf(patcher, "@zovclass jdtquery @patching_rect %.2f %.2f %.2f %.2f", rect->x, rect->y,
                                  rect->width, rect->height);
        if (*tree)
            object_attach_byptr(owner, *tree);
        return;
    }
    // Four doubles are read starting at x, so x, y, width and height must lie next to each other
    // in t_rect in that order.
    object_attr_setdouble_array(*tree, gensym("patching_rect"), 4, &rect->x);
}

}

void categoryowner_dtquery_populate(void *, t_object *tree, t_dictionary *tabs, const categoryowner_openstate &open,
                                    t_symbol *category, t_symbol *subcategory)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!tree || !tabs || dictionary_getatoms(tabs, gensym("tabs"), &ac, &av) != ERR_NONE)
        return;
    t_symbol *all = gensym_tr("All"), *recent = gensym_tr("Recent");
    for (long i = 0; i < ac; ++i) {
        auto *tab = static_cast<t_dictionary *>(atom_getobj(av + i));
        t_symbol *label = nullptr;
        if (!tab || dictionary_getsym(tab, gensym("label"), &label) != ERR_NONE || !label)
            continue;
        // The tab goes along as the item's associated object; read_selection relies on it to
        // recognise a package.
        auto *top = static_cast<t_object *>(object_method(tree, gensym("add"), nullptr, label, tab));
        if (!top)
            continue;
        long sc = 0;
        t_atom *sv = nullptr;
        if (dictionary_getatoms(tab, gensym("subcategories"), &sc, &sv) == ERR_NONE)
            for (long k = 0; k < sc; ++k) {
                t_symbol *name = atom_getsym(sv + k);
                // "All" and "Recent" are recognised by name before the level of an item is looked
                // at, so a child of that name would be read as the top item.
                if (name == all || name == recent)
                    continue;
                auto *child = static_cast<t_object *>(object_method(tree, gensym("add"), top, name, nullptr));
                if (child && label == category && name == subcategory)
                    object_method(child, gensym("select"));
            }
        // An empty subcategory means the package itself was chosen; a null one selects nothing
        // here.
        if (label == category && subcategory && !*subcategory->s_name)
            object_method(top, gensym("select"));
        const auto state = open.find(label->s_name);
        if (state != open.end() && state->second)
            object_method_long(top, gensym("setopen"), 1, nullptr);
    }
}

namespace {

// The selected item: a category and subcategory, the package condition,
// and the child's name (none for "All", "Recent" and packages).
t_symbol *read_selection(t_object *tree, t_symbol **category, t_symbol **subcategory,
                         categoryowner_statement *package, categoryowner_statement *child)
{
    package->sql.clear();
    package->values.clear();
    // Clearing comes before the early returns, so that the conditions of an earlier selection do
    // not linger when nothing is selected.
    child->sql.clear();
    child->values.clear();
    auto *item = tree ? static_cast<t_object *>(object_method(tree, gensym("getselected"))) : nullptr;
    t_symbol *name = item_name(item);
    if (!name)
        return nullptr;
    if (name == gensym_tr("All") || name == gensym_tr("Recent")) {
        *category = name;
        *subcategory = gensym("");
        return nullptr;
    }
    t_symbol *pkg = name;
    t_symbol *sub = gensym("");
    // No associated object means a child: with "Bass" selected under "Drums", the category becomes
    // "Drums", the subcategory "Bass" and the package value "Drums".
    if (!object_method(item, gensym("getassoc"))) {
        pkg = item_name(static_cast<t_object *>(object_method(item, gensym("getparent"))));
        if (!pkg)
            return nullptr;
        sub = name;
    }
    *category = pkg;
    *subcategory = sub;
    package->sql = " AND _package IS ?";
    package->values = {pkg->s_name};
    // A package returns null here although its package condition is set, so the callers add no
    // folder or tag condition.
    return *sub->s_name ? sub : nullptr;
}

}

void categoryowner_dtquery_queryconditions_path(void *, t_object *tree, t_symbol **category, t_symbol **subcategory,
                                                categoryowner_statement *package, categoryowner_statement *path)
{
    // The folder name anywhere in the path: "Bass" also lists "Bass Extras".
    if (t_symbol *folder = read_selection(tree, category, subcategory, package, path))
        categoryowner_addnamecondition(path, "_path", folder->s_name);
}

void categoryowner_dtquery_queryconditions_tags(void *, t_object *tree, t_symbol **category, t_symbol **subcategory,
                                                categoryowner_statement *package, categoryowner_statement *tag)
{
    if (t_symbol *name = read_selection(tree, category, subcategory, package, tag)) {
        const std::string word = escape_forlike(name->s_name);
        // The parentheses keep the OR together, since AND binds tighter and the piece is appended
        // to other conditions.
        tag->sql = " AND (_tags LIKE ? ESCAPE '\\' OR _tags LIKE ? ESCAPE '\\')";
        // For "bass" the patterns are "bass%" and "%,bass%": "bass,drum" and "drum,bassline"
        // match, "contrabass" does not.
        tag->values = {word + "%", "%," + word + "%"};
    }
}

void categoryowner_dtquery_openclose(categoryowner_openstate &open, t_object *item, long opened)
{
    if (t_symbol *name = item_name(item))
        open[name->s_name] = opened ? 1 : 0;
}

bool categoryowner_dtquery_notify(t_object *tree, void *sender, t_symbol *msg, void *data, t_object *window,
                                  t_dictionary *tabs, categoryowner_openstate &open, t_symbol *category,
                                  t_symbol *subcategory)
{
    if (!tree || sender != tree)
        return false;
    if (msg == gensym("vis"))
        categoryowner_dtquery_populate(nullptr, tree, tabs, open, category, subcategory);
    else if (msg == gensym("selected") && window)
        object_method(window, gensym("sendquery"));
    else if (msg == gensym("itemopened") || msg == gensym("itemclosed"))
        categoryowner_dtquery_openclose(open, static_cast<t_object *>(data), msg == gensym("itemopened"));
    // Messages of the tree that have no branch above are reported as handled too.
    return true;
}
