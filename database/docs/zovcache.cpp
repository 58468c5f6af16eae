// The file cache's folder and its index of derived files, each with the
// source it was made from and when it was last used.
#include "zov/zovcache.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/clock.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/qelem.h"
#include "zov/symbol.h"
#include "zov/systime.h"

#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

// Keeps the index in one shared dictionary, loaded on first use and written back whenever a use is
// recorded. The public functions all start with zovcache_init, which sets up the folder and the
// dictionary that the rest rely on. zovcache_usefile stores a source's path and date, and
// zovcache_checkfile later compares them with the source as it is now. The single object exists to
// carry a clock and a qelem, through which a recorded use leads to one more write of the index.
struct t_zovcache {
    t_object ob;
    t_clock *clock;
    t_qelem *qelem;
};

constexpr const char *k_index_name = "cacheinfo.json";

std::once_flag s_class_once;
t_class *s_zovcache_class;
t_zovcache *s_zovcache_instance;
short s_cachepath;
t_dictionary *s_cacheindex;
// Set only once the preferences folder has been found, so until then each call of zovcache_init
// tries the folder and index again.
bool s_ready;

void write_index()
{
    if (s_cacheindex)
        dictionary_write(s_cacheindex, k_index_name, s_cachepath);
}

void zovcache_qfn(t_zovcache *)
{
    write_index();
}

void zovcache_tick(t_zovcache *x)
{
    qelem_set(x->qelem);
}

void *zovcache_new()
{
    auto *x = static_cast<t_zovcache *>(object_alloc(s_zovcache_class));
    if (!x)
        return nullptr;
    x->clock = clock_new(x, fn_cast<method>(zovcache_tick));
    x->qelem = qelem_new(x, fn_cast<method>(zovcache_qfn));
    return x;
}

void zovcache_free(t_zovcache *x)
{
    // The clock goes first because its tick sets the qelem.
    if (x->clock)
        object_free(x->clock);
    if (x->qelem)
        qelem_free(x->qelem);
}

void zovcache_init()
{
    std::call_once(s_class_once, [] {
        t_class *c = class_new("zovcache", fn_cast<method>(zovcache_new), fn_cast<method>(zovcache_free),
                               sizeof(t_zovcache), nullptr, 0);
        class_register(gensym("nobox"), c);
        // Must be assigned before zovcache_new runs, which allocates from this class.
        s_zovcache_class = c;
        s_zovcache_instance = static_cast<t_zovcache *>(zovcache_new());
    });
    if (s_ready)
        return;
    short prefs = 0;
    if (preferences_path("", 1, &prefs) != 0 || !prefs)
        return;
    short cache = 0;
    if (path_getpath(prefs, "Cache", &cache) != 0 || !cache) {
        if (path_createfolder(prefs, "Cache", &cache) != 0)
            cache = 0;
    }
    s_cachepath = cache;
    if (!s_cacheindex && dictionary_read(k_index_name, s_cachepath, &s_cacheindex) != 0)
        s_cacheindex = nullptr;
    // A missing or unreadable index file is no error: the cache starts with an empty one.
    if (!s_cacheindex)
        s_cacheindex = dictionary_new();
    s_ready = true;
}

// The name and the date are reported apart because zovcache_usefile records whichever is known,
// while zovcache_checkfile needs both. fullname and modified count only when their flag is set.
bool source_of(short path, const char *filename, char *fullname, uint64_t *modified, bool *has_name, bool *has_date)
{
    *has_name = path_topathname(path, filename, fullname) == 0;
    *has_date = path_getfiledatesandsize(filename, path, nullptr, modified, nullptr, nullptr) == 0;
    return *has_name || *has_date;
}

} // namespace

extern "C" {

short zovcache_getpath(void)
{
    zovcache_init();
    return s_cachepath;
}

long zovcache_checkfile(const char *name, short path, const char *filename)
{
    zovcache_init();
    if (!name || !s_cacheindex)
        return 0;
    t_object *entry = nullptr;
    if (dictionary_getdictionary(s_cacheindex, gensym(name), &entry) != 0 || !entry)
        return 0;
    // Without a source to compare, having an entry is enough.
    if (!path || !filename)
        return 1;
    auto *d = reinterpret_cast<t_dictionary *>(entry);
    t_atom_long recorded_date = 0;
    const char *recorded_path = nullptr;
    // An entry recorded without its source lacks these keys and so never matches one.
    if (dictionary_getlong(d, gensym("modified"), &recorded_date) != 0 ||
        dictionary_getstring(d, gensym("path"), &recorded_path) != 0 || !recorded_path)
        return 0;
    char fullname[MAX_PATH_CHARS];
    uint64_t modified = 0;
    bool has_name = false, has_date = false;
    source_of(path, filename, fullname, &modified, &has_name, &has_date);
    // The dates must be equal, not just in order: with 1000 recorded, a source now dated 900 fails
    // as one dated 1100 does.
    return has_name && has_date && static_cast<uint64_t>(recorded_date) == modified &&
           std::strcmp(recorded_path, fullname) == 0;
}

void zovcache_usefile(const char *name, short path, const char *filename)
{
    zovcache_init();
    if (!name || !s_cacheindex)
        return;
    const auto now = static_cast<t_atom_long>(systime_seconds_local());
    t_symbol *key = gensym(name);
    t_object *found = nullptr;
    dictionary_getdictionary(s_cacheindex, key, &found);
    auto *entry = found ? reinterpret_cast<t_dictionary *>(found) : dictionary_new();
    if (!entry)
        return;
    dictionary_appendlong(entry, gensym("last_accessed"), now);
    if (path && filename) {
        char fullname[MAX_PATH_CHARS];
        uint64_t modified = 0;
        bool has_name = false, has_date = false;
        source_of(path, filename, fullname, &modified, &has_name, &has_date);
        // A part that can't be read now is left as the entry had it.
        if (has_name)
            dictionary_appendstring(entry, gensym("path"), fullname);
        if (has_date)
            dictionary_appendlong(entry, gensym("modified"), static_cast<t_atom_long>(modified));
    }
    // An entry already in the index was changed in place, so only a new one is added.
    if (!found)
        dictionary_appenddictionary(s_cacheindex, key, reinterpret_cast<t_object *>(entry));
    write_index();
    // The index is already on disk here; the clock then sets the qelem, whose function writes it
    // again.
    if (s_zovcache_instance && s_zovcache_instance->clock)
        clock_delay(s_zovcache_instance->clock, 0);
}

}
