// Where the application is (its name, folder, resources and support
// folder, the boot volume's name) and the start of the path system.
#include "core/path/paths/path_folders.h"
#include "core/path/paths/pathlist.h"
#include "core/path/paths/pathobject.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "core/path/collectives/xpcoll.h"
#include "core/path/files/locatefile.h"
#include "zov/eventcontext.h"
#include "zov/kernel.h"
#include "zov/logging.h"
#include "zov/platform.h"
#include "zov/symbol.h"

#include "platform/bundle/bundle.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr size_t kNameMax = 512; // names hold up to 511 bytes
char s_appname[kNameMax];
char s_appfilename[kNameMax];
std::string s_appfile; // the executable: there is no application bundle here
// There are no volume names here: the root is always "Disk".
constexpr const char *kBootName = "Disk";
bool s_bundle_mode = true;
t_pathobject s_appfolder;
short s_apppath = 0;
t_pathobject s_resources;
bool s_have_resources = false;
short s_supportpath = 0;
char s_supportname[kNameMax];
short s_pref_resfile = 0;
// Host mode: the application's file name found on disk.
char s_zfd_appfilename[kNameMax];
// The support folder of the engine inside a host program is named by the
// first line of this file, else it is a fixed folder.
constexpr const char *kPluginLocationFile = "/ORVPlugInLibraryLocation.txt";

// The folder record and file name of a path name: a folder is its own
// record (with an empty name) unless it is a package.
bool parse_item(const char *name, t_pathobject *folder, char *file)
{
    file[0] = 0;
    return pathobject_parse(name, folder, file, 0) == 0;
}

// The sub-folder of a folder, when it is one.
bool subfolder(const t_pathobject &parent, const char *name, t_pathobject *out)
{
    return pathobject_subfolder(&parent, name, out) == 0;
}

// The application folder's <file name>/Contents/Resources, if there is one.
bool bundle_resources(t_pathobject *out)
{
    t_pathobject a, b;
    const char *file = (zov_target_flags_get() & ZOV_TARGET_ZFD) ? s_zfd_appfilename : s_appfilename;
    return subfolder(s_appfolder, file, &a) && subfolder(a, "Contents", &b) && subfolder(b, "Resources", out);
}

// A standalone without a bundle: <file name>/Contents/Resources/ORV (or
// resources)/support as far as those folders go; "resources" inside the
// last one reached when the descent stops short. 0 for neither.
short standalone_supportpath()
{
    t_pathobject at = s_appfolder, next;
    bool reached = false;
    for (const char *name : {static_cast<const char *>(s_appfilename), "Contents", "Resources", "ORV", "support"}) {
        if (!subfolder(at, name, &next) && !(std::strcmp(name, "ORV") == 0 && subfolder(at, "resources", &next)))
            break;
        at = next;
        reached = std::strcmp(name, "support") == 0;
    }
    if (!reached && !subfolder(at, "resources", &next))
        return 0;
    return pathobject_genpath_dir(reached ? &at : &next);
}

void copy_name(char *dst, const std::string &src)
{
    std::strncpy(dst, src.c_str(), kNameMax - 1);
    dst[kNameMax - 1] = 0;
}
}

extern "C" {

// There is no application bundle here: the running executable gives both names.
void path_initappname(void)
{
    std::string exe = platform_files_executable();
    std::string base = exe.substr(exe.find_last_of('/') + 1);
    if (base.empty())
        base = program_invocation_short_name ? program_invocation_short_name : "";
    copy_name(s_appname, base);
    copy_name(s_appfilename, base);
    if (!s_appname[0]) {
        zovlogger_log(nullptr, 3, "path_initappname: falling back to \"Zov\"!");
        copy_name(s_appname, "Zov");
        copy_name(s_appfilename, "Zov");
    }
}

void path_getappfileref(void)
{
    s_appfile = platform_files_executable();
}

void path_init(void)
{
    unsigned int flags = zov_target_flags_get();
    s_bundle_mode = !(flags & ZOV_TARGET_PLUGIN);
    gensym("##temppath##")->s_thing = reinterpret_cast<void *>(path_tempfolder);
    gensym("##remotezovpathsync_instance##");
    gensym("<none>");
    s_supportpath = 0;
    s_supportname[0] = 0;
    path_setexistingfile(nullptr, 0);
    path_table_init(1024);

    // The folder that holds the executable; in host mode, the application
    // found on disk.
    platform_fileref exe, folder;
    s_apppath = 0;
    if (flags & ZOV_TARGET_ZFD) {
        path_zfd_apppath(&s_appfolder);
        if (s_appfolder.po_ref.path)
            s_apppath = pathobject_genpath_dir(&s_appfolder);
    } else if (platform_files_ref(s_appfile.c_str(), true, &exe) == 0 && platform_files_parent(&exe, &folder) == 0) {
        pathobject_fromref(&s_appfolder, &folder);
        s_apppath = pathobject_genpath_dir(&s_appfolder);
    }
    // The resources folder: the bundle's, else "resources" beside the executable.
    s_have_resources = false;
    if (s_bundle_mode && s_apppath)
        s_have_resources = bundle_resources(&s_resources) || subfolder(s_appfolder, "resources", &s_resources);
    if (s_apppath < 0 && !zovcore_event_getproject(nullptr) && !path_startup_context_active()) {
        path_freelist(path_defaultlist);
        path_defaultlist = nullptr;
        path_build(&path_defaultlist, s_apppath, 0);
    }
    path_getplugpaths();
    if (flags & ZOV_TARGET_RTAPP)
        path_getapppaths();

    gensym("__pathlist_search__")->s_thing = &path_searchlist;
    gensym("__pathlist_startup__")->s_thing = &path_startuplist;
    gensym("__pathlist_help__")->s_thing = &path_helplist;
    gensym("__pathlist_default__")->s_thing = &path_defaultlist;
    gensym("__pref_resfile__")->s_thing = &s_pref_resfile;
    gensym("__locatefile_extended_flags__")->s_thing = reinterpret_cast<void *>(locatefile_extended_flags);
    gensym("__path_getsearchpath_forcontext__")->s_thing = reinterpret_cast<void *>(path_getsearchpath_forcontext);
}

long path_zfd_appl_iszov(const char *pathname)
{
    char boot[MAX_PATH_CHARS];
    if (!pathname || path_nameconform(pathname, boot, pathstyle_native, pathform_boot))
        return 0;
    platform_bundle *b = platform_bundle_create(boot);
    long is = platform_bundle_is_application(b) ? 1 : 0;
    platform_bundle_release(b);
    return is;
}

short path_getpluginlibpath(short *path)
{
    t_pathobject folder;
    char file[MAX_PATH_CHARS];
    bool found = false;
    if (FILE *f = std::fopen(kPluginLocationFile, "r")) {
        char line[kNameMax] = "";
        if (std::fgets(line, sizeof line, f)) {
            line[std::strcspn(line, "\r\n")] = 0;
            found = line[0] && parse_item(line, &folder, file);
        }
        std::fclose(f);
    }
    if (!found) {
        const char *fixed = (zov_target_flags_get() & ZOV_TARGET_ZFD) ? "/Library/Application Support/ORV Wires Support"
                                                                      : "/Library/Application Support/ORV Plug-In Support";
        found = parse_item(fixed, &folder, file);
    }
    if (!found)
        return -1;
    short id = pathobject_genpath_dir(&folder);
    if (file[0] && path_getpath(id, file, &id))
        return -1;
    if (path)
        *path = id;
    return id ? 0 : -1;
}

// The application on disk seen from the bundle whose code runs: that bundle
// itself, else the first folder upward that is the application or holds it.
void path_zfd_apppath(t_pathobject *out)
{
    std::memset(out, 0, sizeof *out);
    s_zfd_appfilename[0] = 0;
    platform_bundle *running = GetCurrentlyExecutingBundle();
    std::string start = running ? running->folder : platform_files_executable();
    if (running && platform_bundle_is_application(running)) {
        platform_fileref item, parent;
        if (platform_files_ref(start.c_str(), true, &item) == 0 && platform_files_parent(&item, &parent) == 0) {
            pathobject_fromref(out, &parent);
            copy_name(s_zfd_appfilename, start.substr(start.find_last_of('/') + 1));
        }
        return;
    }
    t_pathobject folder;
    char file[MAX_PATH_CHARS];
    short id = parse_item(start.c_str(), &folder, file) ? pathobject_genpath_dir(&folder) : path_getdefault();
    constexpr uint32_t kApplication = path_fourcc("APPL");
    while (id) {
        char name[MAX_PATH_CHARS] = "";
        short parent = 0;
        if (path_getname(id, name, &parent) || !name[0] || !parent || parent == id)
            break;
        uint32_t type = 0;
        char item[MAX_PATH_CHARS];
        if (getfiletype(name, parent, &type) == 0 && type == kApplication && path_topathname(parent, name, item) == 0 &&
            path_zfd_appl_iszov(item)) {
            path_indexlookup(parent, out);
            copy_name(s_zfd_appfilename, name);
            return;
        }
        if (t_folderstate *s = path_openfolder(id)) {
            while (path_foldernextfile(s, &type, name, 0)) {
                if (type == kApplication && path_topathname(id, name, item) == 0 && path_zfd_appl_iszov(item)) {
                    path_closefolder(s);
                    path_indexlookup(id, out);
                    copy_name(s_zfd_appfilename, name);
                    return;
                }
            }
            path_closefolder(s);
        }
        id = parent;
    }
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO,
                  "Could not locate the Zov executable. The Zov installation is probably broken.\n");
}

// The boot volume's name is fixed.
void path_getboot(void)
{
}

short path_getapppath(void)
{
    return s_apppath;
}

short path_resourcespath(void)
{
    if (!s_have_resources)
        return 0;
    return pathobject_genpath_dir(&s_resources);
}

short path_getsupportpath(void)
{
    return s_supportpath;
}

// The support folder: <file name>/Contents/Resources/ORV (or resources)
// in the application folder, else "resources" there, else the folder itself.
void path_getplugpaths(void)
{
    if (!s_apppath)
        return;
    bool host = zov_target_flags_get() & ZOV_TARGET_ZFD;
    t_pathobject support, res;
    bool found = bundle_resources(&res) && (subfolder(res, "ORV", &support) || subfolder(res, "resources", &support));
    if (!found)
        found = subfolder(s_appfolder, "resources", &support);
    if (!found && host && path_getpluginlibpath(nullptr))
        return; // no support folder: the support step is left out
    if (!found)
        support = s_appfolder;
    s_supportpath = pathobject_genpath_dir(&support);
    char name[MAX_PATH_CHARS] = "";
    if (pathobject_getname(&support, name) || !name[0])
        std::snprintf(name, sizeof name, "%s", "resources");
    copy_name(s_supportname, name);
    path_buildresources();
}

// A standalone finds its files in its own resources, not among the
// sub-folders of the folder it was copied into.
void path_getapppaths(void)
{
    if (!s_apppath)
        return;
    bool standalone = xpcoll_isstandalone() != 0;
    if (!(s_bundle_mode && path_isroot(s_apppath)))
        path_build(&path_searchlist, s_apppath, standalone ? 0 : 1);
    if (!standalone)
        return;
    short support = s_bundle_mode ? path_resourcespath() : standalone_supportpath();
    if (!support)
        return;
    path_build(&path_searchlist, support, 1);
    path_build(&path_supportlist, support, 1);
}

short path_zfd_getapppath(char *name)
{
    if (!name)
        return -1;
    name[0] = 0;
    if (!(zov_target_flags_get() & ZOV_TARGET_ZFD) || !s_zfd_appfilename[0])
        return -1;
    return path_topathname(s_apppath, s_zfd_appfilename, name);
}

const char *path_getappname(void) { return s_appname; }
const char *path_getappfilename(void) { return s_appfilename; }

}

bool path_startup_context_active()
{
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
        if (ec->ec_class == EVENTCONTEXT_CLASS_STARTUP)
            return true;
    return false;
}

const char *path_bootname()
{
    return kBootName;
}
