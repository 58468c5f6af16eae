/*
 * Posts rows from objects and checks the two places they end up: a capture sink, which holds each
 * row as soon as the post returns, and the console's history, which gets it when the main thread's
 * queue runs. A test therefore posts, looks at the sink if that matters, calls serve() and then
 * reads the history. An error listener and a client attached to the console log what they are
 * told. Posters belong to the fixture, so a test that frees one early also takes it off the
 * fixture's list.
 */
#include "ui/console/zovwindow.h"

#include "ui/console/postrow.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "objects/control/system/error_listener.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/console.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// Hears every error row as the message "error"; notes how many rows the
// row sink held when it heard it.
struct listener_ob {
    t_object ob;
};

strings g_heard;
zov_test::console_capture *g_sink = nullptr;

// The eight-thread test posts errors from its threads at once, so appends to g_heard have to be
// serialised.
std::mutex g_heard_lock;

// Puts one space before each atom, so an error posted as the second row reads "after 2 rows:
// thing: went wrong 2". The count shows that the sink had the row before the listener heard of it.
void listener_error(listener_ob *, t_symbol *, long ac, t_atom *av)
{
    std::lock_guard<std::mutex> lock(g_heard_lock);
    std::string text = "after " + std::to_string(g_sink ? g_sink->size() : 0) + " rows:";
    for (long i = 0; i < ac; ++i)
        text += std::string(" ") + atom_string(av + i);
    g_heard.push_back(text);
}

// A poster: answers "postname" with its name ("" answers nothing) and
// "info" with another object and a badge.
struct poster_ob {
    t_object ob;
    // The slot named to class_obexoffset_set(); the full-queue test stores the poster's patcher in
    // it under "#P".
    void *obex;
    // Not copied: the string must outlive the poster, as string literals do.
    const char *name;
    t_object *info_referent;
    t_atom_long info_badge;
};

// An empty name gives a null symbol, and the console then names the row by the poster's class,
// "console_poster".
void poster_postname(poster_ob *x, t_symbol **out)
{
    *out = x->name[0] ? gensym(x->name) : nullptr;
}

void poster_info(poster_ob *x, t_object **referent, t_atom_long *badge)
{
    // With no object set, the caller's value stays as it was; the badge is written in either case.
    if (x->info_referent)
        *referent = x->info_referent;
    *badge = x->info_badge;
}

// A client of the console: notes what it is told.
struct client_ob {
    t_object ob;
    strings *heard;
};

void client_notify(client_ob *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    // Free messages are left out, so the death of an object can't add a line to the log that a
    // test compares.
    if (msg == _sym_free || !x->heard)
        return;
    std::string line = msg->s_name;
    // The data of this message is a number carried in the pointer itself, not an address: 1, -1 or
    // -2 is written as such, and 0 as "null".
    if (msg == gensym("zovwindow_updated"))
        line += " " + (data ? std::to_string(reinterpret_cast<intptr_t>(data)) : std::string("null"));
    x->heard->push_back(line);
}

t_class *s_listener_class = nullptr;
t_class *s_poster_class = nullptr;
t_class *s_client_class = nullptr;

void make_classes()
{
    s_listener_class = class_new("console_listener", nullptr, nullptr, sizeof(listener_ob), nullptr, 0);
    class_addmethod(s_listener_class, fn_cast<method>(listener_error), "error", ATOM_VARARGS, 0);
    class_register(_sym_nobox, s_listener_class);
    s_poster_class = class_new("console_poster", nullptr, nullptr, sizeof(poster_ob), nullptr, 0);
    class_obexoffset_set(s_poster_class, offsetof(poster_ob, obex));
    class_addmethod(s_poster_class, fn_cast<method>(poster_postname), "postname", ATOM_PRIVATE, 0);
    class_addmethod(s_poster_class, fn_cast<method>(poster_info), "info", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, s_poster_class);
    s_client_class = class_new("console_client", nullptr, nullptr, sizeof(client_ob), nullptr, 0);
    class_addmethod(s_client_class, fn_cast<method>(client_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, s_client_class);
}

// A copy of one history row. The strings are copied out, so a view stays valid after the console
// drops the row; comparison covers all four fields, the referent by address.
struct row_view {
    std::string classname;
    std::string text;
    long kind;
    t_object *referent;
    bool operator==(const row_view &) const = default;
};

// Google Test finds this by argument-dependent lookup, so it has to stay in the namespace of
// row_view; without it a failed comparison prints raw bytes.
void PrintTo(const row_view &r, std::ostream *os)
{
    *os << "{" << r.classname << ", \"" << r.text << "\", " << r.kind << ", " << r.referent << "}";
}

class ZovwindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_patcher_init();
        make_classes();
        zovwindow_initclass();
    }
    void SetUp() override
    {
        g_heard.clear();
        g_sink = &sink;
        console = zovwindow_instance();
        ASSERT_NE(console, nullptr);
        // The console may still hold rows from an earlier test. Queued ones are taken first and
        // then cleared; in the other order they would arrive in the history after the clear.
        serve();
        zovwindow_clear(console);
        listener = static_cast<t_object *>(object_alloc(s_listener_class));
        error_subscribe(listener);
        client = static_cast<client_ob *>(object_alloc(s_client_class));
        client->heard = &told;
        // Attached after the clear, so told starts without the messages that the clear sends.
        object_attach_byptr(client, console);
    }
    void TearDown() override
    {
        // Takes the rows still queued while their posters, the client and the listener are alive.
        serve();
        object_detach_byptr(client, console);
        object_free(client);
        error_unsubscribe(listener);
        object_free(listener);
        // Frees what poster() made; an object freed by the test but left in this list would be
        // freed twice.
        for (poster_ob *p : posters)
            object_free(p);
        // The sink dies with the fixture, so the global must not keep pointing at it.
        g_sink = nullptr;
    }
    poster_ob *poster(const char *name)
    {
        auto *x = static_cast<poster_ob *>(object_alloc(s_poster_class));
        x->name = name;
        posters.push_back(x);
        return x;
    }
    // Runs the main thread's queue until nothing is left.
    static void serve()
    {
        for (int i = 0; i < 1000; ++i)
            sched_dequeue();
    }
    // Reads through the "getsize" and "getdata" messages, not the C functions, so each use also
    // exercises the message interface.
    std::vector<row_view> history() const
    {
        std::vector<row_view> out;
        long n = 0;
        object_method(console, gensym("getsize"), &n);
        for (long i = 0; i < n; ++i) {
            Postrow *row = nullptr;
            t_object *referent = nullptr, *loop = nullptr;
            const char *classname = nullptr, *text = nullptr;
            long kind = -1;
            object_method(console, gensym("getdata"), reinterpret_cast<void *>(i), &row, &referent, &loop, &classname,
                          &text, &kind);
            out.push_back({classname, text, kind, referent});
        }
        return out;
    }
    strings texts() const
    {
        strings out;
        for (const row_view &r : history())
            out.push_back(r.text);
        return out;
    }

    zov_test::sched_driver driver;
    zov_test::console_capture sink;
    zovwindow *console = nullptr;
    t_object *listener = nullptr;
    client_ob *client = nullptr;
    strings told;
    std::vector<poster_ob *> posters;
};

TEST_F(ZovwindowTest, rows_reach_the_sink_at_once_and_the_history_on_the_main_thread)
{
    poster_ob *x = poster("thing");
    struct row {
        long kind;
        const char *text;
    };
    // One row of each kind. Kind 1 is the error, the one row the listener hears; kind 3, the bug,
    // isn't told to it.
    const row rows[] = {{0, "plain post"}, {1, "went wrong 2"}, {2, "careful"}, {3, "broken"}};
    for (const row &r : rows)
        object_poststring(&x->ob, r.kind, 7, r.text);
    ASSERT_EQ(sink.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(sink.rows()[i], (zov_test::console_row{rows[i].kind, 7, x, "thing", rows[i].text}));
    // Told on the posting thread, after the row sink, led by the row's name.
    EXPECT_EQ(g_heard, (strings{"after 2 rows: thing: went wrong 2"}));
    EXPECT_TRUE(history().empty());
    serve();
    EXPECT_EQ(history(), (std::vector<row_view>{{"thing", "plain post", 0, &x->ob},
                                                {"thing", "went wrong 2", 1, &x->ob},
                                                {"thing", "careful", 2, &x->ob},
                                                {"thing", "broken", 3, &x->ob}}));
    // A null text posts nothing: the sink stays at 4 rows.
    object_poststring(&x->ob, 1, 7, nullptr);
    EXPECT_EQ(sink.size(), 4u);
}

// Line breaks at the end go in any mix of \r and \n, so "a\r\n\n" is stored as "a"; the one inside
// "two\nlines" stays. A text of line breaks alone still makes a row, with empty text.
TEST_F(ZovwindowTest, rows_are_named_by_postname_else_by_class_and_lose_trailing_line_breaks)
{
    poster_ob *answering = poster("custom");
    poster_ob *silent = poster("");
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    object_poststring(&answering->ob, 0, 7, "a\r\n\n");
    object_poststring(&silent->ob, 0, 7, "two\nlines\n");
    object_poststring(patcher, 0, 7, "\n\r\n");
    object_poststring(nullptr, 0, 7, "d");
    serve();
    EXPECT_EQ(history(), (std::vector<row_view>{{"custom", "a", 0, &answering->ob},
                                                {"console_poster", "two\nlines", 0, &silent->ob},
                                                {"patcher", "", 0, patcher},
                                                {"", "d", 0, nullptr}}));
    // The sink sees the text as posted.
    EXPECT_EQ(sink.texts(), (strings{"a\r\n\n", "two\nlines\n", "\n\r\n", "d"}));
    char *text = zovwindow_gettext(nullptr, 0);
    EXPECT_STREQ(text, "");
    sysmem_freeptr(text);
    // Starts empty and is grown by the message; the text is read through the handle afterwards,
    // because growing may move the block.
    t_handle all = sysmem_newhandle(0);
    object_method(console, gensym("getalltext"), all);
    // Each row is written as name, colon, space, text and a line break. The nameless row has no
    // prefix, so it gives "d" and not ": d".
    EXPECT_STREQ(*all, "custom: a\nconsole_poster: two\nlines\npatcher: \nd\n");
    sysmem_freehandle(all);
    object_free(patcher);
}

// The "info" answer redirects the row: watch posts, but the referent, its class and the row's name
// come from target.
TEST_F(ZovwindowTest, an_info_post_takes_its_object_and_badge_from_info_and_reaches_no_listener)
{
    poster_ob *watch = poster("watch");
    poster_ob *target = poster("target");
    watch->info_referent = &target->ob;
    watch->info_badge = 7;
    object_poststring(&watch->ob, POST_KIND_INFO, 7, "value 3");
    serve();
    ASSERT_EQ(zovwindow_rowcount(console), 1);
    const Postrow *row = zovwindow_row(console, 0);
    // The info kind is used up on the way: the row is stored, and shown to the sink, as kind 0.
    EXPECT_EQ(row->kind, 0);
    EXPECT_EQ(row->badge, 7);
    EXPECT_EQ(postrow_validreferent(row), &target->ob);
    EXPECT_EQ(row->referentclass, gensym("console_poster"));
    // Named by the object the row belongs to, in the history and the sink.
    EXPECT_EQ(row->classname, gensym("target"));
    ASSERT_EQ(sink.size(), 1u);
    // The sink still gets watch as the posting object, though the name is already target's.
    EXPECT_EQ(sink.rows()[0], (zov_test::console_row{0, 7, watch, "target", "value 3"}));
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EQ(told, (strings{"add", "zovwindow_updated 1"}));

    // An info that names no other object leaves the poster's name.
    watch->info_referent = &watch->ob;
    object_poststring(&watch->ob, POST_KIND_INFO, 7, "value 4");
    serve();
    ASSERT_EQ(zovwindow_rowcount(console), 2);
    EXPECT_EQ(zovwindow_row(console, 1)->classname, gensym("watch"));
}

// The steps share one history, so each word measures growth since the step before. That {0} gives
// 1 after two steps of kinds 1 and 2 shows that those counts were brought up to date.
TEST_F(ZovwindowTest, the_counts_word_says_what_grew_since_the_last_one)
{
    poster_ob *x = poster("x");
    struct step {
        std::vector<long> kinds;
        const char *word; // null: nothing told
    };
    const step steps[] = {
        {{1, 2}, "zovwindow_updated -1"}, // both grew: the error word, both brought up to date
        {{2}, "zovwindow_updated -2"},
        {{0}, "zovwindow_updated 1"},
        {{3}, "zovwindow_updated -1"}, // a bug counts as an error
        {{}, nullptr},
    };
    for (const step &s : steps) {
        told.clear();
        for (long kind : s.kinds)
            object_poststring(&x->ob, kind, 7, "row");
        serve();
        // Stays empty for a null word, as a step without posts must not even send "add". The two
        // posts of the first step share one "add".
        strings expected;
        if (s.word)
            expected = {"add", s.word};
        EXPECT_EQ(told, expected) << (s.word ? s.word : "none");
    }
}

// The flags are bits. In these cases 1 ends a line, 2 adds to an open one, 4 shows it and 8 closes
// another object's line; 7 does the first three at once and so makes a row of its own. Pieces are
// joined with a space: {a, 6, "one"} then {a, 1, "two"} gives "one two".
TEST_F(ZovwindowTest, partial_lines_join_by_their_flags)
{
    poster_ob *a = poster("a");
    poster_ob *b = poster("b");
    struct post {
        poster_ob *x;
        long flags;
        const char *text;
    };
    struct line_case {
        const char *what;
        std::vector<post> posts;
        strings rows;
    };
    const line_case cases[] = {
        {"shown line then its end", {{a, 6, "one"}, {a, 1, "two"}}, {"one two"}},
        {"unshown line then its end", {{a, 2, "one"}, {a, 2, "more"}, {a, 1, "two"}}, {"one more two"}},
        {"another object's end stands alone and drops the unshown line", {{a, 2, "one"}, {b, 1, "two"}}, {"two"}},
        {"another object's end leaves a shown line", {{a, 6, "one"}, {b, 1, "two"}}, {"one", "two"}},
        {"a break closes another object's line", {{a, 6, "one"}, {b, 8 | 4, "two"}, {b, 1, "three"}},
         {"one", "two", "three"}},
        {"a show without an open line is dropped", {{a, 4, "lost"}, {a, 7, "kept"}}, {"kept"}},
        {"no flags: dropped", {{a, 0, "lost"}}, {}},
        {"the program's flags: a row each", {{a, 7, "one"}, {b, 7, "two"}, {a, 7, "three"}}, {"one", "two", "three"}},
    };
    for (const line_case &c : cases) {
        zovwindow_clear(console);
        for (const post &p : c.posts)
            object_poststring(&p.x->ob, 0, p.flags, p.text);
        serve();
        EXPECT_EQ(texts(), c.rows) << c.what;
    }
    zovwindow_clear(console);
}

TEST_F(ZovwindowTest, a_full_queue_drops_rows_and_reports_once_in_the_posters_patcher)
{
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    poster_ob *x = poster("flood");
    // The overflow report is filed in the poster's patcher, found under "#P". The test, not the
    // poster, frees the patcher.
    object_obex_storeflags(&x->ob, gensym("#P"), patcher, CONTAINER_FLAG_REF);
    const long size = zovwindow_queuesize(console);
    ASSERT_EQ(size, 10000);
    // Nothing runs on the main thread meanwhile: the 10,000th row is dropped.
    for (long i = 0; i < size + 5; ++i)
        object_poststring(&x->ob, 0, 7, ("row " + std::to_string(i)).c_str());
    // The sink isn't bound by the queue: all 10,005 rows reach it, and the report isn't among them
    // until the main thread runs.
    EXPECT_EQ(sink.size(), static_cast<size_t>(size + 5));
    serve();
    const strings kept = texts();
    // The queue of 10,000 holds 9,999 rows, so rows 0 to 9998 stay and the last six, 9999 to
    // 10004, are lost.
    ASSERT_EQ(kept.size(), static_cast<size_t>(size - 1));
    EXPECT_EQ(kept.back(), "row 9998");
    // The report is filed in the patcher, and printed as an error row.
    const std::string report = "Too many lines (more than 10000) were posted to the Zov Console at once; output truncated.";
    ASSERT_EQ(jpatcher_obtrusiveerror_count(patcher), 1);
    const char *message = nullptr;
    jpatcher_get_obtrusiveerror(patcher, 0, nullptr, &message, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::string(message), report);
    EXPECT_EQ(sink.texts().back(), report);
    // A new episode is reported again: the patcher keeps one entry per text,
    // so no second error row.
    zovwindow_clear(console);
    for (long i = 0; i < size; ++i)
        object_poststring(&x->ob, 0, 7, "again");
    serve();
    EXPECT_EQ(zovwindow_rowcount(console), size - 1);
    EXPECT_EQ(jpatcher_obtrusiveerror_count(patcher), 1);
    // Taken out before the patcher is freed, since the poster lives on until TearDown.
    object_obex_chuck(&x->ob, gensym("#P"));
    object_free(patcher);
}

TEST_F(ZovwindowTest, rows_of_a_freed_object_have_no_referent_even_when_its_memory_is_reused)
{
    poster_ob *x = poster("gone");
    object_poststring(&x->ob, 0, 7, "before");
    serve();
    EXPECT_EQ(zovwindow_referentrows(console, &x->ob), 1);
    // x is freed by hand below, so TearDown must not find it in the list.
    posters.clear();
    t_object *old = &x->ob;
    object_free(x);
    // The block cache may hand the same memory to the next object of that size.
    poster_ob *y = poster("new");
    object_poststring(&y->ob, 0, 7, "after");
    serve();
    const std::vector<row_view> rows = history();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].referent, nullptr);
    EXPECT_EQ(rows[1].referent, &y->ob);
    // Says something only when the memory was reused: the count for that address is then 1, not 2
    // with the old row.
    if (&y->ob == old) {
        EXPECT_EQ(zovwindow_referentrows(console, &y->ob), 1);
    }
    // Nothing to reveal or select.
    postrow_reveal(zovwindow_row(console, 0));
    postrow_select(zovwindow_row(console, 0));
}

TEST_F(ZovwindowTest, rows_moved_in_one_chunk_keep_each_posters_referent_and_count)
{
    poster_ob *a = poster("a");
    poster_ob *b = poster("b");
    poster_ob *x = poster("gone");
    posters.pop_back();
    // All in one chunk: runs of one poster, another between, and a poster
    // freed (its memory perhaps taken by the next) before the chunk moves.
    object_poststring(&a->ob, 0, 7, "a1");
    object_poststring(&a->ob, 0, 7, "a2");
    object_poststring(&b->ob, 0, 7, "b1");
    object_poststring(&a->ob, 0, 7, "a3");
    object_poststring(&x->ob, 0, 7, "x1");
    // Freed while its row waits in the queue, so the row has to arrive without a referent.
    object_free(x);
    poster_ob *y = poster("new");
    object_poststring(&y->ob, 0, 7, "y1");
    serve();
    const std::vector<row_view> rows = history();
    ASSERT_EQ(rows.size(), 6u);
    const std::vector<t_object *> referents = {&a->ob, &a->ob, &b->ob, &a->ob, nullptr, &y->ob};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].referent, referents[i]) << rows[i].text;
    EXPECT_EQ(zovwindow_referentrows(console, &a->ob), 3);
    EXPECT_EQ(zovwindow_referentrows(console, &b->ob), 1);
    EXPECT_EQ(zovwindow_referentrows(console, &y->ob), 1);
}

TEST_F(ZovwindowTest, clear_tells_the_null_word_then_clear_and_delete_removes_given_rows)
{
    poster_ob *x = poster("x");
    for (const char *t : {"a", "b", "c"})
        object_poststring(&x->ob, 0, 7, t);
    serve();
    Postrow *middle = zovwindow_row(console, 1);
    told.clear();
    // The null entry is skipped, though the count of 2 includes it.
    Postrow *rows[] = {middle, nullptr};
    zovwindow_delete(console, rows, 2);
    EXPECT_EQ(texts(), (strings{"a", "c"}));
    EXPECT_EQ(zovwindow_referentrows(console, &x->ob), 2);
    // Deleting tells "clear" without a counts word; the "clear" message further down tells both,
    // the null word first.
    EXPECT_EQ(told, (strings{"clear"}));
    told.clear();
    object_method(console, gensym("clear"));
    EXPECT_EQ(told, (strings{"zovwindow_updated null", "clear"}));
    long n = -1;
    object_method(console, gensym("getsize"), &n);
    EXPECT_EQ(n, 0);
    // Past the end only the referent is set.
    Postrow *row = nullptr;
    t_object *referent = &x->ob;
    const char *text = "untouched";
    object_method(console, gensym("getdata"), reinterpret_cast<void *>(5), &row, &referent, nullptr, nullptr, &text,
                  nullptr);
    EXPECT_EQ(referent, nullptr);
    EXPECT_EQ(row, nullptr);
    EXPECT_STREQ(text, "untouched");
}

TEST_F(ZovwindowTest, purging_an_object_keeps_its_rows)
{
    poster_ob *x = poster("x");
    object_poststring(&x->ob, 0, 7, "kept");
    serve();
    object_consolepurge(&x->ob);
    EXPECT_EQ(texts(), (strings{"kept"}));
}

// The main thread takes rows while they are posted: posts that find it
// already woken do not wake it again, and their rows are still taken.
TEST_F(ZovwindowTest, posts_from_eight_threads_all_arrive_in_each_threads_order)
{
    // 4,000 rows in all, well under the 9,999 the queue holds, so none is dropped even if the main
    // thread falls behind.
    constexpr int kThreads = 8;
    constexpr int kRows = 500;
    std::vector<poster_ob *> each;
    for (int t = 0; t < kThreads; ++t)
        each.push_back(poster("thread"));
    // Counts the threads still posting; it reaches 0 once the last post has returned, which ends
    // the loop on the main thread.
    std::atomic<int> posting{kThreads};
    std::vector<std::thread> threads;
    // t is captured by value, as the loop changes it while the threads run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRows; ++i)
                object_poststring(&each[static_cast<size_t>(t)]->ob, i % 2 ? 1 : 2, 7,
                                  (std::to_string(t) + " " + std::to_string(i)).c_str());
            --posting;
        });
    while (posting.load() > 0)
        sched_dequeue();
    for (std::thread &t : threads)
        t.join();
    serve();
    ASSERT_EQ(zovwindow_rowcount(console), kThreads * kRows);
    // The next number expected from each thread: rows of different threads may interleave freely,
    // but within one thread they must count up from 0.
    std::vector<int> next(kThreads, 0);
    for (long i = 0; i < zovwindow_rowcount(console); ++i) {
        const Postrow *row = zovwindow_row(console, i);
        const int t = std::stoi(row->text);
        EXPECT_EQ(row->text, std::to_string(t) + " " + std::to_string(next[static_cast<size_t>(t)]));
        EXPECT_EQ(postrow_validreferent(row), &each[static_cast<size_t>(t)]->ob);
        ++next[static_cast<size_t>(t)];
    }
    EXPECT_EQ(sink.size(), static_cast<size_t>(kThreads * kRows));
    // Errors were told, and the counts were told after the last rows came.
    EXPECT_NE(std::find(told.begin(), told.end(), "zovwindow_updated -1"), told.end());
    EXPECT_EQ(told.back().rfind("zovwindow_updated", 0), 0u) << told.back();
    // One post after every row was taken wakes the main thread again.
    object_poststring(&each[0]->ob, 0, 7, "0 500");
    serve();
    ASSERT_EQ(zovwindow_rowcount(console), kThreads * kRows + 1);
    EXPECT_STREQ(zovwindow_row(console, kThreads * kRows)->text, "0 500");
}

}
