// Obtrusive errors. Each entry is a dictionary; its "object" and "owner"
// are weak pointers owned by the entry, because an entry may outlive the
// objects it names and a freed object must read as null, not be called.
// An error that no window shows yet is also posted once as an error row, so
// it is not missed; one shown in a window's message bar is not.
#include "patcher/record/jpatcher_obtrusive.h"
#include "patcher/record/jpatcher_internal.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/weakptr.h"

#include <cstring>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The entry is borrowed from the list. An index past the end gives null, so the loops in this file
// walk upwards from 0 until null comes back and never ask for the size; a negative index is
// refused here before it reaches the list.
t_dictionary *entry_at(t_jpatcher *x, long index)
{
    if (!x || !x->p_obtrusiveerrors || index < 0)
        return nullptr;
    return static_cast<t_dictionary *>(linklist_getindex(x->p_obtrusiveerrors, index));
}

// Optional keys are tested before they are read, because new_entry leaves "linktext" and
// "hyperlink" out when they were not given. The text belongs to the dictionary and lives no longer
// than the entry.
const char *entry_string(t_dictionary *d, const char *key)
{
    const char *text = nullptr;
    if (dictionary_hasentry(d, sym(key)) && dictionary_getstring(d, sym(key), &text) == ERR_NONE)
        return text;
    return nullptr;
}

// A dictionary stores the weak pointer as a plain object, hence the cast back. Null when the key
// is absent, as "owner" is for an entry filed without one.
t_weakptr *entry_weak(t_dictionary *d, const char *key)
{
    t_object *w = nullptr;
    if (dictionary_getobject(d, sym(key), &w) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_weakptr *>(w);
}

// The object still alive behind the entry's key, else null.
t_object *entry_object(t_dictionary *d, const char *key)
{
    t_object *o = weakptr_get(entry_weak(d, key));
    return object_valid(o) ? o : nullptr;
}

// Only the text decides, compared byte for byte. Two different objects that report the same
// message therefore share one entry, and the later object, owner and link are dropped.
bool holds_message(t_jpatcher *x, const char *message)
{
    for (long i = 0;; ++i) {
        t_dictionary *d = entry_at(x, i);
        if (!d)
            return false;
        const char *text = entry_string(d, "message");
        if (text && std::strcmp(text, message) == 0)
            return true;
    }
}

// The nearest visible view with a window frame, in the patcher or up its
// hierarchy; holder becomes the patcher it shows.
t_object *window_view(t_jpatcher *x, t_jpatcher **holder)
{
    for (t_jpatcher *p = x; p; p = jpatcher_cast(jpatcher_parent(p))) {
        // A patcher without a view list has no window of its own, so the search moves on to its
        // parent.
        if (!p->p_views)
            continue;
        for (long i = 0;; ++i) {
            auto *view = static_cast<t_object *>(linklist_getindex(p->p_views, i));
            if (!view)
                break;
            // Both tests are needed: a view can be visible without having a window frame to carry
            // the message bar.
            if (object_attr_getlong(view, sym("visible")) &&
                object_method(view, sym("getframecomponent_nosearch"))) {
                *holder = p;
                return view;
            }
        }
    }
    return nullptr;
}

t_dictionary *new_entry(t_object *object, const char *message, t_object *owner, long param, const char *linktext,
                        const char *hyperlink, t_symbol *dontshowid)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    // "object" is stored even when null or no longer valid, then as a weak pointer to nothing.
    // "owner" below gets its key only when one was given, which is how dismiss knows whether there
    // is anyone to tell.
    dictionary_appendobject(d, sym("object"), reinterpret_cast<t_object *>(weakptr_new(object_valid(object) ? object : nullptr)));
    if (owner)
        dictionary_appendobject(d, sym("owner"), reinterpret_cast<t_object *>(weakptr_new(object_valid(owner) ? owner : nullptr)));
    dictionary_appendlong(d, sym("param"), param);
    dictionary_appendstring(d, sym("message"), message);
    if (linktext)
        dictionary_appendstring(d, sym("linktext"), linktext);
    if (hyperlink)
        dictionary_appendstring(d, sym("hyperlink"), hyperlink);
    // Left out when null, so readers must ask dictionary_hasentry first.
    if (dontshowid)
        dictionary_appendsym(d, sym("dontshowid"), dontshowid);
    return d;
}

// Taken out of the list before the owner hears of it, so an owner that
// files or dismisses errors meanwhile finds a consistent list.
void dismiss(t_jpatcher *x, long index)
{
    t_dictionary *d = entry_at(x, index);
    if (!d)
        return;
    // Chucking unlinks the entry without freeing it. The dictionary stays readable below for its
    // param and owner until object_free at the end.
    linklist_chuckindex(x->p_obtrusiveerrors, index);
    t_atom_long param = 0;
    dictionary_getlong(d, sym("param"), &param);
    if (t_weakptr *w = entry_weak(d, "owner")) {
        // Locking keeps the owner alive for the length of the call. An owner already freed gives
        // null and is skipped, and each successful lock is paired with an unlock.
        if (t_object *owner = weakptr_lock(w)) {
            object_method(owner, sym("errordismissed"), reinterpret_cast<void *>(static_cast<t_ptr_int>(param)));
            weakptr_unlock(w);
        }
    }
    // Freed last: w above is held by this dictionary, so freeing it earlier would leave the unlock
    // with a dead weak pointer.
    object_free(d);
}

// Message text of atoms; null when it cannot be made.
char *text_of(long ac, t_atom *av, long flags)
{
    // The buffer is allocated by atom_gettext, and the caller must release it with sysmem_freeptr.
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(ac, av, &size, &text, flags) != ERR_NONE)
        return nullptr;
    return text;
}

// All the atoms make up the message, with neither link nor identity. The text can be freed
// straight after filing because the entry keeps its own copy.
void jpatcher_error_message(t_object *x, t_symbol *, long ac, t_atom *av)
{
    if (char *text = text_of(ac, av, 0)) {
        jpatcher_error_obtrusive(x, nullptr, text, nullptr, nullptr, nullptr);
        sysmem_freeptr(text);
    }
}

// The last atom as a symbol, numbers by their text.
t_symbol *last_as_symbol(long ac, t_atom *av)
{
    // The caller must pass at least one atom, since this reads av[ac - 1]. A symbol is taken as it
    // is; a number such as 42 becomes the symbol "42", so identities can be compared by pointer
    // either way.
    t_atom *last = av + ac - 1;
    if (last->a_type == ATOM_SYMBOL)
        return last->a_w.w_sym;
    t_symbol *s = nullptr;
    if (char *text = text_of(1, last, TEXTFLAG_SYMBOL_PLAIN)) {
        s = gensym(text);
        sysmem_freeptr(text);
    }
    return s;
}

// The last atom is the identity and the rest the message: "errorhideable Disk full 7" files "Disk
// full" under the identity "7". If either part cannot be made, nothing is filed.
void jpatcher_errorhideable(t_object *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return;
    t_symbol *id = last_as_symbol(ac, av);
    char *text = text_of(ac - 1, av, TEXTFLAG_SYMBOL_PLAIN);
    if (text && id)
        jpatcher_error_obtrusive(x, nullptr, text, nullptr, nullptr, id);
    sysmem_freeptr(text);
}

// Split like errorhideable, with the last atom as the link. Both buffers are freed at the end
// whether or not the error was filed.
void jpatcher_errorwithlink(t_object *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return;
    char *text = text_of(ac - 1, av, TEXTFLAG_SYMBOL_PLAIN);
    char *link = text_of(1, av + ac - 1, TEXTFLAG_SYMBOL_PLAIN);
    if (text && link)
        jpatcher_error_obtrusive(x, nullptr, text, link, nullptr, nullptr);
    sysmem_freeptr(text);
    sysmem_freeptr(link);
}

}

extern "C" {

void jpatcher_error_obtrusive_owner_options(t_object *patcher, t_object *object, const char *message,
                                            t_object *owner, long param, const char *linktext,
                                            const char *hyperlink, t_symbol *dontshowid, long noshow)
{
    t_jpatcher *here = jpatcher_cast(patcher);
    if (!here || !message)
        return;
    t_jpatcher *holder = here;
    // holder is changed only when a view is found. With no window anywhere up the hierarchy the
    // entry stays with the patcher that raised it.
    t_object *view = window_view(here, &holder);
    // noshow counts only for the patcher's own window. An error from a subpatcher without a
    // window, filed with its parent, brings the parent's window forward even if noshow was given.
    if (view && holder != here)
        noshow = 0;
    // The list is made at the first error, so other code must take a null list as no errors.
    if (!holder->p_obtrusiveerrors && !(holder->p_obtrusiveerrors = linklist_new()))
        return;
    if (holds_message(holder, message))
        return;
    t_dictionary *d = new_entry(object, message, owner, param, linktext, hyperlink, dontshowid);
    if (!d)
        return;
    linklist_append(holder->p_obtrusiveerrors, d);
    // The message is passed as an argument, not as the format, so a percent sign in it is printed
    // and not interpreted.
    if (!view)
        object_error(object_valid(object) ? object : nullptr, "%s", message);
    // Sent after the append, so a view that reads the list on this notification finds the new
    // entry in it.
    jpatcher_patchernotify(&holder->p_ob, _sym_obtrusiveerror);
    if (view && !noshow)
        object_method(view, sym("vis"));
}

void jpatcher_error_obtrusive(t_object *patcher, t_object *object, const char *message, const char *linktext,
                              const char *hyperlink, t_symbol *dontshowid)
{
    jpatcher_error_obtrusive_owner_options(patcher, object, message, nullptr, 0, linktext, hyperlink, dontshowid,
                                           0);
}

void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *object, const char *message, t_object *owner,
                                    long param, const char *linktext, const char *hyperlink, t_symbol *dontshowid)
{
    jpatcher_error_obtrusive_owner_options(patcher, object, message, owner, param, linktext, hyperlink,
                                           dontshowid, 0);
}

long jpatcher_obtrusiveerror_count(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    return x && x->p_obtrusiveerrors ? static_cast<long>(linklist_getsize(x->p_obtrusiveerrors)) : 0;
}

long jpatcher_get_obtrusiveerror(t_object *patcher, long index, t_object **object, const char **message,
                                 t_object **owner, long *param, const char **linktext, const char **hyperlink,
                                 t_symbol **dontshowid)
{
    if (object)
        *object = nullptr;
    if (message)
        *message = nullptr;
    t_dictionary *d = entry_at(jpatcher_cast(patcher), index);
    // Without an entry, only object and message have been cleared. The other out values keep what
    // the caller had in them, so the result must be checked before they are used.
    if (!d)
        return -1;
    // The objects are looked up through their weak pointers at each call, so the same entry can
    // give an object once and null later.
    if (object) {
        *object = entry_object(d, "object");
        if (owner)
            *owner = entry_object(d, "owner");
        if (param) {
            t_atom_long p = 0;
            dictionary_getlong(d, sym("param"), &p);
            *param = static_cast<long>(p);
        }
    }
    if (message)
        *message = entry_string(d, "message");
    if (linktext)
        *linktext = entry_string(d, "linktext");
    if (hyperlink)
        *hyperlink = entry_string(d, "hyperlink");
    if (dontshowid) {
        *dontshowid = nullptr;
        // The out value is cleared first, so an entry filed without an identity answers null.
        if (dictionary_hasentry(d, sym("dontshowid")))
            dictionary_getsym(d, sym("dontshowid"), dontshowid);
    }
    return 0;
}

void jpatcher_clear_obtrusiveerror(t_object *patcher, long index)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !x->p_obtrusiveerrors)
        return;
    dismiss(x, index);
    jpatcher_patchernotify(patcher, _sym_obtrusiveerror);
}

long jpatcher_clear_obtrusiveerror_matching_dontshowid(t_object *patcher, t_symbol *id)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !id)
        return -1;
    for (long i = 0;; ++i) {
        t_dictionary *d = entry_at(x, i);
        if (!d)
            return -1;
        t_symbol *s = nullptr;
        if (dictionary_hasentry(d, sym("dontshowid")) && dictionary_getsym(d, sym("dontshowid"), &s) == ERR_NONE &&
            s == id) {
            // i is still the entry's index, as nothing has touched the list since entry_at. The
            // function returns at once, because the removal shifts the later entries down and
            // would make the loop skip one.
            jpatcher_clear_obtrusiveerror(patcher, i);
            return 0;
        }
    }
}

void jpatcher_obtrusiveerror_linkclicked(t_object *, const char *, const char *link)
{
    static constexpr char kScheme[] = "zov:";
    if (!link || std::strncmp(link, kScheme, sizeof kScheme - 1) != 0)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    // The scheme's length is 4, as sizeof also counts the closing null. "zov:open 3" is parsed
    // from "open 3" into two atoms: the message "open" and one argument, 3.
    atom_setparse(&ac, &av, link + sizeof kScheme - 1);
    auto *app = static_cast<t_object *>(sym("zov")->s_thing);
    // The first atom must be a symbol, since it names the message. Empty text, a leading number or
    // a missing application sends nothing.
    if (ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL && app)
        object_method_typed(app, atom_getsym(av), ac - 1, av + 1, nullptr);
    sysmem_freeptr(av);
}

}

void jpatcher_obtrusiveerrors_free(t_jpatcher *x)
{
    if (!x->p_obtrusiveerrors)
        return;
    // Each entry goes through the normal dismissal, so its owner is told before the list goes. The
    // count is read again each round, so an entry that an owner files meanwhile is dismissed too.
    while (jpatcher_obtrusiveerror_count(&x->p_ob) > 0)
        jpatcher_clear_obtrusiveerror(&x->p_ob, 0);
    object_free(x->p_obtrusiveerrors);
    x->p_obtrusiveerrors = nullptr;
}

void jpatcher_errormethods_init(t_class *c)
{
    // ATOM_VARARGS hands over the message symbol, the atom count and the atoms, which is the
    // signature the three handlers above share.
    class_addmethod(c, fn_cast<method>(jpatcher_error_message), "error", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_errorhideable), "errorhideable", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_errorwithlink), "errorwithlink", ATOM_VARARGS, 0);
}
