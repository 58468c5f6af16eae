// The condition builder: each level of the term tree gives conditions
// joined by AND, OR and NOT; every outside value is a bound parameter.
#include "browsers/search/search_query.h"

#include "app/services/recent_items.h"
#include "database/index/zovdb.h"
#include "zov/atom.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// SQL text that goes into the "other" condition as it stands, brackets included. A kind in neither
// this list nor the next counts as "other".
const char *const k_search_knownkinds =
    "('object', 'patcher', 'project', 'helpfile', 'java', 'javascript', 'shader', 'pass', 'material', 'model', "
    "'textfile', 'json', 'xmlfile', 'yaml', 'audiofile', 'moviefile', 'imagefile', 'vectorimagefile', "
    "'snippetfile', 'zovfordova', 'collective', 'tarndsp', 'tarnvdr', 'tarnexpr', 'tarnobject_common', "
    "'tarnobject_dsp', 'tarnobject_vidra', 'pexoobject')";
const char *const k_search_dockinds = "('reffile', 'tutorial', 'vignette')";

namespace {

bool key_is(const char *key, const char *name)
{
    return key && std::strcmp(key, name) == 0;
}

// The condition of one kind word, its negation when negated.
void kind_condition(const std::string &word, bool negated, t_unibrowser_queryinfo &info, std::string &out)
{
    // Each row gives one or two search words and the kinds they stand for.
    static const struct {
        const char *words[2];
        const char *list;
    } lists[] = {
        {{"audio", "sound"}, "'audiofile'"},
        {{"video", "movie"}, "'moviefile'"},
        {{"snippet", nullptr}, "'snippetfile'"},
        {{"image", "picture"}, "('imagefile', 'vectorimagefile')"},
        {{"code", nullptr}, "('java', 'javascript')"},
        {{"opengl", nullptr}, "('shader', 'pass', 'material', 'model')"},
        {{"tarn", nullptr}, "('tarndsp', 'tarnvdr', 'tarnexpr')"},
        {{"text", nullptr}, "('textfile', 'json', 'xmlfile', 'yaml')"},
    };
    for (const auto &l : lists)
        for (const char *w : l.words)
            if (w && word == w) {
                // A list that opens with a quote is a single value and takes IS; one that opens
                // with a bracket takes IN. "audio" gives "_kind IS 'audiofile'", and a negated
                // "code" gives "_kind NOT IN ('java', 'javascript')".
                const bool single = l.list[0] == '\'';
                out += "_kind ";
                out += single ? (negated ? "IS NOT " : "IS ") : (negated ? "NOT IN " : "IN ");
                out += l.list;
                return;
            }
    if (word == "tarnobject") {
        // The underscore is a wildcard in LIKE, so it is escaped to match a real one.
        out += negated ? "_kind NOT LIKE 'tarnobject\\_%' ESCAPE '\\'" : "_kind LIKE 'tarnobject\\_%' ESCAPE '\\'";
        return;
    }
    if (word == "other") {
        out += negated ? "NOT " : "";
        out += "(_kind NOT IN ";
        out += k_search_knownkinds;
        out += " AND _kind NOT IN ";
        out += k_search_dockinds;
        out += ")";
        return;
    }
    // IS NOT also keeps rows whose kind is null, which a plain comparison would drop.
    out += negated ? "_kind IS NOT ?" : "_kind IS ?";
    info.parameters.push_back(word);
}

// The word "NULL" finds files that belong to no package, stored either as null or as empty text.
void package_condition(const std::string &word, bool negated, t_unibrowser_queryinfo &info, std::string &out)
{
    if (word == "NULL") {
        out += negated ? "NOT (_package IS NULL OR _package IS '')" : "(_package IS NULL OR _package IS '')";
        return;
    }
    out += negated ? "_package IS NOT ?" : "_package IS ?";
    info.parameters.push_back(word);
}

// "(" column LIKE ? ... ")" over every column and pattern, joined by OR.
struct like_set {
    std::string sql;
    std::vector<std::string> values;

    // Adds one marker and one value together, so that their counts and order agree.
    void add(const char *column, const std::string &pattern)
    {
        if (!sql.empty())
            sql += " OR ";
        sql += search_like(column);
        values.push_back(pattern);
    }
    // W in a form stands for the word, already escaped: "% W%" with "dru" gives "% dru%". The
    // result is built separately, so a W within the word isn't replaced again.
    void add_all(const char *column, const std::string &w, std::initializer_list<const char *> forms)
    {
        for (const char *form : forms) {
            std::string p;
            for (const char *c = form; *c; ++c)
                if (*c == 'W')
                    p += w;
                else
                    p += *c;
            add(column, p);
        }
    }
    std::string text() const { return "(" + sql + ")"; }
};

// The condition of a plain word by its length.
like_set word_condition(const std::string &w)
{
    // Short words match much, so they search less. One letter matches the start of the names; two
    // also match after a blank, dot, dash or underscore, ten patterns in all; three or more match
    // anywhere in the names and also look in tags and descriptions.
    like_set s;
    s.add_all("_filename", w, {"W%"});
    s.add_all("_name", w, {"W%"});
    if (w.size() == 2) {
        s.add_all("_filename", w, {"% W%", "%.W%", "%-W%", "%\\_W%"});
        s.add_all("_name", w, {"% W%", "%.W%", "%-W%", "%\\_W%"});
    } else if (w.size() >= 3) {
        s.add_all("_filename", w, {"%W%"});
        s.add_all("_name", w, {"%W%"});
        s.add_all("_tags", w, {"W%", "% W%"});
        s.add_all("_desc", w, {"W%", "% W%", "%.W%", "%-W%", "%\\_W%"});
    }
    return s;
}

// Terms one statement may hold, stored searches of collections included:
// SQLite refuses expressions nested deeper than 1,000.
constexpr long k_terms_max = 256;
// Stored searches a search may reach through collection terms.
constexpr int k_nesting_max = 3;

// Shared by the nested parses of one search on this thread: a collection term re-enters
// unibrowser_search_parse, which has no other way to know its depth or the terms already used.
thread_local int s_nesting = 0;
thread_local long s_terms_left = 0;

// A group counts as one besides its members, so "kind:(audio video)" counts three.
long count_terms(linklist *tokens)
{
    long n = 0;
    for (searchterm_token *t : searchterm_items(tokens))
        n += t->tokentype == SEARCHTERM_GROUP ? 1 + count_terms(searchterm_members(t)) : 1;
    return n;
}

// A kind or package term set aside until the rest of its level is written.
struct held_term {
    std::string word;
    bool negated;
};

}

// The ESCAPE clause makes a backslash in the pattern take the next character literally, so words
// must go through escape_forlike first.
std::string search_like(const char *column)
{
    return std::string(column) + " LIKE ? ESCAPE '\\'";
}

// An empty order and a limit of 0 mean not set and add no clause.
std::string t_unibrowser_queryinfo::querystring() const
{
    std::string s = prefix + conditions;
    if (!orderby.empty())
        s += " ORDER BY " + orderby + " ";
    if (limit != 0)
        s += " LIMIT " + std::to_string(limit) + " ";
    return s;
}

// Order and limit are moved, and the receiver's own values win. The scope is overwritten, not
// merged, so a sub query should start with the outer value, as the group branch of
// unibrowser_search_parse_do does.
void t_unibrowser_queryinfo::passto(t_unibrowser_queryinfo &other)
{
    if (!orderby.empty()) {
        if (other.orderby.empty())
            other.orderby = orderby;
        orderby.clear();
    }
    if (limit != 0) {
        if (other.limit == 0)
            other.limit = limit;
        limit = 0;
    }
    other.explicitscope = explicitscope;
}

// Text and values must be added in step, since the markers are matched to the parameters by
// position.
void t_unibrowser_queryinfo::append(const std::string &sql, const std::vector<std::string> &values)
{
    conditions += sql;
    parameters.insert(parameters.end(), values.begin(), values.end());
}

const search_sql &unibrowser_search_factory_query()
{
    // Built on the first call and kept, so a later change of the repository or examples path isn't
    // picked up. The text starts with a blank because it is put right after " AND".
    static const search_sql q = [] {
        search_sql s;
        s.text = " (_path NOT LIKE 'ORV:/%' AND _path NOT LIKE './%'";
        if (const char *repos = zovdb_orvrepos()) {
            s.text += " AND _path NOT LIKE ?";
            s.values.push_back(std::string(repos) + "%");
        }
        const short examples = path_examplesfolder();
        char name[MAX_PATH_CHARS] = "";
        char conformed[MAX_PATH_CHARS] = "";
        // The examples folder is excluded just when its path can be found and converted; an empty
        // path would give the pattern "%" and exclude everything.
        if (examples && path_topathname(examples, "", name) == 0 && *name &&
            path_nameconform(name, conformed, 0, 10) == 0 && *conformed) {
            s.text += " AND _path NOT LIKE ?";
            s.values.push_back(std::string(conformed) + "%");
        }
        s.text += ") ";
        return s;
    }();
    return q;
}

// Keeps file names without their folders, so a recent file also stands for others of the same
// name.
std::vector<std::string> unibrowser_search_recentfiles_to_string()
{
    std::vector<std::string> names;
    for (const char *list : {"openrecent", "openrecentproject"}) {
        long count = 0;
        t_atom *atoms = nullptr;
        recent_getlist(gensym(list), &count, &atoms);
        for (long i = 0; i < count; ++i) {
            if (atom_gettype(atoms + i) != ATOM_SYMBOL)
                continue;
            short path = 0;
            char file[MAX_PATH_CHARS] = "";
            if (path_frompathname(atom_getsym(atoms + i)->s_name, &path, file) == 0 && *file)
                names.push_back(file);
        }
        if (atoms)
            sysmem_freeptr(atoms);
    }
    return names;
}

extern "C" {

// Rewrites the date in padded form: "2024/3/7" becomes "2024-03-07", so that comparing text orders
// dates correctly. When neither form fits, the term is left unchanged and -1 returned.
long unibrowser_search_fixdate(searchterm_token *term)
{
    const char *v = searchterm_word(term);
    int y = 0, m = 0, d = 0;
    if (!v || (std::sscanf(v, "%d-%d-%d", &y, &m, &d) != 3 && std::sscanf(v, "%d/%d/%d", &y, &m, &d) != 3))
        return -1;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
    // The old text is freed here, so a pointer taken from the term earlier is no longer valid;
    // callers fetch the word again.
    freestring(static_cast<char *>(term->value));
    term->value = newstr(buffer);
    return 0;
}

// Writes the conditions of one level and returns -1 when none came of it. The key passed in
// applies to terms without their own. Even then order, limit or scope may have been set, as by a
// lone "factory:true".
long unibrowser_search_parse_do(t_unibrowser_queryinfo *info, const char *key)
{
    bool emitted = false;
    // Held back so that scattered terms form one bracket: "kind:audio drums kind:video" ends in
    // "AND (_kind IS 'audiofile' OR _kind IS 'moviefile')".
    std::vector<held_term> kinds, packages;
    bool lastadded = false, lastadded_negated = false;

    for (searchterm_token *t : searchterm_items(info->tokens)) {
        const bool negated = (t->flags & SEARCHTERM_NOT) != 0;
        std::string conj;
        // What counts is whether a condition was written, not the term's position, because earlier
        // terms may have added nothing. NOT takes precedence over OR.
        if (!emitted)
            conj = negated ? "NOT " : "";
        else
            conj = negated ? " AND NOT " : (t->flags & SEARCHTERM_OR) ? " OR " : " AND ";

        if (t->tokentype == SEARCHTERM_GROUP) {
            linklist *members = searchterm_members(t);
            if (!members || linklist_getsize(members) == 0)
                continue;
            t_unibrowser_queryinfo sub;
            sub.tokens = members;
            sub.explicitscope = info->explicitscope;
            // The group is built in a query of its own, so one without conditions leaves no empty
            // brackets or stray values. Calling this function directly adds neither a nesting
            // level nor the factory exclusion.
            if (unibrowser_search_parse_do(&sub, t->key) == 0) {
                sub.passto(*info);
                info->append(conj + "(" + sub.conditions + ")", sub.parameters);
                emitted = true;
            }
            continue;
        }

        const char *k = t->key ? t->key : key;
        const std::string value = searchterm_word(t);
        // The escaped form is for LIKE patterns; exact comparisons need the plain value.
        const std::string w = escape_forlike(value);
        if (!k) {
            info->append(conj, {});
            const like_set s = word_condition(w);
            info->append(s.text(), s.values);
            emitted = true;
        } else if (key_is(k, "name") || key_is(k, "filename")) {
            like_set s;
            s.add_all("_filename", w, {"W%", "% W%", "%.W%", "%-W%", "%\\_W%"});
            s.add_all("_name", w, {"W%", "% W%", "%.W%", "%-W%", "%\\_W%"});
            info->append(conj + s.text(), s.values);
            emitted = true;
        } else if (key_is(k, "tag") || key_is(k, "tags")) {
            like_set s;
            s.add_all("_tags", w, {"W%", "% W%", "%,W%"});
            info->append(conj + s.text(), s.values);
            emitted = true;
        } else if (key_is(k, "text")) {
            like_set s;
            s.add_all("_filtertext", w, {"W%", "% W%"});
            info->append(conj + s.text(), s.values);
            emitted = true;
        } else if (key_is(k, "path") || key_is(k, "location")) {
            info->append(conj + search_like("_path"), {"%" + w + "%"});
            info->explicitscope = true;
            emitted = true;
        } else if (key_is(k, "before") || key_is(k, "after")) {
            // A term without a readable date adds nothing and the rest of the search goes on.
            if (unibrowser_search_fixdate(t) == 0) {
                info->append(conj + (key_is(k, "before") ? "_modified < ?" : "_modified > ?"), {searchterm_word(t)});
                emitted = true;
            }
        } else if (key_is(k, "collection")) {
            search_sql c;
            // A collection that yields no condition is skipped, and the scope stays as it was.
            if (unibrowser_search_collection_contents_to_string(value, *info, c)) {
                info->append(conj + c.text, c.values);
                info->explicitscope = true;
                emitted = true;
            }
        } else if (key_is(k, "recent")) {
            const std::vector<std::string> names = unibrowser_search_recentfiles_to_string();
            std::string markers;
            for (size_t i = 0; i < names.size(); ++i)
                markers += i ? ", ?" : "?";
            // Any value but "true" asks for files that aren't recent. Without recent files the
            // list is "()", which SQLite accepts: IN then matches nothing and NOT IN everything.
            info->append(conj + (value == "true" ? "_filename IN (" : "_filename NOT IN (") + markers + ")", names);
            info->explicitscope = true;
            emitted = true;
        } else if (key_is(k, "factory")) {
            // Adds no condition itself; it decides whether unibrowser_search_parse appends the
            // factory exclusion.
            info->explicitscope = value == "true";
        } else if (key_is(k, "lastadded")) {
            if (info->orderby.empty())
                info->orderby = "_added DESC";
            // "lastadded:20" limits the result to 20 rows; a word that isn't a number reads as 0
            // and leaves the limit alone. An order or limit set earlier is kept.
            const long n = std::strtol(value.c_str(), nullptr, 10);
            if (info->limit == 0 && n != 0)
                info->limit = static_cast<int32_t>(n);
            lastadded = true;
            lastadded_negated = negated;
        } else if (key_is(k, "kind")) {
            kinds.push_back({value, negated});
        } else if (key_is(k, "package")) {
            packages.push_back({value, negated});
            info->explicitscope = true;
        }
    }

    // The condition functions push their values straight into the parameters, so nothing else may
    // push between the loop and the text added after it.
    const auto emit_list = [&](const std::vector<held_term> &list, auto condition) {
        if (list.empty())
            return;
        std::string sql = emitted ? " AND (" : "(";
        for (size_t i = 0; i < list.size(); ++i) {
            if (i)
                sql += " OR ";
            condition(list[i].word, list[i].negated, *info, sql);
        }
        // The values were pushed in order while the text was built.
        info->conditions += sql + ")";
        emitted = true;
    };
    emit_list(kinds, kind_condition);
    emit_list(packages, package_condition);
    if (lastadded) {
        std::string sql = emitted ? " AND " : "";
        if (lastadded_negated)
            sql += "NOT ";
        // Compares with the build date stored in the database, so it needs no parameter.
        sql += " (_added > (SELECT _value from _environment WHERE _key IS 'builddate')) ";
        info->conditions += sql;
        info->explicitscope = true;
        emitted = true;
    }
    return emitted ? 0 : -1;
}

// The entry for a whole search and for each stored search inside it. It adds the limits, the outer
// brackets and the factory exclusion around unibrowser_search_parse_do.
long unibrowser_search_parse(t_unibrowser_queryinfo *info, const char *key)
{
    // Just the outermost call refills the term count.
    if (s_nesting == 0)
        s_terms_left = k_terms_max;
    const long terms = count_terms(info->tokens);
    // The typed search runs at level 0 and stored searches at 1 and 2; a call at level 3 is
    // refused.
    if (s_nesting >= k_nesting_max || terms > s_terms_left)
        return -1;
    // Used terms aren't given back: a search of 200 terms leaves 56 for all its stored searches
    // together.
    s_terms_left -= terms;
    // The query may already hold text, so the opening bracket goes where this call's part begins.
    const size_t start = info->conditions.size();
    ++s_nesting;
    const long made = unibrowser_search_parse_do(info, key);
    // Lowered before the result is tested, so a failed parse can't leave the level raised for the
    // next search.
    --s_nesting;
    if (made != 0)
        return -1;
    // Without the brackets an OR inside would bind looser than the AND below, and the exclusion
    // would apply to the last alternative alone.
    info->conditions.insert(start, "(");
    info->conditions += ")";
    // Tested after parsing, because terms such as "path" or "package" set the scope on the way.
    if (!info->explicitscope) {
        const search_sql &f = unibrowser_search_factory_query();
        info->append(" AND" + f.text, f.values);
    }
    return 0;
}

}
