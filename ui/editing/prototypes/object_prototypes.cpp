// The prototype table: class records, their folders and the files found.
#include "ui/editing/prototypes/object_prototypes.h"

#include "app/plugin/plugin_build.h"
#include "core/object/messages/dispatch.h"
#include "core/path/paths/folder_identity.h"
#include "core/path/paths/path_migrate.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/external.h"
#include "zov/dictionary_text.h"
#include "zov/fileformat.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The application's switch: kernel-only programs are never the plug-in.
#pragma weak zov_plugin_build

namespace {

// Finds prototype files in folders named after classes and keeps them in one table, made when
// first needed. Gathering goes through the folders and updates a class for each, and an update
// remembers the folder and scans it with its sub-folders. Lookups by class, name or index read the
// table without scanning, so a new file is seen only after an update. Saving finds or makes the
// class's folder, and the readers load a found file as a dictionary or a binbuf.
constexpr uint32_t k_folder = 0x666f6c64; // 'fold'

// What is known of one class: its files, the folders to scan again, and the folder for saving,
// which is 0 until it has been found or made.
struct class_record {
    std::vector<prototype_entry> prototypes;
    std::vector<short> folders;
    short savefolder = 0;
};

struct table {
    std::map<t_symbol *, class_record> classes;
    std::vector<uint32_t> types;
};

table *s_table = nullptr;

table &the_table()
{
    if (!s_table) {
        s_table = new table;
        // The file types are taken once, together with the table, and decide from then on which
        // files count as prototypes.
        uint32_t types[TYPELIST_MAXTYPES];
        short n = 0;
        typelist_make(types, 1, &n);
        s_table->types.assign(types, types + n);
    }
    return *s_table;
}

class_record *find(t_symbol *classname)
{
    if (!s_table || !classname)
        return nullptr;
    auto it = s_table->classes.find(classname);
    return it == s_table->classes.end() ? nullptr : &it->second;
}

bool prototype_type(uint32_t type)
{
    const std::vector<uint32_t> &t = the_table().types;
    return std::find(t.begin(), t.end(), type) != t.end();
}

void addfile(class_record &r, const char *filename, short path)
{
    char name[2048];
    std::snprintf(name, sizeof name, "%s", filename);
    const std::vector<uint32_t> &t = the_table().types;
    // The entry is known by its name without suffix, but keeps the full file name for reading. The
    // first file of a name wins; this also lets a folder be scanned again without doubling its
    // entries.
    fileformat_stripsuffix(name, t.data(), static_cast<long>(t.size()));
    t_symbol *n = gensym(name);
    for (const prototype_entry &e : r.prototypes)
        if (e.name == n)
            return;
    r.prototypes.push_back({gensym(filename), n, path});
}

// Links may lead back to a folder the walk is in: such a folder is skipped.
void findfiles(class_record &r, short path, std::vector<folder_id> &walk)
{
    folder_id id;
    // Only the folders from the start down to this one are on the walk. A folder reached by two
    // separate branches is read twice, and addfile drops the repeats. When the identity cannot be
    // told, the folder is read without this check.
    const bool known = folder_identity(path, &id);
    if (known && std::find(walk.begin(), walk.end(), id) != walk.end())
        return;
    t_folderstate *state = path_openfolder(path);
    if (!state)
        return;
    if (known)
        walk.push_back(id);
    uint32_t type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(state, &type, name, 0)) {
        if (type == k_folder) {
            short sub = 0;
            if (path_getpath(path, name, &sub) == 0)
                findfiles(r, sub, walk);
        } else if (prototype_type(type)) {
            addfile(r, name, path);
        }
    }
    path_closefolder(state);
    if (known)
        walk.pop_back();
}

// Scanning only adds: the entry of a file that has since gone stays in the table.
void scan(class_record &r)
{
    for (short folder : r.folders) {
        std::vector<folder_id> walk;
        findfiles(r, folder, walk);
    }
}

// The pointer leads into the record's vector, so a later scan that adds a file may leave it
// dangling. Use it before the next update.
const prototype_entry *named(const class_record &r, t_symbol *name)
{
    for (const prototype_entry &e : r.prototypes)
        if (e.name == name)
            return &e;
    return nullptr;
}

// Each sub-folder of the folder, by name.
std::vector<std::pair<std::string, short>> subfolders(short path)
{
    std::vector<std::pair<std::string, short>> out;
    t_folderstate *state = path_openfolder(path);
    if (!state)
        return out;
    uint32_t type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(state, &type, name, 0)) {
        short sub = 0;
        if (type == k_folder && path_getpath(path, name, &sub) == 0)
            out.emplace_back(name, sub);
    }
    path_closefolder(state);
    return out;
}

}

extern "C" {

void prototype_init_folders(linklist *folders)
{
    static bool done = false;
    if (done)
        return;
    // Set before the list is looked at, so a first call without folders also uses up the one run.
    done = true;
    const t_atom_long n = folders ? linklist_getsize(folders) : 0;
    if (n <= 0)
        return;
    // A name that takes any message and does nothing.
    t_class *c = class_new("protoxxx", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, fn_cast<method>(+[](t_object *, t_symbol *, long, t_atom *) {}), "anything", ATOM_VARARGS, 0);
    class_register(gensym("nobox"), c);
    gensym("#XXX")->s_thing = object_alloc(c);
    the_table();
    for (t_atom_long i = 0; i < n; ++i) {
        const auto path = static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(folders, static_cast<long>(i))));
        // The first folder is gathered before it leaves the search path; the other folders stay on
        // it.
        prototype_gather(path);
        if (i == 0)
            path_removepath(path);
    }
}

void prototype_gather(short path)
{
    for (const auto &[name, sub] : subfolders(path)) {
        // These two names are an extra level and not classes: "zov/button" inside the folder and
        // "button" directly in it both feed the class "button".
        if (name == "zov" || name == "z4d") {
            for (const auto &[classname, classfolder] : subfolders(sub))
                prototype_update(gensym(classname.c_str()), classfolder);
        } else {
            prototype_update(gensym(name.c_str()), sub);
        }
    }
}

void prototype_update(t_symbol *classname, short path)
{
    if (!classname)
        return;
    // Makes the record if the class is new. A path of 0 adds no folder and only scans the known
    // ones again.
    class_record &r = the_table().classes[classname];
    if (path && std::find(r.folders.begin(), r.folders.end(), path) == r.folders.end())
        r.folders.push_back(path);
    scan(r);
}

void prototype_updatelist(t_symbol *classname)
{
    if (class_record *r = find(classname))
        scan(*r);
}

const prototype_entry *prototype_getnamed(t_symbol *classname, t_symbol *name)
{
    class_record *r = find(classname);
    return r ? named(*r, name) : nullptr;
}

// Tells an unknown class, -1, from a known one without files, 0.
long prototype_count(t_symbol *classname)
{
    class_record *r = find(classname);
    return r ? static_cast<long>(r->prototypes.size()) : -1;
}

const prototype_entry *prototype_getat(t_symbol *classname, long index)
{
    class_record *r = find(classname);
    if (!r || index < 0 || index >= static_cast<long>(r->prototypes.size()))
        return nullptr;
    return &r->prototypes[static_cast<size_t>(index)];
}

void prototype_fixup(short destination)
{
    path_migrate_oldfolder(destination, "object-prototypes");
}

short prototype_getpathforsaving(t_symbol *classname)
{
    if (!classname)
        return 0;
    // Inside a host no start-up gathering makes the table: the folder is
    // found again on every request, and nothing is remembered.
    const bool host = zov_plugin_build && zov_plugin_build();
    class_record *r = host ? find(classname) : &the_table().classes[classname];
    if (r && r->savefolder)
        return r->savefolder;
    short protos = 0, folder = 0;
    if (host) {
        const short user = path_userzovfolder();
        if (!user || path_createfolder(user, "Prototypes", &protos) != 0 || !protos)
            return 0;
        prototype_fixup(protos);
    } else {
        const short user = path_appsupport_zovfolder();
        // An existing folder is taken first, and one is made only when that fails.
        if (!user || (path_getpath(user, "object-prototypes", &protos) != 0 &&
                      path_createfolder(user, "object-prototypes", &protos) != 0))
            return 0;
    }
    // The class name becomes a folder name: one with a separator is refused.
    if (std::strchr(classname->s_name, '/') || !std::strcmp(classname->s_name, "..") ||
        !std::strcmp(classname->s_name, "."))
        return 0;
    if (path_getpath(protos, classname->s_name, &folder) != 0 &&
        path_createfolder(protos, classname->s_name, &folder) != 0)
        return 0;
    // Without a record there is nowhere to remember the folder, so it is just returned.
    if (!r)
        return folder;
    r->savefolder = folder;
    // Files already in the folder are listed at once. The record pointer stays good, since a map
    // does not move its elements when others are added.
    prototype_update(classname, folder);
    return folder;
}

long prototype_getdictionary(t_symbol *classname, t_symbol *name, t_dictionary **d)
{
    if (d)
        *d = nullptr;
    const prototype_entry *e = nullptr;
    if (classname) {
        e = prototype_getnamed(classname, name);
    } else if (s_table) {
        // Without a class the first match in the table is taken. The map is ordered by symbol
        // address, so with the same name in two classes the winner does not follow the alphabet.
        for (const auto &[cls, r] : s_table->classes)
            if ((e = named(r, name)))
                break;
    }
    if (!e || !d || !std::strstr(e->filename->s_name, ".zovproto"))
        return -1;
    // Success needs both a good read and a dictionary, so a caller given 0 can use *d without
    // testing it.
    return dictionary_read(e->filename->s_name, e->path, d) == ERR_NONE && *d ? 0 : -1;
}

t_dictionary *prototype_firstbox(t_dictionary *d)
{
    long ac = 0;
    t_atom *av = nullptr;
    // Expects "boxes" to hold entries that each wrap a "box" dictionary, and looks at the first
    // entry only. The result lies inside d and is good only while d lives.
    if (!d || dictionary_getatoms(d, gensym("boxes"), &ac, &av) != ERR_NONE || ac < 1 ||
        atom_gettype(av) != ATOM_OBJECT)
        return nullptr;
    auto *entry = static_cast<t_dictionary *>(atom_getobj(av));
    t_object *box = nullptr;
    return entry && dictionary_getdictionary(entry, gensym("box"), &box) == ERR_NONE
               ? reinterpret_cast<t_dictionary *>(box)
               : nullptr;
}

long prototype_getbinbuf(t_symbol *classname, t_symbol *name, t_binbuf **b)
{
    if (b)
        *b = nullptr;
    const prototype_entry *e = prototype_getnamed(classname, name);
    if (!e || !b)
        return -1;
    *b = binbuf_new();
    // The binbuf is handed over even when reading fails, so the caller has one to free either way.
    return binbuf_read(*b, e->filename->s_name, e->path, 1);
}

}
