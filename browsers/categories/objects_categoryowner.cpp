// The objects category owner: the packages and tags of the object rows as
// tree items, the listing of class names limited by the selected item, the
// search and the math operators switch, details from the class's reference
// digest and a context menu that opens help or makes the object.
#include "browsers/categories/objects_categoryowner.h"

#include "app/prefs/simple_prefs.h"
#include "browsers/categories/categoryowner_helpers.h"
#include "browsers/categories/categoryowner_tree.h"
#include "browsers/search/searchterm.h"
#include "core/object/messages/dispatch.h"
#include "database/help_open.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/refpage.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// One package with the tags of its objects. The set merges tags repeated across many rows, and its
// order gives the subtab numbers from 1 up.
struct package_record {
    t_symbol *package;
    std::set<std::string> tags; // sorted by name
};

// Allocated by object_alloc without C++ constructors, hence the vector behind a pointer. The owner
// frees the tree, the two option boxes, the tabs and the vector; the browser is only borrowed.
struct t_objects_categoryowner {
    t_object ob;
    long rowheight;
    long detailsheight;
    t_symbol *label, *description, *omnistring, *kind, *rolename;
    // Nonzero lists the math operators too. It is changed by the checkbox through objects_notify
    // or from outside as an attribute.
    char operators;
    char multiselect;
    t_symbol *cmd, *classnamespace;
    t_dictionary *recentdrags;
    t_object *browser;
    t_object *checkbox, *checklabel;
    t_object *tree;
    t_symbol *selcategory, *selsubcategory;
    t_dictionary *tabs;
    // Index i belongs to base step i + 1 and to tab i + 2, so the order must not change between
    // the pass and the later lookups.
    std::vector<package_record> *packages; // in the order the base pass found them
    // Set only by objects_finalize. It stays 0 while a pass is filling packages, so package_at
    // hides half-built records.
    long packagecount;
    char basedone;
    // The class whose details were shown last; objects_help and objects_ref act on it.
    t_symbol *detailsclass;
};

using owner = t_objects_categoryowner;

// Null until objects_categoryowner_initclass has run, and objects_categoryowner_new returns null
// as long as it is.
t_class *s_class = nullptr;
// Shared by all owners of this class, so opened items outlast a single owner.
categoryowner_openstate s_opentab;
// The packages of the base pass in progress.
std::vector<t_symbol *> s_gathered;

// The outer parentheses are needed: the text is joined to other conditions with AND, which binds
// tighter than the OR inside.
constexpr const char *k_objectrows =
    "( ( _kind = 'object' AND ( _type IS NULL OR _type = 'iLaX' ) ) OR _kind = 'fakeobject')";

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Takes the owner back to the state before a base pass. The tabs pointer and basedone are reset
// together, so a null tabs lets objects_finalize store a new dictionary without freeing an old
// one.
void drop_packages(owner *x)
{
    x->packages->clear();
    x->packagecount = 0;
    if (x->tabs)
        object_free(x->tabs);
    x->tabs = nullptr;
    x->basedone = 0;
}

// ---- base pass

void *objects_basequery(owner *x, long step, categoryowner_statement *st)
{
    // Step 0 asks for the packages and each later step for the tags of one of them. With two
    // packages, steps 1 and 2 read s_gathered[0] and [1], and step 3 returns null to end the pass.
    if (x->basedone)
        return nullptr;
    st->values.clear();
    if (step == 0) {
        // Drops names left by a pass that did not complete, which would otherwise shift the step
        // numbers.
        s_gathered.clear();
        // Grouping by the lowered name yields one row for package names that differ only in case.
        st->sql = std::string("SELECT DISTINCT _package FROM _things WHERE _status = '' AND ( ") + k_objectrows +
                  ") GROUP BY LOWER(_package)";
        return st;
    }
    if (step > static_cast<long>(s_gathered.size()))
        return nullptr;
    // The package name is bound as a value, so quotes in it cannot break the statement.
    st->sql = std::string("SELECT _tags FROM _things WHERE _status = '' AND ") + k_objectrows + " AND _package = ?";
    st->values = {s_gathered[static_cast<size_t>(step - 1)]->s_name};
    return st;
}

// Handles rows of both kinds of step: at step 0 the field is a package name, afterwards it is a
// comma-separated tag list.
void objects_baseresult(owner *x, long step, long, long count, char **fields)
{
    const char *text = count > 0 && fields[0] ? fields[0] : "";
    if (step == 0) {
        // Rows without a package and the one named "testpackage" get no record, and so no tag
        // query either.
        if (*text && std::strcmp(text, "testpackage"))
            s_gathered.push_back(S(text));
        return;
    }
    // The first tag row creates the records for all packages at once. This keeps index step - 1
    // the same in packages and s_gathered, even if some packages return no rows.
    if (x->packages->empty())
        for (t_symbol *p : s_gathered)
            x->packages->push_back({p, {}});
    const size_t i = static_cast<size_t>(step - 1);
    if (i >= x->packages->size())
        return;
    package_record &r = (*x->packages)[i];
    // The names come back already cleaned and capitalized, so "filter" and "Filter" from two rows
    // end up as one tag.
    for (const std::string &tag : objects_categoryowner_tagnames(text, r.package->s_name))
        r.tags.insert(tag);
}

// Builds the tabs from the records once the pass is complete, or drops them if done is 0. A call
// after success returns at once, which keeps the finished tabs.
long objects_finalize(owner *x, long done)
{
    if (!done) {
        drop_packages(x);
        return 0;
    }
    if (x->basedone)
        return 0;
    // Packages without object tags still get their records.
    if (x->packages->empty())
        for (t_symbol *p : s_gathered)
            x->packages->push_back({p, {}});
    std::vector<t_dictionary *> tabs;
    for (const package_record &r : *x->packages) {
        const std::vector<std::string> tags(r.tags.begin(), r.tags.end());
        tabs.push_back(categoryowner_treetab(r.package, &tags));
    }
    x->tabs = categoryowner_treetabs(tabs);
    x->packagecount = static_cast<long>(x->packages->size());
    // The list has served its purpose once the records exist; clearing it also keeps it from
    // leaking into another owner's pass.
    s_gathered.clear();
    x->basedone = 1;
    return 0;
}

// ---- tabs and tree

void objects_filtertab(owner *x, t_dictionary **tabs)
{
    *tabs = x->tabs ? dictionary_clone(x->tabs) : nullptr;
}

// Tabs 0 and 1 are the fixed items, so tab 2 is record 0 and, with three packages, tab 4 is the
// last valid one. The pointer holds only until packages changes.
const package_record *package_at(owner *x, long tab)
{
    const long i = tab - 2;
    return i >= 0 && i < x->packagecount ? &(*x->packages)[static_cast<size_t>(i)] : nullptr;
}

// Describes a tab as a filter: the number as "label" for the fixed tabs, category and subcategory
// for a package. A tab out of range gives an empty dictionary, not null.
void objects_ouc_dictionary(owner *x, long tab, long subtab, t_dictionary **filter)
{
    t_dictionary *d = dictionary_new();
    if (tab == 0 || tab == 1) {
        dictionary_appendlong(d, S("label"), tab);
    } else if (const package_record *p = package_at(x, tab)) {
        dictionary_appendsym(d, S("category"), p->package);
        t_symbol *sub = gensym_tr("All");
        // Subtab 0 means the whole package and stays at "All". With the tags "Data" and "Math",
        // subtab 1 gives "Data" and subtab 2 gives "Math".
        if (subtab > 0 && subtab <= static_cast<long>(p->tags.size())) {
            auto it = p->tags.begin();
            std::advance(it, subtab - 1);
            sub = S(it->c_str());
        }
        dictionary_appendsym(d, S("subcategory"), sub);
    }
    *filter = d;
}

void objects_submenucount(owner *x, long tab, long *count)
{
    const package_record *p = package_at(x, tab);
    *count = p ? static_cast<long>(p->tags.size()) : 0;
}

// Keeps the browser for calls that arrive without one and lets the helper store the tree in the
// owner, where objects_close frees it.
void objects_filtertab_layout(owner *x, t_object *browser, t_object *patcher, t_object *, t_rect *rect)
{
    x->browser = browser;
    categoryowner_dtquery_layout(&x->ob, patcher, rect, &x->tree);
}

// ---- listing

void *objects_query(owner *x, t_symbol *text, t_dictionary *, categoryowner_statement *st)
{
    // Read by objects_filter for the rows of this query, so it has to be fetched before they
    // arrive.
    x->recentdrags = categoryowner_getrecentdrags(x->cmd, x->classnamespace);
    categoryowner_statement name, package, tag;
    if (text && *text->s_name) {
        const std::string word = escape_forlike(text->s_name);
        // A short text only matches at the start of a name or after a dot.
        name.sql = " AND (_name LIKE ? ESCAPE '\\' OR _name LIKE ? ESCAPE '\\')";
        // "cy" searches for "cy%" and "%.cy%"; "cyc" searches for "cyc%" and "%cyc%", so from
        // three characters on the text may also stand inside a name.
        name.values = {word + "%", (word.size() > 2 ? "%" : "%.") + word + "%"};
    }
    // The helper receives the selection by address and may change it, and objects_filter later
    // reads the same fields.
    categoryowner_dtquery_queryconditions_tags(x, x->tree, &x->selcategory, &x->selsubcategory, &package, &tag);
    st->sql = std::string("SELECT DISTINCT _name FROM _things WHERE _status = '' AND ") + k_objectrows;
    st->values.clear();
    // The placeholders are filled by position, so SQL and values are appended in one loop to keep
    // them in the same order.
    for (const categoryowner_statement *piece : {&package, &name, &tag}) {
        st->sql += piece->sql;
        st->values.insert(st->values.end(), piece->values.begin(), piece->values.end());
    }
    // The four patterns test the start of the tag list and the place right after a comma.
    // "Data,Math" is left out, while "Polar Math" stays, because its "Math" follows a space.
    if (!x->operators)
        st->sql += " AND _tags NOT LIKE 'Operator%' AND _tags NOT LIKE 'Math%' AND _tags NOT LIKE '%,Operator%' AND "
                   "_tags NOT LIKE '%,Math%'";
    st->sql += " ORDER BY _name";
    return st;
}

void objects_filter(owner *x, long, long count, char **fields, t_dictionary *, char *displayname, char *skip,
                    t_dictionary **, t_symbol **kind)
{
    const char *name = count > 0 && fields[0] ? fields[0] : "";
    // The SQL knows nothing of recent drags, so under "Recent" each name is checked here, and all
    // are skipped when there is no drag list. Interned symbols make the pointer comparison valid.
    if (x->selcategory == gensym_tr("Recent") && !(x->recentdrags && dictionary_hasentry(x->recentdrags, S(name)))) {
        *skip = 1;
        return;
    }
    std::snprintf(displayname, k_categoryowner_displayname_max, "%s", name);
    *kind = S("object");
}

// ---- details and menus

void objects_makedetails(owner *x, t_dictionary *result, char **text, char *mustfree)
{
    *mustfree = 0;
    *text = nullptr;
    // Without a usable file name the text stays null and detailsclass keeps its former value.
    t_symbol *name = nullptr;
    if (!result || dictionary_getsym(result, S("filename"), &name) != ERR_NONE || !name)
        return;
    x->detailsclass = name;
    // Stands in when the class has no reference info; a digest missing from that info leaves it as
    // it is.
    const char *digest = "";
    if (t_dictionary *info = object_refpage_get_class_info_fromclassname_ex(_sym_box, name))
        dictionary_getstring(info, S("digest"), &digest);
    *text = const_cast<char *>(categoryowner_makemoduledetails(name->s_name, digest));
}

// Fetches the name the list shows for a row, from the given browser or else the remembered one.
// The result is null if the row has no result or no display name.
t_symbol *row_name(owner *x, t_object *browser, long row)
{
    t_dictionary *result = categoryowner_rowresult(browser ? browser : x->browser, row);
    t_symbol *name = nullptr;
    if (result)
        dictionary_getsym(result, S("displayname"), &name);
    return name;
}

// Fills an array allocated with sysmem_newptr and hands it over without keeping a pointer. The
// order of the entries fixes the item numbers 1 to 3 in objects_contextmenu.
void objects_getcontextmenu(owner *x, t_object *browser, long row, long *count, t_symbol ***items)
{
    t_symbol *name = row_name(x, browser, row);
    const char *n = name ? name->s_name : "";
    // strchr also finds the terminating zero, so an empty name would count as a vowel without the
    // second test. "adsr" gives "Make an adsr", "metro" gives "Make a metro".
    const bool vowel = std::strchr("AEIOUaeiou", n[0]) && n[0];
    const char *formats[] = {"Open Help for %s", "Open Reference for %s", vowel ? "Make an %s" : "Make a %s"};
    *items = static_cast<t_symbol **>(sysmem_newptr(3 * sizeof(t_symbol *)));
    for (int i = 0; i < 3; ++i) {
        char text[1024];
        // The whole sentence is translated before the name goes in, so a translation can place the
        // name freely but has to keep exactly one %s.
        std::snprintf(text, sizeof text, gensym_tr(formats[i])->s_name, n);
        (*items)[i] = S(text);
    }
    *count = 3;
}

void objects_contextmenu(owner *x, t_object *browser, long row, long item)
{
    t_symbol *name = row_name(x, browser, row);
    // The menu is built even for a row without a name, so the choice has to be ignored here.
    if (!name || !*name->s_name)
        return;
    // Items count from 1. Item 3 sends the browser the message for a double click on the row, so
    // making the object takes the same path as a double click.
    if (item == 1)
        classname_openhelp(name->s_name);
    else if (item == 2)
        classname_openrefpage(name->s_name);
    else if (item == 3 && (browser || x->browser))
        object_method(browser ? browser : x->browser, S("results_itemdblclick"), reinterpret_cast<void *>(row));
}

// Does nothing until objects_makedetails has shown a class.
void objects_help(owner *x)
{
    if (x->detailsclass)
        classname_openhelp(x->detailsclass->s_name);
}

void objects_ref(owner *x)
{
    if (x->detailsclass)
        classname_openrefpage(x->detailsclass->s_name);
}

// ---- options

void place(t_object *box, double x, double y, double w, double h)
{
    const double r[4] = {x, y, w, h};
    object_attr_setdouble_array(box, S("patching_rect"), 4, r);
}

// Makes the checkbox and its label on the first call with a patcher and only moves them on later
// calls. After objects_close the pointers are null, so the next layout makes them again.
void objects_option_layout(owner *x, t_object *browser, t_object *patcher, t_object *, t_rect *rect)
{
    x->browser = browser;
    if (!x->checkbox && patcher) {
        x->checkbox = newobject_sprintf(patcher, "@zovclass radiogroup @itemtype 1 @size 1 @bgcolor 0 0 0 0 "
                                                 "@patching_rect %.2f %.2f 24 24",
                                        rect->x + 5, rect->y + 2);
        if (x->checkbox) {
            jcolor_linkcolor(x->checkbox, S("toolbar_enabled_off"), S("activecolor"));
            // Attaching makes the owner a listener: the checkbox's "modified" message then arrives
            // in objects_notify.
            object_attach_byptr(x, x->checkbox);
        }
        t_symbol *font = preferences_getsystemfontname();
        x->checklabel = newobject_sprintf(patcher, "@zovclass comment @fontsize 11 @fontname \"%s\" @text %s",
                                          font ? font->s_name : "", quotestring(gensym_tr("Show Math Operators")->s_name));
        if (x->checklabel)
            jcolor_linkcolor(x->checklabel, S("toolbar_enabled_off"), S("textcolor"));
    }
    if (x->checkbox)
        place(x->checkbox, rect->x + 5, rect->y + 2, 24, 24);
    if (x->checklabel)
        place(x->checklabel, rect->x + 23, rect->y + 2, 115, 24);
    // Repeated at each layout, because operators may have changed as an attribute since the box
    // was last drawn.
    if (x->checkbox)
        object_method_long(x->checkbox, S("set"), x->operators, nullptr);
}

void objects_notify(owner *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // The test for a null sender matters before the first layout, when checkbox is null too and
    // the two would compare equal.
    if (sender && sender == x->checkbox && msg == S("modified")) {
        long ac = 0;
        t_atom *av = nullptr;
        object_getvalueof(x->checkbox, &ac, &av);
        // Takes the new state from the box's value; an empty value counts as off. The atoms were
        // allocated by object_getvalueof and are freed here.
        x->operators = ac > 0 && atom_getlong(av) != 0;
        if (av)
            sysmem_freeptr(av);
        // The switch is part of the SQL in objects_query, so the listing changes only when the
        // query runs again.
        if (x->browser)
            object_method(x->browser, S("sendquery"));
        return;
    }
    categoryowner_dtquery_notify(x->tree, sender, msg, data, x->browser, x->tabs, s_opentab, x->selcategory,
                                 x->selsubcategory);
}

void objects_animationended(owner *x, t_object *)
{
    if (x->tree)
        object_method(x->tree, S("ensureselecteditemisvisible"));
}

// Each pointer is cleared after its object is freed, so objects_free can call this again and a
// later layout sees that the boxes are gone.
void objects_close(owner *x)
{
    for (t_object **box : {&x->checkbox, &x->checklabel, &x->tree}) {
        if (*box)
            object_free(*box);
        *box = nullptr;
    }
}

void objects_free(owner *x)
{
    objects_close(x);
    if (x->tabs)
        object_free(x->tabs);
    delete x->packages;
}


}

// Splits a tag list into display names. With package "Foo", the list "Foo filters, data,Foo" gives
// "Filters" and "Data": the prefix is cut from the first, and the last becomes empty and is
// dropped.
std::vector<std::string> objects_categoryowner_tagnames(const char *tags, const char *package)
{
    std::vector<std::string> out;
    const size_t plen = package ? std::strlen(package) : 0;
    for (const char *p = tags ? tags : ""; *p;) {
        const char *end = std::strchr(p, ',');
        std::string tag(p, end ? static_cast<size_t>(end - p) : std::strlen(p));
        // Names are cut to 255 bytes before the package prefix is removed, so the prefix counts
        // toward the limit.
        if (tag.size() > 255)
            tag.resize(255);
        p = end ? end + 1 : p + std::strlen(p);
        // Skips blanks after a comma, so that the next tag starts with its first letter and the
        // prefix test below can match.
        while (*p == ' ' || *p == '\t')
            ++p;
        if (plen && !tag.compare(0, plen, package)) {
            tag.erase(0, plen);
            // If nothing but spaces follows the prefix, the whole rest is erased and the tag is
            // dropped below.
            tag.erase(0, tag.find_first_not_of(' ') == std::string::npos ? tag.size() : tag.find_first_not_of(' '));
        }
        if (tag.empty())
            continue;
        // The cast to unsigned char is required, since toupper is undefined for negative values
        // and char may be signed.
        tag[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(tag[0])));
        out.push_back(tag);
    }
    return out;
}

extern "C" {

// Runs its body once. Methods and attributes are added before class_register, and s_class is set
// only afterwards, so objects_categoryowner_new cannot use a half-built class.
void objects_categoryowner_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("objects_categoryowner", fn_cast<method>(objects_categoryowner_new),
                           fn_cast<method>(objects_free), sizeof(owner), nullptr, 0);
    // Each string is the message that reaches the method. The casts hide the parameter lists from
    // the compiler, so a changed signature has to be matched by the callers.
    categoryowner_addmethods(c, {
        {"basequery", fn_cast<method>(objects_basequery)},
        {"baseresult", fn_cast<method>(objects_baseresult)},
        {"finalize", fn_cast<method>(objects_finalize)},
        {"filtertab", fn_cast<method>(objects_filtertab)},
        {"filtertab_layout", fn_cast<method>(objects_filtertab_layout)},
        {"ouc_dictionary", fn_cast<method>(objects_ouc_dictionary)},
        {"submenucount", fn_cast<method>(objects_submenucount)},
        {"query", fn_cast<method>(objects_query)},
        {"filter", fn_cast<method>(objects_filter)},
        {"makedetails", fn_cast<method>(objects_makedetails)},
        {"option_layout", fn_cast<method>(objects_option_layout)},
        {"getcontextmenu", fn_cast<method>(objects_getcontextmenu)},
        {"contextmenu", fn_cast<method>(objects_contextmenu)},
        {"help", fn_cast<method>(objects_help)},
        {"ref", fn_cast<method>(objects_ref)},
        {"animationended", fn_cast<method>(objects_animationended)},
        {"notify", fn_cast<method>(objects_notify)},
        {"close", fn_cast<method>(objects_close)},
                                });
    categoryowner_addattr(c, "rowheight", _sym_long, offsetof(owner, rowheight));
    categoryowner_addattr(c, "detailsheight", _sym_long, offsetof(owner, detailsheight));
    categoryowner_addattr(c, "label", _sym_symbol, offsetof(owner, label));
    categoryowner_addattr(c, "description", _sym_symbol, offsetof(owner, description));
    categoryowner_addattr(c, "omnistring", _sym_symbol, offsetof(owner, omnistring));
    categoryowner_addattr(c, "kind", _sym_symbol, offsetof(owner, kind));
    categoryowner_addattr(c, "rolename", _sym_symbol, offsetof(owner, rolename));
    categoryowner_addattr(c, "operators", _sym_char, offsetof(owner, operators));
    t_atom a;
    atom_setsym(&a, gensym_tr("Show Math Operators"));
    // Gives the attribute the same translated text as the label beside the checkbox in
    // objects_option_layout.
    class_attr_addattr_atoms(c, S("operators"), "label", _sym_symbol, 0, 1, &a);
    categoryowner_addattr(c, "multiselect", _sym_char, offsetof(owner, multiselect));
    class_register(_sym_nobox, c);
    s_class = c;
    categoryowner_addcreator(S("browser_objects"), objects_categoryowner_new);
}

t_object *objects_categoryowner_new(t_symbol *command, t_symbol *classnamespace)
{
    if (!s_class)
        return nullptr;
    // operators, basedone and the object pointers are not set below but are read before any write,
    // so the code counts on zeroed memory here; the math operators thus start hidden.
    auto *x = static_cast<owner *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->rowheight = 22;
    x->detailsheight = 60;
    x->label = gensym_tr("Objects");
    x->description = gensym_tr("objects");
    x->omnistring = S("kind:object factory:true");
    x->kind = S("object");
    x->rolename = S("object");
    x->cmd = command;
    x->classnamespace = classnamespace ? classnamespace : S("");
    // Set through gensym_tr because objects_filter compares the selection with translated symbols
    // by pointer.
    x->selcategory = gensym_tr("All");
    x->selsubcategory = S("");
    x->packages = new std::vector<package_record>;
    return &x->ob;
}

}
