/*
 * Runs the database layer's calls against a real SQLite file and checks the outcome, often over a
 * second connection that bypasses the layer. The fixture opens t.db in a temporary folder before a
 * test and closes it afterwards, so tests share no tables. Writes may still sit in an open
 * transaction of the layer, which is why rows() flushes before it reads. The tests cover the
 * length limit of statements, bound values, result conversion, nested transactions, views, tracing
 * and backup.
 */
#include "zov/db.h"

#include "platform/sqlite/sqlite_engine.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/common_symbols.h"
#include "core/object/interfaces/logging_support.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/systime.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using zov_test::log_line;
using zov_test::log_session;
using zov_test::temp_folder;

namespace {

class db_layer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        // The kernel's own log ends, so that the overrun lines reach the test's.
        logging_shutdown();
        sqlite_initclass();
        db_init();
    }
    // When the open fails, the assertion keeps the test body from running, though TearDown is
    // still called.
    void SetUp() override { ASSERT_EQ(db_open(gensym("__test__"), (folder / "t.db").c_str(), &db), 0); }
    void TearDown() override { db_close(&db); }

    // Rows of a statement read through SQLite itself.
    std::vector<std::string> rows(const std::string &sql)
    {
        // A second connection cannot see uncommitted rows, so without the flush a write just made
        // through the layer could be missing from the answer.
        db_transaction_flush(db);
        sqlite3 *conn = nullptr;
        std::vector<std::string> out;
        // Just the first column of a row is kept. A failed open or prepare gives an empty list,
        // the same as a statement without rows.
        if (sqlite3_open((folder / "t.db").c_str(), &conn) == SQLITE_OK) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(conn, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW) {
                    // SQLite answers a null pointer for a NULL value, shown here as "<null>". The
                    // text is copied at once because the next step invalidates it.
                    const unsigned char *t = sqlite3_column_text(st, 0);
                    out.emplace_back(t ? reinterpret_cast<const char *>(t) : "<null>");
                }
            // A connection with unfinished statements refuses to close, so the statement goes
            // first; finalizing a null one, after a failed prepare, does nothing.
            sqlite3_finalize(st);
        }
        sqlite3_close(conn);
        return out;
    }

    // The folder outlives the handle: TearDown closes db before the fixture's members are
    // destroyed.
    temp_folder folder;
    t_database *db = nullptr;
};

// A statement of exactly n characters: an update whose literal pads it.
std::string statement_of(size_t n)
{
    const std::string head = "UPDATE t SET v = '";
    const std::string tail = "'";
    // Head and tail take 18 + 1 characters, so n = 4095 leaves 4076 for the value, the length the
    // test below expects. An n under 19 would wrap the unsigned subtraction.
    return head + std::string(n - head.size() - tail.size(), 'x') + tail;
}

TEST_F(db_layer, runs_4095_characters_and_refuses_4096_with_the_overrun_line)
{
    ASSERT_EQ(db_query(db, nullptr, "CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('a')"), 0);
    log_session log;
    // Both functions share the limit, and the silent one still reports the overrun, hence the two
    // log lines at the end.
    for (auto query : {db_query, db_query_silent}) {
        // The format itself is just "%s", so the limit is seen to apply to the text after
        // formatting. The length of 1 read next shows that the refused statement left 'a' in
        // place.
        EXPECT_EQ(query(db, nullptr, "%s", statement_of(4096).c_str()), -1);
        EXPECT_EQ(rows("SELECT length(v) FROM t"), std::vector<std::string>{"1"});
        EXPECT_EQ(query(db, nullptr, "%s", statement_of(4095).c_str()), 0);
        EXPECT_EQ(rows("SELECT length(v) FROM t"), std::vector<std::string>{"4076"});
        // Puts the one-character value back so that the second round starts from the same state
        // and its first length check holds.
        db_query(db, nullptr, "UPDATE t SET v = 'a'");
    }
    EXPECT_EQ(log.finish(), (std::vector<log_line>{{"info", "DB: Query Overrun!"}, {"info", "DB: Query Overrun!"}}));
}

// A cut list would have run its first statement.
TEST_F(db_layer, silent_query_refuses_a_long_list_instead_of_running_its_head)
{
    ASSERT_EQ(db_query(db, nullptr, "CREATE TABLE t (v TEXT)"), 0);
    // The insert is complete within the first 32 characters and the whole list is 32 + 4090 = 4122
    // long, so text cut at the limit would still have held a valid insert.
    const std::string list = "INSERT INTO t VALUES ('first'); " + statement_of(4090);
    EXPECT_EQ(db_query_silent(db, nullptr, "%s", list.c_str()), -1);
    EXPECT_TRUE(rows("SELECT v FROM t").empty());
}

TEST_F(db_layer, silent_query_restores_the_log_attribute)
{
    // Set to 1 beforehand so that a log attribute left switched off would show. The query fails on
    // a table that does not exist, which covers the restore on the error path.
    object_attr_setlong(db, gensym("log"), 1);
    EXPECT_NE(db_query_silent(db, nullptr, "SELECT * FROM missing"), 0);
    EXPECT_EQ(object_attr_getlong(db, gensym("log")), 1);
}

TEST_F(db_layer, null_handle_answers)
{
    log_session log;
    t_db_result *r = nullptr;
    // The two calls differ on a null handle: db_query answers 0 and db_query_direct -1. A 0 from
    // db_query is therefore no proof that a statement ran.
    EXPECT_EQ(db_query(nullptr, &r, "SELECT 1"), 0);
    EXPECT_EQ(db_query_direct(nullptr, &r, "SELECT 1"), -1);
    EXPECT_EQ(db_result_numrecords(nullptr), 0);
    EXPECT_EQ(db_result_numfields(nullptr), 0);
    EXPECT_EQ(db_result_nextrecord(nullptr), nullptr);
    EXPECT_EQ(db_result_long(nullptr, 0, 0), 0);
    EXPECT_TRUE(log.finish().empty());
}

TEST_F(db_layer, table_new_names_the_key_column_by_the_singular)
{
    // One trailing "s" is dropped before "_id" is added, with no further rule for plurals: "glass"
    // becomes "glas_id", and "data", which has none, is kept whole.
    const struct {
        const char *table;
        const char *key;
    } cases[] = {{"things", "thing_id"}, {"glass", "glas_id"}, {"data", "data_id"}};
    for (const auto &c : cases) {
        db_query_table_new(db, c.table);
        // The column list is read from SQLite's own table information; a single row shows that a
        // new table starts with nothing but its key.
        EXPECT_EQ(rows(std::string("SELECT name FROM pragma_table_info('") + c.table + "')"),
                  std::vector<std::string>{c.key})
            << c.table;
    }
    EXPECT_EQ(db_query_table_addcolumn(db, "things", "_name", "TEXT", "COLLATE NOCASE"), 0);
    EXPECT_NE(db_query_table_addcolumn(db, "things", "_name", "TEXT", nullptr), 0); // already there, unreported
}

TEST_F(db_layer, result_conversions)
{
    t_db_result *r = nullptr;
    ASSERT_EQ(db_query(db, &r, "SELECT NULL, '42abc', '2.5', '2024-03-05 07:08:09', 'x' AS named"), 0);
    ASSERT_EQ(db_result_numrecords(r), 1);
    ASSERT_EQ(db_result_numfields(r), 5);
    // A NULL value is a null string but the number 0, so db_result_long alone cannot tell it from
    // a stored zero.
    EXPECT_EQ(db_result_string(r, 0, 0), nullptr);
    EXPECT_EQ(db_result_long(r, 0, 0), 0);
    // Digits are read up to the first other character, so '42abc' gives 42.
    EXPECT_EQ(db_result_long(r, 0, 1), 42);
    EXPECT_FLOAT_EQ(db_result_float(r, 0, 2), 2.5f);
    EXPECT_STREQ(db_result_fieldname(r, 4), "named");
    t_datetime d{2024, 3, 5, 7, 8, 9, 0};
    const t_ptr_uint seconds = systime_datetoseconds(&d);
    EXPECT_EQ(db_result_datetimeinseconds(r, 0, 3), seconds);
    char text[32];
    // The answer is the number of characters written without the terminator: 10 for the date, 1
    // for the space and 8 for the time.
    EXPECT_EQ(db_util_datetostring(seconds, text), 19);
    EXPECT_STREQ(text, "2024-03-05 07:08:09");
    t_ptr_uint back = 0;
    // The seconds come back both as the return value and through the pointer, and the two have to
    // agree.
    EXPECT_EQ(db_util_stringtodate(text, &back), seconds);
    EXPECT_EQ(back, seconds);
    // The result keeps a cursor. Its single row is handed out once, the next call answers null,
    // and a reset makes the row available again.
    char **record = db_result_nextrecord(r);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record[1], "42abc");
    EXPECT_EQ(db_result_nextrecord(r), nullptr);
    db_result_reset(r);
    EXPECT_NE(db_result_nextrecord(r), nullptr);
    // Clearing drops the rows but not the result object, which still has to be freed.
    db_result_clear(r);
    EXPECT_EQ(db_result_numrecords(r), 0);
    object_free(r);
}

TEST_F(db_layer, execstring_answers_the_rows_of_the_last_statement_with_columns)
{
    t_db_result *r = nullptr;
    // The closing INSERT has no columns, so it does not replace the rows of the SELECT before it.
    // It does run, as the second row in the table shows.
    ASSERT_EQ(db_query(db, &r, "CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('a'); SELECT v FROM t; "
                               "INSERT INTO t VALUES ('b')"),
              0);
    ASSERT_EQ(db_result_numrecords(r), 1);
    EXPECT_STREQ(db_result_string(r, 0, 0), "a");
    object_free(r);
    EXPECT_EQ(rows("SELECT v FROM t"), (std::vector<std::string>{"a", "b"}));
}

// A value bound is compared as it is: a double-quoted text would name a column.
TEST_F(db_layer, bound_values_are_never_statement_text)
{
    ASSERT_EQ(db_query(db, nullptr, "CREATE TABLE t (_path TEXT); INSERT INTO t VALUES ('a'), ('b')"), 0);
    t_db_result *r = nullptr;
    // SQLite takes the double-quoted "_path" as the column, which equals itself in both rows. The
    // bound call below compares with the text _path instead and finds none.
    ASSERT_EQ(db_query(db, &r, "SELECT count(*) FROM t WHERE _path = \"_path\""), 0);
    EXPECT_STREQ(db_result_string(r, 0, 0), "2"); // what an unbound double-quoted value does
    object_free(r);
    const char *values[] = {"_path"};
    ASSERT_EQ(db_query_bound(db, &r, "SELECT count(*) FROM t WHERE _path = ?", 1, values), 0);
    EXPECT_STREQ(db_result_string(r, 0, 0), "0");
    object_free(r);
    // Pasted into the statement, this text would end the literal and drop the table. Bound, it is
    // stored as a third row, which the count confirms.
    const char *hostile[] = {"x'); DROP TABLE t; --"};
    EXPECT_EQ(db_query_bound(db, nullptr, "INSERT INTO t VALUES (?)", 1, hostile), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM t"), std::vector<std::string>{"3"});
    // Two placeholders with one value are refused; the count must match the statement.
    EXPECT_NE(db_query_bound(db, nullptr, "INSERT INTO t VALUES (?, ?)", 1, hostile), 0);
}

TEST_F(db_layer, the_trace_hears_each_statement_with_its_values_bound)
{
    // The trace takes a plain function, and a lambda without captures can reach just static
    // storage. Being static, the list is cleared in case the test runs more than once.
    static std::vector<std::string> heard;
    heard.clear();
    sqlite_engine_set_trace(+[](void *, const char *file, const char *sql) {
        // Keeps what follows the last slash. Without a slash rfind answers npos, and adding 1
        // wraps it to 0, so the whole name remains.
        heard.push_back(std::string(file ? file : "(none)").substr(std::string(file ? file : "").rfind('/') + 1) +
                        ": " + sql);
    }, nullptr);
    // The list is heard as two statements. The blank after the semicolon belongs to the second,
    // hence the double space in its expected line.
    db_query(db, nullptr, "CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('a')");
    const char *values[] = {"it's"};
    db_query_bound(db, nullptr, "INSERT INTO t VALUES (?)", 1, values);
    // The trace is removed before the DELETE, which must therefore be absent from the list.
    sqlite_engine_set_trace(nullptr, nullptr);
    db_query(db, nullptr, "DELETE FROM t");
    // Each statement as its text stands in the list, so that it replays.
    EXPECT_EQ(heard, (std::vector<std::string>{"t.db: CREATE TABLE t (v TEXT);", "t.db:  INSERT INTO t VALUES ('a')",
                                               "t.db: INSERT INTO t VALUES ('it''s')"}));
}

TEST_F(db_layer, a_handle_without_a_file_lives_in_memory)
{
    const std::filesystem::path before = std::filesystem::current_path();
    // A relative file name would be created in the current folder, so the test moves into its own
    // folder, where the listing would find it.
    std::filesystem::current_path(folder.path());
    t_database *memory = nullptr;
    ASSERT_EQ(db_open(gensym("__memory__"), nullptr, &memory), 0);
    EXPECT_EQ(db_query(memory, nullptr, "CREATE TABLE m (v TEXT); INSERT INTO m VALUES ('x')"), 0);
    db_close(&memory);
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::directory_iterator(folder.path()))
        files.push_back(e.path().filename().string());
    // The process-wide folder is put back before the temporary one goes away. The fixture's t.db
    // shares that folder, so the check looks for one name and not for an empty listing.
    std::filesystem::current_path(before);
    EXPECT_EQ(std::count(files.begin(), files.end(), "emptytext"), 0);
}

TEST_F(db_layer, transactions_nest_per_handle)
{
    ASSERT_EQ(db_query(db, nullptr, "CREATE TABLE t (v TEXT)"), 0);
    // Two starts need two ends: the first end lowers the depth from 2 to 1 and commits nothing.
    db_transaction_start(db);
    db_transaction_start(db);
    db_query(db, nullptr, "INSERT INTO t VALUES ('a')");
    db_transaction_end(db);
    // rows() cannot be used here, since its flush would disturb the transaction under test. With a
    // timeout of 0 a lock shows up at once as a failure instead of a wait.
    sqlite3 *conn = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "t.db").c_str(), &conn), SQLITE_OK);
    sqlite3_busy_timeout(conn, 0);
    sqlite3_stmt *st = nullptr;
    // Still open at depth 1: nothing is committed yet.
    ASSERT_EQ(sqlite3_prepare_v2(conn, "SELECT count(*) FROM t", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    // The reader is finished before the outer end, because an open read could hold up the commit.
    sqlite3_finalize(st);
    sqlite3_close(conn);
    db_transaction_end(db);
    EXPECT_EQ(rows("SELECT count(*) FROM t"), std::vector<std::string>{"1"});
    long id = 0;
    db_query(db, nullptr, "INSERT INTO t VALUES ('b')");
    db_query_getlastinsertid(db, &id);
    EXPECT_EQ(id, 2);
}

TEST_F(db_layer, views_with_and_without_query)
{
    t_db_view *v = nullptr;
    ASSERT_EQ(db_view_create(db, "", &v), 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(object_attr_getsym(v, gensym("query")), _sym_emptytext);
    // Removing a view also sets the caller's pointer to null.
    db_view_remove(db, &v);
    EXPECT_EQ(v, nullptr);
    ASSERT_EQ(db_view_create(db, nullptr, &v), 0);
    db_query(db, nullptr, "CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('a')");
    char q[] = "SELECT v FROM t";
    // A view made without a query can be given one later, even for a table created after the view.
    db_view_setquery(v, q);
    t_db_result *r = nullptr;
    ASSERT_EQ(db_view_getresult(v, &r), 0);
    EXPECT_STREQ(db_result_string(r, 0, 0), "a");
    // With no place to put the result the call is refused, although the query itself is valid.
    EXPECT_EQ(db_view_getresult(v, nullptr), -1);
    db_view_remove(db, &v);
}

TEST_F(db_layer, open_frees_the_old_handle_even_when_the_new_one_fails)
{
    t_database *other = nullptr;
    ASSERT_EQ(db_open(gensym("__other__"), (folder / "o.db").c_str(), &other), 0);
    // The folder "missing" does not exist, so SQLite cannot create the file. The old handle is
    // gone by then and the pointer is null, so a caller cannot go on with the previous database
    // after a failed open.
    EXPECT_EQ(db_open_ext(gensym("__other__"), (folder / "missing/o.db").c_str(), &other, 1), -1);
    EXPECT_EQ(other, nullptr);
}

TEST_F(db_layer, backup_copies_to_bak)
{
    db_query(db, nullptr, "CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('a')");
    object_method(db, gensym("create_backup"));
    sqlite3 *conn = nullptr;
    // Opened read-only because a normal open would create a missing file and hide that no backup
    // was written.
    ASSERT_EQ(sqlite3_open_v2((folder / "t.db.bak").c_str(), &conn, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(conn, "SELECT v FROM t", -1, &st, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
    sqlite3_finalize(st);
    sqlite3_close(conn);
}

TEST_F(db_layer, full_text_tokenizers_are_built_in)
{
    // Creating the tables fails if the SQLite in use lacks a tokenizer, so the 0 covers unicode61
    // as well. The porter tokenizer reduces "running" to "run", which is why the search below
    // finds the row.
    EXPECT_EQ(db_query(db, nullptr,
                       "CREATE VIRTUAL TABLE a USING fts4(_id, tokenize=unicode61 \"separators=, \"); "
                       "CREATE VIRTUAL TABLE s USING fts4(_desc, _kind, notindexed=_kind, tokenize=porter); "
                       "INSERT INTO s VALUES ('running things', 'x')"),
              0);
    EXPECT_EQ(rows("SELECT _desc FROM s WHERE s MATCH 'run'"), std::vector<std::string>{"running things"});
}

}
