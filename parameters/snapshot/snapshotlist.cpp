// The snapshot list of an owner (a top-level patcher, or any object that
// asks): capture, restore, order, names, files and the saved list.
#include "parameters/snapshotlist.h"

#include "core/object/interfaces/jpatchercontroller_interface.h"
#include "core/object/interfaces/zovdb_interface.h"
#include "core/object/messages/dispatch.h"
#include "parameters/snapshot/snapshot_file.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/fileusage.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include "patcher/documents/patcher_hierarchy.h"
#include "patcher/record/jpatcher_views.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// State behind one owner's snapshots. The owner's messages find it through s_lists, the extern "C"
// functions through as_list. Containers hold the snapshots in user order, and current is an index
// into them. The payload itself belongs to the owner, which is asked for it with
// createsnapshotpayload and given it back with applysnapshotpayload. The C++ members are pointers
// that snapshotlist_setup creates and list_free deletes.
struct t_snapshotlist {
    // Must stay the first member: as_list and the extern "C" functions cast between t_object and
    // this struct.
    t_object ob;
    t_object *owner;
    t_symbol *list_name;
    t_symbol *origin;
    std::vector<t_dictionary *> *containers; // owned
    // Index of the current snapshot, or -1 for none, for instance after a momentary state has been
    // applied.
    long current;
    // Types this owner accepts; payload_at, restore, import and applysnapshot check a reader
    // against them before using it.
    std::vector<t_symbol *> *types;
    // Guards momentary and cache_valid only. The containers, current and the flags are used
    // without it.
    std::mutex *cache_mutex;
    char cache_valid;
    // Cached state for snapshotlist_getvalueof, owned by the list. It may be answered only while
    // cache_valid is set.
    t_dictionary *momentary;
    char valid;
    char autosave;
    // Set while restore runs. It stops a nested restore and keeps devalidate_parent quiet for
    // changes that the restore itself causes.
    char restoring;
    // Set while update_files runs. It mutes notify and keeps queue_update from scheduling a second
    // pass.
    char updating;
    // Set once the file search has run. Clearing it is what makes the next queue_update schedule a
    // new search.
    char files_current;
    // File id to what the database said of it: null (nothing yet), a name,
    // or the duplicate marker.
    std::unordered_map<t_symbol *, t_symbol *> *file_ids;
};

// Created on first use by list_class; as_list also compares against it to recognise a list object.
t_class *s_class = nullptr;
// Owner to list: the owner's attributes and methods find their list here.
std::unordered_map<t_object *, t_snapshotlist *> s_lists;

// gensym gives one pointer per distinct string, which is why symbols are compared with ==
// throughout.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_symbol *empty()
{
    return gensym("");
}

// True for both a null symbol and the empty one, since either can stand for "not given".
bool blank(t_symbol *s)
{
    return !s || !*s->s_name;
}

// Answers null for a null object or one of another class, so the public functions quietly do
// nothing when handed the wrong object. Before the first setup there is no class and nothing
// matches.
t_snapshotlist *as_list(t_object *o)
{
    return o && s_class && object_class(o) == s_class ? reinterpret_cast<t_snapshotlist *>(o) : nullptr;
}

t_snapshotlist *list_of(t_object *owner)
{
    auto it = s_lists.find(owner);
    return it == s_lists.end() ? nullptr : it->second;
}

// The result is borrowed: it still belongs to d and must not be freed by the caller.
t_dictionary *sub(t_dictionary *d, const char *key)
{
    t_object *o = nullptr;
    if (!d || dictionary_getdictionary(d, sym(key), &o) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

long count(t_snapshotlist *x)
{
    return static_cast<long>(x->containers->size());
}

// Out-of-range indexes, -1 included, give null, so the result of position_of can be passed
// straight in. The dictionary stays owned by its container and dies with it when put replaces it
// or remove_at takes it out.
t_dictionary *snapshot_at(t_snapshotlist *x, long i)
{
    if (i < 0 || i >= count(x))
        return nullptr;
    return sub((*x->containers)[static_cast<size_t>(i)], "snapshot");
}

// Answers the empty symbol rather than null when there is no ID, so results can be compared
// directly.
t_symbol *id_of(t_dictionary *container)
{
    t_symbol *id = nullptr;
    if (!container || dictionary_getsym(container, sym("ID"), &id) != ERR_NONE || !id)
        return empty();
    return id;
}

// Linear search by ID. IDs are used where a position could shift between the request and the edit,
// as with requests that go through the controller.
long position_of(t_snapshotlist *x, t_symbol *id)
{
    for (long i = 0; i < count(x); ++i)
        if (id_of((*x->containers)[static_cast<size_t>(i)]) == id)
            return i;
    return -1;
}

bool has_entries(t_dictionary *d)
{
    return d && dictionary_getentrycount(d) > 0;
}

// Also the range check for current. A container made by container_new holds at least its ID, so
// for those this is true whenever current points into the list.
bool current_has_entries(t_snapshotlist *x)
{
    return x->current >= 0 && x->current < count(x) &&
           has_entries((*x->containers)[static_cast<size_t>(x->current)]);
}

// Silent during update_files, so listeners are not sent to a list that is only half updated.
void notify(t_snapshotlist *x)
{
    if (!x->updating)
        object_notify(x->owner, sym("snapshotlistchanged"), nullptr);
}

// Goes through the owner's attribute instead of writing valid directly. An owner that already had
// a snapshotvalid attribute kept its own, because add_attribute does not replace it.
void set_owner_valid(t_snapshotlist *x, long v)
{
    object_attr_setlong(x->owner, sym("snapshotvalid"), v);
}

// A container holds a new ID and a clone of the snapshot.
t_dictionary *container_new(t_dictionary *snapshot, bool adopt)
{
    // With adopt the new container takes over the snapshot, and the caller must not free it
    // afterwards; without it the caller keeps its own. Each call makes a fresh ID, so replacing a
    // snapshot through a new container also changes the ID it is found by.
    t_dictionary *c = dictionary_new();
    dictionary_appendsym(c, sym("ID"), symbol_unique());
    if (snapshot)
        dictionary_appenddictionary(c, sym("snapshot"),
                                    reinterpret_cast<t_object *>(adopt ? snapshot : dictionary_clone(snapshot)));
    return c;
}

// Puts a clone of the container at the index, keeping its embed flag.
void put(t_snapshotlist *x, t_dictionary *container, long index, bool replace)
{
    // The list stores its own clone, ID included, so the caller still owns the container it passed
    // and frees it after the call.
    t_dictionary *c = dictionary_clone(container);
    if (t_dictionary *s = sub(c, "snapshot")) {
        // snapshot_setembed is given the reverse of what snapshot_getembed answers, just as
        // setembedsnapshot_def passes 0 to turn embedding on. Passing the value straight through
        // would flip the flag.
        snapshot_setembed(s, snapshot_getembed(s) ? 0 : 1);
        // emplace leaves an existing entry alone, so a name or marker noted during a running
        // update is not lost.
        if (t_symbol *id = snapshot_getfileid(s); !blank(id))
            x->file_ids->emplace(id, nullptr);
    }
    if (replace && index >= 0 && index < count(x)) {
        // Frees the old container together with its snapshot. Pointers from snapshot_at for this
        // index are dead from here on, so read what is needed from them first.
        object_free((*x->containers)[static_cast<size_t>(index)]);
        (*x->containers)[static_cast<size_t>(index)] = c;
        return;
    }
    // A negative index or one past the end means append. With three containers, -1 and 7 both
    // become 3. An insert leaves current alone; capture and restore set it themselves.
    if (index < 0 || index > count(x))
        index = count(x);
    x->containers->insert(x->containers->begin() + index, c);
}

// Takes the container out; `current` follows the current container, and an
// emptied list has none.
void remove_at(t_snapshotlist *x, long index)
{
    // Example with current 2 in a list of three: removing index 0 makes current 1, so it still
    // means the same snapshot, while removing index 2 makes it 0, the first one left.
    if (index < 0 || index >= count(x))
        return;
    // The file ID has to be read before the container is freed, since the snapshot lives inside
    // it.
    if (t_symbol *id = snapshot_getfileid(snapshot_at(x, index)); !blank(id))
        x->file_ids->erase(id);
    object_free((*x->containers)[static_cast<size_t>(index)]);
    x->containers->erase(x->containers->begin() + index);
    if (x->containers->empty())
        x->current = -1;
    else if (x->current == index || x->current < 0)
        x->current = 0;
    else if (x->current > index)
        --x->current;
}

// A patcher is its own answer; for other objects the "#P" entry gives the patcher that contains
// them, and the result stays null if there is none.
t_object *patcher_of(t_object *owner)
{
    if (object_classname(owner) == sym("jpatcher"))
        return owner;
    t_object *p = nullptr;
    object_obex_lookup(owner, sym("#P"), &p);
    return p;
}

// The editing controller when this request comes from the side bar.
t_object *sidebar_controller(t_snapshotlist *x)
{
    // Contexts are nested, so the walk goes from the innermost outward and accepts only one that
    // names this owner. A null answer tells the caller to edit the list directly instead of going
    // through the controller.
    for (t_eventcontext *e = eventcontext_get(); e; e = e->ec_previous) {
        if (e->ec_class == 2 && e->ec_variant == 772 && e->ec_object == x->owner) {
            t_object *p = patcher_of(x->owner);
            return p ? jpatcher_get_controller(p) : nullptr;
        }
    }
    return nullptr;
}

t_snapshotreader *reader_at(t_snapshotlist *x, long index)
{
    t_dictionary *s = snapshot_at(x, index);
    return s ? snapshotreader_from_dictionary(s) : nullptr;
}

long ntypes(t_snapshotlist *x)
{
    return static_cast<long>(x->types->size());
}

// Goes with ntypes: an empty list is passed on as a count of 0 and a null pointer.
t_symbol **types(t_snapshotlist *x)
{
    return x->types->empty() ? nullptr : x->types->data();
}

// The payload of the snapshot at the index, from its file when it is not
// embedded; null when it cannot be read.
t_dictionary *payload_at(t_snapshotlist *x, long index)
{
    // The caller owns the payload that comes back and has to free it or hand it on. An index out
    // of range, an unaccepted type or an unreadable file all end in null.
    t_snapshotreader *r = reader_at(x, index);
    t_dictionary *payload = nullptr;
    if (r && snapshotreader_fitstype(r, ntypes(x), types(x), 0))
        snapshotreader_getpayload(r, &payload);
    snapshotreader_free(r);
    return payload;
}

// Loads a reader into the list; answers the resulting index.
long parse_reader(t_snapshotlist *x, t_snapshotreader *r, long target, t_dictionary **momentary)
{
    // A reader that carries a whole list replaces everything here and ignores target. Otherwise
    // its one snapshot replaces the container at target, or is appended when target is out of
    // range: with two containers, target 1 replaces the second, while -1 and 2 append at index 2.
    if (snapshotreader_haslist(r)) {
        t_dictionary *list = nullptr;
        snapshotreader_getlist(r, &list);
        for (t_dictionary *c : *x->containers)
            object_free(c);
        x->containers->clear();
        long n = 0;
        t_atom *entries = nullptr;
        if (dictionary_getatoms(list, sym("entries"), &n, &entries) == ERR_NONE) {
            for (long i = 0; i < n; ++i) {
                auto *entry = reinterpret_cast<t_dictionary *>(atom_getobj(entries + i));
                // Entries that are not dictionaries are skipped, so the list can end up shorter
                // than the saved array.
                if (!entry || object_classname(entry) != sym("dictionary"))
                    continue;
                // The entry still belongs to the list dictionary freed below, so it is cloned, not
                // adopted.
                t_dictionary *c = container_new(entry, false);
                put(x, c, -1, false);
                object_free(c);
            }
        }
        t_atom_long current = 0;
        dictionary_getdeflong(list, sym("current_snapshot"), &current, 0);
        // The momentary snapshot is cloned because its parent dictionary is about to be freed. The
        // caller owns the clone.
        if (momentary)
            if (t_dictionary *m = sub(list, "momentary_snapshot"))
                *momentary = dictionary_clone(m);
        object_free(list);
        x->current = x->containers->empty() ? -1 : static_cast<long>(current);
        notify(x);
        return x->current;
    }
    t_dictionary *snapshot = nullptr;
    snapshotreader_getsnapshot(r, &snapshot);
    // A snapshot without an inner "snapshot" dictionary has no payload of its own, so the reader
    // is asked for it and it is put in. The container then works without going back to the reader.
    if (!snapshot || !sub(snapshot, "snapshot")) {
        t_dictionary *payload = nullptr;
        snapshotreader_getpayload(r, &payload);
        if (!payload) {
            if (snapshot)
                object_free(snapshot);
            return -1;
        }
        dictionary_appenddictionary(snapshot, sym("snapshot"), reinterpret_cast<t_object *>(payload));
    }
    t_dictionary *c = container_new(snapshot, true);
    long result;
    if (target < 0 || target >= count(x)) {
        result = count(x);
        put(x, c, -1, false);
        notify(x);
    } else {
        result = target;
        put(x, c, target, true);
    }
    object_free(c);
    return result;
}

// A snapshot-owning object inside a patcher makes that patcher's snapshot
// invalid when its own state changes.
void devalidate_parent(t_snapshotlist *x)
{
    // Skipped while this list is restoring, and for owners that are not parameters. restore clears
    // the flag before calling here for that reason, so a finished restore does reach the parent.
    if (x->restoring || !object_parameter_is_parameter(x->owner))
        return;
    t_object *p = patcher_of(x->owner);
    // A top-level patcher is its own patcher and has no parent to tell; without this test it would
    // invalidate itself.
    if (p && p != x->owner)
        if (t_object *holder = jpatcher_get_hubholder_ext(p, 0))
            object_method(holder, sym("devalidatesnapshot"));
}

// File snapshots: the database's snapshot files of this owner join the
// list; containers whose file is gone (or is listed twice) leave it.

t_symbol *duplicate_marker()
{
    // Compared by pointer with values that otherwise hold snapshot names, so a snapshot with this
    // very text as its name would be taken for a duplicate.
    static t_symbol *s = gensym("##DUPLICATEXXDETECTOR##");
    return s;
}

// One snapshot reported by the database. A known file ID only gets its name noted, for the
// clean-up pass to apply; an unknown one is appended as a snapshot that refers to the file. pos is
// its place in a file that holds a list, or -1 for a file with a single snapshot.
void add_file_snapshot(t_snapshotlist *x, t_dictionary *tag, t_symbol *file, t_symbol *folder, long pos)
{
    t_symbol *id = nullptr;
    if (!tag || dictionary_getsym(tag, sym("snapshotfileid"), &id) != ERR_NONE || blank(id))
        return;
    t_symbol *name = snapshot_getname(tag);
    auto it = x->file_ids->find(id);
    if (it != x->file_ids->end()) {
        it->second = name;
        return;
    }
    t_snapshotwriter *w = snapshotwriter_new(name, snapshot_getorigin(tag), snapshot_gettype(tag)->s_name,
                                             snapshot_getsubtype(tag)->s_name, 0, 0);
    snapshotwriter_addfileref(w, file, folder, pos);
    t_dictionary *built = nullptr;
    snapshotwriter_buildtodictionary(w, &built);
    snapshotwriter_free(w);
    t_dictionary *c = container_new(built, true);
    // put registers the ID with a null name, so the name is stored after it. With null the
    // clean-up pass would treat the snapshot as not reported by the database.
    put(x, c, -1, false);
    object_free(c);
    (*x->file_ids)[id] = name;
}

// A null criterion matches everything; the others must be the identical symbol.
bool fits_search_data(t_dictionary *s, t_symbol *name, t_symbol *origin, t_symbol *type, t_symbol *subtype)
{
    return (!origin || snapshot_getorigin(s) == origin) && (!type || snapshot_gettype(s) == type) &&
           (!name || snapshot_getname(s) == name) && (!subtype || snapshot_getsubtype(s) == subtype);
}

// Runs deferred, from queue_update. It asks the owner what to search for, notes or appends each
// file snapshot found, then walks the list to rename, keep or drop the ones that have a file ID.
void update_files(t_snapshotlist *x, t_symbol *, short, t_atom *)
{
    if (x->files_current || x->updating)
        return;
    // Set before the owner is called, because owner methods such as getnumsnapshots come back
    // through queue_update.
    x->updating = 1;
    t_symbol *name = nullptr, *origin = nullptr, *type = nullptr, *subtype = nullptr;
    object_method(x->owner, sym("getsearchdata"), &name, &origin, &type, &subtype);
    std::vector<t_atom> patterns;
    auto pattern = [&](const char *key, t_symbol *value) {
        if (!value)
            return;
        // The database matches on the stored JSON text, so the pattern repeats its spelling,
        // spaces around the colon included. For the name Bank it is %"name" : "Bank"%.
        std::string p = std::string("%\"") + key + "\" : \"" + value->s_name + "\"%";
        t_atom a;
        atom_setsym(&a, gensym(p.c_str()));
        patterns.push_back(a);
    };
    pattern("name", name);
    pattern("origin", origin);
    pattern("type", type);
    pattern("subtype", subtype);
    // With nothing to search for, the query is skipped, but the clean-up below still runs.
    if (!patterns.empty()) {
        t_dictionary *query = dictionary_new();
        dictionary_appendatoms(query, sym("_meta"), static_cast<long>(patterns.size()), patterns.data());
        t_dictionary *result = dictionary_new();
        interface_zovdb_search(query, result);
        long n = 0;
        t_atom *results = nullptr;
        dictionary_getatoms(result, sym("results"), &n, &results);
        for (long i = 0; i < n; ++i) {
            auto *r = static_cast<t_dictionary *>(atom_getobj(results + i));
            const char *status = nullptr;
            const char *meta = nullptr;
            // Records with a non-empty status or without metadata are passed over.
            if (!r || (dictionary_getstring(r, sym("_status"), &status) == ERR_NONE && status && *status) ||
                dictionary_getstring(r, sym("_meta"), &meta) != ERR_NONE || !meta)
                continue;
            t_symbol *file = nullptr, *folder = nullptr;
            dictionary_getsym(r, sym("_filename"), &file);
            dictionary_getsym(r, sym("_path"), &folder);
            t_dictionary *tag = dictionary_fromjson(meta);
            if (!tag)
                continue;
            long m = 0;
            t_atom *entries = nullptr;
            // A file may hold a whole list. Then each entry is added with its position, so a list
            // of three gives positions 0, 1 and 2.
            if (dictionary_getatoms(tag, sym("snapshotlist"), &m, &entries) == ERR_NONE && m > 0) {
                for (long j = 0; j < m; ++j)
                    add_file_snapshot(x, static_cast<t_dictionary *>(atom_getobj(entries + j)), file, folder, j);
            } else {
                add_file_snapshot(x, tag, file, folder, -1);
            }
            object_free(tag);
        }
        object_free(query);
        object_free(result);
    }
    // Clean-up, in list order.
    for (long i = 0; i < count(x);) {
        t_dictionary *s = snapshot_at(x, i);
        t_symbol *id = snapshot_getfileid(s);
        // Snapshots without a file ID are looked up as unknown and left untouched.
        auto it = blank(id) ? x->file_ids->end() : x->file_ids->find(id);
        if (it == x->file_ids->end()) {
            ++i;
            continue;
        }
        // Say the database reported ID F as "Lead" and two containers hold F. The first is renamed
        // "Lead" and F gets the marker; the second then finds the marker and goes, unless it is
        // embedded. If the database did not report F, a snapshot that is not embedded survives
        // only if its file exists and still fits the search data.
        bool remove = false;
        if (it->second == duplicate_marker()) {
            remove = !snapshot_getembed(s);
        } else if (it->second) {
            snapshot_setname(s, it->second);
            it->second = duplicate_marker();
        } else if (!snapshot_getembed(s) &&
                   (!snapshot_fileexists(s) || !fits_search_data(s, name, origin, type, subtype))) {
            remove = true;
        } else {
            it->second = duplicate_marker();
        }
        if (remove) {
            // Keep the id known while another container may still hold it.
            t_symbol *kept = it->second;
            // remove_at erases the ID from file_ids, which makes the iterator invalid. That is why
            // its value was copied first, and why the marker is put back by key so a third
            // container with the same ID is still recognised.
            remove_at(x, i);
            if (kept == duplicate_marker())
                (*x->file_ids)[id] = kept;
        } else {
            ++i;
        }
    }
    // Names and markers hold for one pass only. Left in place, a marker would make the next pass
    // drop the first container of each file as a duplicate.
    for (auto &entry : *x->file_ids)
        entry.second = nullptr;
    x->updating = 0;
    x->files_current = 1;
    // The cached value may describe the list before this update, so it is built anew at the next
    // request.
    std::lock_guard<std::mutex> lock(*x->cache_mutex);
    x->cache_valid = 0;
}

// Cheap to call from any query. The search may run after the caller has its answer, so that answer
// can predate the refresh.
void queue_update(t_snapshotlist *x)
{
    if (!x->files_current && !x->updating)
        defer(&x->ob, fn_cast<method>(update_files), nullptr, 0, nullptr);
}

// Capture

void capture(t_snapshotlist *x, long index, t_symbol *name, bool replace, long embed, t_symbol *filepath)
{
    t_symbol *folder = empty(), *file = empty();
    if (!blank(filepath)) {
        char dir[2048] = "", base[2048] = "";
        path_splitnames(filepath->s_name, dir, base);
        // When the split yields only a directory part, that text is taken as the file name and the
        // folder stays empty.
        if (!*base && *dir) {
            file = gensym(dir);
        } else {
            file = gensym(base);
            folder = gensym(dir);
        }
    }
    // The owner can refuse; nothing has been created or changed by then.
    if (!object_method(x->owner, sym("cansnapshot")))
        return;
    // Name order: the one given, then the file name without its extension, then the name of the
    // snapshot already at the index, then the owner's proposal. "drums.v2.snap" gives "drums.v2",
    // and a dot in first place is not taken for an extension.
    if (blank(name)) {
        if (!blank(file)) {
            std::string n = file->s_name;
            if (size_t dot = n.rfind('.'); dot != std::string::npos && dot > 0)
                n.resize(dot);
            name = gensym(n.c_str());
        } else if (t_dictionary *s = snapshot_at(x, index); s && !blank(snapshot_getname(s))) {
            name = snapshot_getname(s);
        } else {
            name = static_cast<t_symbol *>(object_method(x->owner, sym("snapshotname")));
        }
    }
    t_symbol *type = nullptr, *subtype = nullptr, *origin = nullptr;
    t_dictionary *payload = nullptr;
    object_method(x->owner, sym("createsnapshotpayload"), &type, &subtype, &origin, &payload);
    t_snapshotwriter *w = snapshotwriter_new(name, origin, type ? type->s_name : "", subtype ? subtype->s_name : "",
                                             embed, 0);
    // No writer means no snapshot, but the payload made by the owner is still ours to free.
    if (!w) {
        if (payload)
            object_free(payload);
        return;
    }
    snapshotwriter_addpayload(w, payload);
    if (payload)
        object_free(payload);
    bool announce = false;
    if (!blank(file)) {
        snapshotwriter_addfileref(w, file, folder, -1);
        // Capturing to a named file adds a new snapshot and never overwrites the one at the index.
        replace = false;
        announce = true;
    }
    t_object *controller = sidebar_controller(x);
    // An empty list has current -1, so a plain "snapshot" message arrives here with index -1 and
    // becomes an append at 0.
    if (index < 0) {
        index = count(x);
        replace = false;
    }
    // A container that is not there cannot be replaced: append instead.
    if (replace && index >= count(x))
        replace = false;
    t_dictionary *built = nullptr;
    if (replace) {
        t_dictionary *old = (*x->containers)[static_cast<size_t>(index)];
        // Read before the replacement, which frees the old container. The position is looked up
        // again from this ID.
        t_symbol *old_id = id_of(old);
        if (t_dictionary *s = sub(old, "snapshot")) {
            // The new state takes over the file reference and embed setting of the one it
            // replaces, so it is written to the same file. This has to come before the write.
            snapshotwriter_copyfileref(w, s);
            snapshotwriter_setembed(w, snapshot_getembed(s));
        }
        snapshotwriter_writefilesnapshot(w);
        snapshotwriter_buildtodictionary(w, &built);
        t_dictionary *c = container_new(built, true);
        if (controller)
            interface_jpatchercontroller_replacesnapshot(controller, x->owner, old_id, c);
        else
            put(x, c, position_of(x, old_id), true);
        object_free(c);
    } else {
        snapshotwriter_setembed(w, 0);
        snapshotwriter_writefilesnapshot(w);
        snapshotwriter_buildtodictionary(w, &built);
        t_dictionary *c = container_new(built, true);
        if (controller)
            interface_jpatchercontroller_addsnapshot(controller, x->owner, c, index);
        else
            put(x, c, index, false);
        object_free(c);
        x->current = index;
    }
    snapshotwriter_free(w);
    // Reached with no current when a snapshot was replaced, as when saving with current -1 and
    // index 0; the one just written becomes current.
    if (x->current < 0)
        x->current = index;
    set_owner_valid(x, 1);
    if (announce) {
        // A new file was written, so the last search no longer covers all files and another is
        // scheduled.
        x->files_current = 0;
        queue_update(x);
        notify(x);
    }
}

// Reads [file path] [index] [name]; the index starts at `start`.
void read_capture_args(long ac, t_atom *av, long start, t_symbol **path, long *index, t_symbol **name)
{
    long i = 0;
    *index = start;
    // A leading symbol is always the path, so a name needs an index or a path before it. "a.snap 2
    // Lead" gives path, index 2 and name; "a.snap Lead" keeps the start index; "Lead" alone is a
    // path.
    if (i < ac && atom_gettype(av + i) == ATOM_SYMBOL)
        *path = atom_getsym(av + i++);
    if (i < ac && (atom_gettype(av + i) == ATOM_LONG || atom_gettype(av + i) == ATOM_FLOAT))
        *index = static_cast<long>(atom_getlong(av + i++));
    if (i < ac && atom_gettype(av + i) == ATOM_SYMBOL)
        *name = atom_getsym(av + i);
}

void snapshot_def(t_object *owner, t_symbol *, short ac, t_atom *av)
{
    t_snapshotlist *x = list_of(owner);
    if (!x)
        return;
    t_symbol *path = nullptr, *name = nullptr;
    long index = 0;
    read_capture_args(ac, av, x->current, &path, &index, &name);
    bool replace = true;
    // An index at or beyond the end adds a snapshot instead of replacing one: index 9 in a list of
    // three becomes 3.
    if (index >= count(x)) {
        index = count(x);
        replace = false;
    }
    capture(x, index, name, replace, 0, path);
    notify(x);
}

void addsnapshot_def(t_object *owner, t_symbol *, short ac, t_atom *av)
{
    t_snapshotlist *x = list_of(owner);
    if (!x)
        return;
    t_symbol *path = nullptr, *name = nullptr;
    long index = 0;
    read_capture_args(ac, av, count(x), &path, &index, &name);
    if (index > count(x))
        index = count(x);
    capture(x, index, name, false, 0, path);
    notify(x);
}

// Restore

void restore(t_snapshotlist *x, long ac, t_atom *av)
{
    // Applying a payload runs code in the owner, which may ask for another restore; that inner
    // request is dropped.
    if (x->restoring) {
        object_warn(x->owner, "recursive snapshot restore - cancelled");
        return;
    }
    x->restoring = 1;
    long index = -1;
    long i = 0;
    if (i < ac && (atom_gettype(av + i) == ATOM_LONG || atom_gettype(av + i) == ATOM_FLOAT))
        index = static_cast<long>(atom_getlong(av + i++));
    if (i < ac && atom_gettype(av + i) == ATOM_SYMBOL) {
        t_symbol *path = atom_getsym(av + i);
        t_snapshotreader *r = snapshotreader_from_userpath(path, 0);
        long at = -1;
        if (r && snapshotreader_fitstype(r, ntypes(x), types(x), 1))
            at = parse_reader(x, r, index, nullptr);
        snapshotreader_free(r);
        if (at < 0) {
            object_error(x->owner, "could not read snapshot: %s", path->s_name);
            // Every early exit must clear the flag, or all later restores would be refused as
            // recursive.
            x->restoring = 0;
            return;
        }
        index = at;
        x->current = at;
    }
    if (index == -1)
        index = x->current;
    // If the payload cannot be read, current, the valid flag and the owner's state stay as they
    // were.
    if (t_dictionary *payload = payload_at(x, index)) {
        object_method(x->owner, sym("applysnapshotpayload"), payload);
        object_free(payload);
        x->current = index;
        set_owner_valid(x, 1);
        notify(x);
    }
    // Cleared before the parent is told, because devalidate_parent does nothing while it is set.
    x->restoring = 0;
    devalidate_parent(x);
}

void restore_def(t_object *owner, t_symbol *, short ac, t_atom *av)
{
    if (t_snapshotlist *x = list_of(owner))
        restore(x, ac, av);
}

// Deleting, renaming, moving, embedding

void delete_container_and_file(t_snapshotlist *x, t_symbol *id)
{
    long at = position_of(x, id);
    if (at < 0)
        return;
    // The file is deleted first, since the snapshot that refers to it is freed by remove_at.
    snapshot_deletefile(snapshot_at(x, at));
    remove_at(x, at);
    notify(x);
}

void deletesnapshot_def(t_object *owner, t_symbol *, short ac, t_atom *av)
{
    t_snapshotlist *x = list_of(owner);
    if (!x || ac < 1 || atom_gettype(av) != ATOM_LONG)
        return;
    long index = static_cast<long>(atom_getlong(av));
    if (index < 0 || index >= count(x))
        return;
    t_symbol *id = id_of((*x->containers)[static_cast<size_t>(index)]);
    if (t_object *controller = sidebar_controller(x)) {
        snapshot_setembed(snapshot_at(x, index), 2);
        interface_jpatchercontroller_deletesnapshot(controller, owner, id, index);
    } else {
        delete_container_and_file(x, id);
    }
    // An optional second argument names the snapshot to make current afterwards, limited to the
    // last one: 5 with three left becomes 2. A value of 0 counts as not given.
    if (ac > 1 && atom_getlong(av + 1) > 0 && count(x) > 0) {
        long next = static_cast<long>(atom_getlong(av + 1));
        x->current = next >= count(x) ? count(x) - 1 : next;
        notify(x);
    }
}

// True in a runtime target that is not also a ZFD one. There, renaming and changing the origin
// stay in memory and do not rewrite snapshot files.
bool application_flags()
{
    unsigned flags = zov_target_flags_get();
    return (flags & ZOV_TARGET_RUNTIME) && !(flags & ZOV_TARGET_ZFD);
}

void name_container(t_snapshotlist *x, t_symbol *id, t_symbol *name)
{
    // An unknown ID gives position -1, for which snapshot_at answers null, so nothing happens.
    t_dictionary *s = snapshot_at(x, position_of(x, id));
    if (!s || !name)
        return;
    snapshot_setname(s, name);
    // The file is rewritten with the new name as well. update_files takes names from the database,
    // so a file left with the old one could bring it back.
    if (!application_flags() && snapshot_fileexists(s)) {
        t_snapshotwriter *w = snapshotwriter_fromsnapshot(s);
        snapshotwriter_writefilesnapshot(w);
        snapshotwriter_free(w);
    }
    notify(x);
}

void setsnapshotname_def(t_object *owner, t_symbol *, short ac, t_atom *av)
{
    t_snapshotlist *x = list_of(owner);
    if (!x || ac < 2 || atom_gettype(av + 1) != ATOM_SYMBOL)
        return;
    long index = static_cast<long>(atom_getlong(av));
    t_dictionary *s = snapshot_at(x, index);
    if (!s)
        return;
    t_symbol *id = id_of((*x->containers)[static_cast<size_t>(index)]);
    if (t_object *controller = sidebar_controller(x))
        interface_jpatchercontroller_namesnapshot(controller, owner, id, snapshot_getname(s), atom_getsym(av + 1));
    else
        name_container(x, id, atom_getsym(av + 1));
}

void move_container(t_snapshotlist *x, t_symbol *id, long to)
{
    long from = position_of(x, id);
    if (from < 0 || to < 0 || to > count(x))
        return;
    // Remembered as a pointer because the erase and insert shift indexes; the loop below finds its
    // new position.
    t_dictionary *cur = x->current >= 0 && x->current < count(x) ? (*x->containers)[static_cast<size_t>(x->current)]
                                                                   : nullptr;
    t_dictionary *c = (*x->containers)[static_cast<size_t>(from)];
    x->containers->erase(x->containers->begin() + from);
    // The index counts positions after the container has been taken out. Moving A to 2 in A B C D
    // gives B C A D, and moving it to 4 is limited to 3, the end.
    if (to > count(x))
        to = count(x);
    x->containers->insert(x->containers->begin() + to, c);
    if (cur)
        for (long i = 0; i < count(x); ++i)
            if ((*x->containers)[static_cast<size_t>(i)] == cur)
                x->current = i;
    notify(x);
}

void movesnapshot_def(t_object *owner, t_symbol *, short ac, t_atom *av)
{
    t_snapshotlist *x = list_of(owner);
    if (!x || ac < 2)
        return;
    long from = static_cast<long>(atom_getlong(av)), to = static_cast<long>(atom_getlong(av + 1));
    if (from < 0 || from == to || from >= count(x) || to < 0 || to > count(x))
        return;
    t_symbol *id = id_of((*x->containers)[static_cast<size_t>(from)]);
    if (t_object *controller = sidebar_controller(x))
        interface_jpatchercontroller_movesnapshot(controller, owner, id, to);
    else
        move_container(x, id, to);
}

void setembedsnapshot_def(t_object *owner, t_symbol *, short ac, t_atom *av)
{
    t_snapshotlist *x = list_of(owner);
    if (!x || ac < 2)
        return;
    if (t_dictionary *s = snapshot_at(x, static_cast<long>(atom_getlong(av)))) {
        // The message argument is 1 for embedded, and snapshot_setembed takes the reverse.
        snapshot_setembed(s, atom_getlong(av + 1) ? 0 : 1);
        notify(x);
    }
}

void exportsnapshot_def(t_object *owner, t_symbol *, short ac, t_atom *av)
{
    t_snapshotlist *x = list_of(owner);
    if (!x)
        return;
    t_dictionary *s = ac > 0 && atom_gettype(av) == ATOM_LONG ? snapshot_at(x, static_cast<long>(atom_getlong(av)))
                                                               : nullptr;
    if (!s) {
        object_error(owner, "No valid snapshot position given.");
        return;
    }
    t_symbol *path = ac > 1 && atom_gettype(av + 1) == ATOM_SYMBOL ? atom_getsym(av + 1) : nullptr;
    t_symbol *file = nullptr;
    short folder = 0;
    if (snapshot_userpathtofilename(path, snapshot_getname(s), &file, &folder) != 0)
        return;
    char dir[2048] = "";
    if (path_topathname(folder, "", dir) != 0)
        return;
    // Only the writer gets the new file reference. The snapshot in the list keeps the one it had.
    t_snapshotwriter *w = snapshotwriter_fromsnapshot(s);
    snapshotwriter_addfileref(w, file, gensym(dir), -1);
    snapshotwriter_writefilesnapshot(w);
    snapshotwriter_free(w);
}

void importsnapshot_def(t_object *owner, t_symbol *, short ac, t_atom *av)
{
    t_snapshotlist *x = list_of(owner);
    if (!x)
        return;
    long index = -1;
    t_symbol *path = nullptr;
    // An index counts only as the first argument; a path may come first or second. If both are
    // symbols, the second wins.
    for (long i = 0; i < ac && i < 2; ++i) {
        if (i == 0 && atom_gettype(av) == ATOM_LONG)
            index = static_cast<long>(atom_getlong(av));
        else if (atom_gettype(av + i) == ATOM_SYMBOL)
            path = atom_getsym(av + i);
    }
    t_snapshotreader *r = snapshotreader_from_userpath(path, 1);
    long at = -1;
    if (r && snapshotreader_fitstype(r, ntypes(x), types(x), 1)) {
        t_symbol *id = snapshotreader_getfileid(r);
        // Without an index, a file whose ID is already listed replaces that snapshot instead of
        // adding it twice. If several match, the last one is replaced. A given index skips this
        // search.
        if (index == -1 && !blank(id))
            for (long i = 0; i < count(x); ++i)
                if (snapshot_getfileid(snapshot_at(x, i)) == id)
                    index = i;
        at = parse_reader(x, r, index, nullptr);
    }
    snapshotreader_free(r);
    if (at < 0) {
        if (path)
            object_error(owner, "could not read snapshot: %s", path->s_name);
        else
            object_error(owner, "could not read snapshot");
    }
}

// Deferred to the main thread, with the atoms copied.
template <void (*F)(t_object *, t_symbol *, short, t_atom *)>
void deferred(t_object *owner, t_symbol *s, long ac, t_atom *av)
{
    defer(owner, fn_cast<method>(F), s, static_cast<short>(ac), av);
}

// Methods that cannot be sent

void setcurrentsnapshot(t_object *owner, long index)
{
    if (t_snapshotlist *x = list_of(owner))
        x->current = index;
}

long getcurrentsnapshot(t_object *owner)
{
    t_snapshotlist *x = list_of(owner);
    if (x)
        queue_update(x);
    return x ? x->current : -1;
}

long getnumsnapshots(t_object *owner)
{
    t_snapshotlist *x = list_of(owner);
    if (x)
        queue_update(x);
    return x ? count(x) : 0;
}

long restoreenabled(t_object *owner)
{
    t_snapshotlist *x = list_of(owner);
    if (x)
        queue_update(x);
    return x && current_has_entries(x) ? 1 : 0;
}

void updatefilesnapshots(t_object *owner)
{
    if (t_snapshotlist *x = list_of(owner))
        queue_update(x);
}

void *getsnapshotname(t_object *owner, long index)
{
    t_snapshotlist *x = list_of(owner);
    if (x)
        queue_update(x);
    t_dictionary *s = x ? snapshot_at(x, index) : nullptr;
    return s ? snapshot_getname(s) : empty();
}

long getembedsnapshot(t_object *owner, long index)
{
    t_snapshotlist *x = list_of(owner);
    t_dictionary *s = x ? snapshot_at(x, index) : nullptr;
    return s ? snapshot_getembed(s) : 0;
}

// Answers -1 when there is no such snapshot, and leaves name and path unset then.
long getfileinfo(t_object *owner, long index, t_symbol **name, short *path)
{
    t_snapshotlist *x = list_of(owner);
    t_dictionary *s = x ? snapshot_at(x, index) : nullptr;
    return s ? snapshot_getfilenameandvol(s, name, path) : -1;
}

void applysnapshot(t_object *owner, t_dictionary *d);

void *snapshotlist_method(t_object *owner)
{
    return list_of(owner);
}

bool name_taken(t_snapshotlist *x, t_symbol *name)
{
    for (long i = 0; i < count(x); ++i)
        if (snapshot_getname(snapshot_at(x, i)) == name)
            return true;
    return false;
}

// "\[(\d.*)\]$": a trailing "[n]" with an integer n.
bool trailing_number(const std::string &base, long *number, size_t *cut)
{
    if (base.empty() || base.back() != ']')
        return false;
    size_t open = base.rfind('[');
    while (open != std::string::npos) {
        std::string inside = base.substr(open + 1, base.size() - open - 2);
        if (!inside.empty() && isdigit(static_cast<unsigned char>(inside[0]))) {
            size_t used = 0;
            long n = 0;
            try {
                n = std::stol(inside, &used);
            } catch (...) {
                return false;
            }
            if (used != inside.size())
                return false;
            *number = n;
            *cut = open;
            return true;
        }
        // At 0 there is nothing further left, and open - 1 would wrap round to a search from the
        // end again.
        if (open == 0)
            break;
        open = base.rfind('[', open - 1);
    }
    return false;
}

// With a negative index the owner's own name is proposed if it is free. Otherwise a number is
// added: "Lead" becomes "Lead[1]", and "Lead[3]", itself taken, becomes "Lead[4]". The loop ends
// because the list holds a finite number of names.
void *proposename(t_object *owner, long index)
{
    t_snapshotlist *x = list_of(owner);
    if (!x)
        return empty();
    t_symbol *base = nullptr;
    if (index < 0) {
        base = static_cast<t_symbol *>(object_method(owner, sym("snapshotname")));
        if (!blank(base) && (count(x) == 0 || !name_taken(x, base)))
            return base;
    } else {
        t_dictionary *s = snapshot_at(x, index);
        base = s ? snapshot_getname(s) : nullptr;
    }
    if (blank(base))
        return empty();
    std::string text = base->s_name;
    long number = 1;
    size_t cut = 0;
    if (trailing_number(text, &number, &cut))
        text.resize(cut);
    for (;; ++number) {
        t_symbol *candidate = gensym((text + "[" + std::to_string(number) + "]").c_str());
        if (!name_taken(x, candidate))
            return candidate;
    }
}

void devalidatesnapshot(t_object *owner)
{
    if (t_snapshotlist *x = list_of(owner))
        snapshotlist_devalidate_snapshot(&x->ob);
}

// All or nothing: one unreadable payload frees the items built so far and answers -1. Freeing an
// item also frees its payload, which belongs to it once appended.
long snapshotserialize(t_object *owner, t_dictionary **out)
{
    t_snapshotlist *x = list_of(owner);
    if (!x || !out)
        return -1;
    std::vector<t_atom> items;
    for (long i = 0; i < count(x); ++i) {
        t_dictionary *payload = payload_at(x, i);
        if (!payload) {
            for (t_atom &a : items)
                object_free(atom_getobj(&a));
            return -1;
        }
        t_dictionary *item = dictionary_new();
        dictionary_appendsym(item, sym("name"), snapshot_getname(snapshot_at(x, i)));
        dictionary_appenddictionary(item, sym("payload"), reinterpret_cast<t_object *>(payload));
        t_atom a;
        atom_setobj(&a, item);
        items.push_back(a);
    }
    *out = dictionary_new();
    dictionary_appendatoms(*out, sym("snapshots"), static_cast<long>(items.size()), items.data());
    return 0;
}

// Attribute accessors

t_zov_err attr_get(t_object *owner, t_object *attr, long *ac, t_atom **av)
{
    t_snapshotlist *x = list_of(owner);
    char alloc = 0;
    if (!x || !ac || !av || atom_alloc_array(1, ac, av, &alloc) != ERR_NONE)
        return ERR_FAILED;
    *ac = 1;
    auto *name = static_cast<t_symbol *>(object_method(attr, _sym_getname));
    // autosave and snapshotvalid share these accessors, told apart by the attribute's name. In a
    // ZFD target snapshotvalid always reads 1, and attr_set ignores writes to it.
    if (name == sym("autosave"))
        atom_setlong(*av, x->autosave);
    else
        atom_setlong(*av, (zov_target_flags_get() & ZOV_TARGET_ZFD) ? 1 : x->valid);
    return ERR_NONE;
}

t_zov_err attr_set(t_object *owner, t_object *attr, long ac, t_atom *av)
{
    t_snapshotlist *x = list_of(owner);
    if (!x || ac < 1 || !av)
        return ERR_FAILED;
    auto *name = static_cast<t_symbol *>(object_method(attr, _sym_getname));
    if (name == sym("autosave"))
        x->autosave = atom_getlong(av) ? 1 : 0;
    else if (!(zov_target_flags_get() & ZOV_TARGET_ZFD))
        x->valid = atom_getlong(av) ? 1 : 0;
    return ERR_NONE;
}

void add_attribute(t_object *owner, const char *name)
{
    // An owner that brings its own attribute of this name keeps it.
    if (object_attr_get(owner, gensym(name)))
        return;
    t_object *a = attribute_new(name, _sym_char, 0, fn_cast<method>(attr_get), fn_cast<method>(attr_set));
    object_addattr(owner, a);
}

// List class methods, called by name

void insertcontainer(t_snapshotlist *x, t_dictionary *c, long index, long ensure)
{
    // Done on the container passed in, before put clones it, so any change made to it is in the
    // stored copy.
    if (ensure)
        snapshot_ensurefilesnapshot(sub(c, "snapshot"), nullptr, nullptr);
    put(x, c, index, false);
    notify(x);
}

// The flag lets a caller append several containers and send one notification with the last.
void appendcontainer(t_snapshotlist *x, t_dictionary *c, long notify_flag)
{
    put(x, c, -1, false);
    if (notify_flag)
        notify(x);
}

void replacecontainer(t_snapshotlist *x, t_symbol *id, t_dictionary *c)
{
    // An ID that is no longer in the list appends the container, so the snapshot is not lost.
    long at = position_of(x, id);
    if (at >= 0)
        put(x, c, at, true);
    else
        put(x, c, -1, false);
}

// The container still belongs to the list. It must not be freed, and is gone once it is replaced
// or removed.
void *getcontainerbyid(t_snapshotlist *x, t_symbol *id)
{
    long at = position_of(x, id);
    return at < 0 ? nullptr : (*x->containers)[static_cast<size_t>(at)];
}

void *getcontainerid(t_snapshotlist *, t_dictionary *c)
{
    return id_of(c);
}

long getcontainerposition(t_snapshotlist *x, t_symbol *id)
{
    return position_of(x, id);
}

void list_free(t_snapshotlist *x)
{
    for (t_dictionary *c : *x->containers)
        object_free(c);
    delete x->containers;
    delete x->types;
    {
        // The inner block ends the lock before the mutex is deleted, as destroying a locked mutex
        // is undefined.
        std::lock_guard<std::mutex> lock(*x->cache_mutex);
        if (x->momentary)
            object_free(x->momentary);
    }
    delete x->cache_mutex;
    delete x->file_ids;
    auto it = s_lists.find(x->owner);
    // A later setup for the same owner may have put its own list in the map, and that entry must
    // stay.
    if (it != s_lists.end() && it->second == x)
        s_lists.erase(it);
}

t_class *list_class()
{
    if (s_class)
        return s_class;
    t_class *c = class_new("snapshotlist", nullptr, fn_cast<method>(list_free), sizeof(t_snapshotlist), nullptr, 0);
    class_addmethod(c, fn_cast<method>(insertcontainer), "insertcontainer", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(appendcontainer), "appendcontainer", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(delete_container_and_file), "deletecontainerandfile", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(move_container), "movecontainer", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(name_container), "namecontainer", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(replacecontainer), "replacecontainer", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(getcontainerbyid), "getcontainerbyid", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(getcontainerid), "getcontainerid", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(getcontainerposition), "getcontainerposition", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotlist_rewriteorigin), "rewriteorigin", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
    return c;
}

void add_owner_methods(t_object *owner)
{
    struct entry {
        method m;
        const char *name;
    };
    // These can be sent with free arguments, so each is deferred and checks its atoms itself.
    const entry sendable[] = {
        {fn_cast<method>(deferred<snapshot_def>), "snapshot"},
        {fn_cast<method>(deferred<restore_def>), "restore"},
        {fn_cast<method>(deferred<addsnapshot_def>), "addsnapshot"},
        {fn_cast<method>(deferred<deletesnapshot_def>), "deletesnapshot"},
        {fn_cast<method>(deferred<setsnapshotname_def>), "setsnapshotname"},
        {fn_cast<method>(deferred<movesnapshot_def>), "movesnapshot"},
        {fn_cast<method>(deferred<setembedsnapshot_def>), "setembedsnapshot"},
        {fn_cast<method>(deferred<exportsnapshot_def>), "exportsnapshot"},
        {fn_cast<method>(deferred<importsnapshot_def>), "importsnapshot"},
    };
    for (const entry &e : sendable)
        object_addmethod(owner, e.m, e.name, ATOM_VARARGS, 0);
    // These are called from code with plain C arguments that are not checked. A changed signature
    // here must be matched by its callers.
    const entry direct[] = {
        {fn_cast<method>(setcurrentsnapshot), "setcurrentsnapshot"},
        {fn_cast<method>(getcurrentsnapshot), "getcurrentsnapshot"},
        {fn_cast<method>(getnumsnapshots), "getnumsnapshots"},
        {fn_cast<method>(restoreenabled), "restoreenabled"},
        {fn_cast<method>(getsnapshotname), "getsnapshotname"},
        {fn_cast<method>(getembedsnapshot), "getembedsnapshot"},
        {fn_cast<method>(getfileinfo), "getfileinfo"},
        {fn_cast<method>(applysnapshot), "applysnapshot"},
        {fn_cast<method>(snapshotlist_method), "snapshotlist"},
        {fn_cast<method>(proposename), "proposename"},
        {fn_cast<method>(updatefilesnapshots), "updatefilesnapshots"},
        {fn_cast<method>(devalidatesnapshot), "devalidatesnapshot"},
        {fn_cast<method>(snapshotserialize), "snapshotserialize"},
    };
    for (const entry &e : direct)
        object_addmethod(owner, e.m, e.name, ATOM_PRIVATE, 0);
}

// Applies a state that comes from outside the list. A dictionary with a list first replaces the
// containers, then its momentary snapshot is applied if it has one, else its current one. The
// dictionary stays the caller's.
void applysnapshot(t_object *owner, t_dictionary *d)
{
    t_snapshotlist *x = list_of(owner);
    if (!x || !d)
        return;
    t_snapshotreader *r = snapshotreader_from_dictionary(d);
    if (r && snapshotreader_fitstype(r, ntypes(x), types(x), 1)) {
        t_dictionary *payload = nullptr;
        if (snapshotreader_haslist(r)) {
            t_dictionary *momentary = nullptr;
            long at = parse_reader(x, r, -1, &momentary);
            if (momentary) {
                t_snapshotreader *m = snapshotreader_from_dictionary(momentary);
                snapshotreader_getpayload(m, &payload);
                snapshotreader_free(m);
                object_free(momentary);
                // The state applied is none of the listed snapshots, so none is current.
                x->current = -1;
            } else {
                payload = payload_at(x, at);
                x->current = at;
            }
        } else {
            snapshotreader_getpayload(r, &payload);
            x->current = -1;
        }
        if (payload) {
            object_method(owner, sym("applysnapshotpayload"), payload);
            object_free(payload);
        }
    }
    snapshotreader_free(r);
    set_owner_valid(x, 1);
    notify(x);
}

// The class's parameter info "parameter_noblobcache" (code 38) is nonzero.
bool declares_noblobcache(t_object *owner)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (class_parameter_getinfo(object_class(owner), 38, &ac, &av) != ERR_NONE || !av)
        return false;
    return ac > 0 && atom_getlong(av) != 0;
}

bool saving_patcher()
{
    for (t_eventcontext *e = eventcontext_get(); e; e = e->ec_previous)
        if (e->ec_class == 13)
            return true;
    return false;
}

}

extern "C" {

t_object *snapshotlist_setup(t_object *owner, t_symbol *, t_symbol *, long ntypes_in, t_symbol **types_in,
                             t_dictionary *saved, long autosave)
{
    if (!owner)
        return nullptr;
    auto *x = static_cast<t_snapshotlist *>(object_alloc(list_class()));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->list_name = sym("snapshotlist");
    x->origin = object_classname(owner);
    // Created with new because object_alloc only provides memory and runs no C++ constructors.
    x->containers = new std::vector<t_dictionary *>;
    x->current = -1;
    x->types = new std::vector<t_symbol *>;
    // Null entries and "list" are left out, so the stored count can be lower than the one passed
    // in.
    for (long i = 0; i < ntypes_in; ++i)
        if (types_in && types_in[i] && types_in[i] != sym("list"))
            x->types->push_back(types_in[i]);
    x->cache_mutex = new std::mutex;
    x->momentary = nullptr;
    x->cache_valid = 0;
    x->valid = 1;
    x->autosave = autosave ? 1 : 0;
    x->restoring = x->updating = x->files_current = 0;
    x->file_ids = new std::unordered_map<t_symbol *, t_symbol *>;
    // Has to come before the attributes are read from the saved dictionary below: attr_set finds
    // its list through this map and fails without it.
    s_lists[owner] = x;
    add_attribute(owner, "autosave");
    add_attribute(owner, "snapshotvalid");
    add_owner_methods(owner);
    if (saved) {
        if (dictionary_getattribute(saved, sym("embedsnapshot"), sym("embedsnapshot"), owner) != ERR_NONE)
            x->autosave = autosave ? 1 : 0;
        if (dictionary_getattribute(saved, sym("autosave"), sym("autosave"), owner) != ERR_NONE)
            x->autosave = autosave ? 1 : 0;
        if (t_dictionary *d = sub(saved, "snapshot")) {
            t_snapshotreader *r = snapshotreader_from_dictionary(d);
            if (r && snapshotreader_fitstype(r, ntypes(x), types(x), 1))
                x->current = parse_reader(x, r, -1, nullptr);
            snapshotreader_free(r);
        }
    }
    return &x->ob;
}

void snapshotlist_appendtodictionary(t_object *list, t_dictionary *d)
{
    t_snapshotlist *x = as_list(list);
    if (!x || !d)
        return;
    dictionary_appendattribute(d, sym("autosave"), sym("autosave"), x->owner);
    // Only a patcher save triggers the automatic capture, not other writes of the dictionary. It
    // overwrites the current snapshot; with none current the first is used, and an empty list gets
    // a new one.
    if (x->autosave && saving_patcher()) {
        queue_update(x);
        long index = x->current < 0 && count(x) > 0 ? 0 : x->current;
        capture(x, index, empty(), true, current_has_entries(x) ? 0 : 1, nullptr);
    }
    if (x->containers->empty())
        return;
    t_snapshotwriter *w = snapshotwriter_new(x->list_name, x->origin, "list", "Undefined", 1, 1);
    snapshotwriter_addpayload(w, payload_at(x, x->current));
    t_dictionary *list_d = dictionary_new();
    dictionary_appendlong(list_d, sym("current_snapshot"), x->current);
    std::vector<t_atom> entries;
    // Saves the snapshots and not their containers, so IDs last only for the session and
    // parse_reader gives out new ones.
    for (long i = 0; i < count(x); ++i) {
        t_atom a;
        atom_setobj(&a, dictionary_clone(snapshot_at(x, i)));
        entries.push_back(a);
    }
    dictionary_appendatoms(list_d, sym("entries"), static_cast<long>(entries.size()), entries.data());
    snapshotwriter_addlist(w, list_d);
    // d may still hold an earlier saved list under this key.
    dictionary_deleteentry(d, sym("snapshot"));
    dictionary_appenddictionary(d, sym("snapshot"), reinterpret_cast<t_object *>(snapshotwriter_extractdictionary(w)));
    snapshotwriter_free(w);
}

long snapshotlist_will_restore(t_object *list)
{
    t_snapshotlist *x = as_list(list);
    if (!x || x->current < 0)
        return 0;
    queue_update(x);
    return current_has_entries(x) ? 1 : 0;
}

// With no arguments restore uses the current snapshot. The answer tells whether there was one to
// try, not whether its payload could be read.
long snapshotlist_initial_restore(t_object *list)
{
    t_snapshotlist *x = as_list(list);
    if (!x)
        return 0;
    long restored = 0;
    if (x->current >= 0) {
        queue_update(x);
        if (current_has_entries(x)) {
            restore(x, 0, nullptr);
            restored = 1;
        }
    }
    // Makes the next query search the files again.
    x->files_current = 0;
    return restored;
}

void snapshotlist_rewriteorigin(t_object *list, t_symbol *origin)
{
    t_snapshotlist *x = as_list(list);
    if (!x || !origin)
        return;
    t_symbol *prefix = jwind_getuntitledprefix();
    const char *untitled = prefix ? prefix->s_name : "";
    bool changed = false;
    for (long i = 0; i < count(x); ++i) {
        t_dictionary *s = snapshot_at(x, i);
        t_symbol *old = snapshot_getorigin(s);
        // Skips snapshots that already have this origin, and those that are neither embedded nor
        // backed by an existing file, as there is no content to rewrite.
        if (old == origin || !(snapshot_getembed(s) || snapshot_fileexists(s)))
            continue;
        t_snapshotwriter *w = snapshotwriter_fromsnapshot(s);
        snapshotwriter_setorigin(w, origin);
        // With the prefix "Untitled", a snapshot from "Untitled2" keeps its file name, while one
        // from "synth" has it reset so it no longer writes to the old file. With no prefix known,
        // all are reset.
        if (!*untitled || strncmp(old->s_name, untitled, strlen(untitled)) != 0)
            snapshotwriter_resetfilename(w);
        if (!application_flags())
            snapshotwriter_writefilesnapshot(w);
        t_dictionary *built = nullptr;
        snapshotwriter_buildtodictionary(w, &built);
        snapshotwriter_free(w);
        t_dictionary *c = container_new(built, true);
        // Replaces in place, so the loop index and current stay right, though the snapshot gets a
        // new ID.
        put(x, c, i, true);
        object_free(c);
        changed = true;
    }
    if (changed)
        notify(x);
}

void snapshotlist_devalidate_snapshot(t_object *list)
{
    t_snapshotlist *x = as_list(list);
    if (!x)
        return;
    // In the host the host keeps the state, unless the owner's class keeps
    // no cached value of its own.
    if ((zov_target_flags_get() & ZOV_TARGET_ZFD) && !declares_noblobcache(x->owner))
        return;
    // Already invalid means the owner has been told. The parent and the cache are still dealt with
    // below, since either may have become valid again meanwhile.
    if (x->valid) {
        queue_update(x);
        if (current_has_entries(x))
            set_owner_valid(x, 0);
        else
            x->valid = 0;
    }
    devalidate_parent(x);
    std::lock_guard<std::mutex> lock(*x->cache_mutex);
    x->cache_valid = 0;
}

void snapshotlist_deleteallsnapshots(t_object *list)
{
    t_snapshotlist *x = as_list(list);
    // Ends even for containers without an ID: both sides of the search then give the empty symbol,
    // and the front one is found first.
    while (x && !x->containers->empty())
        delete_container_and_file(x, id_of(x->containers->front()));
}

// Builds a snapshot of the present state without adding it to the list. Answers -1 if the owner
// refuses; otherwise 0, with a dictionary the caller must free, or null if no writer could be
// made.
long snapshotlist_momentary_snapshot(t_object *list, t_dictionary **out)
{
    t_snapshotlist *x = as_list(list);
    if (!x || !object_method(x->owner, sym("cansnapshot")))
        return -1;
    auto *name = static_cast<t_symbol *>(object_method(x->owner, sym("snapshotname")));
    t_symbol *type = nullptr, *subtype = nullptr, *origin = nullptr;
    t_dictionary *payload = nullptr;
    object_method(x->owner, sym("createsnapshotpayload"), &type, &subtype, &origin, &payload);
    t_snapshotwriter *w = snapshotwriter_new(name, origin, type ? type->s_name : "", subtype ? subtype->s_name : "",
                                             1, 1);
    if (!w) {
        if (payload)
            object_free(payload);
        if (out)
            *out = nullptr;
        return 0;
    }
    snapshotwriter_addpayload(w, payload);
    t_dictionary *d = snapshotwriter_extractdictionary(w);
    snapshotwriter_free(w);
    if (out)
        *out = d;
    else if (d)
        object_free(d);
    return 0;
}

long snapshotlist_getvalueof(t_object *list, long *ac, t_atom **av)
{
    t_snapshotlist *x = as_list(list);
    if (!x || !ac || !av)
        return 0;
    // Held while the owner builds its payload. The mutex is not recursive, so the owner's methods
    // called from here must not invalidate this list or ask for its value.
    std::lock_guard<std::mutex> lock(*x->cache_mutex);
    if (!x->momentary || !x->cache_valid) {
        t_dictionary *m = nullptr;
        snapshotlist_momentary_snapshot(list, &m);
        if (x->momentary)
            object_free(x->momentary);
        x->momentary = m;
        x->cache_valid = 1;
    }
    if (x->momentary) {
        char alloc = 0;
        if (atom_alloc(ac, av, &alloc) == ERR_NONE) {
            *ac = 1;
            // The caller gets a clone of its own, as the cached one may be freed at the next
            // change.
            atom_setobj(*av, dictionary_clone(x->momentary));
        }
    }
    return 0;
}

long snapshotlist_setvalueof(t_object *list, long ac, t_atom *av)
{
    t_snapshotlist *x = as_list(list);
    if (!x || ac < 1 || !av || atom_gettype(av) != ATOM_OBJECT)
        return 0;
    auto *d = static_cast<t_dictionary *>(atom_getobj(av));
    if (!d || object_classname(d) != sym("dictionary"))
        return 0;
    // Applied before the lock is taken, because the owner may invalidate the list while it
    // changes, which locks the same mutex. Filling the cache afterwards also keeps that from
    // clearing the new value.
    applysnapshot(x->owner, d);
    std::lock_guard<std::mutex> lock(*x->cache_mutex);
    if (x->momentary)
        object_free(x->momentary);
    x->momentary = dictionary_clone(d);
    x->cache_valid = 1;
    return 0;
}

void snapshotlist_forceupdatefilesnapshots(t_object *list)
{
    t_snapshotlist *x = as_list(list);
    if (!x)
        return;
    x->files_current = 0;
    queue_update(x);
    notify(x);
}

// Reports only snapshots for which a file name and folder can be found; embedded ones without a
// file add nothing.
void snapshotlist_fileusage(t_object *list, void *collector)
{
    t_snapshotlist *x = as_list(list);
    for (long i = 0; x && i < count(x); ++i) {
        t_symbol *name = nullptr;
        short path = 0;
        if (snapshot_getfilenameandvol(snapshot_at(x, i), &name, &path) == 0)
            fileusage_addfile(collector, 0, name, path);
    }
}

long snapshotlist_getcurrent(t_object *list)
{
    t_snapshotlist *x = as_list(list);
    return x ? x->current : -1;
}

long snapshotlist_getcount(t_object *list)
{
    t_snapshotlist *x = as_list(list);
    return x ? count(x) : 0;
}

// Borrowed from the list: the caller must not free it or keep it across an edit.
t_dictionary *snapshotlist_getsnapshotat(t_object *list, long index)
{
    t_snapshotlist *x = as_list(list);
    return x ? snapshot_at(x, index) : nullptr;
}

}
