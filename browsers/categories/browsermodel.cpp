/*
 * Runs a category owner's queries and turns the rows into one dictionary that a window can
 * display. The base pass asks the owner for numbered statements and feeds the rows back to it
 * between two "finalize" calls. A listing takes its rows from the owner's statement or from the
 * owner itself, and lets the owner's "filter" name, describe or skip each one. The last query is
 * kept as a copy, so the listing can be built again without a new one. The model owns both that
 * copy and the latest results, and frees the old ones as it replaces them.
 */
#include "browsers/categories/browsermodel.h"

#include "browsers/categories/categoryowner.h"
#include "browsers/search/search_run.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstring>

namespace {

struct t_browsermodel {
    t_object ob;
    t_dictionary *query;   // copy of the last query; owned
    t_dictionary *results; // {"results": result dictionaries}; owned
};

t_class *s_class = nullptr;

// The fields of one database row, at most the model's limit.
struct row_fields {
    std::vector<std::string> texts;
    std::vector<char *> pointers;

    void read(t_db_result *r, long row, long count)
    {
        texts.clear();
        for (long f = 0; f < count; ++f)
            texts.push_back(search_field(r, row, f));
        // The pointers are taken after the last push_back, because a growing vector moves its
        // strings. They stay valid until the next read.
        pointers.clear();
        for (std::string &t : texts)
            pointers.push_back(t.data());
    }
};

// Keeps a row within the slots that owners and the owned array in browsermodel_createresults
// provide.
long field_count(long n)
{
    return std::min(n, k_categoryowner_maxfields);
}

bool answers(t_object *owner, const char *message)
{
    return owner && zgetfn(owner, gensym(message)) != nullptr;
}

// The owner's statement for the message, run; none for no statement or a
// failed query.
t_db_result *run_statement(const categoryowner_statement &st)
{
    return search_run(st.sql, st.values);
}

void *browsermodel_basequery(t_browsermodel *, t_object *owner)
{
    // The owner gets "finalize" with 0 before the pass and with 1 after it, even when it has no
    // "basequery".
    object_method(owner, gensym("finalize"), reinterpret_cast<void *>(0L));
    if (answers(owner, "basequery"))
        for (long step = 0;; ++step) {
            categoryowner_statement st;
            // A zero answer ends the pass. A statement that yields no result is merely passed
            // over, and the owner is asked for the next step.
            if (!object_method(owner, gensym("basequery"), reinterpret_cast<void *>(step), &st))
                break;
            t_db_result *r = run_statement(st);
            if (!r)
                continue;
            const long rows = db_result_numrecords(r);
            const long fields = field_count(db_result_numfields(r));
            db_result_reset(r);
            row_fields f;
            for (long i = 0; i < rows; ++i) {
                f.read(r, i, fields);
                // The field pointers are overwritten by the next row, so an owner must copy any
                // text it wants to keep.
                object_method(owner, gensym("baseresult"), reinterpret_cast<void *>(step),
                              reinterpret_cast<void *>(i), reinterpret_cast<void *>(fields), f.pointers.data());
            }
            object_free(r);
        }
    return object_method(owner, gensym("finalize"), reinterpret_cast<void *>(1L));
}

void *browsermodel_query(t_browsermodel *x, t_object *window, t_object *owner, t_dictionary *query)
{
    if (x->query)
        object_free(x->query);
    x->query = query ? dictionary_clone(query) : nullptr;
    return browsermodel_results(&x->ob, window, owner);
}

void browsermodel_free(t_browsermodel *x)
{
    if (x->query)
        object_free(x->query);
    if (x->results)
        object_free(x->results);
    x->query = x->results = nullptr;
}

// One result dictionary: the keys set directly, so that no file name is
// read as message text.
t_dictionary *result_of(const char *filename, t_symbol *kind, const char *displayname, t_dictionary *metadata)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("filename"), gensym(filename));
    dictionary_appendsym(d, gensym("kind"), kind ? kind : gensym(""));
    dictionary_appendsym(d, gensym("displayname"), gensym(displayname));
    // Once appended, the metadata belongs to this dictionary and is freed with it.
    if (metadata)
        dictionary_appenddictionary(d, gensym("metadata"), reinterpret_cast<t_object *>(metadata));
    return d;
}

}

extern "C" {

void browsermodel_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("browsermodel", fn_cast<method>(browsermodel_new), fn_cast<method>(browsermodel_free),
                           sizeof(t_browsermodel), nullptr, 0);
    class_addmethod(c, fn_cast<method>(browsermodel_basequery), "basequery", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(browsermodel_query), "query", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

t_object *browsermodel_new(void)
{
    browsermodel_initclass();
    auto *x = static_cast<t_browsermodel *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->query = x->results = nullptr;
    object_register(_sym_nobox, symbol_unique(), x);
    return &x->ob;
}

t_dictionary *browsermodel_createresults(t_object *, t_object *owner, t_symbol *text, t_dictionary *filter)
{
    // The owned flag makes the array free its row dictionaries, so freeing the results dictionary
    // releases the whole listing.
    t_atomarray *list = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    categoryowner_statement st;
    t_db_result *r = nullptr;
    long rows = 0, fields = 0;
    const bool listed = answers(owner, "query") &&
                        object_method(owner, gensym("query"), text ? text : gensym(""), filter, &st) != nullptr;
    // Once the owner has supplied a statement, a failed query gives an empty listing; "results"
    // and "nthresult" are not tried instead.
    if (listed) {
        if ((r = run_statement(st))) {
            rows = db_result_numrecords(r);
            fields = db_result_numfields(r);
        }
    } else if (answers(owner, "results")) {
        object_method(owner, gensym("results"), &rows, &fields);
    }
    fields = field_count(fields);
    const bool owner_rows = !listed && answers(owner, "nthresult");
    if (!listed && !owner_rows)
        rows = 0;
    row_fields f;
    std::vector<char *> owned(static_cast<size_t>(k_categoryowner_maxfields), nullptr);
    for (long i = 0; i < rows; ++i) {
        char **fieldv = nullptr;
        if (r) {
            f.read(r, i, fields);
            fieldv = f.pointers.data();
        } else {
            // Cleared for each row, so a field the owner leaves unset reads as null and not as the
            // previous row's text.
            std::fill(owned.begin(), owned.end(), nullptr);
            object_method(owner, gensym("nthresult"), reinterpret_cast<void *>(i), owned.data());
            fieldv = owned.data();
        }
        char displayname[k_categoryowner_displayname_max] = "";
        char skip = 0;
        t_dictionary *metadata = nullptr;
        t_symbol *kind = nullptr;
        object_method(owner, gensym("filter"), reinterpret_cast<void *>(i), reinterpret_cast<void *>(fields), fieldv,
                      filter, displayname, &skip, &metadata, &kind);
        displayname[sizeof displayname - 1] = 0;
        // Skipped rows leave no gap: of rows 0, 1 and 2 with 1 skipped, the list holds rows 0 and
        // 2 at places 0 and 1. Their metadata has no dictionary to own it and is freed here.
        if (skip) {
            if (metadata)
                object_free(metadata);
            continue;
        }
        t_atom a;
        atom_setobj(&a, result_of(fields > 0 && fieldv[0] ? fieldv[0] : "", kind, displayname, metadata));
        atomarray_appendatom(list, &a);
    }
    if (r)
        object_free(r);
    t_dictionary *results = dictionary_new();
    dictionary_appendatomarray(results, gensym("results"), reinterpret_cast<t_object *>(list));
    return results;
}

void *browsermodel_results(t_object *model, t_object *window, t_object *owner)
{
    auto *x = reinterpret_cast<t_browsermodel *>(model);
    t_symbol *text = nullptr;
    t_object *filter = nullptr;
    // Without a stored query the owner gets an empty text and a null filter. Both values are
    // borrowed from the query and are not freed here.
    if (x->query) {
        dictionary_getsym(x->query, gensym("text"), &text);
        dictionary_getdictionary(x->query, gensym("extra"), &filter);
    }
    t_dictionary *results =
        browsermodel_createresults(model, owner, text, reinterpret_cast<t_dictionary *>(filter));
    if (x->results)
        object_free(x->results);
    x->results = results;
    // The window is handed the model's own dictionary, which lasts until the next results or the
    // model's end. With no window the results are still built and kept.
    return window ? object_method(window, gensym("displayresults"), x->results) : nullptr;
}

}
