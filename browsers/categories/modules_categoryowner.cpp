// The modules category owner: the packages and module folders of the base
// pass as filter tabs and tree items, the listing limited by the selected
// item, display names without the package's module prefix.
#include "browsers/categories/modules_categoryowner.h"

#include "browsers/categories/categoryowner_helpers.h"
#include "browsers/categories/categoryowner_tree.h"
#include "browsers/search/searchterm.h"
#include "core/object/messages/dispatch.h"
#include "database/packages/packages.h"
#include "ui/editing/gui/snippet_picture.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// One package's share of the base pass, filled row by row in modules_baseresult and read later by
// the tab methods. The set merges duplicate folder names, and its sorted order gives each folder
// its subtab number, the first being 1.
struct package_entry {
    std::set<std::string> folders; // sorted by name
    t_symbol *name = nullptr;
    t_jsurface *icon = nullptr;
};

// The memory comes from object_alloc, which runs no C++ constructors, so the containers are held
// by pointer and made in modules_categoryowner_new. The fields from rowheight to rolename, and
// multiselect, are reached from outside as attributes through their offsets, so a changed type
// must be matched in initclass.
struct t_modules_categoryowner {
    t_object ob;
    t_symbol *cmd, *classnamespace;
    long rowheight;
    long detailsheight;
    char detailsimage;
    t_symbol *label, *description, *omnistring, *kind, *rolename;
    t_dictionary *tabs;
    // Points into packagetable and owns nothing. A std::map leaves its elements in place when
    // others are added, so these pointers hold until an entry is erased or the table is deleted.
    std::vector<package_entry *> *packages; // alphabetical
    // The number of the last package tab, not the number of packages: packages start at tab 2, so
    // three packages give 4.
    long tabcount;
    t_object *browser;
    // Set when a base pass has been finalized. While it is set modules_basequery offers no query,
    // and drop_tabs clears it to allow a new pass.
    char basedone;
    char multiselect;
    t_object *tree;
    t_symbol *selcategory, *selsubcategory;
    // Owns the entries and, through them, the icon surfaces that modules_free releases.
    std::map<std::string, package_entry> *packagetable;
    // Fetched anew by modules_query and read by modules_filter for the rows of that query.
    t_dictionary *recentdrags;
};

using owner = t_modules_categoryowner;

// Null until modules_categoryowner_initclass has run; modules_categoryowner_new makes nothing
// before that.
t_class *s_class = nullptr;
// Which items the user opened, for the life of the process.
categoryowner_openstate s_opentab;
const char *const k_core_packages[] = {"Zov", "Sonra", "Vidra", "Zov for Dova"};

// Symbols are interned, so equal strings give the same pointer and the comparisons with == in this
// code work on text.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// The match is exact, upper and lower case included. It only keeps a package from getting a tab;
// modules_query itself adds no such condition to the listing.
bool is_core(const char *package)
{
    for (const char *p : k_core_packages)
        if (!std::strcmp(p, package))
            return true;
    return false;
}

// A folder of 0 means the package has no known path, and the entry then goes without an icon.
t_jsurface *package_icon(t_symbol *package)
{
    const short folder = packages_getpackagepath(package->s_name);
    return folder ? jgraphics_image_surface_create_referenced("icon.png", folder) : nullptr;
}

// Takes the owner back to the state before a base pass. The vector is emptied, but packagetable
// keeps its entries and their icons, so a package seen again does not load its picture twice.
void drop_tabs(owner *x)
{
    if (x->tabs)
        object_free(x->tabs);
    x->tabs = nullptr;
    x->packages->clear();
    x->tabcount = 0;
    x->basedone = 0;
}

// ---- base pass

void *modules_basequery(owner *x, long step, categoryowner_statement *st)
{
    // The pass is a single query: a null return for any later step, or once the tabs exist, says
    // there is nothing to run.
    if (step != 0 || x->basedone)
        return nullptr;
    // The column order is a contract with modules_baseresult, which reads the path as field 1 and
    // the package as field 2.
    st->sql = "SELECT DISTINCT _filename, _path, _package FROM _things WHERE _status IS '' AND _kind IN ('clipping', "
              "'snippetfile')";
    st->values.clear();
    return st;
}

void modules_baseresult(owner *x, long step, long, long count, char **fields)
{
    // Fewer than three columns would make the read of fields[2] run past the row.
    if (step != 0 || count < 3)
        return;
    const char *package = fields[2] ? fields[2] : "";
    if (!*package || is_core(package))
        return;
    // The icon is loaded only for the first row of a package; later rows find the entry and just
    // add their folder.
    auto found = x->packagetable->find(package);
    if (found == x->packagetable->end()) {
        package_entry e;
        e.name = S(package);
        e.icon = package_icon(e.name);
        found = x->packagetable->emplace(package, e).first;
    }
    const char *path = fields[1] ? fields[1] : "";
    const char *slash = std::strrchr(path, '/');
    // Only the last part of the path becomes a folder: "/things/demo/snippets" gives "snippets". A
    // path without a slash, or ending in one, adds none, though its package still gets a tab.
    if (slash && slash[1])
        found->second.folders.insert(slash + 1);
}

// Turns the gathered table into tabs. With done at 0 the pass did not complete and everything
// built from it is dropped; a repeated call after success changes nothing.
long modules_finalize(owner *x, long done)
{
    if (!done) {
        drop_tabs(x);
        return 0;
    }
    if (x->basedone)
        return 0;
    x->packages->clear();
    std::vector<t_dictionary *> tabs;
    // The map runs in name order, and tabs and packages are filled in the same loop, so a tab's
    // position and its index in packages stay in step.
    for (auto &[name, entry] : *x->packagetable) {
        const std::vector<std::string> folders(entry.folders.begin(), entry.folders.end());
        tabs.push_back(categoryowner_treetab(entry.name, folders.empty() ? nullptr : &folders));
        x->packages->push_back(&entry);
    }
    if (x->tabs)
        object_free(x->tabs);
    // categoryowner_treetabs takes the package tabs only; the numbering elsewhere leaves tabs 0
    // and 1 for the fixed items before them.
    x->tabs = categoryowner_treetabs(tabs);
    x->tabcount = static_cast<long>(x->packages->size()) + 1;
    x->basedone = 1;
    return 0;
}

// ---- tabs

void modules_filtertab(owner *x, t_dictionary **tabs)
{
    *tabs = x->tabs ? dictionary_clone(x->tabs) : nullptr;
}

// Maps a tab number to its package, or null outside the range: tab 2 is index 0, while tabs 0 and
// 1 give negative indexes.
package_entry *package_at(owner *x, long tab)
{
    const long i = tab - 2;
    return i >= 0 && i < static_cast<long>(x->packages->size()) ? (*x->packages)[static_cast<size_t>(i)] : nullptr;
}

// Describes a tab as a filter. The fixed tabs carry only their number as "label", a package tab
// carries category and subcategory, and an unknown tab still yields a dictionary, but an empty
// one.
void modules_ouc_dictionary(owner *x, long tab, long subtab, t_dictionary **filter)
{
    t_dictionary *d = dictionary_new();
    if (tab == 0 || tab == 1) {
        dictionary_appendlong(d, S("label"), tab);
    } else if (package_entry *p = package_at(x, tab)) {
        dictionary_appendsym(d, S("category"), p->name);
        t_symbol *sub = gensym_tr("All");
        // Subtab 0 or one past the folders stays at "All". With folders "clippings" and
        // "snippets", subtab 2 advances the iterator by one and gives "snippets".
        if (subtab > 0 && subtab <= static_cast<long>(p->folders.size())) {
            auto it = p->folders.begin();
            std::advance(it, subtab - 1);
            sub = S(it->c_str());
        }
        dictionary_appendsym(d, S("subcategory"), sub);
    }
    *filter = d;
}

void modules_submenucount(owner *x, long tab, long *count)
{
    package_entry *p = tab >= 2 && tab <= x->tabcount ? package_at(x, tab) : nullptr;
    *count = p ? static_cast<long>(p->folders.size()) : 0;
}

// The browser is remembered here because later calls, such as modules_notify, are not handed one.
// The helper gets the address of the tree field so it can store the tree there, and modules_close
// frees it.
void modules_filtertab_layout(owner *x, t_object *browser, t_object *patcher, t_object *, t_rect *rect)
{
    x->browser = browser;
    categoryowner_dtquery_layout(&x->ob, patcher, rect, &x->tree);
}

void modules_option_layout(owner *, t_object *, t_object *, t_object *, t_rect *) {}

// ---- listing

void *modules_query(owner *x, t_symbol *text, t_dictionary *, categoryowner_statement *st)
{
    // Must be refreshed before the rows arrive, as modules_filter checks each file name against it
    // when "Recent" is selected.
    x->recentdrags = categoryowner_getrecentdrags(x->cmd, x->classnamespace);
    categoryowner_statement package, path;
    // The selection fields are passed by address, so the helper can update them to match the tree;
    // modules_filter then reads the result.
    categoryowner_dtquery_queryconditions_path(x, x->tree, &x->selcategory, &x->selsubcategory, &package, &path);
    st->sql = "SELECT DISTINCT _filename, _kind, _path, _desc, _package FROM _things WHERE _kind IN ('clipping', "
              "'snippetfile') AND _status IS ''";
    st->values.clear();
    // The values are bound by position, so each piece of SQL has to be appended together with its
    // values and in the same order: package, search text, path.
    st->sql += package.sql;
    st->values.insert(st->values.end(), package.values.begin(), package.values.end());
    if (text && *text->s_name) {
        const std::string word = escape_forlike(text->s_name);
        // A short text only matches at the start of a name or of a part
        // after a dot, never inside a word.
        st->sql += " AND (_name LIKE ? ESCAPE '\\' OR _name LIKE ? ESCAPE '\\')";
        st->values.push_back(word + "%");
        // "ab" gives the patterns "ab%" and "%.ab%", while "abc" gives "abc%" and "%abc%", which
        // also matches inside a word.
        st->values.push_back((word.size() > 2 ? "%" : "%.") + word + "%");
    }
    st->sql += path.sql;
    st->values.insert(st->values.end(), path.values.begin(), path.values.end());
    st->sql += " ORDER BY _name";
    return st;
}

// Turns one row of modules_query into a result. The field numbers follow that SELECT: 0 file name,
// 1 kind, 2 path, 3 description, 4 package.
void modules_filter(owner *x, long, long count, char **fields, t_dictionary *, char *displayname, char *skip,
                    t_dictionary **metadata, t_symbol **kind)
{
    // A missing column and a null value both read as an empty string, so the code below needs no
    // further checks.
    auto field = [&](long i) { return i < count && fields[i] ? fields[i] : ""; };
    const char *filename = field(0);
    // The recent drags are not part of the SQL, so the selection is applied here row by row.
    // Without a drag list every row is skipped.
    if (x->selcategory == gensym_tr("Recent") &&
        !(x->recentdrags && dictionary_hasentry(x->recentdrags, S(filename)))) {
        *skip = 1;
        return;
    }
    t_symbol *package = S(field(4));
    bool found = false;
    const std::string name = categoryowner_moduledisplayname(filename, package, &found);
    std::snprintf(displayname, k_categoryowner_displayname_max, "%s", name.c_str());
    *kind = S(field(1));
    t_dictionary *m = dictionary_new();
    dictionary_appendsym(m, S("path"), S(field(2)));
    if (*field(3))
        dictionary_appendstring(m, S("description"), field(3));
    dictionary_appendsym(m, S("package"), package);
    // The name is stored only if the helper reports it as found; modules_makedetails falls back to
    // the file name when the entry is absent.
    if (found)
        dictionary_appendsym(m, S("name"), S(name.c_str()));
    *metadata = m;
}

// ---- details and drags

t_dictionary *metadata_of(t_dictionary *result)
{
    t_object *m = nullptr;
    return result && dictionary_getdictionary(result, S("metadata"), &m) == ERR_NONE
               ? reinterpret_cast<t_dictionary *>(m)
               : nullptr;
}

void modules_makedetails(owner *, t_dictionary *result, char **text, char *mustfree)
{
    t_dictionary *m = metadata_of(result);
    t_symbol *name = nullptr;
    const char *description = nullptr;
    // Relies on modules_filter having left out "name" for files without a display name of their
    // own.
    if (!m || dictionary_getsym(m, S("name"), &name) != ERR_NONE || !name)
        dictionary_getsym(result, S("filename"), &name);
    if (m)
        dictionary_getstring(m, S("description"), &description);
    *text = const_cast<char *>(categoryowner_makemoduledetails(name ? name->s_name : "", description));
    *mustfree = 0;
}

// A snippet shows its own picture; a clipping, or a snippet without one, its
// package's icon.
void modules_getdetailsimage(owner *x, t_dictionary *result, t_jsurface **surface)
{
    *surface = nullptr;
    t_dictionary *m = metadata_of(result);
    if (!m)
        return;
    // Stays null if the result has no kind, which then fails the comparison below and leads to the
    // package icon.
    t_symbol *kind = nullptr;
    dictionary_getsym(result, S("kind"), &kind);
    short path = 0;
    char name[MAX_PATH_CHARS] = "";
    const std::string full = categoryowner_resultpath(result);
    // path_frompathname returns 0 on success and fills both path and name, which snippet_getimage
    // needs as a pair.
    if (kind == S("snippetfile") && !full.empty() && path_frompathname(full.c_str(), &path, name) == 0 && path)
        *surface = snippet_getimage(name, path);
    if (*surface)
        return;
    t_symbol *package = nullptr;
    if (dictionary_getsym(m, S("package"), &package) != ERR_NONE || !package)
        return;
    const auto entry = x->packagetable->find(package->s_name);
    // The caller gets a reference of its own, so it can release the surface while the table's icon
    // lives on until modules_free.
    if (entry != x->packagetable->end() && entry->second.icon)
        *surface = jgraphics_surface_reference(entry->second.icon);
}

void modules_getname(owner *x, t_object *browser, long row, t_symbol *filename, t_symbol **name)
{
    *name = categoryowner_rowpathname(browser ? browser : x->browser, row, filename);
}

// ---- tree

void modules_notify(owner *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    categoryowner_dtquery_notify(x->tree, sender, msg, data, x->browser, x->tabs, s_opentab, x->selcategory,
                                 x->selsubcategory);
}

// Clearing the pointer makes a second call harmless, which matters because modules_free calls this
// again.
void modules_close(owner *x)
{
    if (x->tree)
        object_free(x->tree);
    x->tree = nullptr;
}

void modules_animationended(owner *x, t_object *)
{
    if (x->tree)
        object_method(x->tree, S("ensureselecteditemisvisible"));
}

// The icons have to be released before the table goes, since its entries hold the only pointers to
// them. The vector only points into the table and is simply deleted.
void modules_free(owner *x)
{
    modules_close(x);
    if (x->tabs)
        object_free(x->tabs);
    for (auto &[name, entry] : *x->packagetable)
        if (entry.icon)
            jgraphics_surface_destroy(entry.icon);
    delete x->packagetable;
    delete x->packages;
}

}

extern "C" {

// Registers the class once. s_class is set last, after methods and attributes are in place, and
// the creator is added under the name "browser_module".
void modules_categoryowner_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("modules_categoryowner", fn_cast<method>(modules_categoryowner_new),
                           fn_cast<method>(modules_free), sizeof(owner), nullptr, 0);
    // The strings are the messages by which the methods are reached, and fn_cast drops their
    // signatures, so the compiler does not check a changed parameter list.
    categoryowner_addmethods(c, {
        {"makedetails", fn_cast<method>(modules_makedetails)},
        {"getdetailsimage", fn_cast<method>(modules_getdetailsimage)},
        {"filtertab", fn_cast<method>(modules_filtertab)},
        {"getname", fn_cast<method>(modules_getname)},
        {"filtertab_layout", fn_cast<method>(modules_filtertab_layout)},
        {"ouc_dictionary", fn_cast<method>(modules_ouc_dictionary)},
        {"submenucount", fn_cast<method>(modules_submenucount)},
        {"basequery", fn_cast<method>(modules_basequery)},
        {"baseresult", fn_cast<method>(modules_baseresult)},
        {"finalize", fn_cast<method>(modules_finalize)},
        {"option_layout", fn_cast<method>(modules_option_layout)},
        {"notify", fn_cast<method>(modules_notify)},
        {"close", fn_cast<method>(modules_close)},
        {"animationended", fn_cast<method>(modules_animationended)},
        {"query", fn_cast<method>(modules_query)},
        {"filter", fn_cast<method>(modules_filter)},
                                });
    categoryowner_addattr(c, "rowheight", _sym_long, offsetof(owner, rowheight));
    categoryowner_addattr(c, "detailsheight", _sym_long, offsetof(owner, detailsheight));
    categoryowner_addattr(c, "detailsimage", _sym_char, offsetof(owner, detailsimage));
    categoryowner_addattr(c, "label", _sym_symbol, offsetof(owner, label));
    categoryowner_addattr(c, "rolename", _sym_symbol, offsetof(owner, rolename));
    categoryowner_addattr(c, "description", _sym_symbol, offsetof(owner, description));
    categoryowner_addattr(c, "omnistring", _sym_symbol, offsetof(owner, omnistring));
    categoryowner_addattr(c, "kind", _sym_symbol, offsetof(owner, kind));
    categoryowner_addattr(c, "multiselect", _sym_char, offsetof(owner, multiselect));
    class_register(_sym_nobox, c);
    s_class = c;
    categoryowner_addcreator(S("browser_module"), modules_categoryowner_new);
}

t_object *modules_categoryowner_new(t_symbol *command, t_symbol *classnamespace)
{
    if (!s_class)
        return nullptr;
    // Fields such as tabs, tree and basedone are not set below yet are tested before their first
    // write, so this code relies on object_alloc returning zeroed memory.
    auto *x = static_cast<owner *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->cmd = command;
    x->classnamespace = classnamespace ? classnamespace : S("");
    x->rowheight = 22;
    x->detailsheight = 100;
    x->detailsimage = 1;
    x->label = gensym_tr("Modules");
    x->description = gensym_tr("modules");
    x->omnistring = S("kind:clipping kind:snippet");
    x->kind = S("clipping");
    x->rolename = S("object");
    // The starting selection. It must be the translated symbol, as modules_filter compares
    // selcategory with gensym_tr results by pointer.
    x->selcategory = gensym_tr("All");
    x->selsubcategory = S("");
    x->packages = new std::vector<package_entry *>;
    x->packagetable = new std::map<std::string, package_entry>;
    return &x->ob;
}

}
