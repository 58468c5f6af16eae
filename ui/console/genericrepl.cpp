/*
 * Turns a line of text into a message. genericrepl_exec parses the line, and find_target resolves
 * its first word through the caller or the global table, then a "::" path, then the symbol's own
 * binding. A target with a "repl" method gets the whole line; otherwise
 * genericrepl_sendreplmessage sends it the remaining words or, when there is a receiver, may read
 * a value from it and send that on. A "<" right after the target's name runs the rest of the line
 * with that target as receiver, so the two functions call each other.
 */
#include "ui/console/genericrepl.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <string>

namespace {

// ob has to stay first: the pointer from object_alloc is used both as a t_object and as this
// struct.
struct t_genericrepl {
    t_object ob;
};

// Null until genericrepl_initclass has run, which also makes it the guard against registering
// twice.
t_class *s_genericrepl_class = nullptr;

// Box-name parts fit a name buffer of 1,024 bytes; a longer one names nothing.
constexpr size_t k_name_bytes = 1024;

using repl_method = void (*)(void *, t_object *, t_symbol *, t_object *, t_object *, t_object *, const char *, long,
                             t_atom *, t_object *, t_symbol *, t_object *);

t_object *global_target(t_symbol *name)
{
    auto *table = static_cast<t_hashtab *>(gensym("##repler_globaltargets##")->s_thing);
    void *found = nullptr;
    if (table && name && hashtab_lookup(table, name, &found) == 0)
        return static_cast<t_object *>(found);
    return nullptr;
}

// Caller first, then the global table (the part before the first "." before the whole name).
t_object *find_target(t_object *patcher, t_object *caller, t_symbol *name, t_symbol **attr)
{
    t_object *target = nullptr;
    // A caller replaces the global table altogether: when it knows no such target, only the path
    // and the symbol's binding are still tried.
    if (caller) {
        target = static_cast<t_object *>(object_method(caller, gensym("target"), name));
    } else {
        const char *dot = std::strchr(name->s_name, '.');
        if (dot)
            target = global_target(gensym(std::string(name->s_name, dot).c_str()));
        if (!target)
            target = global_target(name);
    }
    // Only this step can fill attr; for a target found earlier it keeps the null that
    // genericrepl_exec gave it.
    if (!target && patcher && std::strncmp(name->s_name, "::", 2) == 0)
        target = genericrepl_targetfrompath(patcher, name->s_name, attr);
    if (!target && name->s_thing)
        target = static_cast<t_object *>(name->s_thing);
    return target;
}

t_symbol *number_selector(long n, const t_atom *av)
{
    if (n >= 2)
        return gensym("list");
    return atom_gettype(av) == ATOM_FLOAT ? gensym("float") : gensym("int");
}

// av holds the words after the target's name. A receiver turns the call into a read of target when
// attr is set, when there are no words, or when the single word is a symbol; anything else is sent
// to target as a message. text is the complete line, needed only to find what follows "<", and may
// be null.
t_zov_err genericrepl_sendreplmessage(t_object *x, t_object *target, t_object *patcher, t_object *caller,
                                      const char *text, t_symbol *attr, long ac, t_atom *av, t_object *receiver,
                                      t_object *reply)
{
    t_symbol *selector = nullptr;
    bool single_symbol = false;
    if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL) {
        t_symbol *s = atom_getsym(av);
        if (text && s == gensym("<")) {
            // In "foo < bar size", " bar size" runs with foo as receiver; if bar's size is 12, foo
            // is sent "int 12".
            const char *rest = std::strchr(text, '<');
            genericrepl_exec(x, patcher, caller, rest ? rest + 1 : "", target, attr, reply);
            return 0;
        }
        selector = s;
        single_symbol = ac == 1;
        ++av;
        --ac;
    } else if (ac > 0) {
        // "::box::size 5" has no symbol leading its words, so the attribute becomes the selector
        // and the box is sent "size 5".
        selector = target && attr ? attr : number_selector(ac, av);
    }
    const bool none = !selector && ac == 0;
    if (receiver && (attr || none || single_symbol)) {
        t_symbol *reading = attr ? attr : single_symbol ? selector : nullptr;
        long vc = 0;
        t_atom *vv = nullptr;
        // With no words, an unreadable attribute falls back on the target's own value. A lone word
        // has no such fallback: if it names no readable attribute, nothing is sent.
        if (reading && object_attr_usercanget(target, reading))
            object_attr_getvalueof(target, reading, &vc, &vv);
        else if (none && zgetfn(target, gensym("getvalueof")))
            object_getvalueof(target, &vc, &vv);
        if (vc > 0 && vv) {
            t_symbol *s = nullptr;
            t_atom *args = vv;
            long n = vc;
            // A value that starts with a symbol is already a message: red 1 goes out as "red" with
            // 1. Numbers take the attribute's name, so 12 read through "::box::size" arrives as
            // "size 12".
            if (atom_gettype(vv) == ATOM_SYMBOL) {
                s = atom_getsym(vv);
                ++args;
                --n;
            } else {
                s = attr ? attr : number_selector(vc, vv);
            }
            object_method_typed(receiver, s, n, args, nullptr);
        }
        sysmem_freeptr(vv);
        return 0;
    }
    if (selector)
        return object_method_typed(target, selector, ac, av, nullptr);
    return 0;
}

void genericrepl_exec_message(t_genericrepl *x, t_object *patcher, t_object *caller, const char *text,
                              t_object *receiver, t_symbol *attr, t_object *reply)
{
    genericrepl_exec(&x->ob, patcher, caller, text, receiver, attr, reply);
}

// Parses text and sends it to receiver, which takes the target's place in the call. The null text
// keeps a leading "<" an ordinary word, and the null receiver makes the call send instead of read.
void genericrepl_sendtextresulttoreceiver(t_genericrepl *x, t_object *patcher, t_object *caller, const char *text,
                                          t_object *receiver, t_symbol *attr, t_object *reply)
{
    if (!receiver)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text ? text : "");
    genericrepl_sendreplmessage(&x->ob, receiver, patcher, caller, nullptr, attr, ac, av, nullptr, reply);
    sysmem_freeptr(av);
}

}

// "::osc.left::size" gives the box name "osc.left" and the attribute "size"; if no box has that
// name, "osc" is tried. "::osc::" leaves the attribute null, as nothing follows the separator.
t_object *genericrepl_targetfrompath(t_object *patcher, const char *name, t_symbol **attr)
{
    if (attr)
        *attr = nullptr;
    if (!patcher || !name || std::strncmp(name, "::", 2) != 0)
        return nullptr;
    const char *start = name + 2;
    const char *sep = std::strstr(start, "::");
    const std::string box(start, sep ? static_cast<size_t>(sep - start) : std::strlen(start));
    if (box.size() >= k_name_bytes)
        return nullptr;
    if (sep && attr && sep[2])
        *attr = gensym(sep + 2);
    // A box scripted with the whole name wins over one with the part before its ".".
    t_object *found = jpatcher_getnamedbox(patcher, gensym(box.c_str()));
    if (!found) {
        const size_t dot = box.find('.');
        if (dot != std::string::npos)
            found = jpatcher_getnamedbox(patcher, gensym(box.substr(0, dot).c_str()));
    }
    return found ? jbox_get_object(found) : nullptr;
}

// The line must start with a symbol; one such as "5 6", or one naming no target, does nothing. The
// atoms belong to this function and are freed after the target has been called, since av and av +
// 1 point into the same array.
void genericrepl_exec(t_object *x, t_object *patcher, t_object *caller, const char *text, t_object *receiver,
                      t_symbol *attr, t_object *reply)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text ? text : "");
    if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL) {
        sysmem_freeptr(av);
        return;
    }
    t_symbol *name = atom_getsym(av);
    t_symbol *pathattr = nullptr;
    t_object *target = find_target(patcher, caller, name, &pathattr);
    if (target) {
        // The direct lookup answers a do-nothing method for any name: ask first.
        method m = zgetfn(target, gensym("repl")) ? object_method_direct_getmethod(target, gensym("repl")) : nullptr;
        if (m) {
            // The method is called on the object this lookup answers, which need not be target
            // itself; target follows as an argument.
            void *owner = object_method_direct_getobject(target, gensym("repl"));
            fn_cast<repl_method>(m)(owner, target, name, patcher, caller, x, text, ac, av, receiver, attr, reply);
        } else {
            // The target's name is dropped from the atoms but stays in text. The attribute passed
            // on is the one from the path, not the caller's attr, which only a "repl" method
            // receives.
            genericrepl_sendreplmessage(x, target, patcher, caller, text, pathattr, ac - 1, av + 1, receiver, reply);
        }
    }
    sysmem_freeptr(av);
}

extern "C" {

void genericrepl_initclass(void)
{
    if (s_genericrepl_class)
        return;
    t_class *c = class_new("genericrepl", nullptr, nullptr, sizeof(t_genericrepl), nullptr, 0);
    class_addmethod(c, fn_cast<method>(genericrepl_exec_message), "exec", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(genericrepl_sendtextresulttoreceiver), "sendtextresulttoreceiver",
                    ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    s_genericrepl_class = c;
    gensym("##genericrepl##")->s_thing = object_alloc(c);
    // A table already bound to the symbol is kept, so targets entered before this call survive.
    t_symbol *targets = gensym("##repler_globaltargets##");
    if (!targets->s_thing)
        targets->s_thing = hashtab_new(0);
}

}
