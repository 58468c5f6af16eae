/*
 * Keeps the registry of installed packages: one dictionary of records by package name, beside the
 * user's saved choices, the root folders and the maps between folders and packages. Start-up finds
 * the roots and runs the install step; records arrive through packages_append_packageinfo, which
 * settles which copy wins when a name turns up twice. Enabling or disabling a package saves the
 * choice, then rebuilds the search paths or withdraws the package's own. Crawl threads read the
 * folder map and the known names, so the names are a snapshot that packages_noteknown has to
 * refresh after the registry changes.
 */
#include "database/packages/packages.h"

#include "app/plugin/plugin_build.h"
#include "app/toolkit/font_folders.h"
#include "core/object/interfaces/project_interface.h"
#include "database/packages/packages_content.h"
#include "database/packages/packages_install.h"
#include "database/packages/packages_paths.h"
#include "database/packages/startup_doload.h"
#include "patcher/record/jpatcher.h"
#include "projects/lessons/lessonlist.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <strings.h>
#include <string>
#include <unordered_map>
#include <vector>

// The toolkit's font registration and the lesson browser are the
// application's: a program without them registers no font and collects no
// lesson. Weak, with the type its own header gives it.
extern decltype(iterateFontsFolder) iterateFontsFolder __attribute__((weak));
#pragma weak lessonbrowser_harvestlessons

namespace {

constexpr const char *k_prefs_file = "zovpackages.json";
constexpr uint32_t k_folder_type = 0x666f6c64; // 'fold'
// Compared with exact case in packages_pathtodomain, and just for packages under the ORV or
// application root, so a user package with one of these names does not become core.
constexpr const char *k_core_names[] = {"Zov", "Sonra", "Vidra", "Zov for Dova", "Tarn"};

// Up to 16 folders and a zero that ends the list: packages_roots hands out the bare array without
// a count.
short s_roots[17] = {0};
short s_root_orv = PACKAGE_NOFOLDER;
short s_root_app = PACKAGE_NOFOLDER;
bool s_roots_set = false;

// The registry and the preferences start null and are made on demand, so code that reads these
// pointers directly has to allow for null.
t_dictionary *s_registry = nullptr;
t_dictionary *s_prefs = nullptr;

// s_started refuses a later suspend, s_delayed keeps off() true until the resume, and s_instartup
// drops to false once the install step has run.
bool s_started = false;
bool s_delayed = false;
bool s_instartup = true;

// Folder -> owning package (its key and its record's name), package -> its
// folders in record order. The crawl threads read the forward map and the
// names known, so both are taken under the mutex; the rest is the main
// thread's.
struct package_owner {
    t_symbol *key;
    t_symbol *name;
};
std::mutex s_paths_mutex;
std::unordered_map<short, package_owner> s_packagepaths;
std::set<std::string> s_known_lower;
// Tells an empty registry from a missing one: true when the last packages_noteknown found a
// registry, even one without entries.
bool s_known_built = false;
std::map<t_symbol *, std::vector<short>> s_packagepaths_rev;
// Names that packages_getlogicalname resolved to a base package. An entry goes stale when
// "extends" or "extensible" changes, until packages_clearlogicalnames runs.
std::map<t_symbol *, t_symbol *> s_logicalnames;
// The marks outlive the entries they remove: packages_dropremoved applies them to whichever
// registry is current and leaves them set.
std::map<t_symbol *, bool> s_removed;
// The "extras" folders of the enabled packages, replaced by every rebuild.
linklist *s_extras_paths = nullptr;

// While this is true, neither start-up nor the search for roots does anything.
bool off()
{
    return g_zov_safemode || s_delayed || (zov_target_flags_get() & ZOV_TARGET_EDITOR_NODB);
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The record still belongs to the registry; the pointer is good until the entry is replaced or the
// registry is freed.
t_dictionary *record_of(t_symbol *name)
{
    t_object *o = nullptr;
    if (!s_registry || !name || dictionary_getdictionary(s_registry, name, &o) != 0)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

t_atom_long long_of(t_dictionary *d, const char *key, t_atom_long def)
{
    return packages_record_long(d, key, def);
}

void set_long(t_dictionary *d, const char *key, t_atom_long v)
{
    packages_record_setlong(d, key, v);
}

// The entry of a name in a dictionary of entries, made when missing.
t_dictionary *entry_of(t_dictionary *d, t_symbol *name)
{
    t_object *o = nullptr;
    if (dictionary_getdictionary(d, name, &o) == 0 && o)
        return reinterpret_cast<t_dictionary *>(o);
    t_dictionary *e = dictionary_new();
    // The new entry is handed to the dictionary, so callers write through the returned pointer and
    // do not free it.
    dictionary_appenddictionary(d, name, reinterpret_cast<t_object *>(e));
    return e;
}

// The record's "vol" wins; when it is missing or zero the project interface is asked, so a folder
// can be found for a package that has no record yet. Returns 0 for a null name.
short folder_of(t_symbol *name)
{
    if (t_dictionary *r = record_of(name)) {
        t_atom_long vol = 0;
        if (dictionary_getlong(r, sym("vol"), &vol) == 0 && vol)
            return static_cast<short>(vol);
    }
    return name ? interface_project_getpackagepath(name->s_name) : 0;
}

// Returns 0 both for a parent that is no folder and for a name that does not resolve, so callers
// can chain lookups and test just the last result.
short subfolder(short parent, const char *name)
{
    short found = 0;
    if (!parent || parent == PACKAGE_NOFOLDER || path_getpath(parent, name, &found) != 0)
        return 0;
    return found;
}

// A lessons folder with a lesson in it: the lesson browser collects by the
// files' suffix, so a lesson the file types do not know counts too.
bool has_lessons(short folder)
{
    constexpr uint32_t k_lesson_type = 'z' << 24 | 'L' << 16 | 's' << 8 | 'n';
    t_folderstate *f = folder ? path_openfolder(folder) : nullptr;
    if (!f)
        return false;
    char entry[MAX_PATH_CHARS];
    uint32_t type = 0;
    bool found = false;
    while (!found && path_foldernextfile(f, &type, entry, 0)) {
        const size_t len = std::strlen(entry);
        // The suffix is 10 characters long and something must stand before it: "a.zovlesson" (11)
        // counts, a file called just ".zovlesson" (10) does not.
        found = type == k_lesson_type || (len > 10 && std::strcmp(entry + len - 10, ".zovlesson") == 0);
    }
    path_closefolder(f);
    return found;
}

// The function is a weak symbol, so its address is null in a program linked without it; the test
// has to come before the call.
void register_package_fonts()
{
    if (!iterateFontsFolder)
        return;
    linklist *folders = packages_createsubpathlist("fonts", 0);
    // The list carries folder numbers in its pointer slots, not pointers to objects, hence the
    // cast through an integer.
    for (long i = 0, n = folders ? linklist_getsize(folders) : 0; i < n; ++i)
        iterateFontsFolder(static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(folders, i))));
    if (folders)
        object_free(folders);
}

void send_page_changed()
{
    if (t_object *page = static_cast<t_object *>(sym("##nesvara_pman##")->s_thing))
        object_method(page, sym("package_changed"));
}

// Takes the package's standard subfolders off the search list whether or not they were cached for
// it; folders deeper down are left to packages_uncachepathsforpackage.
void remove_from_searchpath(short folder)
{
    if (!folder)
        return;
    // "snippets" is not among the names of packages_getsearchpaths, so it needs a step of its own.
    if (short s = subfolder(folder, "snippets"))
        path_removefromlist(&path_searchlist, s);
    for (const char **n = packages_getsearchpaths(); *n; ++n)
        if (short s = subfolder(folder, *n))
            path_removefromlist(&path_searchlist, s);
}

// Records the folder first and then its subfolders, depth first, so the package's list has a
// parent ahead of its children.
void record_tree(short path, t_symbol *name)
{
    // The 0 asks for this one folder; a non-zero value would call record_tree again on the same
    // path without end.
    packages_cachepathsforpackage(path, name, 0);
    t_folderstate *folder = path_openfolder(path);
    if (!folder)
        return;
    char entry[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (path_foldernextfile(folder, &type, entry, 0)) {
        short sub = 0;
        if (type == k_folder_type && path_getpath(path, entry, &sub) == 0 && sub)
            record_tree(sub, name);
    }
    path_closefolder(folder);
}

// Reads at most max bytes and lowers them one by one. The cast to unsigned char matters: tolower
// is undefined for negative values, which bytes above 127 can be in a plain char.
std::string lower(const char *s, size_t max)
{
    std::string out(s, strnlen(s, max));
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

extern "C" {

long packages_instartup(void)
{
    return s_instartup;
}

long packages_startup_delayed(void)
{
    return s_delayed;
}

// The install step needs the roots, and the fonts are gathered last, once the packages are
// settled. When off() holds, nothing is marked as started, so a later call can still do the work.
void packages_startup(void)
{
    if (off())
        return;
    packages_bindpexohooks();
    s_started = true;
    packages_initpaths();
    packages_install_startup();
    s_instartup = false;
    register_package_fonts();
}

// Holds start-up back until packages_resume_startup. Returns 0 when held, or -1 when start-up has
// already run and can no longer be delayed.
long packages_suspend_startup(void)
{
    if (s_started)
        return -1;
    s_delayed = true;
    return 0;
}

void packages_resume_startup(void)
{
    // Cleared first, because packages_startup returns at once while off() sees the delay.
    s_delayed = false;
    packages_startup();
    packages_path_build();
}

const short *packages_roots(void)
{
    return s_roots;
}

const char *packages_userfoldername(void)
{
    return zov_plugin_build() ? "Packages" : "packages";
}

// Creates the folder when it is missing, so merely asking for it can change the disk. Any failure
// gives PACKAGE_NOFOLDER.
short packages_sharedfolder(void)
{
    const short shared = path_systemzovfolder();
    short made = 0;
    return shared && path_createfolder(shared, "Packages", &made) == 0 && made ? made : PACKAGE_NOFOLDER;
}

short packages_orvroot(void)
{
    return s_root_orv;
}

short packages_userfolder(void)
{
    const short user = path_userzovfolder();
    // Inside a host the user's packages have a folder of their own, made on first use.
    if (zov_plugin_build()) {
        short made = 0;
        return user && path_createfolder(user, packages_userfoldername(), &made) == 0 && made ? made
                                                                                              : PACKAGE_NOFOLDER;
    }
    // Outside a host the folder is looked up but not made: a user without one has
    // PACKAGE_NOFOLDER, which the list of roots leaves out.
    const short folder = user ? subfolder(user, "packages") : 0;
    return folder ? folder : PACKAGE_NOFOLDER;
}

// Fills the list in the order ORV, application, user, shared, then starts watching. Runs once;
// packages_reset allows it to run again.
void packages_initpaths(void)
{
    if (s_roots_set || off())
        return;
    // Set before the search, so a call that arrives while the roots are being found returns
    // instead of starting over.
    s_roots_set = true;
    packages_initclass();
    size_t n = 0;
    auto add = [&](short folder) {
        // Refuses a folder that is missing or already listed. The result tells the caller whether
        // the folder became a root of its own.
        if (!folder || folder == PACKAGE_NOFOLDER || std::find(s_roots, s_roots + n, folder) != s_roots + n)
            return false;
        s_roots[n++] = folder;
        return true;
    };
    char file[MAX_PATH_CHARS];
    short orv = 0, app = 0;
    // An empty file part means the whole path resolved to a folder; with a name left over, the
    // path does not name the packages folder itself.
    if (path_frompathname("ORV:/packages/", &orv, file) == 0 && !file[0] && add(orv))
        s_root_orv = orv;
    // Without a resources folder both names are one folder: one root.
    if (path_frompathname("./packages/", &app, file) == 0 && !file[0] && add(app))
        s_root_app = app;
    add(packages_userfolder());
    if (zov_plugin_build()) {
        add(packages_sharedfolder());
        // Made for the host's own use, never a root.
        short support = 0;
        if (const short appsupport = path_appsupport_zovfolder())
            path_createfolder(appsupport, "Packages", &support);
    }
    // The list is closed before the watch starts, so whoever reads it from then on finds its end.
    s_roots[n] = 0;
    packages_startwatching();
}

// Puts the state back to where it was before start-up. The preferences are dropped without being
// written, so changes have to be saved beforehand with packages_prefs_write.
void packages_reset(void)
{
    if (s_registry)
        object_free(s_registry);
    s_registry = nullptr;
    if (s_prefs)
        object_free(s_prefs);
    s_prefs = nullptr;
    s_roots_set = false;
    s_roots[0] = 0;
    s_root_orv = s_root_app = PACKAGE_NOFOLDER;
    s_removed.clear();
    if (s_extras_paths)
        object_free(s_extras_paths);
    s_extras_paths = nullptr;
    s_started = s_delayed = false;
    s_instartup = true;
    packages_resetpathmaps();
    // Comes after the registry pointer is cleared: with no registry it empties the known names and
    // makes packages_registry_built answer 0.
    packages_noteknown();
    packages_clearlogicalnames();
}

t_dictionary *packages_registry(void)
{
    return s_registry;
}

// Swaps in a new registry; the caller frees the old one.
t_dictionary *packages_registry_swap(t_dictionary *registry)
{
    // The known names still describe the old registry after the swap; packages_noteknown brings
    // them up to date.
    t_dictionary *old = s_registry;
    s_registry = registry;
    return old;
}

t_dictionary *packages_getpackageinfo(t_symbol *name)
{
    return record_of(name);
}

// Derives the domain from the root the package was found under. The name matters just below the
// ORV and application roots, where it separates core packages from the others.
long packages_pathtodomain(t_symbol *name, short root)
{
    if (root && (root == s_root_orv || root == s_root_app)) {
        for (const char *core : k_core_names)
            if (name && std::strcmp(name->s_name, core) == 0)
                return PACKAGE_DOMAIN_CORE;
        return PACKAGE_DOMAIN_APP;
    }
    if (root && root == packages_userfolder())
        return PACKAGE_DOMAIN_USER;
    // The plug-in test stands first because packages_sharedfolder may create the folder, which a
    // standalone program should not do for a mere query.
    if (zov_plugin_build() && root && root != PACKAGE_NOFOLDER && root == packages_sharedfolder())
        return PACKAGE_DOMAIN_SYSTEM;
    return PACKAGE_DOMAIN_OTHER;
}

// Takes the record over: it ends up in the registry or is freed here, so the caller must not use
// it after the call unless it looks it up again. With a null name nothing happens and the record
// stays with the caller.
void packages_append_packageinfo(t_symbol *name, t_dictionary *record, short root)
{
    if (!name || !record)
        return;
    if (!s_registry)
        s_registry = dictionary_new();
    const long d = packages_pathtodomain(name, root);
    if (d == PACKAGE_DOMAIN_CORE || d == PACKAGE_DOMAIN_APP)
        set_long(record, "orvinstall", 1);
    set_long(record, "domain", d);
    set_long(record, "removable", d == PACKAGE_DOMAIN_USER ? 1 : 0);
    set_long(record, "enable", packages_getenable(name));
    // Any earlier "type" is removed first, whatever kind of value it held, so that the entry is
    // the symbol "package".
    dictionary_deleteentry(record, sym("type"));
    dictionary_appendsym(record, sym("type"), sym("package"));
    // The domain the user chose for this package, or 0 when none was chosen.
    const long active = packages_getactivedomain(name);
    t_dictionary *existing = record_of(name);
    if (!existing) {
        set_long(record, "domains", d);
        dictionary_appenddictionary(s_registry, name, reinterpret_cast<t_object *>(record));
        return;
    }
    const t_atom_long domains = long_of(existing, "domains", 0);
    const t_atom_long e = long_of(existing, "domain", 0);
    // The old record stays in two cases: the new one is from outside the program and the
    // application's copy is newer, or the old one has the lower domain number and the new one is
    // not the user's choice. If the old domain is 1, the new one 4 and no choice is set, the old
    // stays; with 4 chosen, the second case fails.
    const bool keep =
        (d != PACKAGE_DOMAIN_CORE && d != PACKAGE_DOMAIN_APP &&
         packages_is_domain_newer_than_info(name, PACKAGE_DOMAIN_APP, record, nullptr)) ||
        (dictionary_hasentry(existing, sym("domain")) && d != active && e < d);
    if (keep) {
        // The losing copy still leaves its trace: "domains" is a bit set of the places the package
        // was found in, so 1 joined by 4 gives 5.
        set_long(existing, "domains", domains | d);
        object_free(record);
        return;
    }
    set_long(record, "domains", domains | d);
    // Nothing may use existing after this line; its "domains" were merged into the new record just
    // above.
    dictionary_deleteentry(s_registry, name);
    dictionary_appenddictionary(s_registry, name, reinterpret_cast<t_object *>(record));
}

// Read from disk on first use and kept. A missing or unreadable file gives an empty dictionary,
// and nothing is written until a choice changes.
t_dictionary *packages_prefs(void)
{
    if (s_prefs)
        return s_prefs;
    short folder = 0;
    if (preferences_path("", 1, &folder) == 0 && folder)
        dictionary_read(k_prefs_file, folder, &s_prefs);
    if (!s_prefs)
        s_prefs = dictionary_new();
    return s_prefs;
}

// Does nothing when no preferences were loaded, so it cannot replace the file with an empty one by
// accident.
void packages_prefs_write(void)
{
    short folder = 0;
    if (!s_prefs || preferences_path("", 1, &folder) != 0 || !folder)
        return;
    dictionary_write(s_prefs, k_prefs_file, folder);
}

// A package the preferences do not mention is enabled; it takes a stored 0 to disable it.
long packages_getenable(t_symbol *name)
{
    t_dictionary *prefs = packages_prefs();
    t_object *entry = nullptr;
    if (!prefs || !name || dictionary_getdictionary(prefs, name, &entry) != 0 || !entry)
        return 1;
    return long_of(reinterpret_cast<t_dictionary *>(entry), "enable", 1) ? 1 : 0;
}

long packages_getactivedomain(t_symbol *name)
{
    t_dictionary *prefs = packages_prefs();
    t_object *entry = nullptr;
    if (!prefs || !name || dictionary_getdictionary(prefs, name, &entry) != 0 || !entry)
        return 0;
    return static_cast<long>(long_of(reinterpret_cast<t_dictionary *>(entry), "domain", 0));
}

// A state of 1 enables, 0 disables, and -1 forgets the package's preferences, its chosen domain
// included, and then withdraws its paths as disabling does. Non-zero notify tells the package page
// about the change.
void packages_enablepackage_internal(t_symbol *name, long state, long notify)
{
    t_dictionary *prefs = packages_prefs();
    if (!name || !prefs)
        return;
    // Looked up before the registry or the paths change, so disabling still knows which folder to
    // withdraw.
    const short folder = folder_of(name);
    if (state == -1)
        dictionary_deleteentry(prefs, name);
    else
        set_long(entry_of(prefs, name), "enable", state == 1 ? 1 : 0);
    packages_prefs_write();
    if (!s_registry)
        s_registry = dictionary_new();
    set_long(entry_of(s_registry, name), "enable", state == 1 ? 1 : 0);
    if (state != 0 && state != -1) {
        packages_rebuild(notify);
        if (folder) {
            if (short init = subfolder(folder, "init"))
                startup_doload(init);
            // While start-up is running just "init" is run here; "extensions" is added for a
            // package enabled afterwards.
            if (!s_instartup)
                if (short ext = subfolder(folder, "extensions"))
                    startup_doload(ext);
        }
    } else {
        // First the folders recorded for the package, at whatever depth, then the standard
        // subfolders that may be on the search list without having been recorded.
        packages_uncachepathsforpackage(name);
        remove_from_searchpath(folder);
        if (notify)
            send_page_changed();
    }
    // The lesson list gains or loses the package's lessons.
    // A package enabled now is found by the rebuild.
    const short where = folder ? folder : folder_of(name);
    // The harvester is a weak symbol and may be null. It is called just when the package has a
    // lesson, which spares the work for the others.
    if (!s_instartup && lessonbrowser_harvestlessons && has_lessons(subfolder(where, "lessons")))
        lessonbrowser_harvestlessons();
}

void packages_enablepackage(t_symbol *name, long flag)
{
    packages_enablepackage_internal(name, flag ? 1 : 0, 1);
}

// Returns 0 when the switch was made, 1 when the choice is saved but has to wait for the next
// start, and -1 without preferences.
long packages_setactivedomain(t_symbol *name, long domain)
{
    t_dictionary *prefs = packages_prefs();
    if (!prefs)
        return -1;
    set_long(entry_of(prefs, name), "domain", domain);
    packages_prefs_write();
    if (t_dictionary *r = record_of(name)) {
        // Looks through the current copy's standard subfolders, top level only, for files that
        // cannot be swapped while the program runs. During start-up this is skipped.
        if (!s_instartup && dictionary_hasentry(r, sym("vol"))) {
            // A loaded external or Java archive stays until the next start.
            const short vol = static_cast<short>(long_of(r, "vol", 0));
            for (const char **n = packages_getsearchpaths(); *n; ++n) {
                const short sub = subfolder(vol, *n);
                if (!sub)
                    continue;
                t_folderstate *f = path_openfolder(sub);
                char entry[MAX_PATH_CHARS];
                uint32_t type = 0;
                bool binary = false;
                while (f && !binary && path_foldernextfile(f, &type, entry, 0)) {
                    const size_t len = std::strlen(entry);
                    binary = type == 0x694c6158 /* 'iLaX' */ || (len > 4 && strcasecmp(entry + len - 4, ".jar") == 0);
                }
                if (f)
                    path_closefolder(f);
                // The preference is already on disk, while the record keeps its present domain
                // because that copy is the one still in use.
                if (binary)
                    return 1;
            }
        }
        set_long(r, "domain", domain);
    } else if (s_registry) {
        set_long(entry_of(s_registry, name), "domain", domain);
    }
    // Disabling first withdraws the old copy's paths; enabling then rebuilds them. Both pass 0 for
    // notify, so the package page is not told twice.
    packages_enablepackage_internal(name, 0, 0);
    packages_enablepackage_internal(name, 1, 0);
    return 0;
}

void packages_rebuild(long notify)
{
    packages_path_build();
    // The Extras menu refills from the new list; the old one goes after.
    linklist *old = s_extras_paths;
    // The new list is in place before the menu is told to refresh, since a refresh that asks
    // packages_getextraspaths must not get the list about to be freed.
    s_extras_paths = packages_createsubpathlist_ext("extras", 0, nullptr);
    if (t_object *zov = static_cast<t_object *>(sym("zov")->s_thing))
        object_method(zov, sym("refreshmenu"), sym("extrapackage"));
    if (old)
        object_free(old);
    if (notify)
        send_page_changed();
}

// Reorders the entries in place by the records' "name", ignoring case. The keys are copied out
// first because the dictionary is emptied and refilled.
void packages_sort_infodict(t_dictionary *registry)
{
    if (!registry)
        return;
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(registry, &n, &keys) != 0 || !keys)
        return;
    struct entry {
        t_symbol *key;
        t_object *record;
        const char *name;
    };
    std::vector<entry> entries;
    for (long i = 0; i < n; ++i) {
        t_object *o = nullptr;
        dictionary_getobject(registry, keys[i], &o);
        const char *name = nullptr;
        t_symbol *s = nullptr;
        // The name may be stored as a symbol or as a string, so both are tried; an entry that is
        // no dictionary keeps a null name.
        if (o && object_classname(o) == sym("dictionary")) {
            if (dictionary_getsym(reinterpret_cast<t_dictionary *>(o), sym("name"), &s) == 0 && s)
                name = s->s_name;
            else
                dictionary_getstring(reinterpret_cast<t_dictionary *>(o), sym("name"), &name);
        }
        entries.push_back({keys[i], o, name});
    }
    dictionary_freekeys(registry, n, keys);
    std::stable_sort(entries.begin(), entries.end(), [](const entry &a, const entry &b) {
        // Entries without a name come first and keep their order: "beta", none, "Alpha" becomes
        // none, "Alpha", "beta". Two missing names compare as equal, which std::stable_sort
        // requires.
        if (!a.name || !b.name)
            return !a.name && b.name;
        return strcasecmp(a.name, b.name) < 0;
    });
    // Chucked rather than deleted, because the same record pointers are appended again below in
    // sorted order.
    for (const entry &e : entries)
        dictionary_chuckentry(registry, e.key);
    for (const entry &e : entries)
        dictionary_appendobject(registry, e.key, e.record);
}

// The array ends with a null pointer and is static, so callers walk it to the null and do not free
// it.
const char **packages_getsearchpaths(void)
{
    static const char *names[] = {"devices", "examples", "extensions", "externals", "patchers", "help",
                                  "interfaces", "java-classes", "jsextensions", "jsui", "media", "misc",
                                  "docs", "lessons", "clippings", "javascript", "code", "extras",
                                  "tours", "object-icons", "ad", nullptr};
    return names;
}

void packages_resetpathmaps(void)
{
    std::lock_guard<std::mutex> l(s_paths_mutex);
    s_packagepaths.clear();
    s_packagepaths_rev.clear();
}

// The set is built before the lock is taken and then swapped in, so crawl threads wait just for
// the swap. The old set is destroyed after the lock is released, as known was declared first.
void packages_noteknown(void)
{
    std::set<std::string> known;
    long n = 0;
    t_symbol **keys = nullptr;
    if (s_registry && dictionary_getkeys_ordered(s_registry, &n, &keys) == 0 && keys) {
        for (long i = 0; i < n; ++i)
            known.insert(lower(keys[i]->s_name, 512));
        dictionary_freekeys(s_registry, n, keys);
    }
    std::lock_guard<std::mutex> l(s_paths_mutex);
    s_known_lower.swap(known);
    s_known_built = s_registry != nullptr;
}

long packages_registry_built(void)
{
    std::lock_guard<std::mutex> l(s_paths_mutex);
    return s_known_built;
}

// Ignores case by lowering the name exactly as packages_noteknown did, with the same limit of 512
// bytes; the two limits must stay equal.
long packages_isknown(const char *name)
{
    if (!name)
        return 0;
    const std::string wanted = lower(name, 512);
    std::lock_guard<std::mutex> l(s_paths_mutex);
    return s_known_lower.count(wanted) ? 1 : 0;
}

// Makes name the owner of the folder, or of the whole tree when recursive is non-zero. A folder
// has one owner in the forward map, so a later package replaces an earlier one there.
void packages_cachepathsforpackage(short path, t_symbol *name, long recursive)
{
    if (!path || !name)
        return;
    if (recursive) {
        record_tree(path, name);
        return;
    }
    // The name shown comes from the record and is read before the lock is taken; without one the
    // key stands in for it.
    const char *given = packages_record_text(record_of(name), "name");
    {
        std::lock_guard<std::mutex> l(s_paths_mutex);
        s_packagepaths[path] = {name, given ? sym(given) : name};
    }
    std::vector<short> &list = s_packagepaths_rev[name];
    // A rebuild may record the same folder again; the test keeps it from being listed twice.
    if (std::find(list.begin(), list.end(), path) == list.end())
        list.push_back(path);
}

void packages_uncachepathsforpackage(t_symbol *name)
{
    auto it = s_packagepaths_rev.find(name);
    if (it == s_packagepaths_rev.end())
        return;
    // Moved out before the map entry is erased, since erasing destroys the vector the loop would
    // otherwise walk.
    const std::vector<short> list = std::move(it->second);
    s_packagepaths_rev.erase(it);
    for (short path : list) {
        path_removefromlist(&path_searchlist, path);
        std::lock_guard<std::mutex> l(s_paths_mutex);
        auto f = s_packagepaths.find(path);
        // Another package may have claimed the folder since; its entry in the forward map must
        // survive.
        if (f != s_packagepaths.end() && f->second.key == name)
            s_packagepaths.erase(f);
    }
}

t_symbol *packages_packageofpath(short path)
{
    std::lock_guard<std::mutex> l(s_paths_mutex);
    auto it = s_packagepaths.find(path);
    return it == s_packagepaths.end() ? nullptr : it->second.key;
}

t_symbol *packages_packagenameofpath(short path)
{
    std::lock_guard<std::mutex> l(s_paths_mutex);
    auto it = s_packagepaths.find(path);
    return it == s_packagepaths.end() ? nullptr : it->second.name;
}

// Follows "extends" one step, and just to a registered package that allows it through
// "extensible"; otherwise the package stands for itself. That fallback is not cached, so a base
// registered later is still found.
t_symbol *packages_getlogicalname(t_symbol *name)
{
    if (!name)
        return nullptr;
    auto it = s_logicalnames.find(name);
    if (it != s_logicalnames.end() && it->second != sym(""))
        return it->second;
    t_dictionary *r = record_of(name);
    t_symbol *extends = nullptr;
    const char *text = nullptr;
    // Reached when "extends" is not a symbol: a record may hold it as a string instead.
    if (r && dictionary_getsym(r, sym("extends"), &extends) != 0 &&
        dictionary_getstring(r, sym("extends"), &text) == 0 && text)
        extends = sym(text);
    if (t_dictionary *base = extends ? record_of(extends) : nullptr) {
        if (long_of(base, "extensible", 0)) {
            s_logicalnames[name] = extends;
            return extends;
        }
    }
    return name;
}

void packages_clearlogicalnames(void)
{
    s_logicalnames.clear();
}

// Gives the registered key that differs just in case, so "foo" yields "Foo" when that is
// registered; an exact or unknown name comes back unchanged.
t_symbol *packages_checkduplicatepackagename(t_symbol *name)
{
    if (!name || !s_registry || dictionary_hasentry(s_registry, name))
        return name;
    const std::string wanted = lower(name->s_name, 512);
    long n = 0;
    t_symbol **keys = nullptr;
    t_symbol *found = name;
    if (dictionary_getkeys_ordered(s_registry, &n, &keys) == 0 && keys) {
        for (long i = 0; i < n && found == name; ++i)
            if (lower(keys[i]->s_name, 512) == wanted)
                found = keys[i];
        dictionary_freekeys(s_registry, n, keys);
    }
    return found;
}

// Unlike packages_checkduplicatepackagename, this does not hand back an unknown name, so callers
// can tell that nothing matched.
t_symbol *packages_verifypackagename(t_symbol *name)
{
    if (!name || !s_registry)
        return sym("");
    if (dictionary_hasentry(s_registry, name))
        return name;
    t_symbol *key = packages_checkduplicatepackagename(name);
    return key != name ? key : sym("");
}

short packages_getpackagepath(const char *name)
{
    return name ? folder_of(sym(name)) : 0;
}

short packages_getpackagepath_caseinsensitive(const char *name)
{
    // The name can be read straight from the result because packages_verifypackagename returns a
    // symbol on each of its paths.
    return name ? packages_getpackagepath(packages_verifypackagename(sym(name))->s_name) : 0;
}

void packages_markremoved(t_symbol *name)
{
    if (name)
        s_removed[name] = true;
}

void packages_unmarkremoved(t_symbol *name)
{
    s_removed.erase(name);
}

void packages_addroot(short folder)
{
    if (!folder || folder == PACKAGE_NOFOLDER)
        return;
    size_t n = 0;
    while (s_roots[n]) {
        if (s_roots[n] == folder)
            return;
        ++n;
    }
    // With 16 folders listed, the last of the 17 slots holds the closing zero, so a further root
    // is turned away.
    if (n >= 16)
        return;
    s_roots[n] = folder;
    s_roots[n + 1] = 0;
    packages_watchroot(folder);
}

void packages_dropremoved(void)
{
    for (const auto &[name, removed] : s_removed)
        if (s_registry && removed)
            dictionary_deleteentry(s_registry, name);
}

void packages_checkforupdates(void) {}

// The list stays owned here and is freed by the next rebuild, so callers should neither free it
// nor hold on to it.
linklist *packages_getextraspaths(void)
{
    if (!s_extras_paths)
        s_extras_paths = packages_createsubpathlist_ext("extras", 0, nullptr);
    return s_extras_paths;
}

}
