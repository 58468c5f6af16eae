// The "browserextension" box and the extension category owner. The box
// registers itself with its patcher when banged and makes the command and
// the toolbar button; the owner loads the box's patcher file into the
// browser's patcher and keeps it between openings.
#include "browsers/categories/extension_categoryowner.h"

#include "browsers/window/barextension.h"
#include "browsers/categories/categoryowner_helpers.h"
#include "core/object/messages/dispatch.h"
#include "ui/patcherview/patcherview_internal.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstddef>
#include <map>

namespace {

// Lets a box in a patcher add its own page to the browser: a bang registers the box under its
// command, with a command handler, a toolbar button and a creator for the page's owner. When the
// browser opens that command, the owner looks the box up by command and loads the named file into
// the browser's patcher. Box and owner meet in two places, the patcher's registration and the
// table of open owners, which lets a new file name replace an open page. The box must be banged
// before opening or closing it has an effect.
struct t_browserextension {
    t_object ob;
    t_symbol *name, *label, *toolbaricon, *cmd, *before;
    // The patcher the box is registered with; registration, button and page are later removed
    // through it.
    t_object *ownerpatcher;
    // The view the page was last made for. The box is attached to it and clears the pointer when
    // the view is freed.
    t_object *targetview;
    char spaceafter;
    char scrollbars;
    char inserted;
    char open;
    // Entries handed to the page's patcher on loading, attrcount of them; box_free releases them.
    t_symbol **attrs;
    long attrcount;
    // What making the toolbar button returned, kept because removing the button needs it again.
    long spacerinserted;
    // The least width wanted for the browser; zero states no wish.
    double width;
};

struct t_extension_categoryowner {
    t_object ob;
    t_symbol *cmd, *classnamespace;
    // Taken over from the first createobjects call, kept between openings and freed with the
    // owner.
    t_object *patcher;
    t_object *retainedview;
    // Borrowed and renewed by createobjects when it is given another patcher than the one held;
    // the owner does not free them.
    t_object *targetview, *targetpatcher;
    char noheader;
    char forcebrowserbar;
    // Cleared when the box's entries include "bgcolor", so that a page with a background colour of
    // its own is not linked.
    char linkbackground;
    char retainpatcher;
    t_symbol *description;
};

using box = t_browserextension;
using owner = t_extension_categoryowner;

t_class *s_box = nullptr;
t_class *s_owner = nullptr;
// The open owners by command, so that a box reloads its page in place.
std::map<t_symbol *, owner *> s_opentab;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Adding and removing the button must name the same toolbar, so both take the name from here.
t_symbol *left_toolbar()
{
    return S("left_patcher");
}

t_object *containing_patcher(t_object *x)
{
    t_object *patcher = nullptr;
    // The box's own link to its patcher comes first; the object bound to the #P symbol is the
    // fallback. object_valid then turns a stale pointer into null.
    if (object_obex_lookup(x, S("#P"), &patcher) != ERR_NONE || !patcher)
        patcher = static_cast<t_object *>(S("#P")->s_thing);
    return patcher && object_valid(patcher) ? patcher : nullptr;
}

bool named(t_symbol *s)
{
    return s && *s->s_name;
}

// ---- the box

long box_isopen(box *x)
{
    // Without a view there is no page that could be visible, so the box counts as closed.
    if (!x->ownerpatcher || !x->targetview)
        return 0;
    return object_method(x->targetview, S("browsercmdvisible"), x->cmd) != nullptr;
}

// The command's check state decides whether the command is sent.
void box_setopen(box *x, long open)
{
    if (x->inserted)
        barextension_setopen(x->ownerpatcher, x->targetview, x->cmd, open != 0);
}

void *box_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<box *>(object_alloc(s_box));
    if (!x)
        return nullptr;
    // These defaults and the entry list below must be in place before the arguments are processed,
    // because that runs the attribute setters, and box_name_set reads cmd and the entries.
    for (t_symbol **s : {&x->name, &x->label, &x->toolbaricon, &x->cmd, &x->before})
        *s = S("");
    x->ownerpatcher = containing_patcher(&x->ob);
    barextension_initattrs(&x->attrcount, &x->attrs);
    attr_args_process(x, static_cast<short>(argc), argv);
    return x;
}

void box_bang(box *x)
{
    // Both the file name and the command are required, and a second bang on a registered box does
    // nothing.
    if (!named(x->name) || !named(x->cmd) || x->inserted)
        return;
    // A second box with a command the patcher already has does nothing.
    if (!barextension_store(x->ownerpatcher, x->cmd, &x->ob))
        return;
    // From now on opening the command creates an owner that finds this box by the same command.
    categoryowner_addcreator(x->cmd, extension_categoryowner_new);
    // The page belongs to the patcher, so it opens in a locked view too.
    patcherview_detail::patcherview_addcommand_dynamic(fn_cast<method>(patcherview_detail::patcherview_browser),
                                                       fn_cast<method>(patcherview_detail::patcherview_browser_enable),
                                                       x->cmd);
    x->spacerinserted = barextension_maketoolbaritem(&x->ob, x->ownerpatcher, x->cmd, x->toolbaricon, x->label,
                                                     left_toolbar(), named(x->before) ? x->before : S("*"),
                                                     S("parchment"), x->spaceafter);
    // Set last, as it tells box_free that there is a registration and a button to remove.
    x->inserted = 1;
}

void box_int(box *x, long n)
{
    // box_setopen tests this too, but returning here also keeps listeners from being told of a
    // change that did not happen.
    if (!x->inserted)
        return;
    box_setopen(x, n);
    object_attr_touch(&x->ob, S("open"));
}

void box_notify(box *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    // Without this, box_free and the next createobjects would detach from a view that is gone.
    if (msg == _sym_free && sender && sender == x->targetview)
        x->targetview = nullptr;
}

void box_free(box *x)
{
    if (x->inserted) {
        // Its page closes with it.
        if (x->targetview)
            barextension_setopen(x->ownerpatcher, x->targetview, x->cmd, 0);
        barextension_deletefromtoolbar(x->ownerpatcher, left_toolbar(), x->cmd, x->spacerinserted);
        barextension_delete(x->ownerpatcher, x->cmd, &x->ob, nullptr);
    }
    if (x->targetview)
        object_detach_byptr(x, x->targetview);
    barextension_freeattrs(x->attrcount, x->attrs);
    x->attrs = nullptr;
    x->attrcount = 0;
}

t_zov_err box_name_set(box *x, void *, long ac, t_atom *av)
{
    // An empty argument list or an atom that is not a symbol clears the name.
    x->name = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : S("");
    const auto open = s_opentab.find(x->cmd);
    // The new file is loaded into the patcher of the open owner, so its page changes without being
    // reopened.
    if (open != s_opentab.end() && open->second->patcher)
        barextension_load(open->second->patcher, x->name, x->attrcount, x->attrs, x->scrollbars);
    return ERR_NONE;
}

t_zov_err box_open_get(box *x, void *, long *ac, t_atom **av)
{
    char alloc = 0;
    // The value is asked of the view at this moment, so it also holds when the page was opened or
    // closed by other means than the box.
    if (atom_alloc(ac, av, &alloc) == ERR_NONE)
        atom_setlong(*av, box_isopen(x));
    return ERR_NONE;
}

t_zov_err box_open_set(box *x, void *, long ac, t_atom *av)
{
    // An empty list is ignored, and so is a value that arrives before the bang, as box_setopen
    // then does nothing.
    if (ac > 0 && av)
        box_setopen(x, static_cast<long>(atom_getlong(av)));
    return ERR_NONE;
}

t_zov_err box_attrs_get(box *x, void *, long *ac, t_atom **av)
{
    barextension_getattrs(x->attrcount, x->attrs, ac, av);
    return ERR_NONE;
}

t_zov_err box_attrs_set(box *x, void *, long ac, t_atom *av)
{
    // Count and array are passed by address so that both can be replaced together. An open page is
    // not reloaded here, unlike after a change of name.
    barextension_setattrs(ac, av, &x->attrcount, &x->attrs);
    return ERR_NONE;
}

// ---- the owner

void owner_createobjects(owner *x, t_object *browserpatcher, t_object *targetview, t_symbol *)
{
    if (browserpatcher && browserpatcher == x->patcher)
        return;
    x->targetview = targetview;
    x->targetpatcher = targetview ? patcherview_get_patcher(targetview) : nullptr;
    // A patcher kept from an earlier opening already has its page, so just the view and its
    // patcher are renewed.
    if (x->patcher)
        return;
    x->patcher = browserpatcher;
    auto *found = reinterpret_cast<box *>(barextension_lookup(x->targetpatcher, x->cmd));
    // Another kind of object can be registered under the command; its memory must not be read as a
    // box, so the class is tested before the cast pointer is used.
    if (found && object_classname(&found->ob) != S("browserextension"))
        found = nullptr;
    if (found) {
        found->ownerpatcher = x->targetpatcher;
        if (found->targetview != targetview) {
            // The box follows one view at a time: it leaves the old one before it attaches to the
            // new one, whose freeing box_notify then hears about.
            if (found->targetview)
                object_detach_byptr(found, found->targetview);
            found->targetview = targetview;
            if (targetview)
                object_attach_byptr_register(found, targetview, _sym_nobox);
        }
        barextension_load(x->patcher, found->name, found->attrcount, found->attrs, found->scrollbars);
    }
    // Made after the file is loaded, and also when no box was found and the patcher has no page
    // from one.
    x->retainedview = barextension_makeretainedpatcherview(x->patcher);
    x->linkbackground = 1;
    if (found)
        for (long i = 0; i < found->attrcount; ++i)
            if (found->attrs[i] == S("bgcolor"))
                x->linkbackground = 0;
}

void owner_checkbrowserwidth(owner *, t_object *patcher, t_symbol *command, int *width)
{
    auto *found = reinterpret_cast<box *>(barextension_lookup(patcher, command));
    // The width can only grow: a box width of 600 turns 400 into 600 and leaves 800 alone.
    // Fractions are cut off, so 600.5 gives 600.
    if (found && object_classname(&found->ob) == S("browserextension") && found->width != 0 &&
        found->width > *width)
        *width = static_cast<int>(found->width);
}

void owner_linkbg(owner *x, char *flag)
{
    *flag = x->linkbackground;
}

void owner_close(owner *x)
{
    const auto open = s_opentab.find(x->cmd);
    // A newer owner of the same command may have taken the entry over; it must stay when the older
    // one closes.
    if (open != s_opentab.end() && open->second == x)
        s_opentab.erase(open);
}

// Stands in for the methods that return a pointer. An extension page has no tabs, filter, query or
// details, so each of them gives null.
void *owner_none(owner *)
{
    return nullptr;
}

void owner_nothing(owner *) {}

void owner_getname(owner *, t_object *, long, t_symbol *, t_symbol **name)
{
    *name = S("");
}

void owner_filter(owner *, long, long, char **, t_dictionary *, char *, char *skip)
{
    *skip = 1;
}

void owner_free(owner *x)
{
    // The table entry goes first, so that box_name_set cannot reach a freed owner. The view is
    // freed before the patcher it was made from.
    owner_close(x);
    if (x->retainedview)
        object_free(x->retainedview);
    if (x->patcher)
        object_free(x->patcher);
}

}

extern "C" {

void extension_categoryowner_initclass(void)
{
    // Both classes are registered in one go, so the owner's class stands for the pair.
    if (s_owner)
        return;
    t_class *c = class_new("extension_categoryowner", fn_cast<method>(extension_categoryowner_new),
                           fn_cast<method>(owner_free), sizeof(owner), nullptr, 0);
    categoryowner_addmethods(c, {{"createobjects", fn_cast<method>(owner_createobjects)},
                                 {"checkbrowserwidth", fn_cast<method>(owner_checkbrowserwidth)},
                                 {"linkbg", fn_cast<method>(owner_linkbg)},
                                 {"close", fn_cast<method>(owner_close)},
                                 {"makedetails", fn_cast<method>(owner_none)},
                                 {"filtertab", fn_cast<method>(owner_none)},
                                 {"ouc_dictionary", fn_cast<method>(owner_none)},
                                 {"basequery", fn_cast<method>(owner_none)},
                                 {"query", fn_cast<method>(owner_none)},
                                 {"baseresult", fn_cast<method>(owner_nothing)},
                                 {"finalize", fn_cast<method>(owner_nothing)},
                                 {"notify", fn_cast<method>(owner_nothing)},
                                 {"getname", fn_cast<method>(owner_getname)},
                                 {"filter", fn_cast<method>(owner_filter)}});
    categoryowner_addattr(c, "patcher", _sym_object, offsetof(owner, patcher));
    for (auto [name, offset] : {std::pair{"noheader", offsetof(owner, noheader)},
                                {"forcebrowserbar", offsetof(owner, forcebrowserbar)},
                                {"retainpatcher", offsetof(owner, retainpatcher)}})
        categoryowner_addattr(c, name, _sym_char, offset);
    // The flags bar setting it, and its value is the empty symbol given by the new function.
    class_addattr(c, attr_offset_new("description", _sym_symbol, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET, nullptr,
                                     nullptr, static_cast<long>(offsetof(owner, description))));
    class_register(_sym_nobox, c);
    s_owner = c;

    // ATOM_VARARGS matches box_new, which takes the arguments as a count and an array.
    t_class *b = class_new("browserextension", fn_cast<method>(box_new), fn_cast<method>(box_free), sizeof(box),
                           nullptr, ATOM_VARARGS, 0);
    class_addmethod(b, fn_cast<method>(box_bang), "bang", 0);
    class_addmethod(b, fn_cast<method>(box_int), "int", ATOM_LONG, 0);
    class_addmethod(b, fn_cast<method>(box_notify), "notify", ATOM_PRIVATE, 0);
    categoryowner_addattr(b, "name", _sym_symbol, offsetof(box, name), nullptr, fn_cast<method>(box_name_set));
    for (auto [name, offset] : {std::pair{"label", offsetof(box, label)},
                                {"toolbaricon", offsetof(box, toolbaricon)}, {"cmd", offsetof(box, cmd)},
                                {"before", offsetof(box, before)}})
        categoryowner_addattr(b, name, _sym_symbol, offset);
    categoryowner_addattr(b, "spaceafter", _sym_char, offsetof(box, spaceafter));
    categoryowner_addattr(b, "scrollbars", _sym_char, offsetof(box, scrollbars));
    categoryowner_addattr(b, "width", _sym_float64, offsetof(box, width));
    // Reading and writing go through the two accessors, which ask and change the view instead of
    // the field.
    categoryowner_addattr(b, "open", _sym_char, offsetof(box, open), fn_cast<method>(box_open_get),
                          fn_cast<method>(box_open_set));
    class_addattr(b, attribute_new("attrs", _sym_atom, 0, fn_cast<method>(box_attrs_get),
                                   fn_cast<method>(box_attrs_set)));
    // Registered as a box, so it can be placed in a patcher, while the owner class above is made
    // from code.
    class_register(_sym_box, b);
    s_box = b;
}

t_object *extension_categoryowner_new(t_symbol *command, t_symbol *classnamespace)
{
    if (!s_owner)
        return nullptr;
    auto *x = static_cast<owner *>(object_alloc(s_owner));
    if (!x)
        return nullptr;
    x->cmd = command;
    x->classnamespace = classnamespace ? classnamespace : S("");
    x->noheader = x->forcebrowserbar = x->linkbackground = x->retainpatcher = 1;
    x->description = S("");
    // The latest owner of a command replaces an earlier entry. Without a command the owner stays
    // out of the table, and a changed file name does not reach it.
    if (command)
        s_opentab[command] = x;
    return &x->ob;
}

}
