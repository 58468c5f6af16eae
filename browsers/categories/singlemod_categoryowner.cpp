// The single-module owner: one package's clippings and snippets by module
// folder; its start-up enters one category and toolbar button per package.
#include "browsers/categories/singlemod_categoryowner.h"

#include "app/interface/jmenu_records.h"
#include "app/interface/jtoolbar.h"
#include "browsers/categories/categoryowner_helpers.h"
#include "browsers/search/searchterm.h"
#include "core/object/messages/dispatch.h"
#include "database/packages/packages.h"
#include "ui/editing/gui/snippet_picture.h"
#include "ui/patcherview/patcherview_internal.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// An owner object here answers a browser's messages for one package. Start-up registers a creator
// per package, and each owner then works in two stages: a base query collects the module folder
// names, which singlemod_finalize turns into the ordered list behind the filter tabs, and later
// searches build a statement whose rows pass through singlemod_filter. The tab functions share
// foldernames, so they offer folders only after the base stage has finished. singlemod_filter
// reads the recentdrags that singlemod_query stored, so the query has to come before its rows.
struct t_singlemod_categoryowner {
    t_object ob;
    long rowheight, detailsheight;
    char detailsimage, multiselect;
    t_symbol *label, *description, *omnistring, *kind, *rolename, *prefix;
    t_symbol *package, *classnamespace;
    // Fetched anew by singlemod_query and read by singlemod_filter for the rows of that query.
    t_dictionary *recentdrags;
    std::set<std::string> *foldertable; // sorted
    // The names of foldertable as symbols in the same order; entry i belongs to filter tab i + 2.
    std::vector<t_symbol *> *foldernames;
    long foldercount;
    // Set once a base scan has completed; it keeps singlemod_basequery from scanning again.
    char basedone;
    t_symbol *selcategory, *selsubcategory;
    // The owner's own reference to the package icon; null if none was loaded.
    t_jsurface *icon;
};

using owner = t_singlemod_categoryowner;

t_class *s_class = nullptr;

// gensym gives the same pointer for the same text, so symbols can be compared with == throughout.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Gives 0 when the package has no info dictionary or no "vol" entry; callers take 0 to mean that
// there is no folder.
short package_folder(t_symbol *package)
{
    t_dictionary *info = packages_getpackageinfo(package);
    t_atom_long vol = 0;
    if (info)
        dictionary_getlong(info, S("vol"), &vol);
    return static_cast<short>(vol);
}

void *singlemod_basequery(owner *x, long step, categoryowner_statement *st)
{
    // There is a single statement, for step 0; null means that nothing is left to run.
    if (step != 0 || x->basedone)
        return nullptr;
    st->sql = "SELECT DISTINCT _path FROM _things WHERE _status IS '' AND _kind IN ('clipping', 'snippetfile') AND "
              "_package IS ?";
    st->values = {x->package->s_name};
    return st;
}

void singlemod_baseresult(owner *x, long, long, long count, char **fields)
{
    // A missing or null field becomes an empty path, which has no slash and so adds nothing.
    const char *path = count > 0 && fields[0] ? fields[0] : "";
    const char *slash = std::strrchr(path, '/');
    // Keeps only the last path component, so a path ending in "clippings/Drums" adds "Drums". The
    // set merges folders of the same name, such as one under clippings and one under snippets.
    if (slash)
        x->foldertable->insert(slash + 1);
}

// A completed scan publishes the collected names in the set's sorted order. An unfinished one
// drops the partial names and leaves basedone at 0, so the base query can start over from an empty
// table.
long singlemod_finalize(owner *x, long done)
{
    x->foldernames->clear();
    if (done)
        for (const std::string &f : *x->foldertable)
            x->foldernames->push_back(S(f.c_str()));
    else
        x->foldertable->clear();
    x->foldercount = static_cast<long>(x->foldernames->size());
    x->basedone = done ? 1 : 0;
    return 0;
}

// Tabs are made in the order of foldernames because singlemod_ouc_dictionary later turns a tab
// number back into an index of that vector; both have to change together.
void singlemod_filtertab(owner *x, t_dictionary **tabs)
{
    std::vector<t_dictionary *> named;
    for (t_symbol *f : *x->foldernames)
        named.push_back(categoryowner_treetab(f, nullptr));
    *tabs = categoryowner_treetabs(named);
}

void singlemod_ouc_dictionary(owner *x, long tab, long, t_dictionary **filter)
{
    *filter = dictionary_new();
    // Tabs 0 and 1 store their own number as the label. singlemod_filter lets all rows through for
    // 0 and only recently dragged ones for 1.
    if (tab == 0 || tab == 1)
        dictionary_appendlong(*filter, S("label"), tab);
    else if (tab - 2 < x->foldercount)
        dictionary_appendsym(*filter, S("category"), (*x->foldernames)[static_cast<size_t>(tab - 2)]);
}

void *singlemod_query(owner *x, t_symbol *text, t_dictionary *filter, categoryowner_statement *st)
{
    x->recentdrags = categoryowner_getrecentdrags(x->package, x->classnamespace);
    // singlemod_filter reads these columns by position, so their order must match its field
    // numbers: 0 file name, 1 kind, 2 path, 3 description.
    st->sql = "SELECT DISTINCT _filename, _kind, _path, _desc, _package FROM _things WHERE _kind IN ('clipping', "
              "'snippetfile') AND _status IS '' AND _package IS ?";
    st->values = {x->package->s_name};
    if (text && *text->s_name) {
        const std::string word = escape_forlike(text->s_name);
        // A short text only matches at the start of a name or after a dot.
        st->sql += " AND (_name LIKE ? ESCAPE '\\' OR _name LIKE ? ESCAPE '\\')";
        // Values are bound by position, so each one is pushed in the order of its question mark in
        // the statement.
        st->values.push_back(word + "%");
        // The length counts after escaping. "ab" gives the patterns "ab%" and "%.ab%", while
        // "kick" gives "kick%" and "%kick%", which also matches inside a name.
        st->values.push_back((word.size() > 2 ? "%" : "%.") + word + "%");
    }
    t_symbol *category = nullptr;
    if (filter && dictionary_getsym(filter, S("category"), &category) == ERR_NONE && category && *category->s_name)
        categoryowner_addnamecondition(st, "_path", category->s_name);
    // The sort clause closes the statement, so further conditions have to be added above it.
    st->sql += " ORDER BY _name";
    return st;
}

void singlemod_filter(owner *x, long, long count, char **fields, t_dictionary *filter, char *displayname, char *skip,
                      t_dictionary **metadata, t_symbol **kind)
{
    // Columns that are missing or null read as empty text, so the code below needs no checks of
    // its own.
    auto field = [&](long i) { return i < count && fields[i] ? fields[i] : ""; };
    t_atom_long recent = 0;
    // The recent tab looks the file name up as a key in recentdrags. If that dictionary is null,
    // the tab skips every row.
    if (filter && dictionary_getlong(filter, S("label"), &recent) == ERR_NONE && recent &&
        !(x->recentdrags && dictionary_hasentry(x->recentdrags, S(field(0))))) {
        *skip = 1;
        return;
    }
    bool prefixed = false;
    const std::string name = categoryowner_moduledisplayname(field(0), x->package, &prefixed);
    std::snprintf(displayname, k_categoryowner_displayname_max, "%s", name.c_str());
    *kind = S(field(1));
    // This dictionary is handed to the caller through metadata; singlemod_makedetails reads the
    // name and description back from it.
    t_dictionary *m = dictionary_new();
    dictionary_appendsym(m, S("path"), S(field(2)));
    dictionary_appendstring(m, S("description"), field(3));
    // The name is stored only if the helper reported a prefix; otherwise singlemod_makedetails
    // derives it from the file name.
    if (prefixed)
        dictionary_appendstring(m, S("name"), name.c_str());
    *metadata = m;
}

void singlemod_makedetails(owner *, t_dictionary *result, char **text, char *mustfree)
{
    t_object *metadata = nullptr;
    auto *m = dictionary_getdictionary(result, S("metadata"), &metadata) == ERR_NONE
                  ? reinterpret_cast<t_dictionary *>(metadata)
                  : nullptr;
    const char *name = nullptr, *description = nullptr;
    // Declared outside the block below because name may point into its buffer until the details
    // text has been made.
    std::string fallback;
    if (m) {
        dictionary_getstring(m, S("name"), &name);
        dictionary_getstring(m, S("description"), &description);
    }
    if (!name) {
        t_symbol *filename = nullptr;
        dictionary_getsym(result, S("filename"), &filename);
        fallback = filename ? filename->s_name : "";
        // The JSON suffix, looked for from the fourth character on.
        const size_t at = fallback.size() > 3 ? fallback.find(".json", 3) : std::string::npos;
        if (at != std::string::npos)
            fallback.resize(at);
        name = fallback.c_str();
    }
    *text = const_cast<char *>(categoryowner_makemoduledetails(name, description));
    *mustfree = 0;
}

void singlemod_getdetailsimage(owner *x, t_dictionary *result, t_jsurface **surface)
{
    *surface = nullptr;
    t_symbol *kind = nullptr;
    const std::string full = categoryowner_resultpath(result);
    // Only snippet files have a picture of their own; clippings go straight to the package icon.
    if (dictionary_getsym(result, S("kind"), &kind) == ERR_NONE && kind == S("snippetfile") && !full.empty()) {
        short path = 0;
        char name[MAX_PATH_CHARS] = "";
        if (path_frompathname(full.c_str(), &path, name) == 0 && path)
            *surface = snippet_getimage(name, path);
    }
    // A new reference is handed out, so the caller can release its surface while the owner keeps
    // the icon until singlemod_free.
    if (!*surface && x->icon)
        *surface = jgraphics_surface_reference(x->icon);
}

void singlemod_getname(owner *, t_object *browser, long row, t_symbol *filename, t_symbol **name)
{
    *name = categoryowner_rowpathname(browser, row, filename);
}

// Stands in for messages that need no work here, so that the class still has a method under those
// names.
void singlemod_nothing(owner *) {}

void singlemod_free(owner *x)
{
    if (x->icon)
        jgraphics_surface_destroy(x->icon);
    delete x->foldertable;
    delete x->foldernames;
}

// The position of the first item with this command, or -1. Null entries are stepped over but still
// count, so the result is valid for an insert.
long toolbar_index(const t_jtoolbar *bar, t_symbol *command)
{
    for (size_t i = 0; i < bar->items->size(); ++i)
        if ((*bar->items)[i] && (*bar->items)[i]->name == command)
            return static_cast<long>(i);
    return -1;
}

bool has_folder(short folder, const char *name)
{
    short sub = 0;
    return folder && path_getpath(folder, name, &sub) == 0 && sub;
}

}

extern "C" {

void singlemod_categoryowner_initclass(void)
{
    if (s_class)
        return;
    // Objects are made with the size of the struct and no constructors run, which is why the
    // containers are held by pointer.
    t_class *c = class_new("singlemod_categoryowner", fn_cast<method>(singlemod_categoryowner_new),
                           fn_cast<method>(singlemod_free), sizeof(owner), nullptr, 0);
    categoryowner_addmethods(c, {{"basequery", fn_cast<method>(singlemod_basequery)},
                                 {"baseresult", fn_cast<method>(singlemod_baseresult)},
                                 {"finalize", fn_cast<method>(singlemod_finalize)},
                                 {"filtertab", fn_cast<method>(singlemod_filtertab)},
                                 {"ouc_dictionary", fn_cast<method>(singlemod_ouc_dictionary)},
                                 {"query", fn_cast<method>(singlemod_query)},
                                 {"filter", fn_cast<method>(singlemod_filter)},
                                 {"makedetails", fn_cast<method>(singlemod_makedetails)},
                                 {"getdetailsimage", fn_cast<method>(singlemod_getdetailsimage)},
                                 {"getname", fn_cast<method>(singlemod_getname)},
                                 {"option_layout", fn_cast<method>(singlemod_nothing)},
                                 {"close", fn_cast<method>(singlemod_nothing)},
                                 {"animationended", fn_cast<method>(singlemod_nothing)}});
    // Attributes read the struct directly by offset, so each type given here has to match its
    // field: long, char or symbol.
    categoryowner_addattr(c, "rowheight", _sym_long, offsetof(owner, rowheight));
    categoryowner_addattr(c, "detailsheight", _sym_long, offsetof(owner, detailsheight));
    categoryowner_addattr(c, "detailsimage", _sym_char, offsetof(owner, detailsimage));
    for (auto [name, offset] : {std::pair{"label", offsetof(owner, label)},
                                {"description", offsetof(owner, description)},
                                {"omnistring", offsetof(owner, omnistring)}, {"kind", offsetof(owner, kind)},
                                {"rolename", offsetof(owner, rolename)}, {"prefix", offsetof(owner, prefix)}})
        categoryowner_addattr(c, name, _sym_symbol, offset);
    categoryowner_addattr(c, "multiselect", _sym_char, offsetof(owner, multiselect));
    class_register(_sym_nobox, c);
    s_class = c;
}

t_object *singlemod_categoryowner_new(t_symbol *command, t_symbol *classnamespace)
{
    if (!s_class || !command || !*command->s_name)
        return nullptr;
    auto *x = static_cast<owner *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Fields not assigned here, such as basedone and foldercount, rely on object_alloc returning
    // zeroed memory.
    x->rowheight = 22;
    x->detailsheight = 100;
    x->detailsimage = 1;
    x->label = x->description = x->package = command;
    x->omnistring = S("kind:clipping kind:snippet");
    x->kind = S("clipping");
    x->rolename = S("object");
    t_symbol *prefix = categoryowner_moduleprefix(command, nullptr);
    x->prefix = prefix ? prefix : S("");
    x->classnamespace = classnamespace ? classnamespace : S("");
    x->selcategory = gensym_tr("All");
    x->selsubcategory = S("");
    x->foldertable = new std::set<std::string>;
    x->foldernames = new std::vector<t_symbol *>;
    if (const short folder = package_folder(command))
        x->icon = jgraphics_image_surface_create_referenced("icon.png", folder);
    return &x->ob;
}

void singlemod_categoryowner_startup(void)
{
    // The class has to exist first, because singlemod_categoryowner_new returns null without it.
    singlemod_categoryowner_initclass();
    t_dictionary *registry = packages_registry();
    long n = 0;
    t_symbol **names = nullptr;
    if (!registry || dictionary_getkeys_ordered(registry, &n, &names) != ERR_NONE)
        return;
    for (long i = 0; i < n; ++i) {
        t_symbol *package = names[i];
        if (package == S("Zov for Dova"))
            continue;
        const short folder = package_folder(package);
        // One of the two folders is enough; a package with neither gets no category and no button.
        if (!has_folder(folder, "clippings") && !has_folder(folder, "snippets"))
            continue;
        categoryowner_addcreator(package, singlemod_categoryowner_new);
        patcherview_detail::patcherview_addcommand_dynamic(
            fn_cast<method>(patcherview_detail::patcherview_browser),
            fn_cast<method>(patcherview_detail::patcherview_browser_unlocked_enable), package);
        // An empty symbol makes singlemod_categoryowner_maketoolbaritem derive the icon file from
        // the package name.
        t_symbol *icon = S("");
        if (t_dictionary *info = packages_getpackageinfo(package))
            if (dictionary_getsym(info, S("toolbar_icon"), &icon) != ERR_NONE || !icon)
                icon = S("");
        singlemod_categoryowner_maketoolbaritem(package, icon);
    }
    // The key array has to be given back, so the loop above skips packages with continue and does
    // not return early.
    dictionary_freekeys(registry, n, names);
}

void singlemod_categoryowner_maketoolbaritem(t_symbol *package, t_symbol *iconfile)
{
    if (!package)
        return;
    std::string icon = iconfile && *iconfile->s_name ? iconfile->s_name : "";
    if (icon.empty()) {
        // The default file for a package "Drum Tools" is "Drum_Tools_toolbar.svg". The name is cut
        // to 499 characters before the suffix is added.
        icon = std::string(package->s_name).substr(0, 499);
        for (char &c : icon)
            if (c == ' ')
                c = '_';
        icon += "_toolbar.svg";
    }
    char file[MAX_PATH_CHARS];
    short path = 0;
    uint32_t type = 0;
    // The search gets a writable copy, so the symbol made afterwards still holds the name as it
    // was asked for.
    std::snprintf(file, sizeof file, "%s", icon.c_str());
    t_symbol *found = locatefile_extended(file, &path, &type, nullptr, 0) == 0 ? S(icon.c_str()) : nullptr;
    // An existing command is kept, which lets this run again for the same package. If the icon
    // file was not found, the command is made with a null icon.
    if (!jcommand_lookup(package))
        jcommand_new(package, package, S("owner"), nullptr, S(""), S(""), S(""), S(""), 4160, 0, found, nullptr,
                     package, nullptr, S(""), S("parchment"), nullptr, 0, nullptr);
    t_jtoolbar *bar = jtoolbar_lookup(S("left_patcher"));
    if (!bar || toolbar_index(bar, package) >= 0)
        return;
    // The button goes in front of the "*" item if the toolbar has one, otherwise at the end.
    const long before = toolbar_index(bar, S("*"));
    if (before >= 0)
        jtoolbar_insertcommand(bar, package, before);
    else
        jtoolbar_appendcommand(bar, package);
    for (const char *group : {"default_excluded", "pexopatcher_hidden", "tarneditor_hidden", "readonlypatcher_hidden"})
        if (!jcommandgroup_contains(S(group), package))
            jcommandgroup_append(S(group), package);
}

}
