// Placeholders for missing objects: "jbogus" stands in an object box for a
// class that could not be made, "juibogus" is an interface box of an unknown
// class that keeps its whole saved dictionary. Both swallow every message
// and grow inlets and outlets as saved cords ask for them.
#include "patcher/boxes/jbogus.h"

#include "core/object/messages/dispatch.h"
#include "patcher/boxes/jbox_internal.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstddef>
#include <cstring>

struct t_juibogus {
    t_jbox box;
    t_symbol *realclass;
    t_dictionary *saved; // the clone of the box dictionary, owned
};

namespace {

constexpr size_t kBoxNameLimit = 255;
constexpr long kBogusFlags = 0x4B; // drawfirstin, no outline, growboth (and bit 3)

t_class *s_jbogus_class = nullptr;
t_class *s_juibogus_class = nullptr;

// A cord of a document may name any port of a placeholder; past the limit
// the port is not made (the cord is then dropped).
bool port_refused(t_jbox *box, long n, const char *kind)
{
    // Ports count from 0, so 0 to 1023 pass. For n = 1024 the message says 1025, counting from one
    // as a user would.
    if (n >= 0 && n < kJbogusPortLimit)
        return false;
    object_error(&box->b_ob, "placeholder %s %ld past the limit of %ld: patchcord left out", kind, n + 1,
                 kJbogusPortLimit);
    return true;
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

long jbogus_donothing()
{
    return 0;
}

void *jbogus_new()
{
    auto *x = static_cast<t_object *>(object_alloc(s_jbogus_class));
    if (!x)
        return nullptr;
    // A failed constructor leaves its markers on the new-object receiver.
    auto *receiver = static_cast<t_object *>(sym("#N")->s_thing);
    // The receiver may be gone by now, so its validity is tested before its markers are read.
    if (receiver && object_valid(receiver)) {
        struct marker {
            const char *key;
            const char *text;
        } markers[] = {{"badarguments", "bad arguments creating object"},
                       {"missingarguments", "missing required arguments creating object"}};
        for (const marker &m : markers) {
            t_atom_long set = 0;
            if (object_obex_lookuplong(receiver, sym(m.key), &set) == ERR_NONE && set) {
                object_error(x, "%s", m.text);
                // Cleared once reported, otherwise the next placeholder made for the same receiver
                // would report the same failure again.
                object_obex_storelong(receiver, sym(m.key), 0);
            }
        }
    }
    return x;
}

void jbogus_postname(t_object *x, t_symbol **out)
{
    // One byte more than the limit, for the terminator jbogus_getboxname writes.
    char name[kBoxNameLimit + 1];
    jbogus_getboxname(x, name);
    if (out)
        *out = sym(name);
}

void juibogus_helpname(t_juibogus *x, char *out)
{
    if (out)
        std::strcpy(out, x->realclass ? x->realclass->s_name : "");
}

void juibogus_postname(t_juibogus *x, t_symbol **out)
{
    // Answers the class that was asked for, so the box goes by the name in the document and not by
    // "juibogus".
    if (out)
        *out = x->realclass ? x->realclass : sym("");
}

void juibogus_free(t_juibogus *x)
{
    jbox_free(&x->box);
    if (x->saved)
        object_free(x->saved);
}

void *juibogus_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_juibogus *>(object_alloc(s_juibogus_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->box, kBogusFlags, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // Has to follow jbox_new, which clears the box fields. Pointing at itself makes the box its
    // own target, so jbogus_makeinlet and jbogus_makeoutlet add ports to the box, and jbox_free
    // does not treat them as borrowed.
    x->box.b_firstin = &x->box.b_ob;
    // A copy is kept because d belongs to the caller.
    x->saved = dictionary_clone(d);
    long n = 0;
    t_symbol **keys = nullptr;
    if (x->saved && dictionary_getkeys(x->saved, &n, &keys) == ERR_NONE) {
        for (long i = 0; i < n; ++i) {
            t_symbol *key = keys[i];
            // Left out are the two keys that describe the construction and the keys the class
            // already has an attribute for; those must not be shadowed by an untyped one.
            if (key == sym("arguments") || key == sym("#P") || object_attr_get(x, key))
                continue;
            // The attribute is typed as atom because nothing is known about the value: a number, a
            // symbol or a list fits equally. Its value is filled in from the saved dictionary, and
            // "save" makes it part of the next save.
            if (object_addattr_atoms(x, key->s_name, _sym_atom, 0, 0, nullptr) != ERR_NONE)
                continue;
            dictionary_getattribute(x->saved, key, key, &x->box.b_ob);
            object_attr_addattr_parse(x, key, "save", _sym_char, 0, "1");
            object_attr_addattr_parse(x, key, "bogus", _sym_char, 0, "1");
        }
        dictionary_freekeys(x->saved, n, keys);
    }
    // Runs after the loop, so the attributes just added exist when the whole dictionary is
    // applied.
    if (x->saved)
        attr_dictionary_process(x, x->saved);
    jbox_ready(&x->box);
    return x;
}

void add_silent_methods(t_class *c)
{
    // The argument type follows the name: none for "bang", a long for "int", a float for "float".
    // "anything" below takes every message without a method of its own, so none is reported as
    // unknown.
    for (const char *name : {"int", "float", "bang"})
        class_addmethod(c, fn_cast<method>(jbogus_donothing), name, std::strcmp(name, "bang") == 0 ? 0 :
                                                                     std::strcmp(name, "int") == 0 ? ATOM_LONG
                                                                                                   : ATOM_FLOAT,
                        0);
    class_addmethod(c, fn_cast<method>(jbogus_donothing), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jbogus_donothing), "anything", ATOM_VARARGS, 0);
}

}

extern "C" {

void jbogus_initclass(void)
{
    // A second call does nothing, so the classes are registered once.
    if (s_jbogus_class)
        return;
    t_class *c = class_new("jbogus", fn_cast<method>(jbogus_new), nullptr, sizeof(t_object), nullptr, 0);
    c->c_noinlet = 1;
    add_silent_methods(c);
    class_addmethod(c, fn_cast<method>(jbogus_helpname), "helpname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbogus_postname), "postname", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_jbogus_class = c;

    t_class *u = class_new("juibogus", fn_cast<method>(juibogus_new), fn_cast<method>(juibogus_free),
                           sizeof(t_juibogus), nullptr, ATOM_VARARGS, 0);
    // With this flag jbox_new expects one dictionary holding the patcher under "#P", and refuses
    // the box without a live patcher there.
    u->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    u->c_noinlet = 1;
    jbox_initclass(u, 0);
    add_silent_methods(u);
    class_addmethod(u, fn_cast<method>(jbogus_donothing), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(u, fn_cast<method>(juibogus_postname), "postname", ATOM_PRIVATE, 0);
    class_addmethod(u, fn_cast<method>(juibogus_helpname), "helpname", ATOM_PRIVATE, 0);
    class_addattr(u, attr_offset_new("realclass", _sym_symbol, 0, nullptr, nullptr, offsetof(t_juibogus, realclass)));
    run_class_registration(u);
    class_register(_sym_box, u);
    s_juibogus_class = u;
}

void jbogus_getboxname(t_object *x, char *out)
{
    // The fallback is written first, so each early return below leaves a usable name in out.
    std::strcpy(out, "jbogus");
    t_object *box = nullptr;
    object_obex_lookup(x, sym("#B"), &box);
    t_object *field = box ? object_attr_getobj(box, _sym_textfield) : nullptr;
    auto *text = field ? static_cast<const char *>(object_method(field, sym("getptr"))) : nullptr;
    if (!text)
        return;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    // Takes the first word, at most 255 bytes, so that with the terminator it fits the 256 bytes
    // callers provide. The text "  foo~ 1 2" gives "foo~".
    size_t n = 0;
    while (n < kBoxNameLimit && text[n] && text[n] != ' ' && text[n] != '\t' && text[n] != '\n' && text[n] != '\r')
        ++n;
    if (n == 0)
        return;
    std::memcpy(out, text, n);
    out[n] = 0;
}

void jbogus_helpname(t_object *x, char *out)
{
    char name[kBoxNameLimit + 1];
    jbogus_getboxname(x, name);
    char help[256] = {0};
    // An empty help name counts as none, and the box name is used.
    if (nametab_helpname(help, sym(name)) && help[0])
        std::strcpy(out, help);
    else
        std::strcpy(out, name);
}

void *jbogus_makeinlet(t_jbox *box, long n)
{
    if (port_refused(box, n, "inlet"))
        return nullptr;
    t_object *o = jbox_target(box);
    // Unless the class is marked c_noinlet, one inlet is left out of the count. Both placeholder
    // classes are marked, so with one inlet present a cord to n = 2 adds two more.
    long have = inlet_count(o) - (object_class(o)->c_noinlet ? 0 : 1);
    for (; have < n + 1; ++have)
        inlet_append(o, o, nullptr, nullptr);
    jbox_io(box);
    return jbox_getinlet(box, n);
}

void *jbogus_makeoutlet(t_jbox *box, long n)
{
    if (port_refused(box, n, "outlet"))
        return nullptr;
    t_object *o = jbox_target(box);
    // A failed append ends the loop; counting on would assume outlets that were not made.
    for (long have = outlet_count(o); have < n + 1; ++have)
        if (!outlet_append(o, nullptr, nullptr))
            break;
    jbox_io(box);
    return outlet_nth(o, n);
}

}
