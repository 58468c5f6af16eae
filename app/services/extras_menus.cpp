// The Examples and Extras menus: which files they list and how a chosen
// item opens. The Extras folder is looked up once; the tables are replaced
// on every fill.
#include "app/services/extras_menus.h"

#include "app/interface/jmenu_records.h"
#include "database/packages/packages.h"
#include "database/packages/startup_doload.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <cstring>
#include <vector>

namespace {

// Fills the two Extras menus through jmenu_enumerate_path, which gets a hash table along with the
// menu, and later turns a chosen item's id or name back into a file by asking the same table. The
// application's extras and the package extras each have a static table here, so a fill has to come
// before a choice; until then the table is null and the choice does nothing. The Examples handler
// keeps no state and takes its table from the caller. Extras open through extras_openfile,
// Examples through plain fileload.
constexpr uint32_t kTypeFolder = 0x666f6c64; // 'fold'
constexpr long kTypeMaskZovFiles = 1;

short s_extras_path = 0;
// Kept apart from s_extras_path because 0 there also stands for a lookup that found nothing;
// testing the path alone would repeat a failed search on every call.
bool s_extras_looked = false;
hashtab *s_extras_hashtab = nullptr;
hashtab *s_package_extras_hashtab = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Takes the pointer by reference so that the static itself moves on to the new table; the entries
// of the previous fill go with the old one.
void replace_table(hashtab *&table)
{
    if (table)
        object_free(table);
    table = hashtab_new(0);
}

bool has(const char *name, const char *part)
{
    return name && std::strstr(name, part);
}

// Without a translation attribute the interface is the built-in English.
bool english_interface()
{
    auto *app = static_cast<t_object *>(sym("zov")->s_thing);
    if (!app || !object_attr_get(app, sym("translation")))
        return true;
    t_symbol *translation = object_attr_getsym(app, sym("translation"));
    return translation && has(translation->s_name, "(en)");
}

short extras_folder()
{
    if (!s_extras_looked) {
        s_extras_looked = true;
        short found = 0;
        // Both lookups answer 0 on success, so nameinpath runs only after path_sysnameinpath has
        // failed. In another language neither runs and the path stays 0, even if the language
        // changes later, since the flag is already set.
        if (english_interface() && (!path_sysnameinpath("extras", &found) || !nameinpath("extras", &found)))
            s_extras_path = found;
    }
    return s_extras_path;
}

bool item_id(long argc, const t_atom *argv, t_atom_long *id)
{
    if (argc < 2 || !argv || (atom_gettype(argv + 1) != ATOM_LONG && atom_gettype(argv + 1) != ATOM_FLOAT))
        return false;
    *id = atom_getlong(argv + 1);
    return true;
}

std::vector<short> package_extras()
{
    std::vector<short> out;
    // The package manager's list follows enabling and disabling.
    linklist *extras = packages_getextraspaths();
    if (!extras)
        return out;
    // The list's items are folder ids stored in the pointers themselves, so they are cast back to
    // numbers and must not be dereferenced.
    for (t_atom_long i = 0, n = linklist_getsize(extras); i < n; ++i)
        out.push_back(static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(extras, i))));
    return out;
}

// The file of that id in the table, opened once.
void open_from(hashtab *table, t_atom_long id)
{
    uint32_t type = 0;
    char name[MAX_PATH_CHARS] = "";
    short folder = 0;
    if (table && !jmenu_enumerate_getfile(table, id, &type, name, &folder, nullptr))
        extras_openfile(name, folder);
}

// True means that the table knew the name, not that the file loaded: extras_fromname doesn't go on
// to the package table after a failed load.
bool open_by_name(hashtab *table, t_symbol *name)
{
    uint32_t type = 0;
    char file[MAX_PATH_CHARS] = "";
    short folder = 0;
    if (!table || jmenu_enumerate_getfilebyname(table, name, &type, file, &folder, nullptr))
        return false;
    extras_openfile(file, folder);
    return true;
}

} // namespace

extern "C" {

long examples_filter(uint32_t type, const char *name, short)
{
    // Folder names are compared whole: "lib" gives 1 and is left out, "library" gives 0 and stays.
    if (type == kTypeFolder)
        return name && !std::strcmp(name, "lib") ? 1 : 0;
    return has(name, ".zovpat") || has(name, ".zovhelp") || has(name, ".zdev") ? 0 : 1;
}

void examples_menuitem(hashtab *table, long argc, t_atom *argv)
{
    t_atom_long id = 0;
    if (!table || !item_id(argc, argv, &id))
        return;
    uint32_t type = 0;
    char name[MAX_PATH_CHARS] = "";
    short folder = 0;
    if (jmenu_enumerate_getfile(table, id, &type, name, &folder, nullptr))
        return;
    auto *loaded = static_cast<t_object *>(fileload(name, folder));
    if (loaded && jpatcher_is_patcher(loaded))
        object_method(loaded, sym("vis"));
}

long extras_filter(uint32_t, const char *name, short)
{
    return has(name, ".zovpat") ? 0 : 1;
}

void extras_enumerate(t_jmenu *menu, t_jcommand *command)
{
    const short folder = extras_folder();
    if (!folder)
        return;
    replace_table(s_extras_hashtab);
    jmenu_enumerate_path(menu, command, folder, 0x1 | 0x2, extras_filter, kTypeMaskZovFiles, s_extras_hashtab,
                         nullptr);
}

void extras_packages_enumerate(t_jmenu *menu, t_jcommand *command)
{
    const std::vector<short> folders = package_extras();
    if (folders.empty())
        return;
    // Replaced once, before the loop: the package folders share this table, and a new one per
    // folder would drop the entries of the folders before it. With three folders the flags passed
    // are 0x3, 0xb and 0xb.
    replace_table(s_package_extras_hashtab);
    for (size_t i = 0; i < folders.size(); ++i)
        jmenu_enumerate_path(menu, command, folders[i], i ? 0x1 | 0x2 | 0x8 : 0x1 | 0x2, extras_filter,
                             kTypeMaskZovFiles, s_package_extras_hashtab, nullptr);
}

void extras_menuitem(long packages, long argc, t_atom *argv)
{
    t_atom_long id = 0;
    if (item_id(argc, argv, &id))
        open_from(packages ? s_package_extras_hashtab : s_extras_hashtab, id);
}

void extras_openfile(const char *name, short folder)
{
    auto *loaded = static_cast<t_object *>(fileload_unique(name, folder, 0, 1));
    if (!loaded)
        return;
    // The message goes out before the first view is asked for; a patcher that has no view even
    // then is left as it is.
    object_method(loaded, sym("vis"));
    if (jpatcher_is_patcher(loaded))
        if (t_object *view = jpatcher_get_firstview(loaded))
            object_attr_setchar(view, sym("listwindow"), 0);
}

void extras_fromname(t_symbol *name)
{
    if (name && !open_by_name(s_extras_hashtab, name))
        open_by_name(s_package_extras_hashtab, name);
}

void *onecopy_fileload(const char *name, short folder)
{
    auto *loaded = static_cast<t_object *>(fileload_unique(name, folder, 0, 1));
    if (loaded)
        object_method(loaded, sym("vis"));
    return loaded;
}

}
