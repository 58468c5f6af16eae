// The reference bar's sections: each a keyed, labelled list of
// documentation entries built from a class-information dictionary, with
// the filters that mark which entries show.
#pragma once

#include "browsers/objectinfo.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace reflist {

/** Filter texts keep at most this many bytes. */
constexpr size_t filterLength = 63;

struct Section {
    t_symbol *key;
    t_symbol *label;
    long visible = 0; // marked entries after the last filter
    std::vector<t_objectinfo *> items;
    char open = 1;
    char showingAll = 0;

    Section(t_symbol *k, t_symbol *l) : key(k), label(l) {}
    ~Section();
    Section(const Section &) = delete;
    Section &operator=(const Section &) = delete;

    /** The row-th marked entry, or null. */
    t_objectinfo *entryAt(int row) const;
};

class Sections {
public:
    /** Frees every section and its entries. */
    void clear();
    /** A new empty section, last; "options" is stored under "attributes". */
    Section &add(t_symbol *key, t_symbol *label);
    /** The section entered last under the key, or null. */
    Section *find(t_symbol *key) const;
    size_t size() const noexcept { return list.size(); }
    Section &operator[](size_t i) const { return *list[i]; }
    const std::vector<std::unique_ptr<Section>> &all() const noexcept { return list; }

private:
    std::vector<std::unique_ptr<Section>> list;
    std::unordered_map<t_symbol *, Section *> table;
};

/** The section of key K from the class information D, with its entries. */
void buildSection(Sections &sections, t_dictionary *info, const char *key, t_symbol *label, t_symbol *nameSpace);
/** The related items: one kind per group of D["seealsos"]. */
void buildSeeAlsos(Sections &sections, t_dictionary *info, t_symbol *label, t_symbol *nameSpace);
/** The ten sections of a class's reference, in their order. */
void buildClassSections(Sections &sections, t_dictionary *info, t_symbol *nameSpace);
/** Appends the entries of a dictionary (one per key but "OBJARG_NAME") to a list. */
void addEntries(std::vector<t_objectinfo *> &to, t_dictionary *d, t_symbol *kind, t_symbol *nameSpace);

/** Marks the entries whose name, or digest, contains the pattern (all for ""). */
void filterContains(const Sections &sections, const char *pattern);
/** Marks the entries whose name contains the pattern (all for ""). */
void filterNameContains(const Sections &sections, const char *pattern);
/** Marks the entries whose name begins with the pattern (all for ""). */
void filterStartsWith(const Sections &sections, const char *pattern);

}
