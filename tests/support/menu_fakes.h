// Objects the menu layer talks to, for its tests: a target that records
// what it is sent and answers "updatecommand" from a table, a window that
// answers "getassoc", "canclose" and "bringtofront", window owners that
// answer "getwind" and carry "title", "listwindow" and "visible", a
// window's associated object that names the patcher it shows, and a
// stand-in "jwind" class whose "iterate" visits a list of owners.
#pragma once

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace zov_test {

// The containers are pointers because the kernel allocates this struct without running C++
// constructors; menu_target_new creates them and menu_target_free deletes them.
struct menu_target {
    t_object ob;
    std::vector<std::string> *received;
    std::map<t_symbol *, long> *answers; // "updatecommand": missing means -1
    long asked;                          // "updatecommand" calls so far
};

// Types other than long and symbol, floats included, become "?", so a test can see that such an
// argument came but not its value.
inline std::string menu_atom_text(const t_atom &a)
{
    switch (atom_gettype(&a)) {
    case ATOM_LONG:
        return std::to_string(atom_getlong(&a));
    case ATOM_SYMBOL:
        return atom_getsym(&a)->s_name;
    default:
        return "?";
    }
}

// Joins the message name and its arguments with spaces: "zoom" with 2 and the symbol in is
// recorded as "zoom 2 in".
inline void menu_target_anything(menu_target *x, t_symbol *s, long ac, t_atom *av)
{
    std::string line = s->s_name;
    for (long i = 0; i < ac; ++i)
        line += " " + menu_atom_text(av[i]);
    x->received->push_back(line);
}

// Counts the call before the lookup, so questions about messages missing from the table count too.
inline void *menu_target_updatecommand(menu_target *x, t_symbol *message, void *)
{
    ++x->asked;
    auto it = x->answers->find(message);
    // The number travels inside the returned pointer: an entry of 1 comes back as the pointer
    // value 1, and a missing one as -1.
    return reinterpret_cast<void *>(static_cast<t_atom_long>(it == x->answers->end() ? -1 : it->second));
}

inline void menu_target_free(menu_target *x)
{
    delete x->received;
    delete x->answers;
}

// Targets of two kinds: one that answers "updatecommand", one that cannot.
inline menu_target *menu_target_new(bool answers = true)
{
    static t_class *with = nullptr;
    static t_class *without = nullptr;
    // A reference to the chosen static, so the class made below is kept for later calls and each
    // kind is registered once.
    t_class *&c = answers ? with : without;
    if (!c) {
        c = class_new(answers ? "menu_target" : "menu_mute_target", nullptr, fn_cast<method>(menu_target_free),
                      sizeof(menu_target), nullptr, 0, 0);
        class_addmethod(c, fn_cast<method>(menu_target_anything), "anything", ATOM_VARARGS, 0);
        // The mute class has no such method at all, which differs from an answer of -1.
        if (answers)
            class_addmethod(c, fn_cast<method>(menu_target_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, c);
    }
    auto *x = static_cast<menu_target *>(object_alloc(c));
    x->received = new std::vector<std::string>;
    x->answers = new std::map<t_symbol *, long>;
    return x;
}

// Binds an object to a name while it lives, and puts the old binding back.
class name_binding {
public:
    // old_ is read in the initialiser list, before the body replaces s_thing. Bindings of one name
    // must end in reverse order: if A is bound, then B, and A ends first, B's end puts A's object
    // back after its binding is over.
    name_binding(const char *name, void *object) : sym_(gensym(name)), old_(sym_->s_thing) { sym_->s_thing = object; }
    ~name_binding() { sym_->s_thing = old_; }
    name_binding(const name_binding &) = delete;
    name_binding &operator=(const name_binding &) = delete;

private:
    t_symbol *sym_;
    void *old_;
};

// Only received belongs to the window; assoc is a borrowed pointer that menu_window_free leaves
// alone, so the test frees that object itself.
struct menu_window {
    t_object ob;
    t_object *assoc;
    void *canclose;
    std::vector<std::string> *received;
};

inline void *menu_window_getassoc(menu_window *x)
{
    return x->assoc;
}

// Hands back the field as it stands, so a test picks the answer by setting canclose on the window.
inline void *menu_window_canclose(menu_window *x)
{
    return x->canclose;
}

inline void menu_window_bringtofront(menu_window *x)
{
    x->received->push_back("bringtofront");
}

inline void menu_window_free(menu_window *x)
{
    delete x->received;
}

// The class is made on the first call and kept in the static; later windows reuse it.
inline menu_window *menu_window_new(t_object *assoc)
{
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("menu_window", nullptr, fn_cast<method>(menu_window_free), sizeof(menu_window), nullptr, 0, 0);
        class_addmethod(c, fn_cast<method>(menu_window_getassoc), "getassoc", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(menu_window_canclose), "canclose", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(menu_window_bringtofront), "bringtofront", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, c);
    }
    auto *x = static_cast<menu_window *>(object_alloc(c));
    x->assoc = assoc;
    x->received = new std::vector<std::string>;
    return x;
}

// What a patcher window's associated object offers: its "patcher".
struct patcher_assoc {
    t_object ob;
    t_object *patcher;
};

inline t_object *patcher_assoc_new(t_object *patcher)
{
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("patcher_assoc", nullptr, nullptr, sizeof(patcher_assoc), nullptr, 0, 0);
        // The attribute is read straight from the struct at this offset, with no getter, so it
        // follows whatever the field holds.
        class_addattr(c, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr, offsetof(patcher_assoc, patcher)));
        class_register(_sym_nobox, c);
    }
    auto *x = static_cast<patcher_assoc *>(object_alloc(c));
    x->patcher = patcher;
    return &x->ob;
}

// Title, listwindow and visible are read as attributes, while the window is handed out through
// "getwind" and each such call is counted.
struct window_owner {
    t_object ob;
    void *obex;
    t_symbol *title;
    t_atom_long listwindow;
    t_atom_long visible;
    t_object *window;
    long getwind_calls;
};

// The window goes out through the pointer argument, not as a return value, and is null when the
// owner was made without one.
inline void window_owner_getwind(window_owner *x, t_object **out)
{
    ++x->getwind_calls;
    *out = x->window;
}

inline window_owner *window_owner_new(const char *title, t_object *window, long listwindow = 1, long visible = 1)
{
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("window_owner", nullptr, nullptr, sizeof(window_owner), nullptr, 0, 0);
        // Tells the kernel where in the struct its obex pointer lies; the field and this offset
        // have to stay together.
        class_obexoffset_set(c, offsetof(window_owner, obex));
        class_addmethod(c, fn_cast<method>(window_owner_getwind), "getwind", ATOM_PRIVATE, 0);
        class_addattr(c, attr_offset_new("title", _sym_symbol, 0, nullptr, nullptr, offsetof(window_owner, title)));
        class_addattr(c, attr_offset_new("listwindow", _sym_long, 0, nullptr, nullptr,
                                         offsetof(window_owner, listwindow)));
        class_addattr(c, attr_offset_new("visible", _sym_long, 0, nullptr, nullptr, offsetof(window_owner, visible)));
        class_register(_sym_nobox, c);
    }
    auto *x = static_cast<window_owner *>(object_alloc(c));
    // A null title leaves the attribute a null symbol, which is not the same as an empty title.
    x->title = title ? gensym(title) : nullptr;
    x->listwindow = listwindow;
    x->visible = visible;
    x->window = window;
    return x;
}

// The owners of the open windows, front to back, as "jwind" iterates them.
inline std::vector<t_object *> &open_window_owners()
{
    // One list for the whole test program: it holds borrowed pointers, and an owner stays listed
    // until the test removes it, so take it out before freeing it.
    static std::vector<t_object *> owners;
    return owners;
}

using window_visit = long (*)(t_object *owner, void *arg);

// Takes the callback first and no object, unlike the other methods here. A nonzero result from the
// callback ends the walk: with owners A, B and C, a callback that returns 1 for B never sees C.
inline void *jwind_stand_in_iterate(window_visit fn, void *arg)
{
    // The callback must not add or remove owners, as that would invalidate the loop's iterators.
    for (t_object *owner : open_window_owners())
        if (fn(owner, arg))
            break;
    return nullptr;
}

inline void jwind_stand_in_register()
{
    // Repeat calls return early, so each test may call this without registering "jwind" twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    t_class *c = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(jwind_stand_in_iterate), "iterate", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
}

}
