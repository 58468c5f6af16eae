// Files asked for by a project's patchers: the project's items, its folders
// and search path first, then the global search, then the default folder;
// misses are remembered during one item opening. Also the project of the
// current event and the package folders inside a project.
#include "projects/project/project_record.h"

#include "core/object/interfaces/xpcoll_interface.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/path/files/fileformat.h"
#include "core/path/files/locatefile.h"
#include "core/path/files/suffix_completion.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/jpatcher_api.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/common_symbols.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/xpcoll.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Added to the caller's flags in every search made through global_search, so no lookup here can
// drop it.
constexpr long k_no_patcher_folder = LOCATEFILE_NO_PATCHER_FOLDER;

// Full searches for objects and default folders tested (for benchmarks).
long s_full_searches = 0;
long s_default_tests = 0;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A null type means the caller doesn't want the type. A file whose type can't be told, or that
// fileformat_filetype rejects for the wanted types, is reported as type 0, but it still counts as
// found.
void type_file(const char *name, short path, uint32_t *type, const uint32_t *types, short count)
{
    if (!type)
        return;
    uint32_t t = 0;
    if (!fileformat_filetype(name, path, &t, types, count, 1))
        t = 0;
    *type = t;
}

short global_search(char *name, short *path, uint32_t *type, const uint32_t *types, short count, long flags)
{
    return locatefile_extended_flags_internal(name, path, type, types, count, flags | k_no_patcher_folder);
}

// 0 means there is no watcher, or that the watcher has no path; item_folder takes both as "not
// watched" and goes on to its next source.
short watched_folder(const t_dataspec *item)
{
    return item->watcher ? static_cast<short>(object_attr_getlong(item->watcher, S("path"))) : 0;
}

// The item of the name in any category, exact first, then ignoring case.
t_dataspec *item_named(t_project *x, const char *name)
{
    t_symbol *s = S(name);
    // Categories are tried in index order, so when two of them hold an item of the same name, the
    // one with the lower index wins.
    for (int c = 0; c < k_project_categories; ++c)
        if (t_dataspec *d = project_spec_from_cat_item_impl(x, project_category_name(c), s, 1))
            return d;
    return nullptr;
}

// The item's folder as the item search finds it: 0 when found.
long item_folder(t_project *x, t_dataspec *d, short *path, long collectives)
{
    // A watched item's folder comes first, ahead of the local flag and the stored path.
    if (short w = watched_folder(d)) {
        *path = w;
        return 0;
    }
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", d->name->s_name);
    // An item that is not local has its folder looked up by the global search each time; its
    // stored path is not consulted. The type found is dropped, since callers work it out
    // themselves with type_file.
    if (!d->local) {
        uint32_t type = 0;
        return global_search(name, path, &type, nullptr, 0, collectives ? 0 : LOCATEFILE_NO_COLLECTIVES) == 0 ? 0 : -1;
    }
    // Both 0 and k_project_nofolder mean that no folder is stored. Such a local item falls through
    // to the project's own search path below.
    if (d->path && d->path != k_project_nofolder) {
        *path = d->path;
        return 0;
    }
    return project_doresolvefile(x, name, path, collectives);
}

t_xpcoll *device_collective(t_project *x)
{
    return x->devicepatcher ? reinterpret_cast<t_xpcoll *>(jpatcher_get_collective(x->devicepatcher)) : nullptr;
}

// Tells whether the default folder d may be searched on behalf of a project. The answer is kept
// per folder in testeddefaults; while that map is null, each call runs the path tests again.
bool default_is_usable(t_project *x, short d)
{
    if (x->testeddefaults) {
        auto found = x->testeddefaults->find(d);
        if (found != x->testeddefaults->end())
            return found->second != 0;
    }
    ++s_default_tests;
    bool use = true;
    const short projects = project_getdefaultpath_kind(0), devices = project_getdefaultpath_kind(1);
    // Refuses a folder that lies inside one of the two default project folders or that holds a
    // project itself. A default folder kind that returns 0 is unset and is skipped.
    if ((projects && path_inpath(d, projects)) || (devices && path_inpath(d, devices)) ||
        project_path_contains_project(d)) {
        use = false;
    } else {
        char name[MAX_PATH_CHARS];
        short parent = 0;
        // The folder one level up must not hold a project either, so a direct subfolder of a
        // project is refused. A folder without a parent is refused too.
        use = path_getname(d, name, &parent) == 0 && parent && !project_path_contains_project(parent);
    }
    if (x->testeddefaults)
        (*x->testeddefaults)[d] = use ? 1 : 0;
    return use;
}

// Asked on every file lookup of a loading patcher: the names are made once.
struct event_names {
    t_symbol *project = gensym("project"), *time = gensym("time"), *pipelink = gensym("pipelink"),
             *vdr_usurp = gensym("vdr_usurp"), *getowner = gensym("getowner"),
             *class_vidra = gensym("class_vidra"), *zovwrapper = gensym("zovwrapper");
};

const event_names &names()
{
    // Built on the first call and not during static initialisation, so gensym is not run before
    // main. Later calls return the same struct.
    static const event_names n;
    return n;
}

// Gives the object whose top patcher stands for this event. Time and pipelink objects in a
// scheduler event, and vdr_usurp objects in a queue event, are replaced by their owner; if
// getowner gives null, the object itself is used. The result is never null for a non-null o.
t_object *event_object_owner(t_eventcontext *ec, t_object *o)
{
    const event_names &n = names();
    t_symbol *cls = object_classname(o);
    if ((ec->ec_class == EVENTCONTEXT_CLASS_SCHEDULER && (cls == n.time || cls == n.pipelink)) ||
        (ec->ec_class == EVENTCONTEXT_CLASS_QUEUE && cls == n.vdr_usurp)) {
        if (t_object *owner = static_cast<t_object *>(object_method(o, n.getowner)))
            return owner;
        return o;
    }
    // The wrapper is looked for before the method: most objects have neither,
    // and a method that is missing costs a whole dispatch search.
    t_object *wrapper = nullptr;
    if (object_obex_lookup(o, n.zovwrapper, &wrapper) == ERR_NONE && wrapper && zgetfn(o, n.class_vidra))
        return wrapper;
    return o;
}

t_object *project_of_patcher(t_object *top)
{
    if (!top)
        return nullptr;
    // The project attribute is asked first; the obex entry of the same name is the fallback when
    // the attribute gives null.
    if (t_object *p = object_attr_getobj(top, names().project))
        return p;
    t_object *p = nullptr;
    object_obex_lookup(top, names().project, &p);
    return p;
}

} // namespace

short project_getdefaultpath_kind(long device);

void project_locate_counts(long *searches, long *defaulttests)
{
    *searches = s_full_searches;
    *defaulttests = s_default_tests;
}

extern "C" {

// Looks for one exact name: in the device's collective when the project is frozen, then in the
// path cache, then relative to the device patcher's vol. It adds no suffixes; callers do that.
// Returns 0 when found.
long project_doresolvefile(t_project *x, const char *name, short *path, long collectives)
{
    *path = 0;
    char buf[MAX_PATH_CHARS];
    // The lookups work on a copy, so the caller's name stays as it was whatever they write into
    // the buffer.
    std::snprintf(buf, sizeof buf, "%s", name);
    if (collectives && project_is_frozen(x)) {
        if (t_xpcoll *c = device_collective(x)) {
            const short vol = interface_xpcoll_getvol(c);
            uint32_t type = 0;
            short sub = 0;
            if (vol && path_findfile(buf, vol, &sub, &type, nullptr, 0, 0, 0) == 0) {
                *path = vol;
                return 0;
            }
        }
    }
    uint32_t type = 0;
    // Without a path cache this step counts as a miss, and the device step below still runs.
    const short err = x->pathcache ? pathcache_fast_locatefile(x->pathcache, buf, path, &type, nullptr, 0) : -1;
    if (err == 0)
        return 0;
    if (project_is_device(x) && x->devicepatcher) {
        const short vol = static_cast<short>(object_attr_getlong(x->devicepatcher, S("vol")));
        if (vol && path_resolvefile(buf, vol, path) == 0)
            return 0;
    }
    // An error code from the cache is passed on, so callers must test for non-zero and not for -1.
    return err ? err : -1;
}

// Finds a project item by name, or by name plus a suffix that fits the types, and then its folder.
// The name buffer must hold MAX_PATH_CHARS. Both name and *item are written before the folder is
// looked up, so they can have changed even when the result is a failure; *item stays untouched
// only when no item matches.
long project_docontainsfile(t_project *x, char *name, short *path, const uint32_t *types, short count,
                            t_dataspec **item, long collectives)
{
    t_dataspec *d = item_named(x, name);
    if (!d) {
        // The lambda keeps its hit in d, so the code below treats a completed name just like a
        // direct match.
        each_completion(name, types, count, [&](const char *candidate) {
            d = item_named(x, candidate);
            return d != nullptr;
        });
    }
    if (!d)
        return -1;
    if (item)
        *item = d;
    std::snprintf(name, MAX_PATH_CHARS, "%s", d->name->s_name);
    return item_folder(x, d, path, collectives);
}

// Search path lookup for typed requests. A name that already ends in a suffix of the types is
// tried in that form only; any other name is tried with each completion. On a hit, name is
// rewritten to the name that was found, so it needs room for MAX_PATH_CHARS.
long project_resolvefile_extended(t_project *x, char *name, short *path, const uint32_t *types, short count)
{
    if (count <= 0)
        return -1;
    char suffix[FILEFORMAT_SUFFIX_SIZE] = "";
    fileformat_typesuffix(name, suffix, types, count);
    if (suffix[0]) {
        // Cuts the suffix off by length: "synth.pat" has 9 characters, less 4 leaves "synth". The
        // tries are then "synth.zovpat" and "synth.pat", in that order, so the zovpat file wins
        // when both exist.
        const std::string base(name, std::strlen(name) - std::strlen(suffix));
        std::vector<std::string> tries;
        if (!strcasecmp(suffix, ".pat"))
            tries = {base + ".zovpat", base + ".pat"};
        else if (!strcasecmp(suffix, ".help"))
            tries = {base + ".zovhelp", base + ".help"};
        else
            tries = {name};
        for (const std::string &t : tries)
            if (project_doresolvefile(x, t.c_str(), path, 1) == 0) {
                std::snprintf(name, MAX_PATH_CHARS, "%s", t.c_str());
                return 0;
            }
        // A name with a known suffix gets no further completions, which would stack a second
        // suffix on the first.
        return -1;
    }
    const bool found = each_completion(name, types, count, [&](const char *candidate) {
        if (project_doresolvefile(x, candidate, path, 1) != 0)
            return false;
        std::snprintf(name, MAX_PATH_CHARS, "%s", candidate);
        return true;
    });
    return found ? 0 : -1;
}

long project_locatefile_defaultsearchpath(t_project *x, char *name, short *path, uint32_t *type,
                                          const uint32_t *types, short count)
{
    // -1 means that no default folder is set. The usability test comes before the search, so a
    // refused folder is never searched.
    const short d = path_getdefault();
    if (d == -1 || !default_is_usable(x, d))
        return -1;
    return path_locatefile_defaultsearchpath(name, path, type, types, count) == 0 ? 0 : -1;
}

// The same kind of search with collectives left out: items, search path, global search, default
// folder. *local is only written here, never read, and keeps its value on a miss. A preference for
// global files is handled earlier, by project_locatefile_flags.
long project_locatefile_flags_nocollectives(t_project *x, char *name, short *path, uint32_t *type,
                                            const uint32_t *types, short count, long *local, long flags)
{
    t_dataspec *d = nullptr;
    // A folder of 0 is no usable place, so an item found without one counts as a miss and the
    // search goes on.
    if (project_docontainsfile(x, name, path, types, count, &d, 0) == 0 && *path) {
        type_file(name, *path, type, types, count);
        if (local)
            *local = d->local;
        return 0;
    }
    if (project_doresolvefile(x, name, path, 0) == 0) {
        type_file(name, *path, type, types, count);
        if (local)
            *local = 1;
        return 0;
    }
    if (global_search(name, path, type, types, count, flags) == 0) {
        if (local)
            *local = 0;
        return 0;
    }
    short found = 0;
    // The default folder's result goes into a local first, so *path is set from it only when the
    // folder id is negative.
    if (project_locatefile_defaultsearchpath(x, name, &found, type, types, count) == 0 && found < 0) {
        *path = found;
        if (local)
            *local = 1;
        return 0;
    }
    return -1;
}

// name and *local are both input and output. A null local means no preference, *local of 0 asks
// for a global file first, and any other value prefers the project's own. On success *local tells
// where the file came from. The name buffer must hold MAX_PATH_CHARS, as it may be rewritten with
// the name found.
long project_locatefile_flags(t_project *x, char *name, short *path, uint32_t *type, const uint32_t *types,
                              short count, long *local, long flags)
{
    if (!name || !name[0])
        return -1;
    char original[MAX_PATH_CHARS];
    std::snprintf(original, sizeof original, "%s", name);
    char folderpart[MAX_PATH_CHARS] = "", filepart[MAX_PATH_CHARS] = "";
    path_splitnames(name, folderpart, filepart);
    // A name with a folder part, such as "samples/kick.wav", is first tried whole in the global
    // search; after a miss only "kick.wav" is looked for in the project.
    const bool has_folder = folderpart[0] && filepart[0];
    const bool wants_global = local && *local == 0;
    bool tried_global = false;
    if (has_folder || wants_global) {
        tried_global = true;
        if (global_search(name, path, type, types, count, flags) == 0)
            return 0;
    }
    if (has_folder)
        std::snprintf(name, MAX_PATH_CHARS, "%s", filepart);
    if (flags & LOCATEFILE_NO_COLLECTIVES) {
        const long r = project_locatefile_flags_nocollectives(x, name, path, type, types, count, local, flags);
        if (r != 0)
            std::snprintf(name, MAX_PATH_CHARS, "%s", original);
        return r;
    }
    t_dataspec *d = nullptr;
    short item_path = 0;
    const bool item_found = project_docontainsfile(x, name, &item_path, types, count, &d, 1) == 0 && item_path;
    if (item_found) {
        const long wanted = wants_global ? 0 : 1;
        // An item of the other kind than asked for is held back, not dropped. With *local at 1 and
        // an item that is not local, the search path gets its turn first; if that misses, the item
        // is used after all and *local becomes 0.
        if (!local || d->local == wanted) {
            type_file(name, item_path, type, types, count);
            *path = item_path;
            if (local)
                *local = d->local;
            return 0;
        }
    }
    short found = 0;
    const long r = count > 0 ? project_resolvefile_extended(x, name, &found, types, count)
                             : project_doresolvefile(x, name, &found, 1);
    if (r == 0) {
        type_file(name, found, type, types, count);
        if (local)
            *local = 1;
        *path = found;
        return 0;
    }
    if (item_found) {
        type_file(name, item_path, type, types, count);
        if (local)
            *local = d->local;
        *path = item_path;
        return 0;
    }
    if (local)
        *local = 0;
    // wants_global was read at the top, before *local was overwritten, and tried_global keeps a
    // search that has already failed from running twice.
    if (!tried_global && global_search(name, path, type, types, count, flags) == 0)
        return 0;
    if (project_locatefile_defaultsearchpath(x, name, path, type, types, count) == 0) {
        if (local)
            *local = 1;
        return 0;
    }
    // The steps above may have cut or completed the name. Restoring it matters to
    // project_object_locatefile, which files the miss under this name; a changed one would not
    // match the next request.
    std::snprintf(name, MAX_PATH_CHARS, "%s", original);
    return -1;
}

// Notes a failed search while locatemisses exists; without the map nothing is kept. A record
// already looked up by the caller is reused, which saves a second lookup; with null, the entry is
// found or made by name.
void project_object_locatefile_missed_register(t_project *x, const char *name, const uint32_t *types, short count,
                                               t_locate_miss *record)
{
    if (!x->locatemisses)
        return;
    t_locate_miss &r = record ? *record : (*x->locatemisses)[name];
    if (count <= 0)
        r.untyped = true;
    for (short i = 0; i < count; ++i)
        r.types.insert(types[i]);
}

// A request is answered from memory only when all its types have missed before. After a miss for
// types A and B, asking for A fails at once, while A and C search again and C is then added.
// Untyped misses are kept apart and don't answer typed requests.
long project_object_locatefile(t_project *x, char *name, short *path, uint32_t *type, const uint32_t *types,
                               short count, long flags)
{
    t_locate_miss *record = nullptr;
    if (x->locatemisses && name) {
        auto found = x->locatemisses->find(name);
        if (found != x->locatemisses->end()) {
            record = &found->second;
            if (count <= 0 && record->untyped)
                return -1;
            // Starts out false for an untyped request, which would otherwise pass the loop
            // untested and count as a known miss.
            bool all = count > 0;
            for (short i = 0; all && i < count; ++i)
                all = record->types.count(types[i]) != 0;
            if (all)
                return -1;
        }
    }
    uint32_t dummy = 0;
    // Counted after the memory check, so requests answered from a remembered miss are left out.
    ++s_full_searches;
    if (project_locatefile_flags(x, name, path, type ? type : &dummy, types, count, nullptr, flags) == 0)
        return 0;
    project_object_locatefile_missed_register(x, name, types, count, record);
    return -1;
}

// Walks from the current event context out through the earlier ones until one leads to a project.
// If none does, the result is null and *toppatcher is the last top patcher worked out, or null.
t_object *event_getproject(t_object **toppatcher)
{
    t_object *top = nullptr;
    t_object *project = nullptr;
    for (t_eventcontext *ec = eventcontext_get(); ec && !project; ec = ec->ec_previous) {
        t_object *o = ec->ec_object;
        if (o && object_valid(o)) {
            // The context's object may be the project itself. Then no patcher is looked up, so
            // *toppatcher can be null although a project is returned.
            if (object_classname(o) == names().project) {
                project = o;
                break;
            }
            o = event_object_owner(ec, o);
            top = object_top_patcher(o);
        }
        project = project_of_patcher(top);
    }
    if (toppatcher)
        *toppatcher = top;
    return project;
}

// Finds the folder <project>/packages/<name> of the current event's project. 0 stands for every
// kind of failure: no project, no project folder, no packages folder or no such package.
short project_getpackagepath(const char *name)
{
    auto *x = reinterpret_cast<t_project *>(event_getproject(nullptr));
    if (!x || !name)
        return 0;
    short folder = project_getprojectpath(x);
    if (!folder || folder == k_project_nofolder) {
        // A project without a folder, such as a device project, can only have packages when
        // frozen; they are then looked for in the temporary folder of the device's collective.
        // k_project_nofolder is reset to 0 so that the test below stops it.
        folder = 0;
        if (project_is_frozen(x))
            if (t_xpcoll *c = device_collective(x))
                folder = interface_xpcoll_gettemppath_forinstance(c);
    }
    short packages = 0, package = 0;
    if (!folder || path_getpath(folder, "packages", &packages) != 0 || path_getpath(packages, name, &package) != 0)
        return 0;
    return package;
}

}
