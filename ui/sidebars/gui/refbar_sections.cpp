/*
 * Turns a class-information dictionary into ordered sections of entries and marks which of them a
 * filter lets through. The build functions add a section first and then fill it through
 * addEntries, which creates one entry per dictionary key and reads its texts at once. The filters
 * all go through mark, which sets each entry's flag and the section's visible count in one pass.
 * Since visible starts at 0, a filter has to run after building, with an empty pattern to show
 * everything.
 */
#include "ui/sidebars/gui/refbar_sections.h"
#include "ui/sidebars/gui/refbar_entries.h"

#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstring>
#include <vector>

namespace reflist {

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A null dictionary is accepted, so lookups can be chained: a missing outer dictionary simply
// gives null again.
t_dictionary *sub_dictionary(t_dictionary *d, t_symbol *key)
{
    t_object *o = nullptr;
    if (!d || dictionary_getdictionary(d, key, &o) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

// Each key of d in its order, with its value as a dictionary or null.
template <typename Fn>
void each_key(t_dictionary *d, Fn fn)
{
    long n = 0;
    t_symbol **keys = nullptr;
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != ERR_NONE)
        return;
    // The callback also gets keys whose value is not a dictionary, with null as the second
    // argument, and decides itself whether to skip them.
    for (long i = 0; i < n; ++i)
        fn(keys[i], sub_dictionary(d, keys[i]));
    if (keys)
        dictionary_freekeys(d, n, keys);
}

template <typename Test>
void mark(const Sections &sections, Test test)
{
    for (const auto &s : sections.all()) {
        long visible = 0;
        for (t_objectinfo *e : s->items) {
            e->marked = test(e);
            // The tests return 0 or 1, so the sum is the number of marked entries.
            visible += e->marked;
        }
        s->visible = visible;
    }
}

// The pattern as the filter keeps it: at most filterLength bytes.
struct pattern_text {
    char text[filterLength + 1];
    size_t length;
    explicit pattern_text(const char *p)
    {
        // strncpy writes no terminator when the source fills the buffer, hence the explicit zero:
        // a pattern of 70 bytes is cut to its first 63.
        std::strncpy(text, p ? p : "", filterLength);
        text[filterLength] = 0;
        length = std::strlen(text);
    }
};

}

Section::~Section()
{
    // The section owns its entries, which is why it cannot be copied: two copies would free the
    // same objects.
    for (t_objectinfo *e : items)
        object_free(e);
}

t_objectinfo *Section::entryAt(int row) const
{
    if (row < 0)
        return nullptr;
    for (t_objectinfo *e : items)
        if (e->marked && row-- == 0)
            return e;
    return nullptr;
}

void Sections::clear()
{
    // The table holds plain pointers into the list, so it is emptied before the sections are
    // destroyed.
    table.clear();
    list.clear();
}

Section &Sections::add(t_symbol *key, t_symbol *label)
{
    t_symbol *stored = key == S("options") ? S("attributes") : key;
    list.push_back(std::make_unique<Section>(stored, label));
    // A second section under the same key replaces the first in the table, though both stay in the
    // list. After buildClassSections, find for "attributes" therefore gives the "Fixed Attributes"
    // section.
    table[stored] = list.back().get();
    return *list.back();
}

Section *Sections::find(t_symbol *key) const
{
    auto found = table.find(key);
    return found == table.end() ? nullptr : found->second;
}

void addEntries(std::vector<t_objectinfo *> &to, t_dictionary *d, t_symbol *kind, t_symbol *nameSpace)
{
    t_symbol *skipped = S("OBJARG_NAME");
    each_key(d, [&](t_symbol *key, t_dictionary *) {
        if (key == skipped)
            return;
        if (t_objectinfo *e = objectinfo_new(key, nameSpace, kind)) {
            // Called with the dictionary that holds the key, not with the key's own value, because
            // objectinfo_getdocinfo looks the entry up by name.
            objectinfo_getdocinfo(e, d);
            to.push_back(e);
        }
    });
}

void buildSection(Sections &sections, t_dictionary *info, const char *key, t_symbol *label, t_symbol *nameSpace)
{
    Section &s = sections.add(S(key), label);
    // s.key is already mapped, so "options" reads the "attributes" dictionary. If it is missing,
    // the empty section remains and stays hidden.
    t_dictionary *d = sub_dictionary(info, s.key);
    if (!d)
        return;
    if (s.key == S("attributes")) {
        // "attributes" and "options" share one dictionary, split by "option".
        const bool options = std::strcmp(key, "options") == 0;
        t_dictionary *chosen = dictionary_new();
        each_key(d, [&](t_symbol *k, t_dictionary *entry) {
            if (k == S("OBJARG_NAME") || !entry)
                return;
            // Stays 0 when the entry has no "option" value, which makes it an ordinary attribute.
            t_atom_long option = 0;
            dictionary_getlong(entry, S("option"), &option);
            // An entry with option 1 is kept for "options" (true == true) and left out for
            // "attributes" (true == false), so each entry lands in exactly one of the two. It is
            // cloned because chosen is freed below while info must stay intact.
            if ((option != 0) == options)
                dictionary_appenddictionary(chosen, k, reinterpret_cast<t_object *>(dictionary_clone(entry)));
        });
        if (dictionary_getentrycount(chosen))
            addEntries(s.items, chosen, S(options ? "option" : "attribute"), nameSpace);
        object_free(chosen);
        return;
    }
    // Sections other than methods and objargs pass a null kind on to their entries.
    t_symbol *kind = s.key == S("methods") ? S("message") : s.key == S("objargs") ? S("argument") : nullptr;
    addEntries(s.items, d, kind, nameSpace);
}

void buildSeeAlsos(Sections &sections, t_dictionary *info, t_symbol *label, t_symbol *nameSpace)
{
    Section &s = sections.add(S("seealsos"), label);
    each_key(sub_dictionary(info, S("seealsos")), [&](t_symbol *group, t_dictionary *entries) {
        if (entries)
            addEntries(s.items, entries, group, nameSpace);
    });
}

void buildClassSections(Sections &sections, t_dictionary *info, t_symbol *nameSpace)
{
    const bool pexo = nameSpace == S("pexo");
    const char *order[][2] = {
        {"inlets", "Inlets"},
        {"outlets", "Outlets"},
        {"objargs", "Arguments"},
        {"methods", "Messages"},
        {"attributes", pexo ? "Dynamic Attributes" : "Attributes"},
        {"options", "Fixed Attributes"},
        {"examples", "Examples"},
        {"seealsos", "See Also"},
        {"tags", "Tags"},
        {"constructors", "Constructors"},
    };
    // The order of the table is the order on screen, and "attributes" must come before "options"
    // for find to give the latter.
    for (const auto &o : order) {
        if (std::strcmp(o[0], "seealsos") == 0)
            buildSeeAlsos(sections, info, gensym_tr(o[1]), nameSpace);
        else
            buildSection(sections, info, o[0], gensym_tr(o[1]), nameSpace);
    }
}

void filterContains(const Sections &sections, const char *text)
{
    const pattern_text p(text);
    if (!p.length) {
        mark(sections, [](t_objectinfo *) { return 1L; });
        return;
    }
    mark(sections, [&p](t_objectinfo *e) {
        // The match is case sensitive, and the digest counts only if the entry already has one.
        return static_cast<long>((e->name && std::strstr(e->name->s_name, p.text)) ||
                                 (e->digest && std::strstr(e->digest->s_name, p.text)));
    });
}

void filterNameContains(const Sections &sections, const char *text)
{
    const pattern_text p(text);
    mark(sections, [&p](t_objectinfo *e) {
        return static_cast<long>(!p.length || (e->name && std::strstr(e->name->s_name, p.text)));
    });
}

void filterStartsWith(const Sections &sections, const char *text)
{
    const pattern_text p(text);
    mark(sections, [&p](t_objectinfo *e) {
        // Comparing only the pattern's length makes it a prefix test: "met" marks "metro" but not
        // "gmetro".
        return static_cast<long>(!p.length || (e->name && std::strncmp(e->name->s_name, p.text, p.length) == 0));
    });
}

}
