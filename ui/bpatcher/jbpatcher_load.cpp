// Loading the named patcher file of a "bpatcher" box: finding it (and its
// ".zovpat" twin beside an older format), loading it with the box's
// arguments, and reloading it after the file changed.
#include "ui/bpatcher/jbpatcher.h"

#include "core/path/files/locatefile.h"
#include "zov/db.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_views.h"
#include "patcher/record/symbol_binding.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/common_symbols.h"
#include "zov/console.h"
#include "zov/external.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>

// The file database is the application's.
#pragma weak zovdb_tag

namespace {

// Bounds the buffer in locate: snprintf cuts a longer name to 2047 characters.
constexpr size_t kNameBytes = 2048;

// Packs four characters with the first in the highest byte, so "JSON" gives 0x4A534F4E. The array
// reference of five (four characters and the closing null) makes a literal of another length fail
// to compile.
constexpr uint32_t fourcc(const char (&s)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}

constexpr uint32_t kJSON = fourcc("JSON"), kzdev = fourcc("zdev");

const char *const k_suffixes[] = {".zovpat", ".zovhelp", ".json", ".pat", ".zdev", ".txt"};

// Takes off one known suffix at most: "a.pat.json" becomes "a.pat", and "v1.2" stays whole. A name
// that is nothing but a suffix is kept, so the result is not empty unless the name was.
std::string without_suffix(const std::string &name)
{
    for (const char *s : k_suffixes) {
        size_t n = std::strlen(s);
        if (name.size() > n && name.compare(name.size() - n, n, s) == 0)
            return name.substr(0, name.size() - n);
    }
    return name;
}

// On success name becomes the name the search settled on, and path and type are filled. On failure
// name is unchanged, because the search works on the copy in buf.
bool locate(std::string &name, short *path, uint32_t *type)
{
    uint32_t types[TYPELIST_MAXTYPES];
    short count = 0;
    typelist_make(types, TYPELIST_ZOVFILES | TYPELIST_DEVICES, &count);
    char buf[kNameBytes];
    std::snprintf(buf, sizeof buf, "%s", name.c_str());
    if (locatefile_extended(buf, path, type, types, count) != 0)
        return false;
    name = buf;
    return true;
}

// The file's name with its suffix replaced by ".zovpat", when that file
// lies in the same folder.
bool newer_twin(std::string &name, short path)
{
    // Cuts at the last dot, whatever follows it: "drum.pat" and "drum.old" both lead to
    // "drum.zovpat". A name that already ends so equals its twin and gives false.
    size_t dot = name.rfind('.');
    std::string twin = (dot == std::string::npos ? name : name.substr(0, dot)) + ".zovpat";
    t_fileinfo info;
    if (twin == name || path_fileinfo(twin.c_str(), path, &info) != 0)
        return false;
    name = twin;
    return true;
}

// Asks whether the file would be found without help from the default folder, which is set to 0 for
// the search and put back afterwards. The search runs on a copy, so the caller's name stays as it
// was.
bool found_by_name_alone(const std::string &name)
{
    short before = path_getdefault();
    path_setdefault(0, 0);
    std::string copy = name;
    short path = 0;
    uint32_t type = 0;
    bool found = locate(copy, &path, &type);
    path_setdefault(before, 0);
    return found;
}

void post_load_error(const char *name)
{
    // The text names the class: it goes out without an object.
    error(str_tr("bpatcher: error loading patcher %s"), name);
}

} // namespace

extern "C" {

// Returns what lowload_type gave, possibly null. The class of the result is not checked here;
// jbpatcher_setpatcher does that.
void *jbpatcher_load(t_jbpatcher *x, const char *name, short path, uint32_t type, long argc, t_atom *argv)
{
    // Each file is tagged once per run, by its name without suffix.
    static std::set<std::string> tagged;
    // insert reports true only for a new entry, so "drum.pat" and "drum.zovpat" count as one file.
    // zovdb_tag is a weak symbol and null where the application does not provide it, hence the
    // second test.
    if (tagged.insert(without_suffix(name)).second)
        if (zovdb_tag)
            zovdb_tag(name, "patcher", "bpatcher");
    t_atom padded[10];
    long count = 0;
    argpad(argc, argv, &count, padded);
    // Subpatchers saved open stay shut: the box shows the patcher itself.
    const long dontshow = jpatcher_get_dontshowsubpatcher();
    // The former value is put back below instead of 0, so a load nested in another does not switch
    // the setting off for the outer one.
    jpatcher_set_dontshowsubpatcher(1);
    void *loaded = nullptr;
    {
        symbol_binding poundp(JBOX_SYM("#P"), x->box.b_patcher);
        symbol_binding poundb(JBOX_SYM("#B"), x);
        loaded = lowload_type(name, path, type, count, padded, 0);
    }
    jpatcher_set_dontshowsubpatcher(dontshow);
    return loaded;
}

// Saves the undo state, finds the file, loads it, installs it and then warns about its place. A
// name that is not found, or a load that fails, leaves the box empty, not with its old patcher.
void jbpatcher_doreplace(t_jbpatcher *x, t_symbol *name, long recordundo)
{
    // 1.
    if (x->hasPatcher) {
        object_notify(x, JBOX_SYM("freecontainedview"), nullptr);
        t_object *controller = x->box.b_patcher ? jpatcher_get_controller(x->box.b_patcher) : nullptr;
        // The old content has to be saved before anything below clears it, and only inside a
        // transaction that the containing patcher's controller has open.
        if (recordundo && controller && jpatchercontroller_insidetransaction(controller)) {
            t_atom self;
            atom_setobj(&self, &x->box.b_ob);
            jpatchercontroller_saveattr(controller, 0, 1, &self, JBOX_SYM("patcherdictionary"));
        }
    }
    // 2.
    if (!name || !name->s_name[0] || name == JBOX_SYM("<none>")) {
        if (name != JBOX_SYM("<none>"))
            x->name = JBOX_SYM("<none>");
        jbpatcher_clear(x);
        return;
    }
    // 3: the containing patcher's folder is searched first, as for any
    // box it makes.
    std::string found = name->s_name;
    short path = 0;
    uint32_t type = 0;
    bool first = false, located = false;
    {
        // Optional because a box without a containing patcher has no such folder. The scope covers
        // both tries and ends before the load.
        std::optional<jpatcher_boxpath_scope> scope;
        if (x->box.b_patcher)
            scope.emplace(jpatcher_cast(x->box.b_patcher));
        first = located = locate(found, &path, &type);
        if (!first) {
            // "drum.pat" not found is tried again as "drum". Since first stays false, the twin
            // check further down is then skipped: this search has already chosen among the
            // formats.
            found = without_suffix(name->s_name);
            located = found != name->s_name && locate(found, &path, &type);
        }
    }
    if (!located) {
        post_load_error(name->s_name);
        jbpatcher_clear(x);
        return;
    }
    // 4.
    if (first && type != kJSON && type != kzdev && newer_twin(found, path))
        type = kJSON;
    // 5.
    long argc = static_cast<long>(x->argc);
    // One empty atom stands for no arguments.
    if (argc == 1 && atom_gettype(x->args) == ATOM_NONE)
        argc = 0;
    // 6.
    loadbang_suspend();
    // Loadbangs stay suspended until the patcher is installed and its cords are back. There is no
    // return between suspend and resume, so the two stay paired even when the load fails.
    auto *loaded = static_cast<t_object *>(jbpatcher_load(x, found.c_str(), path, type, argc, x->args));
    if (!loaded)
        post_load_error(found.c_str());
    // Set before jbpatcher_setpatcher, which names the patcher from name and path. They are stored
    // after a failed load too.
    x->name = gensym(found.c_str());
    x->path = path;
    x->fileType = type;
    if (loaded)
        jbpatcher_setpatcher(x, loaded);
    else
        jbpatcher_clear(x);
    // 7.
    short home = x->box.b_patcher ? jpatcher_cast(x->box.b_patcher)->p_path : 0;
    // A file in the containing patcher's own folder needs no search path. With home 0 the folder
    // cannot vouch for it, so the search by name is made.
    if ((!home || home != path) && !found_by_name_alone(found))
        object_warn(&x->box.b_ob, str_tr("%s: patcher is not in the search path"), found.c_str());
    loadbang_resume();
}

// Reloads from the stored name, path and type without a new search. An embedding box holds its own
// content and ignores changes of the file.
void jbpatcher_pupdate(t_jbpatcher *x, t_object *box, t_object *patcher)
{
    if (x->embed)
        return;
    symbol_binding poundp(JBOX_SYM("#P"), patcher);
    symbol_binding poundb(JBOX_SYM("#B"), box);
    loadbang_suspend();
    // When an inner patcher was extracted, the outer one is what came from the file, so it is told
    // first.
    t_object *current = x->outerPatcher ? x->outerPatcher : (x->hasPatcher ? x->box.b_firstin : nullptr);
    if (current)
        object_method(current, JBOX_SYM("preparetofree"));
    t_atom padded[10];
    long count = 0;
    argpad(static_cast<long>(x->argc), x->args, &count, padded);
    auto *loaded = static_cast<t_object *>(lowload_type(x->name->s_name, x->path, x->fileType, count, padded, 0));
    if (!loaded)
        post_load_error(x->name->s_name);
    if (x->hasPatcher)
        object_notify(x, JBOX_SYM("freecontainedview"), nullptr);
    // After a failed load this passes null, which empties the box, and loadbangs are still
    // resumed.
    jbpatcher_setpatcher(x, loaded);
    loadbang_resume();
}

}
