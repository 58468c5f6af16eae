// Element attributes and the tag-name search.
#include "database/xml/xmltree_symbols.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <vector>

namespace {

// Keeps an element's attributes as nodes in a linked list, and collects nodes by tag name. The
// typed getters find the attribute node and pass it to the node value readers, while the typed
// setters turn their input into atoms and meet in xmltree_element_setattribute, which overwrites a
// matching attribute or appends a new one. The list does not exist until a first attribute is
// added, so it is tested for null before use. The tag search walks the child lists depth first and
// adds its matches to one shared result list.
constexpr long k_max_array = 2048;

// Gives null for a missing element, list or name as well as for no match, so callers need a single
// test. linklist_findfirst hands the items and the name to xmltree_attr_symcompare until one fits.
t_xmltree_attribute *find_attribute(t_xmltree_element *x, t_symbol *name)
{
    if (!x || !x->attributes || !name)
        return nullptr;
    void *found = nullptr;
    linklist_findfirst(x->attributes, &found, fn_cast<method>(xmltree_attr_symcompare), name);
    return static_cast<t_xmltree_attribute *>(found);
}

t_xmltree_node *attribute_node(t_xmltree_element *x, t_symbol *name)
{
    // The cast relies on the node record being the start of t_xmltree_attribute.
    return reinterpret_cast<t_xmltree_node *>(find_attribute(x, name));
}

// Packs a typed C array into atoms, with set writing one value, so the three array setters share
// the null checks and the limit.
template <typename T, typename Set>
t_zov_err set_array(t_xmltree_element *x, t_symbol *name, long count, T *vals, Set set)
{
    if (!x || !name || !vals)
        return ERR_FAILED;
    // A negative count becomes 0 and 5000 becomes 2048; the surplus values are dropped without an
    // error.
    count = std::clamp<long>(count, 0, k_max_array);
    std::vector<t_atom> atoms(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i)
        set(&atoms[i], vals[i]);
    return xmltree_element_setattribute(x, name, count, atoms.data());
}

t_zov_err set_one(t_xmltree_element *x, t_symbol *name, const t_atom &a)
{
    if (!x || !name)
        return ERR_FAILED;
    // The setter takes a non-const atom pointer, so it gets a local copy.
    t_atom copy = a;
    return xmltree_element_setattribute(x, name, 1, &copy);
}

} // namespace

extern "C" {

long xmltree_attr_symcompare(t_xmltree_node *x, t_symbol *name)
{
    // Symbols are interned, so equal names are the same pointer and the match is exact, case
    // included.
    return name && x && x->nodename == name;
}

long xmltree_element_symcompare(t_xmltree_node *x, t_symbol *name)
{
    return xmltree_attr_symcompare(x, name);
}

t_zov_err xmltree_element_getattribute(t_xmltree_element *x, t_symbol *name, long *ac, t_atom **av)
{
    t_xmltree_node *a = attribute_node(x, name);
    // On failure ac and av are left as the caller had them.
    if (!a)
        return ERR_FAILED;
    return xmltree_node_getnodevalue(a, nullptr, ac, av);
}

t_zov_err xmltree_element_setattribute(t_xmltree_element *x, t_symbol *name, long ac, t_atom *av)
{
    if (!x)
        return ERR_FAILED;
    // An existing attribute keeps its node and its place in the list; only the value changes, and
    // the caller gets the result of that write.
    if (t_xmltree_node *a = attribute_node(x, name))
        return xmltree_node_nodevalue(a, nullptr, ac, av);
    t_xmltree_node *a = xmltree_make(gensym("xmltree_attribute"));
    if (!a)
        return ERR_FAILED;
    // A null name matches nothing in the lookup above, so it ends here and the new attribute gets
    // the empty name.
    a->nodename = name ? name : gensym("");
    a->ownerdocument = x->ownerdocument;
    xmltree_node_nodevalue(a, nullptr, ac, av);
    if (!x->attributes)
        x->attributes = linklist_new();
    linklist_append(x->attributes, a);
    return ERR_NONE;
}

t_zov_err xmltree_element_removeattribute(t_xmltree_element *x, t_symbol *name)
{
    t_xmltree_attribute *a = find_attribute(x, name);
    if (!a)
        return ERR_FAILED;
    linklist_deleteobject(x->attributes, a);
    return ERR_NONE;
}

t_xmltree_attribute *xmltree_element_getattributenode(t_xmltree_element *x, t_symbol *name)
{
    return find_attribute(x, name);
}

t_zov_err xmltree_element_setattributenode(t_xmltree_element *x, t_xmltree_attribute *attr)
{
    if (!x || !attr)
        return ERR_NONE;
    if (!x->attributes)
        x->attributes = linklist_new();
    // Without this early return an attribute already in the list could be found by its own name
    // below, deleted and then appended again.
    if (linklist_objptr2index(x->attributes, attr) >= 0)
        return ERR_NONE;
    if (t_xmltree_attribute *old = find_attribute(x, attr->a_node.nodename))
        linklist_deleteobject(x->attributes, old);
    linklist_append(x->attributes, attr);
    return ERR_NONE;
}

t_zov_err xmltree_element_removeattributenode(t_xmltree_element *x, t_xmltree_attribute *attr)
{
    // Works through the name, and the caller gets ERR_NONE even when nothing matched.
    if (x && attr)
        xmltree_element_removeattribute(x, attr->a_node.nodename);
    return ERR_NONE;
}

void xmltree_element_attributes_funall(t_xmltree_element *x, method fn, void *arg)
{
    if (x && x->attributes && fn)
        linklist_funall(x->attributes, fn, arg);
}

t_symbol *xmltree_element_getattribute_sym(t_xmltree_element *x, t_symbol *name)
{
    t_xmltree_node *a = attribute_node(x, name);
    // A missing attribute reads as the empty symbol, not as null.
    return a ? xmltree_node_getnodevalue_sym(a) : gensym("");
}

t_atom_long xmltree_element_getattribute_long(t_xmltree_element *x, t_symbol *name)
{
    // A missing attribute reaches the node reader as null, which leaves the fallback value to that
    // function.
    return xmltree_node_getnodevalue_long(attribute_node(x, name));
}

float xmltree_element_getattribute_float(t_xmltree_element *x, t_symbol *name)
{
    return xmltree_node_getnodevalue_float(attribute_node(x, name));
}

t_zov_err xmltree_element_setattribute_sym(t_xmltree_element *x, t_symbol *name, t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s);
    return set_one(x, name, a);
}

t_zov_err xmltree_element_setattribute_long(t_xmltree_element *x, t_symbol *name, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    return set_one(x, name, a);
}

t_zov_err xmltree_element_setattribute_float(t_xmltree_element *x, t_symbol *name, float f)
{
    t_atom a;
    atom_setfloat(&a, f);
    return set_one(x, name, a);
}

long xmltree_element_getattribute_sym_array(t_xmltree_element *x, t_symbol *name, long max, t_symbol **vals)
{
    return xmltree_node_getnodevalue_sym_array(attribute_node(x, name), max, vals);
}

long xmltree_element_getattribute_long_array(t_xmltree_element *x, t_symbol *name, long max, t_atom_long *vals)
{
    return xmltree_node_getnodevalue_long_array(attribute_node(x, name), max, vals);
}

long xmltree_element_getattribute_float_array(t_xmltree_element *x, t_symbol *name, long max, float *vals)
{
    return xmltree_node_getnodevalue_float_array(attribute_node(x, name), max, vals);
}

t_zov_err xmltree_element_setattribute_sym_array(t_xmltree_element *x, t_symbol *name, long count,
                                                 t_symbol **vals)
{
    return set_array(x, name, count, vals, [](t_atom *a, t_symbol *s) { atom_setsym(a, s); });
}

t_zov_err xmltree_element_setattribute_long_array(t_xmltree_element *x, t_symbol *name, long count,
                                                  t_atom_long *vals)
{
    return set_array(x, name, count, vals, [](t_atom *a, t_atom_long n) { atom_setlong(a, n); });
}

t_zov_err xmltree_element_setattribute_float_array(t_xmltree_element *x, t_symbol *name, long count, float *vals)
{
    return set_array(x, name, count, vals, [](t_atom *a, float f) { atom_setfloat(a, f); });
}

// Adds x itself and then its descendants, parents before children: a root named a that holds b and
// then another a gives the root first and the inner a second. The test reads nodename alone, so a
// search for text also finds text nodes, whose nodename is their type.
void xmltree_node_getelementsbytagname_helper(t_xmltree_node *x, t_symbol *name, t_linklist **list)
{
    if (!x || !list)
        return;
    if (x->nodename == name) {
        // Made at the first match, so a search that finds nothing leaves the caller's pointer
        // null.
        if (!*list) {
            *list = linklist_new();
            // Set before anything is appended: the nodes still belong to their tree and this list
            // only refers to them.
            linklist_flags(*list, CONTAINER_FLAG_REF);
        }
        linklist_append(*list, x);
    }
    if (!x->childnodes)
        return;
    // The list's order, not the sibling fields: a sort leaves those as they were.
    struct walk {
        t_symbol *name;
        t_linklist **list;
    } w{name, list};
    // linklist_funall passes a single argument, hence the struct. The plus turns the captureless
    // lambda into a plain function pointer that fn_cast can take.
    linklist_funall(x->childnodes, fn_cast<method>(+[](void *item, void *arg) -> void * {
        auto *w = static_cast<walk *>(arg);
        xmltree_node_getelementsbytagname_helper(static_cast<t_xmltree_node *>(item), w->name, w->list);
        return nullptr;
    }), &w);
}

// The list goes to the caller and no pointer to it is kept here.
t_linklist *xmltree_document_getelementsbytagname(t_xmltree_document *x, t_symbol *name)
{
    t_linklist *list = nullptr;
    xmltree_node_getelementsbytagname_helper(reinterpret_cast<t_xmltree_node *>(x), name, &list);
    return list;
}

t_linklist *xmltree_element_getelementsbytagname(t_xmltree_element *x, t_symbol *name)
{
    t_linklist *list = nullptr;
    xmltree_node_getelementsbytagname_helper(x, name, &list);
    return list;
}

}
