// The table of theme colours: id to entry (owning) and label to entry, and
// the reading of one colour definition of a theme file.
#include "patcher/styles/themecolor_table.h"

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct t_jcolor {
    t_object ob;
    t_symbol *id;
    t_jrgba oncolor;
    t_jrgba offcolor;
    t_atom_long flags;
    const char *label; // interned, or null
    const char *category;
    const char *visibility;
};

t_class *s_jcolor_class = nullptr;
hashtab *s_by_id = nullptr;    // owns the entries
hashtab *s_by_label = nullptr; // refers to them

// Read from paint code on any thread; off, a read costs one atomic load.
std::atomic<bool> s_recording{false};
// Guards s_asked; the flag is also read without it.
std::mutex s_asked_lock;
std::vector<t_symbol *> s_asked;

void note_asked(t_symbol *id)
{
    if (!id || !s_recording.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> hold(s_asked_lock);
    // An id is kept once, in the order of first asking, however often a colour is read while
    // painting.
    if (std::find(s_asked.begin(), s_asked.end(), id) == s_asked.end())
        s_asked.push_back(id);
}

t_symbol *color_modified()
{
    static t_symbol *s = gensym("color_modified");
    return s;
}

const char *interned(const char *s)
{
    // The symbol's text outlives the string passed in, which may belong to a dictionary that is
    // soon freed. Entries can therefore hold these pointers without freeing them.
    return s ? gensym(s)->s_name : nullptr;
}

// Applied before an entry is stored, so the later category tests need to know just the new names:
// "Dova" is stored as "Dova Theme Colors", which is_essential_category lists.
const char *renamed_category(const char *category)
{
    if (!category)
        return nullptr;
    if (!std::strcmp(category, "Zov Window"))
        return "Zov Console";
    if (!std::strcmp(category, "Dova"))
        return "Dova Theme Colors";
    return category;
}

t_jcolor *entry_of(t_symbol *id)
{
    // Any lookup may be the first use of the table, so it is created here if needed.
    jcolor_initclass();
    void *v = nullptr;
    return hashtab_lookup(s_by_id, id, &v) == 0 ? static_cast<t_jcolor *>(v) : nullptr;
}

void announce(t_symbol *id)
{
    // The id table is the object listeners attach to through jcolor_table. They get the id and
    // read the colour themselves, so the entry must be up to date before this call.
    object_notify(s_by_id, color_modified(), id);
}

// Theme files give components as floats in 0..1 or integers in 0..255.
t_jrgba colour_from(t_dictionary *d, t_symbol *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    // A missing colour, or one with fewer than three components, reads as opaque black.
    if (dictionary_getatoms(d, key, &ac, &av) != 0 || ac < 3)
        return {0, 0, 0, 1};
    double v[4] = {0, 0, 0, 1};
    // The type of the atom decides the scale: integer 51 becomes 0.2, while float 0.2 is kept.
    // Integer 1 is therefore 1/255, not full strength. A missing fourth value leaves the alpha at
    // 1.
    for (long i = 0; i < 4 && i < ac; ++i)
        v[i] = atom_gettype(av + i) == ATOM_LONG ? atom_getlong(av + i) * (1.0 / 255) : atom_getfloat(av + i);
    return {v[0], v[1], v[2], v[3]};
}

// The keys of a colour entry, interned once: a theme file holds hundreds.
struct entry_keys {
    t_symbol *id = gensym("id");
    t_symbol *oncolor = gensym("oncolor");
    t_symbol *offcolor = gensym("offcolor");
    t_symbol *flags = gensym("flags");
    t_symbol *label = gensym("label");
    t_symbol *category = gensym("category");
    t_symbol *visibility = gensym("visibility");
};

const entry_keys &keys()
{
    static const entry_keys k;
    return k;
}

const char *string_of(t_dictionary *d, t_symbol *key)
{
    const char *s = nullptr;
    // The text may be held as a string or as a symbol; the string is tried first.
    if (dictionary_getstring(d, key, &s) == 0 && s)
        return s;
    t_symbol *sym = nullptr;
    return dictionary_getsym(d, key, &sym) == 0 && sym ? sym->s_name : nullptr;
}

bool is_essential_category(const char *c)
{
    static const char *const names[] = {"Zov Theme Colors", "Patching", "Toolbar", "Dova Theme Colors",
                                        "Zov Console"};
    // The category must not be null, since strcmp reads it.
    return std::any_of(std::begin(names), std::end(names), [c](const char *n) { return !std::strcmp(n, c); });
}

// Byte order, except that "Zov Theme Colors" comes after everything.
bool menu_order(const std::string &a, const std::string &b)
{
    static const std::string last = "Zov Theme Colors";
    // When just one of the two is the special name, the other goes first. Two equal names fall
    // through to the comparison below and give false, as the map and the sort require.
    if ((a == last) != (b == last))
        return b == last;
    return a < b;
}

}

extern "C" {

void jcolor_initclass(void)
{
    if (s_jcolor_class)
        return;
    s_jcolor_class = class_new("jcolor", nullptr, nullptr, sizeof(t_jcolor), nullptr, 0, 0);
    class_register(gensym("nobox"), s_jcolor_class);
    s_by_id = hashtab_new(0);
    s_by_label = hashtab_new(0);
    // An entry is in both tables but has one owner; this flag keeps the label table from freeing
    // it too.
    hashtab_flags(s_by_label, CONTAINER_FLAG_REF);
    // The table can also be reached through this symbol.
    gensym("jcolor_id2color")->s_thing = s_by_id;
}

t_object *jcolor_table(void)
{
    jcolor_initclass();
    return &s_by_id->h_ob;
}

t_object *jcolor_new(t_symbol *id, const t_jrgba *oncolor, const t_jrgba *offcolor, t_atom_long flags,
                     const char *label, const char *category, const char *visibility)
{
    jcolor_initclass();
    if (!id)
        return nullptr;
    auto *x = static_cast<t_jcolor *>(object_alloc(s_jcolor_class));
    if (!x)
        return nullptr;
    x->id = id;
    x->oncolor = oncolor ? *oncolor : t_jrgba{0, 0, 0, 1};
    x->offcolor = offcolor ? *offcolor : t_jrgba{0, 0, 0, 1};
    x->flags = flags;
    x->label = interned(label);
    x->category = interned(renamed_category(category));
    x->visibility = interned(visibility);
    // The label table must not keep naming the entry this one replaces.
    if (t_jcolor *old = entry_of(id); old && old->label) {
        void *named = nullptr;
        // The label is removed only if it still leads to the old entry. If another colour has
        // since taken the same label, that link has to stay.
        if (hashtab_lookup(s_by_label, gensym(old->label), &named) == 0 && named == old)
            hashtab_chuckkey(s_by_label, gensym(old->label));
    }
    hashtab_store(s_by_id, id, x);
    // Labels need not be unique: the entry stored last is the one jcolor_lookup_label finds.
    if (x->label)
        hashtab_store(s_by_label, gensym(x->label), x);
    return &x->ob;
}

t_object *jcolor_newnotify(t_symbol *id, const t_jrgba *oncolor, const t_jrgba *offcolor, t_atom_long flags,
                           const char *label, const char *category, const char *visibility)
{
    t_object *x = jcolor_new(id, oncolor, offcolor, flags, label, category, visibility);
    // Announced after the entry is in the table, so that listeners read the new colour.
    if (x)
        announce(id);
    return x;
}

t_object *jcolor_lookup(t_symbol *id)
{
    t_jcolor *x = entry_of(id);
    return x ? &x->ob : nullptr;
}

t_object *jcolor_lookup_label(t_symbol *label)
{
    jcolor_initclass();
    void *v = nullptr;
    // The cast works because the object header is the first member of t_jcolor.
    return hashtab_lookup(s_by_label, label, &v) == 0 ? static_cast<t_object *>(v) : nullptr;
}

t_symbol *jcolor_getid(t_object *entry)
{
    // The entry must be one of this table's objects; its class is not checked.
    return entry ? reinterpret_cast<t_jcolor *>(entry)->id : nullptr;
}

const char *jcolor_getlabel(t_object *entry)
{
    return entry ? reinterpret_cast<t_jcolor *>(entry)->label : nullptr;
}

const char *jcolor_getcategory(t_object *entry)
{
    return entry ? reinterpret_cast<t_jcolor *>(entry)->category : nullptr;
}

const char *jcolor_getvisibility(t_object *entry)
{
    return entry ? reinterpret_cast<t_jcolor *>(entry)->visibility : nullptr;
}

t_atom_long jcolor_getflags(t_object *entry)
{
    return entry ? reinterpret_cast<t_jcolor *>(entry)->flags : 0;
}

t_zov_err jcolor_getcolor(t_symbol *id, t_jrgba *oncolor, t_jrgba *offcolor)
{
    // Noted before the lookup, so ids that have no entry are recorded as well.
    note_asked(id);
    t_jcolor *x = entry_of(id);
    if (!x)
        return -1;
    if (oncolor)
        *oncolor = x->oncolor;
    // An entry without an off colour leaves the caller's variable untouched and still returns 0,
    // so the caller should give it a value beforehand.
    if (offcolor && !(x->flags & JCOLOR_FLAG_NOOFFCOLOR))
        *offcolor = x->offcolor;
    return 0;
}

t_zov_err jcolor_setcolor(t_symbol *id, const t_jrgba *oncolor, const t_jrgba *offcolor)
{
    t_jcolor *x = entry_of(id);
    if (!x)
        return -1;
    // A null colour leaves that half of the entry as it is.
    if (oncolor)
        x->oncolor = *oncolor;
    if (offcolor && !(x->flags & JCOLOR_FLAG_NOOFFCOLOR))
        x->offcolor = *offcolor;
    announce(id);
    return 0;
}

void jcolor_getnames(long *count, t_symbol ***names)
{
    jcolor_initclass();
    hashtab_getkeys(s_by_id, count, names);
}

void jcolor_fromdictionary(t_dictionary *d, long create)
{
    const entry_keys &k = keys();
    t_symbol *id = nullptr;
    if (!d || dictionary_getsym(d, k.id, &id) != 0 || !id)
        return;
    t_jrgba on = colour_from(d, k.oncolor);
    t_atom_long flags = 0;
    dictionary_getlong(d, k.flags, &flags);
    t_jrgba off = {0, 0, 0, 1};
    // A definition without an off colour is flagged, so later reads and writes of it are skipped.
    if (dictionary_hasentry(d, k.offcolor))
        off = colour_from(d, k.offcolor);
    else
        flags |= JCOLOR_FLAG_NOOFFCOLOR;
    const char *label = string_of(d, k.label);
    const char *category = string_of(d, k.category);
    const char *visibility = string_of(d, k.visibility);
    // With create set, the definition replaces the whole entry. Otherwise an entry that exists
    // takes the new colours and keeps its label, category, visibility and flags.
    t_jcolor *existing = create ? nullptr : entry_of(id);
    if (existing) {
        existing->oncolor = on;
        // The entry's own flag decides here, not the flags just read from the definition.
        if (!(existing->flags & JCOLOR_FLAG_NOOFFCOLOR))
            existing->offcolor = off;
        announce(id);
    } else {
        // When a definition that was meant to update finds no entry and gives no visibility, the
        // new entry is "hidden" and stays out of the full menu.
        jcolor_new(id, &on, &off, flags, label, category, create || visibility ? visibility : "hidden");
    }
    announce(id);
}

t_dictionary *jcolor_get_categorized_labels(long essential_only)
{
    jcolor_initclass();
    long n = 0;
    t_symbol **ids = nullptr;
    hashtab_getkeys(s_by_id, &n, &ids);
    // An empty table gives null; a table whose entries are all filtered out below gives an empty
    // dictionary.
    if (n == 0) {
        if (ids)
            sysmem_freeptr(ids);
        return nullptr;
    }
    // category -> label -> id; a later entry with the same label wins.
    std::map<std::string, std::map<std::string, t_symbol *>, decltype(&menu_order)> menus(&menu_order);
    for (long i = 0; i < n; ++i) {
        t_jcolor *x = entry_of(ids[i]);
        if (!x || !x->category || !x->label || !*x->label)
            continue;
        const char *vis = x->visibility ? x->visibility : "";
        // The short list wants both an essential category and the visibility "essential". The full
        // list takes everything but the category "Unused" and hidden entries, so a colour without
        // visibility appears in the full list alone.
        if (essential_only ? !is_essential_category(x->category) || std::strcmp(vis, "essential")
                           : !std::strcmp(x->category, "Unused") || !std::strcmp(vis, "hidden"))
            continue;
        menus[x->category][x->label] = x->id;
    }
    sysmem_freeptr(ids);
    t_dictionary *result = dictionary_new();
    for (auto &[category, labels] : menus) {
        // The inner maps are in plain byte order, so the labels are sorted again to put "Zov Theme
        // Colors" last among them too.
        std::vector<std::pair<std::string, t_symbol *>> sorted(labels.begin(), labels.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto &a, const auto &b) { return menu_order(a.first, b.first); });
        t_dictionary *sub = dictionary_new();
        for (auto &[label, id] : sorted)
            dictionary_appendstring(sub, gensym(label.c_str()), id->s_name);
        dictionary_appenddictionary(result, gensym(category.c_str()), &sub->d_obj);
    }
    return result;
}

}

void jcolor_record_asked(bool on)
{
    std::lock_guard<std::mutex> hold(s_asked_lock);
    // Starting clears the earlier ids; stopping keeps them, so they can be read with
    // jcolor_asked_ids afterwards.
    if (on)
        s_asked.clear();
    s_recording.store(on);
}

std::vector<t_symbol *> jcolor_asked_ids()
{
    std::lock_guard<std::mutex> hold(s_asked_lock);
    // Returns a copy made under the lock, which the caller can walk while other threads go on
    // asking for colours.
    return s_asked;
}
