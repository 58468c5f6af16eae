// Snippet searches, the snippet record of one file and the object of the day.
#include "browsers/search/search_run.h"

#include "database/index/zovdb.h"
#include "ui/editing/snippets/patcher_snippets.h"
#include "zov/browsersearch.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr const char *k_snippet_select =
    "SELECT _filename, _path, _id, _meta FROM _things WHERE _kind IS 'snippetfile' AND _status IS ''";

// The nine name and reference patterns of one word, joined by OR.
void loose_condition(const std::string &word, std::string &sql, std::vector<std::string> &values)
{
    // Escaped before it is put in, so that a '%' or '_' in the word is matched literally while the
    // wildcards of the form keep their meaning. For "osc" the first two patterns are "osc%" and "%
    // osc%".
    const std::string w = escape_forlike(word);
    for (const char *form : {"W%", "% W%", "%.W%", "%-W%", "%\\_W%"}) {
        // The test lets repeated calls extend the same condition. After this loop the text is
        // never empty, so the next loop can always start with OR.
        if (!sql.empty())
            sql += " OR ";
        sql += search_like("_name");
        std::string p = form;
        p.replace(p.find('W'), 1, w);
        values.push_back(p);
    }
    for (const char *form : {"%:W%", "%.W%", "%-W%", "%\\_W%"}) {
        sql += " OR " + search_like("_refs");
        std::string p = form;
        p.replace(p.find('W'), 1, w);
        values.push_back(p);
    }
}

// The "snippetinfo" of the file's "patcher", copied; none when missing.
t_dictionary *snippet_info_copy(const char *filename, short path)
{
    t_dictionary *file = nullptr;
    if (dictionary_read(filename, path, &file) != ERR_NONE || !file)
        return nullptr;
    t_object *patcher = nullptr, *info = nullptr;
    t_dictionary *copy = nullptr;
    // The info belongs to the file's dictionary, which is freed below, so only a clone can be
    // handed out. The caller frees it.
    if (dictionary_getdictionary(file, gensym("patcher"), &patcher) == ERR_NONE && patcher &&
        dictionary_getdictionary(reinterpret_cast<t_dictionary *>(patcher), gensym("snippetinfo"), &info) ==
            ERR_NONE &&
        info)
        copy = dictionary_clone(reinterpret_cast<t_dictionary *>(info));
    object_free(file);
    return copy;
}

// Entries of these names that came with the file are removed first, so the values set here are the
// ones that count.
void mark_record(t_dictionary *info, long id, short path, const std::string &meta)
{
    dictionary_deleteentry(info, gensym("id"));
    dictionary_deleteentry(info, gensym("readonly"));
    dictionary_deleteentry(info, gensym("gensnippet"));
    dictionary_appendlong(info, gensym("id"), id);
    dictionary_appendlong(info, gensym("readonly"), snippet_pathisreadonly(path) ? 1 : 0);
    // A plain text match, blanks around the colon included. The pattern has no closing quote, so
    // longer type names with the same beginning count too.
    dictionary_appendlong(info, gensym("gensnippet"), meta.find("\"type\" : \"tarn") != std::string::npos ? 1 : 0);
}

time_t local_midnight()
{
    time_t now = std::time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    t.tm_hour = t.tm_min = t.tm_sec = 0;
    // Makes mktime work out daylight saving for midnight itself, which can differ from the present
    // hour on the day of a change.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

}

extern "C" {

// An id other than 0 takes precedence and the text is then ignored. Answers 0 only if at least one
// snippet was stored; a search without a hit gives -1, like a failed query.
long unibrowser_search_snippets_dosearch(t_atom_long id, const char *text, t_dictionary *result, long exact)
{
    if (!result)
        return -1;
    std::string condition;
    std::vector<std::string> values;
    if (id != 0) {
        condition = "_id IS ?";
        values.push_back(std::to_string(id));
    } else {
        if (!text || !*text)
            return -1;
        const std::string t = text;
        if (exact) {
            condition = "_name IS ? OR " + search_like("_refs");
            // The name is compared as it is, the reference through LIKE and therefore escaped. For
            // cycle~ the second value is "%:cycle~:%", so a longer name that merely contains it
            // does not match.
            values = {t, "%:" + escape_forlike(t) + ":%"};
        } else {
            loose_condition(t, condition, values);
            // The whole text is tried first, then each word, all joined by OR. "low pass" thus
            // gives three times nine patterns, and one match is enough.
            if (t.find(' ') != std::string::npos)
                for (const std::string &word : split(t, " "))
                    loose_condition(word, condition, values);
        }
    }
    // The parentheses are needed because AND binds tighter than OR; without them the kind and
    // status tests would apply to the first pattern only.
    t_db_result *r = search_run(std::string(k_snippet_select) + " AND (" + condition + ")", values);
    if (!r)
        return -1;
    long stored = 0;
    const long n = db_result_numrecords(r);
    for (long i = 0; i < n; ++i) {
        const std::string filename = search_field(r, i, 0), folder = search_field(r, i, 1);
        short path = 0;
        char rest[MAX_PATH_CHARS] = "";
        // A row whose folder cannot be resolved is skipped and the rest still count.
        if (filename.empty() || folder.empty() || path_frompathname(folder.c_str(), &path, rest) != 0 || !path)
            continue;
        t_dictionary *info = snippet_info_copy(filename.c_str(), path);
        if (!info)
            continue;
        mark_record(info, db_result_long(r, i, 2), path, search_field(r, i, 3));
        // Results are keyed by file name alone, so of two rows with the same name the later one
        // replaces the earlier.
        dictionary_deleteentry(result, gensym(filename.c_str()));
        dictionary_appenddictionary(result, gensym(filename.c_str()), reinterpret_cast<t_object *>(info));
        ++stored;
    }
    object_free(r);
    return stored ? 0 : -1;
}

// Needs both the file on disk and its record in the database; if either is missing the answer is
// null. The caller frees the dictionary.
t_dictionary *unibrowser_search_getsnippetdictionary(const char *filename)
{
    if (!filename || !*filename)
        return nullptr;
    char name[MAX_PATH_CHARS];
    std::strncpy(name, filename, sizeof name - 1);
    // strncpy writes no terminator when the name fills the buffer.
    name[sizeof name - 1] = 0;
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
        return nullptr;
    t_dictionary *info = snippet_info_copy(name, path);
    if (!info)
        return nullptr;
    char folder[MAX_PATH_CHARS] = "", conformed[MAX_PATH_CHARS] = "";
    path_topathname(path, "", folder);
    // The path is compared with IS, so the folder has to be spelled exactly as the database stores
    // it.
    path_nameconform(folder, conformed, 0, 10);
    t_db_result *r = search_run("SELECT DISTINCT _id, _meta FROM _things WHERE _status IS '' AND _kind IS "
                                "'snippetfile' AND _filename IS ? AND _path IS ?",
                                {name, conformed});
    if (r && db_result_numrecords(r) > 0) {
        mark_record(info, db_result_long(r, 0, 0), path, search_field(r, 0, 1));
        object_free(r);
        return info;
    }
    if (r)
        object_free(r);
    // The file was read but has no record, so its info is dropped.
    object_free(info);
    return nullptr;
}

// The result may be null; the answer then only tells whether there is such an object.
long unibrowser_search_ootd(t_dictionary *result)
{
    // Two parentheses are left open here so that a second folder can be added with OR; "))" closes
    // them afterwards.
    std::string sql = "SELECT _name, _desc FROM _things WHERE _status IS '' AND _kind IS 'object' AND _aliasof IS "
                      "NULL AND _name IN (SELECT _name FROM _things WHERE _kind IS 'reffile' AND _status IS '' AND "
                      "_package IN ('Zov', 'Sonra', 'Vidra', 'Zov for Dova') AND (_path LIKE 'ORV:/docs%'";
    std::vector<std::string> values;
    if (const char *repos = zovdb_orvrepos()) {
        sql += " OR " + search_like("_path");
        values.push_back(escape_forlike(repos) + "docs/refpages/%");
    }
    sql += "))";
    t_db_result *r = search_run(sql, values);
    if (!r)
        return -1;
    long answer = -1;
    const long n = db_result_numrecords(r);
    if (n > 0) {
        // Seeded with the day, so the choice holds all day; one pass at most.
        std::srand(static_cast<unsigned>(local_midnight()));
        // The walk wraps around: with 5 rows and a start of 3 the order is 3, 4, 0, 1, 2. The test
        // for rows above also keeps the remainder from dividing by zero.
        const long start = std::rand() % n;
        for (long k = 0; k < n && answer != 0; ++k) {
            const long i = (start + k) % n;
            const std::string name = search_field(r, i, 0);
            // Objects without a snippet are passed over, so the choice moves on to the next row
            // that has one.
            if (name.empty() || !snippet_exists_forobjectname(gensym(name.c_str())))
                continue;
            if (result) {
                dictionary_deleteentry(result, gensym("name"));
                dictionary_deleteentry(result, gensym("description"));
                dictionary_appendsym(result, gensym("name"), gensym(name.c_str()));
                dictionary_appendsym(result, gensym("description"), gensym(search_field(r, i, 1).c_str()));
            }
            answer = 0;
        }
    }
    object_free(r);
    return answer;
}

}
