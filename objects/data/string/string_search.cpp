// The string search, comparison and splitting objects: toarray/tolist,
// indexof, compare/change, replace/replaceall, startswith/endswith/contains,
// passcmp, and array.join.
#include "objects/data/string/string_family.h"

#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/inlet.h"
#include "zov/outlet.h"
#include "zov/outlet_atoms.h"
#include "zov/registration.h"
#include "zov/tokenizer.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace dataobj::strings {

namespace {

// Serves the classes here whose objects hold no resources of their own to release.
void plain_free(t_object *) {}

// Fills an inlet's text from creation arguments without causing output. An inlet that has no text
// slot is skipped.
void store_inlet(t_object *x, long n, const std::string &text)
{
    if (t_string *s = stringobj_inlet_value(x, n))
        string_replace(s, text.c_str());
}

// ---- toarray, tolist ----

struct t_toarray {
    t_object ob;
    void *outlet;
    // A registered array for string.toarray, a private one for string.tolist.
    t_atomarray *result;
    // Stays null for string.tolist; toarray_free tells from it how the array must be released.
    t_symbol *result_name;
    // When set, the whole text is passed on as one piece. Clear sets it, and a text at the
    // separator inlet resets it.
    char nosplit;
    char list;
};

t_class *s_toarray;

void *toarray_new(t_symbol *s, long ac, t_atom *av)
{
    auto *x = static_cast<t_toarray *>(object_alloc(s_toarray));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->outlet = outlet_new(x, nullptr);
    // Both names create the same class, so the name that was typed decides the form of the output.
    x->list = s == gensym("string.tolist");
    x->result = atomarray_newflags(0, nullptr, 3);
    if (!x->list) {
        x->result_name = symbol_unique();
        x->result = reinterpret_cast<t_atomarray *>(
            arrayobj_register(reinterpret_cast<t_object *>(x->result), &x->result_name));
    }
    // Without arguments the text is cut at spaces. The word "emptystring" stands for an empty
    // separator, which cuts the text into its characters.
    std::string sep = ac > 0 ? atoms_text(ac, av) : " ";
    store_inlet(&x->ob, 1, sep == "emptystring" ? "" : sep);
    return x;
}

// A registered array must be unregistered and released, while a private one is simply freed.
void toarray_free(t_toarray *x)
{
    if (!x->result)
        return;
    if (x->result_name) {
        arrayobj_unregister(reinterpret_cast<t_object *>(x->result));
        arrayobj_release(x->result);
    } else {
        object_free(x->result);
    }
}

// A text at the separator inlet, even an empty one, switches splitting back on after a clear.
t_zov_err toarray_atomproc(t_toarray *x, long ac, t_atom *av, long)
{
    if (proxy_getinlet(&x->ob) == 1)
        x->nosplit = 0;
    return stringobj_stringproc_default(&x->ob, atoms_text(ac, av).c_str());
}

// A cleared separator and an empty one both leave an empty text, yet the first means no splitting
// and the second means splitting into characters. The flag is what tells them apart.
void toarray_clear(t_toarray *x)
{
    text_lock l(&x->ob);
    // text_lock already holds this string's lock, hence the variant that does not lock.
    if (l.in(1))
        string_clear_nolock(l.in(1));
    x->nosplit = 1;
}

// The pieces of text cut at sep (characters for an empty sep).
std::vector<std::string> cut(const std::string &text, const std::string &sep, bool nosplit)
{
    std::vector<std::string> pieces;
    // Gives exactly one piece, even for an empty text.
    if (nosplit) {
        pieces.push_back(text);
        return pieces;
    }
    const size_t len = text.size();
    if (sep.empty()) {
        for (size_t i = 0; i < len;) {
            const size_t k = char_at(text.data(), len, i);
            // The walk ends at a byte that starts no whole character, and the pieces found so far
            // are returned.
            if (!k)
                break;
            pieces.push_back(text.substr(i, k));
            i += k;
        }
        return pieces;
    }
    // One walk over the character starts: a match at a start at or past
    // the end of the previous occurrence cuts there.
    const size_t sbytes = whole_bytes(sep.data(), sep.size());
    const char *t = text.data();
    size_t from = 0;
    bool found = false;
    // With "," the text "a,b,,c," gives "a", "b", "" and "c": adjacent separators produce an empty
    // piece, but a separator at the very end adds none. A separator at the start gives an empty
    // first piece.
    for (size_t i = 0; sbytes && i < len;) {
        const size_t k = char_at(t, len, i);
        if (!k)
            break;
        // The length is tested first so that memcmp does not read past the end of the text.
        if (i + sbytes <= len && std::memcmp(t + i, sep.data(), sbytes) == 0) {
            pieces.push_back(text.substr(from, i - from));
            from = i + sbytes;
            // Going on behind the occurrence keeps matches from overlapping: "aaa" cut at "aa"
            // gives "" and "a".
            i = from;
            found = true;
            continue;
        }
        i += k;
    }
    // Covers an empty text too, which gives one empty piece here but no pieces at all when the
    // separator is empty.
    if (!found) {
        pieces.push_back(text);
        return pieces;
    }
    if (from < len)
        pieces.push_back(text.substr(from));
    return pieces;
}

// A piece as one atom when it reads as exactly one, else its symbol.
t_atom piece_atom(const std::string &piece)
{
    // One buffer per thread is reused, so a long list does not allocate it again for each piece.
    thread_local std::vector<char> token(32768);
    t_atom a;
    atom_setsym(&a, gensym(piece.c_str()));
    // The reader wants a writable text and advances its position in it, so it works on a copy.
    std::string copy = piece;
    char *text = copy.data();
    t_ptr_int at = 0;
    t_atom first, second;
    // The second read continues where the first stopped and must find nothing. "12" becomes the
    // integer 12, "a b" holds two atoms and stays the symbol "a b", and an empty piece stays the
    // empty symbol. A first atom of some other type is kept as the symbol as well.
    if (readatom_flags(token.data(), &text, &at, static_cast<t_ptr_int>(copy.size()), &first, 3) &&
        !readatom_flags(token.data(), &text, &at, static_cast<t_ptr_int>(copy.size()), &second, 3) &&
        (first.a_type == ATOM_LONG || first.a_type == ATOM_FLOAT || first.a_type == ATOM_SYMBOL))
        a = first;
    return a;
}

// Both texts are copied under the lock, so cutting and sending run without it and a receiver may
// send new text back to this object.
void toarray_bang(t_toarray *x)
{
    std::string text, sep;
    {
        text_lock l(&x->ob);
        text.assign(l.text(0), l.length(0));
        sep.assign(l.text(1), l.length(1));
    }
    const std::vector<std::string> pieces = cut(text, sep, x->nosplit);
    std::vector<t_atom> atoms(pieces.size());
    // In the array form each piece becomes a string object, so "12" remains text there, while the
    // list form turns it into a number.
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (x->list)
            atoms[i] = piece_atom(pieces[i]);
        else
            atom_setobj(&atoms[i], string_new(pieces[i].c_str()));
    }
    // Emptied first: replacing owned contents checks every old object
    // against every new atom.
    atomarray_dispose(x->result);
    atomarray_setatoms(x->result, static_cast<long>(atoms.size()), atoms.data());
    // The array is sent even when it is empty, whereas an empty list sends nothing.
    if (!x->list) {
        outlet_array(x->outlet, x->result_name);
        return;
    }
    if (atoms.empty())
        return;
    // The outlet functions take the count as a short, so longer lists are cut to 32767 atoms.
    const auto n = static_cast<short>(atoms.size() > 32767 ? 32767 : atoms.size());
    // A list led by a symbol goes out as a message with that symbol as its selector and n - 1
    // arguments: a 1 2 is sent as "a" with 1 and 2. One led by a number goes out as a plain list.
    if (atoms[0].a_type == ATOM_SYMBOL)
        outlet_anything(x->outlet, atoms[0].a_w.w_sym, static_cast<short>(n - 1), atoms.data() + 1);
    else
        outlet_list(x->outlet, nullptr, n, atoms.data());
}

void toarray_helpname(t_toarray *x, char *s)
{
    std::snprintf(s, 512, "%s", x->list ? "string.tolist" : "string.toarray");
}

// Written per object because the outlet's text depends on the name the object was created with.
void toarray_assist(t_toarray *x, void *, long io, long index, char *s)
{
    if (io == 1)
        std::snprintf(s, 512, "%s", index == 0 ? "string in" : "separator string in");
    else
        std::snprintf(s, 512, "%s", x->list ? "list out" : "array out");
}

// ---- indexof ----

struct t_intout {
    t_object ob;
    void *outlet;
};

t_class *s_indexof;

void *indexof_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_intout *>(object_alloc(s_indexof));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->outlet = intout(x);
    return x;
}

void indexof_bang(t_intout *x)
{
    long k = -1;
    {
        // The search reads the texts in place and so must finish inside the block. Only the number
        // leaves it, to be sent without the lock.
        text_lock l(&x->ob);
        k = stringobj_indexof_impl(l.text(1), l.text(0), 0);
    }
    outlet_int(x->outlet, k);
}

// ---- compare, change ----

struct t_compare {
    t_object ob;
    void *outlet;
    // Selects between the two behaviours that share this struct; set from the creation name.
    char change;
    // The attributes of string.compare write this field and casemode directly by offset as chars,
    // so their type must agree with the registration in search_init_first.
    char cmpmode;
    char casemode;
};

t_class *s_compare, *s_change;

void *compare_new(t_symbol *s, long ac, t_atom *av)
{
    const bool change = s == gensym("string.change");
    auto *x = static_cast<t_compare *>(object_alloc(change ? s_change : s_compare));
    if (!x)
        return nullptr;
    x->change = change;
    // For string.change the integer outlet is made before setup_object adds the string outlet,
    // because outlets are created from right to left. Changing the order would swap the two.
    if (change)
        x->outlet = intout(x);
    setup_object(&x->ob);
    if (!change)
        x->outlet = intout(x);
    // The arguments before the first attribute form the comparison text at inlet 1; for
    // string.change that is the text the first input is compared with.
    const long plain = attr_args_offset(ac, av);
    if (plain > 0)
        store_inlet(&x->ob, 1, atoms_text(plain, av));
    // string.change registers no attributes in this code, so only string.compare reads them.
    if (!change)
        attr_args_process(x, ac, av);
    return x;
}

// Folds the ASCII letters A to Z only, for example 65 to 97. The bytes of multi-byte UTF-8
// characters are 0x80 or above and pass unchanged, so accented letters still differ by case.
unsigned char fold(unsigned char c, bool ignore_case)
{
    return ignore_case && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

// Byte-wise, unsigned: -1, 0 or 1.
int compare_bytes(const char *a, const char *b, bool ignore_case)
{
    // The terminator takes part in the comparison, which is what ends the loop: "ab" against "abc"
    // compares 0 with 'c' and gives -1. The unsigned type puts bytes from 0x80 up after ASCII.
    for (;; ++a, ++b) {
        const unsigned char ca = fold(static_cast<unsigned char>(*a), ignore_case);
        const unsigned char cb = fold(static_cast<unsigned char>(*b), ignore_case);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!ca)
            return 0;
    }
}

void compare_bang(t_compare *x)
{
    int result = 0;
    {
        text_lock l(&x->ob);
        if (!x->change) {
            result = compare_bytes(l.text(0), l.text(1), x->casemode);
        } else {
            // Always case-sensitive, and reduced to 1 for different and 0 for identical, the
            // opposite sense of string.compare.
            result = compare_bytes(l.text(0), l.text(1), false) != 0;
            if (result)
                set_text(l.out(0), l.text(0), l.length(0));
            // The current text becomes the comparison text for the next bang, through a copy so
            // that source and target stay apart. After an empty start the inputs "a", "a", "b"
            // report 1, 0, 1.
            const std::string now(l.text(0), l.length(0));
            set_text(l.in(1), now.data(), now.size());
        }
    }
    if (x->change) {
        // The right outlet reports first, and the string follows only when it changed.
        outlet_int(x->outlet, result);
        if (result)
            stringobj_outlet_send(&x->ob, 0);
        return;
    }
    // For "abc" against "abd", cmpmode sends the order -1; without it the result is 0, for not
    // identical.
    outlet_int(x->outlet, x->cmpmode ? result : result == 0);
}

// ---- replace, replaceall ----

struct t_replace {
    t_object ob;
    char all;
};

t_class *s_replace;

// The first argument is the sought text and the second the replacement, one atom each; further
// arguments are not read.
void *replace_new(t_symbol *s, long ac, t_atom *av)
{
    auto *x = static_cast<t_replace *>(object_alloc(s_replace));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->all = s == gensym("string.replaceall");
    if (ac > 0)
        store_inlet(&x->ob, 1, atoms_text(1, av));
    if (ac > 1)
        store_inlet(&x->ob, 2, atoms_text(1, av + 1));
    return x;
}

void replace_bang(t_replace *x)
{
    {
        text_lock l(&x->ob);
        const char *in = l.text(0), *search = l.text(1), *with = l.text(2);
        const size_t len = l.length(0), slen = l.length(1), wlen = l.length(2);
        // The sought text's whole characters, compared bytewise at each
        // character start of the input, walked once.
        const size_t sbytes = whole_bytes(search, slen);
        t_string *out = l.out(0);
        string_clear_nolock(out);
        // cursor marks the start of the input not yet copied to the output, and i is the place
        // being examined.
        size_t cursor = 0, i = 0;
        bool replaced = false;
        // An empty search text skips the loop, so the input is passed on unchanged.
        while (sbytes && i < len) {
            const size_t k = char_at(in, len, i);
            if (!k)
                break;
            // With "X" replaced by "--", "aXbXc" becomes "a--b--c" for replaceall and "a--bXc" for
            // replace. The replacement goes only to the output and is never searched itself, so a
            // replacement that contains the sought text cannot make the loop run on.
            if (i + sbytes <= len && std::memcmp(in + i, search, sbytes) == 0 && (!replaced || x->all)) {
                string_append_len_nolock(out, in + cursor, static_cast<long>(i - cursor));
                string_append_len_nolock(out, with, static_cast<long>(wlen));
                cursor = i + sbytes;
                i = cursor;
                replaced = true;
                if (!x->all)
                    break;
                continue;
            }
            i += k;
        }
        // Copies the rest after the last replacement. It is also reached when nothing matched or
        // the walk stopped early, so the remaining input is kept in each case.
        string_append_len_nolock(out, in + cursor, static_cast<long>(len - cursor));
    }
    stringobj_outlet_send(&x->ob, 0);
}

void replace_helpname(t_replace *x, char *s)
{
    std::snprintf(s, 512, "%s", x->all ? "string.replaceall" : "string.replace");
}

// ---- startswith, endswith, contains ----

struct t_starts {
    t_object ob;
    void *outlet;
    // 0 for startswith, 1 for endswith, 2 for contains. It indexes the tables in starts_helpname
    // and starts_assist, so their order must follow these numbers.
    long variant;
};

t_class *s_starts;

void *starts_new(t_symbol *s, long ac, t_atom *av)
{
    auto *x = static_cast<t_starts *>(object_alloc(s_starts));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->outlet = intout(x);
    x->variant = s == gensym("string.endswith") ? 1 : s == gensym("string.contains") ? 2 : 0;
    if (ac > 0)
        store_inlet(&x->ob, 1, atoms_text(ac, av));
    return x;
}

void starts_bang(t_starts *x)
{
    long result = 0;
    {
        text_lock l(&x->ob);
        const char *a = l.text(0), *b = l.text(1);
        const size_t na = l.length(0), nb = l.length(1);
        // An empty comparison text gives 0 in all three variants, even when the input is empty
        // too.
        if (nb > 0) {
            // The length test keeps memcmp inside the input, and for endswith it also keeps na -
            // nb from wrapping around. "foobar" and "bar" are compared from offset 3.
            if (x->variant == 0)
                result = na >= nb && std::memcmp(a, b, nb) == 0;
            else if (x->variant == 1)
                result = na >= nb && std::memcmp(a + na - nb, b, nb) == 0;
            else
                result = std::strstr(a, b) != nullptr;
        }
    }
    outlet_int(x->outlet, result);
}

void starts_helpname(t_starts *x, char *s)
{
    static const char *const names[] = {"string.startswith", "string.endswith", "string.contains"};
    std::snprintf(s, 512, "%s", names[x->variant]);
}

void starts_assist(t_starts *x, void *, long io, long index, char *s)
{
    static const char *const verbs[] = {"starts with", "ends with", "contains"};
    if (io == 1)
        std::snprintf(s, 512, "%s", index == 0 ? "string in (string1)" : "comparison string in (string2)");
    else
        std::snprintf(s, 512, "1 if string1 %s string2, 0 if not", verbs[x->variant]);
}

// ---- passcmp ----

struct t_passcmp {
    t_object ob;
    // Held by pointer because object_alloc runs no C++ constructors; passcmp_new creates the
    // vector and passcmp_free deletes it.
    std::vector<std::string> *texts;
    // The number of comparison texts, which is also the index of the outlet for texts that match
    // none.
    long count;
};

t_class *s_passcmp;

void *passcmp_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_passcmp *>(object_alloc(s_passcmp));
    if (!x)
        return nullptr;
    x->texts = new std::vector<std::string>;
    for (long i = 0; i < ac; ++i) {
        std::string t = atoms_text(1, av + i);
        // An empty argument keeps its place through a placeholder, so that outlet numbers stay in
        // line with argument positions.
        x->texts->push_back(t.empty() ? "##invalid##" : t);
    }
    x->count = ac;
    // One outlet per argument and one more for no match: three arguments give outlets 0 to 2 for
    // matches and 3 for the rest.
    stringobj_setupobject_direct(&x->ob, 1, ac + 1);
    return x;
}

void passcmp_free(t_passcmp *x)
{
    delete x->texts;
}

void passcmp_bang(t_passcmp *x)
{
    // Starts as the no-match outlet. The loop runs only while this value stands, so the first
    // matching argument wins.
    long chosen = x->count;
    {
        // The class stores no counts, so the lock is given the same counts that passcmp_new used
        // for the object.
        text_lock l(&x->ob, 1, x->count + 1);
        const char *in = l.text(0);
        const size_t len = l.length(0);
        for (long i = 0; i < x->count && chosen == x->count; ++i) {
            const std::string &c = (*x->texts)[static_cast<size_t>(i)];
            if (c == "##invalid##")
                continue;
            // Ordinary texts match as a prefix: the argument foo accepts "foobar", so a shorter
            // argument placed before a longer one with the same beginning takes its input.
            // "emptystring" instead matches an empty input or exactly that word.
            if (c == "emptystring" ? (len == 0 || std::strcmp(in, "emptystring") == 0)
                                   : len >= c.size() && std::memcmp(in, c.data(), c.size()) == 0)
                chosen = i;
        }
        set_text(l.out(chosen), in, len);
    }
    stringobj_outlet_send(&x->ob, chosen);
}

// Reads the texts without a lock, as nothing changes them after passcmp_new.
void passcmp_assist(t_passcmp *x, void *, long io, long index, char *s)
{
    if (io == 1)
        std::snprintf(s, 512, "string in");
    else if (index < x->count)
        std::snprintf(s, 512, "string out if comparison matches '%s'", (*x->texts)[static_cast<size_t>(index)].c_str());
    else
        std::snprintf(s, 512, "string out if there are no matches");
}

// ---- array.join ----

struct t_join {
    t_object ob;
    // The object's own copy of the last list or array received, kept so that a bang can join it
    // again.
    t_atomarray *elements;
    // Guards elements separately from the texts. Where both locks are held, as in join_bang, the
    // text lock is taken first; keep that order in new code.
    std::mutex *elements_lock;
};

t_class *s_join;

void *join_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_join *>(object_alloc(s_join));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->elements = atomarray_newflags(0, nullptr, 1);
    x->elements_lock = new std::mutex;
    return x;
}

void join_free(t_join *x)
{
    if (x->elements)
        object_free(x->elements);
    delete x->elements_lock;
}

void join_bang(t_join *x)
{
    {
        text_lock l(&x->ob);
        std::lock_guard<std::mutex> hold(*x->elements_lock);
        t_string *out = l.out(0);
        string_clear_nolock(out);
        // The separator goes before each element except the first: 1 2 3 with "-" gives "1-2-3".
        // Without elements the output is an empty text.
        for (long i = 0; i < static_cast<long>(x->elements->ac); ++i) {
            if (i)
                string_append_len_nolock(out, l.text(1), static_cast<long>(l.length(1)));
            const std::string t = atoms_text(1, x->elements->av + i);
            string_append_len_nolock(out, t.data(), static_cast<long>(t.size()));
        }
    }
    stringobj_outlet_send(&x->ob, 0);
}

void join_store(t_join *x, long ac, t_atom *av)
{
    {
        // The block ends before join_bang is called, because join_bang takes this same mutex and
        // would otherwise wait for itself.
        std::lock_guard<std::mutex> hold(*x->elements_lock);
        atomarray_dispose(x->elements);
        // An empty input just leaves the elements empty, and the bang then sends an empty text.
        // Objects are cloned, so the caller may give up its atoms afterwards.
        if (ac > 0 && av)
            atomarray_setatoms_clone(x->elements, ac, av);
    }
    join_bang(x);
}

// A list at the left inlet is joined like an array; inlet 1 takes the separator.
t_zov_err join_atomproc(t_join *x, long ac, t_atom *av, long)
{
    if (proxy_getinlet(&x->ob) == 1)
        return stringobj_stringproc_default(&x->ob, atoms_text(ac, av).c_str());
    join_store(x, ac, av);
    return ERR_NONE;
}

// An array at the separator inlet is ignored.
void join_arrayproc(t_join *x, t_object *value)
{
    if (proxy_getinlet(&x->ob) == 1)
        return;
    auto *a = reinterpret_cast<t_atomarray *>(value);
    long n = 0;
    t_atom *copy = nullptr;
    // The atoms are copied out of the incoming array first, and join_store makes its own clones
    // from them. The temporary block is therefore released here.
    atomarray_copyatoms(a, &n, &copy);
    join_store(x, n, copy);
    sysmem_freeptr(copy);
}

// Empties the separator only. The elements stay and nothing is sent, so the next bang joins them
// without anything in between.
void join_clear(t_join *x)
{
    text_lock l(&x->ob);
    if (l.in(1))
        string_clear_nolock(l.in(1));
}

}

void search_init_first()
{
    // The class is given no outlets because toarray_new makes the only one, and no fixed
    // assistance texts because they depend on the name.
    s_toarray = begin_class("string.toarray", as_method(toarray_new), as_method(toarray_free), sizeof(t_toarray), 2,
                            0, as_method(toarray_bang), {}, {});
    set_assist(s_toarray, as_method(toarray_assist));
    add_helpname(s_toarray, as_method(toarray_helpname));
    class_addmethod(s_toarray, as_method(toarray_clear), "clear", 0);
    class_addmethod(s_toarray, as_method(toarray_atomproc), "atomproc", ATOM_PRIVATE, 0);
    // The alias creates objects of the same class, and toarray_new receives the typed name to tell
    // them apart.
    finish(s_toarray, {"string.tolist"});

    s_indexof = begin_class("string.indexof", as_method(indexof_new), as_method(plain_free), sizeof(t_intout), 2, 0,
                            as_method(indexof_bang), {"string in", "string in"}, {"index out"});
    finish(s_indexof);

    s_compare = begin_class("string.compare", as_method(compare_new), as_method(plain_free), sizeof(t_compare), 2,
                            0, as_method(compare_bang), {"string in", "string in"},
                            {"1 if identical, 0 if different"});
    // Each row ties an attribute name to a char field and a label. Another on/off attribute of
    // string.compare needs only a field and a row here.
    const struct {
        const char *name;
        long offset;
        const char *label;
    } attrs[] = {{"cmpmode", offsetof(t_compare, cmpmode), "Use Lexicographic Comparison"},
                 {"casemode", offsetof(t_compare, casemode), "Compare Case-Insensitively"}};
    for (const auto &a : attrs) {
        class_addattr(s_compare, attr_offset_new(a.name, _sym_char, 0, nullptr, nullptr, a.offset));
        class_attr_addattr_parse(s_compare, gensym(a.name), "style", _sym_symbol, 0, "onoff");
        t_atom label;
        atom_setsym(&label, gensym_tr(a.label));
        class_attr_addattr_atoms(s_compare, gensym(a.name), "label", _sym_symbol, 0, 1, &label);
    }
    finish(s_compare);

    // Shares its methods with string.compare but has one string outlet. The second assistance text
    // belongs to the integer outlet made in compare_new.
    s_change = begin_class("string.change", as_method(compare_new), as_method(plain_free), sizeof(t_compare), 2, 1,
                           as_method(compare_bang), {"string in", "string in"},
                           {"string out if changed", "1 if different, 0 if identical"});
    finish(s_change);
}

void search_init_second()
{
    s_replace = begin_class("string.replace", as_method(replace_new), as_method(plain_free), sizeof(t_replace), 3,
                            1, as_method(replace_bang), {"string in", "search string", "replacement string"},
                            {"string out"});
    add_helpname(s_replace, as_method(replace_helpname));
    finish(s_replace, {"string.replaceall"});

    // Three names share this class, so the assistance texts and the help name are produced per
    // object from variant.
    s_starts = begin_class("string.startswith", as_method(starts_new), as_method(plain_free), sizeof(t_starts), 2,
                           0, as_method(starts_bang), {}, {});
    set_assist(s_starts, as_method(starts_assist));
    add_helpname(s_starts, as_method(starts_helpname));
    finish(s_starts, {"string.endswith", "string.contains"});
}

void search_init_third()
{
    // Counts differ per object: none stored in the class.
    s_passcmp = begin_class("string.passcmp", as_method(passcmp_new), as_method(passcmp_free), sizeof(t_passcmp),
                            0, 0, as_method(passcmp_bang), {}, {});
    set_assist(s_passcmp, as_method(passcmp_assist));
    finish(s_passcmp);
}

void join_init()
{
    // Passes only one of the two kWarnValues flags, as this class takes arrays itself through
    // join_arrayproc.
    s_join = begin_class("array.join", as_method(join_new), as_method(join_free), sizeof(t_join), 2, 1,
                         as_method(join_bang), {"array in", "separator string in"}, {"string out"}, 0x100000);
    class_addmethod(s_join, as_method(join_atomproc), "atomproc", ATOM_PRIVATE, 0);
    class_addmethod(s_join, as_method(join_arrayproc), "arrayproc", ATOM_PRIVATE, 0);
    class_addmethod(s_join, as_method(join_clear), "clear", 0);
    finish(s_join);
}

}
