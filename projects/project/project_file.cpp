// The project as one dictionary: written as "NAME.zovproj" in the project
// folder, or kept in a device patcher; folders stored in the database form
// and relative to the project folder, so that a moved project still finds
// its files.
#include "projects/project/project_record.h"

#include "core/path/paths/path_relative.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr_args.h"
#include "zov/charset.h"
#include "zov/dictionary_text.h"
#include "zov/eventcontext.h"
#include "zov/jgraphics.h"
#include "zov/jgraphics_atoms.h"
#include "zov/loader.h"
#include "zov/obex.h"
#include "zov/common_symbols.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The folder's full path in the file-database form; "" when none.
std::string database_form(const char *full)
{
    char conformed[MAX_PATH_CHARS] = "";
    if (!full || path_nameconform(full, conformed, pathstyle_default, pathform_database) != 0)
        return "";
    return conformed;
}

// Only the all-upper and all-lower spellings count. A string shorter than the prefix, such as
// "orv:", does not match.
bool is_application_folder(const std::string &s)
{
    return !s.compare(0, 5, "ORV:/") || !s.compare(0, 5, "orv:/");
}

// The relative form from the project folder, "" when it has none.
std::string relative_form(t_project *x, const std::string &bootpath)
{
    // An invalid name costs the entry its relative path as well as posting a warning;
    // append_folder then writes the bootpath alone.
    if (!project_name_valid(x)) {
        project_warn_invalidname(x, "project_has_path()");
        return "";
    }
    if (!project_has_folder(x) || is_application_folder(bootpath))
        return "";
    char rel[MAX_PATH_CHARS] = "";
    if (path_torelativepath(x->projectpath, bootpath.c_str(), rel) != 0)
        return "";
    return rel;
}

// Writes the absolute form and, where there is one, the relative form beside it, so a reader can
// fall back from one to the other. The readers differ in order: read_item tries bootpath first,
// project_searchpath_getproperties tries projectrelativepath first. An empty path adds neither
// key.
void append_folder(t_project *x, t_dictionary *d, const std::string &bootpath)
{
    if (bootpath.empty())
        return;
    dictionary_appendstring(d, S("bootpath"), bootpath.c_str());
    const std::string rel = relative_form(x, bootpath);
    if (!rel.empty())
        dictionary_appendstring(d, S("projectrelativepath"), rel.c_str());
}

// An entry found again inside the project folder reads "./NAME": that text
// names a folder of the project, never one of the working directory.
std::string entry_full_path(t_project *x, const t_searchpath_entry *e)
{
    const char *text = e->path->s_name;
    if (std::strncmp(text, "./", 2) != 0 || !project_has_folder(x))
        return text;
    char full[MAX_PATH_CHARS] = "";
    // "./media" is looked up as "media" under the project folder. A failure gives "", which
    // append_folder then leaves out of the dictionary.
    if (path_topotentialname(x->projectpath, text + 2, full, 0) != 0)
        return "";
    return full;
}

t_atom_long get_long(t_dictionary *d, const char *key, t_atom_long fallback)
{
    // The fallback survives only because a failed lookup leaves v as it was; the result of
    // dictionary_getlong is not looked at.
    t_atom_long v = fallback;
    dictionary_getlong(d, S(key), &v);
    return v;
}

bool has(t_dictionary *d, const char *key)
{
    return dictionary_hasentry(d, S(key)) != 0;
}

// An absent key leaves the field as it stands, so older values and defaults survive. A present one
// is reduced to 0 or 1: a stored 5 reads as 1.
void read_flag(t_dictionary *d, const char *key, char *field)
{
    if (has(d, key))
        *field = get_long(d, key, 0) ? 1 : 0;
}

// Tries the conformed text first, then a plain symbol entry; null when the key holds neither. The
// conformed text is a buffer owned here, so it is freed once the symbol is made.
t_symbol *conformed_symbol(t_dictionary *d, const char *key)
{
    char *text = project_dictionary_getconformedstring(d, S(key));
    if (!text) {
        t_symbol *s = nullptr;
        return dictionary_getsym(d, S(key), &s) == ERR_NONE ? s : nullptr;
    }
    t_symbol *s = gensym(text);
    sysmem_freeptr(text);
    return s;
}

// Two passes over all categories: first the identical symbol, then a match that ignores case. With
// both "Kick.wav" and "kick.wav" present, asking for "kick.wav" finds that one and not its
// neighbour, whatever their order. The category is written only on a hit.
t_dataspec *find_any(t_project *x, t_symbol *name, int *category)
{
    for (long ci = 0; ci < 2; ++ci)
        for (int c = 0; c < k_project_categories; ++c)
            for (t_dataspec *d : project_category_items(x, c))
                if (ci ? !strcasecmp(d->name->s_name, name->s_name) : d->name == name) {
                    *category = c;
                    return d;
                }
    return nullptr;
}

// Top-level patchers open from the low-priority queue; by name, so that an
// item removed meanwhile is not opened.
void open_deferred(t_project *x, t_symbol *name, long, t_atom *)
{
    if (t_dataspec *d = project_spec_from_cat_item_impl(x, S("patchers"), name, 0))
        project_open_dataspec(x, d);
}

// Turns one saved entry into an item of the project: works out its folder, settles a clash with an
// item of the same name, then creates and adds it. An entry whose folder cannot be resolved is
// still created, with folder 0.
void read_item(t_project *x, t_symbol *key, t_dictionary *item)
{
    t_symbol *name = project_precomposed(key);
    const long local = get_long(item, "local", 0) ? 1 : 0, toplevel = get_long(item, "toplevel", 0) ? 1 : 0;
    t_symbol *kind = nullptr;
    dictionary_getsym(item, S("kind"), &kind);
    short folder = 0;
    t_object *single = nullptr;
    if (dictionary_getdictionary(item, S("singleton"), &single) == ERR_NONE && single) {
        auto *sd = reinterpret_cast<t_dictionary *>(single);
        char file[MAX_PATH_CHARS] = "";
        char *boot = project_dictionary_getconformedstring(sd, S("bootpath"));
        short found = 0;
        if (boot && path_frompathname(boot, &found, file) == 0) {
            folder = found;
        } else {
            // Reached when the absolute path is absent or no longer resolves, as after the project
            // was moved to another disk. It needs a project folder to start from.
            const char *rel = nullptr;
            if (dictionary_getstring(sd, S("projectrelativepath"), &rel) == ERR_NONE && rel && rel[0] &&
                project_has_folder(x) && path_fromrelativepath(x->projectpath, rel, file, &found, 0) == 0)
                folder = found;
        }
        if (boot)
            sysmem_freeptr(boot);
    }
    int category = -1;
    if (t_dataspec *same = find_any(x, name, &category)) {
        // An item that is present is kept and only takes over the saved flags, so no duplicate
        // arises and nothing is opened for it. A missing one gives way to a new item built from
        // the saved folder.
        if (!same->missing) {
            same->explicit_ = 1;
            same->local = local;
            same->toplevel = toplevel;
            return;
        }
        auto &items = project_category_items(x, category);
        // Taken out of the category's list before it is freed; otherwise the list would keep a
        // dangling pointer.
        items.erase(std::remove(items.begin(), items.end(), same), items.end());
        project_free_dataspec(x, same);
    }
    t_dataspec *d = project_create_dataspec(x, name, kind, 1, local, toplevel, folder);
    if (!d)
        return;
    if (project_add_dataspec(x, d) != 0) {
        object_error(nullptr, "project: error adding dataspec for %s (invalid data type)", name->s_name);
        // An item that could not be added belongs to no list, so it has to be freed here.
        project_free_dataspec(x, d);
        return;
    }
    // Only newly added items get this far. The name is passed rather than the item, since the item
    // may be freed before the queue runs.
    if (!x->noautoopen && d->toplevel && (d->kind == S("patcher") || d->kind == S("helpfile")))
        defer_low(x, fn_cast<method>(open_deferred), d->name, 0, nullptr);
}

} // namespace

extern "C" {

// Returns a new buffer that the caller frees with sysmem_freeptr, or null when the key holds no
// text. An entry that cannot be read as a string directly is tried once more as a symbol.
char *project_dictionary_getconformedstring(t_dictionary *d, t_symbol *key)
{
    const char *s = nullptr;
    if (!d || dictionary_getstring(d, key, &s) != ERR_NONE || !s) {
        t_symbol *sym = nullptr;
        if (!d || !dictionary_entryisstring(d, key) || dictionary_getsym(d, key, &sym) != ERR_NONE || !sym)
            return nullptr;
        s = sym->s_name;
    }
    const long n = static_cast<long>(std::strlen(s));
    bool ascii = true;
    // Conforming is needed only for bytes of 0x80 and up. Plain ASCII text, and text that
    // zovstring_conform does not handle, is copied unchanged below.
    for (const char *p = s; *p; ++p)
        ascii = ascii && static_cast<unsigned char>(*p) < 0x80;
    char *out = nullptr;
    long size = 0;
    if (!ascii && zovstring_conform(s, n, &out, &size) && out)
        return out;
    // One byte more than the length, so that the copy takes the terminating zero along.
    out = static_cast<char *>(sysmem_newptr(n + 1));
    std::memcpy(out, s, static_cast<size_t>(n) + 1);
    return out;
}

// Builds category, then item name, then the item's settings. A non-zero leavetoplevel drops the
// top-level items, as the device export needs. The caller frees the result, which is an empty
// dictionary for a null project.
t_dictionary *project_serialize_contents(t_project *x, long leavetoplevel)
{
    t_dictionary *contents = dictionary_new();
    if (!x)
        return contents;
    for (int c = 0; c < k_project_categories; ++c) {
        t_dictionary *cat = nullptr;
        for (t_dataspec *item : project_category_items(x, c)) {
            // Items not marked explicit are not saved, nor are those without a folder to point to.
            if (!item->explicit_ || item->path == k_project_nofolder || (leavetoplevel && item->toplevel))
                continue;
            t_dictionary *d = dictionary_new();
            dictionary_appendsym(d, S("kind"), item->kind);
            if (item->local)
                dictionary_appendlong(d, S("local"), 1);
            if (item->toplevel)
                dictionary_appendlong(d, S("toplevel"), 1);
            // A path of 0 writes no singleton, and read_item then starts again from folder 0.
            if (item->path) {
                t_dictionary *single = dictionary_new();
                char full[MAX_PATH_CHARS] = "";
                if (path_topathname(item->path, "", full) == 0)
                    append_folder(x, single, database_form(full));
                dictionary_appenddictionary(d, S("singleton"), reinterpret_cast<t_object *>(single));
            }
            // Made on the first item that is kept, so a category with nothing to save leaves no
            // empty entry.
            if (!cat)
                cat = dictionary_new();
            dictionary_appenddictionary(cat, item->name, reinterpret_cast<t_object *>(d));
        }
        if (cat)
            dictionary_appenddictionary(contents, project_category_name(c), reinterpret_cast<t_object *>(cat));
    }
    return contents;
}

t_dictionary *project_serialize_searchpath(t_project *x)
{
    t_dictionary *out = dictionary_new();
    long n = 0;
    for (const t_searchpath_entry *e : *x->searchpath) {
        // The project's own folder is not written: project_searchpath_addself puts it back after
        // reading, and a saved copy would tie the project to its old place.
        if (!e->path || !e->path->s_name[0] || e->path == S("<none>") || e->isprojectfolder)
            continue;
        t_dictionary *d = dictionary_new();
        append_folder(x, d, database_form(entry_full_path(x, e).c_str()));
        dictionary_appendsym(d, S("label"), e->label ? e->label : S(""));
        dictionary_appendlong(d, S("recursive"), e->recursive ? 1 : 0);
        dictionary_appendlong(d, S("enabled"), e->enabled ? 1 : 0);
        dictionary_appendlong(d, S("includeincollective"), e->includeincollective ? 1 : 0);
        char key[32];
        // The number advances only for entries that are written. With a skipped entry between two
        // kept ones, the keys are "0" and "1", without a gap.
        std::snprintf(key, sizeof key, "%ld", n++);
        dictionary_appenddictionary(out, S(key), reinterpret_cast<t_object *>(d));
    }
    return out;
}

t_dictionary *project_serialize(t_project *x)
{
    t_dictionary *d = dictionary_new();
    // A device takes its name from its patcher when read back, so none is stored for it.
    if (!project_is_device(x) && !project_in_device_load())
        dictionary_appendsym(d, S("name"), x->name);
    dictionary_appendlong(d, S("version"), 1);
    dictionary_appendlong(d, S("creationdate"), static_cast<t_atom_long>(systime_datetoseconds(&x->creationdate)));
    dictionary_appendlong(d, S("modificationdate"),
                          static_cast<t_atom_long>(systime_datetoseconds(&x->modificationdate)));
    // An open window's place as its view has it now: a window moved since it
    // was last sized is written where it stands, in whole numbers.
    if (x->window) {
        project_window_remember_rect(x);
        // The rounding changes the project's own rectangle, not just the saved one, and goes
        // toward zero: 12.7 becomes 12 and -3.5 becomes -3.
        for (double &v : x->viewrect)
            v = std::trunc(v);
    }
    const t_rect r{x->viewrect[0], x->viewrect[1], x->viewrect[2], x->viewrect[3]};
    dictionary_appendtrect(d, S("viewrect"), &r);
    dictionary_appendlong(d, S("autoorganize"), x->autoorganize);
    dictionary_appendlong(d, S("hideprojectwindow"), x->hideprojectwindow);
    dictionary_appendlong(d, S("showdependencies"), x->showdependencies);
    dictionary_appendlong(d, S("autolocalize"), x->autolocalize);
    if (x->browsertext && x->browsertext->s_name[0])
        dictionary_appendsym(d, S("browsertext"), x->browsertext);
    // The 0 keeps the top-level items in, unlike the device export.
    dictionary_appenddictionary(d, S("contents"), reinterpret_cast<t_object *>(project_serialize_contents(x, 0)));
    dictionary_appenddictionary(d, S("layout"), reinterpret_cast<t_object *>(dictionary_new()));
    dictionary_appenddictionary(d, S("searchpath"), reinterpret_cast<t_object *>(project_serialize_searchpath(x)));
    dictionary_appendlong(d, S("detailsvisible"), x->detailsvisible);
    dictionary_appendlong(d, S("zdevtype"), x->zdevtype);
    dictionary_appendlong(d, S("readonly"), x->readonly);
    dictionary_appendlong(d, S("devpathtype"), x->devpathtype);
    // The same "." that project_deserialize falls back to when the key is absent.
    dictionary_appendsym(d, S("devpath"), x->devpath ? x->devpath : S("."));
    dictionary_appendlong(d, S("sortmode"), x->sortmode);
    dictionary_appendlong(d, S("viewmode"), x->viewmode);
    dictionary_appendlong(d, S("includepackages"), x->includepackages);
    if (x->openactions && !x->openactions->empty())
        dictionary_appendstring(d, S("openactions_internal"), x->openactions->c_str());
    return d;
}

// Fills the entry from its dictionary, resolving the folder to a full path where possible. A
// "path" key takes precedence over "bootpath", and the dictionary itself is kept as the entry's
// properties, not copied here.
void project_searchpath_getproperties(t_project *x, t_dictionary *d, t_searchpath_entry *e)
{
    char *text = project_dictionary_getconformedstring(d, S(has(d, "path") ? "path" : "bootpath"));
    std::string path = text ? text : "", resolved;
    if (text)
        sysmem_freeptr(text);
    const char *rel = nullptr;
    const bool relative = dictionary_getstring(d, S("projectrelativepath"), &rel) == ERR_NONE && rel && rel[0];
    char file[MAX_PATH_CHARS] = "", full[MAX_PATH_CHARS] = "";
    short folder = 0;
    // The relative path goes first, so that a moved project finds the folder next to it and not
    // one left at the old absolute place.
    if (relative && project_has_folder(x) && path_fromrelativepath(x->projectpath, rel, file, &folder, 0) == 0 &&
        path_topathname(folder, file, full) == 0)
        resolved = full;
    if (resolved.empty() && !path.empty() && path_frompathname(path.c_str(), &folder, file) == 0 &&
        path_topathname(folder, file, full) == 0)
        resolved = full;
    // A frozen project drops the resolved path, so its entries keep their stored text and are
    // marked not valid.
    if (project_is_frozen(x))
        resolved.clear();
    // An unresolved folder keeps its stored text instead of being lost; valid is then 0.
    e->path = gensym(resolved.empty() ? path.c_str() : resolved.c_str());
    t_symbol *label = nullptr;
    e->label = dictionary_getsym(d, S("label"), &label) == ERR_NONE && label ? label : S("");
    e->recursive = get_long(d, "recursive", 0) ? 1 : 0;
    e->enabled = get_long(d, "enabled", 0) ? 1 : 0;
    e->includeincollective = get_long(d, "includeincollective", 0) ? 1 : 0;
    e->properties = d;
    e->valid = resolved.empty() ? 0 : 1;
    // Tells that a relative path was stored, not that it was the one that resolved: it is 1 even
    // when the absolute path was used.
    e->projectrelative = relative ? 1 : 0;
}

// Adds to the existing list without clearing it, in the order of the keys. A null dictionary adds
// nothing, and an entry that is not a dictionary is passed over.
void project_deserialize_searchpath(t_project *x, t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != ERR_NONE)
        return;
    for (long i = 0; i < n; ++i) {
        t_object *o = nullptr;
        if (dictionary_getdictionary(d, keys[i], &o) != ERR_NONE || !o)
            continue;
        t_searchpath_entry e{};
        project_searchpath_getproperties(x, reinterpret_cast<t_dictionary *>(o), &e);
        if (e.path)
            project_searchpath_doadd(x, e.path, e.recursive, -1, e.enabled, e.includeincollective, e.projectrelative,
                                     e.label, reinterpret_cast<t_dictionary *>(o));
    }
    dictionary_freekeys(d, n, keys);
}

void project_deserialize_contents(t_project *x, t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != ERR_NONE)
        return;
    // Held until every item is read. The early return above comes before this call and the loop
    // only uses continue, so each suspend meets its resume.
    loadbang_suspend();
    for (long i = 0; i < n; ++i) {
        char lower[MAX_PATH_CHARS];
        size_t k = 0;
        for (const char *s = keys[i]->s_name; *s && k < sizeof lower - 1; ++s)
            lower[k++] = char_tolower(*s);
        lower[k] = 0;
        // An unknown category only draws a warning. Its items are still read, and read_item is not
        // told the category key. The lowercase copy serves this check alone, so "Patchers" passes
        // as "patchers".
        if (project_category_named(S(lower)) < 0)
            object_warn(nullptr, "invalid category %s in project %s", keys[i]->s_name, x->name->s_name);
        t_object *cat = nullptr;
        if (dictionary_getdictionary(d, keys[i], &cat) != ERR_NONE || !cat)
            continue;
        auto *cd = reinterpret_cast<t_dictionary *>(cat);
        long m = 0;
        t_symbol **names = nullptr;
        if (dictionary_getkeys_ordered(cd, &m, &names) != ERR_NONE)
            continue;
        for (long j = 0; j < m; ++j) {
            t_object *item = nullptr;
            if (dictionary_getdictionary(cd, names[j], &item) == ERR_NONE && item)
                read_item(x, names[j], reinterpret_cast<t_dictionary *>(item));
        }
        dictionary_freekeys(cd, m, names);
    }
    dictionary_freekeys(d, n, keys);
    loadbang_resume();
}

void project_deserialize(t_project *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    // Kept and put back at the end, so a call made while the project is already being read does
    // not clear the flag early. While it is set, project_write refuses to write.
    const char reading = x->reading;
    x->reading = 1;
    const bool device = project_is_device(x) || project_in_device_load();
    if (device) {
        if (x->devicepatcher) {
            t_symbol *name = nullptr;
            object_obex_lookupsym(x->devicepatcher, S("##devicename##"), &name);
            if (!name || !name->s_name[0])
                object_warn(&x->ob, "missing device name");
            x->name = name;
        }
    } else if (t_symbol *name = conformed_symbol(d, "name")) {
        // The stored name is only compared; a project that is not a device keeps the name it
        // already has.
        if (name != x->name)
            object_warn(nullptr, "project '%s' has been renamed to '%s'", name->s_name,
                        x->name ? x->name->s_name : "");
    }
    if (!project_name_valid(x))
        project_warn_invalidname(x, "project_deserialize()");
    // A missing version counts as 1. A higher one warns, and reading goes on with the keys known
    // here.
    const t_atom_long version = get_long(d, "version", 1);
    if (version > 1)
        object_warn(device ? &x->ob : nullptr, "project %s created with a newer version of Zov",
                    x->name ? x->name->s_name : "");
    if (has(d, "creationdate"))
        systime_secondstodate(static_cast<uint64_t>(get_long(d, "creationdate", 0)), &x->creationdate);
    if (has(d, "modificationdate"))
        systime_secondstodate(static_cast<uint64_t>(get_long(d, "modificationdate", 0)), &x->modificationdate);
    t_rect r{};
    if (dictionary_gettrect(d, S("viewrect"), &r) == ERR_NONE) {
        x->viewrect[0] = r.x;
        x->viewrect[1] = r.y;
        x->viewrect[2] = r.width;
        x->viewrect[3] = r.height;
    }
    read_flag(d, "hideprojectwindow", &x->hideprojectwindow);
    read_flag(d, "showdependencies", &x->showdependencies);
    read_flag(d, "autolocalize", &x->autolocalize);
    read_flag(d, "detailsvisible", &x->detailsvisible);
    t_symbol *text = nullptr;
    // Unlike the flags above, an absent key resets this text to "" rather than leaving the old
    // value.
    x->browsertext = dictionary_getsym(d, S("browsertext"), &text) == ERR_NONE && text ? text : S("");
    // A type set before reading wins over the stored one.
    if (!x->zdevtype)
        x->zdevtype = get_long(d, "zdevtype", 0);
    // An absent key reads as read-only.
    x->readonly = get_long(d, "readonly", 1) ? 1 : 0;
    t_symbol *devpath = nullptr;
    dictionary_getsym(d, S("devpath"), &devpath);
    project_set_devpathtype(x, static_cast<long>(get_long(d, "devpathtype", 0)));
    project_set_devpath(x, devpath ? devpath : S("."), 0);
    if (!device) {
        object_attr_setdisabled(x, S("devpathtype"), 1);
        object_attr_setdisabled(x, S("devpath"), 1);
    }
    // Has to be known before the search path and the contents are read, as both resolve relative
    // paths against it.
    x->projectpath = project_getprojectfolder_impl(x, 1);
    if (has(d, "autoorganize"))
        x->autoorganize = x->savedautoorganize = get_long(d, "autoorganize", 0) ? 1 : 0;
    // The old list is released before a new, empty one replaces it, so reading twice does not
    // double the entries. The new list must exist even when no searchpath key is found, because
    // the project's own folder is added next.
    project_searchpath_free(x);
    x->searchpath = new std::vector<t_searchpath_entry *>;
    t_object *sp = nullptr;
    if (dictionary_getdictionary(d, S("searchpath"), &sp) == ERR_NONE)
        project_deserialize_searchpath(x, reinterpret_cast<t_dictionary *>(sp));
    project_searchpath_addself(x);
    project_pathcache_rebuild(x);
    t_object *contents = nullptr;
    if (dictionary_getdictionary(d, S("contents"), &contents) == ERR_NONE)
        project_deserialize_contents(x, reinterpret_cast<t_dictionary *>(contents));
    if (has(d, "sortmode"))
        x->sortmode = get_long(d, "sortmode", 0);
    // Only the low byte is kept, to fit the char field: 257 reads as 1.
    if (has(d, "viewmode"))
        x->viewmode = static_cast<char>(get_long(d, "viewmode", 0) & 0xff);
    if (has(d, "includepackages"))
        x->includepackages = static_cast<char>(get_long(d, "includepackages", 0) & 0xff);
    const char *actions = nullptr;
    if (dictionary_getstring(d, S("openactions_internal"), &actions) == ERR_NONE && actions && actions[0]) {
        // The project owns this string, so the old one is deleted before it is replaced. An absent
        // or empty key leaves the old one in place.
        delete x->openactions;
        x->openactions = new std::string(actions);
    }
    // Skipped only for a frozen device.
    if (!device || !project_is_frozen(x))
        project_organize_setup(x, 1);
    x->reading = reading;
}

// Returns 0 when the file was written, else -1. Nothing is written for a device, a project without
// a folder or valid name, or one still being read, whose half-filled state would otherwise replace
// the file.
long project_write(t_project *x)
{
    if (!x || x->reading || !project_has_folder(x) || project_is_device(x) || !project_name_valid(x))
        return -1;
    const short folder = project_getprojectpath(x);
    if (!folder || folder == k_project_nofolder)
        return -1;
    // Stamped before serializing, so that the file carries the new date. The project keeps this
    // date even when the write fails.
    systime_datetime(&x->modificationdate);
    t_dictionary *d = project_serialize(x);
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, "%s.zovproj", x->name->s_name);
    const t_zov_err err = dictionary_write(d, file, folder);
    object_free(d);
    return err == ERR_NONE ? 0 : -1;
}

}
