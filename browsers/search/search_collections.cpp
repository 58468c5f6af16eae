// Collections seen from the search: the condition of a "collection" term,
// the listing of every collection and the completion of their names.
#include "browsers/search/collection.h"
#include "browsers/search/search_run.h"

#include "database/packages/packages.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cctype>
#include <cstring>

namespace {

// A string object gives its text directly. Other atoms go through atom_gettext, whose buffer is
// copied and then freed here.
std::string member_text(const t_atom &a)
{
    if (atom_gettype(&a) == ATOM_OBJECT && atom_getobj(&a) &&
        object_classname(atom_getobj(&a)) == gensym("string"))
        return string_getptr(static_cast<t_string *>(atom_getobj(&a)));
    long size = 0;
    char *text = nullptr;
    atom_gettext(1, &a, &size, &text, TEXTFLAG_SYMBOL_PLAIN);
    std::string out = text ? text : "";
    if (text)
        sysmem_freeptr(text);
    return out;
}

// The condition of the named collection in one place; false for none.
bool contents_condition(const char *filename, short folder, t_symbol *name, t_unibrowser_queryinfo &info,
                        search_sql &out)
{
    t_object *c = collection_getnamedinvol(filename, folder, name);
    // A missing collection and one that yields no condition look the same to the caller, which
    // then tries its next place.
    if (!c)
        return false;
    bool made = false;
    t_atomarray *contents = collection_getcontents(c);
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(contents, &ac, &av);
    const long type = collection_gettype(c);
    // A file list and a stored search can become conditions. Other types, and collections without
    // members, leave made false.
    if (ac > 0 && type == COLLECTION_TYPE_FILELIST) {
        // Each member is one name, whatever characters it holds.
        std::string markers;
        for (long i = 0; i < ac; ++i) {
            // Markers and values grow together: three members give "(_filename IN (?, ?, ?))" and
            // three values in the same order.
            markers += i ? ", ?" : "?";
            out.values.push_back(member_text(av[i]));
        }
        out.text = "(_filename IN (" + markers + "))";
        made = true;
    } else if (ac > 0 && type == COLLECTION_TYPE_QUERY) {
        long size = 0;
        char *text = nullptr;
        // The members of a stored search are joined back into one search text, which is then split
        // and parsed like typed text.
        atom_gettext(ac, av, &size, &text, TEXTFLAG_SYMBOL_PLAIN);
        linklist *tokens = unibrowser_search_searchstring_to_tokenlist(text);
        t_unibrowser_queryinfo sub;
        sub.tokens = tokens;
        // With the scope already explicit, the nested parse doesn't add the factory exclusion;
        // otherwise it would end up inside the stored search's condition.
        sub.explicitscope = true;
        // This enters by unibrowser_search_parse, not unibrowser_search_parse_do, so that the
        // nesting and term limits apply. A collection that reaches itself through its own search
        // ends there.
        if (unibrowser_search_parse(&sub, nullptr) == 0) {
            // A sort order or limit in the stored search moves up to the outer query, where it can
            // take effect.
            sub.passto(info);
            out.text = "(" + sub.conditions + ")";
            out.values = sub.parameters;
            made = true;
        }
        // The sub query refers to these tokens, so they are freed after parsing; the text and
        // values have been copied out by then.
        object_free(tokens);
        if (text)
            sysmem_freeptr(text);
    }
    object_free(contents);
    object_free(c);
    return made;
}

// The names that match the word: begin with it or have it after a blank.
std::vector<t_symbol *> matching(const std::vector<t_symbol *> &names, const std::string &word)
{
    std::vector<t_symbol *> out;
    for (t_symbol *s : names) {
        // Names are lowered here, but the word must arrive in lower case. For "Big Drums" the
        // words "big" and "dr" match, while "rums" doesn't; an empty word matches every name.
        const std::string n = lowercase(s->s_name);
        if (word.empty() || n.rfind(word, 0) == 0 || n.find(" " + word) != std::string::npos)
            out.push_back(s);
    }
    return out;
}

std::vector<t_symbol *> names_in(const char *filename, short folder)
{
    std::vector<t_symbol *> out;
    long count = 0;
    t_symbol **names = nullptr;
    // Folder 0 must stop here: collection_getnamesinvol would take it as the user's folder and
    // list the wrong names for a missing place.
    if (folder && collection_getnamesinvol(filename, folder, &count, &names) == 0)
        out.assign(names, names + count);
    if (names)
        sysmem_freeptr(names);
    return out;
}

t_atomarray *symbols(const std::vector<t_symbol *> &names)
{
    t_atomarray *a = atomarray_new(0, nullptr);
    for (t_symbol *s : names) {
        t_atom at;
        atom_setsym(&at, s);
        atomarray_appendatom(a, &at);
    }
    return a;
}

// Callers don't free the array after passing it here; the dictionary holds it from then on.
void append_array(t_dictionary *d, const char *key, t_atomarray *a)
{
    dictionary_appendatomarray(d, gensym(key), reinterpret_cast<t_object *>(a));
}

}

// Splits the value at "@" into name and owner: "Drums@user" looks in the user's folder alone.
// Without an owner the user's folder, the factory list and the packages are tried in turn until
// one yields a condition, so an empty collection in one place doesn't hide a usable one in a later
// place.
bool unibrowser_search_collection_contents_to_string(const std::string &value, t_unibrowser_queryinfo &info,
                                                     search_sql &out)
{
    const std::string v = unquote(value);
    const size_t at = v.find('@');
    // Without "@" the position is npos and the whole value becomes the name.
    t_symbol *name = gensym(v.substr(0, at).c_str());
    const std::string owner = at == std::string::npos ? "" : v.substr(at + 1);
    if (owner == "orvane")
        return contents_condition(k_collection_factoryfile, collection_factoryfolder(), name, info, out);
    if (owner == "user")
        return contents_condition(nullptr, collection_userfolder(false), name, info, out);
    if (!owner.empty()) {
        // Any other owner is taken as a package name, and just that package's "collections" folder
        // is read.
        const short package = packages_getpackagepath(owner.c_str());
        short folder = 0;
        return package && path_getpath(package, "collections", &folder) == 0 && folder &&
               contents_condition(nullptr, folder, name, info, out);
    }
    if (const short user = collection_userfolder(false); user && contents_condition(nullptr, user, name, info, out))
        return true;
    if (const short factory = collection_factoryfolder();
        factory && contents_condition(k_collection_factoryfile, factory, name, info, out))
        return true;
    for (const auto &p : collection_packagefolders())
        if (contents_condition(nullptr, p.second, name, info, out))
            return true;
    return false;
}

// Leaves the matches in result under "sqlresult", grouped by place. The user and factory groups
// are left out when nothing matches; a null text counts as an empty word and so offers every name.
void unibrowser_search_autocomplete_collections(const char *text, t_dictionary *result)
{
    std::string word = lowercase(text ? text : "");
    // An owner already typed is ignored: "dru@user" is completed as "dru".
    word = word.substr(0, word.find('@'));
    t_dictionary *found = dictionary_new();
    const std::vector<t_symbol *> user = matching(names_in(nullptr, collection_userfolder(false)), word);
    if (!user.empty())
        append_array(found, "collections", symbols(user));
    const std::vector<t_symbol *> factory =
        matching(names_in(k_collection_factoryfile, collection_factoryfolder()), word);
    if (!factory.empty())
        append_array(found, "orvane", symbols(factory));
    const auto packages = collection_packagefolders();
    if (!packages.empty()) {
        t_atomarray *list = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
        for (const auto &p : packages) {
            const std::vector<t_symbol *> names = matching(names_in(nullptr, p.second), word);
            if (names.empty())
                continue;
            t_dictionary *one = dictionary_new();
            append_array(one, p.first.c_str(), symbols(names));
            t_atom a;
            atom_setobj(&a, one);
            atomarray_appendatom(list, &a);
        }
        append_array(found, "packages", list);
    }
    // The earlier result is removed first, so the new dictionary takes its place.
    dictionary_deleteentry(result, gensym("sqlresult"));
    dictionary_appenddictionary(result, gensym("sqlresult"), reinterpret_cast<t_object *>(found));
}

extern "C" long unibrowser_search_collection_getall(t_dictionary *result)
{
    if (!result)
        return -1;
    t_atomarray *a = nullptr;
    // The same pointer serves two calls, because the first array has been handed to result before
    // the second is made.
    if (collection_getall(&a, COLLECTION_PLACE_FACTORY) == 0)
        append_array(result, "factory", a);
    if (collection_getall(&a, COLLECTION_PLACE_USER) == 0)
        append_array(result, "collections", a);
    t_atomarray *packages = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    for (const auto &p : collection_packagefolders()) {
        t_atomarray *contents = collection_getatomarrayforvol(nullptr, p.second);
        if (!contents)
            continue;
        // Each package is wrapped as a container named after its folder, so a reader meets the
        // same shape as a collection that holds others.
        t_dictionary *one = dictionary_new();
        dictionary_appendsym(one, gensym("name"), gensym(p.first.c_str()));
        dictionary_appendsym(one, gensym("type"), gensym("container"));
        append_array(one, "contents", contents);
        t_atom at;
        atom_setobj(&at, one);
        atomarray_appendatom(packages, &at);
    }
    append_array(result, "packages", packages);
    return -1;
}
