// Helpers several category owners share (details texts, filter tabs,
// descriptions, statement pieces).
#include "browsers/categories/categoryowner_helpers.h"

#include "browsers/search/searchterm.h"
#include "graphics/markup/markup.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>

namespace {

// Supplies the pieces owners build their listings from: tab filters, SQL conditions, file names
// and tab dictionaries. categoryowner_ouc_fromlist turns a chosen tab index into a filter
// dictionary, and categoryowner_tabkeeps reads the same "label" and "category" keys to decide on a
// row. The statement functions only append, so the SQL must already hold a condition that AND can
// extend, and values must be pushed in the order of their markers.
std::string escaped(const char *text)
{
    if (!text || !*text)
        return {};
    char *e = nullptr;
    markup_escapedtext_util(text, &e);
    std::string out = e ? e : "";
    if (e)
        sysmem_freeptr(e);
    return out;
}

// Here "label" holds the display symbol, whereas the filter dictionaries of
// categoryowner_ouc_fromlist hold a number under the same key.
t_dictionary *tab_named(t_symbol *label)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("label"), label);
    return d;
}

}

t_dictionary *categoryowner_ouc_fromlist(long tab, linklist *categories)
{
    t_dictionary *d = dictionary_new();
    if (tab == 0 || tab == 1) {
        dictionary_appendlong(d, gensym("label"), tab);
        return d;
    }
    // Tab 3 picks categories[1]. Without a list or an entry the category is the empty symbol,
    // which categoryowner_tabkeeps takes as no restriction.
    void *entry = tab >= 2 && categories ? linklist_getindex(categories, tab - 2) : nullptr;
    dictionary_appendsym(d, gensym("category"), entry ? static_cast<t_symbol *>(entry) : gensym(""));
    return d;
}

bool categoryowner_tabkeeps(t_dictionary *filter, t_dictionary *recentdrags, t_symbol *key, t_symbol *filename,
                            t_symbol *package)
{
    if (!filter)
        return true;
    // A missing "label" leaves this at 0, so only an explicit Recent tab filters by drags. On that
    // tab a null recentdrags rejects every row.
    t_atom_long recent = 0;
    if (dictionary_getlong(filter, gensym("label"), &recent) == ERR_NONE && recent &&
        !(recentdrags && dictionary_hasentry(recentdrags, key)))
        return false;
    t_symbol *category = nullptr;
    // The name may be a package or a collection, and a row passes on either. Symbols are unique
    // per text, so comparing pointers is enough for the package.
    if (dictionary_getsym(filter, gensym("category"), &category) == ERR_NONE && category && *category->s_name)
        return package == category || categoryowner_collectionholds(category, filename);
    return true;
}

void categoryowner_addnamecondition(categoryowner_statement *st, const char *column, const char *text)
{
    if (!text || !*text)
        return;
    // The escaping and the ESCAPE clause belong together: change the escape character in one and
    // the other must follow.
    const std::string word = escape_forlike(text);
    st->sql += std::string(" AND (") + column + " LIKE ? ESCAPE '\\' OR " + column + " LIKE ? ESCAPE '\\')";
    // The values go in the order of the two markers: "syn" gives "syn%" and then "%syn%". The
    // column name is part of the SQL text itself and takes no marker.
    st->values.push_back(word + "%");
    st->values.push_back("%" + word + "%");
}

void categoryowner_addfactoryexclusion(categoryowner_statement *st)
{
    // The patterns are literals, so no value is pushed. The statement must have a _path column; a
    // row whose _path is NULL drops out too, since NOT LIKE on NULL is not true.
    st->sql += " AND _path NOT LIKE 'ORV:/%' AND _path NOT LIKE './%' AND _path NOT LIKE '%examples%'";
}

std::string categoryowner_withoutextension(const char *filename)
{
    std::string name = filename ? filename : "";
    // Only the last dot counts: "kick.01.wav" gives "kick.01", and ".wav" gives an empty name.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string categoryowner_resultpath(t_dictionary *result)
{
    t_symbol *filename = nullptr, *path = nullptr;
    t_object *metadata = nullptr;
    if (!result || dictionary_getsym(result, gensym("filename"), &filename) != ERR_NONE || !filename)
        return {};
    // A missing or empty path gives an empty result, not "/name", which is how
    // categoryowner_rowpathname knows to fall back on the bare file name.
    if (dictionary_getdictionary(result, gensym("metadata"), &metadata) != ERR_NONE || !metadata ||
        dictionary_getsym(reinterpret_cast<t_dictionary *>(metadata), gensym("path"), &path) != ERR_NONE || !path ||
        !*path->s_name)
        return {};
    return std::string(path->s_name) + "/" + filename->s_name;
}

t_dictionary *categoryowner_rowresult(t_object *window, long row)
{
    if (!window || !zgetfn(window, gensym("getnthresult")))
        return nullptr;
    return static_cast<t_dictionary *>(object_method(window, gensym("getnthresult"), reinterpret_cast<void *>(row)));
}

t_symbol *categoryowner_rowpathname(t_object *window, long row, t_symbol *filename)
{
    const std::string full = categoryowner_resultpath(categoryowner_rowresult(window, row));
    return full.empty() ? filename : gensym(full.c_str());
}

void categoryowner_addmethods(t_class *c, std::initializer_list<std::pair<const char *, method>> methods)
{
    for (const auto &[sel, fn] : methods)
        class_addmethod(c, fn, sel, ATOM_PRIVATE, 0);
}

void categoryowner_addattr(t_class *c, const char *name, t_symbol *type, size_t offset, method get, method set)
{
    class_addattr(c, attr_offset_new(name, type, 0, get, set, static_cast<long>(offset)));
}

void categoryowner_setdefault(t_class *c, const char *attr, const char *value)
{
    t_atom a;
    atom_setsym(&a, gensym(value));
    class_attr_addattr_atoms(c, gensym(attr), "default", _sym_symbol, 0, 1, &a);
}

t_symbol *categoryowner_getdefault(t_object *x, const char *attr)
{
    // Reads the "default" that categoryowner_setdefault stored on the class attribute; without one
    // the result is the empty symbol, never null.
    t_symbol *value = object_attr_attr_getsym(x, gensym(attr), _sym_default);
    return value ? value : gensym("");
}

t_dictionary *categoryowner_treetab(t_symbol *label, const std::vector<std::string> *subcategories)
{
    t_dictionary *tab = tab_named(label);
    if (subcategories) {
        // One slot more than the names, as "All" takes index 0. An empty vector still yields
        // "All", while a null pointer leaves the key out altogether.
        std::vector<t_atom> subs(subcategories->size() + 1);
        atom_setsym(&subs[0], gensym_tr("All"));
        for (size_t i = 0; i < subcategories->size(); ++i)
            atom_setsym(&subs[i + 1], gensym((*subcategories)[i].c_str()));
        dictionary_appendatoms(tab, gensym("subcategories"), static_cast<long>(subs.size()), subs.data());
    }
    return tab;
}

t_dictionary *categoryowner_treetabs(const std::vector<t_dictionary *> &tabs, bool recent)
{
    // The owned flag makes the array responsible for the tab dictionaries, so callers must not
    // free the ones they passed in.
    t_atomarray *list = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    t_atom a;
    atom_setobj(&a, tab_named(gensym_tr("All")));
    atomarray_appendatom(list, &a);
    // Leaving out "Recent" moves each given tab down by one: the first is index 1 instead of 2.
    if (recent) {
        atom_setobj(&a, tab_named(gensym_tr("Recent")));
        atomarray_appendatom(list, &a);
    }
    for (t_dictionary *tab : tabs) {
        atom_setobj(&a, tab);
        atomarray_appendatom(list, &a);
    }
    t_dictionary *d = dictionary_new();
    dictionary_appendatomarray(d, gensym("tabs"), reinterpret_cast<t_object *>(list));
    dictionary_appendlong(d, gensym("defaultvalue"), 0);
    return d;
}

std::string categoryowner_moduledisplayname(const char *filename, t_symbol *package, bool *prefixed)
{
    t_symbol *prefix = categoryowner_moduleprefix(package, nullptr);
    const char *name = filename ? filename : "";
    // The prefix may stand anywhere in the name, and all text up to its end is dropped: with
    // prefix "ab.", both "ab.filter.txt" and "my ab.filter.txt" give "filter". An unknown package
    // and one without a prefix both keep the whole name.
    const char *found = prefix && *prefix->s_name ? std::strstr(name, prefix->s_name) : nullptr;
    if (prefixed)
        *prefixed = found != nullptr;
    return categoryowner_withoutextension(found ? found + std::strlen(prefix->s_name) : name);
}

std::string categoryowner_escaped(const char *text)
{
    return escaped(text);
}
