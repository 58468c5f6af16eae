// A database suite for category owners: rows put into the file database,
// a window that keeps what the query model shows it, and the base pass,
// tabs and listings driven through the model as the browser drives them.
#pragma once

#include "app/object/zov_object.h"
#include "app/prefs/simple_prefs.h"
#include "browsers/categories/browsermodel.h"
#include "browsers/categories/categoryowner.h"
#include "core/object/messages/dispatch.h"
#include "support/zovdb_suite.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/db.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zov_test {

using texts = std::vector<std::string>;

// A folder as the database records paths.
inline std::string db_form(const std::string &folder)
{
    // The folder is turned into a path number and back into a name, then conformed, so that a
    // test's text takes the same form as a path that went through the path functions. The file
    // part split off on the way is dropped.
    short path = 0;
    char file[MAX_PATH_CHARS], name[MAX_PATH_CHARS], conformed[MAX_PATH_CHARS];
    path_frompathname(folder.c_str(), &path, file);
    path_topathname(path, "", name);
    path_nameconform(name, conformed, 0, 10);
    return conformed;
}

// One row of _things; empty texts are stored as NULL where noted.
struct owner_row {
    const char *filename, *name, *kind, *path, *package, *tags, *desc, *meta;
};

// The object header has to stay the first field, because object_alloc returns the memory as a
// t_object and the fixture casts it to this type.
struct owner_window {
    t_object ob;
    t_dictionary *results; // the last shown, not owned
};

// Only the pointer is kept, and each call replaces the one before. A listing therefore has to be
// read before the next query runs.
inline void *owner_window_displayresults(owner_window *x, t_dictionary *results)
{
    x->results = results;
    return nullptr;
}

// Returns nullptr when nothing has been shown, when there are no results, or when the row is
// outside 0 to count - 1. shown() uses that nullptr as its end mark. The returned dictionary still
// belongs to the results and must not be freed by the caller.
inline t_dictionary *owner_window_getnthresult(owner_window *x, long row)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!x->results || dictionary_getatoms(x->results, gensym("results"), &ac, &av) != ERR_NONE || row < 0 ||
        row >= ac)
        return nullptr;
    return static_cast<t_dictionary *>(atom_getobj(av + row));
}

// Each symbol attribute's class default and the owner's value, as
// "attr=default|value" ("-" for no default).
inline texts attr_defaults(t_object *o, std::initializer_list<const char *> attrs)
{
    texts out;
    for (const char *a : attrs) {
        // The default is read only after object_attr_hasdefault confirms one, which keeps a
        // missing default, "-", apart from a default that is present. A label with default and
        // value "Objects" gives "label=Objects|Objects".
        t_symbol *d = object_attr_hasdefault(o, gensym(a)) ? object_attr_attr_getsym(o, gensym(a), _sym_default)
                                                            : nullptr;
        t_symbol *v = object_attr_getsym(o, gensym(a));
        out.push_back(std::string(a) + "=" + (d ? d->s_name : "-") + "|" + (v ? v->s_name : ""));
    }
    return out;
}

// The database, the preferences and the classes are set up once per suite, while each test gets
// its own model and window. Owners belong to the test that creates them and are freed in its body.
class owner_suite : public zovdb_suite {
protected:
    static void start_owners(const std::vector<owner_row> &things)
    {
        ASSERT_TRUE(start_suite());
        // The application object holds the owners' preferences.
        if (!gensym("zov")->s_thing)
            m_obj_init();
        // The preferences are prepared after the application object exists, since that object
        // holds them, and before the owner classes are initialised.
        simpleprefs_init();
        browsermodel_initclass();
        browsercategories_initclass();
        // The class pointer is one inline static shared by the suites in the program, so a second
        // suite finds it set and does not register the class again.
        if (!window_class) {
            window_class = class_new("ownertestwindow", nullptr, nullptr, sizeof(owner_window), nullptr, 0);
            class_addmethod(window_class, fn_cast<method>(owner_window_displayresults), "displayresults",
                            ATOM_PRIVATE, 0);
            class_addmethod(window_class, fn_cast<method>(owner_window_getnthresult), "getnthresult",
                            ATOM_PRIVATE, 0);
            class_register(_sym_nobox, window_class);
        }
        for (const owner_row &t : things)
            insert(t);
    }
    static void insert(const owner_row &t)
    {
        // The order of these values must match the column list below, because the binding is by
        // position: seven values for seven marks, with _status written as a literal. A null name
        // falls back to the filename and null tags are replaced by a text; the other fields are
        // bound as given.
        const char *values[] = {t.filename, t.name ? t.name : t.filename, t.kind, t.path, t.package,
                                t.tags ? t.tags : "", t.desc};
        zovdb_query_bound(nullptr,
                          "INSERT INTO _things (_filename, _name, _kind, _path, _package, _tags, _desc, _status) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, '')",
                          7, values);
        // _meta is filled by a second statement that finds the row by filename, so rows sharing a
        // filename would all receive it.
        if (t.meta) {
            const char *m[] = {t.meta, t.filename};
            zovdb_query_bound(nullptr, "UPDATE _things SET _meta = ? WHERE _filename IS ?", 2, m);
        }
    }
    void SetUp() override
    {
        model = browsermodel_new();
        window = static_cast<owner_window *>(object_alloc(window_class));
        // Cleared by hand so that reading a row before the first query gives nullptr.
        window->results = nullptr;
    }
    void TearDown() override
    {
        object_free(model);
        object_free(window);
    }
    // Lets the owner gather what its tabs are made from. Run it after the rows or dictionaries are
    // in place and again when they change, before calling tabs().
    void basepass(t_object *owner) { object_method(model, gensym("basequery"), owner); }
    // The labels of the owner's tabs.
    static texts tabs(t_object *owner)
    {
        // Stays null if the owner hands nothing back, which gives an empty list of labels. A
        // dictionary that is handed back is the caller's, and is freed below once the labels are
        // copied into strings.
        t_dictionary *d = nullptr;
        object_method(owner, gensym("filtertab"), &d);
        texts out;
        long ac = 0;
        t_atom *av = nullptr;
        if (d && dictionary_getatoms(d, gensym("tabs"), &ac, &av) == ERR_NONE)
            for (long i = 0; i < ac; ++i) {
                t_symbol *label = nullptr;
                dictionary_getsym(static_cast<t_dictionary *>(atom_getobj(av + i)), gensym("label"), &label);
                out.emplace_back(label ? label->s_name : "?");
            }
        if (d)
            object_free(d);
        return out;
    }
    // The listing of the text under the owner's tab, as "file|kind|display".
    texts list(t_object *owner, const char *command, const char *ns, const char *text, long tab, long subtab = 0)
    {
        // The tab becomes a filter only through the owner's "ouc_dictionary" method. An owner
        // without that method, or one that leaves the pointer null, gets an empty dictionary as
        // "extra", and the tab number then has no effect. The numbers travel as pointer-sized
        // arguments, as untyped methods take them.
        t_dictionary *filter = nullptr;
        if (zgetfn(owner, gensym("ouc_dictionary")))
            object_method(owner, gensym("ouc_dictionary"), reinterpret_cast<void *>(tab),
                          reinterpret_cast<void *>(subtab), &filter);
        t_dictionary *q = dictionary_new();
        dictionary_appendsym(q, gensym("text"), gensym(text));
        dictionary_appendsym(q, gensym("category"), gensym(command));
        dictionary_appendsym(q, gensym("classnamespace"), gensym(ns));
        dictionary_appenddictionary(q, gensym("extra"),
                                    reinterpret_cast<t_object *>(filter ? filter : dictionary_new()));
        object_method(model, gensym("query"), window, owner, q);
        // Freeing the query also frees the filter appended to it as "extra", so the filter must
        // not be freed on its own.
        object_free(q);
        // The rows are read as soon as the query returns, so this relies on the model calling
        // "displayresults" before it comes back.
        return shown();
    }
    texts shown() const
    {
        texts rows;
        // There is no count to ask for; the loop ends at the first row the window cannot give. A
        // row that lacks a field still counts and shows "?" in its place, so a gap appears in the
        // comparison instead of shortening the list.
        for (long i = 0;; ++i) {
            t_dictionary *d = owner_window_getnthresult(window, i);
            if (!d)
                break;
            t_symbol *f = nullptr, *k = nullptr, *n = nullptr;
            dictionary_getsym(d, gensym("filename"), &f);
            dictionary_getsym(d, gensym("kind"), &k);
            dictionary_getsym(d, gensym("displayname"), &n);
            rows.push_back(std::string(f ? f->s_name : "?") + "|" + (k ? k->s_name : "?") + "|" +
                           (n ? n->s_name : "?"));
        }
        return rows;
    }

    t_object *model = nullptr;
    owner_window *window = nullptr;
    static inline t_class *window_class = nullptr;
};

}
