/*
 * Holds a counted array of object pointers as an object of its own, and answers questions about
 * its elements or applies an operation to them. Many functions first copy the pointers with
 * elements(), which turns a null or empty list into an empty vector, and then loop over that copy.
 * New lists come from objectlist_new, often by way of from_vector. The list owns its array but not
 * the objects in it, so an element must stay alive while it is listed and used. Attribute changes
 * go straight to each object or through a patcher controller.
 */
#include "zov/objectlist.h"

#include "core/object/classes/attr_args.h"
#include "core/object/messages/dispatch.h"
#include "core/object/classes/object_attr.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/cords/jpatchline.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_hooks.h"
#include "patcher/styles/style_inheritab.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// The t_object header must stay first, so that a list pointer also works as an object pointer. The
// array keeps the size it was made with: objectlist_remove only lowers count, so objects can be
// non-null while count is 0.
struct _objectlist {
    t_object ob;
    t_atom_long count;
    t_object **objects;
};

namespace {

// The class is made once, on the first call. Its free method is objectlist_free, so calling
// object_free on a list also releases the array.
t_class *objectlist_class()
{
    static t_class *c = [] {
        return class_new("objectlist", nullptr, fn_cast<method>(objectlist_free), sizeof(t_objectlist), nullptr, 0);
    }();
    return c;
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// A copy, so that a loop over it stays valid if a call made for one element changes the list. It
// does not keep the objects themselves alive.
std::vector<t_object *> elements(t_objectlist *x)
{
    if (!x || !x->objects)
        return {};
    return std::vector<t_object *>(x->objects, x->objects + x->count);
}

// The const_cast is sound because objectlist_new only reads the array it is given. An empty vector
// gives an empty list, not null.
t_objectlist *from_vector(const std::vector<t_object *> &v)
{
    return objectlist_new(static_cast<long>(v.size()), const_cast<t_object **>(v.data()));
}

// Hands names to a C caller in a new array, which the caller releases with sysmem_freeptr. On
// ERR_NO_MEMORY count already holds the wanted size, so test the error before using it.
t_zov_err names_out(const std::vector<t_symbol *> &names, long *count, t_symbol ***out)
{
    if (!count || !out)
        return ERR_FAILED;
    *count = static_cast<long>(names.size());
    *out = nullptr;
    // No names is a success with count 0 and a null array.
    if (names.empty())
        return ERR_NONE;
    *out = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(names.size() * sizeof(t_symbol *))));
    if (!*out)
        return ERR_NO_MEMORY;
    std::copy(names.begin(), names.end(), *out);
    return ERR_NONE;
}

// Copies the names into a vector and frees the allocated array at once, so callers have nothing to
// release. A null object or a failed query gives an empty vector.
std::vector<t_symbol *> names_of(t_object *o)
{
    long n = 0;
    t_symbol **names = nullptr;
    std::vector<t_symbol *> out;
    if (o && object_attr_getnames(o, &n, &names) == ERR_NONE && names) {
        out.assign(names, names + n);
        sysmem_freeptr(names);
    }
    return out;
}

bool inspectable(t_object *o, t_symbol *name)
{
    return o && name && object_attr_inspectable(o, name);
}

// Finds the patcher that o is or belongs to, then reads that patcher's toppatcher attribute. Each
// test runs only if those before it found nothing; if none does, the result is null.
t_object *top_patcher_of(t_object *o)
{
    t_object *patcher = jpatcher_get_box_loadsafe(o) ? o : nullptr;
    if (!patcher && object_classname(o) == sym("jpatcher"))
        patcher = o;
    // Only a box carries its patcher in its record; other objects find it
    // among their own entries, if they were made in one.
    if (!patcher && jbox_getobject(o))
        patcher = jbox_get_patcher(o);
    if (!patcher)
        object_obex_lookup(o, sym("#P"), &patcher);
    return patcher ? object_attr_getobj(patcher, sym("toppatcher")) : nullptr;
}

// The returned pointer leads into storage, so it is good only until the caller resizes or destroys
// that vector. The list must not be null.
t_atom *object_atoms(t_objectlist *x, std::vector<t_atom> &storage)
{
    storage.resize(static_cast<size_t>(x->count));
    for (t_atom_long i = 0; i < x->count; ++i)
        atom_setobj(&storage[static_cast<size_t>(i)], x->objects[i]);
    return storage.data();
}

}

extern "C" {

// A negative count is treated as 0, and an empty list gets no array. With a positive count and
// null objects, the slots stay null.
t_objectlist *objectlist_new(long count, t_object **objects)
{
    auto *x = static_cast<t_objectlist *>(object_alloc(objectlist_class()));
    if (!x)
        return nullptr;
    x->count = count > 0 ? count : 0;
    // Must be set before the allocation below: if that fails, object_free runs objectlist_free,
    // which looks at this pointer.
    x->objects = nullptr;
    if (x->count) {
        x->objects = static_cast<t_object **>(sysmem_newptrclear(static_cast<t_ptr_size>(x->count * sizeof(t_object *))));
        if (!x->objects) {
            object_free(x);
            return nullptr;
        }
        if (objects)
            std::copy(objects, objects + x->count, x->objects);
    }
    return x;
}

// With asintegers set, each atom holds the object's address as an integer instead of an object
// atom. A null av gives an empty list whatever ac says.
t_objectlist *objectlist_new_fromatoms(long ac, t_atom *av, long asintegers)
{
    std::vector<t_object *> v;
    for (long i = 0; i < ac && av; ++i)
        v.push_back(asintegers ? reinterpret_cast<t_object *>(static_cast<t_ptr_int>(atom_getlong(av + i)))
                               : static_cast<t_object *>(atom_getobj(av + i)));
    return from_vector(v);
}

// Releases the array but not the list object, which is object_free's part. Clearing the fields
// makes a second call do nothing.
void objectlist_free(t_objectlist *x)
{
    if (!x)
        return;
    if (x->objects)
        sysmem_freeptr(x->objects);
    x->objects = nullptr;
    x->count = 0;
}

t_zov_err objectlist_toatoms(t_objectlist *x, long *ac, t_atom **av)
{
    if (!x || !ac || !av)
        return ERR_FAILED;
    char alloc = 0;
    // Asks for at least one atom so that the request is never for zero. For an empty list it asks
    // for 1, and the count is then set to 0 below.
    if (atom_alloc_array(x->count > 0 ? static_cast<long>(x->count) : 1, ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    for (t_atom_long i = 0; i < x->count; ++i)
        atom_setobj(*av + i, x->objects[i]);
    *ac = static_cast<long>(x->count);
    return ERR_NONE;
}

long objectlist_count(t_objectlist *x)
{
    return x ? static_cast<long>(x->count) : 0;
}

t_object *objectlist_getfirst(t_objectlist *x)
{
    return x && x->count ? x->objects[0] : nullptr;
}

// Order counts: A, B is not the same as B, A. Two empty lists are the same, but a null list
// matches nothing, not even another null.
long objectlist_same(t_objectlist *x, t_objectlist *other)
{
    return x && other && elements(x) == elements(other) ? 1 : 0;
}

// Also compares position by position; objectlist_matchlist is the one that ignores order.
long objectlist_atom_sameobjects(t_objectlist *x, long ac, t_atom *av)
{
    if (!x || ac != x->count)
        return 0;
    for (long i = 0; i < ac; ++i)
        if (atom_getobj(av + i) != x->objects[i])
            return 0;
    return 1;
}

// Ignores order: the counts must agree and each given object must be somewhere in the list. That
// amounts to comparing sets as long as neither side repeats an object. A null list matches a count
// of 0.
long objectlist_matchlist(t_objectlist *x, long count, t_object **objects)
{
    if (!x)
        return count == 0 ? 1 : 0;
    if (count != x->count)
        return 0;
    std::vector<t_object *> mine = elements(x);
    for (long i = 0; i < count; ++i)
        if (std::find(mine.begin(), mine.end(), objects[i]) == mine.end())
            return 0;
    return 1;
}

long objectlist_matchatomlist(t_objectlist *x, long ac, t_atom *av)
{
    std::vector<t_object *> v;
    for (long i = 0; i < ac; ++i)
        v.push_back(static_cast<t_object *>(atom_getobj(av + i)));
    return objectlist_matchlist(x, ac, v.data());
}

long objectlist_contains(t_objectlist *x, t_object *o)
{
    std::vector<t_object *> v = elements(x);
    return std::find(v.begin(), v.end(), o) != v.end() ? 1 : 0;
}

long objectlist_sameclass(t_objectlist *x)
{
    return objectlist_classname(x) ? 1 : 0;
}

// Null means an empty or null list, or mixed classes; objectlist_sameclass relies on this and so
// answers 0 for an empty list. Names are unique symbols, so comparing pointers is enough.
t_symbol *objectlist_classname(t_objectlist *x)
{
    if (!x || !x->count)
        return nullptr;
    t_symbol *name = object_classname(x->objects[0]);
    for (t_object *o : elements(x))
        if (object_classname(o) != name)
            return nullptr;
    return name;
}

// Nothing is filtered out, so entry i of the new list belongs to box i, even where jbox_getobject
// gives null. The caller owns the new list.
t_objectlist *objectlist_fromboxobjectlist(t_objectlist *boxes)
{
    std::vector<t_object *> v;
    for (t_object *b : elements(boxes))
        v.push_back(jbox_getobject(b));
    return from_vector(v);
}

t_zov_err objectlist_getcommonboxattributes(t_objectlist *x, long *count, t_symbol ***names)
{
    std::vector<t_object *> v = elements(x);
    std::vector<t_symbol *> out;
    if (!v.empty()) {
        // A common attribute must be among the first element's names, so those are the only
        // candidates.
        for (t_symbol *name : names_of(v[0])) {
            bool keep = true;
            // A single element is tested against itself, from index 0. With three, element 0
            // supplies the names and elements 1 and 2 are tested. Unique attributes are dropped
            // only when there are several elements.
            for (size_t i = v.size() == 1 ? 0 : 1; i < v.size() && keep; ++i)
                keep = object_attr_get(v[i], name) && inspectable(v[i], name) &&
                       !(v.size() > 1 && object_attr_unique(v[i], name));
            if (keep)
                out.push_back(name);
        }
    }
    return names_out(out, count, names);
}

// Gives names only if the elements share one class other than jpatcher. The first element then
// speaks for the rest, and a non-null class also proves that objects[0] exists.
t_zov_err objectlist_getcommonobjattributes(t_objectlist *x, long *count, t_symbol ***names)
{
    std::vector<t_symbol *> out;
    t_symbol *cls = objectlist_classname(x);
    if (cls && cls != sym("jpatcher"))
        for (t_symbol *name : names_of(x->objects[0]))
            if (inspectable(x->objects[0], name))
                out.push_back(name);
    return names_out(out, count, names);
}

// A union, not an intersection. Only the first element of each class is asked, and the set drops
// repeated names. The names come out ordered by symbol address, not by spelling.
t_zov_err objectlist_getallboxattributes(t_objectlist *x, long *count, t_symbol ***names)
{
    std::set<t_symbol *> seenclasses;
    std::set<t_symbol *> all;
    for (t_object *o : elements(x)) {
        if (!seenclasses.insert(object_classname(o)).second)
            continue;
        for (t_symbol *name : names_of(o))
            if (inspectable(o, name))
                all.insert(name);
    }
    return names_out(std::vector<t_symbol *>(all.begin(), all.end()), count, names);
}

t_object *objectlist_firstwithattr(t_objectlist *x, t_symbol *attrname)
{
    for (t_object *o : elements(x))
        if (inspectable(o, attrname))
            return o;
    return nullptr;
}

t_object *objectlist_firstwithstyleattr(t_objectlist *x, t_symbol *attrname)
{
    for (t_object *o : elements(x))
        if (object_attr_isstyleattr(o, attrname))
            return o;
    return nullptr;
}

// The mapping is looked up per object, since the same name may map differently on each. mapped is
// written only when an object is found.
t_object *objectlist_firstwithmappedstyleattr(t_objectlist *x, t_symbol *attrname, t_symbol **mapped)
{
    for (t_object *o : elements(x)) {
        t_symbol *m = object_attr_attrname_forstylemap(o, attrname);
        if (m && object_attr_isstyleattr(o, m)) {
            if (mapped)
                *mapped = m;
            return o;
        }
    }
    return nullptr;
}

// No match is a success with a null list, not an empty one. Otherwise the caller owns the new
// list.
t_zov_err objectlist_allwithattr(t_objectlist *x, t_symbol *attrname, t_objectlist **out)
{
    if (!out)
        return ERR_FAILED;
    std::vector<t_object *> v;
    for (t_object *o : elements(x))
        if (inspectable(o, attrname))
            v.push_back(o);
    *out = v.empty() ? nullptr : from_vector(v);
    return ERR_NONE;
}

t_zov_err objectlist_allwithmappedattr(t_objectlist *x, t_symbol *attrname, t_objectlist **out)
{
    if (!out)
        return ERR_FAILED;
    std::vector<t_object *> v;
    // The mapped name may be null; inspectable then answers false and the object is left out.
    for (t_object *o : elements(x))
        if (inspectable(o, object_attr_attrname_forstylemap(o, attrname)))
            v.push_back(o);
    *out = v.empty() ? nullptr : from_vector(v);
    return ERR_NONE;
}

long objectlist_anyhasattr(t_objectlist *x, t_symbol *attrname)
{
    return objectlist_firstwithattr(x, attrname) ? 1 : 0;
}

// An empty or null list answers 1 here but 0 in objectlist_anyhasstyle.
long objectlist_allhavestyle(t_objectlist *x)
{
    for (t_object *o : elements(x))
        if (!object_hasstyle(o))
            return 0;
    return 1;
}

long objectlist_anyhasstyle(t_objectlist *x)
{
    for (t_object *o : elements(x))
        if (object_hasstyle(o))
            return 1;
    return 0;
}

void objectlist_attach(t_objectlist *x, t_object *listener)
{
    for (t_object *o : elements(x))
        object_attach_byptr_register(listener, o, _sym_box);
}

// Reaches only the present elements: an object removed from the list after objectlist_attach has
// to be detached separately.
void objectlist_detach(t_objectlist *x, t_object *listener)
{
    for (t_object *o : elements(x))
        object_detach_byptr(listener, o);
}

void objectlist_notify(t_objectlist *x, t_symbol *msg, void *data)
{
    for (t_object *o : elements(x))
        object_notify(o, msg, data);
}

// Whatever is neither a patcher nor a patch line is cast to a box unchecked, so the list must hold
// nothing but these three kinds.
void objectlist_redraw(t_objectlist *x)
{
    for (t_object *o : elements(x)) {
        if (object_classname(o) == sym("jpatcher"))
            jpatcher_patchernotify(o, sym("redraw"));
        else if (t_jpatchline *l = jpatchline_cast(o))
            jpatchline_notifychanged(l);
        else
            jbox_redraw(reinterpret_cast<t_jbox *>(o));
    }
}

// Searches from the end and removes one entry: taking A from A, B, A leaves A, B. The later
// entries move down one slot, and the array is not reallocated.
void objectlist_remove(t_objectlist *x, t_object *o)
{
    if (!x || !x->count)
        return;
    for (t_atom_long i = x->count - 1; i >= 0; --i) {
        if (x->objects[i] != o)
            continue;
        std::copy(x->objects + i + 1, x->objects + x->count, x->objects + i);
        --x->count;
        return;
    }
}

// Sets the value on each element inside an event context for its top patcher, ended only if it was
// begun. A patcher is changed through its own controller. Errors from single elements are not
// reported.
t_zov_err objectlist_attr_setvalueof(t_objectlist *x, t_symbol *attrname, long ac, t_atom *av)
{
    for (t_object *o : elements(x)) {
        bool begun = eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, top_patcher_of(o)) != nullptr;
        if (object_classname(o) == sym("jpatcher"))
            jpatchercontroller_setpatcherattr(object_attr_getobj(o, sym("controller")), attrname, ac, av);
        else
            object_attr_setvalueof(o, attrname, ac, av);
        if (begun)
            eventcontext_end();
    }
    return ERR_NONE;
}

t_zov_err objectlist_setattr(t_objectlist *x, t_symbol *attrname, t_object *controller, long ac, t_atom *av)
{
    if (!x)
        return ERR_FAILED;
    // Must live until the controller call returns, because ov points into it.
    std::vector<t_atom> objs;
    t_atom *ov = object_atoms(x, objs);
    // A dictionary value sets one attribute per key, on every element.
    // Without a controller the value is set at once, as any other is.
    if (controller && ac == 1 && av && atom_gettype(av) == ATOM_OBJECT &&
        object_classname(atom_getobj(av)) == _sym_dictionary) {
        auto *d = static_cast<t_dictionary *>(atom_getobj(av));
        return static_cast<t_zov_err>(
            jpatchercontroller_dictionary_setattr(controller, attrname, d, 0, static_cast<long>(x->count), ov));
    }
    return jpatchercontroller_setattr(controller, static_cast<long>(x->count), ov, attrname, 0, ac, av);
}

// The mapped name can differ per element, so each gets its own controller call, where
// objectlist_setattr passes the whole list in one.
t_zov_err objectlist_setmappedattr(t_objectlist *x, t_symbol *attrname, t_object *controller, long ac, t_atom *av)
{
    for (t_object *o : elements(x)) {
        t_atom a;
        atom_setobj(&a, o);
        jpatchercontroller_setattr(controller, 1, &a, object_attr_attrname_forstylemap(o, attrname), 0, ac, av);
    }
    return ERR_NONE;
}

// Reads each element's current value and sets the same value again with the inherit flag, so the
// flag can change while the value stays.
t_zov_err objectlist_setinherited(t_objectlist *x, t_symbol *attrname, t_object *controller, long inherit)
{
    for (t_object *o : elements(x)) {
        t_symbol *mapped = object_attr_attrname_forstylemap(o, attrname);
        long ac = 0;
        t_atom *av = nullptr;
        // Starting from a zero count and a null pointer has the call allocate the array, which is
        // freed at the end of each pass.
        object_attr_getvalueof(o, mapped, &ac, &av);
        t_atom a;
        atom_setobj(&a, o);
        jpatchercontroller_setattr(controller, 1, &a, mapped, inherit, ac, av);
        if (inherit)
            object_attr_setinherited(o, mapped, 1, 1);
        if (av)
            sysmem_freeptr(av);
    }
    return ERR_NONE;
}

// Each element gets its own attribute object, because an attribute belongs to the object it is
// added to. Elements where making or adding it fails are skipped. Returns the first one added, or
// null if none was; name must not be null.
t_object *objectlist_addattr(t_objectlist *x, t_symbol *name, t_symbol *type, long flags, long ac, t_atom *av)
{
    t_object *first = nullptr;
    for (t_object *o : elements(x)) {
        t_object *attr = attribute_new(name->s_name, type, flags, nullptr, nullptr);
        if (!attr || object_addattr(o, attr) != ERR_NONE)
            continue;
        // Has to follow object_addattr, since the value is set by looking the name up on the
        // object.
        object_attr_setvalueof(o, name, ac, av);
        object_attr_addattr_parse(o, name, "instanceattr", _sym_long, 0, "1");
        if (!first)
            first = attr;
    }
    return first;
}

void objectlist_deleteattr(t_objectlist *x, t_symbol *name)
{
    for (t_object *o : elements(x))
        object_deleteattr(o, name);
}

}
