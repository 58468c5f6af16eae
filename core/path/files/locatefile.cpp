// The entry operations of file location: the collective being loaded and
// the current project before the core search, and the older lookups of the
// object interface that walk the default and search lists themselves.
#include "core/path/files/locatefile.h"

#include "core/object/interfaces/project_interface.h"
#include "core/object/interfaces/xpcoll_interface.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/path/files/fileformat.h"
#include "core/path/paths/pathobject.h"
#include "zov/charset.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kTypeOldBinary = path_fourcc("zovb");
constexpr uint32_t kTypeText = path_fourcc("TEXT");

// In place, within the 2,048-byte buffer.
void precompose(char *name)
{
    char *out = nullptr;
    long size = 0;
    if (zovstring_conform(name, static_cast<long>(std::strlen(name)), &out, &size) && out) {
        // The limit is the buffer's size, not the name's length, so callers of the extended
        // lookups must pass a MAX_PATH_CHARS buffer even for a short name.
        std::snprintf(name, MAX_PATH_CHARS, "%s", out);
        sysmem_freeptr(out);
    }
}

// The current project decides alone where its files are.
short project_locatefile(t_object *project, char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist,
                         short numtypes, long flags)
{
    return interface_project_object_locatefile(project, name, outvol, outtype, typelist, numtypes, flags) == 0 ? 0
                                                                                                             : -1;
}

// True for :a, ./a and .\a. It is false for ../a, though has_separator catches that one in both
// callers.
bool is_relative(const char *name)
{
    return name[0] == ':' || (name[0] == '.' && (name[1] == '/' || name[1] == '\\'));
}

bool has_separator(const char *name)
{
    return std::strpbrk(name, "/:\\") != nullptr;
}

// The folders the current event puts before the default and search lists
// (the temporary folder of the collective being loaded, the current
// project's folders), chained as a list.
class context_folders {
public:
    context_folders()
    {
        short *paths = nullptr;
        short count = 0;
        path_getsearchpath_forcontext(&count, &paths);
        // Sized once before linking, because l_next points into the vector and growth would move
        // the links. A negative count gives an empty list.
        links_.resize(static_cast<size_t>(count > 0 ? count : 0));
        for (size_t i = 0; i < links_.size(); ++i) {
            links_[i].l_path = paths[i];
            links_[i].l_next = i + 1 < links_.size() ? &links_[i + 1] : nullptr;
        }
        if (paths)
            sysmem_freeptr(paths);
    }
    // The links belong to this object, so it has to stay in scope while the list is walked.
    t_pathlink *list() { return links_.empty() ? nullptr : links_.data(); }

private:
    std::vector<t_pathlink> links_;
};

bool describe_plain(const char *name, short path, const uint32_t *types, short count, t_fileinfo *info)
{
    return path_extendedfileinfo(name, path, info, types, count, 1) == 0 && !(info->flags & FILEINFO_ALIAS);
}

} // namespace

extern "C" {

// The name may be rewritten in place. 0 means found; a failure is 1 for missing arguments, -1 from
// a project, otherwise what the core search returned, so test for nonzero.
short locatefile_extended(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist, short numtypes)
{
    if (!name || !*name || !outvol || !outtype)
        return 1;
    precompose(name);
    zovcore_interface *app = zovcore_get_interface();
    if (app->event_locatefile_collectiveload(name, outvol, outtype, typelist, numtypes) == 0)
        return 0;
    if (t_object *project = zovcore_event_getproject(nullptr))
        return project_locatefile(project, name, outvol, outtype, typelist, numtypes, 0) == 0 ? 0 : -1;
    return locatefile_extended_flags_internal(name, outvol, outtype, typelist, numtypes, 0);
}

short locatefile_extended_flags(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist,
                                short numtypes, long flags)
{
    if (!name || !*name || !outvol || !outtype)
        return 1;
    precompose(name);
    // The project is passed over when g_collective_exclusive or the
    // LOCATEFILE_COLLECTIVES_AND_SUPPORT flag is set. Unlike in locatefile_extended, the
    // collective being loaded isn't tried first.
    if (!g_collective_exclusive && !(flags & LOCATEFILE_COLLECTIVES_AND_SUPPORT))
        if (t_object *project = zovcore_event_getproject(nullptr))
            return project_locatefile(project, name, outvol, outtype, typelist, numtypes, flags) == 0 ? 0 : -1;
    return locatefile_extended_flags_internal(name, outvol, outtype, typelist, numtypes, flags);
}

// The first folder in list order that holds the file as old binary or text wins. Positive paths
// are searched through the collective interface, 0 and negative ones through describe_plain, which
// turns aliases down.
short path_searchzovfile(t_pathlink *list, const char *name, short *outvol, short *binflag)
{
    const uint32_t types[] = {kTypeOldBinary, kTypeText};
    for (t_pathlink *l = list; l; l = l->l_next) {
        uint32_t type = 0;
        if (l->l_path > 0) {
            char buf[MAX_PATH_CHARS];
            std::snprintf(buf, sizeof buf, "%s", name);
            short vol = 0;
            if (interface_xpcoll_filesearch(buf, l->l_path, &vol, &type, types, 2, nullptr))
                continue;
        } else {
            t_fileinfo info{};
            if (!describe_plain(name, l->l_path, types, 2, &info) ||
                (info.type != kTypeOldBinary && info.type != kTypeText))
                continue;
            type = info.type;
        }
        if (outvol)
            *outvol = l->l_path;
        if (binflag)
            *binflag = type == kTypeOldBinary;
        return 0;
    }
    return 1;
}

// The order is collective, context folders, default list, search list. A collective hit is taken
// whatever its type, so binflag 0 may then mean any type but the old binary one; the folder lists
// give only old binary or text.
short locatefile(char *name, short *outvol, short *binflag)
{
    if (!name || !*name)
        return 1;
    short vol = 0;
    uint32_t type = 0;
    if (interface_xpcoll_filesearch(name, 0, &vol, &type, nullptr, 0, nullptr) == 0) {
        if (outvol)
            *outvol = vol;
        if (binflag)
            *binflag = type == kTypeOldBinary;
        return 0;
    }
    if (g_collective_exclusive) {
        object_error(nullptr, "%s: can't find in collective", name);
        return 1;
    }
    context_folders context;
    for (t_pathlink *list : {context.list(), path_defaultlist, path_searchlist})
        if (path_searchzovfile(list, name, outvol, binflag) == 0)
            return 0;
    return 1;
}

short locatefiletype(char *name, short *outvol, uint32_t filetype, uint32_t creator)
{
    if (!name || !*name)
        return 1;
    short vol = 0, flagged = 0;
    uint32_t type = 0;
    bool hit = interface_xpcoll_filesearch(name, 0, &vol, &type, filetype ? &filetype : nullptr, filetype ? 1 : 0,
                                           &flagged) == 0;
    // A flagged hit is provisional. Say it lies in 5: *outvol becomes 5 and the folders are still
    // walked. A match in -2 overwrites it with -2; with no match the function returns 0 and 5
    // stands. It is stored now because the walk reuses vol.
    if (hit && outvol)
        *outvol = vol;
    if (hit && !flagged)
        return 0;
    if (g_collective_exclusive)
        return hit ? 0 : 1;
    context_folders context;
    for (t_pathlink *list : {context.list(), path_defaultlist, path_searchlist}) {
        for (t_pathlink *l = list; l; l = l->l_next) {
            if (l->l_path > 0) {
                char buf[MAX_PATH_CHARS];
                std::snprintf(buf, sizeof buf, "%s", name);
                if (interface_xpcoll_filesearch(buf, l->l_path, &vol, &type, filetype ? &filetype : nullptr,
                                                filetype ? 1 : 0, nullptr))
                    continue;
            } else {
                t_fileinfo info{};
                // A filetype or creator of 0 accepts anything. The creator is compared only here,
                // not for collective paths.
                if (!describe_plain(name, l->l_path, nullptr, 0, &info) || (creator && info.creator != creator) ||
                    (filetype && info.type != filetype))
                    continue;
            }
            if (outvol)
                *outvol = l->l_path;
            return 0;
        }
    }
    return hit ? 0 : 1;
}

// outname must hold MAX_PATH_CHARS. For ./media/a.wav the given place is tried first; if that
// fails, a.wav alone is searched for in the lists.
short locateanyfile(const char *name, char *outname, short *outvol)
{
    if (!name || !*name || !outname)
        return 1;
    std::snprintf(outname, MAX_PATH_CHARS, "%s", name);
    if (is_relative(name) || has_separator(name)) {
        short vol = 0;
        char file[MAX_PATH_CHARS] = "";
        // An empty file means that the name led to a folder, which doesn't count as a hit.
        if (path_frompathname(name, &vol, file) == 0 && file[0] && path_resolvefile_pack(file, vol, &vol, true) == 0) {
            std::snprintf(outname, MAX_PATH_CHARS, "%s", file);
            if (outvol)
                *outvol = vol;
            return 0;
        }
        path_lastname(name, outname);
    }
    context_folders context;
    for (t_pathlink *list : {context.list(), path_defaultlist, path_searchlist}) {
        for (t_pathlink *l = list; l; l = l->l_next) {
            short sub = 0;
            if (path_findfile(outname, l->l_path, &sub, nullptr, nullptr, 0, 0, 1) == 0) {
                if (outvol)
                    *outvol = sub ? sub : l->l_path;
                return 0;
            }
        }
    }
    return 1;
}

// Only names with a path in them are taken, and no list is walked. On success name is cut down to
// its file part and *outvol holds its folder.
short path_searchpathname(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist, uint32_t creator,
                          short numtypes)
{
    if (!name || !(is_relative(name) || has_separator(name)))
        return -1;
    short vol = 0;
    char file[MAX_PATH_CHARS] = "";
    if (path_frompathname(name, &vol, file) || (file[0] && path_resolvefile_pack(file, vol, &vol, true)))
        return -1;
    // Both outputs are written before the creator and type tests, so on a late failure they have
    // already changed; go by the return value.
    if (outvol)
        *outvol = vol;
    std::strcpy(name, file);
    t_fileinfo info{};
    // A folder gets its type here and keeps creator 0, so any nonzero creator turns it down.
    if (!file[0]) {
        info.type = FILETYPE_FOLDER;
    } else if (short err = path_extendedfileinfo(file, vol, &info, nullptr, 0, 1)) {
        return err;
    }
    if (creator && info.creator != creator)
        return -1;
    if (numtypes > 0 && typelist) {
        bool listed = false;
        for (short i = 0; i < numtypes; ++i)
            listed = listed || typelist[i] == info.type;
        if (!listed)
            return -1;
    }
    if (outtype)
        *outtype = info.type;
    return 0;
}

// Walks only the default and search lists, without the context folders or a search of the whole
// collective. *outvol and *outtype are left alone on a miss.
short locatefilelist(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist, short numtypes)
{
    if (!name || !*name)
        return 1;
    for (t_pathlink *list : {path_defaultlist, path_searchlist}) {
        for (t_pathlink *l = list; l; l = l->l_next) {
            uint32_t type = 0;
            if (l->l_path > 0) {
                short vol = 0;
                if (interface_xpcoll_filesearch(name, l->l_path, &vol, &type, typelist, numtypes, nullptr))
                    continue;
            } else {
                t_fileinfo info{};
                if (!describe_plain(name, l->l_path, nullptr, 0, &info))
                    continue;
                type = info.type;
                bool listed = numtypes <= 0 || !typelist;
                for (short i = 0; !listed && i < numtypes; ++i)
                    listed = typelist[i] == type;
                if (!listed)
                    continue;
            }
            if (outvol)
                *outvol = l->l_path;
            if (outtype)
                *outtype = type;
            return 0;
        }
    }
    return 1;
}

// Returns the folder where the file is now found if that or the name differs, else 0. For a.txt in
// -3: found in -5 gives -5, found in -3 gives 0, and so does not being found.
short updatepath_pathhaschanged(const char *name, short path)
{
    if (!name)
        return 0;
    char buf[MAX_PATH_CHARS];
    std::snprintf(buf, MAX_FILENAME_CHARS, "%s", name);
    char given[MAX_PATH_CHARS];
    // The search may rewrite buf, so a copy is kept. Comparing with it rather than with name keeps
    // the cut to MAX_FILENAME_CHARS from counting as a change.
    std::strcpy(given, buf);
    short vol = 0;
    uint32_t type = 0;
    if (locatefile_extended_flags(buf, &vol, &type, nullptr, 0, LOCATEFILE_NO_COLLECTIVES))
        return 0;
    return std::strcmp(buf, given) != 0 || vol != path ? vol : 0;
}

// Walks a list through the caller's own variable. With folders -2 and -5, a start of 0 gives -2,
// then -5, then a return of -1 with *path still -5.
short path_getnext(t_pathlink *list, short *path)
{
    if (!path)
        return -1;
    if (*path == 0) {
        if (!list)
            return -1;
        *path = list->l_path;
        return 0;
    }
    // The place is found by value, so path numbers in the list must differ and none may be 0.
    for (t_pathlink *l = list; l; l = l->l_next) {
        if (l->l_path == *path) {
            if (!l->l_next)
                return -1;
            *path = l->l_next->l_path;
            return 0;
        }
    }
    return -1;
}

}
