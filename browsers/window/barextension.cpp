/*
 * Keeps, for each patcher, a table from a kind symbol to the box that supplies its bar, and builds
 * the patchers, views, commands and toolbar items those bars need. The table hangs on the patcher
 * under one obex key and is made by the first barextension_store; lookups never create it. A box
 * that stored itself goes on to make its patcher, load a file into it and add a toolbar item, and
 * undoes this with the matching delete calls. Attribute names travel as a count and array pair,
 * which must pass through barextension_initattrs before barextension_setattrs, because setting
 * frees what was there.
 */
#include "browsers/window/barextension.h"

#include "app/interface/jtoolbar.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_symbol *registry_key()
{
    return S("__browserextensions__");
}

// Labels come from patchers' boxes: long ones are cut, never mid-character.
constexpr size_t k_label_limit = 255;

// Finds the patcher's table through its obex entry. Without make, a missing table gives null, so a
// plain query leaves the patcher unchanged.
hashtab *registry(t_object *patcher, bool make)
{
    t_object *table = nullptr;
    if (object_obex_lookup(patcher, registry_key(), &table) == ERR_NONE && table)
        return reinterpret_cast<hashtab *>(table);
    if (!make)
        return nullptr;
    hashtab *made = hashtab_new(5);
    if (!made)
        return nullptr;
    // Until the store succeeds this function is the table's only holder, so a failure has to free
    // it here.
    if (object_obex_store(patcher, registry_key(), &made->h_ob) != ERR_NONE) {
        object_free(made);
        return nullptr;
    }
    return made;
}

// A copy of the name with its folder and type, or false when the search
// path has no such file.
bool locate(t_symbol *name, char (&file)[MAX_PATH_CHARS], short *path)
{
    if (!name || !*name->s_name)
        return false;
    // The search gets a writable buffer, so it works on a copy: symbol text is shared by
    // everything that uses the symbol.
    strncpy_zero(file, name->s_name, sizeof file);
    uint32_t type = 0;
    return locatefile_extended(file, path, &type, nullptr, 0) == 0;
}

// The position of the first item that carries the command, or -1. Callers must test for a negative
// value before using it as an index.
long index_of(const t_jtoolbar *bar, t_symbol *command)
{
    const auto &items = *bar->items;
    for (size_t i = 0; i < items.size(); ++i)
        if (barextension_findsym(items[i], command))
            return static_cast<long>(i);
    return -1;
}

// Other windows' toolbars hold their items until they are rebuilt: an item
// taken off a toolbar is kept, never freed.
void take_off(t_jtoolbar *bar, long index)
{
    bar->items->erase(bar->items->begin() + index);
}

void refresh_first_view(t_object *patcher)
{
    if (t_object *view = jpatcher_get_firstview(patcher))
        object_method(view, S("refreshtoolbars"));
}

// Collects every box first and removes them with one message. Removing during the walk would take
// away the box that jbox_get_nextobject steps from.
void remove_all_boxes(t_object *patcher)
{
    std::vector<t_atom> boxes;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
        t_atom a;
        atom_setobj(&a, b);
        boxes.push_back(a);
    }
    if (!boxes.empty())
        object_method_typed(patcher, S("remove"), static_cast<long>(boxes.size()), boxes.data(), nullptr);
}

// Copies only the named attributes that the file really has with at least one atom; for the rest
// the patcher keeps its present value.
void copy_file_attributes(t_object *patcher, t_dictionary *settings, long count, t_symbol **names)
{
    for (long i = 0; i < count && names; ++i) {
        t_symbol *name = names[i];
        long ac = 0;
        t_atom *av = nullptr;
        if (!name || !dictionary_hasentry(settings, name) ||
            dictionary_getatoms(settings, name, &ac, &av) != ERR_NONE || !ac)
            continue;
        // The file's bgcolor lands in locked_bgcolor, while a name such as fontsize is set under
        // its own name.
        object_attr_setvalueof(patcher, name == S("bgcolor") ? S("locked_bgcolor") : name, ac, av);
    }
}

}

// The first box of a kind wins: a second one gets 0 and the entry stays as it was. The box has to
// remember that answer, since only the registered one may undo things later.
long barextension_store(t_object *patcher, t_symbol *kind, t_object *box)
{
    if (!patcher || !kind || !box)
        return 0;
    hashtab *table = registry(patcher, true);
    if (!table || hashtab_hasentry(table, kind))
        return 0;
    // The flag makes the entry a reference, so the table does not own the box.
    return hashtab_storeflags(table, kind, box, CONTAINER_FLAG_REF) == ERR_NONE ? 1 : 0;
}

t_object *barextension_lookup(t_object *patcher, t_symbol *kind)
{
    hashtab *table = patcher && kind ? registry(patcher, false) : nullptr;
    void *found = nullptr;
    if (!table || hashtab_lookup(table, kind, &found) != ERR_NONE)
        return nullptr;
    return static_cast<t_object *>(found);
}

// Does nothing unless box is the registered one, so a box that was refused by barextension_store
// cannot remove the winner's entry or free its bar.
void barextension_delete(t_object *patcher, t_symbol *kind, t_object *box, t_object *barpatcher)
{
    if (!box || barextension_lookup(patcher, kind) != box)
        return;
    // The match above proves that the table exists, so the registry result needs no test. Chucking
    // the key drops the entry without freeing the box.
    hashtab_chuckkey(registry(patcher, false), kind);
    if (barpatcher)
        object_free(barpatcher);
}

// A null rect becomes four zeros. A width of 240 is written as 240.000000 into the text from which
// the dictionary is parsed.
t_object *barextension_makepatcher(t_object *box, const t_rect *rect)
{
    const t_rect r = rect ? *rect : t_rect{0, 0, 0, 0};
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 @toolbarid \"\"",
                                         r.x, r.y, r.width, r.height);
    if (!d)
        return nullptr;
    t_atom a;
    atom_setobj(&a, d);
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 1, &a));
    // The dictionary is only an argument and is freed before the result is tested, so both
    // outcomes release it.
    object_free(d);
    if (!patcher)
        return nullptr;
    object_attr_setlong(patcher, S("enablehscroll"), 1);
    object_attr_setlong(patcher, S("enablevscroll"), 1);
    jcolor_linkcolor(patcher, S("formatpalette_background"), S("locked_bgcolor"));
    if (box)
        object_attach_byptr_register(box, patcher, _sym_nobox);
    return patcher;
}

// Replaces the patcher's content with that of the file. The file is located and read before any
// box is removed, so a missing or unreadable one leaves the old content standing.
void barextension_load(t_object *patcher, t_symbol *name, long attrcount, t_symbol **attrs, long scrollbars)
{
    if (!patcher)
        return;
    char file[MAX_PATH_CHARS];
    short path = 0;
    if (!locate(name, file, &path)) {
        error("can't find %s", name ? name->s_name : "");
        return;
    }
    t_dictionary *d = nullptr;
    if (dictionary_read(file, path, &d) != ERR_NONE || !d)
        return;
    remove_all_boxes(patcher);
    jpatcher_pastefromdictionary(patcher, d);
    t_object *settings = nullptr;
    if (dictionary_getdictionary(d, S("patcher"), &settings) == ERR_NONE && settings) {
        auto *pd = reinterpret_cast<t_dictionary *>(settings);
        copy_file_attributes(patcher, pd, attrcount, attrs);
        t_atom_long on = 0;
        // A file without this entry leaves the presentation attribute alone; otherwise any
        // non-zero value becomes 1.
        if (dictionary_getlong(pd, S("openinpresentation"), &on) == ERR_NONE)
            object_attr_setlong(patcher, S("presentation"), on != 0);
    }
    // Freed only now because settings is a dictionary inside d.
    object_free(d);
    object_attr_setlong(patcher, S("enablehscroll"), scrollbars);
    object_attr_setlong(patcher, S("enablevscroll"), scrollbars);
    // Sent last, so that boxes reacting to it find the attributes and scrollbars already set.
    object_method(patcher, S("loadbang"));
}

// A view of the patcher with no holder: whoever shows it gives it a place.
t_object *new_view(t_object *patcher)
{
    t_atom av[2];
    atom_setobj(av, patcher);
    atom_setsym(av + 1, S(""));
    return static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
}

// With x given, the view gets it as owner and x is attached to hear from the view.
// barextension_makeretainedpatcherview does neither, leaving both to its caller.
t_object *barextension_createpatcherview(t_object *x, t_object *patcher)
{
    if (!patcher)
        return nullptr;
    t_object *view = new_view(patcher);
    if (!view)
        return nullptr;
    if (x) {
        object_attr_setobj(view, S("owner"), x);
        object_attach_byptr_register(x, view, _sym_nobox);
    }
    return view;
}

t_object *barextension_makeretainedpatcherview(t_object *patcher)
{
    return patcher ? new_view(patcher) : nullptr;
}

long barextension_maketoolbaritem(t_object *x, t_object *patcher, t_symbol *command, t_symbol *icon,
                                  t_symbol *label, t_symbol *toolbar, t_symbol *before, t_symbol *color,
                                  long spaceafter)
{
    char file[MAX_PATH_CHARS];
    short path = 0;
    // The lookup only proves that the icon exists: the command below is given the icon symbol, not
    // the file and path found here.
    if (!command || !locate(icon, file, &path)) {
        object_error(x, "%s: can't find toolbar icon %s", command ? command->s_name : "",
                     icon ? icon->s_name : "");
        return 0;
    }
    // A command that is already known keeps its label, icon and colour; the ones passed now are
    // ignored.
    if (!jcommand_lookup(command)) {
        char cut[k_label_limit + 1];
        jmenu_cuttext(label ? label->s_name : "", cut, k_label_limit);
        t_symbol *text = S(cut);
        t_symbol *colour = color && *color->s_name ? color : S("");
        jcommand_new(command, text, S("owner"), nullptr, S(""), S(""), S(""), S(""), 0, 0, icon, nullptr, text,
                     nullptr, S(""), colour, nullptr, 0, nullptr);
    }
    long spaced = 0;
    // A command already in the toolbar is neither inserted again nor added to the groups, and the
    // answer stays 0.
    if (t_jtoolbar *bar = toolbar ? jtoolbar_lookup(toolbar) : nullptr; bar && index_of(bar, command) < 0) {
        const long at = before ? index_of(bar, before) : -1;
        if (at >= 0) {
            // Both insertions use the same index, so the spacer goes first and the command pushes
            // it right. With before at 3, the spacer lands at 3, then the command takes 3, the
            // spacer 4 and before 5.
            if (spaceafter && jtoolbar_insertcommand(bar, S(" "), at) == ERR_NONE)
                spaced = 1;
            jtoolbar_insertcommand(bar, command, at);
        } else {
            // An appended command gets no spacer, whatever spaceafter says, and so the answer is
            // 0.
            jtoolbar_appendcommand(bar, command);
        }
        for (const char *group : {"default_excluded", "pexopatcher_hidden", "tarneditor_hidden",
                                  "readonlypatcher_hidden"})
            if (!jcommandgroup_contains(S(group), command))
                jcommandgroup_append(S(group), command);
    }
    if (patcher) {
        object_method(patcher, S("includetoolbaritem"), command);
        refresh_first_view(patcher);
    }
    return spaced;
}

void barextension_deletefromtoolbar(t_object *patcher, t_symbol *toolbar, t_symbol *command, long spaceafter)
{
    if (t_jtoolbar *bar = toolbar && command ? jtoolbar_lookup(toolbar) : nullptr) {
        const long at = index_of(bar, command);
        if (at >= 0) {
            // Only the spacer made with the item goes with it.
            const long next = at + 1;
            // The size test comes first, since a command at the end of the toolbar has no next
            // item. The spacer at 4 is erased before the command at 3, so neither index shifts
            // before its use.
            if (spaceafter && next < static_cast<long>(bar->items->size()) &&
                (*bar->items)[static_cast<size_t>(next)]->name == S(" "))
                take_off(bar, next);
            take_off(bar, at);
        }
    }
    if (patcher) {
        object_method(patcher, S("excludetoolbaritem"), command);
        refresh_first_view(patcher);
    }
}

long barextension_setopen(t_object *patcher, t_object *view, t_symbol *command, long open)
{
    if (!command)
        return 0;
    t_object *target = view ? view : (patcher ? jpatcher_get_firstview(patcher) : nullptr);
    // The state is the enabler's: asked now, since a window without
    // toolbars never asks on its own.
    if (target)
        object_method(target, S("updatecommand"), command);
    t_atom_long state = 0;
    jmenu_command_getstate(command, &state);
    // Both values are compared as booleans, so a state of 2 matches an open of 1. Nothing is sent
    // then, because the command may well switch the state back.
    if ((state != 0) == (open != 0) || !target)
        return static_cast<long>(state);
    t_atom rv;
    object_method_typed(target, command, 0, nullptr, &rv);
    return 0;
}

void barextension_initattrs(long *count, t_symbol ***names)
{
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
}

void barextension_setattrs(long ac, t_atom *av, long *count, t_symbol ***names)
{
    if (!count || !names)
        return;
    // Frees the old array, so the pair must hold either a former result or the empty pair from
    // barextension_initattrs.
    barextension_freeattrs(*count, *names);
    barextension_initattrs(count, names);
    if (ac <= 0 || !av)
        return;
    // Sized for all atoms although only symbols are kept: two symbols and one number take three
    // slots and give a count of 2.
    auto *made = static_cast<t_symbol **>(sysmem_newptrclear(static_cast<t_ptr_size>(ac) * sizeof(t_symbol *)));
    if (!made)
        return;
    long n = 0;
    for (long i = 0; i < ac; ++i)
        if (atom_gettype(av + i) == ATOM_SYMBOL)
            made[n++] = atom_getsym(av + i);
    if (!n) {
        sysmem_freeptr(made);
        return;
    }
    *count = n;
    *names = made;
}

void barextension_getattrs(long count, t_symbol **names, long *ac, t_atom **av)
{
    if (!ac || !av)
        return;
    *ac = 0;
    *av = nullptr;
    if (count <= 0 || !names)
        return;
    char alloc = 0;
    // The count and pointer were zeroed above, which makes this allocate a new array rather than
    // fill one of the caller's.
    if (atom_alloc_array(count, ac, av, &alloc) != ERR_NONE)
        return;
    for (long i = 0; i < count; ++i)
        atom_setsym(*av + i, names[i]);
    *ac = count;
}

void barextension_freeattrs(long count, t_symbol **names)
{
    if (count > 0 && names)
        sysmem_freeptr(names);
}

long barextension_findsym(t_jtoolbaritem *item, t_symbol *command)
{
    // Symbols are unique per text, so comparing pointers compares names.
    return item && command && item->name == command ? 1 : 0;
}
