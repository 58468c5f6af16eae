// Package archives and installs: a package comes as a ".zovpack" archive or
// a folder, goes into the user package folder (an older changed copy is
// moved aside into a dated backup archive), is removed again, or waits in
// the install list for the next start when code of it may be loaded.
#include "database/packages/packages.h"
#include "database/packages/packages_install.h"

#include "core/object/messages/dispatch.h"
#include "platform/zip/zovzlib.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/systime.h"
#include "zov/zstring.h"

#include <cctype>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <strings.h>

namespace {

// Moves packages in and out of the user package folder. An install reads the name from the
// information file, disables the registered copy, clears the old folder, unpacks or moves the new
// one in, stamps it and enables it again. Work that touches loadable code is written to an install
// list in the preferences folder and carried out at the next start through the same functions.
// Folder watchers are stopped while files change, and registry steps are sent to the main thread,
// so installs can run on a worker.
constexpr uint32_t k_folder_type = 0x666f6c64;   // 'fold'
constexpr uint32_t k_external_type = 0x694c6158; // 'iLaX'
constexpr uint32_t k_jar_type = 0x6a617220;      // 'jar '
constexpr const char *k_info_file = "package-info.json";
constexpr const char *k_install_folder = "packages_install";
constexpr const char *k_install_file = "packages_install.json";
constexpr const char *k_backup_folder = "Packages (removed)";
constexpr uint64_t k_modified_slack = 5; // seconds after the install date

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_atom_long long_of(t_dictionary *d, const char *key, t_atom_long def = 0)
{
    return packages_record_long(d, key, def);
}

void set_long(t_dictionary *d, const char *key, t_atom_long v)
{
    packages_record_setlong(d, key, v);
}

t_dictionary *dict_of(t_dictionary *d, const char *key)
{
    t_object *o = nullptr;
    if (!d || dictionary_getdictionary(d, sym(key), &o) != 0)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

// An empty result means failure, and callers of this helper test for it or pass it on. A null name
// gives the path of the folder itself.
std::string pathname_of(short folder, const char *name)
{
    char out[MAX_PATH_CHARS] = "";
    if (!folder || folder == PACKAGE_NOFOLDER || path_topathname(folder, name ? name : "", out) != 0)
        return {};
    return out;
}

short subfolder(short parent, const char *name)
{
    short found = 0;
    if (!parent || parent == PACKAGE_NOFOLDER || !name || path_getpath(parent, name, &found) != 0)
        return 0;
    return found;
}

// Anything that cannot be queried counts as no folder, so callers may ask about names that do not
// exist.
bool is_folder(short parent, const char *name)
{
    t_fileinfo info {};
    return path_fileinfo(name, parent, &info) == 0 && info.type == k_folder_type;
}

// Makes a new tool for each job, which the caller must test for null and free after use.
t_object *zip_tool()
{
    zovzlib_initclass();
    return static_cast<t_object *>(object_new(sym("nobox"), sym("zovzlib")));
}

// The method's result comes back as a pointer and is read as a number, with 0 as success. The
// third text is optional; the "zipext" calls use it for the extension.
long zip_call(t_object *tool, const char *message, const std::string &a, const std::string &b,
              const char *c = nullptr)
{
    return static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(tool, sym(message), a.c_str(), b.c_str(), c)));
}

// A package name names one folder inside the user package folder: nothing
// that climbs out of it, names another volume or nests.
bool plain_folder_name(const char *name)
{
    // "my package" passes, while "..", "a/b" and "C:x" are refused. The name is later used for
    // deleting and moving folders, so a name reaching elsewhere would affect files outside the
    // package.
    if (!name || !*name || !std::strcmp(name, ".") || !std::strcmp(name, ".."))
        return false;
    return !std::strpbrk(name, "/\\:");
}

// Registry and preference steps run on the main thread: an install on a
// background worker waits for them there.
void run_on_main(const std::function<void()> &fn)
{
    // On the main thread the work runs at once. Queuing it and then waiting would block the very
    // thread that has to carry it out.
    if (systhread_ismainthread()) {
        fn();
        return;
    }
    struct job {
        const std::function<void()> *fn;
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    } j;
    j.fn = &fn;
    // The job rides in an atom: a deferred call's receiver must be an
    // object (the queue skips the call otherwise), and this is none.
    auto run = [](void *, t_symbol *, short argc, t_atom *argv) {
        auto *jj = argc > 0 ? static_cast<job *>(atom_getobj(argv)) : nullptr;
        if (!jj)
            return;
        (*jj->fn)();
        // The job lives on the waiting thread's stack. Notifying with the lock held keeps that
        // thread from returning, and so from destroying the job, until the notification has been
        // made.
        std::lock_guard<std::mutex> l(jj->m);
        jj->done = true;
        jj->cv.notify_all();
    };
    using deferred = void (*)(void *, t_symbol *, short, t_atom *);
    t_atom carried;
    atom_setobj(&carried, &j);
    if (!defer_low(nullptr, fn_cast<method>(static_cast<deferred>(run)), nullptr, 1, &carried)) {
        fn(); // the queue is full: better late order than no install
        return;
    }
    std::unique_lock<std::mutex> l(j.m);
    // The done flag covers a job that finishes before the wait begins; without it the notification
    // would be missed and the thread would wait forever.
    j.cv.wait(l, [&] { return j.done; });
}

// The watchers are started again on every way out of an install.
struct watchers_paused {
    watchers_paused() { packages_stopwatchers(); }
    ~watchers_paused() { packages_startwatchers(); }
};

// The user package folder, made (with the user's folder) on the first
// install; it then joins the roots and the watcher.
short user_folder_made()
{
    short folder = packages_userfolder();
    if (folder != PACKAGE_NOFOLDER)
        return folder;
    // This point is reached just when no user package folder is known yet. A failure to make it
    // answers PACKAGE_NOFOLDER, not 0, and packages_unpack tests for that value.
    const short user = path_userzovfolder();
    short made = 0;
    if (!user || path_createfolder(user, packages_userfoldername(), &made) != 0 || !made)
        return PACKAGE_NOFOLDER;
    packages_addroot(made);
    return made;
}

// Gives 0 when the folder is missing and create is false, which at start-up means that nothing is
// waiting.
short install_folder(bool create)
{
    short prefs = 0, folder = 0;
    if (preferences_path("", create, &prefs) != 0 || !prefs)
        return 0;
    if (preferences_subpath(k_install_folder, prefs, create, &folder) != 0)
        return 0;
    return folder;
}

// The install list's array under a key, made when missing.
t_atomarray *list_array(t_dictionary *list, const char *key)
{
    t_object *o = nullptr;
    if (dictionary_getatomarray(list, sym(key), &o) == 0 && o)
        return reinterpret_cast<t_atomarray *>(o);
    // The new array belongs to the list from here on; callers append to it and free just the list.
    t_atomarray *a = atomarray_new(0, nullptr);
    dictionary_appendatomarray(list, sym(key), reinterpret_cast<t_object *>(a));
    return a;
}

// Always gives a dictionary to append to, so a missing or unreadable list starts as an empty one.
// The caller frees it.
t_dictionary *read_install_list(short folder)
{
    t_dictionary *list = nullptr;
    if (folder)
        dictionary_read(k_install_file, folder, &list);
    return list ? list : dictionary_new();
}

// The texts in a list can be symbols or string objects, depending on how the list was made; other
// atoms give null.
const char *atom_text(const t_atom *a)
{
    if (a->a_type == ATOM_SYMBOL)
        return atom_getsym(a)->s_name;
    if (a->a_type == ATOM_OBJECT && atom_getobj(a) && object_classname(atom_getobj(a)) == sym("string"))
        return string_getptr(reinterpret_cast<t_string *>(atom_getobj(a)));
    return nullptr;
}

// Java archives have no file type of their own here.
bool has_jar_extension(const char *name)
{
    // The length must be above 4, so a file called just ".jar" does not count, while "a.JAR" does.
    const size_t len = std::strlen(name);
    return len > 4 && strcasecmp(name + len - 4, ".jar") == 0;
}

// Searches depth first and stops at the first external or Java archive. An unreadable folder
// counts as having no code.
bool tree_has_code(short folder)
{
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return false;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    bool found = false;
    while (!found && path_foldernextfile(state, &type, name, 0)) {
        if (type == k_folder_type)
            found = tree_has_code(subfolder(folder, name));
        else
            found = type == k_external_type || type == k_jar_type || has_jar_extension(name);
    }
    path_closefolder(state);
    return found;
}

// Looks for the first file or sub-folder dated after the given time. A folder's contents are
// checked before its own date, so the log names the innermost change. The starting folder's own
// date is not examined.
bool tree_modified(short folder, uint64_t after)
{
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return false;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    bool found = false;
    while (!found && path_foldernextfile(state, &type, name, 0)) {
        uint64_t date = 0;
        if (type == k_folder_type) {
            const short sub = subfolder(folder, name);
            if (sub && tree_modified(sub, after)) {
                found = true;
            } else if (sub && path_getmoddate(sub, &date) == 0 && date > after) {
                cpost("Modified folder %s found (mod: %llu, install: %llu\n", name,
                      static_cast<unsigned long long>(date), static_cast<unsigned long long>(after));
                found = true;
            }
        } else if (path_getfilemoddate(name, folder, &date) == 0 && date > after) {
            cpost("Modified file %s found (mod: %llu, install: %llu\n", name, static_cast<unsigned long long>(date),
                  static_cast<unsigned long long>(after));
            found = true;
        }
    }
    path_closefolder(state);
    return found;
}

// Handed to the archiving thread, which outlives the function that fills it in. It therefore lives
// on the heap and carries a copy of the name.
struct backup_request {
    short folder;     // the backup folder holding the moved package
    char name[512];   // the package's folder name there
};

// Takes the package out of use, marks it as removed, drops its record and tells the manager page,
// if one is bound to the symbol. Callers must read what they need from the record beforehand, as
// it is gone afterwards.
void forget_package(t_symbol *name)
{
    packages_enablepackage_internal(name, -1, 0);
    packages_markremoved(name);
    if (t_dictionary *registry = packages_registry())
        dictionary_deleteentry(registry, name);
    if (t_object *page = static_cast<t_object *>(sym("##nesvara_pman##")->s_thing))
        object_method(page, sym("package_changed"));
}

// Removal once the restart test is passed (or not asked).
long remove_now(t_symbol *name, short folder)
{
    long r = 0;
    {
        // The inner block ends the pause as soon as the folder is deleted, before the registry is
        // changed.
        watchers_paused paused;
        char leaf[MAX_PATH_CHARS] = "";
        short parent = 0;
        if (path_getname(folder, leaf, &parent) != 0 || !parent || path_deletefolder(parent, leaf) != 0)
            r = -1;
    }
    // Runs whether or not the deletion worked; the caller learns of a failed deletion from the -1.
    run_on_main([&] { forget_package(name); });
    return r;
}

// Searches the package's standard sub-folders and not its top level, stopping at the first one
// with code in it.
long package_code_needs_restart(short folder)
{
    for (const char **n = packages_getsearchpaths(); *n; ++n)
        if (const short sub = subfolder(folder, *n))
            if (tree_has_code(sub))
                return 1;
    return 0;
}

// The install list at start-up: removals, then installs, then the list and
// its folder go.
void carry_out_install_list()
{
    // Looked up without creating it, so an ordinary start leaves no empty folder behind.
    const short folder = install_folder(false);
    if (!folder)
        return;
    t_dictionary *list = nullptr;
    dictionary_read(k_install_file, folder, &list);
    if (list) {
        t_object *o = nullptr;
        long n = 0;
        t_atom *atoms = nullptr;
        if (dictionary_getatomarray(list, sym("remove"), &o) == 0 && o &&
            atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &atoms) == 0) {
            for (long i = 0; i < n; ++i) {
                const char *text = atom_text(atoms + i);
                if (!text)
                    continue;
                t_symbol *name = sym(text);
                t_dictionary *r = packages_getpackageinfo(name);
                const short vol = static_cast<short>(long_of(r, "vol"));
                // The record is tested again here, since the list was written in an earlier run
                // and the package may have gone since. A null record gives 0 for "vol" through the
                // default.
                if (r && long_of(r, "removable") && vol)
                    remove_now(name, vol);
            }
        }
        o = nullptr;
        if (dictionary_getatomarray(list, sym("install"), &o) == 0 && o &&
            atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &atoms) == 0) {
            for (long i = 0; i < n; ++i) {
                // An entry is either a bare file name or a dictionary with "name" and perhaps
                // "unpacked". The bare form goes straight to packages_unpack.
                if (const char *text = atom_text(atoms + i)) {
                    if (path_exists(folder, text))
                        packages_unpack(folder, text, 1, 1);
                    continue;
                }
                if (atoms[i].a_type != ATOM_OBJECT || !atom_getobj(atoms + i) ||
                    object_classname(atom_getobj(atoms + i)) != sym("dictionary"))
                    continue;
                auto *entry = reinterpret_cast<t_dictionary *>(atom_getobj(atoms + i));
                const char *name = packages_record_text(entry, "name");
                const char *unpacked = packages_record_text(entry, "unpacked");
                if (!name)
                    continue;
                // An unpacked folder is preferred, as the extraction has then been done already.
                // If that folder is no longer there the entry is skipped, and the archive is not
                // tried in its place.
                if (unpacked && *unpacked) {
                    if (is_folder(folder, unpacked))
                        packages_unpack(folder, unpacked, 1, 1);
                } else if (path_exists(folder, name)) {
                    packages_unpack(folder, name, 1, 1);
                }
            }
        }
        object_free(list);
        // The list goes once its entries have been tried, including any that failed, so no entry
        // is repeated at each start.
        path_deletefile(k_install_file, folder);
    }
    // Deletes the whole install folder with the copied archives in it, even when no list could be
    // read.
    char leaf[MAX_PATH_CHARS] = "";
    short parent = 0;
    if (path_getname(folder, leaf, &parent) == 0 && parent)
        path_deletefolder(parent, leaf);
}

} // namespace

extern "C" {

// Reads the record without unpacking the archive. It also reports the first folder entry as
// topfolder, which needs room for 512 bytes, and sets atroot when the information file lies at the
// top level. The caller frees the record; null means that none could be read.
t_dictionary *packages_getpackageinfo_fromzovpack(const char *archive, char *topfolder, long *atroot)
{
    if (topfolder)
        topfolder[0] = 0;
    if (atroot)
        *atroot = 0;
    t_object *tool = archive ? zip_tool() : nullptr;
    if (!tool)
        return nullptr;
    t_dictionary *record = nullptr;
    auto *list = static_cast<t_atomarray *>(object_method(tool, sym("getfilelist"), archive));
    long n = 0;
    t_atom *atoms = nullptr;
    if (list && atomarray_getatoms(list, &n, &atoms) == 0) {
        bool top_found = false;
        for (long i = 0; i < n; ++i) {
            const char *entry = atom_text(atoms + i);
            if (!entry)
                continue;
            const size_t len = std::strlen(entry);
            // A folder entry ends in a separator, and the first one is taken: "Foo/" has length 4,
            // so 3 bytes are copied and topfolder becomes "Foo". An entry such as "Foo/bar/" would
            // give "Foo/bar", which packages_unpack does not accept as a folder to rename.
            if (!top_found && len && std::strchr("/:\\", entry[len - 1])) {
                top_found = true;
                if (topfolder) {
                    const size_t cut = std::min<size_t>(len - 1, 511);
                    std::memcpy(topfolder, entry, cut);
                    topfolder[cut] = 0;
                }
            }
            // Matches the file at any depth, so "Foo/package-info.json" is found as well. The
            // first match ends the search, even if its data cannot be read as a dictionary.
            if (!std::strstr(entry, k_info_file))
                continue;
            char *data = nullptr;
            long size = 0;
            if (reinterpret_cast<t_ptr_int>(object_method(tool, sym("getfiledata"), archive, entry, &data, &size)) ==
                    0 &&
                data) {
                t_dictionary *d = dictionary_fromjson(data);
                sysmem_freeptr(data);
                // Parsed text can yield an object of another class; that one is freed and the
                // record stays null.
                if (d && object_classname(reinterpret_cast<t_object *>(d)) == sym("dictionary")) {
                    record = d;
                    if (atroot && !std::strcmp(entry, k_info_file))
                        *atroot = 1;
                } else if (d) {
                    object_free(d);
                }
            }
            break;
        }
    }
    if (list)
        object_free(list);
    object_free(tool);
    return record;
}

// Looks in the named folder first and then one level down, as an unpacked archive often has its
// package in a folder of its own. The holder is the folder that directly contains the information
// file, and it is the one packages_unpack moves.
t_dictionary *packages_getpackageinfo_fromfolder(short parent, const char *name, short *holder)
{
    if (holder)
        *holder = 0;
    const short folder = subfolder(parent, name);
    if (!folder)
        return nullptr;
    t_dictionary *record = nullptr;
    if (path_exists(folder, k_info_file) && dictionary_read(k_info_file, folder, &record) == 0 && record) {
        if (holder)
            *holder = folder;
        return record;
    }
    t_folderstate *state = path_openfolder(folder);
    char entry[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (state && path_foldernextfile(state, &type, entry, 0)) {
        const short sub = type == k_folder_type ? subfolder(folder, entry) : 0;
        if (!sub || !path_exists(sub, k_info_file))
            continue;
        // The first sub-folder with an information file decides; if that file cannot be read, no
        // other is tried and the result is null.
        if (dictionary_read(k_info_file, sub, &record) == 0 && record && holder)
            *holder = sub;
        break;
    }
    if (state)
        path_closefolder(state);
    return record;
}

long packages_needsrestart(short folder)
{
    return folder ? package_code_needs_restart(folder) : 0;
}

// A package without an install date counts as unmodified, as there is nothing to compare with.
// With a date of 1000 and the slack of 5, a file dated 1005 is unchanged and one dated 1006 is
// modified.
long packages_ismodified(t_symbol *name)
{
    t_dictionary *r = packages_getpackageinfo(name);
    if (!r || !dictionary_hasentry(r, sym("installdate")) || !dictionary_hasentry(r, sym("vol")))
        return 0;
    const short vol = static_cast<short>(long_of(r, "vol"));
    const uint64_t after = static_cast<uint64_t>(long_of(r, "installdate")) + k_modified_slack;
    return vol && tree_modified(vol, after) ? 1 : 0;
}

// Copies the archive into the install folder and records it in the list, then tries to unpack it
// there so that the next start just has to move a folder.
void packages_unpack_defertorestart(short folder, const char *archive, t_symbol *package)
{
    const short install = install_folder(true);
    if (install) {
        t_dictionary *list = read_install_list(install);
        t_atomarray *installs = list_array(list, "install");
        t_dictionary *entry = dictionary_new();
        dictionary_appendstring(entry, sym("name"), archive);
        t_atom a;
        atom_setobj(&a, entry);
        atomarray_appendatom(installs, &a);
        // An archive that already lies in the install folder is not copied onto itself.
        if (folder != install)
            path_copyfile(folder, archive, install, archive);
        // Written before the extraction is tried. Should that fail, the entry still names the
        // archive, and the start-up step unpacks it from there.
        dictionary_write(list, k_install_file, install);
        if (t_object *tool = zip_tool()) {
            short unpacked = 0;
            if (package && path_createfolder(install, package->s_name, &unpacked) == 0 && unpacked &&
                zip_call(tool, "unzip", pathname_of(install, archive), pathname_of(unpacked, nullptr)) == 0) {
                // The entry is already part of the list, so adding the key to it is enough for the
                // second write to include the folder.
                dictionary_appendstring(entry, sym("unpacked"), package->s_name);
                dictionary_write(list, k_install_file, install);
            }
            object_free(tool);
        }
        object_free(list);
    }
    cpost("package installer: scheduling '%s' for installation on restart\n", package ? package->s_name : "");
}

// Runs on its own thread, because compressing a large package takes time the install need not wait
// for. It owns the request and frees it on every way out.
void packages_backup_package_threadfn(void *arg)
{
    auto *request = static_cast<backup_request *>(arg);
    if (t_object *tool = zip_tool()) {
        t_datetime now {};
        systime_secondstodate(systime_seconds(), &now);
        char date[64] = "";
        sysdateformat_formatdatetime(&now, 0, 0, date, sizeof date);
        // Spaces and punctuation in the date, such as slashes and colons, cannot all stand in a
        // file name. A date text of "1/2/24" becomes "1_2_24", and package "Foo" gives
        // "Foo_1_2_24".
        for (char *c = date; *c; ++c)
            if (std::isspace(static_cast<unsigned char>(*c)) || std::ispunct(static_cast<unsigned char>(*c)))
                *c = '_';
        char archive[512];
        const int n = std::snprintf(archive, sizeof archive, "%s_%s", request->name, date);
        if (n < 0 || static_cast<size_t>(n) >= sizeof archive)
            archive[sizeof archive - 1] = 0; // cut to the buffer, as the name allows
        const short moved = subfolder(request->folder, request->name);
        char to[MAX_PATH_CHARS] = "";
        // The moved folder is deleted just when the archive was written; otherwise it stays in the
        // backup folder as the remaining copy.
        if (moved && path_topotentialname(request->folder, archive, to, 0) == 0 &&
            zip_call(tool, "zipext", pathname_of(moved, nullptr), to, ".zovpack") == 0)
            path_deletefolder(request->folder, request->name);
        object_free(tool);
    }
    sysmem_freeptr(request);
}

// Moves the old folder away first, which frees its place for the new copy at once, and leaves the
// archiving to a thread. The backup folder lies beside the package root, or is the desktop when
// that one cannot be had.
void packages_backup_package(short root, t_symbol *name)
{
    const short package = name ? subfolder(root, name->s_name) : 0;
    if (!package)
        return;
    short backup = 0;
    char leaf[MAX_PATH_CHARS] = "";
    short parent = 0;
    if (path_getname(root, leaf, &parent) != 0 || !parent ||
        (preferences_subpath(k_backup_folder, parent, 1, &backup) != 0 || !backup))
        backup = path_desktopfolder();
    // A backup of that name from earlier in the run is in the way.
    if (backup)
        path_deletefolder(backup, name->s_name);
    short moved = 0;
    if (!backup || path_movefolder(package, backup, name->s_name, &moved) != 0) {
        warn("could not move old package %s out of the way when updating", name->s_name);
        // The place must be free for the new copy, so an old package that cannot be moved is
        // deleted after the warning.
        path_deletefolder(root, name->s_name);
        return;
    }
    auto *request = static_cast<backup_request *>(sysmem_newptrclear(sizeof(backup_request)));
    if (!request)
        return;
    request->folder = backup;
    std::snprintf(request->name, sizeof request->name, "%s", name->s_name);
    t_systhread thread = nullptr;
    // Once started, the thread owns the request; it is freed here just when no thread was made.
    if (systhread_create(fn_cast<method>(packages_backup_package_threadfn), request, 0, 0, 0, &thread) == 0)
        systhread_detach(thread);
    else
        sysmem_freeptr(request);
}

// Installs an archive or a folder and answers 0 when done, 1 when put off to the next start, and
// -1 on failure. At start-up nothing is put off, which lets the waiting list be worked through
// with this same function.
long packages_unpack(short folder, const char *file, long overwrite, long stamp)
{
    const std::string source = pathname_of(folder, file);
    if (source.empty())
        return -1;
    const bool from_folder = is_folder(folder, file);
    char top[512] = "";
    long atroot = 0;
    short holder = 0;
    t_dictionary *record = from_folder ? packages_getpackageinfo_fromfolder(folder, file, &holder)
                                       : packages_getpackageinfo_fromzovpack(source.c_str(), top, &atroot);
    if (!record)
        return -1;
    const char *given = packages_record_text(record, "name");
    const long forcerestart = static_cast<long>(long_of(dict_of(record, "package_extra"), "forcerestart"));
    if (!plain_folder_name(given)) {
        cpost("package installer: package-info.json is missing package name. Can't extract.\n");
        object_free(record);
        return -1;
    }
    // The symbol is made before the record is freed, since the name's text belongs to the record.
    t_symbol *name = sym(given);
    object_free(record);

    bool existed = false, orvinstall = false, modified = false;
    short oldvol = 0;
    // The old record is read in one step on the main thread, into locals that the rest uses. The
    // modified test comes before any file is touched, as unpacking would change the dates it
    // compares.
    run_on_main([&] {
        if (t_dictionary *old = packages_getpackageinfo(name)) {
            existed = true;
            orvinstall = long_of(old, "orvinstall") != 0;
            modified = packages_ismodified(name) != 0;
            oldvol = static_cast<short>(long_of(old, "vol"));
            packages_enablepackage_internal(name, 0, 0);
        }
    });
    if (existed && !overwrite && oldvol)
        return -1;
    // Code of the old copy may be loaded, so its files are not replaced while the program runs. A
    // new package can ask for the same treatment through "forcerestart".
    if (!packages_instartup() && (forcerestart || (existed && packages_needsrestart(oldvol)))) {
        packages_unpack_defertorestart(folder, file, name);
        return 1;
    }

    {
        watchers_paused paused;
        short destination = user_folder_made();
        if (destination == PACKAGE_NOFOLDER)
            return -1;
        if (existed) {
            // An unchanged copy that was installed here holds nothing of the user's and is simply
            // deleted. A changed one, or one without the "orvinstall" mark, is kept as a backup.
            if (orvinstall && !modified)
                path_deletefolder(destination, name->s_name);
            else if (is_folder(destination, name->s_name))
                packages_backup_package(destination, name);
            else
                path_deletefile(name->s_name, destination);
        }
        const short user = destination;
        // An archive with its information file at the top level has no folder of its own. One is
        // made for it, or its files would be spread over the user package folder.
        if (atroot) {
            short made = 0;
            if (path_createfolder(user, name->s_name, &made) != 0 || !made)
                return -1;
            destination = made;
        }
        if (from_folder) {
            short moved = 0;
            if (!holder || path_movefolder(holder, destination, name->s_name, &moved) != 0)
                return -1;
        } else {
            t_object *tool = zip_tool();
            if (!tool)
                return -1;
            const long r = zip_call(tool, "unzip", source, pathname_of(destination, nullptr));
            object_free(tool);
            if (r != 0)
                return -1;
            // The folder in the archive may be named differently from the package: with a top
            // folder "pkg-main" and the name "pkg", the result is renamed to "pkg". An archive
            // unpacked into a folder made above needs no renaming.
            if (destination == user && top[0] && std::strcmp(top, name->s_name) != 0 && plain_folder_name(top))
                path_renamefile(top, user, name->s_name);
        }
        // Reads the information file from the installed copy and writes the install date into it.
        // Writing makes that file slightly newer than the date, which the slack in
        // packages_ismodified allows for.
        if (stamp) {
            const short installed = subfolder(user, name->s_name);
            t_dictionary *info = nullptr;
            if (installed && dictionary_read(k_info_file, installed, &info) == 0 && info) {
                set_long(info, "orvinstall", 1);
                set_long(info, "installdate", static_cast<t_atom_long>(systime_seconds()));
                dictionary_write(info, k_info_file, installed);
                object_free(info);
            }
        }
    }
    // The removed mark is lifted before the package is activated. If the user domain cannot be
    // made active, the package is enabled directly, and the page is told last, when the registry
    // is up to date.
    run_on_main([&] {
        packages_unmarkremoved(name);
        if (packages_setactivedomain(name, PACKAGE_DOMAIN_USER) != 0)
            packages_enablepackage_internal(name, 1, 0);
        if (t_object *page = static_cast<t_object *>(sym("##nesvara_pman##")->s_thing))
            object_method(page, sym("package_changed"));
    });
    return 0;
}

// Packs a package folder into a ".zovpack" archive in the destination folder. A folder without an
// information file is refused, since packages_unpack could not install the result.
long packages_pack(short folder, const char *archive, short destination)
{
    if (!folder || !path_exists(folder, k_info_file)) {
        cpost("could not locate package-info.json for package. Packing aborted.");
        return -1;
    }
    const std::string from = pathname_of(folder, nullptr);
    char to[MAX_PATH_CHARS] = "";
    if (!archive || path_topotentialname(destination, archive, to, 0) != 0)
        to[0] = 0;
    if (from.empty() || !to[0])
        return -1;
    t_object *tool = zip_tool();
    if (!tool)
        return -1;
    const long r = zip_call(tool, "zipext", from, to, ".zovpack");
    object_free(tool);
    return r == 0 ? 0 : -1;
}

// Answers 0 when removed, 1 when put off to the next start, and -1 for a package that is unknown,
// not removable or could not be deleted. The folder is read at the beginning, because the record
// is dropped along the way.
long packages_removepackage(t_symbol *name)
{
    t_dictionary *r = packages_getpackageinfo(name);
    const short vol = static_cast<short>(long_of(r, "vol"));
    if (!r || !long_of(r, "removable") || !vol)
        return -1;
    if (!packages_instartup()) {
        packages_enablepackage_internal(name, 0, 0);
        if (package_code_needs_restart(vol)) {
            if (const short install = install_folder(true)) {
                t_dictionary *list = read_install_list(install);
                t_atom a;
                atom_setsym(&a, name);
                atomarray_appendatom(list_array(list, "remove"), &a);
                dictionary_write(list, k_install_file, install);
                object_free(list);
            }
            cpost("package installer: scheduling for deletion on restart\n");
            // The files stay until the next start, but the package leaves the registry now, so the
            // page shows it as gone.
            forget_package(name);
            return 1;
        }
    }
    return remove_now(name, vol);
}

// Belongs inside the start-up phase: later on, packages_unpack would put packages with code back
// on the list that is being carried out.
void packages_install_startup(void)
{
    carry_out_install_list();
}

}
