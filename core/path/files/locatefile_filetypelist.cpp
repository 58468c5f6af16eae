// Searches driven by a list of types and suffixes, and the absolute path
// of a file found by name.
#include "core/path/files/locatefile.h"

#include "core/path/files/fileformat.h"
#include "core/path/paths/pathobject.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>

namespace {

// Finds a file by name against a list of types and suffixes, and can turn the hit into an absolute
// path. The shared search tries the listed types first, then the plain name with any type, then
// the name with each listed suffix added. One result record carries the name, volume and matching
// entry through these steps, and callers get its contents only after a hit.
struct search_result {
    char name[MAX_PATH_CHARS];
    short vol = 0;
    t_filetype entry{};
};

// Searches without a type filter and lets the list judge what was found by name and type. If the
// match reports no index, it stays -1 and r.entry is left as it was.
bool search_matching(const char *name, const t_filetypelist *list, search_result &r)
{
    std::snprintf(r.name, sizeof r.name, "%s", name);
    uint32_t type = 0;
    if (locatefile_extended(r.name, &r.vol, &type, nullptr, 0))
        return false;
    long index = -1;
    if (!filetypelist_file_matches(list, r.name, type, &index))
        return false;
    if (index >= 0)
        r.entry = list->ftl_entries[index];
    return true;
}

bool locate_by_list(const char *name, bool want_vol, const t_filetypelist *list, search_result &r)
{
    t_types_and_suffixes *ts = nullptr;
    if (!filetypelist_to_types_and_suffixes(list, &ts))
        return false;
    bool hit = false;
    std::snprintf(r.name, sizeof r.name, "%s", name);
    uint32_t type = 0;
    // A folder comes back as an empty name with its own id as the volume, so such a hit is of use
    // only to a caller that takes the volume.
    if (locatefile_extended(r.name, &r.vol, &type, ts->ts_types, static_cast<short>(ts->ts_numtypes)) == 0 &&
        (r.name[0] || want_vol)) {
        hit = !list || list->ftl_count == 0 || fileformat_filetypelist_containsfiletype(r.name, &r.entry, list);
    }
    if (!hit && ts->ts_numsuffixes > 0) {
        // With no listed types the first search was already unfiltered, and repeating it would
        // gain nothing.
        if (ts->ts_numtypes > 0)
            hit = search_matching(name, list, r);
        if (!hit) {
            char folder[MAX_PATH_CHARS] = "", file[MAX_PATH_CHARS] = "";
            path_splitnames(name, folder, file);
            const char *part = file[0] ? file : folder;
            // Only this part is checked for a dot: with the suffix .txt, foo is tried as foo.txt,
            // while foo.bar is never extended. A candidate too long for the buffer is skipped, not
            // cut.
            for (int64_t i = 0; !std::strchr(part, '.') && !hit && i < ts->ts_numsuffixes; ++i) {
                char candidate[MAX_PATH_CHARS];
                if (std::snprintf(candidate, sizeof candidate, "%s%s", name, ts->ts_suffixes[i]->s_name) <
                    static_cast<int>(sizeof candidate))
                    hit = search_matching(candidate, list, r);
            }
        }
    }
    types_and_suffixes_free(ts);
    return hit;
}

} // namespace

extern "C" {

short path_locatefile_filetypelist(char *name, short *outvol, t_filetype *outentry, const t_filetypelist *list)
{
    if (!name)
        return -1;
    search_result r;
    if (!locate_by_list(name, outvol != nullptr, list, r)) {
        // A miss empties the caller's name, so a caller that wants to try again must keep its own
        // copy.
        name[0] = 0;
        if (outvol)
            *outvol = 0;
        return -1;
    }
    // The found name can be longer than the one given, so the caller's buffer must hold
    // MAX_PATH_CHARS.
    std::strcpy(name, r.name);
    if (outvol)
        *outvol = r.vol;
    if (outentry)
        *outentry = r.entry;
    return 0;
}

short path_absolutepath_filetypelist(char *out, const char *name, const t_filetypelist *list)
{
    if (!out)
        return -1;
    out[0] = 0;
    if (!name || !*name)
        return -1;
    char found[MAX_PATH_CHARS];
    std::snprintf(found, sizeof found, "%s", name);
    short vol = 0;
    bool hit = path_locatefile_filetypelist(found, &vol, nullptr, list) == 0;
    if (!hit) {
        std::snprintf(found, sizeof found, "%s", name);
        hit = nameinpath(found, &vol) == 0;
    }
    if (hit) {
        if (path_topathname(vol, found, out) == 0)
            return 0;
        out[0] = 0;
        return -1;
    }
    // A name that neither search finds may still be a path to an existing item. From here 1 means
    // that the name could not be parsed or conformed, and -1 that the item is missing or its type
    // is not in the list.
    t_pathobject po;
    char file[MAX_PATH_CHARS] = "";
    if (pathobject_parse(name, &po, file, 0))
        return 1;
    char converted[MAX_PATH_CHARS];
    if (path_nameconform(name, converted, pathstyle_default, pathform_absolute))
        return 1;
    if (pathobject_parse(converted, &po, file, 0))
        return -1;
    short folder = pathobject_genpath_dir(&po);
    t_fileinfo info{};
    if (!folder || (file[0] && path_extendedfileinfo(file, folder, &info, nullptr, 0, 1)))
        return -1;
    if (!filetypelist_file_matches(list, file, info.type, nullptr))
        return -1;
    std::snprintf(out, MAX_PATH_CHARS, "%s", converted);
    return 0;
}

short path_absolutepath(t_symbol **out, t_symbol *name, const uint32_t *typelist, short numtypes)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!name)
        return -1;
    t_filetypelist *list = filetypelist_from_types(typelist, numtypes);
    char path[MAX_PATH_CHARS];
    short err = path_absolutepath_filetypelist(path, name->s_name, list);
    // The list is needed only for the search, so it is freed before the error check and both ways
    // out are covered.
    sysmem_freeptr(list);
    if (err)
        return err;
    *out = gensym(path);
    return 0;
}

}
