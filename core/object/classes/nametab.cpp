// Name tables, help categories and the finder.
#include "zov/nametab.h"

#include "core/object/messages/dispatch.h"
#include "core/object/classes/legacy_class.h"
#include "core/object/classes/object_attr.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/path/files/fileformat.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/external.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Copied, as 1 or 0, into the startup field of each entry made while it has that value; changing
// it later leaves existing entries as they are.
long g_zov_startupload_init = 0;

namespace {

// Also the size nametab_filename assumes for its caller's buffer, which therefore needs 512 bytes.
constexpr size_t kFileNameSize = 512;
constexpr size_t kHelpNameSize = 256;
constexpr size_t kBoxTextLook = 1023;
constexpr long kCategorySlots = 9;

// Made together by the first nametab_add.
hashtab *s_objectname_to_objectentry = nullptr; // entries, not freed by the table
hashtab *s_filename_to_objectlist = nullptr;    // owned lists owning their entries
hashtab *s_helpname_to_filename = nullptr;      // owned t_nametab_filenames blocks

// Each made on first use; values are atom arrays of symbols.
hashtab *s_nametab_classname2category = nullptr;
hashtab *s_nametab_text2category = nullptr;
hashtab *s_nametab_tag2category = nullptr;
hashtab *s_nametab_generalhelp2category = nullptr;
hashtab *s_nametab_category2helpfilename = nullptr;
hashtab *s_nametab_category2helpitemname = nullptr;

struct finder_category {
    t_linklist *classes; // class-name symbols, sorted
    t_symbol *name;
};
t_linklist *s_finder_categories = nullptr; // finder_category records, sorted

// Each table is tested by itself, so a call after a failed one makes just the tables still
// lacking. True only when all three exist, which lets nametab_add and add_helpfile use them
// without further tests.
bool make_name_tables()
{
    if (!s_objectname_to_objectentry)
        s_objectname_to_objectentry = hashtab_new(0);
    if (!s_filename_to_objectlist)
        s_filename_to_objectlist = hashtab_new(0);
    if (!s_helpname_to_filename)
        s_helpname_to_filename = hashtab_new(0);
    return s_objectname_to_objectentry && s_filename_to_objectlist && s_helpname_to_filename;
}

t_nametab_entry *entry_of(t_symbol *objectname)
{
    void *e = nullptr;
    if (!s_objectname_to_objectentry || !objectname ||
        hashtab_lookup(s_objectname_to_objectentry, objectname, &e) != ERR_NONE)
        return nullptr;
    return static_cast<t_nametab_entry *>(e);
}

// Looks up the file name as nametab_add received it, suffix included; a stripped name finds
// nothing unless the file was added under it.
t_linklist *list_of(t_symbol *filename)
{
    void *l = nullptr;
    if (!s_filename_to_objectlist || !filename || hashtab_lookup(s_filename_to_objectlist, filename, &l) != ERR_NONE)
        return nullptr;
    return static_cast<t_linklist *>(l);
}

// The caller owns the entry until a file's list takes it. The block comes from sysmem, which a
// list flagged CONTAINER_FLAG_MEMORY needs in order to free it.
t_nametab_entry *entry_new(t_symbol *objectname, t_symbol *filename, t_symbol *helpname, t_symbol *helptab)
{
    auto *e = static_cast<t_nametab_entry *>(sysmem_newptrclear(sizeof(t_nametab_entry)));
    if (!e)
        return nullptr;
    e->objectname = objectname;
    e->filename = filename;
    e->helpname = helpname;
    e->helptab = helptab;
    e->startup = g_zov_startupload_init ? 1 : 0;
    return e;
}

long entry_named_cb(void *item, void *name)
{
    return item && static_cast<t_nametab_entry *>(item)->objectname == name;
}

const char *text_of(t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

t_symbol *stripped_name(const char *filename)
{
    char buf[kFileNameSize];
    std::snprintf(buf, sizeof buf, "%s", filename ? filename : "");
    // Patchers and external objects.
    const uint32_t types[] = {FILETYPE_EXTERNAL, 0x4a534f4e /* JSON */, 0x7a6f7662 /* zovb */,
                              0x54455854 /* TEXT */};
    fileformat_stripsuffixnosub(buf, types, sizeof types / sizeof types[0], 0);
    return gensym(buf);
}

// Keeps the files of one help name in order of arrival, each once; a full block ignores further
// ones. Needs the tables of make_name_tables to exist.
void add_helpfile(t_symbol *helpname, t_symbol *filename)
{
    void *found = nullptr;
    t_nametab_filenames *files = nullptr;
    if (hashtab_lookup(s_helpname_to_filename, helpname, &found) == ERR_NONE && found) {
        files = static_cast<t_nametab_filenames *>(found);
    } else {
        files = static_cast<t_nametab_filenames *>(sysmem_newptrclear(sizeof(t_nametab_filenames)));
        if (!files)
            return;
        hashtab_storeflags(s_helpname_to_filename, helpname, files, CONTAINER_FLAG_MEMORY);
    }
    for (t_atom_long i = 0; i < files->count; ++i)
        if (files->names[i] == filename)
            return;
    if (files->count < NAMETAB_MAXHELPFILES)
        files->names[files->count++] = filename;
}

// Null when memory is short, which nametab_appendsym takes as nothing to do. Tables never written
// to stay null, and nametab_generalhelpforbox uses this to skip whole lookups.
hashtab *category_table(hashtab **table)
{
    if (!*table)
        *table = hashtab_new(kCategorySlots);
    return *table;
}

// Appends even when the symbol is already there: defining A, B, A under one key gives three atoms
// in that order.
void nametab_appendsym(hashtab *table, t_symbol *key, t_symbol *s)
{
    if (!table || !key || !s)
        return;
    t_atom a;
    atom_setsym(&a, s);
    void *found = nullptr;
    if (hashtab_lookup(table, key, &found) == ERR_NONE && found) {
        atomarray_appendatom(static_cast<t_atomarray *>(found), &a);
        return;
    }
    t_atomarray *list = atomarray_new(1, &a);
    if (list && hashtab_storeflags(table, key, list, CONTAINER_FLAG_OBJ) != ERR_NONE)
        object_free(list);
}

// The atoms of the key's array, valid until the array changes; 0 when none.
long symbols_of(hashtab *table, t_symbol *key, t_atom **atoms)
{
    void *found = nullptr;
    long ac = 0;
    *atoms = nullptr;
    if (!table || !key || hashtab_lookup(table, key, &found) != ERR_NONE || !found ||
        atomarray_getatoms(static_cast<t_atomarray *>(found), &ac, atoms) != ERR_NONE)
        return 0;
    return ac;
}

// Every category listed for the key contributes its help entries.
void add_categories_of(hashtab *table, t_symbol *key, t_linklist *files, t_linklist *items)
{
    // Nothing is filtered: a key with two categories of 2 and 1 entries adds 3 to each list, and a
    // category reached through several tables adds its entries again. The atoms stay valid during
    // the loop, since nametab_entriesforcategory only reads tables.
    t_atom *cats = nullptr;
    long n = symbols_of(table, key, &cats);
    for (long i = 0; i < n; ++i)
        if (cats[i].a_type == ATOM_SYMBOL)
            nametab_entriesforcategory(cats[i].a_w.w_sym, files, items);
}

// The object held in an attribute's first atom, or null.
t_object *attr_object(t_object *x, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof_imp(x, gensym(name), &ac, &av, 0) != ERR_NONE)
        return nullptr;
    // The pointer is read before the atoms that carry it are freed. No reference is added, so
    // callers must not free the object.
    t_object *o = ac > 0 && av && av[0].a_type == ATOM_OBJECT ? static_cast<t_object *>(av[0].a_w.w_obj) : nullptr;
    sysmem_freeptr(av);
    return o;
}

t_symbol *attr_symbol(t_object *x, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof_imp(x, gensym(name), &ac, &av, 0) != ERR_NONE)
        return nullptr;
    t_symbol *s = ac > 0 && av && av[0].a_type == ATOM_SYMBOL ? av[0].a_w.w_sym : nullptr;
    sysmem_freeptr(av);
    return s;
}

// The first word of a box's text, looked at in its first 1,023 characters.
t_symbol *first_word_of_box(t_object *box)
{
    t_object *field = attr_object(box, "textfield");
    if (!field)
        return nullptr;
    char *text = nullptr;
    long size = 0;
    object_method(field, gensym("gettextptr"), &text, &size);
    if (!text)
        return nullptr;
    // The extra byte holds the closing null when no blank turns up in time. "metro 500" gives
    // "metro"; text that starts with a blank gives the symbol of an empty word, not null.
    char word[kBoxTextLook + 1];
    size_t n = 0;
    for (; n < kBoxTextLook && text[n] && text[n] != ' ' && text[n] != '\t' && text[n] != '\r' && text[n] != '\n';
         ++n)
        word[n] = text[n];
    word[n] = 0;
    return gensym(word);
}

t_symbol **array_of(t_linklist *list, long count)
{
    auto *array = static_cast<t_symbol **>(sysmem_newptr(count * static_cast<t_ptr_size>(sizeof(t_symbol *))));
    if (array)
        linklist_makearray(list, reinterpret_cast<void **>(array), count);
    return array;
}

// Case-insensitive, ascending; equal names keep their order of arrival.
long finder_catcompare_cb(void *a, void *b)
{
    // Answers whether a goes before b, as 1 or 0, not as a signed difference: "Filter" against
    // "math" gives 1, "Math" against "math" gives 0 both ways round.
    return strcasecmp(static_cast<finder_category *>(a)->name->s_name, static_cast<finder_category *>(b)->name->s_name) <
           0;
}

long finder_classcompare_cb(void *a, void *b)
{
    return strcasecmp(static_cast<t_symbol *>(a)->s_name, static_cast<t_symbol *>(b)->s_name) < 0;
}

// Target of the fill callbacks, which do not check bounds: array must have room for as many items
// as the list being walked holds.
struct fill_state {
    void **array;
    long count;
};

void *finder_fillcatlist_cb(void *item, void *state)
{
    auto *f = static_cast<fill_state *>(state);
    f->array[f->count++] = item;
    return nullptr;
}

void *finder_fillclasslist_cb(void *item, void *state)
{
    auto *f = static_cast<fill_state *>(state);
    f->array[f->count++] = item;
    return nullptr;
}

// Matches by symbol, so "Math" and "math" are two categories even though the sort order treats
// them as equal.
long category_named_cb(void *item, void *name)
{
    return item && static_cast<finder_category *>(item)->name == name;
}

finder_category *finder_category_of(t_symbol *category)
{
    void *found = nullptr;
    if (!s_finder_categories || !category ||
        linklist_findfirst(s_finder_categories, &found, fn_cast<method>(category_named_cb), category) < 0)
        return nullptr;
    return static_cast<finder_category *>(found);
}

}

extern "C" {

// Registers or replaces one object name. The entry is shared: the object-name table points to it
// without owning it, while the list of its file owns it, so the table must stop pointing to an
// entry before that entry is freed.
void nametab_add(t_symbol *objectname, t_symbol *filename, t_symbol *helpname, t_symbol *helptab)
{
    if (!objectname || !filename || !make_name_tables())
        return;
    if (!helpname)
        helpname = ps_;
    // The entry always gets a help name, the file's when none was passed. helpname itself keeps
    // what the caller said, because the tests further down need to tell the two cases apart.
    t_symbol *entry_helpname = helpname == ps_ ? filename : helpname;
    t_nametab_entry *e = entry_new(objectname, filename, entry_helpname, helptab);
    if (!e)
        return;
    // Asked before the store, since afterwards entry_of would find the new entry.
    bool known = entry_of(objectname) != nullptr;
    hashtab_storeflags(s_objectname_to_objectentry, objectname, e, CONTAINER_FLAG_DATA);

    t_linklist *list = list_of(filename);
    if (!list) {
        list = linklist_new();
        if (!list)
            return;
        linklist_flags(list, CONTAINER_FLAG_MEMORY);
        hashtab_storeflags(s_filename_to_objectlist, filename, list, CONTAINER_FLAG_OBJ);
    }

    // A file that provides other names than its own is listed as an object
    // of its own, in front, once.
    if (objectname != filename && helpname == filename && linklist_getsize(list) > 0) {
        // Say file F provides A, then B, both with help name F. Adding A finds an empty list and
        // changes nothing; adding B finds A in front and no entry named F, so F goes to index 0
        // and the list ends as F, A, B. The extra entry is in the list only, so it is not what
        // entry_of looks up. Adding A again while it is in front does not bring F in.
        auto *head = static_cast<t_nametab_entry *>(linklist_getindex(list, 0));
        void *own = nullptr;
        if (head && head->objectname != objectname &&
            linklist_findfirst(list, &own, fn_cast<method>(entry_named_cb), filename) < 0)
            if (t_nametab_entry *entry = entry_new(filename, filename, filename, ps_))
                linklist_insertindex(list, entry, 0);
    }

    void *old = nullptr;
    // A known name may come from another file, so this list is still searched: when the name is
    // not here, the new entry is appended and the other file's list keeps its old one.
    if (known && linklist_findfirst(list, &old, fn_cast<method>(entry_named_cb), objectname) >= 0 && old) {
        linklist_substitute(list, old, e);
        sysmem_freeptr(old);
    } else {
        linklist_append(list, e);
    }

    // The help name as passed: a file that names no help file is not
    // listed under its own name.
    if (helpname != ps_)
        add_helpfile(helpname, filename);
}

long nametab_filename(char *buf, t_symbol *objectname)
{
    if (!buf)
        return 0;
    if (t_nametab_entry *e = entry_of(objectname)) {
        std::snprintf(buf, kFileNameSize, "%s", text_of(e->filename));
        return 1;
    }
    std::snprintf(buf, kFileNameSize, "%s", text_of(objectname));
    return 0;
}

long nametab_helpname(char *buf, t_symbol *objectname)
{
    if (!buf)
        return 0;
    t_nametab_entry *e = entry_of(objectname);
    if (!e) {
        buf[0] = 0;
        return 0;
    }
    if (e->helpname && e->helpname->s_name && e->helpname->s_name[0])
        std::snprintf(buf, kHelpNameSize, "%s", e->helpname->s_name);
    return 1;
}

t_symbol *nametab_helptab(t_symbol *objectname)
{
    t_nametab_entry *e = entry_of(objectname);
    return e ? e->helptab : nullptr;
}

// The stripped name is set even when no list is found; the index and name lookups fall back on it.
// The list stays the property of the table.
t_linklist *nametab_oblist(const char *filename, t_symbol **stripped)
{
    if (stripped)
        *stripped = stripped_name(filename);
    return filename ? list_of(gensym(filename)) : nullptr;
}

// One more than the listed objects, for the stripped file name itself: 3 entries give 4, an
// unknown file gives 1.
long nametab_objectcount(const char *filename)
{
    t_linklist *list = nametab_oblist(filename, nullptr);
    return (list ? static_cast<long>(linklist_getsize(list)) : 0) + 1;
}

// With 3 entries, indexes 0 to 2 give their object names and index 3 the stripped file name, all
// returning 1; any other index also sets the stripped name but returns 0. A file without entries
// returns 0 for every index.
long nametab_objectname_index(const char *filename, long index, t_symbol **name)
{
    t_symbol *stripped = nullptr;
    t_linklist *list = nametab_oblist(filename, &stripped);
    long count = list ? static_cast<long>(linklist_getsize(list)) : 0;
    if (index >= 0 && index < count) {
        auto *e = static_cast<t_nametab_entry *>(linklist_getindex(list, index));
        if (name)
            *name = e ? e->objectname : stripped;
        return 1;
    }
    if (name)
        *name = stripped;
    return index == count && count != 0 ? 1 : 0;
}

// Takes the front entry, which is the file's own name where nametab_add put that in front. 0 tells
// the caller that the name was derived from the file name, not found in a list.
long nametab_objectname(const char *filename, t_symbol **name)
{
    t_symbol *stripped = nullptr;
    t_linklist *list = nametab_oblist(filename, &stripped);
    if (list && linklist_getsize(list) > 0)
        if (auto *e = static_cast<t_nametab_entry *>(linklist_getindex(list, 0))) {
            if (name)
                *name = e->objectname;
            return 1;
        }
    if (name)
        *name = stripped;
    return 0;
}

t_nametab_filenames *nametab_filenames_for_helpname(t_symbol *helpname)
{
    void *found = nullptr;
    if (!s_helpname_to_filename || !helpname || hashtab_lookup(s_helpname_to_filename, helpname, &found) != ERR_NONE)
        return nullptr;
    return static_cast<t_nametab_filenames *>(found);
}

void nametab_getmatches(const char *pattern, long *count, t_symbol ***array, long mode)
{
    if (!pattern || !count || !array || std::strlen(pattern) < 2)
        return;
    *count = 0;
    *array = nullptr;
    long nkeys = 0;
    t_symbol **keys = nullptr;
    if (!s_objectname_to_objectentry || hashtab_getkeys(s_objectname_to_objectentry, &nkeys, &keys) != ERR_NONE ||
        !keys)
        return;
    long n = 0;
    size_t plen = std::strlen(pattern);
    for (long i = 0; i < nkeys; ++i) {
        const char *name = text_of(keys[i]);
        // Mode 1 wants the pattern at the start, 0 anywhere, other values anywhere after the first
        // character: "pat" matches "patcher" in modes 0 and 1 but not in 2, where the search
        // begins at "atcher". The name[0] test keeps name + 1 inside the string.
        bool match = mode == 1 ? std::strncmp(name, pattern, plen) == 0
                     : mode    ? name[0] && std::strstr(name + 1, pattern) != nullptr
                               : std::strstr(name, pattern) != nullptr;
        if (match)
            keys[n++] = keys[i];
    }
    // Matches were moved to the front of the key array in place, n never passing i. That same
    // block becomes the result, to be freed by the caller with sysmem_freeptr; with no match it is
    // freed here and array stays null.
    if (n == 0) {
        sysmem_freeptr(keys);
        return;
    }
    *count = n;
    *array = keys;
}

void nametab_makealias(t_nametab_entry *entry)
{
    if (!entry || !entry->objectname || !entry->objectname->s_name[0])
        return;
    // A name already loaded as a box class, in whatever case, gets no alias. The alias goes to the
    // current installation, so this belongs between c_setup and c_install.
    if (class_getifloaded_casefree(gensym("box"), entry->objectname))
        return;
    // With no class name to differ from, any name goes on the list.
    check_alias(entry->objectname->s_name, "");
}

// The first argument of these define functions is ignored. Null symbols are dropped by
// nametab_appendsym, and the category need not have help files yet, as it is looked up when help
// is asked for.
void nametab_defineclassnamehelpcategory(void *, t_symbol *classname, t_symbol *category)
{
    nametab_appendsym(category_table(&s_nametab_classname2category), classname, category);
}

void nametab_definetexthelpcategory(void *, t_symbol *firstword, t_symbol *category)
{
    nametab_appendsym(category_table(&s_nametab_text2category), firstword, category);
}

void nametab_definetaghelpcategory(void *, t_symbol *tag, t_symbol *category)
{
    nametab_appendsym(category_table(&s_nametab_tag2category), tag, category);
}

void nametab_definegeneralhelpcategory(void *, t_symbol *helpname, t_symbol *category)
{
    nametab_appendsym(category_table(&s_nametab_generalhelp2category), helpname, category);
}

void nametab_definehelpnameforcategory(void *, t_symbol *category, t_symbol *helpfile, t_symbol *helpitem)
{
    // All three are checked before either append, because nametab_appendsym would skip a null for
    // one table alone. Atom k of the file names belongs with atom k of the item names, and one
    // missing item would shift every later pair.
    if (!category || !helpfile || !helpitem)
        return;
    nametab_appendsym(category_table(&s_nametab_category2helpfilename), category, helpfile);
    nametab_appendsym(category_table(&s_nametab_category2helpitemname), category, helpitem);
}

void nametab_entriesforcategory(t_symbol *category, t_linklist *files, t_linklist *items)
{
    t_atom *av = nullptr;
    long n = symbols_of(s_nametab_category2helpfilename, category, &av);
    for (long i = 0; files && i < n; ++i)
        linklist_append(files, av[i].a_w.w_sym);
    n = symbols_of(s_nametab_category2helpitemname, category, &av);
    for (long i = 0; items && i < n; ++i)
        linklist_append(items, av[i].a_w.w_sym);
}

// Asks four tables in turn, by class name, general help name, first word of the text and tag, and
// hands out files and items as parallel arrays: files[k] goes with items[k]. The caller frees both
// arrays.
void nametab_generalhelpforbox(t_object *box, long *count, t_symbol ***files, t_symbol ***items)
{
    if (count)
        *count = 0;
    if (files)
        *files = nullptr;
    if (items)
        *items = nullptr;
    if (!box)
        return;
    t_linklist *file_list = linklist_new();
    t_linklist *item_list = linklist_new();
    if (!file_list || !item_list) {
        if (file_list)
            object_free(file_list);
        if (item_list)
            object_free(item_list);
        return;
    }
    linklist_flags(file_list, CONTAINER_FLAG_DATA);
    linklist_flags(item_list, CONTAINER_FLAG_DATA);

    // The text is read from the box, while class name, general help name and tags come from the
    // object inside it; a box with none stands for itself.
    t_object *x = zovcore_jbox_get_object(box);
    if (!x)
        x = box;
    add_categories_of(s_nametab_classname2category, object_classname(x), file_list, item_list);

    // The message is sent only when the object has a method for it; the answer comes back through
    // name, which stays null if the method sets nothing.
    if (s_nametab_generalhelp2category && zgetfn(x, gensym("generalhelpname"))) {
        t_symbol *name = nullptr;
        object_method(x, gensym("generalhelpname"), &name);
        if (name)
            add_categories_of(s_nametab_generalhelp2category, name, file_list, item_list);
    }
    if (s_nametab_text2category && object_classname(box) == gensym("newobj"))
        if (t_symbol *word = first_word_of_box(box))
            add_categories_of(s_nametab_text2category, word, file_list, item_list);
    if (s_nametab_tag2category && object_classname(x) == gensym("jpatcher"))
        if (t_symbol *tag = attr_symbol(x, "tags"); tag && tag != ps_)
            add_categories_of(s_nametab_tag2category, tag, file_list, item_list);

    long n = static_cast<long>(linklist_getsize(file_list));
    if (count)
        *count = n;
    if (n > 0) {
        if (files)
            *files = array_of(file_list, n);
        if (items)
            *items = array_of(item_list, n);
    }
    object_free(file_list);
    object_free(item_list);
}

long finder_symaddclass(void *, t_symbol *category, t_symbol *classname)
{
    if (!category || !classname)
        return 0;
    if (!s_finder_categories) {
        s_finder_categories = linklist_new();
        if (!s_finder_categories)
            return 0;
        linklist_readonly(s_finder_categories, 1);
        linklist_flags(s_finder_categories, CONTAINER_FLAG_MEMORY);
    }
    finder_category *rec = finder_category_of(category);
    if (!rec) {
        rec = static_cast<finder_category *>(sysmem_newptrclear(sizeof(finder_category)));
        if (!rec)
            return 0;
        rec->classes = linklist_new();
        if (!rec->classes) {
            sysmem_freeptr(rec);
            return 0;
        }
        linklist_readonly(rec->classes, 1);
        // The items are symbols, which the list must not free, unlike the records of the outer
        // list.
        linklist_flags(rec->classes, CONTAINER_FLAG_DATA);
        // Must be set before the insertion, whose comparison reads the names of the records.
        rec->name = category;
        linklist_insert_sorted(s_finder_categories, rec, fn_cast<method>(finder_catcompare_cb));
    }
    linklist_insert_sorted(rec->classes, classname, fn_cast<method>(finder_classcompare_cb));
    return 0;
}

// Hands out a new array in sorted order, which the caller frees with sysmem_freeptr as finder_test
// does; an unknown or empty category gives 0 and null.
void finder_getclasses(t_symbol *category, long *count, t_symbol ***array)
{
    if (!count || !array)
        return;
    *count = 0;
    *array = nullptr;
    finder_category *rec = finder_category_of(category);
    long n = rec ? static_cast<long>(linklist_getsize(rec->classes)) : 0;
    if (n <= 0)
        return;
    auto *names = static_cast<t_symbol **>(sysmem_newptr(n * static_cast<t_ptr_size>(sizeof(t_symbol *))));
    if (!names)
        return;
    fill_state fill{reinterpret_cast<void **>(names), 0};
    linklist_funall(rec->classes, fn_cast<method>(finder_fillclasslist_cb), &fill);
    *count = fill.count;
    *array = names;
}

void finder_test(void)
{
    long ncats = s_finder_categories ? static_cast<long>(linklist_getsize(s_finder_categories)) : 0;
    if (ncats <= 0)
        return;
    // Holds borrowed pointers: freeing this array at the end leaves the records in the finder's
    // list.
    auto **cats = static_cast<void **>(sysmem_newptr(ncats * static_cast<t_ptr_size>(sizeof(void *))));
    if (!cats)
        return;
    fill_state fill{cats, 0};
    linklist_funall(s_finder_categories, fn_cast<method>(finder_fillcatlist_cb), &fill);
    for (long i = 0; i < fill.count; ++i) {
        auto *rec = static_cast<finder_category *>(cats[i]);
        object_post(nullptr, "cat: %s", text_of(rec->name));
        long n = 0;
        t_symbol **classes = nullptr;
        finder_getclasses(rec->name, &n, &classes);
        for (long k = 0; k < n; ++k)
            object_post(nullptr, " %s", text_of(classes[k]));
        sysmem_freeptr(classes);
    }
    sysmem_freeptr(cats);
}

void finder_addclass(void)
{
}

}
