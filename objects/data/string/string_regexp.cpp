// string.regexp: every match of a regular expression in the text at its
// left inlet, sent as the matched texts, their capture groups, their byte
// offsets and, with a substitution set, the text with each match replaced.
#include "objects/data/string/string_family.h"

#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/inlet.h"
#include "zov/outlet.h"
#include "zov/outlet_atoms.h"
#include "zov/sysmem.h"
#include "zov/zovpcre.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace dataobj::strings {

namespace {

// The substitution text that means "none".
constexpr const char *kNoSubstitution = "<none>";

// The pattern and substitution texts are kept here as well as in the wrapper, so the attribute
// getters can read them and they can be set while no wrapper exists. The three arrays live as long
// as the object and are refilled on each successful match. What goes out of an outlet is an
// array's registered name, so each array is paired with its name symbol.
struct t_regexp {
    t_object ob;
    t_zovpcre *expression;
    t_string *pattern;
    t_string *substitution;
    t_atomarray *captures;
    t_symbol *captures_name;
    t_atomarray *substrings;
    t_symbol *substrings_name;
    void *offsets_outlet;
    t_atomarray *offsets;
    t_symbol *offsets_name;
};

t_class *s_regexp;

// The name is unique to each array, so two objects never publish results under one name. It is
// passed on by address, and the pointer to keep is the one that arrayobj_register returns, not the
// array handed in.
t_atomarray *registered_array(t_symbol **name)
{
    *name = symbol_unique();
    return reinterpret_cast<t_atomarray *>(
        arrayobj_register(reinterpret_cast<t_object *>(atomarray_newflags(0, nullptr, 3)), name));
}

// Withdraws the name before giving up the array. Null is accepted, for an array that was never
// made.
void release_array(t_atomarray *a)
{
    if (!a)
        return;
    arrayobj_unregister(reinterpret_cast<t_object *>(a));
    arrayobj_release(a);
}

// Never returns null, so the results can go straight to strcmp, strlen or a std::string. The
// pointer belongs to the string object: use or copy it before that string changes.
const char *text_of(t_string *s)
{
    const char *t = s ? string_getptr(s) : nullptr;
    return t ? t : "";
}

// The stored substitution as the wrapper takes it: null for none.
const char *substitution_for_wrapper(t_regexp *x)
{
    // Only the exact marker counts as none. An empty text is still a substitution and is passed on
    // as "".
    const char *t = text_of(x->substitution);
    return std::strcmp(t, kNoSubstitution) == 0 ? nullptr : t;
}

// The object's mutex, held until the lock goes.
std::unique_lock<std::mutex> hold_mutex(t_object *x)
{
    // Without a mutex the returned lock owns nothing and its destructor does nothing, so callers
    // need no test of their own.
    std::mutex *m = object_mutex(x);
    return m ? std::unique_lock<std::mutex>(*m) : std::unique_lock<std::mutex>();
}

// Pattern and substitution change under the object's mutex, so that they
// never overlap a computation; before the wrapper exists they are only
// stored.
void regexp_re(t_regexp *x, long ac, t_atom *av)
{
    // The atoms are turned into text before the lock is taken, which keeps the locked part down to
    // the change itself.
    const std::string text = atoms_text(ac, av);
    auto hold = hold_mutex(&x->ob);
    string_replace(x->pattern, text.c_str());
    if (x->expression)
        zovpcre_set_regex(x->expression, text_of(x->pattern));
}

void regexp_substitute(t_regexp *x, long ac, t_atom *av)
{
    const std::string text = atoms_text(ac, av);
    auto hold = hold_mutex(&x->ob);
    string_replace(x->substitution, text.c_str());
    if (x->expression)
        zovpcre_set_substitution_string(x->expression, substitution_for_wrapper(x));
}

// The order matters: the strings must exist before the arguments and attributes are read, because
// the attribute setters write into them. The wrapper comes last and is built once from the final
// pattern.
void *regexp_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_regexp *>(object_alloc(s_regexp));
    if (!x)
        return nullptr;
    // Made first, so that it stays the rightmost outlet.
    x->offsets_outlet = outlet_new(x, nullptr);
    setup_object(&x->ob);
    x->captures = registered_array(&x->captures_name);
    x->substrings = registered_array(&x->substrings_name);
    x->offsets = registered_array(&x->offsets_name);
    x->pattern = string_new("");
    x->substitution = string_new(kNoSubstitution);
    // Counts the arguments that stand before the first attribute. With "abc x y @re foo" it is 3:
    // the pattern becomes "abc", the substitution is made from x and y, and attr_args_process then
    // replaces the pattern with "foo".
    const long plain = attr_args_offset(ac, av);
    if (plain > 0) {
        t_symbol *p = nullptr;
        atom_arg_getsym(&p, 0, plain, av);
        string_replace(x->pattern, p ? p->s_name : "");
    }
    if (plain > 1)
        string_replace(x->substitution, atoms_text(plain - 1, av + 1).c_str());
    attr_args_process(x, ac, av);
    x->expression = zovpcre_new(text_of(x->pattern), nullptr);
    // The wrapper is created from the pattern alone, so a stored substitution has to be handed
    // over separately.
    if (x->expression && substitution_for_wrapper(x))
        zovpcre_set_substitution_string(x->expression, substitution_for_wrapper(x));
    return x;
}

void regexp_free(t_regexp *x)
{
    release_array(x->captures);
    release_array(x->substrings);
    release_array(x->offsets);
    if (x->pattern)
        object_free(x->pattern);
    if (x->substitution)
        object_free(x->substitution);
    zovpcre_free(x->expression);
}

// Inlets 1 and 2 change the expression or the substitution and send nothing by themselves. Only
// text at the left inlet takes the default path of the string objects.
t_zov_err regexp_atomproc(t_regexp *x, long ac, t_atom *av, long)
{
    switch (proxy_getinlet(&x->ob)) {
    case 1:
        regexp_re(x, ac, av);
        return ERR_NONE;
    case 2:
        regexp_substitute(x, ac, av);
        return ERR_NONE;
    default:
        return stringobj_stringproc_default(&x->ob, atoms_text(ac, av).c_str());
    }
}

// Appends a's value to the array, an object as a clone: the results that
// held it are freed after the walk.
void append_owned(t_atomarray *to, const t_atom *a)
{
    t_atom copy = *a;
    if (t_object *o = object_of(a)) {
        t_object *clone = object_clone(o);
        // When the clone fails the result is dropped, since storing the original would leave a
        // pointer to an object that regexp_bang is about to free.
        if (!clone)
            return;
        atom_setobj(&copy, clone);
    }
    atomarray_appendatoms_nolock(to, 1, &copy);
}

// The matches' results, in order: a match's captures (an atom array) to
// the captures, each matched text to the substrings.
void process_results(t_regexp *x, t_atomarray *results)
{
    // Appends without locking, so the caller must hold the write locks of both arrays. Results of
    // the form array, string, array, string give two entries in captures and two in substrings.
    for (t_atom_long i = 0; i < results->ac; ++i) {
        const t_atom *a = results->av + i;
        t_object *o = object_of(a);
        append_owned(o && kind_of(o) == kind::array ? x->captures : x->substrings, a);
    }
}

// Turns the flat list of numbers into nested pairs: 0 3 5 8 becomes [0 3] [5 8]. Null pairs leave
// the array empty, and a last number without a partner is ignored. The caller must hold the write
// lock of offsets.
void set_offsets(t_regexp *x, t_atomarray *pairs)
{
    atomarray_dispose_nolock(x->offsets);
    for (t_atom_long i = 0; pairs && i + 1 < pairs->ac; i += 2) {
        t_atom pair[2];
        atom_setlong(pair, atom_getlong(pairs->av + i));
        atom_setlong(pair + 1, atom_getlong(pairs->av + i + 1));
        t_atomarray *nested = atomarray_newflags(2, pair, 3);
        if (!nested)
            continue;
        t_atom a;
        atom_setobj(&a, nested);
        atomarray_appendatoms_nolock(x->offsets, 1, &a);
    }
}

// Everything is computed inside the block under the object's lock, and the flags carry out of it
// what there is to send. Sending waits until the lock is gone, because a receiver may feed back
// into this object and the mutex cannot be taken twice by one thread.
void regexp_bang(t_regexp *x)
{
    bool matched = false, substituted = false, has_substrings = false, has_captures = false;
    {
        text_lock l(&x->ob);
        const std::string subject(l.text(0), l.length(0));
        t_atomarray *results = nullptr, *pairs = nullptr;
        t_string *replaced = nullptr;
        // A missing wrapper gives -1 and so takes the same path as a text without a match.
        const long r = x->expression ? zovpcre_execute_string_offsets(x->expression, subject.c_str(), &results,
                                                                      &replaced, &pairs)
                                     : -1;
        // The three arrays keep their former contents on this path and are not sent. Objects that
        // the call returned anyway are released here.
        if (r != 0 || !results) {
            set_text(l.out(3), subject.data(), subject.size());
            if (results)
                object_free(results);
            if (replaced)
                object_free(replaced);
        } else {
            matched = true;
            // All three stay locked until the refill is complete, so a reader that locks one of
            // them never sees it half filled. They are unlocked in reverse order.
            atomarray_wrlock(x->captures);
            atomarray_wrlock(x->substrings);
            atomarray_wrlock(x->offsets);
            atomarray_dispose_nolock(x->captures);
            atomarray_dispose_nolock(x->substrings);
            process_results(x, results);
            if (replaced) {
                const char *t = text_of(replaced);
                set_text(l.out(0), t, std::strlen(t));
                object_free(replaced);
                substituted = true;
            }
            set_offsets(x, pairs);
            // Read while the locks are still held; the sending code below uses the flags instead
            // of looking at the arrays again.
            has_substrings = x->substrings->ac > 0;
            has_captures = x->captures->ac > 0;
            atomarray_wrunlock(x->offsets);
            atomarray_wrunlock(x->substrings);
            atomarray_wrunlock(x->captures);
            object_free(results);
        }
        // Both paths arrive here. set_offsets has copied the numbers, so nothing refers to this
        // array any more.
        if (pairs)
            object_free(pairs);
    }
    if (!matched) {
        stringobj_outlet_send(&x->ob, 3);
        return;
    }
    // Outlets fire from right to left, as is usual on this platform, so the offsets and lists have
    // arrived before the substituted text goes out at the left. Without a substitution the left
    // outlet stays silent.
    outlet_array(x->offsets_outlet, x->offsets_name);
    if (has_substrings)
        outlet_array(outlet_nth(x, 2), x->substrings_name);
    if (has_captures)
        outlet_array(outlet_nth(x, 1), x->captures_name);
    if (substituted)
        stringobj_outlet_send(&x->ob, 0);
}

// One symbol, the text as it was last set.
t_zov_err get_text(t_regexp *x, t_string *t_regexp::*field, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    // The text is copied under the lock and the symbol is made from the copy afterwards.
    std::string text;
    {
        auto hold = hold_mutex(&x->ob);
        text = text_of(x->*field);
    }
    atom_setsym(*av, gensym(text.c_str()));
    *ac = 1;
    return ERR_NONE;
}

t_zov_err regexp_getre(t_regexp *x, void *, long *ac, t_atom **av)
{
    return get_text(x, &t_regexp::pattern, ac, av);
}

// Shares the inlet's path, so it takes the same lock. It also works during regexp_new, when there
// is no wrapper to update yet.
t_zov_err regexp_setre(t_regexp *x, void *, long ac, t_atom *av)
{
    regexp_re(x, ac, av);
    return ERR_NONE;
}

t_zov_err regexp_getsubstitute(t_regexp *x, void *, long *ac, t_atom **av)
{
    return get_text(x, &t_regexp::substitution, ac, av);
}

t_zov_err regexp_setsubstitute(t_regexp *x, void *, long ac, t_atom *av)
{
    regexp_substitute(x, ac, av);
    return ERR_NONE;
}

}

// The wrapper library is set up before the class exists, and so before any object can ask for an
// expression. The 4 counts the outlets that setup_object makes; the fifth assistance text belongs
// to the offsets outlet that regexp_new adds.
void regexp_init()
{
    zovpcre_init();
    s_regexp = begin_class("string.regexp", as_method(regexp_new), as_method(regexp_free), sizeof(t_regexp), 3, 4,
                           as_method(regexp_bang), {"string in", "re (regular expression) in", "substitute in"},
                           {"substituted result (string)", "capture groups (array)", "substrings (array)",
                            "unmatched (string)", "substring offsets (array)"});
    class_addmethod(s_regexp, as_method(regexp_atomproc), "atomproc", ATOM_PRIVATE, 0);
    // Both attributes go through methods rather than field offsets, because the values live in
    // string objects and a change must also reach the wrapper.
    class_addattr(s_regexp,
                  attribute_new("re", _sym_symbol, 0, as_method(regexp_getre), as_method(regexp_setre)));
    class_addattr(s_regexp, attribute_new("substitute", _sym_symbol, 0, as_method(regexp_getsubstitute),
                                          as_method(regexp_setsubstitute)));
    finish(s_regexp);
}

}
