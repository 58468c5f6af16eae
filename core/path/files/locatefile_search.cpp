// The core file search: a name given as a path, the open collectives, the
// support folders in collective-exclusive mode, the loading patcher's folder
// and the default folder, then the search-path cache or the search list.
// Each list is tried with the plain name in every folder before the name
// is completed with the suffixes of the wanted types.
#include "core/path/files/locatefile.h"

#include "core/object/interfaces/xpcoll_interface.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/path/files/fileformat.h"
#include "core/path/paths/path_folders.h"
#include "core/path/paths/pathcache.h"
#include "core/path/paths/pathobject.h"
#include "core/path/files/suffix_completion.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstring>
#include <string>

namespace {

long s_slowbutcomplete = 0;

bool wanted(uint32_t type, const uint32_t *types, short count)
{
    if (count <= 0 || !types)
        return true;
    for (short i = 0; i < count; ++i)
        if (types[i] == type)
            return true;
    return false;
}

void copy_name(char *dst, const char *src)
{
    size_t n = std::strlen(src);
    if (n >= MAX_PATH_CHARS)
        n = MAX_PATH_CHARS - 1;
    std::memmove(dst, src, n);
    dst[n] = 0;
}

bool has_separator(const char *name)
{
    return std::strpbrk(name, "/:\\") != nullptr;
}

bool is_relative(const char *name)
{
    return name[0] == ':' || (name[0] == '.' && (name[1] == '/' || name[1] == '\\'));
}

bool default_list_may_change()
{
    return !zovcore_event_getproject(nullptr) && !path_startup_context_active();
}

void default_list_set(short path)
{
    path_freelist(path_defaultlist);
    path_defaultlist = nullptr;
    path_build(&path_defaultlist, path, 0);
}

// The folder of the patcher on whose behalf the search runs: the top
// patcher of the innermost event context that has one.
short patcher_folder()
{
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous) {
        t_object *top = ec->ec_object ? object_top_patcher(ec->ec_object) : nullptr;
        if (top)
            return static_cast<short>(object_attr_getlong(top, gensym("vol")));
    }
    return 0;
}

// Plain name in every folder of the list, then completion over it.
bool search_list(t_pathlink *list, char *name, short *vol, uint32_t *type, const uint32_t *types, short count)
{
    if (path_searchfilelist(list, name, vol, type, types, 0, count, 1) == 0)
        return true;
    return count > 0 && path_pathlistextendedsearch(list, name, vol, type, types, count) == 0;
}

// A hit the collectives marked as low priority: the answer when nothing
// later is found.
struct low_hit {
    bool recorded = false;
    short vol = 0;
    uint32_t type = 0;
    std::string name;
};

// The volume of the collective a frozen device of the project was made
// from, else 0.
short project_frozen_volume(t_object *project)
{
    t_object *collective = nullptr;
    if (!object_method(project, gensym("isfrozendevice"), &collective) || !collective)
        return 0;
    return interface_xpcoll_getvol(reinterpret_cast<t_xpcoll *>(collective));
}

// The volume of the collective the project's device has open, else 0.
short project_device_volume(t_object *project)
{
    long flag = 0;
    auto *device = static_cast<t_object *>(object_method(project, gensym("getdevice"), &flag));
    t_object *collective = device ? object_attr_getobj(device, gensym("openfile_xpcoll")) : nullptr;
    return collective ? interface_xpcoll_getvol(reinterpret_cast<t_xpcoll *>(collective)) : 0;
}

// The description of a disk item: its type (a package's own, "fold" for a
// folder, else its suffix's) and whether it is an alias.
bool describe(const char *name, short path, uint32_t *type, bool *alias)
{
    t_fileinfo info{};
    if (!name || !*name || path_extendedfileinfo(name, path, &info, nullptr, 0, 1))
        return false;
    *type = info.type;
    *alias = info.flags & FILEINFO_ALIAS;
    return true;
}

} // namespace

extern "C" {

void locatefile_setslowbutcomplete(long on)
{
    s_slowbutcomplete = on != 0;
}

long locatefile_getslowbutcomplete(void)
{
    return s_slowbutcomplete;
}

short path_findfile(char *name, short path, short *outsub, uint32_t *outtype, const uint32_t *typelist,
                    uint32_t creator, short numtypes, short resolve)
{
    if (!name || !*name)
        return -1;
    if (path > 0) {
        short vol = path;
        uint32_t type = 0;
        if (interface_xpcoll_filesearch(name, path, &vol, &type, typelist, numtypes, nullptr))
            return -1;
        if (outsub)
            *outsub = vol;
        if (outtype)
            *outtype = type;
        return 0;
    }
    uint32_t type = 0;
    bool alias = false;
    if (!describe(name, path, &type, &alias))
        return -1;
    char target[MAX_PATH_CHARS];
    copy_name(target, name);
    short sub = 0;
    if (alias) {
        // Only a target that passes changes the caller's name and folder.
        bool chained = false;
        if (!resolve || path_resolvefile_pack(target, path, &sub, true) || !describe(target, sub, &type, &chained))
            return -1;
    }
    if (creator != 0)
        return -1; // this platform keeps no creator codes
    if (numtypes > 0 && !wanted(type, typelist, numtypes))
        return -1;
    if (alias)
        copy_name(name, target);
    if (outsub)
        *outsub = sub;
    if (outtype)
        *outtype = type;
    return 0;
}

short path_searchfilelist(t_pathlink *list, char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist,
                          uint32_t creator, short numtypes, short resolve)
{
    for (t_pathlink *l = list; l; l = l->l_next) {
        short sub = 0;
        uint32_t type = 0;
        if (path_findfile(name, l->l_path, &sub, &type, typelist, creator, numtypes, resolve) == 0) {
            if (outvol)
                *outvol = resolve && sub ? sub : l->l_path;
            if (outtype)
                *outtype = type;
            return 0;
        }
    }
    return 1;
}

short path_pathlistextendedsearch(t_pathlink *list, char *name, short *outvol, uint32_t *outtype,
                                  const uint32_t *typelist, short numtypes)
{
    bool hit = each_completion(name, typelist, numtypes, [&](char *candidate) {
        for (t_pathlink *l = list; l; l = l->l_next) {
            short sub = 0;
            uint32_t type = 0;
            if (path_findfile(candidate, l->l_path, &sub, &type, nullptr, 0, 0, 1) == 0) {
                copy_name(name, candidate);
                if (outvol)
                    *outvol = sub ? sub : l->l_path;
                if (outtype)
                    *outtype = type;
                return true;
            }
        }
        return false;
    });
    return hit ? 0 : -1;
}

short locatefile_extended_flags_internal_xpcoll(char *name, short *outvol, uint32_t *outtype,
                                                const uint32_t *typelist, short numtypes, short *lowpriority)
{
    if (lowpriority)
        *lowpriority = 0;
    t_object *project = zovcore_event_getproject(nullptr);
    if (!project)
        return interface_xpcoll_filesearch(name, 0, outvol, outtype, typelist, numtypes, lowpriority) ? -1 : 0;
    // A project sees only its device's collectives: the frozen one first.
    short frozen = project_frozen_volume(project);
    short device = project_device_volume(project);
    for (short vol : {frozen, device})
        if (vol > 0 && interface_xpcoll_filesearch(name, vol, outvol, outtype, typelist, numtypes, lowpriority) == 0)
            return 0;
    return -1;
}

short path_xpcollextendedsearch(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist,
                                short numtypes, short *lowpriority)
{
    bool hit = each_completion(name, typelist, numtypes, [&](char *candidate) {
        if (locatefile_extended_flags_internal_xpcoll(candidate, outvol, outtype, typelist, numtypes, lowpriority))
            return false;
        copy_name(name, candidate);
        return true;
    });
    return hit ? 0 : -1;
}

short locatefile_extended_flags_internal(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist,
                                         short numtypes, long flags)
{
    if (!name || !*name || !outvol || !outtype)
        return 1;
    char original[MAX_PATH_CHARS];
    copy_name(original, name);
    short vol = 0;
    uint32_t type = 0;
    auto found = [&] {
        *outvol = vol;
        *outtype = type;
        return short(0);
    };

    if (is_relative(name) || has_separator(name)) {
        char shortened[MAX_PATH_CHARS] = "";
        short sub = 0;
        if (path_frompathname(name, &vol, shortened) == 0) {
            // Resolved: a folder gives its own id and an empty name.
            if (!shortened[0])
                type = FILETYPE_FOLDER;
            if (!shortened[0] || path_findfile(shortened, vol, &sub, &type, nullptr, 0, 0, 1) == 0) {
                if (sub)
                    vol = sub;
                copy_name(name, shortened);
                if (wanted(type, typelist, numtypes))
                    return found();
            }
        }
    }
    if (has_separator(name) && !is_relative(name))
        return 1;

    // The name the rest of the search looks for: a path name found with an
    // unwanted type has become the file's own name.
    char working[MAX_PATH_CHARS];
    copy_name(working, name);
    bool exclusive_mode = (flags & LOCATEFILE_COLLECTIVES_AND_SUPPORT) || g_collective_exclusive;
    low_hit low;
    auto note_collective = [&](short lowpriority) {
        if (!lowpriority)
            return true;
        if (!low.recorded)
            low = {true, vol, type, name};
        copy_name(name, working);
        return false;
    };
    if (!(flags & LOCATEFILE_NO_COLLECTIVES)) {
        short lowpriority = 0;
        if (locatefile_extended_flags_internal_xpcoll(name, &vol, &type, typelist, numtypes, &lowpriority) == 0 &&
            note_collective(lowpriority))
            return found();
        if (numtypes != 0 && path_xpcollextendedsearch(name, &vol, &type, typelist, numtypes, &lowpriority) == 0 &&
            note_collective(lowpriority))
            return found();
    }
    auto answer_low = [&] {
        copy_name(name, low.name.c_str());
        vol = low.vol;
        type = low.type;
        return found();
    };

    if (exclusive_mode) {
        if (low.recorded)
            return answer_low();
        if (path_supportlist && search_list(path_supportlist, name, &vol, &type, typelist, numtypes))
            return found();
        object_error(nullptr, "%s: no such file in collective", original);
        copy_name(name, original);
        return 1;
    }

    if (!(flags & LOCATEFILE_NO_PATCHER_FOLDER)) {
        short first = path_defaultlist ? path_defaultlist->l_path : 0;
        short folder = patcher_folder();
        if (folder != 0 && folder != first) {
            if (folder < 0 && default_list_may_change())
                default_list_set(folder);
            bool hit = search_list(path_defaultlist, name, &vol, &type, typelist, numtypes);
            if (first < 0 && default_list_may_change())
                default_list_set(first);
            if (hit)
                return found();
        }
        if (search_list(path_defaultlist, name, &vol, &type, typelist, numtypes))
            return found();
    }

    auto *cache = static_cast<t_pathcache_fast *>(path_getcache());
    if (cache && pathcache_fast_locatefile(cache, name, &vol, &type, typelist, numtypes) == 0)
        return found();
    if ((!cache || s_slowbutcomplete) && search_list(path_searchlist, name, &vol, &type, typelist, numtypes))
        return found();

    if (low.recorded)
        return answer_low();
    copy_name(name, original);
    return 1;
}

short path_locatefile_defaultsearchpath(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist,
                                        short numtypes)
{
    return name && search_list(path_defaultlist, name, outvol, outtype, typelist, numtypes) ? 0 : -1;
}

}
