// The chooser filled from the file database: by file kind or by a named
// collection, through the browser search (its values reach the database
// as bound parameters).
#include "browsers/chooser/chooser.h"

#include "browsers/search/collection.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/browsersearch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/fileformat.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <string>
#include <vector>

namespace zov_chooser {

namespace {

// Runs a search for one key and value, filters the returned rows and appends the survivors to the
// item list. The attribute setters store a new value, clear the sources that compete with it and
// call chooser_repopulate; while autopopulate is on, that leads back to chooser_dbpopulate, which
// reads the stored collection or kind. A search result is a dictionary that the populating code
// has to free. The two menus belong to the class rather than to one chooser, which is why the
// counts that decide on a rebuild are static.
constexpr size_t max_query = 2047;

// The kind and collection counts the menus were last built from; shared by
// every chooser.
long s_kindcount = 0;
long s_collectioncount = 0;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A row's field as text; false when the row lacks it.
bool field(t_dictionary *row, const char *key, std::string &out)
{
    // A symbol lookup is tried first and a string lookup second; out is written only on success.
    t_symbol *s = nullptr;
    if (dictionary_getsym(row, S(key), &s) == ERR_NONE && s) {
        out = s->s_name;
        return true;
    }
    const char *text = nullptr;
    if (dictionary_getstring(row, S(key), &text) == ERR_NONE && text) {
        out = text;
        return true;
    }
    return false;
}

// The caller must free the returned dictionary. Null means that the search failed or left no
// "sqlresult" entry, and the dictionary has then been freed here.
t_dictionary *query(t_chooser *x, const char *key, const char *value)
{
    const std::string text = chooser_query_text(x, key, value);
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    if (unibrowser_search_dosearch(text.c_str(), d) == 0 && dictionary_hasentry(d, S("sqlresult")))
        return d;
    object_free(d);
    return nullptr;
}

// For fields written directly instead of through their setter, so that whoever watches the
// attribute still hears of the change.
void notify_changed(t_chooser *x, const char *name)
{
    object_notify(x, _sym_attr_modified, object_attr_get(x, S(name)));
}

t_zov_err collection_set(t_chooser *x, void *, long ac, t_atom *av)
{
    t_symbol *value = _sym_nothing;
    if (ac > 0 && av) {
        char *text = nullptr;
        long size = 0;
        // All atoms are joined into one text, so a name typed as two words, my loops, becomes the
        // single symbol "my loops". The call allocates the buffer, which can be freed once gensym
        // has interned the text.
        if (atom_gettext(ac, av, &size, &text, TEXTFLAG_SYMBOL_PLAIN) == ERR_NONE && text) {
            value = S(text);
            sysmem_freeptr(text);
        }
    }
    // Symbols are interned, so equal pointers mean equal names; setting the same collection again
    // costs no search.
    if (value == x->collection)
        return ERR_NONE;
    x->collection = value;
    if (value != _sym_nothing) {
        if (x->pathid) {
            t_atom none;
            atom_setsym(&none, _sym_nothing);
            // Given an empty name, prefix_set drops the folder and returns before it repopulates,
            // so the list is rebuilt just once, at the end of this setter.
            object_attr_setvalueof(x, S("prefix"), 1, &none);
        }
        if (x->filekind != _sym_nothing) {
            x->filekind = _sym_nothing;
            notify_changed(x, "filekind");
        }
    }
    chooser_repopulate(x);
    return ERR_NONE;
}

// The menu offers no kind first, then every kind; rebuilt only when the
// number of kinds changed.
void refresh_kind_menu(t_chooser *x)
{
    long n = 0;
    t_symbol **names = nullptr;
    filekind_getnames(&n, &names);
    if (n != s_kindcount) {
        // One slot more than there are kinds: 3 kinds give 4 values, with the empty one at index 0
        // and names[0] at index 1.
        std::vector<t_atom> values(static_cast<size_t>(n) + 1);
        atom_setsym(&values[0], _sym_nothing);
        for (long i = 0; i < n; ++i)
            atom_setsym(&values[static_cast<size_t>(i) + 1], names[i]);
        class_attr_addattr_atoms(object_class(x), S("filekind"), "enumvals", _sym_atom, 0,
                                 static_cast<long>(values.size()), values.data());
        s_kindcount = n;
    }
    // Freed whether or not the menu was rebuilt. Only the array goes; the symbols in it stay in
    // the symbol table.
    sysmem_freeptr(names);
}

t_zov_err filekind_set(t_chooser *x, void *, long ac, t_atom *av)
{
    refresh_kind_menu(x);
    // Cleared first, so a missing or non-symbol argument ends as no kind.
    x->filekind = _sym_nothing;
    t_symbol *kind = ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : _sym_nothing;
    if (kind == _sym_nothing)
        return ERR_NONE;
    x->filekind = kind;
    if (x->collection != _sym_nothing) {
        x->collection = _sym_nothing;
        notify_changed(x, "collection");
    }
    if (x->pathid) {
        t_atom none;
        atom_setsym(&none, _sym_nothing);
        object_attr_setvalueof(x, S("prefix"), 1, &none);
    }
    chooser_repopulate(x);
    return ERR_NONE;
}

// The menu offers no collection first, then the user's and the packages'
// collections in alphabetical order; rebuilt only when their number
// changed. A failed read leaves the menu as it is.
void refresh_collection_menu(t_chooser *x)
{
    t_atomarray *names = nullptr;
    if (collection_getallnames(&names, COLLECTION_PLACE_USER | COLLECTION_PLACE_PACKAGES) != 0 || !names)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    // The atoms belong to names, which must therefore stay alive until their symbols have been
    // copied into sorted.
    atomarray_getatoms(names, &ac, &av);
    if (ac != s_collectioncount) {
        std::vector<t_symbol *> sorted{_sym_nothing};
        for (long i = 0; i < ac; ++i)
            sorted.push_back(atom_getsym(av + i));
        symbolarray_sort(static_cast<t_atom_long>(sorted.size()), sorted.data());
        std::vector<t_atom> values(sorted.size());
        for (size_t i = 0; i < sorted.size(); ++i)
            atom_setsym(&values[i], sorted[i]);
        class_attr_addattr_atoms(object_class(x), S("collection"), "enumvals", _sym_atom, 0,
                                 static_cast<long>(values.size()), values.data());
        s_collectioncount = ac;
    }
    object_free(names);
}

t_zov_err collection_get(t_chooser *x, void *, long *ac, t_atom **av)
{
    // Reading the attribute is what brings the collection menu up to date.
    refresh_collection_menu(x);
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setsym(*av, x->collection ? x->collection : _sym_nothing);
    *ac = 1;
    return ERR_NONE;
}

t_zov_err factorycontent_set(t_chooser *x, void *, long ac, t_atom *av)
{
    // Any nonzero number becomes 1, so a 5 sent after a 1 compares equal and starts no new search.
    const char on = ac > 0 && av && atom_getlong(av) != 0 ? 1 : 0;
    if (on == x->factorycontent)
        return ERR_NONE;
    x->factorycontent = on;
    chooser_repopulate(x);
    return ERR_NONE;
}

}

// Joins key and value with a colon and puts quotes round a value that holds a space. With factory
// content on, the key collection and the value My Loops give collection:"My Loops" factory:true. A
// null value counts as empty text.
std::string chooser_query_text(t_chooser *x, const char *key, const char *value)
{
    std::string text = std::string(key) + ":";
    const std::string v = value ? value : "";
    text += v.find(' ') != std::string::npos ? "\"" + v + "\"" : v;
    if (x->factorycontent)
        text += " factory:true";
    // The cut takes characters from the end, so the factory suffix is lost before the value is.
    if (text.size() > max_query)
        text.resize(max_query);
    return text;
}

// A collection takes precedence over a kind. The result counts the items that passed the filters,
// not the rows found.
long chooser_dbpopulate(t_chooser *x)
{
    t_dictionary *result = x->collection != _sym_nothing ? query(x, "collection", x->collection->s_name)
                                                          : query(x, "kind", x->filekind->s_name);
    // The old items go even when the search failed, so a failure shows an empty list and not the
    // previous result.
    object_method(x, S("clear"));
    if (!result)
        return 0;
    long added = 0;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(result, S("sqlresult"), &ac, &av) == ERR_NONE) {
        for (long i = 0; i < ac; ++i) {
            if (atom_gettype(av + i) != ATOM_OBJECT)
                continue;
            auto *row = static_cast<t_dictionary *>(atom_getobj(av + i));
            // The atom only promises some object, so its class name is checked before it is read
            // as a dictionary.
            if (!row || object_classname(row) != S("dictionary"))
                continue;
            std::string name, path, type;
            if (!field(row, "_filename", name) || !field(row, "_path", path) || !field(row, "_type", type))
                continue;
            if (!x->showdotfiles && !name.empty() && name[0] == '.')
                continue;
            uint32_t filetype = 0;
            // The row carries its type as text, while the type list is matched against a number.
            fileformat_cstrtofiletype(type.c_str(), &filetype);
            if (x->typelist.ftl_count > 0 && !filetypelist_file_matches(&x->typelist, name.c_str(), filetype, nullptr))
                continue;
            // Applied on top of the type test, unlike in pathpopulate, where a filter text takes
            // the place of the types.
            if (x->filtertext != _sym_nothing && !chooser_filter_matches(x->filtertext, name.c_str()))
                continue;
            // Path 0 means that the item has no folder of its own; readers of the item then fall
            // back on the chooser's pathid.
            chooser_additem(x, item{name, 0, false});
            ++added;
        }
    }
    // The rows live inside result, so it can be freed only after the loop.
    object_free(result);
    chooser_schedule_update(x);
    return added;
}

void chooser_db_addattributes(t_class *c)
{
#define OFS(f) static_cast<long>(offsetof(t_chooser, f))
    chooser_add_file_attr(c, "factorycontent", _sym_char, OFS(factorycontent), fn_cast<method>(factorycontent_set),
                          "Include Factory Content", "onoff");
    chooser_add_file_attr(c, "collection", _sym_symbol, OFS(collection), fn_cast<method>(collection_set),
                          "Collection Name", "enum", fn_cast<method>(collection_get));
    chooser_add_file_attr(c, "filekind", _sym_symbol, OFS(filekind), fn_cast<method>(filekind_set), "File Kind",
                          "enum");
#undef OFS
}

}
