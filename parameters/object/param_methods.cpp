// Parameter-aware methods: a class's message reaches a default handler that
// runs the class's pre-method, its real method and its post-method around
// the value, and stores the value as the parameter's when the class has no
// post-method. With the parameter mode off only the real method runs.
#include "zov/parameter.h"

#include "zov/param_global.h"

#include "core/object/messages/dispatch.h"
#include "patcher/styles/dynamiccolor.h"
#include "zov/post.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdarg>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

// The first two bits say which extra method pointers follow the flags in
// class_parameter_addmethod, the pre-method before the post-method.
constexpr long kFlagPre = 0x1;
constexpr long kFlagPost = 0x2;
constexpr long kFlagCalled = 0x4;
// Tested before the other flags, so it overrides them: the method is installed as it is and not
// recorded.
constexpr long kFlagDirect = 0x8000;
// Must match the number of slots in the longest class_addmethod call in install.
constexpr int kMaxCodes = 7;

// What is recorded for one message of a class. A null member means that step is skipped.
struct method_set {
    method real = nullptr;
    method pre = nullptr;
    method post = nullptr;
};

// Filled at class set-up (main thread), read by the handlers.
std::mutex s_mutex;
// Keyed by class, then by message symbol. gensym gives one symbol per name, so comparing pointers
// is enough.
std::map<const t_class *, std::map<t_symbol *, method_set>> s_methods;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

using int_fn = t_atom_long (*)(t_object *, t_atom_long);
using float_fn = double (*)(t_object *, double);
using bang_fn = void (*)(t_object *);
using anything_fn = void (*)(t_object *, t_symbol *, long, t_atom *);

// The methods of a message, and whether they are the "anything" ones,
// which take (object, message name, count, atoms) whatever the message.
struct found_methods {
    method real = nullptr;
    method pre = nullptr;
    method post = nullptr;
    bool anything = false;
};

found_methods find(t_object *x, t_symbol *name, bool enabled)
{
    found_methods f;
    // A result of 2 means the message had no entry of its own and the "anything" entry was used,
    // which has a different signature.
    f.anything = parameter_get_methods(object_class(x), name, enabled, &f.real, &f.pre, &f.post) == 2;
    return f;
}

// An object without the attribute counts as disabled, so its value is never asked for.
bool enabled_of(t_object *x)
{
    return object_attr_get(x, sym("parameter_enable")) && object_attr_getlong(x, sym("parameter_enable"));
}

void call_anything(method m, t_object *x, t_symbol *s, long ac, t_atom *av)
{
    if (m)
        fn_cast<anything_fn>(m)(x, s, ac, av);
}

void store_valueof(t_object *x, long ac, t_atom *av)
{
    object_attr_setvalueof(x, sym("valueof"), ac, av);
}

// Passes the argument codes on to class_addmethod, which takes a variable list ended by 0, so the
// call is chosen by the number of codes.
void install(t_class *c, method called, const char *name, const std::vector<int> &codes)
{
    // The zero fill matters for the last case: with four codes, k[4] is 0 and ends the list early.
    int k[kMaxCodes] = {0};
    for (size_t i = 0; i < codes.size() && i < kMaxCodes; ++i)
        k[i] = codes[i];
    switch (codes.size()) {
    case 0:
        class_addmethod(c, called, name, 0);
        break;
    case 1:
        class_addmethod(c, called, name, k[0], 0);
        break;
    case 2:
        class_addmethod(c, called, name, k[0], k[1], 0);
        break;
    case 3:
        class_addmethod(c, called, name, k[0], k[1], k[2], 0);
        break;
    default:
        class_addmethod(c, called, name, k[0], k[1], k[2], k[3], k[4], k[5], k[6], 0);
        break;
    }
}

} // namespace

extern "C" {

// Installs a handler for a message and records the methods it should run. The extra arguments come
// in a fixed order: the method pointers the flags announce, then int codes ended by 0. With flags
// 0x3 that is pre-method, post-method, codes, 0.
t_zov_err class_parameter_addmethod(t_class *c, method m, const char *name, long flags, ...)
{
    if (!c)
        return -2;
    if (!name)
        return ERR_FAILED;
    va_list args;
    va_start(args, flags);
    method called = m;
    method_set set;
    if (flags & kFlagDirect) {
        called = m;
    } else if (flags & kFlagCalled) {
        // The caller brings its own handler. The real method is still recorded, so that handler
        // can find it through parameter_get_methods.
        called = va_arg(args, method);
        set.real = m;
    } else {
        set.real = m;
        if (flags & kFlagPre)
            set.pre = va_arg(args, method);
        if (flags & kFlagPost)
            set.post = va_arg(args, method);
        // The handler must accept its arguments the way the message delivers them, so int, float
        // and bang each get their own and other names share the general one.
        if (!std::strcmp(name, "bang"))
            called = fn_cast<method>(parameter_default_bang);
        else if (!std::strcmp(name, "int"))
            called = fn_cast<method>(parameter_default_int);
        else if (!std::strcmp(name, "float"))
            called = fn_cast<method>(parameter_default_float);
        else
            called = fn_cast<method>(parameter_default_anything);
    }
    std::vector<int> codes;
    // Stops at the 0 or after seven codes, whichever comes first.
    while (codes.size() < kMaxCodes) {
        int code = va_arg(args, int);
        if (!code)
            break;
        codes.push_back(code);
    }
    va_end(args);
    install(c, called, name, codes);
    if (!(flags & kFlagDirect)) {
        std::lock_guard<std::mutex> hold(s_mutex);
        // Registering the same message again for a class replaces its earlier entry.
        s_methods[c][sym(name)] = set;
    }
    return ERR_NONE;
}

// Returns 1 for the message's own entry, 2 for the "anything" entry and 0 for neither. Each output
// may be null and is cleared first, so after a 0 they hold no stale pointers.
long parameter_get_methods(t_class *c, t_symbol *name, long enabled, method *real, method *pre, method *post)
{
    if (real)
        *real = nullptr;
    if (pre)
        *pre = nullptr;
    if (post)
        *post = nullptr;
    std::lock_guard<std::mutex> hold(s_mutex);
    auto cls = s_methods.find(c);
    if (cls == s_methods.end())
        return 0;
    long which = 1;
    auto it = cls->second.find(name);
    if (it == cls->second.end()) {
        it = cls->second.find(sym("anything"));
        which = 2;
        if (it == cls->second.end())
            return 0;
    }
    if (real)
        *real = it->second.real;
    // With the parameter off, the pre-method and post-method stay null even when recorded; the
    // real method is returned either way.
    if (enabled && pre)
        *pre = it->second.pre;
    if (enabled && post)
        *post = it->second.post;
    return which;
}

// Runs pre-method, real method, then post-method or store. The parameter state is read once at the
// start, so a method that switches it does not change the current call.
void parameter_default_int(t_object *x, t_atom_long v)
{
    bool enabled = enabled_of(x);
    found_methods f = find(x, sym("int"), enabled);
    t_atom a;
    atom_setlong(&a, v);
    // "anything" methods take the message whole; their pre-method's answer
    // is not a value.
    if (f.anything) {
        if (enabled)
            call_anything(f.pre, x, sym("int"), 1, &a);
        call_anything(f.real, x, sym("int"), 1, &a);
    } else {
        // The pre-method's result replaces the value for all later steps. If it turns 200 into
        // 127, the real method receives 127 and 127 is stored.
        if (enabled && f.pre)
            v = fn_cast<int_fn>(f.pre)(x, v);
        if (f.real)
            fn_cast<void (*)(t_object *, t_atom_long)>(f.real)(x, v);
    }
    if (!enabled)
        return;
    // The atom is filled again because the pre-method may have changed the value, or an "anything"
    // method may have written to the atom.
    atom_setlong(&a, v);
    // A post-method takes the place of storing, so it has to store the value itself if the
    // parameter should keep it.
    if (f.post && f.anything)
        call_anything(f.post, x, sym("int"), 1, &a);
    else if (f.post)
        fn_cast<void (*)(t_object *, t_atom_long)>(f.post)(x, v);
    else
        store_valueof(x, 1, &a);
}

// Same order as for int, with the value carried as a double throughout so no fraction is lost.
void parameter_default_float(t_object *x, double v)
{
    bool enabled = enabled_of(x);
    found_methods f = find(x, sym("float"), enabled);
    t_atom a;
    atom_setfloat(&a, v);
    if (f.anything) {
        if (enabled)
            call_anything(f.pre, x, sym("float"), 1, &a);
        call_anything(f.real, x, sym("float"), 1, &a);
    } else {
        if (enabled && f.pre)
            v = fn_cast<float_fn>(f.pre)(x, v);
        if (f.real)
            fn_cast<void (*)(t_object *, double)>(f.real)(x, v);
    }
    if (!enabled)
        return;
    atom_setfloat(&a, v);
    if (f.post && f.anything)
        call_anything(f.post, x, sym("float"), 1, &a);
    else if (f.post)
        fn_cast<void (*)(t_object *, double)>(f.post)(x, v);
    else
        store_valueof(x, 1, &a);
}

void parameter_default_anything(t_object *x, t_symbol *s, long ac, t_atom *av)
{
    bool enabled = enabled_of(x);
    found_methods f = find(x, s, enabled);
    // All steps get the same atoms, so changes a pre-method makes in them are seen by the real
    // method and by what follows.
    if (enabled)
        call_anything(f.pre, x, s, ac, av);
    call_anything(f.real, x, s, ac, av);
    if (!enabled)
        return;
    if (f.post) {
        call_anything(f.post, x, s, ac, av);
        return;
    }
    // A list is stored as its atoms alone, without the message name.
    if (s == sym("list")) {
        store_valueof(x, ac, av);
        return;
    }
    // Other messages are stored with their name in front: "set 5" becomes the two atoms set and 5.
    // A count of zero or less leaves only the name.
    std::vector<t_atom> message(static_cast<size_t>(ac > 0 ? ac : 0) + 1);
    atom_setsym(&message[0], s);
    for (long i = 0; i < ac; ++i)
        message[static_cast<size_t>(i) + 1] = av[i];
    store_valueof(x, static_cast<long>(message.size()), message.data());
}

void parameter_default_bang(t_object *x)
{
    // Looked up as if the parameter were off, so only the real method runs and nothing is stored,
    // whatever the object's state.
    found_methods f = find(x, sym("bang"), false);
    if (f.anything)
        call_anything(f.real, x, sym("bang"), 0, nullptr);
    else if (f.real)
        fn_cast<bang_fn>(f.real)(x);
}

// Gives a colour attribute a dynamic default made from the colour's name. The default is attached
// before class_attr_dynamiccolor_init is called for the attribute.
t_zov_err class_parameter_register_default_color(t_class *c, t_symbol *attrname, t_symbol *colorname)
{
    if (!c || !attrname || !colorname)
        return ERR_FAILED;
    param_global_getinstance();
    // The class must have its name by now, since the message reads it.
    cpost("%s (attr %s) is using a deprecated color API and should be updated by the developer.\n",
          class_nameget(c)->s_name, attrname->s_name);
    t_atom a;
    atom_setsym(&a, sym(dova_default_generate_dynamic_color_string(colorname->s_name)));
    class_attr_addattr_atoms(c, attrname, "dynamiccolor_default", sym("symbol"), 0, 1, &a);
    class_attr_dynamiccolor_init(c, attrname, 2);
    return ERR_NONE;
}

}
