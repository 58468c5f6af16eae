// The Lumio, Zov-for-Dova and Tenzo owners: one record, the folders (and
// for Zov for Dova the object tags) of one package as tabs, its modules'
// descriptions from their "##" markers.
#include "browsers/categories/package_categoryowners.h"

#include "browsers/categories/categoryowner_helpers.h"
#include "browsers/categories/plugin_categoryowner.h"
#include "browsers/search/searchterm.h"
#include "core/object/messages/dispatch.h"
#include "ui/patcherview/patcherview_internal.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/refpage.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Browses the clippings, and for Zov for Dova also the objects, that the database holds for one
// package. A first pass gathers folder and tag names: package_basequery gives the statement,
// package_baseresult puts its rows into a sorted set, and package_finalize turns the set into the
// categories behind the tabs. A search then goes from tab to filter in package_ouc_dictionary, to
// SQL in package_query, and row by row through package_filter, which names a row or skips it. The
// column order of a statement and the field numbers read from its rows have to change together.
enum e_package { PACKAGE_LUMIO = 0, PACKAGE_ZOVFORDOVA = 1, PACKAGE_TENZO = 2 };

// Allocated by object_alloc as plain memory, so the containers sit behind pointers that
// package_new creates and package_free deletes. ob has to stay first for the casts to and from
// t_object.
struct t_package_categoryowner {
    t_object ob;
    long rowheight, detailsheight;
    t_symbol *label, *description, *omnistring, *prefix, *kind;
    std::vector<t_symbol *> *categories; // sorted
    long categorycount;
    // Set once the gathering pass is done, which stops package_basequery from giving its statement
    // again; package_finalize with a zero done clears it.
    char ready;
    char multiselect;
    // Collects names during the pass. Being a set, it drops duplicates and supplies the order of
    // categories.
    std::set<std::string> *gathered;
    // Filled in package_query and read in package_filter, for Zov for Dova only.
    t_dictionary *recent;
    t_symbol *ownercommand, *ownerclassnamespace;
    long which; // e_package
};

using owner = t_package_categoryowner;

struct package_kind {
    const char *classname, *command, *label, *description, *omnistring, *prefix;
};

// Indexed by e_package like s_classes, so the rows must keep the order of the enum.
const package_kind k_packages[] = {
    {"lumio_categoryowner", "browselumio", "Lumio", "lumio", "package:lumio", ""},
    {"zovfordova_categoryowner", "browsezovfordova", "Zov for Dova", "zovfordova", "package:Zov for Dova", ""},
    {"tenzo_categoryowner", "browsetenzo", "Tenzo", "Tenzo files", "package:tenzo", ".qz"},
};
t_class *s_classes[3] = {nullptr, nullptr, nullptr};

// Tags of the Zov-for-Dova objects that name the package, not a category.
const char *const k_packagetags[] = {"Dova", "WV", "Zov", "Sonra", "Z4D"};

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Keeps only the last part of the path: "/packages/lumio/filters" gives "filters". A null path or
// one without a slash adds nothing.
void gather_folder(owner *x, const char *path)
{
    const char *slash = path ? std::strrchr(path, '/') : nullptr;
    if (slash)
        x->gathered->insert(slash + 1);
}

// Drops empty pieces and the package's own tags, so "Dova, Filter, Z4D" adds just "Filter". The
// comparison is exact, upper and lower case included.
void gather_tags(owner *x, const char *tags)
{
    for (const std::string &piece : split(tags ? tags : "", ",")) {
        const std::string tag = trim(piece);
        bool named = tag.empty();
        for (const char *p : k_packagetags)
            named = named || tag == p;
        if (!named)
            x->gathered->insert(tag);
    }
}

// There is a single statement, at step 0; null for a later step, or once ready is set, ends the
// pass.
void *package_basequery(owner *x, long step, categoryowner_statement *st)
{
    if (step != 0 || x->ready)
        return nullptr;
    st->values.clear();
    switch (x->which) {
    case PACKAGE_LUMIO:
        st->sql = "SELECT _path FROM _things WHERE _status IS '' AND _kind IS 'clipping' AND _package IS 'lumio'";
        break;
    case PACKAGE_ZOVFORDOVA:
        // The kind comes first because package_baseresult decides by it whether to read the path
        // in field 1 or the tags in field 2.
        st->sql = "SELECT _kind, _path, _tags FROM _things WHERE _status IS '' AND _package IS 'Zov for Dova' AND "
                  "_kind IN ('clipping', 'object')";
        break;
    default:
        // Only files named "qz." and something count here, so folders without any such file get no
        // tab.
        st->sql = "SELECT _path FROM _things WHERE _status IS '' AND _kind IS 'clipping' AND _package IS 'Tenzo' AND "
                  "_filename LIKE 'qz.%'";
        break;
    }
    return st;
}

void package_baseresult(owner *x, long, long, long count, char **fields)
{
    // A missing or null column reads as an empty string, so the comparisons and helpers below
    // never see a null pointer.
    auto field = [&](long i) { return i < count && fields[i] ? fields[i] : ""; };
    if (x->which != PACKAGE_ZOVFORDOVA)
        gather_folder(x, field(0));
    else if (!std::strcmp(field(0), "clipping"))
        gather_folder(x, field(1));
    else
        gather_tags(x, field(2));
}

// Called with zero it empties the set and clears ready, which lets a new pass begin; otherwise it
// publishes the gathered names. The categories are rebuilt in both cases, so they never mix two
// passes.
long package_finalize(owner *x, long done)
{
    x->categories->clear();
    if (done)
        for (const std::string &name : *x->gathered)
            x->categories->push_back(S(name.c_str()));
    else
        x->gathered->clear();
    x->categorycount = static_cast<long>(x->categories->size());
    x->ready = done ? 1 : 0;
    return 0;
}

void package_filtertab(owner *x, t_dictionary **tabs)
{
    // This package has a "Recent" tab as well, so its categories start one place later than those
    // of the others. package_ouc_dictionary has to agree with that.
    if (x->which == PACKAGE_ZOVFORDOVA) {
        categoryowner_filtertab_symbolarray(x, x->categorycount, x->categories->data(), tabs);
        return;
    }
    // "All" and the folders: no "Recent" tab.
    std::vector<t_dictionary *> named;
    for (t_symbol *c : *x->categories)
        named.push_back(categoryowner_treetab(c, nullptr));
    *tabs = categoryowner_treetabs(named, false);
}

// Turns a tab number into a filter. With "Recent" present tab 3 is categories[1], without it tab 3
// is categories[2]. A tab past the last category leaves the filter empty.
void package_ouc_dictionary(owner *x, long tab, long, t_dictionary **filter)
{
    *filter = dictionary_new();
    const long first = x->which == PACKAGE_ZOVFORDOVA ? 2 : 1;
    if (tab < first) {
        // Label 0 is "All" and 1 is "Recent"; package_filter treats a non-zero label as recent
        // items only. The other packages leave the filter of tab 0 empty.
        if (x->which == PACKAGE_ZOVFORDOVA)
            dictionary_appendlong(*filter, S("label"), tab);
    } else if (tab - first < x->categorycount) {
        dictionary_appendsym(*filter, S("category"), (*x->categories)[static_cast<size_t>(tab - first)]);
    }
}

// Never gives null: no filter, no entry and a null entry all become the empty symbol, so callers
// can look at s_name directly.
t_symbol *filter_category(t_dictionary *filter)
{
    t_symbol *category = nullptr;
    if (!filter || dictionary_getsym(filter, S("category"), &category) != ERR_NONE || !category)
        return S("");
    return category;
}

// Assigning st->sql replaces the whole text, so conditions are added after it and ORDER BY comes
// last. The values must stand in the order of their question marks.
void *package_query(owner *x, t_symbol *text, t_dictionary *filter, categoryowner_statement *st)
{
    const char *search = text ? text->s_name : "";
    t_symbol *category = filter_category(filter);
    st->values.clear();
    if (x->which == PACKAGE_ZOVFORDOVA) {
        // Fetched anew for each search, before package_filter tests the rows against it.
        x->recent = categoryowner_getrecentdrags(x->ownercommand, x->ownerclassnamespace);
        st->sql = "SELECT _name, _kind, _text FROM _things WHERE _status IS '' AND _kind IN ('clipping', 'object') "
                  "AND _package IS 'Zov for Dova'";
        categoryowner_addnamecondition(st, "_name", search);
        if (*category->s_name) {
            // Characters that LIKE treats as wildcards, such as "_" and "%", can occur in folder
            // names and must match literally.
            const std::string c = escape_forlike(category->s_name);
            // Clippings are matched by path, objects by tags. The tag patterns look for the name
            // right after a comma, right before one, or as the whole text.
            st->sql += " AND ((_kind IS 'clipping' AND (_path LIKE ? ESCAPE '\\' OR _path LIKE ? ESCAPE '\\')) OR "
                       "(_kind IS 'object' AND (_tags LIKE ? ESCAPE '\\' OR _tags LIKE ? ESCAPE '\\' OR _tags = ?)))";
            // Five values for five question marks: for "Filter" they are "Filter%", "%Filter%",
            // "%,Filter%", "%Filter,%" and "Filter". The last one is compared with "=", so it is
            // passed without escaping.
            st->values.insert(st->values.end(),
                              {c + "%", "%" + c + "%", "%," + c + "%", "%" + c + ",%", category->s_name});
        }
        st->sql += " ORDER BY _name";
        return st;
    }
    st->sql = x->which == PACKAGE_LUMIO ? "SELECT _filename, _text FROM _things WHERE _status IS '' AND _kind IS "
                                          "'clipping' AND _package IS 'lumio'"
                                        : "SELECT _filename, _text FROM _things WHERE _status IS '' AND _kind IS "
                                          "'clipping' AND _package IS 'Tenzo'";
    categoryowner_addnamecondition(st, "_filename", search);
    // The folder goes through the same helper as the search text, only against the path column.
    categoryowner_addnamecondition(st, "_path", category->s_name);
    st->sql += " ORDER BY _filename";
    return st;
}

// Cuts at the first occurrence, wherever it stands, and gives the whole text if the marker is
// absent.
std::string cut_before(const char *text, const char *marker)
{
    const char *at = std::strstr(text, marker);
    return at ? std::string(text, static_cast<size_t>(at - text)) : std::string(text);
}

// A skipped row returns before displayname, metadata and kind are set, so those count only when
// skip is not set.
void package_filter(owner *x, long, long count, char **fields, t_dictionary *filter, char *displayname, char *skip,
                    t_dictionary **metadata, t_symbol **kind)
{
    auto field = [&](long i) { return i < count && fields[i] ? fields[i] : ""; };
    const char *name = field(0);
    // The Zov for Dova statement selects the kind as its second column, which moves the text to
    // field 2.
    const char *text = x->which == PACKAGE_ZOVFORDOVA ? field(2) : field(1);
    std::string shown;
    if (x->which == PACKAGE_TENZO) {
        // The search statement for Tenzo does not ask for the "qz." prefix, so files without it
        // are dropped here.
        const char *prefix = std::strstr(name, "qz.");
        if (!prefix) {
            *skip = 1;
            return;
        }
        // Steps over the three characters of "qz.", so "qz.gain.zovpat" is shown as "gain"; a name
        // of just "qz." becomes empty.
        shown = cut_before(std::strlen(name) > 3 ? name + 3 : "", ".zovpat");
        *kind = S("clipping");
    } else if (x->which == PACKAGE_ZOVFORDOVA) {
        t_atom_long recent = 0;
        // Applies to the "Recent" tab alone, as a category filter carries no label. If there is no
        // dictionary of recent drags, the tab skips every row.
        if (filter && dictionary_getlong(filter, S("label"), &recent) == ERR_NONE && recent &&
            !(x->recent && dictionary_hasentry(x->recent, S(name)))) {
            *skip = 1;
            return;
        }
        shown = cut_before(name, ".zovpat");
        *kind = S(field(1));
    } else {
        shown = cut_before(name, ".zovpat");
        *kind = S("clipping");
    }
    // Longer names are cut to the size of the buffer, with the ending zero kept.
    std::snprintf(displayname, k_categoryowner_displayname_max, "%s", shown.c_str());
    *metadata = dictionary_new();
    categoryowner_append_description(text, *metadata);
}

// The file name without the patcher document's suffix.
std::string without_document_suffix(const char *filename)
{
    std::string name = filename ? filename : "";
    // Takes off one suffix at most, and only at the end: "a.zovpat" gives "a", but "a.zovpat.json"
    // gives "a.zovpat". A name that is nothing but a suffix stays whole.
    for (const char *suffix : {".zovpat", ".json"}) {
        const size_t n = std::strlen(suffix);
        if (name.size() > n && !name.compare(name.size() - n, n, suffix)) {
            name.resize(name.size() - n);
            break;
        }
    }
    return name;
}

// Clippings are described by the text in their metadata, objects by the digest of their reference
// page. mustfree stays 0, so the text is not the caller's to free.
void package_makedetails(owner *x, t_dictionary *result, char **text, char *mustfree)
{
    *mustfree = 0;
    t_symbol *filename = nullptr, *kind = nullptr;
    dictionary_getsym(result, S("filename"), &filename);
    dictionary_getsym(result, S("kind"), &kind);
    const char *name = filename ? filename->s_name : "";
    t_object *metadata = nullptr;
    const char *description = nullptr;
    // description stays null if the result has no metadata or the metadata has no such entry;
    // Tenzo then shows the name in bold.
    if (dictionary_getdictionary(result, S("metadata"), &metadata) == ERR_NONE && metadata)
        dictionary_getstring(reinterpret_cast<t_dictionary *>(metadata), S("description"), &description);
    // Every text from the files is escaped for the markup, these too.
    if (x->which == PACKAGE_TENZO) {
        // Static so that the returned pointer outlives the call. The next Tenzo call overwrites
        // it, so the text has to be used before then.
        static std::string s_text;
        s_text = description ? categoryowner_escaped(description)
                             : "<b>" + categoryowner_escaped(name) + "</b><br />";
        *text = s_text.data();
        return;
    }
    // Lumio holds nothing but clippings, so its kind need not be looked at.
    if (x->which == PACKAGE_LUMIO || kind == S("clipping")) {
        *text = const_cast<char *>(categoryowner_makemoduledetails(without_document_suffix(name).c_str(), description));
        return;
    }
    // Starts empty, so an object without a reference page still gets its name with an empty
    // digest.
    const char *digest = "";
    if (t_dictionary *info = object_refpage_get_class_info_fromclassname_ex(_sym_box, filename))
        dictionary_getstring(info, S("digest"), &digest);
    *text = const_cast<char *>(categoryowner_makemoduledetails(name, digest));
}

void package_free(owner *x)
{
    delete x->categories;
    delete x->gathered;
}

// Does nothing if the class exists already. There are no results or nthresult methods as in the
// operator owners, because package_query returns a statement whose rows go to package_filter.
void register_package(long which)
{
    if (s_classes[which])
        return;
    const package_kind &k = k_packages[which];
    // The constructors differ because Lumio and Tenzo ignore the command, so the package has to be
    // fixed by the function itself.
    method ctor = which == PACKAGE_LUMIO        ? fn_cast<method>(lumio_categoryowner_new)
                  : which == PACKAGE_ZOVFORDOVA ? fn_cast<method>(zovfordova_categoryowner_new)
                                                : fn_cast<method>(tenzo_categoryowner_new);
    t_class *c = class_new(k.classname, ctor, fn_cast<method>(package_free), sizeof(owner), nullptr, 0);
    categoryowner_addmethods(c, {{"makedetails", fn_cast<method>(package_makedetails)},
                                 {"filtertab", fn_cast<method>(package_filtertab)},
                                 {"ouc_dictionary", fn_cast<method>(package_ouc_dictionary)},
                                 {"basequery", fn_cast<method>(package_basequery)},
                                 {"baseresult", fn_cast<method>(package_baseresult)},
                                 {"finalize", fn_cast<method>(package_finalize)},
                                 {"query", fn_cast<method>(package_query)},
                                 {"filter", fn_cast<method>(package_filter)}});
    categoryowner_addattr(c, "rowheight", _sym_long, offsetof(owner, rowheight));
    categoryowner_addattr(c, "detailsheight", _sym_long, offsetof(owner, detailsheight));
    for (auto [name, offset] : {std::pair{"label", offsetof(owner, label)},
                                {"description", offsetof(owner, description)},
                                {"omnistring", offsetof(owner, omnistring)}, {"prefix", offsetof(owner, prefix)},
                                {"kind", offsetof(owner, kind)}})
        categoryowner_addattr(c, name, _sym_symbol, offset);
    categoryowner_addattr(c, "multiselect", _sym_char, offsetof(owner, multiselect));
    class_register(_sym_nobox, c);
    s_classes[which] = c;
    // Undoes the cast to the generic method type, so that the creator is called with its real
    // signature.
    categoryowner_addcreator(S(k.command), reinterpret_cast<categoryowner_constructor>(ctor));
}

// Gives null until the class of the package is registered.
t_object *package_new(long which, t_symbol *command, t_symbol *classnamespace)
{
    if (!s_classes[which])
        return nullptr;
    auto *x = static_cast<owner *>(object_alloc(s_classes[which]));
    if (!x)
        return nullptr;
    const package_kind &k = k_packages[which];
    x->which = which;
    x->rowheight = 20;
    x->detailsheight = 60;
    // Label and description go through translation, while omnistring and prefix are used literally
    // and must stay as written.
    x->label = gensym_tr(k.label);
    x->description = gensym_tr(k.description);
    x->omnistring = S(k.omnistring);
    x->prefix = S(k.prefix);
    x->kind = S("patcher");
    x->multiselect = 1;
    x->categories = new std::vector<t_symbol *>;
    x->gathered = new std::set<std::string>;
    x->ownercommand = command;
    x->ownerclassnamespace = classnamespace ? classnamespace : S("");
    return &x->ob;
}

}

extern "C" {

void lumio_categoryowner_initclass(void)
{
    register_package(PACKAGE_LUMIO);
}

void zovfordova_categoryowner_initclass(void)
{
    register_package(PACKAGE_ZOVFORDOVA);
}

void tenzo_categoryowner_initclass(void)
{
    // register_package has this test too, but its early return would not stop the command below
    // from being added a second time.
    if (s_classes[PACKAGE_TENZO])
        return;
    register_package(PACKAGE_TENZO);
    patcherview_detail::patcherview_addcommand_dynamic(
        fn_cast<method>(patcherview_detail::patcherview_browser),
        fn_cast<method>(patcherview_detail::patcherview_browser_unlocked_enable), S("browsetenzo"));
}

t_object *lumio_categoryowner_new(t_symbol *, t_symbol *)
{
    // Command and name space serve only to find recent drags, which this package does not show, so
    // they are not passed on.
    return package_new(PACKAGE_LUMIO, nullptr, nullptr);
}

t_object *zovfordova_categoryowner_new(t_symbol *command, t_symbol *classnamespace)
{
    return package_new(PACKAGE_ZOVFORDOVA, command, classnamespace);
}

t_object *tenzo_categoryowner_new(t_symbol *, t_symbol *)
{
    return package_new(PACKAGE_TENZO, nullptr, nullptr);
}

}
