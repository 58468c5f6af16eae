/*
 * Wraps single method entries, kept as messlist records, in objects of their own.
 * method_object_initclass has to run first, since both constructors allocate from the class it
 * makes. The three setters change the entry held inside the object and then invalidate the
 * dispatch cache, so later sends do not go on using an answer found from the old entry.
 */
#include "core/object/classes/method_object.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/dispatch_cache.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdarg>
#include <cstring>

namespace {

t_class *s_method_object_class = nullptr;

constexpr int kMaxTypes = 7;

}

extern "C" {

t_class *method_object_class(void)
{
    return s_method_object_class;
}

void method_object_initclass(void)
{
    // A failed class_new leaves the pointer null, so a later call tries again.
    if (s_method_object_class)
        return;
    t_class *c = class_new("method_object", fn_cast<method>(method_object_new),
                           fn_cast<method>(method_object_free), sizeof(t_method_object), nullptr,
                           ATOM_PRIVATE, 0);
    if (!c)
        return;
    // Set first: the methods added below get method objects of this class.
    s_method_object_class = c;
    class_addmethod(c, fn_cast<method>(object_clone_generic), "object_clone", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(method_object_getname), "getname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(method_object_setname), "setname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(method_object_getmesslist), "getmesslist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(method_object_setmesslist), "setmesslist", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
}

t_method_object *method_object_new(method m, const char *name, ...)
{
    auto *x = static_cast<t_method_object *>(object_alloc(s_method_object_class));
    if (!x)
        return nullptr;
    std::memset(&x->messlist_entry, 0, sizeof x->messlist_entry);
    // Without a method or a name the object is still returned, its entry all zero, for the setters
    // to fill.
    if (!m || !name)
        return x;
    x->messlist_entry.m_sym = gensym(name);
    x->messlist_entry.m_fun = m;
    va_list ap;
    va_start(ap, name);
    // Types are read as int up to a 0 or kMaxTypes of them. Two types and a 0 fill m_type[0] and
    // m_type[1]; the rest keep the zeros set above.
    for (int i = 0; i < kMaxTypes; ++i) {
        int type = va_arg(ap, int);
        if (!type)
            break;
        x->messlist_entry.m_type[i] = static_cast<char>(type);
    }
    va_end(ap);
    return x;
}

t_method_object *method_object_new_messlist(messlist *m)
{
    auto *x = static_cast<t_method_object *>(object_alloc(s_method_object_class));
    if (!x)
        return nullptr;
    if (m)
        x->messlist_entry = *m;
    else
        std::memset(&x->messlist_entry, 0, sizeof x->messlist_entry);
    return x;
}

void method_object_free(t_method_object *)
{
}

t_symbol *method_object_getname(t_method_object *x)
{
    return x ? x->messlist_entry.m_sym : nullptr;
}

void method_object_setname(t_method_object *x, t_symbol *s)
{
    if (x) {
        x->messlist_entry.m_sym = s;
        dispatch_cache_invalidate();
    }
}

method method_object_getmethod(t_method_object *x)
{
    return x ? x->messlist_entry.m_fun : nullptr;
}

void method_object_setmethod(t_method_object *x, method m)
{
    if (x) {
        x->messlist_entry.m_fun = m;
        dispatch_cache_invalidate();
    }
}

// Points into the object, so it lasts no longer than X. Writing through it does not invalidate the
// dispatch cache.
messlist *method_object_getmesslist(t_method_object *x)
{
    return x ? &x->messlist_entry : nullptr;
}

void method_object_setmesslist(t_method_object *x, messlist *m)
{
    if (x && m) {
        x->messlist_entry = *m;
        dispatch_cache_invalidate();
    }
}

}
