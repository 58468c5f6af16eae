// The string box and its wrapper class: a named text that boxes of one
// name share, set from any message and sent on by name.
#include "objects/data/string_box.h"
#include "objects/data/value_kind.h"
#include "objects/data/wrappers.h"
#include "zov/dataobj.h"

#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/charset.h"
#include "zov/class.h"
#include "zov/inlet.h"
#include "zov/json.h"
#include "zov/obex.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"

#include "core/object/messages/outlet_atoms.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace dataobj;

namespace {

// name and value change together in string_setname. The object holds one reference on value, given
// back when the name changes or the object is freed. Outlets and proxy are created for the box
// class only.
struct t_stringobj {
    t_object ob;
    t_string *value;
    t_symbol *name;
    void *atoms_outlet;
    void *string_outlet;
    void *proxy;
};

t_class *s_string_class;
t_class *s_stringwrap_class;

void changed(t_stringobj *x)
{
    // The length attribute is computed from the text, so an edit of the text is reported as a
    // change of "length".
    touch_and_notify(&x->ob, "length", nullptr);
}

// Sends the name, not the text: a receiver looks the shared string up by it.
void send_string(t_stringobj *x)
{
    if (x->string_outlet && x->value)
        outlet_string(x->string_outlet, x->name);
}

// Joins the string already registered under the name, or registers a new empty one. A missing,
// empty or non-symbol argument gets a unique name, so such a box shares its text with no other at
// first.
t_zov_err string_setname(t_stringobj *x, void *, long ac, t_atom *av)
{
    t_symbol *name = ac > 0 && av && av[0].a_type == ATOM_SYMBOL ? av[0].a_w.w_sym : nullptr;
    if (!name || name == gensym(""))
        name = symbol_unique();
    // Setting the current name again keeps the string and its text and raises no notification.
    if (name == x->name && x->value)
        return ERR_NONE;
    t_string *value = stringobj_findregistered_retain(name);
    if (!value) {
        t_symbol *n = name;
        value = reinterpret_cast<t_string *>(stringobj_register(&string_new_lock("")->s_obj, &n));
    }
    t_string *old = x->value;
    // The new string is held and stored before the old one is released, so value does not point to
    // a released string at any moment.
    x->value = value;
    x->name = name;
    if (old)
        stringobj_release(old);
    changed(x);
    return ERR_NONE;
}

t_zov_err string_getlength(t_stringobj *x, void *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    long n = 0;
    if (x->value) {
        // Other boxes of the same name may edit this string, so its text is counted under the read
        // lock. Without a string the length is 0.
        string_rdlock(x->value);
        n = charset_utf8_count(string_getptr(x->value), nullptr);
        string_rdunlock(x->value);
    }
    atom_setlong(*av, n);
    *ac = 1;
    return ERR_NONE;
}

// Replaces the text for every box sharing the string. Null text counts as empty.
t_zov_err string_stringproc(t_stringobj *x, const char *text)
{
    if (!x->value)
        return ERR_FAILED;
    string_replace(x->value, text ? text : "");
    changed(x);
    // Only the box sends, and only for its left inlet; text arriving at the second inlet is stored
    // silently.
    if (object_class(x) == s_string_class && proxy_getinlet(&x->ob) == 0)
        send_string(x);
    return ERR_NONE;
}

std::string atoms_text(long ac, t_atom *av)
{
    // Works on a copy, because the loop below overwrites atoms the caller still owns. With no
    // atoms or a null av the range is empty and the result is "".
    std::vector<t_atom> atoms(av, av + (ac > 0 && av ? ac : 0));
    for (t_atom &a : atoms) {
        const char *t = text_of(&a);
        // The word "emptystring" stands for no text, so it is swapped for the shared empty string
        // rather than written out as a word.
        if (t && std::strcmp(t, "emptystring") == 0)
            atom_setobj(&a, stringobj_emptystring());
    }
    long size = 0;
    char *text = nullptr;
    // The zero size and null pointer leave the buffer to atom_gettext; it is freed below once its
    // text has been copied.
    if (!atoms.empty())
        atom_gettext(static_cast<long>(atoms.size()), atoms.data(), &size, &text, 386);
    std::string out = text ? text : "";
    sysmem_freeptr(text);
    return out;
}

void string_bang(t_stringobj *x)
{
    send_string(x);
}

// Puts the new text in front without a separator: "hel" before "lo" gives "hello". Empty input
// changes nothing and raises no notification.
void strbox_prepend(t_stringobj *x, t_symbol *, long ac, t_atom *av)
{
    std::string add = atoms_text(ac, av);
    if (add.empty() || !x->value)
        return;
    // Reading the old text and storing the joined one happen under a single write lock, so an edit
    // through another box cannot slip in between and be lost. That is why the variant without its
    // own lock is used for the replacement.
    string_wrlock(x->value);
    std::string joined = add + (x->value->s_text ? x->value->s_text : "");
    string_replace_nolock(x->value, joined.c_str());
    // Unlock before notifying, so that code reacting to the change does not run while the string
    // is locked.
    string_wrunlock(x->value);
    changed(x);
}

void strbox_append(t_stringobj *x, t_symbol *, long ac, t_atom *av)
{
    std::string add = atoms_text(ac, av);
    if (add.empty() || !x->value)
        return;
    string_append(x->value, add.c_str());
    changed(x);
}

void strbox_clear(t_stringobj *x)
{
    if (!x->value)
        return;
    string_clear(x->value);
    changed(x);
}

// Splits the text into atoms and sends them as one message.
void string_atoms(t_stringobj *x)
{
    if (!x->value || !x->atoms_outlet)
        return;
    // Parsing runs on a private copy, so the shared string can be edited meanwhile, and no lock of
    // this function is held during the output.
    char *copy = string_copycstr(x->value);
    if (!copy)
        return;
    std::vector<t_atom> atoms;
    std::vector<char> token(32768);
    char *p = copy;
    t_ptr_int at = 0;
    const auto end = static_cast<t_ptr_int>(std::strlen(copy));
    t_atom one;
    // Each pass moves p and at past one token and stores it in one, until the reader finds no
    // more.
    while (readatom_flags(token.data(), &p, &at, end, &one, 3))
        atoms.push_back(one);
    sysmem_freeptr(copy);
    // Empty or blank text sends nothing.
    if (!atoms.empty())
        dictobj_outlet_atoms_prefix_ext(x->atoms_outlet, nullptr, static_cast<long>(atoms.size()), atoms.data(), 0);
}

t_zov_err string_getvalueof(t_stringobj *x, long *ac, t_atom **av)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    // Hands out the shared string itself, so later edits show through it; wrap_get gives a clone
    // instead.
    atom_setobj(*av, x->value);
    *ac = 1;
    return ERR_NONE;
}

t_zov_err string_setvalueof(t_stringobj *x, long ac, t_atom *av)
{
    t_object *first = ac > 0 && av ? object_of(av) : nullptr;
    // A string object has its text copied into the shared string, is not kept itself, and the
    // result is sent on. Other input is treated as a list of atoms.
    if (kind_of(first) == kind::string && x->value) {
        string_replace(x->value, string_getptr(reinterpret_cast<t_string *>(first)) ?: "");
        changed(x);
        send_string(x);
        return ERR_NONE;
    }
    return stringobj_setatoms(&x->ob, nullptr, ac, av, ARRAYOBJ_KIND_LIST);
}

void string_assist(t_stringobj *, void *, long io, long index, char *s)
{
    // The order follows the outlet numbers, and stringobj_new creates its outlets to match.
    static const char *const inlets[] = {"messages in", "set string value, messages in"};
    static const char *const outlets[] = {"string out", "atoms out", "dumpout"};
    if (!s)
        return;
    if (io == 1 && index >= 0 && index < 2)
        std::snprintf(s, 512, "%s", inlets[index]);
    else if (io == 2 && index >= 0 && index < 3)
        std::snprintf(s, 512, "%s", outlets[index]);
}

void string_free(t_stringobj *x)
{
    if (x->proxy)
        object_free(x->proxy);
    if (x->value)
        stringobj_release(x->value);
    x->value = nullptr;
}

// Constructor of both classes; the name used for creation decides which one is allocated.
void *stringobj_new(t_symbol *s, long ac, t_atom *av)
{
    t_class *c = s == gensym("stringwrap") ? s_stringwrap_class : s_string_class;
    auto *x = static_cast<t_stringobj *>(object_alloc(c));
    if (!x)
        return nullptr;
    const long plain = attr_args_offset(ac, av);
    // Attributes go first, so that a name is in force before text is written. "string hello @name
    // foo" has one plain argument: the object joins "foo", then "hello" is stored there. The other
    // way round, "hello" would miss the string "foo".
    attr_args_process(x, ac, av);
    if (!x->value)
        string_setname(x, nullptr, 0, nullptr);
    // Without plain arguments the text already shared under the name stays untouched.
    if (plain > 0)
        stringobj_setatoms(&x->ob, nullptr, plain, av, ARRAYOBJ_KIND_LIST);
    if (c == s_string_class) {
        // Outlets are made from right to left: dumpout first, and the string outlet last, which
        // makes it outlet 0.
        void *dump = outlet_new(x, nullptr);
        object_obex_storeflags(x, _sym_dumpout, static_cast<t_object *>(dump), CONTAINER_FLAG_REF);
        x->atoms_outlet = outlet_new(x, nullptr);
        x->string_outlet = outlet_new(x, "string");
        x->proxy = proxy_new(x, 1, nullptr);
    }
    return x;
}

// ---- stringwrap ----

t_zov_err wrap_get(t_stringobj *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (!x->value)
        return ERR_FAILED;
    // A clone keeps the caller's edits away from the shared text.
    atom_setobj(rv, string_clone(x->value));
    return ERR_NONE;
}

t_zov_err wrap_set(t_stringobj *x, t_symbol *, long ac, t_atom *av, t_atom *)
{
    if (!x->value || ac < 1)
        return ERR_FAILED;
    return stringobj_setatoms(&x->ob, nullptr, ac, av, ARRAYOBJ_KIND_LIST);
}

// Fits a handler without a result to the signature with a result atom. It reports success even
// when the handler had nothing to do, and leaves the result atom alone.
template <void (*F)(t_stringobj *, t_symbol *, long, t_atom *)>
t_zov_err wrap_edit(t_stringobj *x, t_symbol *s, long ac, t_atom *av, t_atom *)
{
    F(x, s, ac, av);
    return ERR_NONE;
}

t_zov_err wrap_clear(t_stringobj *x, t_symbol *, long, t_atom *, t_atom *)
{
    strbox_clear(x);
    return ERR_NONE;
}

// Returns the text with JSON escapes but without the outer quotes: a"b is written as "a\"b" and
// comes back as a\"b. Without a string the result is empty.
t_zov_err wrap_stringify(t_stringobj *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    std::string out;
    if (t_jsonwriter *w = jsonwriter_new()) {
        t_atom a;
        atom_setobj(&a, x->value);
        t_handle h = nullptr;
        if (x->value && jsonwriter_writeatom(w, &a) == ERR_NONE && jsonwriter_getoutput(w, &h) == ERR_NONE && h &&
            *h)
            out = *h;
        object_free(w);
        // Line ends after the closing quote have to go first, or the test for the outer quotes
        // would miss it.
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        // The size test keeps a single quote character from counting as both the opening and the
        // closing one.
        if (out.size() >= 2 && out.front() == '"' && out.back() == '"')
            out = out.substr(1, out.size() - 2);
    }
    atom_setobj(rv, string_new(out.c_str()));
    return ERR_NONE;
}

// Stores the value of a JSON text, or the text itself when it is not exactly one usable value.
// Only the first argument is read, and no argument means an empty string.
t_zov_err wrap_parse(t_stringobj *x, t_symbol *, long ac, t_atom *av, t_atom *)
{
    if (!x->value)
        return ERR_FAILED;
    const char *given = ac > 0 ? text_of(av) : nullptr;
    std::string text = given ? given : "\"\"";
    // The brackets turn a bare value into an array of one: 5 becomes [5]. "1, 2" parses to two
    // elements and hello fails to parse, so both are stored as written.
    std::string json = "[" + text + "]";
    t_atom result;
    // Gives object_of a defined type to look at when the reader fails without writing a result.
    result.a_type = ATOM_NONE;
    t_jsonreader *r = jsonreader_new();
    t_zov_err err = r ? jsonreader_parse(r, json.c_str(), &result) : t_zov_err{ERR_FAILED};
    if (r)
        object_free(r);
    auto *parsed = reinterpret_cast<t_atomarray *>(object_of(&result));
    // The order matters: ac may be read only after the kind is known to be an array.
    if (err != ERR_NONE || kind_of(parsed) != kind::array || parsed->ac != 1) {
        string_replace(x->value, text.c_str());
    } else {
        t_atom &v = parsed->av[0];
        if (v.a_type == ATOM_LONG || v.a_type == ATOM_FLOAT || v.a_type == ATOM_SYMBOL)
            string_replace(x->value, atoms_text(1, &v).c_str());
        else if (kind_of(object_of(&v)) == kind::string)
            string_replace(x->value, string_getptr(reinterpret_cast<t_string *>(object_of(&v))) ?: "");
        else
            string_replace(x->value, text.c_str());
    }
    // v points into this array, so it can be freed only after the replacement above.
    if (parsed)
        object_free(parsed);
    changed(x);
    return ERR_NONE;
}

void add_value_methods(t_class *c)
{
    class_addmethod(c, as_method(string_stringproc), "stringproc", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("name", _sym_symbol, 0, nullptr, as_method(string_setname),
                                     offsetof(t_stringobj, name)));
    // Computed on request: there is no setter, and the flags refuse setting from outside.
    class_addattr(c, attribute_new("length", _sym_long, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET,
                                   as_method(string_getlength), nullptr));
}

void string_class_init()
{
    t_class *c = class_new("string", as_method(stringobj_new), as_method(string_free), sizeof(t_stringobj), nullptr,
                           ATOM_VARARGS, 0);
    stringobj_setupclass(c, 0, 0, 0x100000 | 0x200000);
    add_value_methods(c);
    class_addmethod(c, as_method(string_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(string_setvalueof), "setvalueof", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(string_bang), "bang", 0);
    class_addmethod(c, as_method(string_atoms), "atoms", 0);
    class_addmethod(c, as_method(strbox_clear), "clear", 0);
    class_addmethod(c, as_method(strbox_prepend), "prepend", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(strbox_append), "append", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(string_assist), "assist", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    // stringobj_new and string_stringproc compare against this pointer to tell the box from the
    // wrapper.
    s_string_class = c;
}

void stringwrap_class_init()
{
    t_class *c = class_new("stringwrap", as_method(stringobj_new), as_method(string_free), sizeof(t_stringobj),
                           nullptr, ATOM_VARARGS, 0);
    stringobj_setupclass(c, 0, 0, 0xff);
    c->c_flags |= 2;
    add_value_methods(c);
    class_addmethod(c, as_method(method_true), "atomex_constructor", ATOM_PRIVATE, 0);
    const struct {
        const char *name;
        method m;
        bool atomex;
    } methods[] = {
        {"get", as_method(wrap_get), true},
        {"set", as_method(wrap_set), true},
        {"prepend", as_method(wrap_edit<strbox_prepend>), true},
        {"append", as_method(wrap_edit<strbox_append>), true},
        {"parse", as_method(wrap_parse), true},
        {"clear", as_method(wrap_clear), false},
        {"stringify", as_method(wrap_stringify), false},
    };
    // Every entry is registered with a result atom, so a function added to the table must take
    // that last parameter. This is why the box's prepend and append pass through wrap_edit.
    for (const auto &m : methods) {
        if (m.atomex)
            addmethod_marked(c, m.m, m.name, ATOM_VARARGS_RESULT, "atomex", 1);
        else
            class_addmethod(c, m.m, m.name, ATOM_VARARGS_RESULT, 0);
    }
    class_register(_sym_nobox, c);
    s_stringwrap_class = c;
}

}

namespace dataobj {

// Gives the wrapped string without adding a reference, so the pointer is good only while something
// else holds the string. Null, another class, or a class not yet registered gives null.
t_object *stringwrap_value(t_object *o)
{
    return o && s_stringwrap_class && object_class(o) == s_stringwrap_class
               ? reinterpret_cast<t_object *>(reinterpret_cast<t_stringobj *>(o)->value)
               : nullptr;
}

}

extern "C" {

void stringobj_initclass(void)
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a nested or later call returns at once and registers nothing
    // twice.
    done = true;
    string_class_init();
    stringwrap_class_init();
    string_internals_init();
}


}
