// The preferences file: defaults, the preload, the restore at start-up, one
// save per burst of changes, the shut-down save and the clients told of
// each load and save.
#include "app/prefs/preferences.h"
#include "app/prefs/preferences_catalogue.h"
#include "app/prefs/prefs_files.h"

#include "app/object/translation.h"
#include "app/object/zov_object.h"
#include "app/services/neighbour_settings.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/path.h"
#include "zov/hashtab.h"
#include "zov/json.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// Carries saved preferences between the application object and a JSON file in the preferences
// folder. The preload picks two values out of the file early; start-up then applies the restorable
// keys, or the defaults if the restore fails, tells the clients and attaches a watcher. The
// watcher marks changed saved attributes as dirty and sets a queue element, whose callback writes
// the file from a cached dictionary. New definitions move the generation number on, which makes
// the name list and the cache rebuild. Shut-down frees the watcher, saves once more and releases
// what was read.
constexpr const char *kFileName = "zovpreferences.zovpref";

struct watcher {
    // Must stay the first member, since the object system treats a pointer to the watcher as a
    // pointer to its t_object.
    t_object ob;
    // Setting it again while it is pending adds no second call, which folds a burst of changes
    // into one save.
    t_qelem *qelem;
};

// The saved values as last written, kept so that a save reads again only
// what changed: the attributes the watcher saw modified and those whose
// value lives behind a getter (a module's byte may change without telling).
struct save_cache {
    // Holds inner under "preferences" and owns it, so only outer is freed.
    t_dictionary *outer = nullptr;
    t_dictionary *inner = nullptr;
    // Generations count up from 0, so -1 matches none and the first use builds the cache.
    long generation = -1;
    std::vector<t_symbol *> behind_getters;
    std::unordered_set<t_symbol *> dirty;
};
save_cache s_cache;

// Owned here from start-up until shut-down.
t_dictionary *s_file = nullptr;   // as read at start-up
// Points into s_file, so it is valid only as long as that is, and is never freed by itself.
t_dictionary *s_section = nullptr; // its "preferences" section
t_symbol *s_preloaded_syntaxcolorset = nullptr;
watcher *s_watcher = nullptr;
t_class *s_watcher_class = nullptr;
std::vector<preferences_client> &clients()
{
    static std::vector<preferences_client> list;
    return list;
}

void tell_clients(long kind, short path)
{
    // A client may add another; walk by index.
    for (size_t i = 0; i < clients().size(); ++i)
        clients()[i](kind, path);
}

t_object *app()
{
    return zov_instance();
}

bool saving_allowed()
{
    return !(zov_target_flags_get() & (ZOV_TARGET_ZFD | ZOV_TARGET_EDITOR_NODB));
}

void set_sym(const char *key, const char *value)
{
    object_attr_setsym(app(), gensym(key), gensym(value));
}

void set_long(const char *key, t_atom_long value)
{
    object_attr_setlong(app(), gensym(key), value);
}

// The obsolete keys a restore drops, so that the next save loses them.
bool obsolete(t_symbol *key)
{
    static const std::string_view names[] = {"fallback_fontname", "objectpalette_bgcolor", "setmixerasyncmode",
                                             "politeautocompletion"};
    return std::find(std::begin(names), std::end(names), key->s_name) != std::end(names);
}

// A key no module defines yet: a hidden saved attribute without accessors.
void add_unknown(t_object *target, t_symbol *key)
{
    // The new attribute will carry a save mark, so the list of saved names has to be made again.
    preferences_changed();
    t_object *attr = attribute_new(key->s_name, _sym_atom, 0, nullptr, nullptr);
    if (!attr)
        return;
    // For the application object the attribute goes on the class, where a later definition finds
    // it by name and takes it over with its value. Another target gets it on the instance alone,
    // so its class stays unchanged.
    if (target == app()) {
        t_class *c = object_class(target);
        if (class_addattr(c, attr) != ERR_NONE)
            return;
        t_atom one;
        // The save mark keeps the value of a key whose module isn't there in this session: the
        // next save writes it back.
        atom_setlong(&one, 1);
        class_attr_addattr_atoms(c, key, "save", _sym_long, 0, 1, &one);
        class_attr_addattr_atoms(c, key, "invisible", _sym_long, 0, 1, &one);
    } else {
        if (object_addattr(target, attr) != ERR_NONE)
            return;
        t_atom one;
        atom_setlong(&one, 1);
        object_attr_addattr_atoms(target, key, "save", _sym_long, 0, 1, &one);
        object_attr_addattr_atoms(target, key, "invisible", _sym_long, 0, 1, &one);
    }
}

// Into the application object only saved preferences and unknown keys: a
// file must not set its window or other run-time state.
bool restorable(t_object *target, t_symbol *key)
{
    if (target != app())
        return true;
    return object_attr_attr_getlong(target, key, gensym("save")) != 0;
}

void restore_key(t_object *target, t_dictionary *section, t_symbol *key)
{
    if (obsolete(key))
        return;
    // A key added here needs no restorable test, as it has just been marked as saved.
    if (!object_attr_get(target, key))
        add_unknown(target, key);
    else if (!restorable(target, key))
        return;
    long ac = 0;
    t_atom *av = nullptr;
    // An entry without atoms leaves the attribute's value alone. The atoms belong to the
    // dictionary and are not freed here.
    if (dictionary_getatoms(section, key, &ac, &av) == ERR_NONE && ac > 0)
        object_attr_setvalueof(target, key, ac, av);
}

// Merges the class's attributes with those added to the instance alone, such as the ones
// add_unknown makes for other targets.
std::vector<t_symbol *> attribute_names(t_object *x)
{
    std::vector<t_symbol *> names;
    auto collect = [&names](hashtab *table) {
        long n = 0;
        t_symbol **keys = nullptr;
        if (!table || hashtab_getkeys(table, &n, &keys) != ERR_NONE)
            return;
        names.insert(names.end(), keys, keys + n);
        sysmem_freeptr(keys);
    };
    collect(object_class(x)->c_attributes);
    t_object *instance = nullptr;
    if (object_obex_lookup(x, _sym_attributes, &instance) == ERR_NONE)
        collect(reinterpret_cast<hashtab *>(instance));
    // Equal names are one and the same symbol, so sorting by text puts duplicates side by side,
    // which std::unique needs. saved_names inherits this order, and the binary search in
    // watcher_notify relies on it.
    std::sort(names.begin(), names.end(),
              [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// True only if the prototype has the key with the same number of atoms and equal contents; two
// empty values count as equal. A missing prototype or key means different, so the value is kept.
bool equals_prototype(t_dictionary *prototype, t_symbol *key, long ac, t_atom *av)
{
    if (!prototype || !dictionary_hasentry(prototype, key))
        return false;
    long pc = 0;
    t_atom *pv = nullptr;
    if (dictionary_getatoms(prototype, key, &pc, &pv) != ERR_NONE)
        return false;
    if (pc != ac)
        return false;
    return ac == 0 || dictionary_atoms_compare(ac, av, pc, pv, 0) == 0;
}

const std::vector<t_symbol *> &saved_names(t_object *x);

// Receives the application object's notifications. Only attr_modified for an attribute marked as
// saved leads to a write; changes to run-time attributes pass without one.
void watcher_notify(watcher *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg != gensym("attr_modified") || !data || !app())
        return;
    auto *attr = reinterpret_cast<t_attr *>(data);
    const std::vector<t_symbol *> &saved = saved_names(app());
    const auto by_text = [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; };
    // The comparison must be the one attribute_names sorts with, or the search would miss names.
    if (std::binary_search(saved.begin(), saved.end(), attr->name, by_text)) {
        // A set, so an attribute changed a hundred times in a burst is read again once.
        s_cache.dirty.insert(attr->name);
        qelem_set(x->qelem);
    }
}

void append_value(t_dictionary *d, t_object *x, t_symbol *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, name, &ac, &av) == ERR_NONE) {
        // One value is a scalar, several a list.
        if (ac == 1)
            dictionary_appendatom(d, name, av);
        else
            dictionary_appendatoms(d, name, ac, av);
    }
    // With count and pointer starting at zero the read allocates the atoms, so they are released
    // here once the dictionary has taken the value.
    sysmem_freeptr(av);
}

// Makes a throwaway attribute without accessors to learn which getter the library fills in by
// itself. An attribute whose getter differs from this one computes its value elsewhere. The probe
// runs once and its result is kept.
method default_getter()
{
    static method get = [] {
        t_object *probe = attribute_new("probe", _sym_long, 0, nullptr, nullptr);
        method m = probe ? reinterpret_cast<t_attr *>(probe)->get : nullptr;
        if (probe)
            object_free(probe);
        return m;
    }();
    return get;
}

void cache_free()
{
    if (s_cache.outer)
        object_free(s_cache.outer);
    // Resetting the whole struct also drops the dirty names and puts the generation back to -1, so
    // the next use builds everything anew.
    s_cache = {};
}

// The application object's saved preferences as a dictionary under
// "preferences", brought up to date.
t_dictionary *cached_preferences(t_object *x)
{
    // Without a watcher no change is marked as dirty, so a kept cache could be stale and each call
    // reads all saved values again.
    if (s_cache.generation != preferences_generation() || !s_watcher) {
        cache_free();
        s_cache.outer = dictionary_new();
        s_cache.inner = dictionary_new();
        dictionary_appenddictionary(s_cache.outer, gensym("preferences"), reinterpret_cast<t_object *>(s_cache.inner));
        for (t_symbol *name : saved_names(x)) {
            append_value(s_cache.inner, x, name);
            auto *attr = reinterpret_cast<t_attr *>(object_attr_get(x, name));
            if (attr && attr->get != default_getter())
                s_cache.behind_getters.push_back(name);
        }
        s_cache.generation = preferences_generation();
        return s_cache.outer;
    }
    // Appending under an existing key replaces its value. Attributes that are neither dirty nor
    // behind a getter keep what was cached.
    for (t_symbol *name : s_cache.dirty)
        append_value(s_cache.inner, x, name);
    s_cache.dirty.clear();
    for (t_symbol *name : s_cache.behind_getters)
        append_value(s_cache.inner, x, name);
    return s_cache.outer;
}

// Runs when the queue element fires, later than the notification that set it, so the changes of
// one burst have gathered in the dirty set.
void watcher_save(watcher *)
{
    preferences_savenow();
}

void *watcher_new()
{
    auto *x = static_cast<watcher *>(object_alloc(s_watcher_class));
    if (!x)
        return nullptr;
    x->qelem = qelem_new(x, fn_cast<method>(watcher_save));
    // From here on the application object's changes arrive at the watcher's "notify" method.
    object_attach_byptr_register(x, app(), _sym_nobox);
    return x;
}

void watcher_free(watcher *x)
{
    // The application object may already be gone when the watcher is freed.
    if (app())
        object_detach_byptr(x, app());
    if (x->qelem)
        qelem_free(x->qelem);
}

// Does nothing if a watcher exists or the application object doesn't. The class is made once and
// kept, so a watcher can be made again after a shut-down.
void make_watcher()
{
    if (s_watcher || !app())
        return;
    if (!s_watcher_class) {
        s_watcher_class = class_new("preferences_watcher", fn_cast<method>(watcher_new),
                                    fn_cast<method>(watcher_free), sizeof(watcher), nullptr, 0);
        class_addmethod(s_watcher_class, fn_cast<method>(watcher_notify), "notify", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, s_watcher_class);
    }
    s_watcher = static_cast<watcher *>(watcher_new());
}

// Found once per home folder: every save needs it.
short preferences_folder()
{
    static std::string home;
    static short path = 0;
    const char *now = std::getenv("HOME");
    const std::string current = now ? now : "";
    // The kept folder counts only while HOME is unchanged and the folder still exists. Since 0
    // means no folder, a failed lookup is tried again at the next call.
    if (path && current == home && path_exists(path, "") == 0)
        return path;
    short found = 0;
    path = preferences_path("", 1, &found) == 0 ? found : 0;
    home = current;
    return path;
}

// The saved preferences of the application object, in key order; made
// again only after a definition changed them.
const std::vector<t_symbol *> &saved_names(t_object *x)
{
    // One list for all calls, whichever object is passed, so callers must pass the application
    // object only. They get a reference to it: a definition made while one walks the list,
    // followed by another call here, would change it underneath them.
    static std::vector<t_symbol *> names;
    static long made_at = -1;
    if (made_at == preferences_generation())
        return names;
    names.clear();
    t_symbol *save = gensym("save");
    for (t_symbol *name : attribute_names(x))
        if (object_attr_attr_getlong(x, name, save) != 0)
            names.push_back(name);
    made_at = preferences_generation();
    return names;
}

} // namespace

extern "C" {

t_symbol *preferences_preloaded_syntaxcolorset(void)
{
    return s_preloaded_syntaxcolorset;
}

void preferences_addclient(preferences_client fn)
{
    if (fn)
        clients().push_back(fn);
}

// Sets the values through the attributes, so their setters run. Start-up calls this only when the
// restore fails; a file that is read but lacks a key doesn't get that key's value from here.
void preferences_defaults(void)
{
    if (!app())
        return;
    set_sym("default_fontname", "Arial");
    set_long("default_fontsize", 12);
    set_sym("system_fontname", "Lato Regular");
    set_sym("fallback_fontname", "");
    set_long("export_dpi", 72);
    set_sym("twobytesourcemode", "Autodetect");
    set_long("wiggletime", 350);
    object_attr_setfloat(app(), gensym("wheelzoomfactor"), 75);
    set_long("wheelzoomdirection", 0);
    set_long("autocompletionspace", 1);
    set_long("vstscanmode", 0);
    set_sym("videoengine", "avf");
    set_sym("gfxengine", "glcore");
    set_sym("defaultglcontext", "");
    set_long("oscsendmode", 0);
    set_sym("oscsendudpaddr", "127.0.0.1");
    set_long("oscsendudpport", 30337);
    set_long("oscreceivemode", 0);
    set_long("oscreceiveudpport", 30338);
    set_long("oscqueryenable", 0);
    set_long("oscqueryport", 30339);
    set_long("oscprefixmode", 1);
    set_sym("oscprefix", "");
    set_long("oscvaluemode", 0);
    set_long("oscuseparamprefix", 1);
    set_long("oscparamenableddefault", 1);
}

void preferences_preload(void)
{
    translation_initpreferences();
    short path = preferences_folder();
    if (!path)
        return;
    t_dictionary *d = nullptr;
    if (dictionary_read(kFileName, path, &d) != ERR_NONE || !d)
        return;
    t_object *section = nullptr;
    if (dictionary_getdictionary(d, gensym("preferences"), &section) == ERR_NONE && section) {
        auto *s = reinterpret_cast<t_dictionary *>(section);
        // The restore that follows then finds the port unchanged: only a
        // change made while running needs a restart.
        t_atom_long port = 0;
        if (dictionary_getlong(s, gensym("jwebremotedebuggingport"), &port) == ERR_NONE)
            cweb_setremotedebuggingport(static_cast<long>(port));
        t_symbol *set = nullptr;
        // A symbol outlives the dictionary it was read from, so it can be kept after the file is
        // freed below. An empty name counts as none.
        if (dictionary_getsym(s, gensym("syntaxcolorset"), &set) == ERR_NONE && set && set->s_name[0])
            s_preloaded_syntaxcolorset = set;
    }
    object_free(d);
}

// Returns 0 on success and -1 otherwise, with both outputs null on failure. If d is given, the
// caller owns the file dictionary and must free it, and the section points into it.
long preferences_restore(t_object *target, const char *filename, t_symbol *section, short path, t_dictionary **d,
                         t_dictionary **sectiondict)
{
    if (d)
        *d = nullptr;
    if (sectiondict)
        *sectiondict = nullptr;
    if (!target || !filename || !section)
        return -1;
    t_dictionary *file = nullptr;
    if (dictionary_read(filename, path, &file) != ERR_NONE || !file)
        return -1;
    // A file without entries counts as a failure, so start-up falls back to the defaults.
    if (dictionary_getentrycount(file) == 0) {
        object_free(file);
        return -1;
    }
    t_object *found = nullptr;
    if (dictionary_getdictionary(file, section, &found) != ERR_NONE || !found) {
        object_free(file);
        return -1;
    }
    auto *s = reinterpret_cast<t_dictionary *>(found);
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(s, &n, &keys) == ERR_NONE) {
        for (long i = 0; i < n; ++i)
            restore_key(target, s, keys[i]);
        dictionary_freekeys(s, n, keys);
    }
    if (d)
        *d = file;
    else
        object_free(file);
    // Without d the file has just been freed and the section with it, so no pointer to it is
    // handed out.
    if (sectiondict)
        *sectiondict = d ? s : nullptr;
    return 0;
}

void preferences_startup(void)
{
    short path = preferences_folder();
    if (!path || !app())
        return;
    // The file is kept after the restore because preferences_getatomforkey answers from it.
    if (preferences_restore(app(), kFileName, gensym("preferences"), path, &s_file, &s_section) != 0)
        preferences_defaults();
    tell_clients(1, path);
    // Comes last, so that the values set by the restore, the defaults or the clients don't
    // schedule a save themselves.
    make_watcher();
}

// Bit 1 of flags takes in attributes without a save mark, and bit 2 leaves out values equal to the
// class prototype; flags 3 thus writes every attribute that differs from its prototype. The handle
// goes to the caller.
long preferences_savetohandle(t_object *x, t_symbol *section, t_handle *h, long flags)
{
    if (h)
        *h = nullptr;
    if (!x || !section || !h)
        return -1;
    t_dictionary *outer = dictionary_new();
    t_dictionary *inner = dictionary_new();
    dictionary_appenddictionary(outer, section, reinterpret_cast<t_object *>(inner));
    t_dictionary *prototype = dictionary_prototypefromclass(object_class(x));
    t_symbol *save = gensym("save");
    // The kept name list fits only the application object's saved attributes; in the other cases
    // the loop walks all names and tests the mark itself unless bit 1 is set.
    const bool app_saved = x == app() && !(flags & 1);
    for (t_symbol *name : app_saved ? saved_names(x) : attribute_names(x)) {
        if (!app_saved && !(flags & 1) && object_attr_attr_getlong(x, name, save) == 0)
            continue;
        if (flags & 2) {
            long ac = 0;
            t_atom *av = nullptr;
            const bool same = object_attr_getvalueof(x, name, &ac, &av) == ERR_NONE &&
                              equals_prototype(prototype, name, ac, av);
            sysmem_freeptr(av);
            if (same)
                continue;
        }
        append_value(inner, x, name);
    }
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writedictionary(w, outer);
    jsonwriter_getoutput(w, h);
    // The text is used after the writer is freed, so it has to be detached from it first.
    jsonwriter_detachoutput(w, 1);
    object_free(w);
    object_free(outer);
    return 0;
}

void preferences_savenow(void)
{
    if (!saving_allowed() || !app())
        return;
    short path = preferences_folder();
    if (!path)
        return;
    t_handle text = nullptr;
    t_jsonwriter *w = jsonwriter_new();
    // The dictionary stays in the cache and must not be freed here.
    jsonwriter_writedictionary(w, cached_preferences(app()));
    jsonwriter_getoutput(w, &text);
    jsonwriter_detachoutput(w, 1);
    object_free(w);
    // Written beside the old file and renamed over it: a failed write keeps
    // every preference the old file held.
    const short err = prefs_write_handle(path, kFileName, text);
    if (err)
        error("error %d writing %s", static_cast<int>(err), kFileName);
    if (text)
        sysmem_freehandle(text);
    tell_clients(2, path);
}

void preferences_shutdown(void)
{
    if (s_watcher)
        object_free(s_watcher);
    // Cleared before the save: with no watcher, cached_preferences reads every saved value afresh
    // and doesn't trust the dirty marks.
    s_watcher = nullptr;
    preferences_savenow();
    cache_free();
    if (s_file)
        object_free(s_file);
    s_file = nullptr;
    s_section = nullptr;
}

// Answers from the file as read at start-up, so later changes don't show. Returns -1 for a key not
// in the file, and for any key before start-up, after shut-down or when the restore failed.
long preferences_getatomforkey(t_symbol *key, t_atom *value)
{
    if (!s_section || !key || !value || !dictionary_hasentry(s_section, key))
        return -1;
    return dictionary_getatom(s_section, key, value) == ERR_NONE ? 0 : -1;
}

t_zov_err preferences_writedictionary(t_dictionary *d, const char *filename)
{
    // With this flag set nothing is written, yet the caller is told of success.
    if (zov_target_flags_get() & ZOV_TARGET_EDITOR_NODB)
        return ERR_NONE;
    short path = 0;
    const short err = preferences_path("", 1, &path);
    if (err)
        return err;
    return prefs_write_dictionary(d, path, filename);
}

// On success the dictionary belongs to the caller, who has to free it.
t_zov_err preferences_readdictionary(const char *filename, t_dictionary **d)
{
    short path = 0;
    const short err = preferences_path("", 1, &path);
    if (err)
        return err;
    return dictionary_read(filename, path, d);
}

// Returns -1 for a name that contains "Audio Status" anywhere, in exactly this case, and 0 for any
// other name or null.
long prefeditors_filter(const char *name)
{
    return name && std::strstr(name, "Audio Status") ? -1 : 0;
}

}
