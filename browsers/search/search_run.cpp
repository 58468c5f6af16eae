// The main search and the search field's completion.
#include "browsers/search/search_run.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/browsersearch.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The text ends in "WHERE ", so the status condition can follow directly. The column names double
// as the keys of the row dictionaries that db_result_to_dictionary builds.
constexpr const char *k_columns =
    "SELECT DISTINCT _filename, _kind, _type, _typedesc, _added, _created, _modified, _tags, _path, _name, _desc, "
    "_package, _icon, _meta FROM _things WHERE ";

// Null while nothing is bound to the symbol. The cast is unchecked, so whatever is bound there has
// to be a linklist.
linklist *open_projects()
{
    return static_cast<linklist *>(gensym("##currently_open_projects##")->s_thing);
}

// Parsed without optimising; the conditions alone, or "" for none.
std::string context_condition(const std::string &text, std::vector<std::string> &values)
{
    linklist *tokens = unibrowser_search_searchstring_to_tokenlist(text.c_str());
    t_unibrowser_queryinfo info;
    info.tokens = tokens;
    std::string out;
    // On a failed parse both the text and the values stay untouched, so the caller never binds
    // values for markers that are not in its statement.
    if (unibrowser_search_parse(&info, nullptr) == 0) {
        out = info.conditions;
        values.insert(values.end(), info.parameters.begin(), info.parameters.end());
    }
    // The query info only borrows the list, so it is freed here, after parsing has read it.
    object_free(tokens);
    return out;
}

}

t_db_result *search_run(const std::string &sql, const std::vector<std::string> &values)
{
    // The pointers lead into the strings of values, which therefore have to stay unchanged until
    // the query has run.
    std::vector<const char *> v;
    v.reserve(values.size());
    for (const std::string &s : values)
        v.push_back(s.c_str());
    t_db_result *r = nullptr;
    // A failed query may still have set a result; it is freed here so that callers need to test
    // for null only.
    if (zovdb_query_bound(&r, sql.c_str(), static_cast<long>(v.size()), v.data()) != ERR_NONE) {
        if (r)
            object_free(r);
        return nullptr;
    }
    return r;
}

std::string search_field(t_db_result *r, long row, long field)
{
    const char *s = db_result_string(r, row, field);
    return s ? s : "";
}

// Has to run before the terms are parsed: its markers stand in the prefix, ahead of the
// conditions, so its values must come first. With projects a and b open, the text holds two "OR
// _status IS ?" and the values are "project:a" and "project:b".
void unibrowser_search_addprojectstatus(t_unibrowser_queryinfo &info)
{
    info.prefix += "(_filename IS NOT NULL AND (_status IS ''";
    if (linklist *projects = open_projects()) {
        const t_atom_long n = linklist_getsize(projects);
        for (t_atom_long i = 0; i < n; ++i) {
            auto *p = static_cast<t_object *>(linklist_getindex(projects, i));
            // A missing entry or name is skipped before its marker is written, which keeps markers
            // and values equal in number.
            t_symbol *name = p ? object_attr_getsym(p, gensym("name")) : nullptr;
            if (!name)
                continue;
            info.prefix += " OR _status IS ?";
            info.parameters.push_back(std::string("project:") + name->s_name);
        }
    }
    info.prefix += ") AND _kind NOT IN ('folder', 'application'))";
}

extern "C" {

void db_result_to_dictionary(t_db_result *result, t_dictionary *dict)
{
    t_atomarray *rows = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    const long count = db_result_numrecords(result);
    const long fields = db_result_numfields(result);
    for (long i = 0; i < count; ++i) {
        t_dictionary *row = dictionary_new();
        // Each cell is stored as a symbol, numbers included, and a cell without text as the empty
        // symbol. A column whose name is not available is left out.
        for (long f = 0; f < fields; ++f) {
            const char *name = db_result_fieldname(result, f);
            if (name)
                dictionary_appendsym(row, gensym(name), gensym(search_field(result, i, f).c_str()));
        }
        t_atom a;
        atom_setobj(&a, row);
        atomarray_appendatom(rows, &a);
    }
    dictionary_appendatomarray(dict, gensym("sqlresult"), reinterpret_cast<t_object *>(rows));
}

// Answers 0 once the query has run, even with no rows found; -1 stands for empty input, a failed
// parse or a failed query.
long unibrowser_search_dosearch(const char *text, t_dictionary *result)
{
    if (!text || !*text || !result)
        return -1;
    linklist *tokens = unibrowser_search_searchstring_to_tokenlist(text);
    if (linklist_getsize(tokens) == 0) {
        object_free(tokens);
        return -1;
    }
    t_string *display = string_new("");
    t_dictionary *elements = dictionary_new();
    // Runs on the token list before it is parsed; the normalised text decides below which kinds
    // are left out and is returned as "optimized".
    unibrowser_search_optimize(tokens, display, elements, nullptr);
    std::string optimized = string_getptr(display);
    object_free(display);
    // The test for empty matters, as pop_back on an empty string is undefined.
    if (!optimized.empty())
        optimized.pop_back();

    t_unibrowser_queryinfo info;
    info.prefix = k_columns;
    unibrowser_search_addprojectstatus(info);
    info.prefix += " AND ";
    // Without one of these three keys in the normalised text, the kinds in k_search_dockinds are
    // filtered out. A search containing "kind:" decides about kinds itself, so the filter would
    // get in its way.
    if (optimized.find("kind:") == std::string::npos && optimized.find("collection:") == std::string::npos &&
        optimized.find("lastadded:") == std::string::npos)
        info.prefix += std::string(" (_kind NOT IN ") + k_search_dockinds + ") AND ";
    info.tokens = tokens;
    long answer = -1;
    if (unibrowser_search_parse(&info, nullptr) == 0) {
        if (t_db_result *r = search_run(info.querystring(), info.parameters)) {
            db_result_to_dictionary(r, result);
            dictionary_appendsym(result, gensym("optimized"), gensym(optimized.c_str()));
            dictionary_appenddictionary(result, gensym("elements"), reinterpret_cast<t_object *>(elements));
            // The result has taken the dictionary over; the null keeps the clean-up below from
            // freeing it a second time.
            elements = nullptr;
            object_free(r);
            answer = 0;
        }
    }
    if (elements)
        object_free(elements);
    object_free(tokens);
    return answer;
}

// The last comma-separated piece is the word to complete, the earlier ones narrow the choice. Mode
// 0 completes file names, 1 tags and 2 collection names. The answer is 1 for collections, 0 after
// a query that ran and -1 otherwise.
long unibrowser_search_autocomplete_dosearch(long mode, const char *text, t_dictionary *result)
{
    if (!text || !*text || !result)
        return -1;
    std::vector<std::string> pieces;
    {
        std::string t = text;
        size_t at = 0;
        for (size_t comma; (comma = t.find(',', at)) != std::string::npos; at = comma + 1)
            pieces.push_back(t.substr(at, comma - at));
        // Always adds a piece, empty after a trailing comma, so pieces.back() below is valid.
        pieces.push_back(t.substr(at));
    }
    std::string context;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        // Trimmed: the blank after a comma is no part of the value.
        std::string piece = trim(pieces[i]);
        if (piece.empty())
            continue;
        const size_t colon = piece.find(':');
        const size_t value_at = colon == std::string::npos ? 0 : colon + 1;
        const std::string value = piece.substr(value_at);
        // Quotes keep a value with blanks together as one term: tag:low pass becomes tag:"low
        // pass". A value that already starts with a quote or a parenthesis stays as typed.
        if (piece.find(' ') != std::string::npos && !(value.size() && (value[0] == '"' || value[0] == '(')))
            piece = piece.substr(0, value_at) + "\"" + value + "\"";
        if (!context.empty())
            context += " ";
        context += piece;
    }
    // In lower case a final AND, OR or NOT is an ordinary word to the tokenizer, which knows
    // operators in capitals only.
    const std::string word = lowercase(trim(pieces.back()));
    context += (context.empty() ? "" : " ") + word;

    if (mode == 2) {
        unibrowser_search_autocomplete_collections(unquote(word).c_str(), result);
        return 1;
    }
    if (mode != 0 && mode != 1)
        return -1;
    const std::string plain = unquote(word);
    // The escaped form goes into the LIKE patterns, the plain one is for comparing and measuring.
    // For my_f they are my\_f and my_f; the length tests below would count the backslash if they
    // used the escaped one.
    const std::string l = unquote(escape_forlike(word));
    std::vector<std::string> context_values;
    const std::string ctx = context_condition(context, context_values);

    t_unibrowser_queryinfo info;
    if (mode == 1) {
        info.prefix = "SELECT DISTINCT _tags FROM _things WHERE (" + search_like("_tags") + " OR " +
                      search_like("_tags") + " OR " + search_like("_tags") + ")";
        // A tag may start the column, follow a blank or follow a comma. For "fil" the third
        // pattern finds "audio,filter".
        info.parameters = {l + "%", "% " + l + "%", "%," + l + "%"};
    } else {
        info.prefix = "SELECT _filename, _desc, _kind FROM _things WHERE ";
        unibrowser_search_addprojectstatus(info);
        info.prefix += " AND (" + search_like("_filename");
        info.parameters.push_back(l + "%");
        // The shorter the word, the stricter the match. Three bytes or more match anywhere, two
        // only at the start or after a blank, '-', '.' or '_', and one only at the start. So "fm"
        // finds my_fm but not confm.
        std::vector<std::string> forms;
        if (plain.size() >= 3)
            forms = {"%" + l + "%"};
        else if (plain.size() == 2)
            forms = {"% " + l + "%", "%-" + l + "%", "%." + l + "%", "%\\_" + l + "%"};
        for (const std::string &f : forms) {
            info.prefix += " OR " + search_like("_filename");
            info.parameters.push_back(f);
        }
        info.prefix += ")";
    }
    if (!ctx.empty()) {
        info.prefix += " AND (" + ctx + ")";
        // The context's markers come last in the prefix, so its values are added last.
        info.parameters.insert(info.parameters.end(), context_values.begin(), context_values.end());
    }
    t_db_result *r = search_run(info.querystring(), info.parameters);
    if (!r)
        return -1;
    if (mode == 0) {
        db_result_to_dictionary(r, result);
    } else {
        std::vector<std::string> tags;
        const long n = db_result_numrecords(r);
        for (long i = 0; i < n; ++i)
            for (const std::string &piece : split(search_field(r, i, 0), ",")) {
                const std::string tag = trim(piece);
                const std::string form = lowercase(tag);
                // The query returns whole tag columns, so each tag is tested again. For "fil", the
                // row "audio,low filter" gives only "low filter". Tags keep the order in which
                // they are first seen, without repeats.
                if ((form.rfind(plain, 0) == 0 || form.find(" " + plain) != std::string::npos) &&
                    std::find(tags.begin(), tags.end(), tag) == tags.end())
                    tags.push_back(tag);
            }
        // Here "sqlresult" is a flat list of symbols, while mode 0 stores one dictionary per row
        // under the same name.
        t_atomarray *array = atomarray_new(0, nullptr);
        for (const std::string &tag : tags) {
            t_atom a;
            atom_setsym(&a, gensym(tag.c_str()));
            atomarray_appendatom(array, &a);
        }
        dictionary_appendatomarray(result, gensym("sqlresult"), reinterpret_cast<t_object *>(array));
    }
    object_free(r);
    return 0;
}

}
