/*
 * Fills menus with items made at run time for enumerated commands. A rebuild removes the command's
 * items from the menus that hold them, then asks the object bound to its enumeration target to
 * fill each menu in enummenus; that object can answer by calling the jmenu_addenum and
 * jmenu_enumerate helpers here. Each item added records its menu in the command's menus list,
 * which is what the next clear goes by. A path enumeration can also store a file record per item
 * in a hash table, to be read back by item id or by name. Folder watchers start the same rebuild
 * when a file changes.
 */
#include "app/interface/jmenu_records.h"

#include "core/object/messages/dispatch.h"
#include "ui/menu/jm_menu.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/external.h"
#include "zov/fileformat.h"
#include "zov/filewatcher.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "core/path/paths/folder_identity.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmenu.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kTypeFolder = 0x666f6c64; // 'fold'

t_class *s_jenum_class = nullptr;
t_class *s_watcher_class = nullptr;

// The file behind one enumerated item, as the hash table holds it. The object header has to stay
// the first member, because pointers to it are cast back to the whole record.
struct t_jenum {
    t_object ob;
    uint32_t type;
    t_symbol *name;
    short folder;
    t_atom_long data;
};

// Ties a watched folder to a command. The command is kept by its message name and looked up at
// each change, so no command pointer is held here that could go stale.
struct t_pathwatcher {
    t_object ob;
    t_symbol *command;
    short folder;
    t_atom_long data;
    t_object *watcher;
};

bool contains(const std::vector<t_jmenu *> *list, t_jmenu *menu)
{
    return list && std::find(list->begin(), list->end(), menu) != list->end();
}

// Removes the command's items from each menu of its menus list. Clearing
// one menu may free another (a generated submenu), which then leaves the list.
void clear_from_menus(t_jcommand *c)
{
    // The loop runs over a copy because clearing can shorten the live list. The test against the
    // live list then skips a menu that left it, whose pointer in the copy may be dead.
    const std::vector<t_jmenu *> menus = *c->menus;
    for (t_jmenu *m : menus)
        if (contains(c->menus, m))
            jmenu_clearcommands(m, c);
}

void enumerate_into_all(t_jcommand *c)
{
    // Copied and checked again for the same reason as in clear_from_menus: filling one menu may
    // change the list that is being walked.
    const std::vector<t_jmenu *> menus = *c->enummenus;
    for (t_jmenu *m : menus)
        if (contains(c->enummenus, m))
            jmenu_enumerate(m, c);
}

// Item ids serve as hash table keys by being cast to a symbol pointer. The result is only a number
// in disguise and must not be dereferenced; storing and looking up both go through this function
// so that the keys agree.
t_symbol *table_key(t_atom_long id)
{
    return reinterpret_cast<t_symbol *>(static_cast<intptr_t>(id));
}

void free_menu_named(t_symbol *id)
{
    if (t_jmenu *old = jmenu_lookup(id))
        object_free(old);
}

// The settings of one path enumeration, shared by all levels of the recursion. The path member
// holds the identities of the folders open from the root down to the current one, not of every
// folder seen. A numtypes of 0 lets every file type through.
struct walk {
    t_jcommand *command;
    long flags;
    t_jmenu_filefilter filter;
    t_jmenu_filefilter folderfilter;
    uint32_t types[TYPELIST_MAXTYPES];
    short numtypes;
    hashtab *table;
    t_symbol *tag;
    std::vector<folder_id> path;
};

bool type_listed(const walk &w, uint32_t type)
{
    return std::find(w.types, w.types + w.numtypes, type) != w.types + w.numtypes;
}

// Lists one folder into a menu, depth first: each subfolder gets a generated submenu of its own,
// filled by a recursive call before it is attached.
void walk_folder(walk &w, t_jmenu *menu, short folder)
{
    folder_id id;
    const bool known = folder_identity(folder, &id);
    // A folder that is its own ancestor, as through a link pointing upwards, ends the recursion
    // here. The same folder met in two separate branches is still listed twice, since its identity
    // is popped when the first visit ends. A folder whose identity can't be read isn't checked.
    if (known && std::find(w.path.begin(), w.path.end(), id) != w.path.end())
        return;
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return;
    // Pushed only once the folder is open, so the early returns above have nothing to undo; the
    // pop at the end is under the same condition.
    if (known)
        w.path.push_back(id);
    uint32_t type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(state, &type, name, 0)) {
        if (name[0] == '.')
            continue;
        if (type == kTypeFolder) {
            // Subfolders are entered only with flag 0x1. Both filters work by exclusion: a nonzero
            // answer leaves the entry out.
            if (!(w.flags & 0x1) || (w.folderfilter && w.folderfilter(kTypeFolder, name, folder)))
                continue;
            char subid[MAX_PATH_CHARS + 64];
            // The folder number in the id is that of the parent. For example, subfolder "drums" of
            // folder 12 with the tag "kit" gives "enumeratepath_drums_kit_12". The same walk makes
            // the same id again, so the submenu left from the last enumeration is freed before the
            // new one is made.
            std::snprintf(subid, sizeof subid, "enumeratepath_%s_%s_%d", name, w.tag ? w.tag->s_name : "", folder);
            free_menu_named(gensym(subid));
            t_jmenu *sub = jmenu_make(gensym(subid), gensym(name), 0, JMENU_FLAG_GENERATED | JMENU_FLAG_FOLDER);
            short subfolder = 0;
            if (sub && !path_getpath(folder, name, &subfolder)) {
                walk_folder(w, sub, subfolder);
                // A submenu is attached only if the recursion put something in it, so folders
                // without a matching file don't show up in the menu.
                if (!sub->items->empty())
                    jmenu_addsubmenu(menu, sub, w.command);
            }
            continue;
        }
        if (w.numtypes && !type_listed(w, type))
            continue;
        if (w.filter && w.filter(type, name, folder))
            continue;
        // The four spare bytes leave room for the three dots and the terminator even when the name
        // fills its buffer.
        char text[MAX_PATH_CHARS + 4];
        jmenu_cuttext(name, text, 512);
        // The suffix has to go before the dots are added, as it would no longer be at the end of
        // the text afterwards.
        if (w.flags & 0x2)
            fileformat_stripsuffix(text, w.types, w.numtypes);
        if (w.flags & 0x4)
            std::strcat(text, "...");
        const t_atom_long itemid = jmenu_addenum2(menu, w.command, text, nullptr);
        // The record keeps the full file name, not the cut or stripped menu text, so the file can
        // still be found from the item's id.
        if (w.table)
            hashtab_store(w.table, table_key(itemid), jenum_new(type, name, folder, 0));
    }
    path_closefolder(state);
    if (known)
        w.path.pop_back();
}

// Made by jenum_new only: the constructor is not for messages.
void *jenum_construct()
{
    return object_alloc(s_jenum_class);
}

// A change that arrives while updates are inhibited is dropped here, not queued. The check for an
// enumerated command is needed because the rebuild reads its enummenus list without testing it.
void pathwatcher_filechanged(t_pathwatcher *x, t_symbol *, short)
{
    if (jmenu_updatesinhibited())
        return;
    t_jcommand *c = jcommand_lookup(x->command);
    if (jcommand_isenumerated(c))
        jmenu_command_rebuild(c);
}

void pathwatcher_free(t_pathwatcher *x)
{
    // The file watcher was made with this object as its receiver, so it is freed before the
    // object's memory goes.
    if (x->watcher)
        filewatcher_free(x->watcher);
    x->watcher = nullptr;
}

// The owner of an enumeration: a filler whose "owner" attribute holds an
// object that answers the enumeration message directly.
t_object *filler_owner(t_object *filler, t_symbol *message)
{
    // The attribute is tested for first because a filler need not have one. A null result sends
    // the caller back to messaging the filler itself.
    if (!object_attr_get(filler, gensym("owner")))
        return nullptr;
    t_object *owner = object_attr_getobj(filler, gensym("owner"));
    return owner && zgetfn(owner, message) ? owner : nullptr;
}

// The command's own submenu in the menu: made new on every enumeration,
// carried by the command's item (made the first time, kept afterwards).
t_jmenu *own_submenu(t_jmenu *menu, t_jcommand *c)
{
    char id[1200];
    // Menu "file" and command "recent" give "file_recent_submenu", so each pair of menu and
    // command has one submenu id.
    std::snprintf(id, sizeof id, "%s_%s_submenu", menu->id->s_name, c->message->s_name);
    t_jmenuitem *carrier = nullptr;
    for (t_jmenuitem *item : *menu->items)
        if (item->command == c) {
            carrier = item;
            break;
        }
    free_menu_named(gensym(id));
    // A submenu still on the carrier is emptied of the command's items, taken out of the table and
    // detached from the native item before it is freed, so the native menu isn't left pointing at
    // it.
    if (carrier && carrier->submenu) {
        t_jmenu *other = carrier->submenu;
        // The flag is lowered only for this call, so that the clear sees a command without a
        // submenu of its own, and is raised again straight after.
        c->flags &= ~JCOMMAND_FLAG_OWNSUBMENU;
        jmenu_clearcommands(other, c);
        c->flags |= JCOMMAND_FLAG_OWNSUBMENU;
        jmenu_unregister(other);
        sysmenu_assignsubmenu(menu->native, carrier->nativeindex, nullptr);
        object_free(other);
    }
    t_jmenu *sub = jmenu_make(gensym(id), c->label, static_cast<long>(c->navkey), JMENU_FLAG_GENERATED);
    if (!sub)
        return nullptr;
    // With a carrier already in the menu, only the submenu is exchanged, so the item keeps its
    // position and native index.
    if (carrier) {
        carrier->submenu = sub;
        sysmenu_assignsubmenu(menu->native, carrier->nativeindex, sub->native);
    } else if (t_jmenuitem *item = jmenu_addsubmenu(menu, sub, c)) {
        // The carrier counts as a command item although it has a submenu, and it gets the same
        // keep bit as the placeholder in jmenu_enumerate.
        item->kind = JMENUITEM_COMMAND;
        item->keep |= 1;
    }
    return sub;
}

}

void jmenu_enum_initclasses()
{
    if (s_jenum_class)
        return;
    s_jenum_class = class_new("jenum", nullptr, nullptr, sizeof(t_jenum), nullptr, 0, 0);
    class_register(gensym("nobox"), s_jenum_class);
    s_watcher_class = class_new("jmenu_pathwatcher", nullptr, fn_cast<method>(pathwatcher_free),
                                sizeof(t_pathwatcher), nullptr, 0, 0);
    class_addmethod(s_watcher_class, fn_cast<method>(pathwatcher_filechanged), "filechanged", ATOM_PRIVATE, 0);
}

// The command must be an enumerated one, with its menus and enummenus lists made. Clearing has to
// come first, or it would remove the items just added.
void jmenu_command_rebuild(t_jcommand *c)
{
    clear_from_menus(c);
    enumerate_into_all(c);
}

// Fills one menu in one of three ways: through the filler's owner if that answers the message,
// else through the filler, else with a placeholder. Generated menus are refused, since they are
// filled as part of the menu they hang from.
void jmenu_enumerate(t_jmenu *menu, t_jcommand *c)
{
    if (!menu || !c || (menu->flags & JMENU_FLAG_GENERATED))
        return;
    // The target is a symbol, resolved to whatever object is bound to it at this moment.
    // jmenu_command_invalidate relies on this when it rebinds "owner" for one call.
    auto *filler = static_cast<t_object *>(c->enumtarget ? c->enumtarget->s_thing : nullptr);
    t_jmenu *target = menu;
    if (c->flags & JCOMMAND_FLAG_OWNSUBMENU)
        target = own_submenu(menu, c);
    if (!target)
        return;
    if (t_object *owner = filler ? filler_owner(filler, c->enummsg) : nullptr) {
        fn_cast<void *(*)(t_object *, t_jmenu *, t_jcommand *)>(zgetfn(owner, c->enummsg))(owner, target, c);
    } else if (filler) {
        object_method(filler, c->enummsg, target, c);
    } else {
        // With no object bound to the target, the command still gets one item. Its keep bit marks
        // it apart from ordinary enumerated items.
        t_jmenuitem *item = nullptr;
        jmenu_addenum2(target, c, "standin", &item);
        if (item)
            item->keep |= 1;
    }
}

// Returns the new item's id, or 0 if nothing was added. The out pointer is cleared first, so a
// caller can test it after a failure too.
t_atom_long jmenu_addenum3(t_jmenu *menu, t_jcommand *command, const char *text, t_jmenuitem **out, long enabled)
{
    if (out)
        *out = nullptr;
    if (!menu || !command)
        return 0;
    t_jmenuitem *item = jmenuitem_new(JMENUITEM_COMMAND, command, nullptr);
    if (!item)
        return 0;
    item->cmdid = jcommand_nextid(command);
    item->enabled = enabled != 0;
    // Without this entry clear_from_menus would not find the menu, and the item would outlive the
    // next rebuild.
    jmenu_add_unique(command->menus, menu);
    jmenu_appenditem(menu, item, text);
    if (out)
        *out = item;
    return item->cmdid;
}

t_atom_long jmenu_addenum2(t_jmenu *menu, t_jcommand *command, const char *text, t_jmenuitem **item)
{
    return jmenu_addenum3(menu, command, text, item, 1);
}

t_atom_long jmenu_addenum(t_jmenu *menu, t_jcommand *command, t_symbol *text)
{
    return jmenu_addenum2(menu, command, text ? text->s_name : "", nullptr);
}

// Adds to what the menu holds and clears nothing, so several folders can be listed one after the
// other. A type mask of 0 leaves the type list empty, which accepts all files.
void jmenu_enumerate_path_ext(t_jmenu *menu, t_jcommand *command, short folder, long flags,
                              t_jmenu_filefilter filter, t_jmenu_filefilter folderfilter, long typemask,
                              hashtab *table, t_symbol *tag)
{
    if (!menu || !command)
        return;
    walk w{command, flags, filter, folderfilter, {}, 0, table, tag, {}};
    if (typemask)
        typelist_make(w.types, typemask, &w.numtypes);
    walk_folder(w, menu, folder);
}

void jmenu_enumerate_symbolarray(t_jmenu *menu, t_jcommand *command, long count, t_symbol **strings,
                                 t_atom_long *ids)
{
    for (long i = 0; i < count && strings; ++i) {
        const t_atom_long id = jmenu_addenum2(menu, command, strings[i]->s_name, nullptr);
        // The ids array runs parallel to the strings and needs count entries. A "-" is added to
        // the menu like the rest but reports 0: "A", "-", "B" gives an id, 0, an id.
        if (ids)
            ids[i] = strings[i] == gensym("-") ? 0 : id;
    }
}

t_object *jenum_new(uint32_t type, const char *name, short folder, t_atom_long data)
{
    jmenu_init();
    auto *x = static_cast<t_jenum *>(jenum_construct());
    if (!x)
        return nullptr;
    x->type = type;
    x->name = gensym(name ? name : "");
    x->folder = folder;
    x->data = data;
    return &x->ob;
}

namespace {

// Each output is optional. The name is copied whole, so its buffer must hold the full stored name,
// which can be longer than the text shown in the menu.
void jenum_out(const t_jenum *e, uint32_t *type, char *name, short *folder, t_atom_long *data)
{
    if (type)
        *type = e->type;
    if (name)
        std::strcpy(name, e->name->s_name);
    if (folder)
        *folder = e->folder;
    if (data)
        *data = e->data;
}

struct byname {
    t_symbol *name;
    t_jenum *found;
};

void *match_name(hashtab_entry *entry, byname *b)
{
    auto *e = static_cast<t_jenum *>(entry->he_value);
    // The class is checked because a table may hold other objects, such as the data stored by
    // jmenu_enumerate_data. Names are symbols, so comparing pointers is enough. The first match
    // visited is kept.
    if (!b->found && e && object_class(e) == s_jenum_class && e->name == b->name)
        b->found = e;
    return nullptr;
}

}

t_zov_err jmenu_enumerate_getfilebyname(hashtab *table, t_symbol *name, uint32_t *type, char *text, short *folder,
                                        t_atom_long *data)
{
    if (!table)
        return ERR_FAILED;
    byname b{name, nullptr};
    hashtab_funall(table, fn_cast<method>(match_name), &b);
    if (!b.found)
        return ERR_FAILED;
    jenum_out(b.found, type, text, folder, data);
    return ERR_NONE;
}

t_object *jmenu_pathwatcher_new(t_jcommand *command, short folder, t_atom_long data)
{
    jmenu_init();
    auto *x = static_cast<t_pathwatcher *>(object_alloc(s_watcher_class));
    if (!x)
        return nullptr;
    x->command = command ? command->message : gensym("");
    x->folder = folder;
    x->data = data;
    // If no file watcher can be made the object is returned all the same; it just never hears of a
    // change.
    x->watcher = filewatcher_new(&x->ob, folder, nullptr);
    if (x->watcher)
        filewatcher_start(x->watcher);
    return &x->ob;
}

void jmenu_pathwatcher_free(t_object *watcher)
{
    if (watcher)
        object_free(watcher);
}

// Adds a watcher on each call, even for a folder already watched; jcommand_iswatchingpath lets the
// caller find out beforehand.
void jcommand_watchpath(t_jcommand *command, short folder, t_atom_long data)
{
    if (!command)
        return;
    if (!command->watchers)
        command->watchers = new std::vector<t_object *>;
    if (t_object *w = jmenu_pathwatcher_new(command, folder, data))
        command->watchers->push_back(w);
}

long jcommand_iswatchingpath(t_jcommand *command, short folder)
{
    if (!command || !command->watchers)
        return 0;
    for (t_object *w : *command->watchers)
        if (reinterpret_cast<t_pathwatcher *>(w)->folder == folder)
            return 1;
    return 0;
}

extern "C" {

void jmenu_clearenums(t_jmenu *menu, t_jcommand *command)
{
    if (!command)
        return;
    if (menu)
        jmenu_clearcommands(menu, command);
    else
        clear_from_menus(command);
}

void jmenu_command_invalidate(t_symbol *message, t_jmenu *menu, t_object *owner)
{
    if (jmenu_updatesinhibited())
        return;
    t_jcommand *c = jcommand_lookup(message);
    if (!jcommand_isenumerated(c))
        return;
    t_symbol *ownersym = gensym("owner");
    // The owner is bound only if the command enumerates through "owner". The binding lasts for the
    // refill alone, and the previous object is put back at the end, so nested calls unwind
    // properly.
    const bool bind = owner && c->enumtarget == ownersym;
    void *previous = ownersym->s_thing;
    if (bind)
        ownersym->s_thing = owner;
    if (menu) {
        jmenu_clearcommands(menu, c);
        jmenu_enumerate(menu, c);
    } else {
        jmenu_command_rebuild(c);
    }
    if (bind)
        ownersym->s_thing = previous;
}

t_zov_err jmenu_enumerate_getfile(hashtab *table, t_atom_long id, uint32_t *type, char *name, short *folder,
                                  t_atom_long *data)
{
    if (!table)
        return ERR_FAILED;
    void *value = nullptr;
    t_zov_err err = hashtab_lookup(table, table_key(id), &value);
    if (err)
        return err;
    if (!value)
        return ERR_FAILED;
    // The value is taken as a file record without a class check, so the table must be one filled
    // by a path enumeration.
    jenum_out(static_cast<t_jenum *>(value), type, name, folder, data);
    return ERR_NONE;
}

void jmenu_enumerate_path(t_jmenu *menu, t_jcommand *command, short folder, long flags, t_jmenu_filefilter filter,
                          long typemask, hashtab *table, t_symbol *tag)
{
    // Flag 0x8 keeps the items already there, for adding a further folder. Without it, a null menu
    // clears the command from all its menus and lists nothing.
    if (!(flags & 0x8))
        jmenu_clearenums(menu, command);
    jmenu_enumerate_path_ext(menu, command, folder, flags, filter, nullptr, typemask, table, tag);
}

void jmenu_enumerate_data(t_jmenu *menu, t_jcommand *command, void *, t_jmenu_producer producer, void *context,
                          hashtab *table)
{
    jmenu_clearenums(menu, command);
    if (!producer || !menu)
        return;
    char text[513];
    void *data = nullptr;
    text[0] = 0;
    // The producer is called with 0, 1, 2 and so on until it returns 0. It may write up to 512
    // characters; the last byte is set to 0 after each call in case it left the text open.
    for (long index = 0; producer(index, context, text, &data); ++index) {
        text[512] = 0;
        const t_atom_long id = jmenu_addenum2(menu, command, text, nullptr);
        if (table && data)
            hashtab_storeflags(table, table_key(id), data, CONTAINER_FLAG_REF);
        // Reset for each round, so a producer that sets no data or text doesn't pass on those of
        // the item before.
        data = nullptr;
        text[0] = 0;
    }
}
}
