// The recent items' lists and messages. The user history tracks recently
// used files, so nothing adds to these lists; what reads them sees them
// empty, and "recentitems.txt" (lines of application-object messages) is
// read and converted without keeping anything.
#include "app/services/recent_items.h"

#include "app/interface/jmenu_records.h"
#include "app/interface/open_files.h"
#include "app/object/zov_messages.h"
#include "projects/lessons/lesson.h"
#include "projects/project/project.h"

#include "core/path/files/fileformat.h"
#include "zov/atom.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systime.h"
#include "zov/textpreferences.h"
#include "zov/xpcoll.h"

#include <cstring>

// Projects are the toolkit library's: absent in headless programs.
#pragma weak project_load
#pragma weak project_openwindow
#pragma weak project_unpack
#pragma weak lesson_open
#include <string>
#include <vector>

namespace {

// Keeps three lists, for patchers, projects and help files, behind a table from command name to
// list, so that the menu and lookup functions need only a command symbol and go through list_for.
// make_tables builds lists and table on first need and has to run before a list pointer is used
// directly. recent_init adds the reading of the preferences file, and two flags tell other code
// how far it has come. recent_openfile uses none of this: it picks an opener from the type code
// and then from the file name.
struct recent_entry {
    t_symbol *name;
    short path;
    t_atom_long index;  // of its menu item, once the menu is filled
    t_symbol *fullpath; // made from folder and name on first use
};

using recent_list = std::vector<recent_entry>;

recent_list *s_patchers = nullptr;
recent_list *s_projects = nullptr;
recent_list *s_helpfiles = nullptr;
// Command name -> list; the lists are not the table's.
hashtab *s_recent_listtab = nullptr;
bool s_recent_inited = false;
bool s_recent_reading = false;

// Packs four characters into one number, the first in the highest byte: "zPrj" gives 0x7a50726a.
// The array of 5 counts the ending zero, so a literal of another length doesn't compile.
constexpr uint32_t tag(const char (&t)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(t[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(t[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(t[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(t[3]));
}

void make_tables()
{
    if (s_recent_listtab)
        return;
    s_patchers = new recent_list;
    s_projects = new recent_list;
    s_helpfiles = new recent_list;
    s_recent_listtab = hashtab_new(13);
    // The values are plain C++ vectors and not objects, so the table must not handle them as
    // objects.
    hashtab_flags(s_recent_listtab, CONTAINER_FLAG_DATA);
    struct row {
        const char *command;
        recent_list *list;
    };
    // Commands of one group share a list: an index that recent_enumerate stores under one of them
    // is also seen through the others.
    const row rows[] = {
        {"openrecent", s_patchers},
        {"listrecent", s_patchers},
        {"recentbyname", s_patchers},
        {"openrecentproject", s_projects},
        {"listrecentprojects", s_projects},
        {"recentprojectbyname", s_projects},
        {"openrecenthelpfile", s_helpfiles},
        {"listrecenthelpfiles", s_helpfiles},
    };
    for (const row &r : rows)
        hashtab_store(s_recent_listtab, gensym(r.command), r.list);
}

recent_list *list_for(t_symbol *cmd)
{
    make_tables();
    void *found = nullptr;
    if (!cmd || hashtab_lookup(s_recent_listtab, cmd, &found) != ERR_NONE)
        return nullptr;
    return static_cast<recent_list *>(found);
}

// Takes the entry by reference so that the symbol made here is kept in the list; with a copy the
// path would be built again on every call.
t_symbol *fullpath(recent_entry &e)
{
    if (!e.fullpath) {
        char name[MAX_PATH_CHARS] = "";
        // If no full path can be made, the bare file name stands in for it. The copy leaves out
        // the last byte, which is still zero from the initializer, so the text stays terminated.
        if (path_topathname(e.path, e.name->s_name, name) != 0)
            std::strncpy(name, e.name->s_name, sizeof name - 1);
        e.fullpath = gensym(name);
    }
    return e.fullpath;
}

void send_list(recent_list *list, t_symbol *name)
{
    auto *target = name ? static_cast<t_object *>(name->s_thing) : nullptr;
    if (!target || !list)
        return;
    // The path itself is the message name, sent without arguments; the receiver has to accept
    // arbitrary selectors.
    for (recent_entry &e : *list)
        object_method_typed(target, fullpath(e), 0, nullptr, nullptr);
}

} // namespace

extern "C" {

void recent_init(void)
{
    make_tables();
    short prefs = 0;
    // Raised only around the read, so that code run by the file's lines can ask recent_reading
    // whether it was called from there.
    s_recent_reading = true;
    if (preferences_path("", 1, &prefs) == 0)
        textpreferences_read("recentitems.txt", 0, 0);
    s_recent_reading = false;
    // Set last, so recent_initializing still answers 1 during the read, and set even when the
    // preferences folder isn't found, so a missing folder isn't searched for again on each menu
    // fill.
    s_recent_inited = true;
}

long recent_reading(void)
{
    return s_recent_reading ? 1 : 0;
}

long recent_initializing(void)
{
    return s_recent_inited ? 0 : 1;
}

void recent_add(const char *, short, uint32_t, long)
{
}

void recent_save(void)
{
}

void recent_enumerate(t_jmenu *menu, t_jcommand *command)
{
    if (!s_recent_inited)
        recent_init();
    if (!command)
        return;
    recent_list *list = list_for(command->message);
    if (!list)
        return;
    // Cleared only once a list is known, and before adding, so that a refill doesn't double the
    // items. The index of each new item replaces the one from the last fill.
    jmenu_clearenums(menu, command);
    for (recent_entry &e : *list)
        e.index = jmenu_addenum(menu, command, e.name);
}

void recent_fromcmd(t_symbol *cmd, long index)
{
    if (recent_list *list = list_for(cmd))
        for (const recent_entry &e : *list)
            if (e.index == index)
                return;
}

void recent_fromname(t_symbol *cmd, t_symbol *name)
{
    if (recent_list *list = list_for(cmd))
        for (recent_entry &e : *list)
            if (fullpath(e) == name || e.name == name)
                return;
}

void recent_getlist(t_symbol *cmd, long *count, t_atom **atoms)
{
    // Set before any early return, so a caller can rely on the count alone; *atoms is left
    // untouched unless a block is handed over.
    if (count)
        *count = 0;
    recent_list *list = list_for(cmd);
    if (!list || list->empty() || !count || !atoms)
        return;
    auto *out = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(list->size() * sizeof(t_atom))));
    if (!out)
        return;
    long n = 0;
    for (recent_entry &e : *list)
        atom_setsym(&out[n++], fullpath(e));
    *count = n;
    *atoms = out;
}

uint64_t recent_openfile(const char *name, short path, uint32_t type)
{
    // The type code decides first and the name only for codes not listed here. Type 0 opens
    // nothing, even for a name with ".zovlesson" in it.
    if (type == tag("zLsn")) {
        if (lesson_open)
            lesson_open(name, path, 1);
    } else if (type == 0) {
    } else if (type == tag("zPrj")) {
        // With its window, as the Open dialog opens a project.
        t_project *x = project_load ? project_load(name, path) : nullptr;
        if (x && project_openwindow)
            project_openwindow(x);
    } else if (type == tag("zZip")) {
        if (project_unpack)
            project_unpack(name, path);
    } else if (type == tag("zovc") || type == tag("zv@c")) {
        xpcoll_open(name, path, type, 1, 0, nullptr);
    } else if (name && std::strstr(name, ".zovlesson")) {
        if (lesson_open)
            lesson_open(name, path, 1);
    } else if (name) {
        if (auto *loaded = static_cast<t_object *>(fileload(name, path)))
            object_method(loaded, gensym("vis"));
    }
    // The time comes back whether or not something opened, so it doesn't tell success from
    // failure.
    return systime_seconds_local();
}

void recent_recentfile(t_object *, t_symbol *type, t_symbol *pathname, long)
{
    uint32_t filetype = 0;
    if (type)
        fileformat_symtofiletype(type, &filetype);
    short path = 0;
    char name[MAX_PATH_CHARS] = "";
    if (pathname)
        path_frompathname(pathname->s_name, &path, name);
}

void zov_sendrecentlist(t_object *, t_symbol *name)
{
    // Needed before the next line: s_patchers is read as an argument and would still be null if no
    // command had asked for a list yet.
    make_tables();
    send_list(s_patchers, name);
}

void zov_sendrecentprojectlist(t_object *, t_symbol *name)
{
    make_tables();
    send_list(s_projects, name);
}

void zovobj_register_recent(t_class *c)
{
    // Both recent messages share one handler and differ only in name; the two send messages need
    // separate ones, as each is tied to its own list.
    static const zov_message_row rows[] = {
        {"recentfile", fn_cast<method>(recent_recentfile), {ATOM_SYMBOL, ATOM_SYMBOL, ATOM_DEFAULT_LONG}},
        {"recentproject", fn_cast<method>(recent_recentfile), {ATOM_SYMBOL, ATOM_SYMBOL, ATOM_DEFAULT_LONG}},
        {"sendrecentlist", fn_cast<method>(zov_sendrecentlist), {ATOM_SYMBOL}},
        {"sendrecentprojectlist", fn_cast<method>(zov_sendrecentprojectlist), {ATOM_SYMBOL}},
    };
    zov_addrows(c, rows, std::size(rows));
}

}
