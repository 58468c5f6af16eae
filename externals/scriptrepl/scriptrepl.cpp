// Evaluation always runs on the main thread: a command from another thread
// is packed into atoms and deferred. The engines of patchers are kept in a
// table that never frees them ("freerepl" only forgets one): the engine's
// owner is its patcher's business.
#include "scriptrepl.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/zstring.h"

#include <cstring>
#include <new>
#include <unordered_map>

namespace {

// `global` serves commands without a patcher and is freed with the instance. `engines` maps a
// patcher to its engine; deleting the map leaves the engines alone.
struct t_scriptrepl {
    // Stays first, because the same pointer is used both as the object and as this struct.
    t_object ob;
    t_object *global;
    std::unordered_map<t_object *, t_object *> *engines;
};

t_class *s_class = nullptr;
t_scriptrepl *s_instance = nullptr;

template <typename F>
method as_method(F f)
{
    // The cast drops the signature, so the compiler cannot check that a handler's parameters match
    // the types it is registered with.
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// A new engine, made while nothing is bound to "#B" so that it does not
// take a box being loaded for its own.
t_object *scriptrepl_newengine(t_object *patcher)
{
    t_symbol *box = gensym("#B");
    void *loading = box->s_thing;
    box->s_thing = nullptr;
    auto *engine = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("v8"), 0, nullptr));
    // Put back even when no engine was made, so that the box being loaded finds its own binding
    // again.
    box->s_thing = static_cast<t_object *>(loading);
    if (engine && patcher)
        object_attr_setobj(engine, gensym("zovpatcher"), patcher);
    return engine;
}

// Finds the engine or makes it on first use. A failed attempt is not remembered, so the next
// command tries again.
t_object *scriptrepl_engine(t_scriptrepl *x, t_object *patcher)
{
    if (!patcher) {
        if (!x->global)
            x->global = scriptrepl_newengine(nullptr);
        return x->global;
    }
    auto found = x->engines->find(patcher);
    if (found != x->engines->end())
        return found->second;
    t_object *engine = scriptrepl_newengine(patcher);
    if (engine)
        (*x->engines)[patcher] = engine;
    return engine;
}

// Runs the text and sends the result one way only: to the receiver if there is one, else to
// `reply`, else to the console as a post from the engine.
void scriptrepl_evaluate(t_scriptrepl *x, t_object *patcher, t_object *other, t_object *console, const char *text,
                         t_object *receiver, t_symbol *s, t_object *reply)
{
    t_object *engine = scriptrepl_engine(x, patcher);
    if (!engine)
        return;
    // The code starts after "js": "js 1+2" runs " 1+2", and text without "js" runs whole.
    const char *js = text ? std::strstr(text, "js") : nullptr;
    const char *code = js ? js + 2 : (text ? text : "");
    // Filled in by "execstring"; if it is still null afterwards there is nothing to report or
    // free.
    char *result = nullptr;
    object_method(engine, gensym("execstring"), const_cast<char *>(code), &result);
    if (!result)
        return;
    if (receiver)
        object_method(console, gensym("sendtextresulttoreceiver"), patcher, other, result, receiver, s, reply);
    else if (reply)
        object_method(reply, gensym("replresult"), result);
    else
        object_post(engine, "%s", result);
    // The result text belongs to this function once it is filled in, so it is freed after the
    // chosen route has used it.
    sysmem_freeptr(result);
}

// The deferred half: the seven atoms "repl" packed.
void scriptrepl_deferred(t_scriptrepl *x, t_symbol *, short ac, t_atom *av)
{
    // The atoms are read by position, so their order must stay the same as in scriptrepl_repl.
    if (ac < 7)
        return;
    auto *text = static_cast<t_string *>(atom_getobj(av));
    scriptrepl_evaluate(x, static_cast<t_object *>(atom_getobj(av + 1)), static_cast<t_object *>(atom_getobj(av + 2)),
                        static_cast<t_object *>(atom_getobj(av + 3)), text ? string_getptr(text) : "",
                        static_cast<t_object *>(atom_getobj(av + 4)), atom_getsym(av + 5),
                        static_cast<t_object *>(atom_getobj(av + 6)));
    // The string object was made for this trip alone. It goes only now because `text` inside the
    // evaluation points into it.
    if (text)
        object_free(text);
}

void scriptrepl_repl(t_scriptrepl *x, t_object *, t_symbol *, t_object *patcher, t_object *other, t_object *console,
                     const char *text, long, t_atom *, t_object *receiver, t_symbol *s, t_object *reply)
{
    if (systhread_ismainthread()) {
        scriptrepl_evaluate(x, patcher, other, console, text, receiver, s, reply);
        return;
    }
    t_atom av[7];
    // An atom cannot hold a plain C string, so the text travels as a string object that
    // scriptrepl_deferred frees.
    atom_setobj(av, string_new(text ? text : ""));
    atom_setobj(av + 1, patcher);
    atom_setobj(av + 2, other);
    atom_setobj(av + 3, console);
    atom_setobj(av + 4, receiver);
    atom_setsym(av + 5, s ? s : gensym(""));
    atom_setobj(av + 6, reply);
    defer(x, as_method(scriptrepl_deferred), gensym(""), 7, av);
}

// The next command for this patcher makes a new engine; a patcher without an entry changes
// nothing.
void scriptrepl_freerepl(t_scriptrepl *x, t_object *patcher)
{
    x->engines->erase(patcher);
}

// A caller may pass null for the answers it does not want.
void scriptrepl_getshortcutinfo(t_scriptrepl *, t_symbol *data, t_symbol **name, t_symbol **icon, t_symbol **label,
                                long *fixed)
{
    if (name)
        *name = data;
    if (icon)
        *icon = gensym("");
    if (label)
        *label = gensym("Evaluate Javascript");
    if (fixed)
        *fixed = 0;
}

void *scriptrepl_new()
{
    auto *x = static_cast<t_scriptrepl *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Set before the map is made, because object_free on the failure path runs scriptrepl_free,
    // which reads it.
    x->global = nullptr;
    x->engines = new (std::nothrow) std::unordered_map<t_object *, t_object *>;
    if (!x->engines) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void scriptrepl_free(t_scriptrepl *x)
{
    delete x->engines;
    x->engines = nullptr;
    if (x->global)
        object_free(x->global);
    x->global = nullptr;
    // From here on scriptrepl_instance gives null instead of a dead pointer.
    if (s_instance == x)
        s_instance = nullptr;
}

} // namespace

void scriptrepl_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("scriptrepl", as_method(scriptrepl_new), as_method(scriptrepl_free),
                           sizeof(t_scriptrepl), nullptr, 0);
    class_addmethod(c, as_method(scriptrepl_repl), "repl", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(scriptrepl_freerepl), "freerepl", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(scriptrepl_getshortcutinfo), "getshortcutinfo", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    // Must be set before object_new below, since scriptrepl_new allocates from s_class.
    s_class = c;
    s_instance = static_cast<t_scriptrepl *>(object_new(gensym("nobox"), gensym("scriptrepl")));
    if (!s_instance)
        return;
    if (auto *targets = static_cast<t_hashtab *>(gensym("##repler_globaltargets##")->s_thing))
        hashtab_store(targets, gensym("js"), &s_instance->ob);
}

t_object *scriptrepl_instance()
{
    return s_instance ? &s_instance->ob : nullptr;
}
