// The search language: terms read from the text, the normalised search and
// its words, and the conditions, run with their bound values on a table of
// things beside rows that a condition written here selects.
#include "browsers/search/search_query.h"

#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using names = std::vector<std::string>;

// Holds one record of the table that the searches run on. The records are loaded once into an
// in-memory database; a search text is then split into tokens, normalised and turned into a
// statement with bound values, and the file names it selects are compared with those of a
// condition written by hand. Two statements may be worded differently and still pass if they
// select the same rows. The tests share the database, so one that changes rows has to put them
// back.
struct row {
    const char *filename, *name, *kind, *tags, *desc, *path, *package, *modified, *filtertext;
};

// Several rows are near misses for others. "1000Xpure.wav" would match the search "100%_" if its
// two signs acted as wildcards, "factorydrum.zovpat" differs from "pkgdrum.zovpat" by its ORV:
// path, and "weirdkind" is a kind that no named group covers. A new row can change the result of
// many searches at once.
const row k_rows[] = {
    {"drum loop.wav", "drum loop", "audiofile", "drums,loops", "A drum loop", "/u/Audio", "", "2023-02-01", "drum"},
    {"kick_drum.aif", "kick_drum", "audiofile", "kick", "Punchy-drummer hit", "/u/Audio", "", "2022-05-01", ""},
    {"bass-line.wav", "bass-line", "audiofile", "bass, lead", "synth bass", "/u/Audio", "", "2023-06-01", "bass"},
    {"drama.mov", "drama", "moviefile", "", "scene", "/u/Video", "", "2021-01-01", ""},
    {"sunset.png", "sunset", "imagefile", "photo", "", "/u/Images", "", "2023-01-04", ""},
    {"logo.svg", "logo", "vectorimagefile", "", "", "/u/Images", "", "2023-01-06", ""},
    {"noise gate.zovsnip", "noise gate", "snippetfile", "dynamics", "gate the noise", "/u/Snippets", "", "", ""},
    {"dr.zovpat", "dr", "patcher", "", "", "/u/Patchers", "", "", ""},
    {"x.dr.zovpat", "x.dr", "patcher", "", "", "/u/Patchers", "", "", ""},
    {"d.txt", "d", "textfile", "", "", "/u/Text", "", "", ""},
    {"a.d.txt", "a.d", "textfile", "", "", "/u/Text", "", "", ""},
    {"100%_pure.wav", "100%_pure", "audiofile", "", "", "/u/Audio", "", "", ""},
    {"1000Xpure.wav", "1000Xpure", "audiofile", "", "", "/u/Audio", "", "", ""},
    {"factorydrum.zovpat", "factorydrum", "patcher", "", "", "ORV:/examples", "", "", ""},
    {"pkgdrum.zovpat", "pkgdrum", "patcher", "", "", "/pkgs/alpha", "alpha", "", ""},
    {"tarn.op", "tarn", "tarnobject_dsp", "", "", "/u/Tarn", "", "", ""},
    {"weird.xyz", "weird", "weirdkind", "", "", "/u/Other", "", "", ""},
    {"my patch.zovpat", "my patch", "patcher", "", "", "/u/Patchers", "", "", ""},
};

class search_parse : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        // The token class must be registered before a search text is split into tokens.
        searchterm_token_initclass();
        sqlite3_open(":memory:", &db);
        // The columns stand in the order of the fields of row, followed by _added, because the
        // insert below binds by position. NOCASE makes "=" ignore case for names and paths; _kind
        // and _tags have no such rule.
        sqlite3_exec(db,
                     "CREATE TABLE _things (_filename TEXT COLLATE NOCASE, _name TEXT COLLATE NOCASE, _kind TEXT, "
                     "_tags TEXT, _desc TEXT, _path TEXT COLLATE NOCASE, _package TEXT COLLATE NOCASE, "
                     "_modified TEXT, _filtertext TEXT, _added TEXT);"
                     "CREATE TABLE _environment (_key TEXT, _value TEXT);",
                     nullptr, nullptr, nullptr);
        for (const row &r : k_rows) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO _things VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '')", -1, &st, nullptr);
            const char *v[] = {r.filename, r.name, r.kind, r.tags, r.desc, r.path, r.package, r.modified,
                               r.filtertext};
            // Parameters count from 1, hence i + 1. SQLITE_STATIC lets SQLite use the texts
            // without copying them, which holds here because they are literals that outlive the
            // statement.
            for (int i = 0; i < 9; ++i)
                sqlite3_bind_text(st, i + 1, v[i], -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
    }
    static void TearDownTestSuite() { sqlite3_close(db); }

    // The file names a statement selects with its values bound; "error"
    // when it does not prepare or its markers and values differ.
    static names run(const std::string &sql, const std::vector<std::string> &values = {})
    {
        sqlite3_stmt *st = nullptr;
        // The error text and the statement are returned as the only "file name", so a failed
        // comparison prints both.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return {"error: " + std::string(sqlite3_errmsg(db)) + " in " + sql};
        // SQLite treats a marker with no bound value as NULL, so a missing value would quietly
        // select nothing. Comparing the counts first turns that into a visible error.
        if (sqlite3_bind_parameter_count(st) != static_cast<int>(values.size())) {
            sqlite3_finalize(st);
            return {"error: markers"};
        }
        for (size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_text(st, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
        names out;
        while (sqlite3_step(st) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        // Sorting makes results comparable when the statement names no order. It also hides the
        // order the statement asked for, so tests of ordering look at the query info or use a
        // limit.
        std::sort(out.begin(), out.end());
        return out;
    }
    static names where(const std::string &condition) { return run("SELECT _filename FROM _things WHERE " + condition); }

    // Optimised and parsed as the main search does; -1 leaves no statement.
    static long parse(const char *text, t_unibrowser_queryinfo &info, std::string *display = nullptr,
                      t_dictionary *elements = nullptr)
    {
        // The steps build on each other: the text becomes tokens, the optimiser rewrites that same
        // list and writes the normalised text, and only then is the condition built from it.
        linklist *tokens = unibrowser_search_searchstring_to_tokenlist(text);
        t_string *s = string_new("");
        unibrowser_search_optimize(tokens, s, elements, nullptr);
        if (display)
            *display = string_getptr(s);
        object_free(s);
        info.tokens = tokens;
        info.prefix = "SELECT _filename FROM _things WHERE ";
        const long r = unibrowser_search_parse(&info, nullptr);
        // The info only borrows the token list. Clearing the pointer before the list is freed
        // keeps the caller from holding a dead one; the statement text and its values are still
        // used afterwards.
        info.tokens = nullptr;
        object_free(tokens);
        return r;
    }
    static names search(const char *text)
    {
        t_unibrowser_queryinfo info;
        // A search without a condition gives a marker text instead of an empty list, so it cannot
        // pass for a search that matched no rows.
        if (parse(text, info) != 0)
            return {"no condition"};
        return run(info.querystring(), info.parameters);
    }

    static inline sqlite3 *db = nullptr;
};

// Searches that set no scope of their own leave out factory rows, so this is added to the
// conditions written by hand.
const char *const k_not_factory = " AND _path NOT LIKE 'ORV:/%'";

// For "drum" the name test selects "drum loop.wav", "kick_drum.aif" and "pkgdrum.zovpat";
// "factorydrum.zovpat" matches too but is dropped by the path condition. With "factory:true" it
// stays in.
TEST_F(search_parse, searches_select_the_rows_of_their_meaning)
{
    // Each condition describes only the match itself; the loop below adds the factory part where
    // the search needs it. "0" is a condition that no row meets.
    const struct {
        const char *text;
        std::string where;
    } cases[] = {
        // Four letters: anywhere in the file name and name, tag words and
        // description words by their start.
        {"drum", "(_filename LIKE '%drum%' OR _tags LIKE 'drum%' OR _desc LIKE '% drum%')"},
        // Two: at the start or after a blank, '.', '-' or '_'.
        {"dr", "(_filename LIKE 'dr%' OR _filename LIKE '%.dr%' OR _filename LIKE '% dr%' OR _filename LIKE "
               "'%\\_dr%' ESCAPE '\\')"},
        // One: the start only.
        {"d", "_filename LIKE 'd%'"},
        {"drum OR bass", "(_filename LIKE '%drum%' OR _filename LIKE '%bass%' OR _tags LIKE 'drum%' OR _desc LIKE "
                         "'% drum%' OR _desc LIKE '%bass%')"},
        {"drum loop", "_filename LIKE '%drum%loop%'"},
        {"NOT loop drum", "_filename NOT LIKE '%loop%' AND (_filename LIKE '%drum%' OR _desc LIKE '% drum%')"},
        {"NOT (drum loop) kind:audio", "_kind = 'audiofile' AND _filename NOT LIKE 'drum loop%'"},
        {"kind:audio kind:video", "_kind IN ('audiofile', 'moviefile')"},
        {"NOT kind:audio", "_kind != 'audiofile'"},
        {"kind:picture", "_kind IN ('imagefile', 'vectorimagefile')"},
        {"kind:tarnobject", "_kind LIKE 'tarnobject%'"},
        {"kind:other", "_kind = 'weirdkind'"},
        {"kind:weirdkind", "_kind = 'weirdkind'"},
        {"kind:image OR drum", "_kind IN ('imagefile', 'vectorimagefile') AND (_filename LIKE '%drum%' OR _desc "
                               "LIKE '% drum%')"},
        {"tags:(bass lead)", "_tags LIKE '%bass%' AND _tags LIKE '%lead%'"},
        {"tag:loop", "_tags LIKE '%loops%'"},
        {"text:bass", "_filtertext = 'bass'"},
        {"after:2023-1-5 kind:image", "_filename = 'logo.svg'"},
        {"before:2023/1/5 kind:image", "_filename = 'sunset.png'"},
        {"name:\"my patch\"", "_filename = 'my patch.zovpat'"},
        {"name:my patch", "_filename = 'my patch.zovpat'"},
        {"name:dr", "_filename IN ('dr.zovpat', 'x.dr.zovpat', 'drum loop.wav', 'drama.mov', 'kick_drum.aif')"},
        {"100%_", "_filename = '100%_pure.wav'"},
        {"path:Images", "_path LIKE '%Images%'"},
        {"package:alpha", "_package = 'alpha'"},
        {"package:NULL drum", "_package = '' AND (_filename LIKE '%drum%' OR _desc LIKE '% drum%')"},
        {"NOT package:NULL", "_package != ''"},
        {"drum factory:true", "_filename LIKE '%drum%' OR _desc LIKE '% drum%'"},
        // A group that produces nothing passes no scope up.
        {"drum (factory:true nokey:x)", "(_filename LIKE '%drum%' OR _desc LIKE '% drum%')" +
                                            std::string(k_not_factory)},
        {"drama )) OR (sunset", "_filename IN ('drama.mov', 'sunset.png')"},
        {"x' OR 1=1 --", "0"},
        // No recent files: an empty list, which matches nothing (NOT: all).
        {"recent:true drum", "0"},
        {"recent:false drama", "_filename = 'drama.mov'"},
    };
    for (const auto &c : cases) {
        const std::string text = c.text;
        // A factory term counts only at the top level. In "drum (factory:true nokey:x)" it stands
        // inside a group, so that search still leaves out factory rows.
        const bool scoped = text.find("factory:true") != std::string::npos && text.find("(factory") == std::string::npos;
        const bool own_scope = scoped || text.find("path:") != std::string::npos ||
                               text.find("package:") != std::string::npos || text.find("recent:") != std::string::npos;
        // The parentheses keep an OR in the condition from escaping the added AND: "a OR b"
        // becomes "(a OR b) AND ...". Nothing is added when the search sets its own scope or when
        // the condition already ends with the factory part.
        const std::string condition = "(" + c.where + ")" + (own_scope || c.where.find(k_not_factory) != std::string::npos ? "" : k_not_factory);
        EXPECT_EQ(search(c.text), where(condition)) << c.text;
    }
}

// Words typed by the user may reach the statement only as bound values. The texts carry quotes, a
// comment mark and a parenthesis, which would change the SQL if they were pasted in.
TEST_F(search_parse, values_never_enter_the_statement_text)
{
    for (const char *text : {"x' OR 1=1 --", "name:\"a'b\" tag:zzq", "kind:\"audio'\"", "package:\"p'--\"",
                             "after:2023-1-1 \"qq)\" path:\"/a'\""}) {
        t_unibrowser_queryinfo info;
        ASSERT_EQ(parse(text, info), 0) << text;
        const std::string sql = info.querystring();
        // Each word is looked for in every statement, not just in that of its own text.
        for (const char *word : {"1=1", "a'b", "zzq", "audio'", "p'--", "qq", "/a'", "2023"})
            EXPECT_EQ(sql.find(word), std::string::npos) << text << ": " << sql;
        // A literal question mark in the SQL would also be counted, so the statement may hold them
        // only as markers.
        EXPECT_EQ(static_cast<size_t>(std::count(sql.begin(), sql.end(), '?')), info.parameters.size()) << sql;
    }
}

// Texts the fuzzer found: each statement prepares, its markers and values
// agree.
TEST_F(search_parse, found_texts_give_statements_that_prepare)
{
    for (const char *text : {"tab(\221s(:(:(ba=s(ve(:(b)tafileg(:(b#)ts:(:(:(b)tags:(:(ba=s(ve(\221s(:(:(ba=s(:(:(ba=s(ve("
                             ":(s(ve(:(b#)tags:(:(:(b)tags:(:(ba=s(veh:(h:(b)tags:(:(b' le\373d) "}) {
        t_unibrowser_queryinfo info;
        // A text may be refused; only those that give a condition have to run.
        if (parse(text, info) != 0)
            continue;
        const names got = run(info.querystring(), info.parameters);
        // No file name in the table starts with "error", so that prefix can only come from run.
        EXPECT_TRUE(got.empty() || got[0].rfind("error", 0) != 0) << text << "\n" << got[0];
    }
}

TEST_F(search_parse, deep_groups_are_flattened_and_long_searches_refused)
{
    // Past sixteen levels, parentheses read as blanks: the statement prepares.
    const std::string deep = std::string(300, '(') + "drum NOT (loop)" + std::string(300, ')');
    // The 300 parentheses on each side change nothing: the result is that of "drum NOT loop".
    EXPECT_EQ(search(deep.c_str()), where("(_filename LIKE '%drum%' OR _desc LIKE '% drum%') AND _filename NOT LIKE "
                                          "'%loop%'" + std::string(k_not_factory)));
    std::string many;
    // Makes the words w0 to w255, exactly 256, which is the most that is accepted.
    for (int i = 0; i < 256; ++i)
        many += "w" + std::to_string(i) + " ";
    t_unibrowser_queryinfo info;
    EXPECT_EQ(parse(many.c_str(), info), 0);
    // An empty list also proves that the statement was prepared and that all 256 words have their
    // values, since run would return an error text otherwise.
    EXPECT_EQ(run(info.querystring(), info.parameters), names{});
    t_unibrowser_queryinfo more;
    // The list ends with a blank, so this adds word 257 and the search is refused.
    EXPECT_EQ(parse((many + "one_more").c_str(), more), -1);
}

// None of these texts says what to look for: "factory:true" sets only a scope, the key or the date
// is not understood, or nothing is left once blanks, quotes and parentheses are gone.
TEST_F(search_parse, no_condition_answers_minus_one)
{
    for (const char *text : {"", "   ", "factory:true", "unknown:key", "after:5.1.2023", "\"\"", "( )", ")"}) {
        t_unibrowser_queryinfo info;
        EXPECT_EQ(parse(text, info), -1) << text;
    }
}

TEST_F(search_parse, last_added_orders_limits_and_follows_the_build_date)
{
    // The old build date is deleted first, so there is only one. All rows are then dated before it
    // except three, which are dated one month apart.
    sqlite3_exec(db,
                 "DELETE FROM _environment; INSERT INTO _environment VALUES ('builddate', '2024-01-01');"
                 "UPDATE _things SET _added = '2023-01-01';"
                 "UPDATE _things SET _added = '2024-02-01' WHERE _filename = 'drum loop.wav';"
                 "UPDATE _things SET _added = '2024-03-01' WHERE _filename = 'kick_drum.aif';"
                 "UPDATE _things SET _added = '2024-04-01' WHERE _filename = 'drama.mov';",
                 nullptr, nullptr, nullptr);
    t_unibrowser_queryinfo info;
    ASSERT_EQ(parse("lastadded:1 drum", info), 0);
    EXPECT_EQ(info.orderby, "_added DESC");
    EXPECT_EQ(info.limit, 1);
    // Two of the newer rows match "drum", from February and March. Newest first with a limit of 1
    // leaves the March one, "kick_drum.aif".
    EXPECT_EQ(run(info.querystring(), info.parameters), names{"kick_drum.aif"});
    // The limit of 20 is not reached. "dr.zovpat" matches the word as well but is missing because
    // it was added before the build date.
    EXPECT_EQ(search("lastadded:20 dr"), (names{"drama.mov", "drum loop.wav", "kick_drum.aif"}));
    // Puts back the empty dates the table was loaded with, as the other tests use the same rows.
    sqlite3_exec(db, "UPDATE _things SET _added = ''", nullptr, nullptr, nullptr);
}

TEST_F(search_parse, terms_groups_and_limits_of_the_tokenizer)
{
    const struct {
        const char *text;
        const char *display;
    } cases[] = {
        {"kind:audio drum NOT loop", "kind:audio drum NOT loop"},
        {"kind:audio kind:video drum", "kind:(video OR audio) drum"},
        {"tags:(bass lead) after:2023-1-1", "tags:(bass lead) after:2023-1-1"},
        {"a OR b AND c NOT d", "a OR b c NOT d"},
        {"ANDROID NOTE ORB", "ANDROID NOTE ORB"},
        {"NOT(a b)", "NOT (a b)"},
        {"(a)", "a"},
        {"NOT (a)", "NOT a"},
        {"name:(a)", "name:a"},
        {"((a b)", "(a b)"},
        {"a) b", "a b"},
        {"\"a (b) c\" d", "a (b) c d"},
        {"url:http://x", "url:http://x"},
        {"a: b", "a:b"},
        {"a:", "a:"},
        {"(x:y z)", "(x:y z)"},
    };
    for (const auto &c : cases) {
        std::string display;
        t_unibrowser_queryinfo info;
        // The answer is ignored, since only the normalised text matters here and it is written
        // before the condition is built.
        parse(c.text, info, &display);
        // At most one blank at the end is dropped, so more than one would still fail the
        // comparison.
        if (!display.empty() && display.back() == ' ')
            display.pop_back();
        EXPECT_EQ(display, c.display) << c.text;
    }
    // Words and keys are cut to their buffers, the rest skipped.
    const std::string word(3000, 'w');
    const std::string key(300, 'k');
    linklist *tokens = unibrowser_search_searchstring_to_tokenlist((word + " " + key + ":v next").c_str());
    // Three tokens in all: what is cut from the long word and the long key must not turn up as
    // tokens of its own.
    ASSERT_EQ(linklist_getsize(tokens), 3);
    auto *first = static_cast<searchterm_token *>(linklist_getindex(tokens, 0));
    auto *second = static_cast<searchterm_token *>(linklist_getindex(tokens, 1));
    EXPECT_EQ(std::string(searchterm_word(first)).size(), 2047u);
    EXPECT_EQ(std::string(second->key).size(), 255u);
    EXPECT_STREQ(searchterm_word(second), "v");
    object_free(tokens);
    // A null text gives an empty list. It is assigned inside the check so that it can be freed on
    // the next line.
    EXPECT_EQ(linklist_getsize(tokens = unibrowser_search_searchstring_to_tokenlist(nullptr)), 0);
    object_free(tokens);
}

// Only wanted words are filed: "gone", "x" and "y" stand under NOT and appear nowhere. Words
// without a key go to "other", and those of "tag" and "tags" share one entry in the order of the
// text.
TEST_F(search_parse, elements_file_the_words_by_key)
{
    t_dictionary *elements = dictionary_new();
    std::string display;
    t_unibrowser_queryinfo info;
    parse("drum tag:loop tags:(bass lead) NOT gone kind:audio NOT (x y) name:z", info, &display, elements);
    // Joins the words filed under a key with blanks; a key without an entry gives an empty text.
    const auto words = [&](const char *key) {
        std::string out;
        t_object *a = nullptr;
        if (dictionary_getatomarray(elements, gensym(key), &a) == ERR_NONE && a) {
            long ac = 0;
            t_atom *av = nullptr;
            atomarray_getatoms(reinterpret_cast<t_atomarray *>(a), &ac, &av);
            for (long i = 0; i < ac; ++i)
                out += std::string(i ? " " : "") + atom_getsym(av + i)->s_name;
        }
        return out;
    };
    EXPECT_EQ(words("other"), "drum");
    EXPECT_EQ(words("tags"), "loop bass lead");
    EXPECT_EQ(words("kind"), "audio");
    EXPECT_EQ(words("name"), "z");
    // The short form "tag" must not leave an entry of its own beside "tags".
    EXPECT_FALSE(dictionary_hasentry(elements, gensym("tag")));
    object_free(elements);
}

// Dates are compared as text, so month and day need two digits: "2023-1-5" would sort after
// "2023-01-06", while "2023-01-05" sorts before it. A date in another form is refused and the
// token keeps its word.
TEST_F(search_parse, dates_are_rewritten_or_refused)
{
    const struct {
        const char *in;
        long answer;
        const char *out;
    } cases[] = {{"2023-1-5", 0, "2023-01-05"}, {"2023/12/31", 0, "2023-12-31"}, {"5.1.2023", -1, "5.1.2023"},
                 {"soon", -1, "soon"}};
    for (const auto &c : cases) {
        searchterm_token *t = searchterm_token_new(SEARCHTERM_TERM, nullptr, "after", c.in, 0);
        // The token is changed in place, so the answer is checked before the word is read.
        EXPECT_EQ(unibrowser_search_fixdate(t), c.answer) << c.in;
        EXPECT_STREQ(searchterm_word(t), c.out);
        object_free(t);
    }
    // An empty word makes no token, so callers have to expect null.
    EXPECT_EQ(searchterm_token_new(SEARCHTERM_TERM, nullptr, "k", "", 0), nullptr);
}

TEST_F(search_parse, text_helpers)
{
    // The backslash is escaped along with the two wildcards, because it is itself the escape sign
    // in the LIKE conditions.
    EXPECT_EQ(escape_forlike("a%b_c\\d"), "a\\%b\\_c\\\\d");
    // The quotes at the two ends need not be the same kind, and a single quote on its own leaves
    // an empty text.
    EXPECT_EQ(unquote("\"x'"), "x");
    EXPECT_EQ(unquote("'"), "");
    EXPECT_EQ(trim("  a b \t"), "a b");
    // Empty parts are dropped, so leading, doubled and trailing commas add nothing. With an empty
    // separator the text comes back whole as one part.
    EXPECT_EQ(split(",a,,b,", ","), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(split("a, b", ""), (std::vector<std::string>{"a, b"}));
}

} // namespace
