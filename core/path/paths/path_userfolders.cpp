// The user's, shared, application-support and preferences folders, found
// from HOME and the XDG variables, and the one-time copy of the previous
// version's packages.
#include "core/path/files/fileformat.h"
#include "core/path/paths/path_prefs.h"
#include "core/path/paths/pathlist.h"
#include "core/path/paths/pathobject.h"
#include "core/object/interfaces/zovdb_interface.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/kernel.h"
#include "zov/legacy.h"
#include "zov/logging.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr const char *kMakerFolder = "Orvane";

// Filled once by path_userzovfoldername; s_username_made tells whether it holds the name yet.
char s_username[512];
bool s_username_made = false;
// The result of the single search by path_systemzovfolder. A failure is kept as 0 and not tried
// again.
short s_system = 0;
bool s_system_tried = false;
// True from the moment the copy thread is decided on. While it is set, path_userzovfolder leaves
// the ready signal to that thread.
std::atomic<bool> s_copy_started{false};

long major_version()
{
    // The major version is the third hexadecimal digit from the right: 0x912 shifted by 8 bits is
    // 9. The mask limits it to 0 through 15.
    return (zovversion() >> 8) & 0xf;
}

bool editor_mode()
{
    return zov_target_flags_get() & ZOV_TARGET_ANY_EDITOR;
}

bool may_create()
{
    // Wider than editor_mode: other targets may look for the user's and the shared folder but get
    // no new one through path_dozovfolder.
    return zov_target_flags_get() & (ZOV_TARGET_ANY_EDITOR | ZOV_TARGET_ZFD | ZOV_TARGET_SERVER);
}

// $variable when it holds an absolute path, else the home folder's fallback.
std::string xdg_base(const char *variable, const char *fallback)
{
    const char *v = std::getenv(variable);
    if (v && *v == '/')
        return v;
    return platform_files_home() + "/" + fallback;
}

// The user's application-support folder: $XDG_DATA_HOME or ~/.local/share,
// made when missing.
short appsupport_base()
{
    std::string base = xdg_base("XDG_DATA_HOME", ".local/share");
    std::error_code ec;
    // An error is not checked here; what counts is whether the next line finds a folder for the
    // path.
    std::filesystem::create_directories(base, ec);
    return path_folder_fromposix(base, false);
}

// The shared user-data folder: the first existing $XDG_DATA_DIRS folder.
short shared_base()
{
    const char *v = std::getenv("XDG_DATA_DIRS");
    std::string dirs = v && *v ? v : "/usr/local/share:/usr/share";
    std::stringstream in(dirs);
    // Folders are tried in the order of the variable: "/a::b:/c" tries "/a", passes over the empty
    // piece and the relative "b", then tries "/c".
    for (std::string d; std::getline(in, d, ':');) {
        if (d.empty() || d[0] != '/')
            continue;
        if (short id = path_folder_fromposix(d, false))
            return id;
    }
    return 0;
}

// The sub-folder of the name, made when missing; 0 when neither works.
short subfolder(short parent, const char *name, bool create)
{
    short id = 0;
    if (!parent)
        return 0;
    if (path_getpath(parent, name, &id) == 0 && id)
        return id;
    if (create && path_docreatefolder(parent, name, &id, 0) == 0)
        return id;
    return 0;
}

short maker_folder()
{
    return subfolder(appsupport_base(), kMakerFolder, true);
}

// The folder at least holds one folder.
bool holds_folder(short path)
{
    t_folderstate *state = path_openfolder(path);
    if (!state)
        return false;
    uint32_t type = 0;
    char name[MAX_PATH_CHARS];
    bool found = false;
    // Stops at the first folder found; plain files do not count.
    while (!found && path_foldernextfile(state, &type, name, 0))
        found = type == FILETYPE_FOLDER;
    path_closefolder(state);
    return found;
}

// Undoes packages_suspend_startup, which path_userzovfolder called before it started the copy
// thread. It runs through defer and not directly on that thread.
void resume_packages(void *, t_symbol *, short, t_atom *)
{
    zovcore_get_interface()->packages_resume_startup();
}

void copy_thread_body()
{
    path_copyuserfolder_frompreviousversion();
}

// Dates are stored in the record as decimal text and compared with strcmp, so both the writer and
// the checker must go through this function.
void mod_text(short path, char *out, size_t n)
{
    uint64_t date = 0;
    path_getmoddate(path, &date);
    std::snprintf(out, n, "%llu", static_cast<unsigned long long>(date));
}

// The examples copy is current when its record names this version, the
// copy's date and the date of each of its sub-folders (at least one).
bool examples_current(short dest, short prefs, const char *version)
{
    t_dictionary *d = nullptr;
    if (dictionary_read("examples_info.json", prefs, &d) || !d)
        return false;
    bool current = false;
    t_symbol *v = nullptr, *sig = nullptr;
    t_dictionary *contents = nullptr;
    char date[32];
    mod_text(dest, date, sizeof date);
    // The cheap tests come first: version, then the date of the copy itself. The sub-folders are
    // read only when both match.
    if (!dictionary_getsym(d, gensym("version"), &v) && v && !std::strcmp(v->s_name, version) &&
        !dictionary_getsym(d, gensym("signature"), &sig) && sig && !std::strcmp(sig->s_name, date) &&
        !dictionary_getdictionary(d, gensym("contents"), reinterpret_cast<t_object **>(&contents)) && contents) {
        current = true;
        int folders = 0;
        t_folderstate *state = path_openfolder(dest);
        uint32_t type = 0;
        char name[MAX_PATH_CHARS];
        while (state && current && path_foldernextfile(state, &type, name, 0)) {
            if (type != FILETYPE_FOLDER)
                continue;
            short sub = 0;
            t_symbol *saved = nullptr;
            // A sub-folder that is on disk but not in the record makes the copy out of date, just
            // as a changed date does.
            if (path_getpath(dest, name, &sub) || dictionary_getsym(contents, gensym(name), &saved) || !saved) {
                current = false;
                break;
            }
            mod_text(sub, date, sizeof date);
            current = !std::strcmp(saved->s_name, date);
            ++folders;
        }
        if (state)
            path_closefolder(state);
        // Zero folders means an empty or unreadable copy, which is to be made again even though
        // nothing in it differed.
        current = current && folders > 0;
    }
    object_free(d);
    return current;
}

// Has to run after the copy is complete, because it reads the dates back from disk; files added
// later would change them and make examples_current fail.
void write_examples_record(short dest, short prefs, const char *version)
{
    t_dictionary *d = dictionary_new();
    t_dictionary *contents = dictionary_new();
    char date[32];
    dictionary_appendsym(d, gensym("version"), gensym(version));
    mod_text(dest, date, sizeof date);
    dictionary_appendsym(d, gensym("signature"), gensym(date));
    if (t_folderstate *state = path_openfolder(dest)) {
        uint32_t type = 0;
        char name[MAX_PATH_CHARS];
        while (path_foldernextfile(state, &type, name, 0)) {
            short sub = 0;
            // Only sub-folders are recorded, the same choice as in examples_current. Loose files
            // show up through the date of the folder holding them.
            if (type != FILETYPE_FOLDER || path_getpath(dest, name, &sub))
                continue;
            mod_text(sub, date, sizeof date);
            dictionary_appendsym(contents, gensym(name), gensym(date));
        }
        path_closefolder(state);
    }
    dictionary_appenddictionary(d, gensym("contents"), reinterpret_cast<t_object *>(contents));
    dictionary_write(d, "examples_info.json", prefs);
    object_free(d);
}

} // namespace

extern "C" {

const char *path_userzovfolderbasename(void)
{
    static char name[32];
    // The first character serves as the "not made yet" mark. The returned pointer is to static
    // storage, so callers neither free nor change it.
    if (!name[0])
        std::snprintf(name, sizeof name, "Zov %ld", major_version());
    return name;
}

const char *path_userzovfolderbasename_previousversion(void)
{
    static char name[32];
    if (!name[0])
        std::snprintf(name, sizeof name, "Zov %ld", major_version() - 1);
    return name;
}

const char *path_userzovfoldername(void)
{
    // The name is decided once. Target flags that change after the first call no longer affect it.
    if (s_username_made)
        return s_username;
    if (may_create()) {
        std::snprintf(s_username, sizeof s_username, "%s", path_userzovfolderbasename());
    } else {
        // A standalone application's own name, without its application suffix.
        std::snprintf(s_username, sizeof s_username, "%s", path_getappfilename());
        size_t n = std::strlen(s_username);
        // "Demo.app" becomes "Demo", in any letter case. Asking for more than 4 characters keeps a
        // name that is nothing but ".app" from becoming empty.
        if (n > 4 && !strcasecmp(s_username + n - 4, ".app"))
            s_username[n - 4] = 0;
    }
    s_username_made = true;
    return s_username;
}

// With findonly set, or in a target that may not create folders, a missing folder gives 0 instead
// of being made.
short path_dozovfolder(short parent, char findonly)
{
    return subfolder(parent, path_userzovfoldername(), !findonly && may_create());
}

short path_userzovfolder(void)
{
    short docs = path_userdocfolder();
    if (!docs)
        return 0;
    const char *name = path_userzovfoldername();
    short id = 0;
    // An existing folder ends the search here. The copy from the previous version is thus
    // considered only in the run that creates the folder.
    if (path_getpath(docs, name, &id) == 0 && id)
        goto done;
    id = 0;
    if (zov_target_flags_get() & (ZOV_TARGET_ANY_EDITOR | ZOV_TARGET_ZFD)) {
        id = path_dozovfolder(docs, 0);
        if (!id) {
            error("could not create '%s' folder in the documents folder", name);
            return 0;
        }
        short previous = editor_mode() ? path_userzovfolder_previousversion() : 0;
        short packages = 0;
        // All conditions must hold before the thread starts: the old Packages folder holds at
        // least one folder, no copy was started, and package startup agreed to wait. The suspend
        // call stands last because it has an effect that must be undone by resume_packages.
        if (previous && path_getpath(previous, "Packages", &packages) == 0 && holds_folder(packages) &&
            !s_copy_started.load() && zovcore_get_interface()->packages_suspend_startup() == 0) {
            // Set before the thread exists, so that the test at the end of this function already
            // sees it and does not report the database as ready too early.
            s_copy_started.store(true);
            std::thread(copy_thread_body).detach();
        }
    }
done:
    // Without a copy the database may start at once. With one,
    // path_copyuserfolder_frompreviousversion gives this signal when it is done.
    if (!s_copy_started.load())
        interface_zovdb_update_setready(1);
    return id;
}

short path_userzovfolder_previousversion(void)
{
    // Targets other than the editor get 0 here, as if there were no previous version.
    short docs = editor_mode() ? path_userdocfolder() : 0;
    short id = 0;
    if (docs && path_getpath(docs, path_userzovfolderbasename_previousversion(), &id) == 0)
        return id;
    return 0;
}

void path_copyuserfolder_frompreviousversion(void)
{
    short previous = path_userzovfolder_previousversion();
    short docs = path_userdocfolder();
    short packages = 0;
    if (previous && docs && path_getpath(previous, "Packages", &packages) == 0) {
        short user = path_dozovfolder(docs, 0);
        short copied = 0;
        if (user) {
            // The new user folder may already have a Packages folder; it is removed so that the
            // copy replaces it and does not mix with it.
            path_deletefolder(user, "Packages");
            path_copyfolder(packages, user, "Packages", 1, &copied);
        }
        short prefs = 0, old = 0;
        // The package list is copied from the previous version's folder under the maker folder
        // into the present "Settings" folder, and only when the old file exists.
        if (preferences_path(nullptr, 1, &prefs) == 0 &&
            path_getpath(maker_folder(), path_userzovfolderbasename_previousversion(), &old) == 0 &&
            path_exists(old, "zovpackages.json"))
            path_copyfile(old, "zovpackages.json", prefs, "zovpackages.json");
        warn("Zov copied your %s Packages to '~/Documents/%s/Packages'.",
             path_userzovfolderbasename_previousversion(), path_userzovfoldername());
        warn("Restart Zov to complete the transition process.");
    }
    // These two calls stand outside the condition on purpose of order: whatever was or was not
    // copied, the database must be released and the suspended package startup resumed, or both
    // would go on waiting.
    interface_zovdb_update_setready(1);
    defer(gensym("zov")->s_thing, fn_cast<method>(resume_packages), nullptr, 0, nullptr);
}

short path_systemzovfolder(void)
{
    if (s_system_tried)
        return s_system;
    // Set before the search, so that a failure is reported once and later calls return the stored
    // 0.
    s_system_tried = true;
    short shared = shared_base();
    if (!shared) {
        error("could not locate shared folder");
        return 0;
    }
    s_system = path_dozovfolder(shared, 0);
    if (!s_system && editor_mode())
        error("could not create 'Zov/%s' folder in the shared folder", path_userzovfoldername());
    return s_system;
}

short path_appsupport_zovfolder(void)
{
    return subfolder(maker_folder(), path_userzovfoldername(), true);
}

short path_examplesfolder(void)
{
    // Finds only. The folder is made by path_copyexamples, so before that has run this gives 0.
    return subfolder(path_appsupport_zovfolder(), "Examples", false);
}

void path_copyexamples(void)
{
    if (!editor_mode())
        return;
    short support = path_getsupportpath();
    short above = 0;
    char name[MAX_PATH_CHARS];
    if (!support || path_getname(support, name, &above) || !above)
        return;
    // The original examples lie beside the support folder, not inside it, hence the step up to its
    // parent.
    short source = subfolder(above, "Examples", false);
    short parent = path_appsupport_zovfolder();
    short prefs = 0;
    if (!source || !parent || preferences_path(nullptr, 1, &prefs))
        return;
    char version[32];
    // The full version in hexadecimal, so even a change below the major number makes the copy out
    // of date.
    std::snprintf(version, sizeof version, "%lx", zovversion());
    short dest = subfolder(parent, "Examples", false);
    if (dest && examples_current(dest, prefs, version))
        return;
    // An outdated copy is removed whole before copying; files dropped from the examples would
    // otherwise stay behind.
    if (dest)
        path_deletefolder(parent, "Examples");
    dest = 0;
    // A failed copy returns before its record is written, so it is never recorded as current.
    if (path_copyfolder(source, parent, "Examples", 1, &dest) || !dest)
        return;
    write_examples_record(dest, prefs, version);
    // Reached only by a fresh copy, which is added to the search path here; a current one has
    // returned above.
    path_build(&path_searchlist, dest, 1);
}

short preferences_path(const char *, short create, short *path)
{
    // Cleared first, so a caller that ignores the result gets 0 and not an old value.
    if (path)
        *path = 0;
    // The maker folder is made when missing even if create is 0; create governs only the version
    // folder and "Settings" below it.
    short maker = maker_folder();
    const char *name = path_userzovfoldername();
    short folder = 0, settings = 0;
    if (maker && path_getpath(maker, name, &folder) == 0 && path_getpath(folder, "Settings", &settings) == 0 &&
        settings) {
        if (path)
            *path = settings;
        return 0;
    }
    if (maker && create) {
        folder = subfolder(maker, name, true);
        // When the version folder could not be made, folder is 0 and subfolder passes the 0 on, so
        // one test of settings covers both steps.
        settings = subfolder(folder, "Settings", true);
        if (settings) {
            if (path)
                *path = settings;
            return 0;
        }
    }
    zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "preferences_path: unable to create prefs folder in orv folder!");
    return -1;
}

short preferences_subpath(const char *name, short parent, short create, short *path)
{
    short id = 0;
    // An existing folder is returned whether or not create is set; creation is tried only after
    // this search fails.
    if (name && path_getpath(parent, name, &id) == 0 && id) {
        if (path)
            *path = id;
        return 0;
    }
    if (!create || !name)
        return -1;
    return path_createfolder(parent, name, path);
}

}
