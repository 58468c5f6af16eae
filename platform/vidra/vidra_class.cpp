// The layer's classes and objects: a thin name space ("vdr") over the
// kernel's classes, registration and notification.
#include "zov/vidra.h"

#include "zov/atom.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

namespace {

// Forwards the layer's class, object and notification calls to the kernel, looking names up under
// one shared name space symbol. Making a class or an object first runs vidra_init, which fills the
// message symbols and then sets up the layer's own classes. A method added as deferred-low takes a
// second path: the class holds one common entry, and the real function sits in a table keyed by
// class and name. A message reaches that function through the low-priority queue, while
// vdr_object_method_imp finds it in the same table and calls it directly.
t_symbol *vdr_namespace() { return gensym("vdr"); }

// Deferred-low messages: the class holds a varargs entry that queues the
// real function. Filled while classes are set up, read when messages arrive.
std::mutex s_deferred_lock;
std::map<std::pair<t_class *, t_symbol *>, method> s_deferred;

method deferred_function(void *x, t_symbol *s)
{
    // Released on return, before the caller runs the function, so a function that itself adds a
    // deferred-low method does not block on this non-recursive mutex.
    std::lock_guard<std::mutex> lock(s_deferred_lock);
    auto it = s_deferred.find({object_class(x), s});
    return it != s_deferred.end() ? it->second : nullptr;
}

void *vdr_deferred_entry(void *x, t_symbol *s, long ac, t_atom *av)
{
    if (method fn = deferred_function(x, s))
        defer_low(x, fn, s, short(ac), av);
    return nullptr;
}

method deferred_entry() { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(vdr_deferred_entry)); }

} // namespace

t_symbol *_vdr_sym_nothing, *_vdr_sym_getinfo, *_vdr_sym_setinfo, *_vdr_sym_setinfo_ex, *_vdr_sym_getdata,
    *_vdr_sym_frommatrix, *_vdr_sym_getmatrix, *_vdr_sym_get_geometry, *_vdr_sym_gl_points, *_vdr_sym_gl_triangles,
    *_vdr_sym_vdr_attr_offset, *_vdr_sym_vdr_attr_offset_array, *_vdr_sym_drawto, *_vdr_sym_update_anim,
    *_vdr_sym_attr_modified, *_vdr_sym_free;

void vidra_attr_initclasses(void);
void vidra_anim_initclasses(void);
void vidra_gl_initclasses();
void vidra_matrix_wrapper_initclass(void);
void vidra_anim_node_initclass(void);

void vidra_init(void)
{
    // Recursive: making the layer's own classes comes back here.
    static std::recursive_mutex lock;
    static bool started = false;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (started)
        return;
    // Set before the work, not after: vdr_class_new calls vidra_init again on this thread, and the
    // flag is what ends that nested call. Other threads wait on the lock until the set-up is
    // complete.
    started = true;
    [] {
        _vdr_sym_nothing = gensym("");
        _vdr_sym_getinfo = gensym("getinfo");
        _vdr_sym_setinfo = gensym("setinfo");
        _vdr_sym_setinfo_ex = gensym("setinfo_ex");
        _vdr_sym_getdata = gensym("getdata");
        _vdr_sym_frommatrix = gensym("frommatrix");
        _vdr_sym_getmatrix = gensym("getmatrix");
        _vdr_sym_get_geometry = gensym("get_geometry");
        _vdr_sym_gl_points = gensym("gl_points");
        _vdr_sym_gl_triangles = gensym("gl_triangles");
        _vdr_sym_vdr_attr_offset = gensym("vdr_attr_offset");
        _vdr_sym_vdr_attr_offset_array = gensym("vdr_attr_offset_array");
        _vdr_sym_drawto = gensym("drawto");
        _vdr_sym_update_anim = gensym("update_anim");
        _vdr_sym_attr_modified = gensym("attr_modified");
        _vdr_sym_free = gensym("free");
        // The symbols come first because class set-up uses them: vidra_add_offset_attr passes
        // _vdr_sym_vdr_attr_offset as a class name, and vdr_object_new_imp returns null for a null
        // name.
        vidra_matrix_initclass();
        vidra_attr_initclasses();
        vidra_anim_initclasses();
        vidra_gl_initclasses();
        vidra_matrix_wrapper_initclass();
        vidra_anim_node_initclass();
    }();
}

void *vdr_class_new(const char *name, method mnew, method mfree, long size, ...)
{
    vidra_init();
    va_list ap;
    va_start(ap, size);
    // Reads just the first variadic argument, so a caller must pass at least one int; the closing
    // 0 is never looked at. A type of 0 becomes ATOM_PRIVATE.
    const int type = va_arg(ap, int);
    va_end(ap);
    return class_new(name, mnew, mfree, size, nullptr, short(type ? type : ATOM_PRIVATE), 0);
}

t_zov_err vdr_class_addmethod(void *c, method m, const char *name, ...)
{
    if (!c || !m || !name)
        return ERR_BAD_POINTER;
    va_list ap;
    va_start(ap, name);
    const int type = va_arg(ap, int);
    va_end(ap);
    t_class *k = static_cast<t_class *>(c);
    if (type == VDR_METHOD_DEFER_LOW) {
        {
            std::lock_guard<std::mutex> lock(s_deferred_lock);
            // Stored before the entry joins the class, so a message that finds the entry also
            // finds its function. Adding the same class and name again replaces the function.
            s_deferred[{k, gensym(name)}] = m;
        }
        return class_addmethod(k, deferred_entry(), name, ATOM_VARARGS, 0);
    }
    // Other codes (8: typed atom list) are the kernel's own.
    return class_addmethod(k, m, name, type ? type : ATOM_PRIVATE, 0);
}

t_zov_err vdr_class_register(void *c)
{
    return c ? class_register(vdr_namespace(), static_cast<t_class *>(c)) : t_zov_err(ERR_BAD_POINTER);
}

void *vdr_class_findbyname(t_symbol *name) { return name ? class_findbyname(vdr_namespace(), name) : nullptr; }

void *vdr_object_alloc(void *c) { return c ? object_alloc(static_cast<t_class *>(c)) : nullptr; }

void *vdr_object_new_imp(t_symbol *classname, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6, void *p7,
                         void *p8)
{
    // The layer's own classes exist before the first object is made.
    vidra_init();
    // An unknown name ends here with null, so the kernel is asked to make only classes found in
    // this name space.
    if (!classname || !vdr_class_findbyname(classname))
        return nullptr;
    return object_new_imp(vdr_namespace(), classname, p1, p2, p3, p4, p5, p6, p7, p8);
}

#undef vdr_object_new
#undef vdr_object_method

// The eight pointers the padding macros guarantee.
struct eight_pointers {
    void *p[8];
};

// Reads eight pointers whatever was passed, and reading past the real arguments is undefined, so a
// call that bypasses the macros must pad its list itself. Integers have to be cast to pointers.
// Afterwards the callers may only va_end the list, as its value is then indeterminate.
static eight_pointers read_eight(va_list ap)
{
    eight_pointers e;
    for (void *&q : e.p)
        q = va_arg(ap, void *);
    return e;
}

void *vdr_object_new(t_symbol *classname, ...)
{
    va_list ap;
    va_start(ap, classname);
    const eight_pointers e = read_eight(ap);
    va_end(ap);
    return vdr_object_new_imp(classname, e.p[0], e.p[1], e.p[2], e.p[3], e.p[4], e.p[5], e.p[6], e.p[7]);
}

void *vdr_object_method(void *x, t_symbol *s, ...)
{
    va_list ap;
    va_start(ap, s);
    const eight_pointers e = read_eight(ap);
    va_end(ap);
    return vdr_object_method_imp(x, s, e.p[0], e.p[1], e.p[2], e.p[3], e.p[4], e.p[5], e.p[6], e.p[7]);
}

t_zov_err vdr_object_free(void *x) { return x ? object_free(x) : t_zov_err(ERR_BAD_POINTER); }

void *vdr_object_method_imp(void *x, t_symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                            void *p7, void *p8)
{
    method found = x && s ? my_object_getmethod(x, s) : nullptr;
    if (!found)
        return nullptr;
    // Only messages wait for the low-priority queue; a caller in code (an
    // animator pass, say) runs a deferred-low method's function at once.
    void *target = found == deferred_entry() ? vdr_object_target(x, s) : nullptr;
    // Asked with target rather than x: the method may belong to an interface object, and the table
    // is keyed by the class that holds the method.
    if (method fn = target ? deferred_function(target, s) : nullptr) {
        using direct = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *, void *);
        // The symbol s is not added to the call: p1 follows the object directly. A function
        // written as (x, s, ac, av) therefore needs those three passed as p1 to p3.
        return reinterpret_cast<direct>(reinterpret_cast<void (*)()>(fn))(target, p1, p2, p3, p4, p5, p6, p7, p8);
    }
    return object_method_imp(x, s, p1, p2, p3, p4, p5, p6, p7, p8);
}

t_zov_err vdr_object_method_typed(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    // Picks the target first, so a message x's class lacks goes to the interface object that knows
    // it; when none does, x itself receives it.
    return x ? object_method_typed(vdr_object_target(x, s), s, ac, av, rv) : t_zov_err(ERR_BAD_POINTER);
}

method vdr_object_getmethod(void *x, t_symbol *s) { return x && s ? my_object_getmethod(x, s) : nullptr; }

t_symbol *vdr_object_classname(void *x) { return x ? object_classname(x) : nullptr; }

void *vdr_object_register(void *x, t_symbol *name) { return object_register(vdr_namespace(), name, x); }

t_zov_err vdr_object_unregister(void *x) { return object_unregister(x); }

void *vdr_object_findregistered(t_symbol *name) { return name ? object_findregistered(vdr_namespace(), name) : nullptr; }

void *vdr_object_attach(t_symbol *name, void *client) { return object_attach(vdr_namespace(), name, client); }

t_zov_err vdr_object_detach(t_symbol *name, void *client) { return object_detach(vdr_namespace(), name, client); }

t_zov_err vdr_object_notify(void *x, t_symbol *msg, void *data) { return object_notify(x, msg, data); }

void vdr_object_error(void *x, const char *fmt, ...)
{
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // Passed as an argument to "%s", so a percent sign in the finished text is not read as a
    // format again. Text beyond 1023 characters has been cut by vsnprintf.
    object_error(x, "%s", text);
}

t_symbol *vdr_symbol_unique(void) { return symbol_unique(); }

t_atom_long vdr_atom_getlong(t_atom *a) { return atom_getlong(a); }

t_atom_float vdr_atom_getfloat(t_atom *a) { return atom_getfloat(a); }

t_symbol *vdr_atom_getsym(t_atom *a) { return atom_getsym(a); }
