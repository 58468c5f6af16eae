// The plug-in owner and the two query owners of the code-generator
// patchers.
#include "browsers/categories/plugin_categoryowner.h"

#include "browsers/categories/categoryowner_helpers.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Supplies the SQL, the filter tabs and the row handling for browser categories that list plug-ins
// or files of one kind. An owner first answers a base query, whose rows are gathered by baseresult
// and closed off by finalize; what was gathered becomes the tabs. A chosen tab is turned into a
// filter dictionary, the main query is built, and filter then drops or completes its rows one by
// one. The two query owners share one set of functions and differ in a row of a table, picked by
// index at registration and by command at creation.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// ---- plug-ins

struct t_plugin_categoryowner {
    t_object ob;
    long rowheight, detailsheight;
    t_symbol *label, *description, *omnistring, *prefix, *kind;
    char multiselect, filterdisplayname;
    t_symbol *cmd, *classnamespace;
    t_dictionary *recentdrags;
    std::map<std::string, t_symbol *> *typetable; // description to type, sorted
    // The keys of typetable as symbols, in the map's sorted order. Tab n, from 2 up, stands for
    // entry n - 2.
    std::vector<t_symbol *> *typenames;
    long typecount;
    // Set by finalize once the descriptions are complete; while it is set, the base query is not
    // run again.
    char basedone;
};

t_class *s_plugin = nullptr;

// Gives a statement for step 0 and null for later steps, which ends the base query after one
// statement. It also gives null when the descriptions are already at hand.
void *plugin_basequery(t_plugin_categoryowner *x, long step, categoryowner_statement *st)
{
    if (step != 0 || x->basedone)
        return nullptr;
    // baseresult picks fields by position, 2 for the type and 3 for its description, so the column
    // order must stay as it is.
    st->sql = "SELECT _filename, _kind, _type, _typedesc FROM _things WHERE (_kind IS 'audioplugin' OR _kind IS "
              "'zovfordova') AND _status = '' ";
    st->values.clear();
    return st;
}

void plugin_baseresult(t_plugin_categoryowner *x, long, long, long count, char **fields)
{
    // Rows without a description are passed over. emplace keeps the first type found for a
    // description, so many plug-ins of one type still make one tab.
    if (count >= 4 && fields[3])
        x->typetable->emplace(fields[3], S(fields[2] ? fields[2] : ""));
}

// A nonzero done turns the gathered descriptions into the tab names. Zero throws them away and
// clears basedone, so that the next base query starts afresh.
long plugin_finalize(t_plugin_categoryowner *x, long done)
{
    x->typenames->clear();
    if (done) {
        for (const auto &[description, type] : *x->typetable)
            x->typenames->push_back(S(description.c_str()));
    } else {
        x->typetable->clear();
    }
    x->typecount = static_cast<long>(x->typenames->size());
    x->basedone = done ? 1 : 0;
    return 0;
}

// Relies on finalize having filled typenames and typecount; before that it passes a count of 0.
void plugin_filtertab(t_plugin_categoryowner *x, t_dictionary **tabs)
{
    categoryowner_filtertab_symbolarray(x, x->typecount, x->typenames->data(), tabs);
}

void plugin_ouc_dictionary(t_plugin_categoryowner *x, long tab, long, t_dictionary **filter)
{
    *filter = dictionary_new();
    // The first two tabs are not types and are passed on by number under "label". Tab 3, for
    // example, becomes the category typenames[1]; a tab beyond the last name leaves the dictionary
    // empty.
    if (tab == 0 || tab == 1)
        dictionary_appendlong(*filter, S("label"), tab);
    else if (tab - 2 < x->typecount)
        dictionary_appendsym(*filter, S("category"), (*x->typenames)[static_cast<size_t>(tab - 2)]);
}

// Returns the empty symbol instead of null when there is no category, so callers can read s_name
// directly.
t_symbol *filter_category(t_dictionary *filter)
{
    t_symbol *category = nullptr;
    if (!filter || dictionary_getsym(filter, S("category"), &category) != ERR_NONE || !category)
        return S("");
    return category;
}

// True for the filter of tab 1, whose label is 1. Tab 0 stores label 0 and the type tabs store no
// label, so both give false.
bool recent_tab(t_dictionary *filter)
{
    t_atom_long label = 0;
    return filter && dictionary_getlong(filter, S("label"), &label) == ERR_NONE && label;
}

void *plugin_query(t_plugin_categoryowner *x, t_symbol *text, t_dictionary *filter, categoryowner_statement *st)
{
    // Fetched again for each query, so that plugin_filter tests the rows against the current
    // entries.
    x->recentdrags = categoryowner_getrecentdrags(x->cmd, x->classnamespace);
    st->sql = "SELECT _name, _path, _kind, _typedesc, _filename FROM _things WHERE (_kind IS 'audioplugin' OR _kind "
              "IS 'zovfordova')";
    st->values.clear();
    categoryowner_addnamecondition(st, "_filename", text ? text->s_name : "");
    if (t_symbol *category = filter_category(filter); *category->s_name) {
        st->sql += " AND _typedesc = ?";
        // Values are matched to the question marks by position, so this push must come after the
        // name condition, just as its text does in the statement.
        st->values.push_back(category->s_name);
    }
    st->sql += " AND _status = '' ORDER BY _name";
    return st;
}

void plugin_filter(t_plugin_categoryowner *x, long, long count, char **fields, t_dictionary *filter,
                   char *displayname, char *skip, t_dictionary **metadata, t_symbol **kind)
{
    // A field that is null or beyond count reads as an empty string, so the uses below need no
    // tests.
    auto field = [&](long i) { return i < count && fields[i] ? fields[i] : ""; };
    const char *name = field(0);
    // On the recent tab a plug-in stays if its name is an entry of recentdrags. With no such
    // dictionary, all rows are skipped.
    if (recent_tab(filter) && !(x->recentdrags && dictionary_hasentry(x->recentdrags, S(name)))) {
        *skip = 1;
        return;
    }
    std::snprintf(displayname, k_categoryowner_displayname_max, "%s", name);
    // The plug-in information folders name the plug-in, not a file.
    const std::string path = field(1);
    const bool information = path == "ORV_VST:/" || path == "ORV_VST3:/" || path == "ORV_AU:/";
    // The path "ORV_VST:/" with the name "Echo" gives "ORV_VST:/Echo", while "C:/plugs" with the
    // file "echo.dll" gives "C:/plugs/echo.dll": a slash is added only where the path does not end
    // in one.
    std::string full = path + (!path.empty() && path.back() == '/' ? "" : "/") + (information ? name : field(4));
    if (full.size() > 2047)
        full.resize(2047);
    // The row's file name is replaced in place: the model reads field 0
    // after the filter. The fields are the model's own texts.
    static std::string s_filename;
    // The string is static so that the pointer put in fields[0] outlives this call. It holds until
    // the next call, from whichever owner, so the text has to be read or copied before then.
    s_filename = full;
    fields[0] = s_filename.data();
    *kind = S(field(2));
    *metadata = dictionary_new();
    // plugin_makedetails reads this entry back to show the type under the plug-in's name.
    dictionary_appendsym(*metadata, S("category"), S(field(3)));
}

// Builds the details from the result's display name and the category left by plugin_filter;
// whichever is missing becomes an empty text. mustfree is 0, so the caller must not free the text.
void plugin_makedetails(t_plugin_categoryowner *, t_dictionary *result, char **text, char *mustfree)
{
    t_symbol *name = nullptr, *category = nullptr;
    t_object *metadata = nullptr;
    dictionary_getsym(result, S("displayname"), &name);
    if (dictionary_getdictionary(result, S("metadata"), &metadata) == ERR_NONE && metadata)
        dictionary_getsym(reinterpret_cast<t_dictionary *>(metadata), S("category"), &category);
    *text = const_cast<char *>(categoryowner_makedetails(name ? name->s_name : "", category ? category->s_name : "", ""));
    *mustfree = 0;
}

void plugin_free(t_plugin_categoryowner *x)
{
    delete x->typetable;
    delete x->typenames;
}

// ---- query owners

struct t_query_categoryowner {
    t_object ob;
    long rowheight, detailsheight;
    // querykind is the value bound to _kind in both statements and also the kind given to each row
    // that is kept.
    t_symbol *label, *description, *querykind, *omnistring, *prefix, *kind;
    char multiselect;
    t_symbol *cmd, *classnamespace;
    // The tabs are drawn from labels, while the chosen tab's filter is made from keys, so the two
    // lists have to correspond.
    linklist *keys, *labels;
    // Made at the first base result and kept until finalize is called with 0 or the owner is
    // freed.
    hashtab *seen;
    t_dictionary *recentdrags;
    char basedone;
};

// What sets one query owner apart from the other. A row's index in k_querykinds is also its index
// in s_query and the argument of register_query.
struct query_kind {
    const char *classname, *command, *label, *description, *querykind;
};

const query_kind k_querykinds[] = {
    {"tarndsp_categoryowner", "browsetarndsp", "Tarn DSP", "Tarn DSP Files", "tarndsp"},
    {"tarnvdr_categoryowner", "browsetarnvdr", "Tarn Vidra", "Tarn Vidra Files", "tarnvdr"},
};
t_class *s_query[2] = {nullptr, nullptr};

linklist *symbol_list()
{
    linklist *l = linklist_new();
    linklist_flags(l, CONTAINER_FLAG_DATA);
    return l;
}

// Follows the same step rule as plugin_basequery. Of the columns, query_baseresult uses the first
// and the third, the file name and the package.
void *query_basequery(t_query_categoryowner *x, long step, categoryowner_statement *st)
{
    if (step != 0 || x->basedone)
        return nullptr;
    st->sql = "SELECT _filename, _path, _package FROM _things WHERE _status IS '' AND _kind IS ?";
    st->values = {x->querykind->s_name};
    return st;
}

void query_baseresult(t_query_categoryowner *x, long, long, long count, char **fields)
{
    if (!x->seen) {
        x->seen = hashtab_new(0);
        hashtab_flags(x->seen, CONTAINER_FLAG_DATA);
    }
    // Hands the row to the shared walk with both lists and the table of what was seen. Missing
    // fields become the empty symbol rather than null.
    _membertest t = {x->keys, S(count > 0 && fields[0] ? fields[0] : ""), x->labels,
                     S(count > 2 && fields[2] ? fields[2] : ""), x->seen};
    categoryowner_membertest_walk(&t);
}

// Zero empties both lists and drops the seen table, so a new base query begins with nothing;
// otherwise what was gathered is kept for the tabs.
long query_finalize(t_query_categoryowner *x, long done)
{
    if (!done) {
        linklist_clear(x->keys);
        linklist_clear(x->labels);
        if (x->seen)
            object_free(x->seen);
        // Must be cleared after the free: query_baseresult makes a new table only when this is
        // null, and query_free would otherwise free it again.
        x->seen = nullptr;
    }
    x->basedone = done ? 1 : 0;
    return 0;
}

void query_filtertab(t_query_categoryowner *x, t_dictionary **tabs)
{
    categoryowner_filtertab_list(reinterpret_cast<t_object *>(x), x->labels, tabs);
}

void query_ouc_dictionary(t_query_categoryowner *x, long tab, long, t_dictionary **filter)
{
    *filter = categoryowner_ouc_fromlist(tab, x->keys);
}

// Ignores the tab's dictionary, because query_filter applies the tab to the rows afterwards. The
// kind is the first value, ahead of whatever the name condition adds.
void *query_query(t_query_categoryowner *x, t_symbol *text, t_dictionary *, categoryowner_statement *st)
{
    x->recentdrags = categoryowner_getrecentdrags(x->cmd, x->classnamespace);
    st->sql = "SELECT _filename, _name, _package FROM _things WHERE _status IS '' AND _kind IS ?";
    st->values = {x->querykind->s_name};
    categoryowner_addnamecondition(st, "_filename", text ? text->s_name : "");
    st->sql += " ORDER BY _name";
    return st;
}

void query_filter(t_query_categoryowner *x, long, long count, char **fields, t_dictionary *filter, char *displayname,
                  char *skip, t_dictionary **metadata, t_symbol **kind)
{
    auto field = [&](long i) { return i < count && fields[i] ? fields[i] : ""; };
    t_symbol *filename = S(field(0));
    // The tab's filter, the recent entries, the file name and the package decide together whether
    // the row stays. A skipped row returns before its other outputs are set.
    if (!categoryowner_tabkeeps(filter, x->recentdrags, filename, filename, S(field(2)))) {
        *skip = 1;
        return;
    }
    std::snprintf(displayname, k_categoryowner_displayname_max, "%s", field(1));
    *kind = x->querykind;
    *metadata = dictionary_new();
}

// Shows the file name alone; mustfree is 0, so the text is not the caller's to free.
void query_makedetails(t_query_categoryowner *, t_dictionary *result, char **text, char *mustfree)
{
    t_symbol *filename = nullptr;
    dictionary_getsym(result, S("filename"), &filename);
    *text = const_cast<char *>(categoryowner_makedetails(filename ? filename->s_name : "", nullptr, nullptr));
    *mustfree = 0;
}

void query_close(t_query_categoryowner *) {}

void query_free(t_query_categoryowner *x)
{
    object_free(x->keys);
    object_free(x->labels);
    if (x->seen)
        object_free(x->seen);
}

// Registers one of the two classes over the same functions and struct. A repeated call for the
// same index does nothing.
void register_query(long which)
{
    if (s_query[which])
        return;
    const query_kind &k = k_querykinds[which];
    t_class *c = class_new(k.classname, fn_cast<method>(query_categoryowner_new), fn_cast<method>(query_free),
                           sizeof(t_query_categoryowner), nullptr, 0);
    categoryowner_addmethods(c, {{"basequery", fn_cast<method>(query_basequery)},
                                 {"baseresult", fn_cast<method>(query_baseresult)},
                                 {"finalize", fn_cast<method>(query_finalize)},
                                 {"filtertab", fn_cast<method>(query_filtertab)},
                                 {"ouc_dictionary", fn_cast<method>(query_ouc_dictionary)},
                                 {"query", fn_cast<method>(query_query)},
                                 {"filter", fn_cast<method>(query_filter)},
                                 {"makedetails", fn_cast<method>(query_makedetails)},
                                 {"close", fn_cast<method>(query_close)}});
    using Q = t_query_categoryowner;
    categoryowner_addattr(c, "rowheight", _sym_long, offsetof(Q, rowheight));
    categoryowner_addattr(c, "detailsheight", _sym_long, offsetof(Q, detailsheight));
    for (auto [name, offset] : {std::pair{"label", offsetof(Q, label)}, {"description", offsetof(Q, description)},
                                {"querykind", offsetof(Q, querykind)}, {"omnistring", offsetof(Q, omnistring)},
                                {"prefix", offsetof(Q, prefix)}, {"kind", offsetof(Q, kind)},
                                {"cmd", offsetof(Q, cmd)}, {"classnamespace", offsetof(Q, classnamespace)}})
        categoryowner_addattr(c, name, _sym_symbol, offset);
    categoryowner_addattr(c, "multiselect", _sym_char, offsetof(Q, multiselect));
    // The defaults carry what differs between the two classes; query_categoryowner_new reads them
    // back into each new owner.
    categoryowner_setdefault(c, "label", k.label);
    categoryowner_setdefault(c, "description", k.description);
    categoryowner_setdefault(c, "querykind", k.querykind);
    class_register(_sym_nobox, c);
    s_query[which] = c;
    categoryowner_addcreator(S(k.command), query_categoryowner_new);
}

}

extern "C" {

// Makes one tab per name, in the order given. The first argument is not used, and a count of 0
// passes an empty set on.
void categoryowner_filtertab_symbolarray(void *, long count, t_symbol **names, t_dictionary **tabs)
{
    std::vector<t_dictionary *> named;
    for (long i = 0; i < count; ++i)
        named.push_back(categoryowner_treetab(names[i], nullptr));
    *tabs = categoryowner_treetabs(named);
}

void plugin_categoryowner_initclass(void)
{
    if (s_plugin)
        return;
    t_class *c = class_new("plugin_categoryowner", fn_cast<method>(plugin_categoryowner_new),
                           fn_cast<method>(plugin_free), sizeof(t_plugin_categoryowner), nullptr, 0);
    categoryowner_addmethods(c, {{"basequery", fn_cast<method>(plugin_basequery)},
                                 {"baseresult", fn_cast<method>(plugin_baseresult)},
                                 {"finalize", fn_cast<method>(plugin_finalize)},
                                 {"filtertab", fn_cast<method>(plugin_filtertab)},
                                 {"ouc_dictionary", fn_cast<method>(plugin_ouc_dictionary)},
                                 {"query", fn_cast<method>(plugin_query)},
                                 {"filter", fn_cast<method>(plugin_filter)},
                                 {"makedetails", fn_cast<method>(plugin_makedetails)}});
    using P = t_plugin_categoryowner;
    categoryowner_addattr(c, "rowheight", _sym_long, offsetof(P, rowheight));
    categoryowner_addattr(c, "detailsheight", _sym_long, offsetof(P, detailsheight));
    for (auto [name, offset] : {std::pair{"label", offsetof(P, label)}, {"description", offsetof(P, description)},
                                {"omnistring", offsetof(P, omnistring)}, {"prefix", offsetof(P, prefix)},
                                {"kind", offsetof(P, kind)}})
        categoryowner_addattr(c, name, _sym_symbol, offset);
    categoryowner_addattr(c, "multiselect", _sym_char, offsetof(P, multiselect));
    categoryowner_addattr(c, "filterdisplayname", _sym_char, offsetof(P, filterdisplayname));
    class_register(_sym_nobox, c);
    s_plugin = c;
    categoryowner_addcreator(S("browser_plugin"), plugin_categoryowner_new);
}

// Needs plugin_categoryowner_initclass to have run, and returns null otherwise. basedone is not
// assigned here, so it must come from object_alloc as zero for the first base query to run.
t_object *plugin_categoryowner_new(t_symbol *command, t_symbol *classnamespace)
{
    if (!s_plugin)
        return nullptr;
    auto *x = static_cast<t_plugin_categoryowner *>(object_alloc(s_plugin));
    if (!x)
        return nullptr;
    x->rowheight = 20;
    x->detailsheight = 40;
    x->label = gensym_tr("Plug-ins");
    x->description = gensym_tr("Plug-in files");
    x->omnistring = S("kind:audioplugin");
    x->prefix = x->kind = S("");
    x->filterdisplayname = 1;
    // Kept with the namespace because the two together pick the recent entries in plugin_query.
    x->cmd = command;
    x->classnamespace = classnamespace ? classnamespace : S("");
    // Both containers are made with new and deleted in plugin_free, as the owner is a plain struct
    // whose members run no destructors.
    x->typetable = new std::map<std::string, t_symbol *>;
    x->typenames = new std::vector<t_symbol *>;
    return &x->ob;
}

void tarndsp_categoryowner_initclass(void)
{
    // The index must match the class's row in k_querykinds, as must the 1 used below.
    register_query(0);
}

void tarnvdr_categoryowner_initclass(void)
{
    register_query(1);
}

// Both classes share this creator, so the command decides which one is made: "browsetarnvdr"
// matches row 1. A command that matches no row, or a class not yet registered, gives null.
t_object *query_categoryowner_new(t_symbol *command, t_symbol *classnamespace)
{
    for (long i = 0; i < 2; ++i) {
        const query_kind &k = k_querykinds[i];
        if (command != S(k.command) || !s_query[i])
            continue;
        auto *x = static_cast<t_query_categoryowner *>(object_alloc(s_query[i]));
        if (!x)
            return nullptr;
        x->rowheight = 22;
        x->detailsheight = 60;
        x->label = categoryowner_getdefault(&x->ob, "label");
        x->description = categoryowner_getdefault(&x->ob, "description");
        x->querykind = categoryowner_getdefault(&x->ob, "querykind");
        x->omnistring = nullptr;
        x->prefix = S("");
        x->kind = S("audiofile");
        x->multiselect = 1;
        x->cmd = command;
        x->classnamespace = classnamespace ? classnamespace : S("");
        // The lists exist from the start because filtertab and finalize use them without a test,
        // whereas the seen table waits for the first row.
        x->keys = symbol_list();
        x->labels = symbol_list();
        return &x->ob;
    }
    return nullptr;
}

}
