// Opening project files, the project folder ("NAME Project" in the default
// folder unless the project has its own), the two default folders and
// their preferences, duplicating a project, and device projects with their
// development folder.
#include "projects/project/project_record.h"

#include "app/plugin/plugin_build.h"

#include "core/object/interfaces/xpcoll_interface.h"
#include "core/path/paths/path_relative.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/dictionary_text.h"
#include "zov/eventcontext.h"
#include "zov/filewatcher.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/xpcoll.h"
#include "zov/zstring.h"

#include <cstdio>
#include <cstring>
#include <string>

// The switch lives in the application library, above this one.
#pragma weak zov_plugin_build

namespace {

// Symbols are interned, so the same text gives the same pointer. Comparisons such as
// object_classname(owner) == S("dovaowner") depend on that.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// The default folder of each kind: 0 projects, 1 device projects.
struct default_folder {
    // 0 means not resolved yet. The text can be set while id is still 0, when the preference names
    // a folder that does not exist.
    short id = 0;
    std::string text;
};

// Shared by all projects. The index must be exactly 0 or 1, which is why callers that take a long
// reduce it with device ? 1 : 0.
default_folder s_defaults[2];

constexpr unsigned int k_target_inhost = 8;

const char *folder_name_of(long device)
{
    // These texts are also the folder names on disk. project_setdefaultpath both creates and
    // recognises them, so changing one makes an existing folder look like an ordinary parent.
    return device ? "Zov for Dova Devices" : "Projects";
}

std::string full_path(short folder)
{
    char full[MAX_PATH_CHARS] = "";
    // An empty result stands both for folder 0 and for a failed conversion, so callers need only
    // test empty().
    return folder && path_topathname(folder, "", full) == 0 ? full : "";
}

std::string lowered(const char *s)
{
    std::string out;
    for (; *s; ++s)
        out += char_tolower(*s);
    return out;
}

bool in_host()
{
    // This reads the target flags, while project_in_plugin asks the application library. The two
    // tests are separate and are not interchangeable.
    return (zov_target_flags_get() & k_target_inhost) != 0;
}

bool creation_allowed(t_project *x)
{
    // A frozen device may make folders only while its unfreezing flag is set; inside a host
    // nothing is made. project_getprojectfolder_impl spells out the same condition, inverted, as
    // lookup_only, so the two must change together.
    return !in_host() && !(project_is_frozen(x) && !x->unfreezing);
}

void make_marker(short folder)
{
    // Folder 0 is accepted and ignored, so callers can pass the result of project_get_devpath
    // straight in. An existing marker is left untouched.
    if (!folder || path_exists(folder, ".zdev_devpath"))
        return;
    t_filehandle f = nullptr;
    if (path_createsysfile(".zdev_devpath", folder, 0, &f) == 0 && f)
        sysfile_close(f);
}

// A relative development path begins with "." or names no root.
bool relative_text(const char *t)
{
    if (t[0] == '.')
        return true;
    // "sub/dev" is relative, while "/dev" and "Disk:/dev" are not. Empty text is not relative
    // either.
    return t[0] && t[0] != '/' && t[0] != '\\' && !std::strstr(t, ":/") && !std::strstr(t, ":\\");
}

short relative_base(t_project *x)
{
    // Positive ids are not treated as folders on disk here: project_filepath and the file watcher
    // accept only negative ones. A positive pluginvol is therefore exchanged for the real folder
    // kept in the device patcher's obex, and without that entry there is no base.
    if (x->pluginvol > 0) {
        t_atom_long real = 0;
        if (!x->devicepatcher || object_obex_lookuplong(x->devicepatcher, S("###pluginvol###"), &real) != ERR_NONE)
            return 0;
        return static_cast<short>(real);
    }
    return x->pluginvol;
}

} // namespace

extern "C" void project_clean_defaultpath(long device)
{
    // Deletes the default folder when it holds nothing of substance. s_defaults keeps its old
    // entry, so the caller has to replace it afterwards, as project_setdefaultpotentialpath does.
    const short old = s_defaults[device ? 1 : 0].id;
    char name[MAX_PATH_CHARS] = "";
    short parent = 0;
    // Deleting takes a parent and a name, so both are looked up first. A folder that is its own
    // parent is a root and is left alone.
    if (old && path_folder_is_essentially_empty(old) && path_getname(old, name, &parent) == 0 && parent != old)
        path_deletefolder(parent, name);
}

namespace {

bool same_file_name(t_project *p, const char *name)
{
    char file[MAX_PATH_CHARS];
    // The name must carry its suffix: for a project called Song, "Song.zovproj" matches and "Song"
    // does not. Case counts.
    std::snprintf(file, sizeof file, "%s.zovproj", p->name->s_name);
    return !std::strcmp(file, name);
}

} // namespace

bool project_in_plugin()
{
    // The weak symbol has a null address when the application library is not linked in, so it is
    // tested before it is called.
    return zov_plugin_build && zov_plugin_build();
}

bool project_in_device_load()
{
    // Walks from the innermost context outwards, so a device load counts even when other contexts
    // have been opened inside it.
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
        if (ec->ec_class == EVENTCONTEXT_CLASS_LOADING && ec->ec_variant == EVENTCONTEXT_VARIANT_ZDEV)
            return true;
    return false;
}

long project_is_frozen(t_project *x)
{
    // The patcher is tested before jpatcher_get_collective uses it. A null project is simply not
    // frozen.
    return x && x->devicepatcher && project_is_device(x) && jpatcher_get_collective(x->devicepatcher) ? 1 : 0;
}

short project_getdefaultpath_kind(long device)
{
    // Gives the cached id only, 0 if nothing has been resolved. Unlike project_get_defaultpath it
    // neither looks up nor creates a folder.
    return s_defaults[device ? 1 : 0].id;
}

linklist *project_open_list(bool make);

void project_defaults_forget()
{
    s_defaults[0] = {};
    s_defaults[1] = {};
}

extern "C" {

// Brings an already open project to the front instead of loading it twice. Otherwise it checks
// that the folder's name fits the project and makes a new project object, which is kept in the
// list of open projects.
t_project *project_load(const char *name, short path)
{
    if (!name || !name[0])
        return nullptr;
    // Called with false, the list may be absent, which just means that no project is open. The
    // second call below asks for the list to be made.
    if (linklist *l = project_open_list(false)) {
        const t_atom_long n = linklist_getsize(l);
        for (t_atom_long i = 0; i < n; ++i) {
            auto *p = static_cast<t_project *>(linklist_getindex(l, i));
            if (p && same_file_name(p, name) && project_getprojectpath(p) == path) {
                object_method(p, S("vis"));
                return p;
            }
        }
    }
    linklist *list = project_open_list(true);
    std::string pname = name;
    const size_t suffix = pname.find(".zovproj");
    if (suffix != std::string::npos)
        pname.resize(suffix);
    char folder[MAX_PATH_CHARS] = "";
    short parent = 0;
    if (path_getname(path, folder, &parent) == 0) {
        const std::string a = lowered(pname.c_str()), b = lowered(folder);
        // One name must begin with the other, ignoring case. "Song.zovproj" in "Song Project"
        // passes, because "song project" begins with "song"; in "Downloads" neither begins with
        // the other and the load is refused.
        if (a.compare(0, b.size(), b) != 0 && b.compare(0, a.size(), a) != 0) {
            object_error(nullptr, "project '%s' is probably not in its project folder (which should have the same name)",
                         name);
            object_error(nullptr, "to avoid unwanted side effects, project '%s' will not be loaded.", name);
            // The list may have been made just above for this load. An empty one is thrown away,
            // and the symbol is cleared too, or it would keep pointing at the discarded list.
            if (linklist_getsize(list) == 0) {
                linklist_chuck(list);
                S("##currently_open_projects##")->s_thing = nullptr;
            }
            return nullptr;
        }
    }
    // object_new takes variable arguments, so the path and the trailing zero are widened to
    // t_ptr_int by hand; the compiler would pass them only as int.
    auto *x = static_cast<t_project *>(object_new(_sym_nobox, S("project"), gensym(pname.c_str()),
                                                  static_cast<t_ptr_int>(path), t_ptr_int{0}));
    if (x)
        linklist_append(list, x);
    else if (linklist_getsize(list) == 0) {
        linklist_chuck(list);
        S("##currently_open_projects##")->s_thing = nullptr;
    }
    return x;
}

// Reads the project file again and rebuilds the items from it. Until the file has been read
// successfully nothing is changed, so a missing or broken file leaves the present items in place.
void project_initload(t_project *x)
{
    if (!project_name_valid(x)) {
        project_warn_invalidname(x, "project_has_path()");
        return;
    }
    // Without this test the lookup below could create a default folder for a project that has
    // none.
    if (!project_has_folder(x))
        return;
    const short folder = project_getprojectfolder_impl(x, 1);
    if (!folder)
        return;
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, "%s.zovproj", x->name->s_name);
    t_dictionary *d = nullptr;
    if (!path_exists(folder, file) || dictionary_read(file, folder, &d) != ERR_NONE || !d)
        return;
    for (auto &items : *x->contents) {
        // The category is emptied before its records are freed, because freeing sends "delete"
        // notices and can reorganize the project. Code reached that way finds no dying record in
        // this category.
        const std::vector<t_dataspec *> all = items;
        items.clear();
        for (t_dataspec *item : all)
            project_free_dataspec(x, item);
    }
    project_setup_itemdict(x);
    // The old value is put back afterwards rather than 0, so a read nested inside another one does
    // not end the outer one's reading state.
    const char reading = x->reading;
    x->reading = 1;
    project_deserialize(x, d);
    x->reading = reading;
    object_free(d);
    qelem_set(x->updateqelem);
    project_openactions_read(x);
}

void project_openactions_read(t_project *x)
{
    const bool valid = project_name_valid(x);
    if (!valid)
        project_warn_invalidname(x, "project_has_path()");
    if (x->openactions && !x->openactions->empty()) {
        t_binbuf *b = binbuf_new();
        // The handle holds the text without a closing zero, so its length is passed along
        // explicitly.
        t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(x->openactions->size()));
        if (b && h) {
            std::memcpy(*h, x->openactions->data(), x->openactions->size());
            if (binbuf_text(b, h, static_cast<long>(x->openactions->size())) == 0)
                binbuf_eval(b, 0, nullptr, nullptr);
        }
        if (h)
            sysmem_freehandle(h);
        if (b)
            object_free(b);
    }
    short folder = 0;
    // A frozen device's files are in the collective, so that is used in place of any folder on
    // disk.
    if (project_is_frozen(x)) {
        auto *c = reinterpret_cast<t_xpcoll *>(jpatcher_get_collective(x->devicepatcher));
        folder = c ? interface_xpcoll_getvol(c) : 0;
    } else if (valid && project_has_folder(x)) {
        folder = project_getprojectfolder_impl(x, 1);
    }
    if (!folder || !path_exists(folder, "openactions.txt"))
        return;
    t_binbuf *b = binbuf_new();
    if (b && binbuf_read(b, "openactions.txt", folder, 0) == 0)
        binbuf_eval(b, 0, nullptr, nullptr);
    if (b)
        object_free(b);
}

// Writes up to MAX_PATH_CHARS characters, so the buffer must be that large. An empty name means
// that the device has its own development folder and needs no "NAME Project" folder.
void project_getprojectfoldername(t_project *x, char *name)
{
    name[0] = 0;
    if (project_is_device(x) && x->devpathtype > 0 && project_get_devpath(x))
        return;
    std::string n = x->name ? x->name->s_name : "";
    // "Synth.zdev" gives "Synth Project". The size must exceed five, so a name that is nothing but
    // the suffix is kept whole.
    if (n.size() > 5 && n.compare(n.size() - 5, 5, ".zdev") == 0)
        n.resize(n.size() - 5);
    std::snprintf(name, MAX_PATH_CHARS, "%s Project", n.c_str());
}

// Tries the development folder (only with usedevpath), then the project's own folder, then "NAME
// Project" in the default folder, which may be created on the way. Returns 0 when none of these
// applies.
short project_getprojectfolder_impl(t_project *x, long usedevpath)
{
    if (!project_name_valid(x)) {
        project_warn_invalidname(x, "project_getprojectfolder()");
        return 0;
    }
    if (usedevpath) {
        if (const short dev = project_get_devpath(x)) {
            make_marker(dev);
            return dev;
        }
    }
    // The default folder is made only for projects without a folder.
    const bool own = project_has_folder(x) && (usedevpath || x->projectpath != x->devpathcache);
    // With usedevpath 0, a projectpath equal to devpathcache does not count as the project's own,
    // so the search goes on to the default folder. A project placed directly in the default folder
    // gets 0, since that folder is shared by all projects of its kind.
    if (own)
        return x->projectpath == project_getdefaultpath_kind(project_is_device(x)) ? 0 : x->projectpath;
    const short deflt = project_get_defaultpath(x), base = deflt;
    // This has to come before the folder name is built: with a type of 1 or 2 and a valid
    // development path, project_getprojectfoldername would return an empty name and the lookup
    // would end with 0.
    if (!usedevpath)
        x->devpathtype = -1;
    char n[MAX_PATH_CHARS];
    project_getprojectfoldername(x, n);
    if (!n[0] || !base)
        return 0;
    short sub = 0;
    // When creation is not allowed, an existing folder is still found but a missing one gives 0.
    const bool lookup_only = x->nocreatefolder || in_host() || (project_is_frozen(x) && !x->unfreezing);
    const short err = lookup_only ? path_getpath(base, n, &sub) : path_createfolder(base, n, &sub);
    if (err != 0 || !sub || sub == deflt)
        return 0;
    return sub;
}

short project_getprojectpath(t_project *x)
{
    return project_getprojectfolder_impl(x, 1);
}

short project_getprojectpath_default(t_project *x)
{
    return project_getprojectfolder_impl(x, 0);
}

t_symbol *project_filepath(t_project *x)
{
    const short folder = project_getprojectpath(x);
    // 0 means no folder and a positive id is not a folder on disk, so both give the empty symbol.
    if (folder >= 0)
        return S("");
    char file[MAX_PATH_CHARS], full[MAX_PATH_CHARS] = "";
    std::snprintf(file, sizeof file, "%s.zovproj", x->name->s_name);
    return path_topotentialname(folder, file, full, 0) == 0 ? gensym(full) : S("");
}

short project_get_defaultpath(t_project *x)
{
    // Without a project, the loading context decides the kind. Every branch yields 0 or 1, as the
    // direct index on the next line requires.
    const long device = x || project_in_plugin() ? project_is_device(x) : (project_in_device_load() ? 1 : 0);
    default_folder &d = s_defaults[device];
    if (d.id)
        return d.id;
    // A remembered text without an id is resolved now. If the folder is missing, the second lookup
    // yields its parent, and project_setdefaultpath makes the folder there.
    if (!d.text.empty()) {
        short folder = 0;
        char file[MAX_PATH_CHARS] = "";
        if (path_frompathname(d.text.c_str(), &folder, file) == 0 ||
            path_frompotentialpathname(d.text.c_str(), &folder, file) == 0)
            return project_setdefaultpath(folder, device);
    }
    const short docs = path_userzovfolder();
    return docs ? project_setdefaultpath(docs, device) : 0;
}

// Accepts either the parent or the default folder itself. Given "Docs" it makes "Docs/Projects";
// given "Docs/Projects" it first steps up to "Docs", so no second "Projects" is nested inside.
short project_setdefaultpath(short folder, long device)
{
    std::string n = folder_name_of(device);
    char own[MAX_PATH_CHARS] = "";
    short parent = 0;
    if (path_getname(folder, own, &parent) == 0) {
        // For ordinary projects this name is accepted as it stands, so such a folder stays in use
        // instead of gaining a "Projects" inside it.
        if (!device && !std::strcmp(own, "Zov 6 Projects")) {
            n = own;
            folder = parent;
        } else if (n == own) {
            folder = parent;
        }
    }
    short made = 0;
    // Nothing is stored on failure, so a later project_get_defaultpath tries again.
    if (path_createfolder(folder, n.c_str(), &made) != 0 || !made)
        return folder;
    s_defaults[device ? 1 : 0] = {made, full_path(made)};
    return made;
}

// The buffer is both input and output and must hold MAX_PATH_CHARS. It comes back with the text
// actually adopted, or empty if the path could not be resolved.
void project_setdefaultpotentialpath(char *path, long device)
{
    if (!path || !path[0])
        return;
    std::string n = folder_name_of(device);
    short folder = 0;
    char last[MAX_PATH_CHARS] = "";
    if (path_frompotentialpathname(path, &folder, last) != 0) {
        path[0] = 0;
        return;
    }
    std::string text = path;
    // An empty last part means that the path names an existing folder. Otherwise folder is the
    // parent and last is the component that was not found as a folder.
    if (!last[0]) {
        short parent = 0;
        path_getname(folder, last, &parent);
        if (!device && !std::strcmp(last, "Zov 6 Projects"))
            n = last;
        // The folder given is taken as the parent: "/Docs/" becomes "/Docs/Projects" for ordinary
        // projects. The closing slashes go first so that they do not double.
        if (n != last) {
            while (text.size() > 1 && text.back() == '/')
                text.pop_back();
            text += "/" + n;
        }
    } else {
        // These names are not kept when the folder is absent; the default moves to the user folder
        // instead. A missing "/Old/Zov 6 Projects" becomes "Projects" in the user folder for kind
        // 0.
        const bool old_name = !std::strcmp(last, "Zov 6 Projects") ||
                              (!std::strcmp(last, "Zov for Dova Devices") && folder == path_userdocfolder());
        if (old_name) {
            const std::string docs = full_path(path_userzovfolder());
            if (docs.empty())
                return;
            text = docs + "/" + n;
        } else if (n != last) {
            // The last component is replaced, in the form the text was given.
            const size_t slash = text.find_last_of('/');
            // "/Docs/Mine" becomes "/Docs/Projects". Text without a slash takes its front part
            // from the resolved folder.
            text = (slash == std::string::npos ? full_path(folder) : text.substr(0, slash)) + "/" + n;
        }
    }
    // Tested before anything changes, because a longer text would be cut when copied back and
    // would then differ from the stored one.
    if (text.size() >= MAX_PATH_CHARS)
        return;
    // Must run before s_defaults is replaced, since it finds the old folder through the old id.
    project_clean_defaultpath(device);
    short id = 0;
    char file[MAX_PATH_CHARS] = "";
    // A folder that does not exist yet, or a text that names a file, leaves id at 0. The text is
    // kept, and project_get_defaultpath resolves it when the folder is needed.
    if (path_frompathname(text.c_str(), &id, file) != 0 || file[0])
        id = 0;
    s_defaults[device ? 1 : 0] = {id, text};
    std::snprintf(path, MAX_PATH_CHARS, "%s", text.c_str());
}

void project_getdefaultpotentialpath(char *path, long device)
{
    if (!path)
        return;
    path[0] = 0;
    default_folder &d = s_defaults[device ? 1 : 0];
    // The stored text wins, because it may name a folder that has no id yet. Only with neither
    // text nor id is the standard folder looked for, and the result is cached in both fields.
    if (d.text.empty()) {
        if (!d.id) {
            const short docs = path_userzovfolder();
            short sub = 0;
            // Inside a host nothing else makes the folder: it is made here.
            const short err = !docs                ? -1
                              : project_in_plugin() ? path_createfolder(docs, folder_name_of(device), &sub)
                                                    : path_getpath(docs, folder_name_of(device), &sub);
            if (err != 0 || !sub)
                return;
            d.id = sub;
        }
        d.text = full_path(d.id);
    }
    std::snprintf(path, MAX_PATH_CHARS, "%s", d.text.c_str());
}

short project_getdefaultpotentialvol(long device)
{
    if (device)
        return s_defaults[1].id;
    return s_defaults[0].id;
}

// Copies the whole folder, renames the project file inside the copy, writes the new name into it
// and opens the copy as a project of its own. Returns null if a step that is checked fails.
t_project *project_clone(t_project *x, t_symbol *name, short destination)
{
    // The copy is made inside the destination, never beside or above it.
    if (!x || !name || !project_plain_name(name->s_name) || !project_has_folder(x))
        return nullptr;
    if (!destination)
        destination = project_get_defaultpath(nullptr);
    if (!destination)
        return nullptr;
    // A result of 0 means the name is taken. Checking before the copy keeps files from being
    // merged into a folder that is already there.
    short existing = 0;
    if (path_getpath(destination, name->s_name, &existing) == 0) {
        object_error(nullptr, "project '%s' already exists in the destination folder", name->s_name);
        return nullptr;
    }
    short copy = 0;
    if (path_copyfolder(x->projectpath, destination, name->s_name, 1, &copy) != 0 || !copy)
        return nullptr;
    char oldfile[MAX_PATH_CHARS], newfile[MAX_PATH_CHARS];
    std::snprintf(oldfile, sizeof oldfile, "%s.zovproj", x->name->s_name);
    std::snprintf(newfile, sizeof newfile, "%s.zovproj", name->s_name);
    path_renamefile(oldfile, copy, newfile);
    t_dictionary *d = nullptr;
    // A rename that failed shows up here, since the file cannot be read under its new name.
    if (dictionary_read(newfile, copy, &d) != ERR_NONE || !d)
        return nullptr;
    dictionary_deleteentry(d, S("name"));
    dictionary_appendsym(d, S("name"), name);
    t_object *sp = nullptr;
    // sp is a dictionary inside d, so deleting through it changes what is written below, and it is
    // released together with d.
    if (dictionary_getdictionary(d, S("searchpath"), &sp) == ERR_NONE && sp)
        dictionary_deleteentry(reinterpret_cast<t_dictionary *>(sp), S("0"));
    dictionary_write(d, newfile, copy);
    object_free(d);
    return project_new(name, copy, PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NODATABASE);
}

// Inside a plugin every project counts as a device, even a null one. Otherwise the patcher's obex
// is asked, and last the loading context, which covers the time before the patcher has its
// entries.
long project_is_device(t_project *x)
{
    if (project_in_plugin())
        return 1;
    if (x && x->devicepatcher) {
        t_object *owner = nullptr;
        if (object_obex_lookup(x->devicepatcher, S("##plugdevice##"), &owner) == ERR_NONE && owner &&
            object_classname(owner) == S("dovaowner"))
            return 1;
        t_object *zdev = nullptr;
        // The entry's presence is enough; its value is not examined.
        if (object_obex_lookup(x->devicepatcher, S("##zdev##"), &zdev) == ERR_NONE)
            return 1;
    }
    return project_in_device_load() ? 1 : 0;
}

// The flag is only ever set to 1, for a "##zdev##" result, so the caller has to initialise it.
t_object *project_get_device(t_project *x, long *flag)
{
    if (!x || !x->devicepatcher)
        return nullptr;
    t_object *owner = nullptr;
    // Inside a host the host's device object is the device, whatever its class.
    if (object_obex_lookup(x->devicepatcher, S("##plugdevice##"), &owner) == ERR_NONE && owner &&
        (project_in_plugin() || object_classname(owner) == S("dovaowner")))
        return owner;
    t_object *zdev = nullptr;
    if (object_obex_lookup(x->devicepatcher, S("##zdev##"), &zdev) == ERR_NONE) {
        if (flag)
            *flag = 1;
        return zdev;
    }
    return nullptr;
}

long project_is_frozendevice(t_project *x, t_object **collective)
{
    if (!project_is_frozen(x))
        return 0;
    // Written only for a frozen device; otherwise the caller's variable keeps its value.
    if (collective)
        *collective = jpatcher_get_collective(x->devicepatcher);
    return 1;
}

// Looks only at the class of the owning device object. Unlike project_is_device it ignores
// "##zdev##" and the loading context.
long project_is_in_Dova(t_project *x)
{
    t_object *owner = nullptr;
    if (!x || !x->devicepatcher ||
        object_obex_lookup(x->devicepatcher, S("##plugdevice##"), &owner) != ERR_NONE || !owner)
        return 0;
    t_symbol *c = object_classname(owner);
    return c == S("dovaowner") || c == S("zfd_device") ? 1 : 0;
}

// Gives the development folder, creating it where that is allowed. Type 1 is text relative to the
// device's folder and type 2 an absolute path; any other type gives 0.
short project_get_devpath(t_project *x)
{
    if (!x || !project_is_device(x) || x->devpathtype <= 0 || !x->devpath || !x->devpath->s_name[0])
        return 0;
    // Only successes are cached, so a failed lookup is repeated on each call. Code that changes
    // devpath or its type must clear the cache, as the two setters do.
    if (x->devpathcache)
        return x->devpathcache;
    const bool create = creation_allowed(x);
    char name[MAX_PATH_CHARS] = "";
    short folder = 0;
    short err = -1;
    if (x->devpathtype == 1) {
        if (!x->pluginvol)
            return 0;
        const short base = relative_base(x);
        if (!base)
            return 0;
        err = path_fromrelativepath(base, x->devpath->s_name, name, &folder, create ? 1 : 0);
    } else if (x->devpathtype == 2) {
        // A relative text names no absolute folder: made from the root it
        // would name the root itself.
        if (relative_text(x->devpath->s_name))
            return 0;
        err = path_frompathname(x->devpath->s_name, &folder, name);
        // A missing absolute folder is made as a path relative to the root. The leading slash is
        // skipped for that, so "/Dev/Synth" is made as "Dev/Synth".
        if (err != 0 && create) {
            short root = 0;
            char rootname[MAX_PATH_CHARS];
            if (path_frompathname("/", &root, rootname) == 0)
                err = path_fromrelativepath(root, x->devpath->s_name + (x->devpath->s_name[0] == '/'), name,
                                            &folder, 1);
        }
    }
    // A name left over means that the text leads to a file and not to a folder.
    if (err != 0 || name[0] || !folder)
        return 0;
    x->devpathcache = folder;
    return folder;
}

void project_set_devpathtype(t_project *x, long type)
{
    if (!project_is_device(x)) {
        x->devpathtype = 0;
        x->autoorganize = x->savedautoorganize;
        project_organize_setup(x, 0);
        object_attr_setdisabled(x, S("devpath"), 1);
        return;
    }
    if (type < 0 || type > 2)
        type = 0;
    if (type == 0) {
        // autoorganize is saved only on the way from off to on and restored only on the way back.
        // Starting at 1, type 1 saves 1 and forces 0; going on to type 2 saves nothing, or the
        // forced 0 would be saved; type 0 then restores 1.
        if (x->devpathtype > 0)
            x->autoorganize = x->savedautoorganize;
        object_attr_setdisabled(x, S("devpath"), 1);
    } else {
        if (x->devpathtype <= 0)
            x->savedautoorganize = x->autoorganize;
        x->autoorganize = 0;
        object_attr_setdisabled(x, S("devpath"), 0);
    }
    x->devpathtype = type;
    // The same text resolves differently under another type, so the folder found before no longer
    // holds.
    x->devpathcache = 0;
    project_organize_setup(x, 0);
}

// Stores the text in the form its type needs: absolute for type 2, relative for type 1. If a
// conversion fails, the text is stored as given; a missing text or a non-device project gets ".".
void project_set_devpath(t_project *x, t_symbol *text, long update)
{
    const bool device = project_is_device(x);
    if (!device) {
        x->devpath = S(".");
    } else if (!text) {
        x->devpath = S(".");
    } else if (!text->s_name[0]) {
        x->devpath = S(".");
    } else if (x->devpathtype == 2) {
        char name[MAX_PATH_CHARS] = "", full[MAX_PATH_CHARS] = "";
        short folder = 0;
        if (relative_text(text->s_name) && x->pluginvol) {
            x->devpath = path_fromrelativepath(relative_base(x), text->s_name, name, &folder, 0) == 0 &&
                                 path_topathname(folder, name, full) == 0
                             ? gensym(full)
                             : text;
        } else {
            x->devpath = path_nameconform(text->s_name, full, pathstyle_default, pathform_database) == 0 && full[0]
                             ? gensym(full)
                             : text;
        }
    } else if (x->devpathtype == 1 && x->pluginvol) {
        char rel[MAX_PATH_CHARS] = "";
        x->devpath = relative_text(text->s_name) || path_torelativepath(relative_base(x), text->s_name, rel) != 0
                         ? text
                         : gensym(rel);
    } else {
        x->devpath = text;
    }
    if (device) {
        x->devpathcache = 0;
        // Cleared first, so that the lookup cannot hand back the folder that belonged to the old
        // text.
        x->projectpath = 0;
        x->projectpath = project_getprojectfolder_impl(x, 1);
    }
    // Without update, the search path and the path cache stay as they were.
    if (update) {
        make_marker(project_get_devpath(x));
        project_searchpath_addself(x);
        project_pathcache_rebuild(x);
    }
}

short project_ensure_devpath_idfile(t_project *x)
{
    const short dev = project_get_devpath(x);
    make_marker(dev);
    return dev;
}

void project_unfreezing(t_project *x, long flag)
{
    // Affects frozen devices only: while set, project_getprojectfolder_impl and
    // project_get_devpath may create folders for them.
    x->unfreezing = flag ? 1 : 0;
}

// Works out where the project folder would be without creating the folder itself. With a
// development path the text is a full path; otherwise it is just "NAME Project" and the result is
// the default folder that would hold it.
short project_getpotentialprojectpathname(t_project *x, char *text)
{
    text[0] = 0;
    if (project_is_device(x) && x->devpathtype > 0 && x->devpath && x->devpath->s_name[0]) {
        const char *t = x->devpath->s_name;
        std::string out;
        if (relative_text(t)) {
            const short base = relative_base(x);
            std::string b = full_path(base);
            if (b.empty())
                return 0;
            if (!std::strncmp(t, "./", 2))
                t += 2;
            // Each "../" removes one component from the base: "/A/B/C" with "../../Dev" goes
            // through "/A/B" to "/A" and gives "/A/Dev". Once no component is left, further ones
            // change nothing.
            while (!std::strncmp(t, "../", 3)) {
                const size_t slash = b.find_last_of('/');
                if (slash != std::string::npos && slash + 1 < b.size())
                    b.resize(slash);
                t += 3;
            }
            out = b + "/" + t;
        } else {
            out = t;
        }
        std::snprintf(text, MAX_PATH_CHARS, "%s", out.c_str());
        short folder = 0;
        char last[MAX_PATH_CHARS];
        return path_frompotentialpathname(text, &folder, last) == 0 ? folder : 0;
    }
    project_getprojectfoldername(x, text);
    return project_get_defaultpath(x);
}

}
