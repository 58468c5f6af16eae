// Where the application is (its name, folder, resources and support
// folder, the boot volume's name) and the start of the path system.
#include "core/path/path_folders.h"
#include "core/path/pathlist.h"
#include "core/path/pathobject.h"

#include "core/object/zovcore_interface.h"
#include "core/path/locatefile.h"
#include "zov/eventcontext.h"
#include "zov/kernel.h"
#include "zov/logging.h"
#include "zov/symbol.h"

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

bool startup_context_active()
{
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
        if (ec->ec_class == EVENTCONTEXT_CLASS_STARTUP)
            return true;
    return false;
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
    return subfolder(s_appfolder, s_appfilename, &a) && subfolder(a, "Contents", &b) && subfolder(b, "Resources", out);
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

    // The folder that holds the executable (also in host mode: the engine
    // is never loaded into another program here).
    platform_fileref exe, folder;
    s_apppath = 0;
    if (platform_files_ref(s_appfile.c_str(), true, &exe) == 0 && platform_files_parent(&exe, &folder) == 0) {
        pathobject_fromref(&s_appfolder, &folder);
        s_apppath = pathobject_genpath_dir(&s_appfolder);
    }
    // The resources folder: the bundle's, else "resources" beside the executable.
    s_have_resources = false;
    if (s_bundle_mode && s_apppath)
        s_have_resources = bundle_resources(&s_resources) || subfolder(s_appfolder, "resources", &s_resources);
    if (s_apppath < 0 && !zovcore_event_getproject(nullptr) && !startup_context_active()) {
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
    gensym("__locatefile_extended_flags__")->s_thing = reinterpret_cast<void *>(locatefile_extended);
    gensym("__path_getsearchpath_forcontext__")->s_thing = reinterpret_cast<void *>(path_getsearchpath_forcontext);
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
    t_pathobject support, res;
    bool found = bundle_resources(&res) && (subfolder(res, "ORV", &support) || subfolder(res, "resources", &support));
    if (!found)
        found = subfolder(s_appfolder, "resources", &support);
    if (!found)
        support = s_appfolder;
    s_supportpath = pathobject_genpath_dir(&support);
    char name[MAX_PATH_CHARS] = "";
    if (pathobject_getname(&support, name) || !name[0])
        std::snprintf(name, sizeof name, "%s", "resources");
    copy_name(s_supportname, name);
    path_buildresources();
}

// Not a standalone: there are no collectives to stand alone with yet.
void path_getapppaths(void)
{
    if (!s_apppath || (s_bundle_mode && path_isroot(s_apppath)))
        return;
    path_build(&path_searchlist, s_apppath, 1);
}

short path_zfd_getapppath(char *name)
{
    if (!name)
        return -1;
    name[0] = 0;
    if (!(zov_target_flags_get() & ZOV_TARGET_ZFD))
        return -1;
    return path_topathname(s_apppath, s_appfilename, name);
}

const char *path_getappname(void) { return s_appname; }
const char *path_getappfilename(void) { return s_appfilename; }

}

const char *path_bootname()
{
    return kBootName;
}
