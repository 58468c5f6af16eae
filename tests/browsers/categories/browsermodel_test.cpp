// The query model between a test owner and a test window: the calling
// order of the base pass and the listing, skipped rows, owner-made rows and
// file names that hold characters of message text.
#include "browsers/categories/browsermodel.h"
#include "browsers/categories/categoryowner.h"

#include "browsers/search/searchterm.h"
#include "core/object/messages/dispatch.h"
#include "support/zovdb_suite.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/db.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using texts = std::vector<std::string>;

// The owner and the window write to this one log, so a single comparison checks the order of calls
// across both.
texts &calls()
{
    static texts c;
    return c;
}

// A category owner that lists what its test asks and records each call.
struct test_owner {
    // The object header has to be the first member, so that a pointer to the struct is also a
    // valid object pointer.
    t_object ob;
    long steps;     // base statements answered
    long sql;       // 1: the listing is a statement, 0: owner-made rows
    long ownrows;   // rows of the owner-made listing
    long ownfields; // their field count
};

// The model asks with rising step numbers until it gets null. With steps at 0 the very first
// question ends the pass.
void *owner_basequery(test_owner *x, long step, categoryowner_statement *st)
{
    calls().push_back("basequery " + std::to_string(step));
    if (step >= x->steps)
        return nullptr;
    st->sql = "SELECT _filename, _kind FROM _things WHERE _kind IS ? ORDER BY _filename";
    // Step 0 matches the rows the suite inserted. Later steps ask for a kind that none of them
    // has, which gives a statement without rows.
    st->values = {step == 0 ? "audiofile" : "nothing"};
    return st;
}

void owner_baseresult(test_owner *, long step, long row, long count, char **fields)
{
    calls().push_back("baseresult " + std::to_string(step) + " " + std::to_string(row) + " " +
                      std::to_string(count) + " " + fields[0]);
}

// The answer depends on the argument, 40 for the opening call and 41 for the closing one, so a
// test can tell which of the two the model passed on.
long owner_finalize(test_owner *, long done)
{
    calls().push_back("finalize " + std::to_string(done));
    return 40 + done;
}

void *owner_query(test_owner *x, t_symbol *text, t_dictionary *, categoryowner_statement *st)
{
    calls().push_back(std::string("query ") + text->s_name);
    // Null means that there is no statement, and the model turns to "results" and "nthresult" for
    // the rows.
    if (!x->sql)
        return nullptr;
    st->sql = "SELECT _filename, _kind FROM _things WHERE _path IS ? AND _filename LIKE ? ESCAPE '\\' ORDER BY _id";
    // The text is escaped first and the wildcard added afterwards, so only the last percent sign
    // acts as one: "a%" becomes "a\%%". The values follow the order of the question marks in the
    // statement.
    st->values = {"/model", escape_forlike(text->s_name) + "%"};
    return st;
}

void owner_results(test_owner *x, long *rows, long *fields)
{
    calls().push_back("results");
    *rows = x->ownrows;
    *fields = x->ownfields;
}

void owner_nthresult(test_owner *, long row, char **fields)
{
    // The fields are handed out as bare pointers, so the strings are static and stay alive after
    // the return. Only the first two fields are filled, whatever count the owner reported.
    static std::string names[3] = {"own0.wav", "own1.wav", "own2.wav"};
    static std::string kind = "audiofile";
    calls().push_back("nthresult " + std::to_string(row));
    fields[0] = names[row % 3].data();
    fields[1] = kind.data();
}

// The count in the log is the one the model passes, which shows whether it was limited. The kind
// is read from the second field only when the count says that there is one.
void owner_filter(test_owner *, long row, long count, char **fields, t_dictionary *, char *displayname, char *skip,
                  t_dictionary **metadata, t_symbol **kind)
{
    calls().push_back("filter " + std::to_string(row) + " " + std::to_string(count));
    *skip = std::strstr(fields[0], "skip") != nullptr;
    // The angle brackets prove that the window shows the name the filter wrote and not the raw
    // file name. The write is bounded by the size of the model's buffer.
    std::snprintf(displayname, k_categoryowner_displayname_max, "<%s>", fields[0]);
    *kind = gensym(count > 1 && fields[1] ? fields[1] : "none");
    // Only the first row gets metadata, so a dictionary carried over to a later row would show up
    // as an extra "|m". It is handed to the model and not freed here.
    if (row == 0) {
        *metadata = dictionary_new();
        dictionary_appendsym(*metadata, gensym("description"), gensym("first"));
    }
}

struct test_window {
    t_object ob;
};

// One entry is added for each "displayresults", an empty one included, so an index picks the
// result of a given query.
std::vector<texts> &shown()
{
    static std::vector<texts> s;
    return s;
}

// The rows are copied out as text, because the test must not depend on the dictionary once the
// call has returned. A missing entry becomes "?" and metadata adds "|m".
void *window_displayresults(test_window *, t_dictionary *results)
{
    calls().push_back("displayresults");
    texts rows;
    long ac = 0;
    t_atom *av = nullptr;
    dictionary_getatoms(results, gensym("results"), &ac, &av);
    for (long i = 0; i < ac; ++i) {
        auto *d = static_cast<t_dictionary *>(atom_getobj(av + i));
        t_symbol *f = nullptr, *k = nullptr, *n = nullptr;
        dictionary_getsym(d, gensym("filename"), &f);
        dictionary_getsym(d, gensym("kind"), &k);
        dictionary_getsym(d, gensym("displayname"), &n);
        rows.push_back(std::string(f ? f->s_name : "?") + "|" + (k ? k->s_name : "?") + "|" +
                       (n ? n->s_name : "?") + (dictionary_hasentry(d, gensym("metadata")) ? "|m" : ""));
    }
    shown().push_back(rows);
    // The value 7 has no other source in this test, so seeing it as the answer of a query proves
    // that the window's answer is passed through.
    return reinterpret_cast<void *>(7L);
}

// The instance size is taken from T. The methods are registered as ATOM_PRIVATE, without a list of
// argument types, because they take raw pointers that no atom type describes.
template <typename T> t_class *test_class(const char *name, std::initializer_list<std::pair<const char *, method>> m)
{
    t_class *c = class_new(name, nullptr, nullptr, sizeof(T), nullptr, 0);
    for (const auto &[sel, fn] : m)
        class_addmethod(c, fn, sel, ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    return c;
}

class browsermodel_test : public zov_test::zovdb_suite {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(start_suite());
        browsermodel_initclass();
        owner_class = test_class<test_owner>(
            "modeltestowner", {{"basequery", fn_cast<method>(owner_basequery)},
                               {"baseresult", fn_cast<method>(owner_baseresult)},
                               {"finalize", fn_cast<method>(owner_finalize)},
                               {"query", fn_cast<method>(owner_query)},
                               {"results", fn_cast<method>(owner_results)},
                               {"nthresult", fn_cast<method>(owner_nthresult)},
                               {"filter", fn_cast<method>(owner_filter)}});
        window_class = test_class<test_window>("modeltestwindow",
                                               {{"displayresults", fn_cast<method>(window_displayresults)}});
        // The names hold a space, a quote, a semicolon, a comma, an at sign and a backslash, which
        // could split or change a file name sent as message text. The order matters: the listing
        // sorts by _id, so the row to be skipped lies between rows that are kept.
        for (const char *name : {"a b.wav", "q\"uote;x,y.wav", "@at.wav", "skip me.wav", "back\\slash.wav",
                                 "tail.wav"}) {
            const char *values[] = {name};
            zovdb_query_bound(nullptr,
                              "INSERT INTO _things (_filename, _kind, _path, _status) VALUES (?, 'audiofile', "
                              "'/model', '')",
                              1, values);
        }
    }
    static void TearDownTestSuite() { stop_suite(); }
    void SetUp() override
    {
        calls().clear();
        shown().clear();
        model = browsermodel_new();
        owner = static_cast<test_owner *>(object_alloc(owner_class));
        // The class has no constructor that would fill these fields, so they are all set before a
        // test uses the owner. By default there is no base statement and the listing is SQL.
        owner->steps = 0;
        owner->sql = 1;
        owner->ownrows = 0;
        owner->ownfields = 2;
        window = static_cast<t_object *>(object_alloc(window_class));
    }
    void TearDown() override
    {
        object_free(model);
        object_free(owner);
        object_free(window);
    }
    // The request is freed right after the call, together with the nested "extra" dictionary. This
    // works because the model shows the rows before its query returns.
    long query(const char *text)
    {
        t_dictionary *q = dictionary_new();
        dictionary_appendsym(q, gensym("text"), gensym(text));
        dictionary_appendsym(q, gensym("category"), gensym("browser_test"));
        dictionary_appendsym(q, gensym("classnamespace"), gensym("box"));
        dictionary_appenddictionary(q, gensym("extra"), reinterpret_cast<t_object *>(dictionary_new()));
        const long answer = reinterpret_cast<long>(object_method(model, gensym("query"), window, owner, q));
        object_free(q);
        return answer;
    }
    long basequery() { return reinterpret_cast<long>(object_method(model, gensym("basequery"), owner)); }

    static inline t_class *owner_class = nullptr;
    static inline t_class *window_class = nullptr;
    t_object *model = nullptr;
    test_owner *owner = nullptr;
    t_object *window = nullptr;
};

TEST_F(browsermodel_test, the_base_pass_is_framed_by_finalize_even_without_statements)
{
    // The answer is 41, that of the closing finalize, even though the owner had no statement to
    // run.
    EXPECT_EQ(basequery(), 41);
    EXPECT_EQ(calls(), (texts{"finalize 0", "basequery 0", "finalize 1"}));
    calls().clear();
    owner->steps = 2;
    EXPECT_EQ(basequery(), 41);
    // The size is checked first because the lines below index into the log and step back three
    // entries from its end.
    ASSERT_GE(calls().size(), 5u);
    EXPECT_EQ(calls().front(), "finalize 0");
    EXPECT_EQ(calls()[1], "basequery 0");
    // The base statement sorts by file name, and the at sign sorts before the letters, so
    // "@at.wav" is row 0. Its two fields give the count of 2.
    EXPECT_EQ(calls()[2], "baseresult 0 0 2 @at.wav");
    const texts tail(calls().end() - 3, calls().end());
    // Step 1 finds nothing and so leaves no "baseresult" line. Step 2 is answered with null, and
    // the pass is closed.
    EXPECT_EQ(tail, (texts{"basequery 1", "basequery 2", "finalize 1"}));
}

TEST_F(browsermodel_test, listing_rows_keep_their_file_names_whole_and_skipped_rows_leave_no_gap)
{
    EXPECT_EQ(query(""), 7);
    ASSERT_EQ(shown().size(), 1u);
    // "skip me.wav" was inserted fourth and is absent, with its neighbours now adjacent. The "|m"
    // stands at the first row alone.
    EXPECT_EQ(shown()[0], (texts{"a b.wav|audiofile|<a b.wav>|m", "q\"uote;x,y.wav|audiofile|<q\"uote;x,y.wav>",
                                 "@at.wav|audiofile|<@at.wav>", "back\\slash.wav|audiofile|<back\\slash.wav>",
                                 "tail.wav|audiofile|<tail.wav>"}));
    // The window is shown the rows before the query returns.
    EXPECT_EQ(calls().front(), "query ");
    EXPECT_EQ(calls().back(), "displayresults");
    // The text is a bound pattern.
    calls().clear();
    EXPECT_EQ(query("a%"), 7);
    // Were the percent sign still a wildcard, "a b.wav" would match. The window is told of the
    // empty result all the same.
    EXPECT_EQ(shown()[1], texts{});
    // The quote stays part of the bound value, so the condition after it never becomes SQL and no
    // row matches.
    EXPECT_EQ(query("x' OR 1=1 --"), 7);
    EXPECT_EQ(shown()[2], texts{});
}

TEST_F(browsermodel_test, owner_made_rows_are_read_row_by_row_and_cut_to_the_field_limit)
{
    owner->sql = 0;
    owner->ownrows = 3;
    // The owner claims 150 fields and the filter is told 100, so the model sets the limit, not the
    // owner.
    owner->ownfields = 150;
    EXPECT_EQ(query("any"), 7);
    // Each row is fetched and filtered before the next one is fetched, and the window is called
    // once at the end.
    EXPECT_EQ(calls(), (texts{"query any", "results", "nthresult 0", "filter 0 100", "nthresult 1", "filter 1 100",
                              "nthresult 2", "filter 2 100", "displayresults"}));
    EXPECT_EQ(shown()[0], (texts{"own0.wav|audiofile|<own0.wav>|m", "own1.wav|audiofile|<own1.wav>",
                                 "own2.wav|audiofile|<own2.wav>"}));
}

} // namespace
