// The collections category owner: no base pass of its own; it loads the
// collections at the end of one, lists the chosen collection's members
// itself and unloads the collections when the manager reports a change.
#include "browsers/categories/collections_categoryowner.h"

#include "browsers/categories/categoryowner_helpers.h"
#include "browsers/search/collection.h"
#include "browsers/search/search_run.h"
#include "browsers/search/searchterm.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/browsersearch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Shows each loaded collection as a tab and lists the members of the chosen one, matched against
// the search text in memory. Finalizing a base pass loads the collections; the tab's dictionary
// then carries the collection name to the query, which fills a result vector that the row
// functions read by index. The query itself returns null, so its rows are to be had only through
// that vector. A change reported by the collection manager unloads the collections, at once after
// a close and otherwise when the browser closes, and the next finalizing pass loads them anew.
struct result_row {
    std::string name, path;
    t_symbol *kind;
};

// The two vectors are held by pointer because object_alloc runs no C++ constructors; the new
// function creates them and the free function deletes them.
struct t_collections_categoryowner {
    t_object ob;
    long rowheight;
    long detailsheight;
    t_symbol *label, *description, *omnistring, *prefix, *kind;
    long collectioncount;
    std::vector<t_object *> *loadedcollections; // owned
    // Set once a load was tried, even if it found no collections, so that an empty set is not
    // looked up again on each pass.
    char ready;
    // A change came in while the browser was open; close does the unloading.
    char changepending;
    char closed;
    char multiselect;
    // Rows of the latest query. The row numbers passed to nthresult and filter are indexes into
    // it.
    std::vector<result_row> *results;
};

using owner = t_collections_categoryowner;

t_class *s_class = nullptr;
// The tab list holds at most this many collections.
constexpr size_t k_maxtabs = 100;
// Longest text, in bytes, that is compared in a name search.
constexpr size_t k_maxname = 512;
// The file type the kind names are looked up with ('TEXT').
constexpr uint32_t k_texttype = 0x54455854;

t_symbol *S(const char *s)
{
    return gensym(s);
}

void unload(owner *x)
{
    // The objects are owned here, so they are freed before their pointers are dropped. Rows
    // already listed survive, as they hold their own strings.
    for (t_object *c : *x->loadedcollections)
        object_free(c);
    x->loadedcollections->clear();
    x->collectioncount = 0;
    x->ready = 0;
}

void load(owner *x)
{
    const long places = COLLECTION_PLACE_USER | COLLECTION_PLACE_PACKAGES;
    t_atomarray *names = nullptr;
    if (collection_getallnames(&names, places) == 0 && names) {
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(names, &ac, &av);
        // A name that no longer leads to a collection is passed over, so the vector can be shorter
        // than the name list.
        for (long i = 0; i < ac; ++i)
            if (t_object *c = collection_findnamed(atom_getsym(av + i), places))
                x->loadedcollections->push_back(c);
        object_free(names);
    }
    x->collectioncount = static_cast<long>(x->loadedcollections->size());
    x->ready = 1;
}

void *collections_basequery(owner *, long, void *)
{
    return nullptr;
}

void collections_baseresult(owner *, long, long, long, char **) {}

long collections_finalize(owner *x, long done)
{
    // Zero drops what is loaded and nonzero loads what is not, so a repeated call with the same
    // value changes nothing.
    if (!done && x->ready)
        unload(x);
    else if (done && !x->ready)
        load(x);
    return 0;
}

void collections_filtertab(owner *x, t_dictionary **tabs)
{
    t_atomarray *list = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    size_t count = 0;
    for (t_object *c : *x->loadedcollections) {
        t_symbol *name = collection_getname(c);
        // The count rises only for collections with a name, as the null test comes first; the
        // 101st named one and those after it get no tab.
        if (!name || ++count > k_maxtabs)
            continue;
        t_dictionary *tab = dictionary_new();
        dictionary_appendsym(tab, S("label"), name);
        t_atom a;
        atom_setobj(&a, tab);
        atomarray_appendatom(list, &a);
    }
    t_dictionary *d = dictionary_new();
    dictionary_appendatomarray(d, S("tabs"), reinterpret_cast<t_object *>(list));
    dictionary_appendlong(d, S("defaultvalue"), 0);
    *tabs = d;
}

void collections_ouc_dictionary(owner *x, long tab, long, t_dictionary **filter)
{
    *filter = nullptr;
    // A tab number outside the loaded collections leaves the filter null, which the query takes as
    // no collection chosen.
    if (tab < 0 || tab >= static_cast<long>(x->loadedcollections->size()))
        return;
    if (t_symbol *name = collection_getname((*x->loadedcollections)[static_cast<size_t>(tab)])) {
        *filter = dictionary_new();
        dictionary_appendsym(*filter, S("category"), name);
    }
}

std::string lowered(const char *text)
{
    std::string s = lowercase(text ? text : "");
    // The search word and the names are cut to the same length, so a longer word still matches a
    // name that shares its first 512 bytes.
    if (s.size() > k_maxname)
        s.resize(k_maxname);
    return s;
}

// The kind the database knows for a file name; none when it has no row.
t_symbol *database_kind(const std::string &filename)
{
    t_db_result *r = search_run("SELECT DISTINCT _kind FROM _things WHERE _filename = ?", {filename});
    t_symbol *kind = S("");
    // With several kinds for one file name the first record is taken. The kind becomes a symbol,
    // so it outlives the result freed below.
    if (r && db_result_numrecords(r) > 0)
        kind = S(search_field(r, 0, 0).c_str());
    if (r)
        object_free(r);
    return kind;
}

void *collections_query(owner *x, t_symbol *text, t_dictionary *filter, void *)
{
    // Cleared before the checks, so a query without a usable category ends with zero rows instead
    // of those of the query before.
    x->results->clear();
    t_symbol *category = nullptr;
    if (!filter || dictionary_getsym(filter, S("category"), &category) != ERR_NONE || !category)
        return nullptr;
    t_object *collection = nullptr;
    for (t_object *c : *x->loadedcollections)
        if (collection_getname(c) == category) {
            collection = c;
            break;
        }
    if (!collection)
        return nullptr;
    const std::string word = text && *text->s_name ? lowered(text->s_name) : std::string();
    // Decides whether a name stays in the list. An empty word keeps every non-empty name. "ba"
    // keeps "bass" by its beginning but not "tuba"; from three bytes on the word may stand
    // anywhere, so "bas" also keeps "contrabass".
    const auto keeps = [&](const char *name) {
        if (!name || !*name)
            return false;
        if (word.empty())
            return true;
        const std::string l = lowered(name);
        return !l.compare(0, word.size(), word) || (word.size() > 2 && l.find(word) != std::string::npos);
    };
    t_atomarray *members = collection_getcontents(collection);
    long ac = 0;
    t_atom *av = nullptr;
    if (members)
        atomarray_getatoms(members, &ac, &av);
    const long type = collection_gettype(collection);
    if (type == COLLECTION_TYPE_FILELIST) {
        for (long i = 0; i < ac; ++i) {
            // Members that are not symbols become null here and are dropped by keeps.
            const char *name = atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i)->s_name : nullptr;
            // The kind is looked up after the name test, which spares a database query for each
            // name that is dropped.
            if (keeps(name))
                x->results->push_back({name, "", database_kind(name)});
        }
    } else if (type == COLLECTION_TYPE_QUERY) {
        long size = 0;
        char *search = nullptr;
        // The members of a stored search are the words of its text. The size of 0 and the null
        // pointer make atom_gettext allocate the buffer, which is why it is freed below.
        atom_gettext(ac, av, &size, &search, TEXTFLAG_SYMBOL_PLAIN);
        t_dictionary *found = dictionary_new();
        long rc = 0;
        t_atom *rv = nullptr;
        if (search && unibrowser_search_dosearch(search, found) == 0 &&
            dictionary_getatoms(found, S("sqlresult"), &rc, &rv) == ERR_NONE)
            for (long i = 0; i < rc; ++i) {
                auto *row = static_cast<t_dictionary *>(atom_getobj(rv + i));
                t_symbol *name = nullptr, *path = nullptr, *kind = nullptr;
                // The file name is required, while a row without a path gets an empty one and a
                // row without a kind counts as "file".
                if (!row || dictionary_getsym(row, S("_filename"), &name) != ERR_NONE || !keeps(name->s_name))
                    continue;
                dictionary_getsym(row, S("_path"), &path);
                dictionary_getsym(row, S("_kind"), &kind);
                x->results->push_back({name->s_name, path ? path->s_name : "",
                                       kind && *kind->s_name ? kind : S("file")});
            }
        // The rows have copied their strings by now, so the dictionary that held them can go.
        object_free(found);
        if (search)
            sysmem_freeptr(search);
    }
    if (members)
        object_free(members);
    return nullptr;
}

void collections_results(owner *x, long *rows, long *fields)
{
    *rows = static_cast<long>(x->results->size());
    *fields = 2;
}

void collections_nthresult(owner *x, long row, char **fields)
{
    if (row < 0 || row >= static_cast<long>(x->results->size()))
        return;
    result_row &r = (*x->results)[static_cast<size_t>(row)];
    // The pointers lead into the stored strings: the caller must not free them, and they hold
    // until the next query clears the vector.
    fields[0] = r.name.data();
    fields[1] = r.path.data();
}

void collections_filter(owner *x, long row, long count, char **fields, t_dictionary *, char *displayname, char *skip,
                        t_dictionary **metadata, t_symbol **kind)
{
    *skip = 0;
    // A longer name is cut to fit the buffer, and snprintf ends it with a zero in either case.
    std::snprintf(displayname, k_categoryowner_displayname_max, "%s", count > 0 && fields[0] ? fields[0] : "");
    *kind = row >= 0 && row < static_cast<long>(x->results->size()) ? (*x->results)[static_cast<size_t>(row)].kind
                                                                      : S("");
    *metadata = dictionary_new();
    // Rows of a file list carry an empty path, so the entry is present but empty for them.
    dictionary_appendsym(*metadata, S("path"), S(count > 1 && fields[1] ? fields[1] : ""));
}

void collections_makedetails(owner *x, t_dictionary *result, char **text, char *mustfree)
{
    t_symbol *filename = nullptr, *kind = nullptr;
    dictionary_getsym(result, S("filename"), &filename);
    const char *name = filename ? filename->s_name : "";
    filekind_getname_fromfilename(name, k_texttype, &kind);
    // Kept in the object as well, where the "kind" attribute reads it.
    x->kind = kind ? kind : S("");
    *text = const_cast<char *>(categoryowner_makedetails(name, kind ? kind->s_name : "", nullptr));
    *mustfree = 0;
}

void collections_getname(owner *, t_object *browser, long row, t_symbol *filename, t_symbol **name)
{
    // Only a stored search's rows have a path; the result's file name is
    // the one the window already has.
    t_dictionary *result = categoryowner_rowresult(browser, row);
    t_symbol *resultname = nullptr;
    *name = filename;
    // The path must be tested first: a file list row has none and keeps the name passed in, even
    // if its result holds a file name.
    if (!categoryowner_resultpath(result).empty() && dictionary_getsym(result, S("filename"), &resultname) == ERR_NONE)
        *name = resultname;
}

void collections_close(owner *x)
{
    x->closed = 1;
    // Carries out the unloading that notify put off. It also resets ready, so the next finalizing
    // pass loads the changed set.
    if (x->changepending) {
        unload(x);
        x->changepending = 0;
    }
}

void collections_notify(owner *x, t_symbol *, t_symbol *, void *sender, void *data)
{
    if (!sender || !data || object_classname(sender) != S("collectionmanager"))
        return;
    // While the browser is open the query still has to find its collection among the loaded ones,
    // so the change is just noted. Several changes in that time lead to one unloading.
    if (!x->closed)
        x->changepending = 1;
    else
        unload(x);
}

void collections_free(owner *x)
{
    // Detaching comes first, so that no change notification reaches the object while it is taken
    // apart; unload must run before the vector it walks is deleted.
    object_detach_byptr(x, collection_manager());
    unload(x);
    delete x->loadedcollections;
    delete x->results;
}


}

extern "C" {

void collections_categoryowner_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("collections_categoryowner", fn_cast<method>(collections_categoryowner_new),
                           fn_cast<method>(collections_free), sizeof(owner), nullptr, 0);
    categoryowner_addmethods(c, {
        {"filtertab", fn_cast<method>(collections_filtertab)},
        {"ouc_dictionary", fn_cast<method>(collections_ouc_dictionary)},
        {"basequery", fn_cast<method>(collections_basequery)},
        {"baseresult", fn_cast<method>(collections_baseresult)},
        {"finalize", fn_cast<method>(collections_finalize)},
        {"query", fn_cast<method>(collections_query)},
        {"results", fn_cast<method>(collections_results)},
        {"nthresult", fn_cast<method>(collections_nthresult)},
        {"filter", fn_cast<method>(collections_filter)},
        {"makedetails", fn_cast<method>(collections_makedetails)},
        {"getname", fn_cast<method>(collections_getname)},
        {"close", fn_cast<method>(collections_close)},
        {"notify", fn_cast<method>(collections_notify)},
                                });
    // An attribute reads its field directly by offset, so the type symbol has to agree with the
    // field's C++ type.
    categoryowner_addattr(c, "rowheight", _sym_long, offsetof(owner, rowheight));
    categoryowner_addattr(c, "detailsheight", _sym_long, offsetof(owner, detailsheight));
    categoryowner_addattr(c, "label", _sym_symbol, offsetof(owner, label));
    categoryowner_addattr(c, "description", _sym_symbol, offsetof(owner, description));
    categoryowner_addattr(c, "omnistring", _sym_symbol, offsetof(owner, omnistring));
    categoryowner_addattr(c, "prefix", _sym_symbol, offsetof(owner, prefix));
    categoryowner_addattr(c, "kind", _sym_symbol, offsetof(owner, kind));
    categoryowner_addattr(c, "multiselect", _sym_char, offsetof(owner, multiselect));
    class_register(_sym_nobox, c);
    s_class = c;
    // Registered after s_class is set, because the creator returns null as long as there is no
    // class.
    categoryowner_addcreator(S("browsecollections"), collections_categoryowner_new);
}

t_object *collections_categoryowner_new(t_symbol *, t_symbol *)
{
    if (!s_class)
        return nullptr;
    auto *x = static_cast<owner *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->rowheight = 20;
    x->detailsheight = 40;
    x->label = gensym_tr("Collections");
    x->description = gensym_tr("collections");
    // The empty symbol instead of null lets readers use s_name without a test.
    x->omnistring = x->prefix = x->kind = S("");
    x->loadedcollections = new std::vector<t_object *>;
    x->results = new std::vector<result_row>;
    // From here on the manager's changes arrive at collections_notify. The vectors are made before
    // that, since unload dereferences them.
    object_attach_byptr(x, collection_manager());
    return &x->ob;
}

}
