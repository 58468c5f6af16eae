#include "core/object/classes/class.h"
#include "core/object/classes/class_word.h"

#include "core/object/classes/class_attrs_waiting.h"
#include "core/object/classes/class_stubs.h"

#include "core/containers/hashtab.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/dispatch_cache.h"
#include "core/object/classes/external_load.h"
#include "core/object/classes/legacy_class.h"
#include "core/object/classes/method_object.h"
#include "core/object/classes/method_pending.h"
#include "core/object/classes/object_attr.h"
#include "core/object/interfaces/post.h"
#include "core/object/instances/table_read.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/path/files/fileformat.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <unordered_map>
#include <vector>

hashtab *_class_namespace = nullptr;

std::atomic<t_atom_long> g_class_registrations{0};

namespace {

constexpr long kExtraSlots = 59;
constexpr long kMethodTableSlots = 101;
constexpr long kNamespaceSlots = 59;
constexpr int kMaxMethodTypes = 7;
constexpr int kMaxConstructorTypes = 6;
constexpr size_t kNameSize = 512;

// The box and nobox tables with their names, once looked up: nearly every
// class lookup is in one of them, and a namespace's table, once made, is
// never dropped. The table is stored before the name that publishes it.
struct kept_namespace {
    std::atomic<t_symbol *> name{nullptr};
    std::atomic<hashtab *> table{nullptr};
};
kept_namespace s_kept_box, s_kept_nobox;

[[gnu::always_inline]] inline hashtab *kept_namespace_table(t_symbol *name_space)
{
    if (name_space) {
        if (s_kept_box.name.load(std::memory_order_acquire) == name_space)
            return s_kept_box.table.load(std::memory_order_relaxed);
        if (s_kept_nobox.name.load(std::memory_order_acquire) == name_space)
            return s_kept_nobox.table.load(std::memory_order_relaxed);
    }
    return nullptr;
}

// Method lists outgrown: instances and copies still point into them, and
// dispatch on other threads may be reading them. Kept for the
// life of the process, past static destruction.
std::vector<messlist *> &retired_messlists()
{
    static auto *lists = new std::vector<messlist *>;
    return *lists;
}

// A class record and its constructor entry share one block, so the entry
// lives exactly as long as the record; copies point at their source's.
struct class_block {
    zovclass record;
    messlist newmess;
    // The names added while the class's methods may wait, two bits each by
    // address: a clear bit says the name is not in the list past
    // "classname", so most additions need not walk the list.
    uint64_t waiting_names[16];
    // The method list this file last grew for the class, and its room.
    const messlist *grown_list;
    t_ptr_int grown_room;
    method_waiting waiting;
};

// The block of a record made by class_new; null for any other record.
class_block *own_block(t_class *c)
{
    return (*method_pending_slot(c) & kMethodPendingAllowed) ? reinterpret_cast<class_block *>(c) : nullptr;
}

// Only for records made by class_new, the ones whose methods may wait. Two
// bits a name, from a multiplicative hash of its address: a class adds a
// few dozen names, and a false "maybe" costs a walk of its list. Every
// addition is marked, waiting or made, so a clear bit says the class never
// added the name.
bool waiting_name_maybe(t_class *c, t_symbol *s, bool mark)
{
    uint64_t hash = reinterpret_cast<uintptr_t>(s) * 0x9E3779B97F4A7C15ull;
    uint64_t *words = reinterpret_cast<class_block *>(c)->waiting_names;
    unsigned first = static_cast<unsigned>(hash >> 54);
    unsigned second = static_cast<unsigned>(hash >> 44) & 1023u;
    uint64_t first_mask = uint64_t{1} << (first & 63u);
    uint64_t second_mask = uint64_t{1} << (second & 63u);
    bool seen = (words[first >> 6] & first_mask) && (words[second >> 6] & second_mask);
    if (mark) {
        words[first >> 6] |= first_mask;
        words[second >> 6] |= second_mask;
    }
    return seen;
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The names class set-up asks for on every method and registration,
// interned once.
struct class_symbols {
    t_symbol *methods = gensym("methods");
    t_symbol *sticky_method = gensym("sticky_method");
    t_symbol *style = gensym("style");
    t_symbol *parentstyle = gensym("parentstyle");
    t_symbol *stylenames = gensym("stylenames");
    t_symbol *file = gensym("file");
    t_symbol *rgba = gensym("rgba");
    t_symbol *alias = gensym("alias");
    t_symbol *dynamiccolor_default = gensym("dynamiccolor_default");
    t_symbol *nobox = gensym("nobox");
    t_symbol *box = gensym("box");
    t_symbol *parameter_enable = gensym("parameter_enable");
    t_symbol *getvalueof = gensym("getvalueof");
    t_symbol *setvalueof = gensym("setvalueof");
    t_symbol *filevolume = gensym("filevolume");
    t_symbol *namespace_key = gensym("namespace");
    t_symbol *object_clone = gensym("object_clone");
    t_symbol *classname = gensym("classname");
    t_symbol *prototype = gensym("prototype");
};

const class_symbols &syms()
{
    static const class_symbols s;
    return s;
}

bool is_real(const messlist *m)
{
    return m && m->m_fun && m->m_fun != fn_cast<method>(method_false);
}

t_method_object *methods_table_lookup(hashtab *methods, t_symbol *s)
{
    void *mo = nullptr;
    if (!methods || hashtab_lookup(methods, s, &mo) != ERR_NONE)
        return nullptr;
    return static_cast<t_method_object *>(mo);
}

void *extra_lookup(t_class *c, t_symbol *key)
{
    void *value = nullptr;
    if (!c || !c->c_extra || !table_read(c->c_extra, key, &value))
        return nullptr;
    return value;
}

// The table as it stands, waiting methods not made.
hashtab *methods_table_raw(t_class *c)
{
    if (c->c_methods)
        return c->c_methods;
    return static_cast<hashtab *>(extra_lookup(c, syms().methods));
}

// The class whose table a copy shares, when that class's methods may wait:
// the copy's list header still names it.
t_class *waiting_source(t_class *c)
{
    if (!(c->c_flags & CLASS_FLAG_ALIAS) || !c->c_messlist)
        return nullptr;
    auto *src = reinterpret_cast<t_class *>(c->c_messlist[0].m_sym);
    return src && src != c && src->c_extra == c->c_extra && own_block(src) ? src : nullptr;
}

void methods_make(t_class *c)
{
    if (method_pending_held(c)) [[unlikely]] {
        method_pending_make(c, methods_table_raw(c));
    } else if (c->c_flags & CLASS_FLAG_ALIAS) [[unlikely]] {
        if (t_class *src = waiting_source(c))
            methods_make(src);
    }
}

// The whole table, for those who read its method objects.
hashtab *class_methods_table(t_class *c)
{
    methods_make(c);
    return methods_table_raw(c);
}

// The index of S's entry in the list past "classname"; -1 when none.
t_ptr_int messlist_index(t_class *c, t_symbol *s)
{
    if (!c->c_messlist)
        return -1;
    for (t_ptr_int i = 2; i < c->c_messcount - 1; ++i) {
        if (c->c_messlist[i].m_sym == s)
            return i;
    }
    return -1;
}

messlist *messlist_walk(t_class *c, t_symbol *s)
{
    if (!c->c_messlist)
        return nullptr;
    for (messlist *m = c->c_messlist + 1; m->m_sym; ++m) {
        if (m->m_sym == s)
            return m;
    }
    return nullptr;
}

// The table when there is one, else the list: the two are kept in step
// except under CLASS_FLAG_METHODTABLE_ONLY, where the table is complete.
messlist *class_findmethod(t_class *c, t_symbol *s)
{
    if (messlist *m = class_methodtable_lookup(c, s))
        return m;
    return messlist_walk(c, s);
}

// Lists this file grew, by their room in entries: a list with room left
// takes the next method in place. A class made by class_new keeps its
// list's room in its block instead, without a map entry. Growth doubles the room, so the lists
// retired on the way add up to about one more list per class.
struct list_rooms {
    std::mutex lock;
    std::unordered_map<const messlist *, t_ptr_int> rooms;
};

list_rooms &grown_lists()
{
    static auto *lists = new list_rooms;
    return *lists;
}

// Writes ENTRY over the list's closing entry, whose successor is already
// clear; the selector goes last, so a walk on another thread sees a whole
// entry or the end.
void messlist_put_last(t_class *c, messlist *list, t_ptr_int count, const messlist &entry)
{
    messlist &slot = list[count - 1];
    slot.m_fun = entry.m_fun;
    std::memcpy(slot.m_type, entry.m_type, sizeof slot.m_type);
    std::atomic_ref<t_symbol *>(slot.m_sym).store(entry.m_sym, std::memory_order_release);
    c->c_messcount = count + 1;
}

// A copy of LIST (COUNT entries) with room for ROOM, ENTRY after the copy;
// the class takes it and LIST is retired. Null when memory runs out.
messlist *messlist_grow(t_class *c, messlist *list, t_ptr_int count, t_ptr_int room, const messlist &entry)
{
    auto *made = static_cast<messlist *>(sysmem_newptrclear(room * static_cast<t_ptr_size>(sizeof(messlist))));
    if (!made)
        return nullptr;
    if (list)
        std::memcpy(made, list, count * sizeof(messlist));
    made[count - 1] = entry;
    c->c_messlist = made;
    c->c_messcount = count + 1;
    return made;
}

// The room of a grown list. The first holds most classes' methods and
// still fits the block cache (20 entries, 480 bytes).
t_ptr_int messlist_room(t_ptr_int count)
{
    return count < 4 ? 20 : 2 * count;
}

// messlist_append past its room: the list grows and the outgrown one is
// retired under the lock (the retired lists and the map are shared).
[[gnu::noinline]] bool messlist_append_grown(t_class *c, const messlist &entry)
{
    t_ptr_int count = c->c_messcount;
    messlist *list = c->c_messlist;
    list_rooms &grown = grown_lists();
    t_ptr_int room = messlist_room(count);
    if (class_block *block = own_block(c)) {
        messlist *made = messlist_grow(c, list, count, room, entry);
        if (!made)
            return false;
        block->grown_list = made;
        block->grown_room = room;
        if (list) {
            std::lock_guard<std::mutex> hold(grown.lock);
            retired_messlists().push_back(list);
        }
        return true;
    }
    std::lock_guard<std::mutex> hold(grown.lock);
    auto found = list ? grown.rooms.find(list) : grown.rooms.end();
    if (found != grown.rooms.end() && found->second > count) {
        messlist_put_last(c, list, count, entry);
        return true;
    }
    messlist *made = messlist_grow(c, list, count, room, entry);
    if (!made)
        return false;
    grown.rooms[made] = room;
    if (list) {
        if (found != grown.rooms.end())
            grown.rooms.erase(found);
        retired_messlists().push_back(list);
    }
    return true;
}

// Appends an entry to a class's method list. An outgrown list is retired,
// never freed: the class's instances point into the list they were made
// with, whether or not the class is registered yet. A class made by
// class_new keeps its list's room in its block, so an addition with room
// left takes no lock: its methods are added by the one thread that builds
// it, and readers on other threads see whole entries.
bool messlist_append(t_class *c, const messlist &entry)
{
    t_ptr_int count = c->c_messcount;
    messlist *list = c->c_messlist;
    class_block *block = own_block(c);
    if (block && list && block->grown_list == list && block->grown_room > count) [[likely]] {
        messlist_put_last(c, list, count, entry);
        return true;
    }
    return messlist_append_grown(c, entry);
}

// A freed class's list; lists it outgrew stay retired.
void messlist_forget(messlist *list)
{
    list_rooms &grown = grown_lists();
    std::lock_guard<std::mutex> hold(grown.lock);
    grown.rooms.erase(list);
}

void write_obex_tag(messlist *header)
{
    t_atom_long tag = ZOV_MESSLIST_OBEX_TAG;
    std::memcpy(header->m_type, &tag, sizeof tag);
}

// The attributes of one method object, cloned onto another.
void copy_attributes(t_object *to, t_object *from)
{
    t_object *table = nullptr;
    if (object_obex_lookup(from, _sym_attributes, &table) == ERR_NONE && table)
        object_attrhash_apply(to, reinterpret_cast<hashtab *>(table));
}

void copy_sticky_attributes(t_object *to, hashtab *sticky)
{
    object_attrhash_apply(to, sticky);
}

void add_long_attribute(t_object *owner, const char *name, const char *text)
{
    object_addattr_parse(owner, name, _sym_long, 0, text);
}

void add_symbol_attribute(t_object *owner, const char *name, const char *text)
{
    object_addattr_parse(owner, name, _sym_symbol, 0, text);
}

t_symbol *attribute_attr_sym(t_object *attr, t_symbol *name)
{
    return attr_attr_getsym(attr, name);
}

void attribute_attr_delete(t_object *attr, t_symbol *name)
{
    object_deleteattr(attr, name);
}

method attr_dumpout_method()
{
    return fn_cast<method>(object_attr_dumpout);
}

method transform_parse_method()
{
    return nullptr;
}

// The reference-page loader queues new box classes for the application in
// editor targets.
void refpage_loader_enqueue(t_class *c)
{
    class_ref_loader_enqueue(c);
}

// Quotes text holding a space unless it is already quoted.
const char *quote_if_spaced(const char *text, char *buf, size_t size)
{
    size_t n = std::strlen(text);
    bool quoted = n >= 2 && text[0] == '"' && text[n - 1] == '"';
    if (quoted || !std::strchr(text, ' '))
        return text;
    std::snprintf(buf, size, "\"%s\"", text);
    return buf;
}

// The visit of hashtab_objfunall, called straight from the walk rather
// than through a message to every entry; the table is read-only by then.
void *readonly_entry_cb(hashtab_entry *e, void *)
{
    auto *value = e ? static_cast<t_object *>(e->he_value) : nullptr;
    if (object_is_valid(value) && value->o_messlist)
        obex_recursive_readonly_cb(value);
    return nullptr;
}

// Dispatch reads the extras and the method table from any thread: from now
// on they are used without locks.
void freeze_extras(t_class *c)
{
    if (!c->c_extra)
        return;
    hashtab_readonly(c->c_extra, 1);
    if (auto *methods = static_cast<hashtab *>(extra_lookup(c, syms().methods))) {
        // A table whose methods all wait holds nothing yet: no slot list
        // or method object to walk. Making them freezes them.
        if (method_pending_held(c) && hashtab_getsize(methods) == 0) {
            methods->h_readonly = 1;
        } else {
            hashtab_readonly(methods, 1);
            hashtab_funall_frozen(methods, fn_cast<method>(readonly_entry_cb), nullptr);
        }
        c->c_methods = methods;
        dispatch_cache_invalidate();
    }
}

std::atomic<t_atom_long> s_methods_generation{0};

t_zov_err class_addmethod_entry(t_class *c, method m, const char *name, va_list args);

t_zov_err class_addmethod_internal(t_class *c, method m, const char *name, va_list args)
{
    t_zov_err err = class_addmethod_entry(c, m, name, args);
    // After the change, so a lookup made before it is never kept as current.
    s_methods_generation.fetch_add(1, std::memory_order_acq_rel);
    return err;
}

// Makes an empty method table for C, as the first method does.
hashtab *methods_table_new(t_class *c)
{
    t_symbol *methods_key = syms().methods;
    hashtab *table = hashtab_new(kMethodTableSlots);
    if (!table || class_extra_storeflags(c, methods_key, &table->h_ob, CONTAINER_FLAG_OBJ) != ERR_NONE) {
        if (table)
            object_free(table);
        table = hashtab_new(kExtraSlots);
        if (table)
            hashtab_readonly(table, 1);
        if (!table || class_extra_storeflags(c, methods_key, &table->h_ob, CONTAINER_FLAG_OBJ) != ERR_NONE) {
            if (table)
                object_free(table);
            return nullptr;
        }
    }
    return static_cast<hashtab *>(extra_lookup(c, methods_key));
}

enum class waiting { kept, failed, declined };

// Adds ENTRY to the list only, its method object left to wait, when what
// the eager addition would do needs no method object: the class is made by
// class_new and takes whole entries in its list, and a replaced method is
// a waiting one with no superclass to mark it overridden. Sticky method
// attributes are kept, copied, for the object made later.
waiting method_add_waiting(t_class *c, const messlist &entry, hashtab *sticky, t_symbol *classname)
{
    uint8_t bits = *method_pending_slot(c);
    if (!(bits & kMethodPendingAllowed))
        return waiting::declined;
    bool maybe_added = waiting_name_maybe(c, entry.m_sym, true);
    // Classes made before the method object class have no table entries.
    if (!method_object_class() || (c->c_flags & (CLASS_FLAG_METHODTABLE_ONLY | CLASS_FLAG_ALIAS)))
        return waiting::declined;
    messlist *list = c->c_messlist;
    if (!list || list[1].m_sym != classname)
        return waiting::declined;
    bool held = bits & kMethodPendingHeld;
    method_waiting &w = reinterpret_cast<class_block *>(c)->waiting;
    // Entries before this one have their objects, or were added before
    // objects could be made.
    t_ptr_int from = held ? std::max<t_ptr_int>(w.from, 2) : c->c_messcount - 1;
    messlist *replaced = nullptr;
    if (maybe_added) {
        t_ptr_int at = messlist_index(c, entry.m_sym);
        if (at < 0) {
            // A method in the table only: the eager form replaces its object.
            if (methods_table_lookup(methods_table_raw(c), entry.m_sym))
                return waiting::declined;
        } else {
            // The eager form writes over the first entry of that name, which
            // would be "classname" itself when the class adds a method of
            // that name twice.
            if (at < from || c->c_superclass || entry.m_sym == classname ||
                method_pending_is_ahead(c, entry.m_sym))
                return waiting::declined;
            replaced = list + at;
        }
    }
    bool sticky_now = sticky && hashtab_getsize(sticky) > 0;
    if ((sticky_now || w.any_sticky) && !method_pending_sticky(c, entry.m_sym, sticky))
        return waiting::declined;
    if (replaced) {
        *replaced = entry;
    } else {
        if (!held)
            w.from = from;
        if (!messlist_append(c, entry))
            return waiting::failed;
    }
    // Methods wait only once their table is made.
    if (held || methods_table_raw(c) || methods_table_new(c))
        method_pending_setbits(c, kMethodPendingAllowed | kMethodPendingHeld);
    return waiting::kept;
}

t_zov_err class_addmethod_entry(t_class *c, method m, const char *name, va_list args)
{
    if (!c || !name)
        return ERR_BAD_POINTER;
    dispatch_cache_change change;
    messlist entry;
    messlist_init(&entry, name, m, args);

    // A class whose methods wait has its table; it is looked up only if
    // this addition makes the objects.
    const class_symbols &names = syms();
    auto *sticky = static_cast<hashtab *>(extra_lookup(c, names.sticky_method));
    switch (method_add_waiting(c, entry, sticky, names.classname)) {
    case waiting::kept:
        return ERR_NONE;
    case waiting::failed:
        return ERR_FAILED;
    case waiting::declined:
        break;
    }
    auto *methods = static_cast<hashtab *>(extra_lookup(c, names.methods));
    methods_make(c);
    t_method_object *replaced = nullptr;
    if (!(c->c_flags & CLASS_FLAG_METHODTABLE_ONLY)) {
        replaced = methods_table_lookup(methods, entry.m_sym);
        if (replaced) {
            for (t_ptr_int i = 1; c->c_messlist && i < c->c_messcount; ++i) {
                if (c->c_messlist[i].m_sym == entry.m_sym) {
                    c->c_messlist[i] = entry;
                    break;
                }
            }
        } else {
            if (!messlist_append(c, entry))
                return ERR_FAILED;
        }
    }

    t_method_object *mo = method_object_new_messlist(&entry);
    if (!mo)
        return ERR_NONE;

    if (sticky && hashtab_getsize(sticky) > 0)
        copy_sticky_attributes(&mo->ob, sticky);

    if (replaced && c->c_superclass) {
        copy_attributes(&mo->ob, &replaced->ob);
        add_long_attribute(&mo->ob, "overridden", "1");
    }

    if (!methods) {
        methods = methods_table_new(c);
        if (!methods) {
            object_free(mo);
            return ERR_NONE;
        }
    }
    hashtab_storeflags(methods, entry.m_sym, mo, CONTAINER_FLAG_OBJ);
    return ERR_NONE;
}

void scan_style_attributes(t_class *c)
{
    t_symbol *style_key = syms().style;
    for (const auto &[name, attr] : class_attr_entries_as_they_stand(c)) {
        if (!attr)
            continue;
        t_symbol *style = attribute_attr_sym(attr, style_key);
        if (!style || !style->s_name)
            continue;
        if (name != style_key && name != syms().parentstyle &&
            zovcore_attribute_isstyleattr(attr)) {
            t_symbol *names_key = syms().stylenames;
            auto *names = static_cast<hashtab *>(class_extra_lookup(c, names_key));
            if (!names) {
                names = hashtab_new(kExtraSlots);
                if (names && class_extra_storeflags(c, names_key, &names->h_ob, CONTAINER_FLAG_OBJ) != ERR_NONE) {
                    object_free(names);
                    names = nullptr;
                }
            }
            if (names)
                hashtab_storeflags(names, name, reinterpret_cast<void *>(1), CONTAINER_FLAG_DATA);
        }
        size_t n = std::strlen(style->s_name);
        if (n >= 4 && std::strcmp(style->s_name + n - 4, "file") == 0) {
            class_extra_storeflags(c, syms().file, reinterpret_cast<t_object *>(name), CONTAINER_FLAG_DATA);
            break;
        }
        if (style == syms().rgba) {
            bool has_alias = attribute_attr_sym(attr, syms().alias) != nullptr;
            bool has_default = attribute_attr_sym(attr, syms().dynamiccolor_default) != nullptr;
            if (!has_alias && !has_default)
                zovcore_class_attr_dynamiccolor_flags(c, name->s_name);
            else if (has_alias && has_default)
                attribute_attr_delete(attr, syms().dynamiccolor_default);
        }
    }
}

t_class *loaded_class(t_symbol *name_space, t_symbol *classname)
{
    hashtab *table = kept_namespace_table(name_space);
    if (!table)
        table = class_namespace_table(name_space);
    void *c = nullptr;
    if (!table || !table_read(table, classname, &c))
        return nullptr;
    if (class_stub_is(c)) [[unlikely]]
        return class_stub_resolve(table, classname, c);
    return static_cast<t_class *>(c);
}

// A class missing from the registry is loaded from its external's bundle, once
// the name space allows looking for externals.
t_class *load_class_from_disk(t_symbol *name_space, t_symbol *classname)
{
    if (!class_should_check_externals(name_space, classname) || class_load(classname) != 0)
        return nullptr;
    return class_getifloaded(name_space, classname);
}

}

void class_attrs_freeze(t_class *c)
{
    if (c->c_attributes) {
        hashtab_readonly(c->c_attributes, 1);
        hashtab_funall_frozen(c->c_attributes, fn_cast<method>(readonly_entry_cb), nullptr);
    }
}

method_waiting *method_waiting_of(t_class *c)
{
    class_block *block = own_block(c);
    return block ? &block->waiting : nullptr;
}

extern "C" {

t_class *class_record_new(const zovclass *templ, const messlist *newmess)
{
    auto *block = static_cast<class_block *>(sysmem_newptrclear(sizeof(class_block)));
    if (!block)
        return nullptr;
    if (templ) {
        block->record = *templ;
        // The template's methods are not this record's to wait on, nor
        // its attribute step.
        method_pending_setbits(&block->record, 0);
        *class_attrs_slot(&block->record) = 0;
    }
    if (newmess) {
        block->newmess = *newmess;
        block->record.c_newmess = &block->newmess;
    }
    return &block->record;
}

// A copy of the record with a list of its own: growing either list later
// cannot leave the other pointing at a freed block. The header still names
// the source, so the copy's instances report the source's class.
t_class *class_duplicate(t_class *src, t_symbol *name)
{
    if (!src)
        return nullptr;
    // The copy shares the table: what waits in the source answers for both,
    // and whatever makes the copy's objects makes the source's. Its
    // attribute step is done first: the copy shares that too.
    class_attrs_ready(src);
    auto *copy = static_cast<t_class *>(sysmem_newptr(sizeof(zovclass)));
    if (!copy)
        return nullptr;
    *copy = *src;
    method_pending_setbits(copy, 0);
    *class_attrs_slot(copy) = 0;
    if (src->c_messlist) {
        t_ptr_size bytes = src->c_messcount * static_cast<t_ptr_size>(sizeof(messlist));
        copy->c_messlist = static_cast<messlist *>(sysmem_newptr(bytes));
        if (!copy->c_messlist) {
            sysmem_freeptr(copy);
            return nullptr;
        }
        std::memcpy(copy->c_messlist, src->c_messlist, bytes);
    }
    copy->c_sym = name;
    copy->c_flags |= CLASS_FLAG_ALIAS;
    return copy;
}

long class_namespace_init(void)
{
    if (_class_namespace)
        return 0;
    _class_namespace = hashtab_new(0);
    return _class_namespace ? 0 : -1;
}

void messlist_init(messlist *m, const char *name, method fn, va_list args)
{
    std::memset(m, 0, sizeof *m);
    m->m_sym = gensym(name);
    m->m_fun = fn;
    for (int i = 0; i < kMaxMethodTypes; ++i) {
        int type = va_arg(args, int);
        if (!type)
            break;
        m->m_type[i] = static_cast<char>(type);
        if (i == kMaxMethodTypes - 1)
            bug("class_addmethod: too many args!");
    }
}

t_atom_long class_methods_generation(void)
{
    return s_methods_generation.load(std::memory_order_acquire);
}

messlist *class_methodtable_lookup(t_class *c, t_symbol *s)
{
    if (!c)
        return nullptr;
    // A waiting entry answers as its method object would.
    if (method_pending_held(c)) [[unlikely]] {
        if (messlist *m = method_pending_lookup(c, s))
            return m;
    } else if (c->c_flags & CLASS_FLAG_ALIAS) [[unlikely]] {
        // A copy's table is its source's, whose methods may be waiting.
        t_class *src = waiting_source(c);
        if (src && method_pending_held(src))
            if (messlist *m = method_pending_lookup(src, s))
                return m;
    }
    t_method_object *mo = methods_table_lookup(methods_table_raw(c), s);
    return mo ? &mo->messlist_entry : nullptr;
}

t_class *class_new(const char *name, const method mnew, const method mfree, long size, const method mmenu,
                   short type, ...)
{
    if (!name)
        return nullptr;
    t_class *c = class_record_new(nullptr, nullptr);
    if (!c)
        return nullptr;
    auto *block = reinterpret_cast<class_block *>(c);
    c->c_sym = gensym(name);
    c->c_freefun = mfree;
    c->c_size = size;
    c->c_filename = c->c_sym;
    c->c_menufun = mmenu;

    messlist *ctor = &block->newmess;
    ctor->m_sym = c->c_sym;
    ctor->m_fun = mnew;
    va_list ap;
    va_start(ap, type);
    int code = type;
    for (int i = 0; i < kMaxConstructorTypes; ++i) {
        ctor->m_type[i] = static_cast<char>(code);
        if (!code || code == ATOM_VARARGS || code == ATOM_PRIVATE || code == ATOM_VARARGS_RESULT)
            break;
        if (i + 1 < kMaxConstructorTypes)
            code = static_cast<short>(va_arg(ap, int));
    }
    va_end(ap);
    c->c_newmess = ctor;

    // Made with the room of a first growth, so most classes' methods fit
    // without one.
    t_ptr_int room = messlist_room(3);
    auto *list = static_cast<messlist *>(sysmem_newptrclear(room * static_cast<t_ptr_size>(sizeof(messlist))));
    if (!list) {
        object_post(nullptr, "class_new: could not allocate messlist handle");
        sysmem_freeptr(block);
        return nullptr;
    }
    list[0].m_sym = reinterpret_cast<t_symbol *>(c);
    write_obex_tag(&list[0]);
    list[1].m_sym = syms().classname;
    list[1].m_fun = fn_cast<method>(object_classname);
    list[1].m_type[0] = ATOM_PRIVATE;
    c->c_messlist = list;
    c->c_messcount = 3;
    block->grown_list = list;
    block->grown_room = room;
    method_pending_setbits(c, kMethodPendingAllowed);
    return c;
}

t_zov_err class_addmethod(t_class *c, const method m, const char *name, ...)
{
    va_list ap;
    va_start(ap, name);
    t_zov_err err = class_addmethod_internal(c, m, name, ap);
    va_end(ap);
    return err;
}

t_zov_err class_replacemethod(t_class *c, const method m, const char *name, ...)
{
    if (!c)
        return ERR_BAD_POINTER;
    t_ptr_uint saved = c->c_flags & CLASS_FLAG_METHODTABLE_ONLY;
    c->c_flags &= ~static_cast<t_ptr_uint>(CLASS_FLAG_METHODTABLE_ONLY);
    va_list ap;
    va_start(ap, name);
    t_zov_err err = class_addmethod_internal(c, m, name, ap);
    va_end(ap);
    c->c_flags |= saved;
    return err;
}

t_object *class_getmethod_object(t_class *c, t_symbol *s)
{
    if (!c || !s)
        return nullptr;
    // One method's object, made or made now; the others may go on waiting.
    if (method_pending_held(c)) {
        hashtab *methods = methods_table_raw(c);
        if (t_method_object *mo = method_pending_ahead(c, s, methods))
            return &mo->ob;
        if (t_method_object *mo = methods_table_lookup(methods, s))
            return &mo->ob;
        // Neither waiting nor made: the class has no such method.
        if (!method_pending_lookup(c, s) && method_pending_held(c))
            return nullptr;
    }
    t_method_object *mo = methods_table_lookup(class_methods_table(c), s);
    return mo ? &mo->ob : nullptr;
}

t_zov_err class_register(t_symbol *name_space, t_class *c)
{
    if (!c)
        return ERR_BAD_POINTER;
    if (!_class_namespace)
        return ERR_FAILED;
    if (!name_space)
        name_space = syms().nobox;
    bool box = name_space == syms().box;

    if (box) {
        bool has_enable = c->c_attributes && hashtab_hasentry(c->c_attributes, syms().parameter_enable);
        if (c->c_messlist && is_real(class_findmethod(c, syms().getvalueof)) &&
            is_real(class_findmethod(c, syms().setvalueof)) && !has_enable) {
            c->c_flags |= CLASS_FLAG_PARAMETER;
            zovcore_class_parameter_init(c);
        }
        t_class *qnew = g_zov_qnewobj ? object_class(g_zov_qnewobj) : nullptr;
        if (qnew && qnew->c_messlist && c->c_newmess) {
            if (messlist *m = messlist_walk(qnew, c->c_sym)) {
                for (int i = 0; i < kMaxConstructorTypes; ++i) {
                    c->c_newmess->m_type[i] = m->m_type[i];
                    if (m->m_type[i] == ATOM_NONE)
                        break;
                }
            }
        }
    }

    class_attrs_register(c);

    if (box) {
        scan_style_attributes(c);
        // Before the freeze, which then walks the method table once.
        c->c_flags |= CLASS_FLAG_BOX;
        class_addmethod(c, fn_cast<method>(object_sendbox), "sendbox", ATOM_VARARGS, 0);
    }

    freeze_extras(c);
    // Before anyone else can find the class.
    class_attrs_registered(c);

    if (box)
        return box_class_register(c);
    return class_doregister(name_space, c);
}

t_zov_err box_class_register(t_class *c)
{
    t_symbol *filename = nullptr;
    short path = 0;
    if (c_install_current(&filename, &path)) {
        if (filename && filename->s_name) {
            char name[kNameSize];
            std::snprintf(name, sizeof name, "%s", filename->s_name);
            const uint32_t types[] = {FILETYPE_EXTERNAL};
            fileformat_stripsuffixnosub(name, types, 1, 0);
            c->c_filename = gensym(name);
        }
        class_extra_storeflags(c, syms().filevolume, reinterpret_cast<t_object *>(static_cast<t_ptr_int>(path)),
                               CONTAINER_FLAG_DATA);
    }
    // Passed on: a taken name must not look registered.
    return class_doregister(syms().box, c);
}

t_zov_err class_doregister(t_symbol *name_space, t_class *c)
{
    if (!c || !c->c_sym || !name_space)
        return ERR_BAD_POINTER;
    hashtab *table = class_namespace_table(name_space);
    void *held = nullptr;
    const bool present = table && table_read(table, c->c_sym, &held);
    // A class taking a stub's place, or registered by a waiting set-up,
    // was listed at start, where the debug log was off (it runs set-ups
    // at once): the log shows what an eager start would have shown.
    if (g_zov_debug && !(present && class_stub_is(held)) && !class_stub_setup_running()) {
        post("registering class %s in %s", c->c_sym->s_name, name_space->s_name);
        hashtab_print(c->c_attributes);
    }
    if (!table)
        return ERR_FAILED;
    // A stub gives its place to the class of its name, whether its set-up
    // or a direct call of the same init function registers it (an init
    // function registers once; run later, it finds its class made). The
    // name was queued for its reference page with the stub.
    if (present && !class_stub_is(held))
        return ERR_DUPLICATE;
    const bool queued = present;
    hashtab_storeflags(table, c->c_sym, c, CONTAINER_FLAG_OBJ);
    g_class_registrations.fetch_add(1, std::memory_order_release);

    if (!(c->c_flags & CLASS_FLAG_ALIAS)) {
        t_symbol *ns_key = syms().namespace_key;
        if (auto *was = static_cast<t_symbol *>(class_extra_lookup(c, ns_key))) {
            post("warning duplicate class registration for %s (was %s, registering %s)", c->c_sym->s_name,
                 was->s_name, name_space->s_name);
            hashtab_delete(c->c_extra, ns_key);
        }
        class_extra_storeflags(c, ns_key, reinterpret_cast<t_object *>(name_space), CONTAINER_FLAG_DATA);
        t_symbol *filename = nullptr;
        short path = 0;
        if (c_install_current(&filename, &path) && path != 0)
            class_extra_storeflags(c, syms().filevolume, reinterpret_cast<t_object *>(static_cast<t_ptr_int>(path)),
                                   CONTAINER_FLAG_DATA);
    }

    if (name_space == syms().box && !queued)
        refpage_loader_enqueue(c);
    return ERR_NONE;
}

t_class *class_findbyname(t_symbol *name_space, t_symbol *classname)
{
    if (!classname)
        return nullptr;
    if (!name_space)
        name_space = syms().nobox;
    if (t_class *c = loaded_class(name_space, classname))
        return c;
    return load_class_from_disk(name_space, classname);
}

t_zov_err class_alias(t_class *c, t_symbol *aliasname)
{
    if (!c || !aliasname)
        return ERR_BAD_POINTER;
    t_class *copy = class_duplicate(c, aliasname);
    if (!copy)
        return ERR_FAILED;
    t_zov_err err = class_doregister(sym((c->c_flags & CLASS_FLAG_BOX) ? "box" : "nobox"), copy);
    // Nothing refers to a copy that did not get its name.
    if (err != ERR_NONE)
        class_free(copy);
    return err;
}

t_zov_err class_copy(t_symbol *src_name_space, t_symbol *src_classname, t_symbol *dst_name_space,
                     t_symbol *dst_classname)
{
    t_class *src = class_findbyname(src_name_space, src_classname);
    if (!src)
        return ERR_FAILED;
    t_class *copy = class_duplicate(src, dst_classname ? dst_classname : src_classname);
    if (!copy)
        return ERR_FAILED;
    copy->c_flags &= ~static_cast<t_ptr_uint>(CLASS_FLAG_BOX);
    t_zov_err err = class_register(dst_name_space ? dst_name_space : src_name_space, copy);
    if (err != ERR_NONE) {
        class_free(copy);
        return err;
    }
    if (src->c_flags & CLASS_FLAG_BOX)
        copy->c_flags |= CLASS_FLAG_BOX;
    return err;
}

// Its values are classes: the set-ups still waiting for a name of it run
// first.
hashtab *class_namespace_fromsym(t_symbol *name_space)
{
    hashtab *table = class_namespace_table(name_space);
    if (table)
        class_stubs_setup_all(table);
    return table;
}

hashtab *class_namespace_table(t_symbol *name_space)
{
    if (hashtab *kept = kept_namespace_table(name_space))
        return kept;
    if (!_class_namespace)
        return nullptr;
    if (!name_space)
        name_space = syms().nobox;
    kept_namespace *kept = nullptr;
    if (_common_symbols)
        kept = name_space == _sym_box ? &s_kept_box : name_space == _sym_nobox ? &s_kept_nobox : nullptr;
    void *table = nullptr;
    if (hashtab_lookup(_class_namespace, name_space, &table) == ERR_NONE && table) {
        if (kept) {
            kept->table.store(static_cast<hashtab *>(table), std::memory_order_relaxed);
            kept->name.store(name_space, std::memory_order_release);
        }
        return static_cast<hashtab *>(table);
    }
    hashtab *made = hashtab_new(kNamespaceSlots);
    if (!made)
        return nullptr;
    if (hashtab_storeflags(_class_namespace, name_space, made, CONTAINER_FLAG_OBJ) != ERR_NONE) {
        object_free(made);
        return nullptr;
    }
    return made;
}

t_zov_err class_namespace_getclassnames(t_symbol *name_space, long *kc, t_symbol ***kv)
{
    if (!kc || !kv)
        return ERR_BAD_POINTER;
    *kc = 0;
    *kv = nullptr;
    hashtab *table = class_namespace_table(name_space ? name_space : syms().nobox);
    if (!table)
        return ERR_FAILED;
    return hashtab_getkeys(table, kc, kv);
}

long class_symcompare_casefree(t_class **pc, const char *text)
{
    if (!pc || !*pc || !(*pc)->c_sym || !text)
        return 0;
    return strcasecmp((*pc)->c_sym->s_name, text) == 0 ? 1 : 0;
}

t_symbol *class_nameget(t_class *c)
{
    return c ? c->c_sym : nullptr;
}

t_symbol *class_namespace(t_class *c)
{
    auto *ns = static_cast<t_symbol *>(class_extra_lookup(c, syms().namespace_key));
    return ns ? ns : ps_;
}

t_zov_err class_extra_store(t_class *c, t_symbol *key, t_object *value)
{
    return class_extra_storeflags(c, key, value, CONTAINER_FLAG_OBJ);
}

t_zov_err class_extra_storeflags(t_class *c, t_symbol *key, t_object *value, long flags)
{
    if (!c)
        return ERR_BAD_POINTER;
    // The method table is one of the extras.
    dispatch_cache_change change;
    if (!c->c_extra) {
        c->c_extra = hashtab_new(kExtraSlots);
        if (!c->c_extra)
            return ERR_FAILED;
    }
    return hashtab_storeflags(c->c_extra, key, value, flags);
}

void *class_extra_lookup(t_class *c, t_symbol *key)
{
    // Whoever asks for the method table gets its method objects, and
    // whoever asks for the prototype a built one.
    if (c && key == syms().methods)
        methods_make(c);
    else if (class_attrs_waiting(c) && key == syms().prototype)
        class_attrs_finish(c);
    return extra_lookup(c, key);
}

void class_obexoffset_set(t_class *c, long offset)
{
    if (c) {
        c->c_obexoffset = offset;
        class_word_reset(c);
    }
}

long class_obexoffset_get(t_class *c)
{
    return c ? c->c_obexoffset : 0;
}

long class_is_box(t_class *c)
{
    return c && (c->c_flags & CLASS_FLAG_BOX) ? 1 : 0;
}

long class_is_ui(t_class *c)
{
    return c && (c->c_flags & CLASS_FLAG_UIOBJECT) ? 1 : 0;
}

long class_is_multitouch(t_class *c)
{
    return c && (c->c_flags & CLASS_FLAG_MULTITOUCH) ? 1 : 0;
}

void class_set_ui(t_class *c)
{
    if (c)
        c->c_flags |= CLASS_FLAG_UIOBJECT;
}

void class_set_multitouch(t_class *c)
{
    if (c)
        c->c_flags |= CLASS_FLAG_MULTITOUCH;
}

long class_clonable(t_class *c)
{
    return c && is_real(class_findmethod(c, syms().object_clone)) ? 1 : 0;
}

long method_true(void *)
{
    return 1;
}

long method_false(void *)
{
    return 0;
}

t_zov_err class_sticky(t_class *c, t_symbol *kind, t_symbol *name, t_object *attr)
{
    if (!c || !kind || !name || !attr)
        return ERR_BAD_POINTER;
    auto *table = static_cast<hashtab *>(class_extra_lookup(c, kind));
    if (!table) {
        table = hashtab_new(kExtraSlots);
        if (!table)
            return ERR_FAILED;
        hashtab_readonly(table, 1);
        if (class_extra_storeflags(c, kind, &table->h_ob, CONTAINER_FLAG_OBJ) != ERR_NONE) {
            object_free(table);
            return ERR_FAILED;
        }
    }
    method_pending_sticky_changed();
    return hashtab_storeflags(table, name, attr, CONTAINER_FLAG_OBJ);
}

t_zov_err class_sticky_clear(t_class *c, t_symbol *kind, t_symbol *name)
{
    if (!c || !c->c_extra)
        return ERR_FAILED;
    auto *table = static_cast<hashtab *>(class_extra_lookup(c, kind));
    if (!table)
        return ERR_FAILED;
    method_pending_sticky_changed();
    if (!name || name == sym("all"))
        return hashtab_delete(c->c_extra, kind);
    return hashtab_delete(table, name);
}

t_zov_err class_addadornment(t_class *c, t_object *adornment)
{
    if (!c || !adornment)
        return ERR_BAD_POINTER;
    t_symbol *key = sym("adornments");
    auto *table = static_cast<hashtab *>(class_extra_lookup(c, key));
    if (!table) {
        table = hashtab_new(kExtraSlots);
        if (!table)
            return ERR_BAD_POINTER;
        if (class_extra_storeflags(c, key, &table->h_ob, CONTAINER_FLAG_OBJ) != ERR_NONE) {
            object_free(table);
            return ERR_BAD_POINTER;
        }
    }
    return hashtab_storeflags(table, object_classname(adornment), adornment, CONTAINER_FLAG_OBJ);
}

void *class_adornment_get(t_class *c, t_symbol *classname)
{
    auto *table = static_cast<hashtab *>(class_extra_lookup(c, sym("adornments")));
    void *adornment = nullptr;
    if (!table || hashtab_lookup(table, classname, &adornment) != ERR_NONE)
        return nullptr;
    return adornment;
}

t_zov_err class_addtransform(t_class *c, const method fn, const char *name, const char *enabler,
                             const char *label, const char *transform)
{
    if (!c || !name)
        return ERR_BAD_POINTER;
    method f = fn ? fn : transform_parse_method();
    if (!f)
        return ERR_FAILED;
    class_addmethod(c, f, name, ATOM_PRIVATE, 0);
    t_object *mo = class_getmethod_object(c, gensym(name));
    if (!mo)
        return ERR_FAILED;
    char buf[kNameSize];
    if (transform)
        add_symbol_attribute(mo, "transform", quote_if_spaced(transform, buf, sizeof buf));
    if (label)
        add_symbol_attribute(mo, "transformlabel", quote_if_spaced(label, buf, sizeof buf));
    if (enabler)
        add_symbol_attribute(mo, "transformenabler", enabler);
    return ERR_NONE;
}

t_zov_err class_dumpout_wrap(t_class *c)
{
    if (!c || !c->c_attributes)
        return ERR_FAILED;
    method dumpout = attr_dumpout_method();
    long count = 0;
    t_symbol **keys = nullptr;
    if (!dumpout || hashtab_getkeys(c->c_attributes, &count, &keys) != ERR_NONE || !keys)
        return ERR_NONE;
    for (long i = 0; i < count; ++i) {
        void *attr = nullptr;
        if (hashtab_lookup(c->c_attributes, keys[i], &attr) != ERR_NONE || !attr)
            continue;
        auto *attrname = static_cast<t_symbol *>(
            object_method_imp(attr, sym("getname"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
        if (!attrname || !attrname->s_name ||
            !object_method_imp(attr, sym("usercanget"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr))
            continue;
        char selector[256];
        std::snprintf(selector, sizeof selector, "get%s", attrname->s_name);
        class_addmethod(c, dumpout, selector, ATOM_VARARGS, 0);
    }
    sysmem_freeptr(keys);
    return ERR_NONE;
}

t_zov_err class_free(t_class *c)
{
    if (!c)
        return ERR_BAD_POINTER;
    // A class made later at the same address must not find this one's answers.
    dispatch_cache_change change;
    messlist_forget(c->c_messlist);
    sysmem_freeptr(c->c_messlist);
    class_attrs_forget(c);
    if (own_block(c))
        method_pending_forget(c);
    // A copy shares its source's tables and constructor entry.
    if (!(c->c_flags & CLASS_FLAG_ALIAS)) {
        if (c->c_attributes)
            object_free(c->c_attributes);
        if (c->c_extra)
            object_free(c->c_extra);
    }
    sysmem_freeptr(c);
    // A class made later at the same address is not the one remembered.
    s_methods_generation.fetch_add(1, std::memory_order_acq_rel);
    return ERR_NONE;
}

t_zov_err object_sendbox(t_object *x, t_symbol *, long argc, t_atom *argv)
{
    t_object *box = nullptr;
    if (object_obex_lookup(x, sym("#B"), &box) != ERR_NONE || !box || !argv || argc <= 0)
        return ERR_FAILED;
    if (argv[0].a_type != ATOM_SYMBOL || !argv[0].a_w.w_sym || argv[0].a_w.w_sym == ps_)
        return ERR_FAILED;
    t_symbol *s = argv[0].a_w.w_sym;
    if (!object_valid(box)) {
        object_warn(x, "method %s called on invalid object", s->s_name);
        return ERR_FAILED;
    }
    messlist *m = typedmess_lookup(box, s, 0);
    if (!m)
        return ERR_FAILED;
    int kind = static_cast<unsigned char>(m->m_type[0]);
    if (kind == ATOM_VARARGS || (kind >= 65 && kind <= 68)) {
        fn_cast<void *(*)(t_object *, t_symbol *, long, t_atom *)>(m->m_fun)(box, s, argc - 1, argv + 1);
        return ERR_NONE;
    }
    if (kind == ATOM_PRIVATE || kind == ATOM_VARARGS_RESULT)
        return ERR_FAILED;
    typedmess_fun(box, m, s, static_cast<short>(argc - 1), argv + 1);
    return ERR_NONE;
}

}
