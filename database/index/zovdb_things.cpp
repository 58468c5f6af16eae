/*
 * Keeps tag lists in memory for things of the index, writes them back in one go, and tells the
 * application when the index changes. A thing is found or made under its name and kind in a shared
 * map, starts with the tags stored in its row, and collects more until zovdb_tag_dequeue saves and
 * frees them all. Class setup must come first, since lookups return null without the classes and
 * the map. Changes to the index take a separate path: zovdb_notify records the progress and passes
 * the event to a single listener, which informs its clients at once and defers the application's
 * message to a queue element.
 */
#include "database/index/zovdb_things.h"

#include "core/object/messages/dispatch.h"
#include "database/index/zovdb.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Owns both the dictionary and the text. The text is a cache of the joined list: adding or
// removing a tag sets changed, and zovdb_tags_tostring rebuilds it and clears the flag.
struct t_zovdb_tags {
    t_object ob;
    t_dictionary *entries; // key (lower-cased, unquoted) -> tag as first given
    std::string *text;
    char changed;
};

// An id of 0 or less means no row is known yet, and a later lookup tries again. The thing owns its
// tag list, which is null when the gate was closed at creation.
struct t_dbthing {
    t_object ob;
    t_atom_long id;
    t_object *tags;
};

struct t_zovdb_listener {
    t_object ob;
    t_qelem *qelem;
};

t_class *s_tags_class = nullptr;
t_class *s_thing_class = nullptr;
t_class *s_listener_class = nullptr;
t_zovdb_listener *s_zovdb_listener = nullptr;

constexpr long k_thingmap_slots = 12503;
// Guards the map and the lifetime of the things in it. Where the index is needed as well, it is
// obtained before this mutex, and that order has to be kept to avoid a deadlock.
std::mutex s_thingmap_mut;
std::unordered_map<t_symbol *, t_dbthing *> *s_thingmap = nullptr;

// The last progress reported, or -1 when a notification came without one.
std::atomic<t_atom_long> s_progress{-1};
std::atomic<t_qelem *> s_toolbar_qelem{nullptr};
// A counter, not a flag: two calls to disable take it from 1 to -1, and two to enable are needed
// before it is above 0 again.
std::atomic<long> s_notification_enabled{1};

// Tags

void *tags_new()
{
    auto *x = static_cast<t_zovdb_tags *>(object_alloc(s_tags_class));
    if (!x)
        return nullptr;
    x->entries = dictionary_new();
    x->text = new std::string;
    return x;
}

void tags_free(t_zovdb_tags *x)
{
    if (x->entries)
        object_free(x->entries);
    delete x->text;
}

// Tags that differ only in case share one key. With a limit of 256, "Drum Loop" in quotes becomes
// the key drum loop, while the dictionary's value keeps the spelling given.
t_symbol *tag_key(const char *tag, size_t limit, bool unquote)
{
    char buf[260];
    std::snprintf(buf, limit + 1 < sizeof buf ? limit + 1 : sizeof buf, "%s", tag);
    for (char *p = buf; *p; ++p)
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return gensym(unquote ? unquote_string(buf) : buf);
}

// Calls fn with every tag text of the list, in the entries' key order.
template <typename F>
void each_tag(t_zovdb_tags *x, F fn)
{
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys(x->entries, &n, &keys);
    for (long i = 0; i < n; ++i) {
        t_symbol *value = nullptr;
        dictionary_getsym(x->entries, keys[i], &value);
        // Falls back to the key when the entry holds no symbol.
        fn(value ? value->s_name : keys[i]->s_name);
    }
    if (keys)
        dictionary_freekeys(x->entries, n, keys);
}

// Things

void *thing_new()
{
    auto *x = static_cast<t_dbthing *>(object_alloc(s_thing_class));
    if (x)
        x->tags = zovdb_tags_new();
    return x;
}

void thing_free(t_dbthing *x)
{
    if (x->tags)
        object_free(x->tags);
}

void add_text(t_object *tags, const char *text)
{
    if (!tags || !text || !text[0])
        return;
    zovdb_tags_fromstring(tags, text, ",");
}

// Listener

// Redraws the progress of the active patcher window's toolbar.
void toolbar_qelem(void *)
{
    // Each step may come up empty, with no application object, no active window or a view that is
    // not a patcher's, and then nothing is redrawn.
    t_object *app = static_cast<t_object *>(gensym("zov")->s_thing);
    t_object *window = app ? object_attr_getobj(app, gensym("activewindow")) : nullptr;
    if (!window || !object_attr_getlong(window, gensym("active")))
        return;
    t_object *view = object_attr_getobj(window, gensym("assoc"));
    if (view && object_classname(view) == gensym("patcherview") && patcherview_get_patcher(view))
        object_method(view, gensym("commandupdate"));
}

void listener_qelem(t_zovdb_listener *)
{
    // The counter holds back just this message to the application; the listener's clients and the
    // two servers are informed regardless.
    if (s_notification_enabled <= 0)
        return;
    if (t_symbol *app = gensym("zov"); app->s_thing)
        object_method(app->s_thing, gensym("dbupdated"));
}

void listener_notify(t_zovdb_listener *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    static t_symbol *const update = gensym("update");
    static t_symbol *const dbview_update = gensym("dbview_update");
    // Both messages are passed on as update; any other, or a state of -1, is dropped.
    if ((msg != update && msg != dbview_update) || zovdb_getstate() == -1)
        return;
    object_notify(x, update, data);
    for (const char *server : {"##nesvara_file##", "##nesvara_docs##"})
        if (auto *bound = static_cast<t_object *>(gensym(server)->s_thing))
            object_method(bound, update, data);
    // Setting a queue element that is already pending does not queue it twice, so a burst of
    // changes leads to one dbupdated.
    if (x->qelem)
        qelem_set(x->qelem);
}

void *listener_new()
{
    auto *x = static_cast<t_zovdb_listener *>(object_alloc(s_listener_class));
    if (x)
        x->qelem = qelem_new(x, fn_cast<method>(listener_qelem));
    return x;
}

void listener_free(t_zovdb_listener *x)
{
    if (x->qelem)
        qelem_free(x->qelem);
}

} // namespace

extern "C" {

void zovdb_things_initclasses(void)
{
    // Can be called again: classes are registered once, while the map is made anew if
    // zovdb_things_free has removed it.
    std::lock_guard<std::mutex> l(s_thingmap_mut);
    if (!s_tags_class) {
        t_class *c = class_new("zovdb_tags", fn_cast<method>(tags_new), fn_cast<method>(tags_free),
                               sizeof(t_zovdb_tags), nullptr, 0);
        class_register(_sym_nobox, c);
        s_tags_class = c;
        c = class_new("dbthing", fn_cast<method>(thing_new), fn_cast<method>(thing_free), sizeof(t_dbthing),
                      nullptr, 0);
        class_register(_sym_nobox, c);
        s_thing_class = c;
    }
    if (!s_thingmap) {
        s_thingmap = new std::unordered_map<t_symbol *, t_dbthing *>;
        // Asks for the buckets in advance so that filling the map causes fewer rehashes.
        s_thingmap->rehash(k_thingmap_slots);
    }
}

void zovdb_things_free(void)
{
    // Frees the things without writing their tags, so zovdb_tag_dequeue has to run before this if
    // they are to be kept. With the map gone, later lookups return null.
    std::lock_guard<std::mutex> l(s_thingmap_mut);
    if (!s_thingmap)
        return;
    for (auto &entry : *s_thingmap)
        object_free(entry.second);
    delete s_thingmap;
    s_thingmap = nullptr;
}

t_object *zovdb_tags_new(void)
{
    if (!zovdb_gate() || !s_tags_class)
        return nullptr;
    return static_cast<t_object *>(tags_new());
}

void zovdb_tags_append(t_object *tags, const char *tag)
{
    auto *x = reinterpret_cast<t_zovdb_tags *>(tags);
    if (!x || !tag || !tag[0])
        return;
    t_symbol *key = tag_key(tag, 256, true);
    // The first spelling wins: after Drum, adding drum changes nothing and leaves the cached text
    // valid.
    if (!key->s_name[0] || dictionary_hasentry(x->entries, key))
        return;
    dictionary_appendsym(x->entries, key, gensym(tag));
    x->changed = 1;
}

void zovdb_tags_fromstring(t_object *tags, const char *text, const char *separator)
{
    if (!tags || !text || !text[0])
        return;
    char *own = const_cast<char *>(text);
    char *normal = zovdb_normalizetagstring(own, separator ? separator : ",");
    std::string all = normal ? normal : "";
    // The normalizer returns its argument when there was nothing to do, and a new block otherwise;
    // only the new block is freed here.
    if (normal && normal != own)
        sysmem_freeptr(normal);
    size_t start = 0;
    // The end position is included so that the last piece is handled: for a,b the pieces start at
    // 0 and 2, then start becomes 4, past the size of 3. Empty pieces are ignored by
    // zovdb_tags_append.
    while (start <= all.size()) {
        size_t comma = all.find(',', start);
        if (comma == std::string::npos)
            comma = all.size();
        const std::string one = all.substr(start, std::min<size_t>(comma - start, 255));
        zovdb_tags_append(tags, one.c_str());
        start = comma + 1;
    }
}

const char *zovdb_tags_tostring(t_object *tags)
{
    auto *x = reinterpret_cast<t_zovdb_tags *>(tags);
    if (!x)
        return "";
    // The pointer returned refers to the list's own text, so it holds only until the text is
    // rebuilt or the list is freed.
    if (!x->changed && !x->text->empty())
        return x->text->c_str();
    x->text->clear();
    each_tag(x, [x](const char *tag) {
        if (!x->text->empty())
            *x->text += ",";
        *x->text += tag;
    });
    x->changed = 0;
    return x->text->c_str();
}

void zovdb_tags_append_fromtags(t_object *target, t_object *source)
{
    auto *s = reinterpret_cast<t_zovdb_tags *>(source);
    if (!target || !s)
        return;
    each_tag(s, [target](const char *tag) { zovdb_tags_append(target, tag); });
}

void zovdb_tags_remove_fromtags(t_object *target, t_object *source)
{
    auto *t = reinterpret_cast<t_zovdb_tags *>(target);
    auto *s = reinterpret_cast<t_zovdb_tags *>(source);
    if (!t || !s)
        return;
    each_tag(s, [t](const char *tag) {
        // Matching is by key, so Drum in the source also removes drum from the target.
        t_symbol *key = tag_key(tag, 255, false);
        if (dictionary_hasentry(t->entries, key)) {
            dictionary_deleteentry(t->entries, key);
            t->changed = 1;
        }
    });
}

// Rewrites a tag list with plain commas between the tags. The result is either the text itself,
// when it holds neither space nor comma, or a new block the caller must free. With a comma as
// separator, "drum, bass loop" becomes "drum,bass loop"; with a space, a quoted "a b" followed by
// c becomes a b,c.
char *zovdb_normalizetagstring(char *text, const char *separator)
{
    if (!text || !text[0] || (!std::strchr(text, ' ') && !std::strchr(text, ',')))
        return text;
    const char sep = separator && separator[0] ? separator[0] : ',';
    const size_t length = std::strlen(text);
    char *out = static_cast<char *>(sysmem_newptrclear(static_cast<t_ptr_size>(length + 2)));
    size_t o = 0;
    const char *p = text;
    auto trim = [&] {
        while (o > 0 && std::isspace(static_cast<unsigned char>(out[o - 1])))
            --o;
    };
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (!*p)
            break;
        // The comma is written before each further piece, not after the last one, whichever
        // separator the input used.
        if (o > 0)
            out[o++] = ',';
        // A piece can open with a quote, which protects separators inside it, or with a comma left
        // over from an empty piece. So a,,b gives a,b.
        if (*p == '"' || *p == ',') {
            const char open = *p++;
            while (*p && (std::isspace(static_cast<unsigned char>(*p)) || *p == '"'))
                ++p;
            while (*p && *p != open && *p != '"')
                out[o++] = *p++;
            if (*p == open)
                ++p;
        } else {
            while (*p && *p != sep)
                out[o++] = *p++;
            if (*p == sep)
                ++p;
        }
        trim();
    }
    trim();
    // A trailing comma written for a last empty piece.
    if (o > 0 && out[o - 1] == ',')
        --o;
    out[o] = 0;
    return out;
}

// The index is read before the map's mutex is taken: a lookup never holds
// the mutex while it waits for the index.
t_object *dbthing_get_withdbid(const char *name, const char *kind, t_atom_long id)
{
    if (!zovdb_gate() || !s_thing_class || !name || !kind)
        return nullptr;
    char keytext[512];
    std::snprintf(keytext, sizeof keytext, "%s/%s", name, kind);
    t_symbol *key = gensym(keytext);
    {
        std::lock_guard<std::mutex> l(s_thingmap_mut);
        if (s_thingmap) {
            auto it = s_thingmap->find(key);
            // Only a thing with a known id ends the lookup here. The id passed in is then not
            // compared with the stored one.
            if (it != s_thingmap->end() && it->second->id > 0)
                return &it->second->ob;
        }
    }
    t_atom_long found = id;
    std::string tags;
    t_db_result *r = nullptr;
    // Without an id the row is found by name and kind; with one, only its tags are needed.
    if (id <= 0) {
        const char *values[] = {name, kind};
        zovdb_query_bound_nofb(&r, "SELECT DISTINCT _id, _tags FROM _things WHERE _name = ? AND _kind = ?", 2,
                               values);
        found = db_result_long(r, 0, 0);
        if (db_result_numrecords(r) > 0 && db_result_string(r, 0, 1))
            tags = db_result_string(r, 0, 1);
    } else {
        const std::string text = std::to_string(id);
        const char *values[] = {text.c_str()};
        zovdb_query_bound_nofb(&r, "SELECT _tags FROM _things WHERE _id = ?", 1, values);
        if (db_result_numrecords(r) > 0 && db_result_string(r, 0, 0))
            tags = db_result_string(r, 0, 0);
    }
    if (r)
        object_free(r);
    std::lock_guard<std::mutex> l(s_thingmap_mut);
    if (!s_thingmap)
        return nullptr;
    t_dbthing *thing = nullptr;
    // Looked up again because another thread may have added the same key while the mutex was free.
    // An existing thing keeps its id if that is above 0.
    auto it = s_thingmap->find(key);
    if (it != s_thingmap->end()) {
        thing = it->second;
        if (thing->id <= 0)
            thing->id = found;
    } else {
        thing = static_cast<t_dbthing *>(thing_new());
        if (!thing)
            return nullptr;
        thing->id = found;
        (*s_thingmap)[key] = thing;
    }
    // Stored tags are merged into the list first, because the write-back replaces the whole column
    // and would otherwise lose them.
    add_text(thing->tags, tags.c_str());
    return &thing->ob;
}

t_object *dbthing_set(const char *name, const char *kind, t_atom_long id, const char *tags)
{
    t_object *thing = dbthing_get_withdbid(name, kind, id);
    if (thing) {
        // Taken only after the lookup has returned: the lookup locks the same mutex, which is not
        // recursive.
        std::lock_guard<std::mutex> l(s_thingmap_mut);
        add_text(reinterpret_cast<t_dbthing *>(thing)->tags, tags);
    }
    return thing;
}

t_atom_long dbthing_getid(t_object *thing)
{
    return thing ? reinterpret_cast<t_dbthing *>(thing)->id : 0;
}

t_object *dbthing_gettags(t_object *thing)
{
    return thing ? reinterpret_cast<t_dbthing *>(thing)->tags : nullptr;
}

void zovdb_tag_dequeue(void)
{
    if (!zovdb_gate() || !zovdb_flags().zovdb_canwrite)
        return;
    // The index is obtained before anything is taken from the map, so when it is not ready the
    // things stay there for a later call.
    t_database *db = zovdb_getdb_start_internal(0);
    if (!db) {
        if (!zovdb_flags().freeing)
            cpost("zovdb_tag_dequeue: NOT READY\n");
        return;
    }
    {
        std::lock_guard<std::mutex> l(s_thingmap_mut);
        if (s_thingmap) {
            for (auto &entry : *s_thingmap) {
                t_dbthing *thing = entry.second;
                const char *text = zovdb_tags_tostring(thing->tags);
                // Things without a row and things with an empty list write nothing, but are freed
                // like the others.
                if (thing->id > 0 && text[0]) {
                    const std::string id = std::to_string(thing->id);
                    const char *values[] = {text, id.c_str()};
                    db_query_bound(db, nullptr, "UPDATE _things SET _tags = ? WHERE _id = ?", 2, values);
                }
                object_free(thing);
            }
            // Every pointer in the map has just been freed, so it must be emptied before the mutex
            // is released. Pointers handed out by dbthing_set or a lookup end their life here too.
            s_thingmap->clear();
        }
    }
    zovdb_getdb_stop(0);
}

void zovdb_listener_init(void)
{
    if (s_listener_class)
        return;
    t_class *c = class_new("zovdb_listener", fn_cast<method>(listener_new), fn_cast<method>(listener_free),
                           sizeof(t_zovdb_listener), nullptr, 0);
    class_addmethod(c, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_listener_class = c;
    // Made directly after the class is registered, since its constructor allocates from that
    // class.
    s_zovdb_listener = static_cast<t_zovdb_listener *>(listener_new());
}

void zovdb_listener_free(void)
{
    if (s_zovdb_listener) {
        object_free(s_zovdb_listener);
        s_zovdb_listener = nullptr;
    }
}

t_object *zovdb_getlistener(void)
{
    return zovdb_gate() && s_zovdb_listener ? &s_zovdb_listener->ob : nullptr;
}

void zovdb_enablenotifications(long on)
{
    // The count changes even when the database cannot be had; only the database's own attribute is
    // then left as it was.
    const long count = on ? ++s_notification_enabled : --s_notification_enabled;
    t_database *db = zovdb_getdb_start_internal(0);
    if (!db)
        return;
    object_attr_setlong(db, gensym("changenotification"), count > 0 ? 1 : 0);
    zovdb_getdb_stop(0);
}

long zovdb_notifications_count(void)
{
    return s_notification_enabled;
}

void zovdb_notifications_set(long count)
{
    s_notification_enabled = count;
}

void zovdb_notify(t_atom_long *progress)
{
    // Progress is recorded and listeners are told only if the index can be obtained, while the
    // toolbar is asked to redraw in either case.
    if (zovdb_getdb_start_internal(0)) {
        s_progress = progress ? *progress : -1;
        if (s_zovdb_listener)
            listener_notify(s_zovdb_listener, nullptr, gensym("update"), nullptr, progress);
        zovdb_getdb_stop(0);
    }
    if (t_qelem *q = s_toolbar_qelem.load())
        qelem_set(q);
}

void zovdb_toolbar_qelem_new(void)
{
    if (!s_toolbar_qelem.load())
        s_toolbar_qelem = qelem_new(nullptr, fn_cast<method>(toolbar_qelem));
}

void zovdb_toolbar_qelem_free(void)
{
    // The exchange empties the pointer before the element is freed, so a second call finds nothing
    // to free.
    if (t_qelem *q = s_toolbar_qelem.exchange(nullptr))
        qelem_free(q);
}

t_atom_long zovdb_getprogress(void)
{
    return s_progress;
}

}
