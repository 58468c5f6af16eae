/*
 * Checks the console posting functions: which kind, object and text each one hands on, where text
 * is cut, what null input does, and how posts behave across threads. console_capture collects the
 * rows a call produces, while log_session collects the lines written to the log; cpost reaches
 * only the log. The environment test needs child processes because cpost reads its setting once
 * per process. Only the last test starts the kernel, so the ones before it must not depend on
 * gensym.
 */
#include "core/object/interfaces/post.h"

#include "core/object/interfaces/logging_support.h"
#include "core/sched/timing/sched_poll.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using zov_test::console_capture;
using zov_test::console_row;
using zov_test::log_line;
using zov_test::log_session;

namespace {

// Declared apart from its definition because GCC does not accept a trailing attribute on a
// function definition. The attribute has the arguments from the fourth on checked against the
// format in the third.
void post_va_wrapper(void *x, long kind, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

void post_va_wrapper(void *x, long kind, const char *fmt, ...)
{
    // object_post_va takes a va_list, which a table row cannot build in place, so the variadic
    // arguments are collected here.
    va_list ap;
    va_start(ap, fmt);
    object_post_va(x, kind, fmt, ap);
    va_end(ap);
}

TEST(post, hands_each_function_its_kind_object_and_text)
{
    object ob{}; // a live block that is not a valid object: no display name
    void *x = &ob;
    struct row {
        const char *what;
        std::function<void()> call;
        console_row expected;
    };
    // poststring shows its text raw, so "%d %s" survives, and object_bug keeps its trailing
    // newline, which cpost would drop.
    const row rows[] = {
        {"post", [] { post("n=%d", 5); }, {POST_KIND_POST, 7, nullptr, "", "n=5"}},
        {"error", [] { error("%s!", "bad"); }, {POST_KIND_ERROR, 7, nullptr, "", "bad!"}},
        {"warn", [] { warn("%.2f", 1.5); }, {POST_KIND_WARNING, 7, nullptr, "", "1.50"}},
        {"bug", [] { bug("%c%c", 'o', 'k'); }, {POST_KIND_BUG, 7, nullptr, "", "ok"}},
        {"object_post", [x] { object_post(x, "%lld", 7LL); }, {POST_KIND_POST, 7, x, "", "7"}},
        {"object_error", [x] { object_error(x, "e%d", 1); }, {POST_KIND_ERROR, 7, x, "", "e1"}},
        {"object_warn", [x] { object_warn(x, "w"); }, {POST_KIND_WARNING, 7, x, "", "w"}},
        {"object_bug", [x] { object_bug(x, "b\n"); }, {POST_KIND_BUG, 7, x, "", "b\n"}},
        {"object_post without object", [] { object_post(nullptr, "alone"); }, {POST_KIND_POST, 7, nullptr, "", "alone"}},
        {"object_post_va", [x] { post_va_wrapper(x, POST_KIND_BUG, "%s-%d", "v", 2); }, {POST_KIND_BUG, 7, x, "", "v-2"}},
        {"poststring", [] { poststring("100%d %s"); }, {POST_KIND_POST, 7, nullptr, "", "100%d %s"}},
        {"xsetpost", [] { xsetpost(99); }, {POST_KIND_POST, 7, nullptr, "", "\n"}},
    };
    for (const auto &r : rows) {
        console_capture cap;
        r.call();
        EXPECT_EQ(cap.rows(), std::vector<console_row>{r.expected}) << r.what;
    }
}

TEST(post, postatom_posts_the_atom_s_text_and_nothing_when_it_is_empty)
{
    struct row {
        t_atom a;
        std::vector<std::string> expected;
    };
    t_atom semicolon;
    semicolon.a_type = ATOM_SEMICOLON;
    semicolon.a_w.w_long = 0;
    symbol percent{"100%d", nullptr}; // the symbol table is not started here
    const row rows[] = {
        {zov_test::L(5), {"5 "}},
        {semicolon, {}},
    };
    for (const auto &r : rows) {
        console_capture cap;
        postatom(&r.a);
        EXPECT_EQ(cap.texts(), r.expected) << atom_gettype(&r.a);
    }
    // The percent sign must come through as it stands: were the atom's text used as a format, %d
    // would read an argument that was never passed. A space follows the text, as with 5, which
    // posts "5 ".
    t_atom sym;
    sym.a_type = ATOM_SYMBOL;
    sym.a_w.w_sym = &percent;
    console_capture rows_cap;
    postatom(&sym);
    EXPECT_EQ(rows_cap.rows(), (std::vector<console_row>{{POST_KIND_POST, 7, nullptr, "", "100%d "}}));
    console_capture cap;
    postatom(nullptr);
    EXPECT_EQ(cap.size(), 0u);
}

TEST(debug_printf, writes_one_line_to_standard_error_and_nothing_to_the_console)
{
    struct row {
        std::string text;
        std::string written;
    };
    // 199 bytes of text fit, and the newline is added after the cut: 300 bytes in give 199 plus
    // the newline, 200 out.
    const row rows[] = {
        {"n=5", "n=5\n"},
        {"", "\n"},
        {std::string(199, 'd'), std::string(199, 'd') + "\n"},
        {std::string(300, 'd'), std::string(199, 'd') + "\n"}, // cut at the buffer
    };
    for (const auto &r : rows) {
        console_capture cap;
        testing::internal::CaptureStderr();
        debug_printf("%s", r.text.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), r.written) << r.text.size();
        EXPECT_EQ(cap.size(), 0u);
    }
    // The volatile read hides the null from the compiler, which could otherwise warn about a null
    // format or act on it at compile time. Unlike empty text, a null format writes not even a
    // newline.
    const char *volatile none = nullptr;
    testing::internal::CaptureStderr();
    debug_printf(none);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(post, cuts_text_to_2047_bytes)
{
    struct row {
        size_t length;
        size_t posted;
    };
    // 2047 is the longest text kept whole; 2048 loses one byte and 3000 loses 953.
    const row rows[] = {{0, 0}, {2046, 2046}, {2047, 2047}, {2048, 2047}, {3000, 2047}};
    for (const auto &r : rows) {
        const std::string text(r.length, 'a');
        console_capture cap;
        post("%s", text.c_str());
        poststring(text.c_str());
        object_error(nullptr, "%s", text.c_str());
        const std::string expected(r.posted, 'a');
        EXPECT_EQ(cap.texts(), (std::vector<std::string>{expected, expected, expected})) << r.length;
    }
}

TEST(post, null_format_or_text_posts_nothing)
{
    const char *volatile none = nullptr;
    console_capture cap;
    post(none);
    error(none);
    warn(none);
    bug(none);
    object_post(nullptr, none);
    object_error(nullptr, none);
    object_warn(nullptr, none);
    object_bug(nullptr, none);
    post_va_wrapper(nullptr, POST_KIND_POST, none);
    poststring(none);
    cpost(none);
    EXPECT_EQ(cap.size(), 0u);
}

TEST(post, encoding_failure_posts_the_text_before_it)
{
    // In the C locale a wide character beyond ASCII cannot be converted.
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    console_capture cap;
    // Converting the wide character fails after "abc" is written, so formatting reports an error;
    // the post still goes out with that prefix, and "def" is lost.
    post("abc%lsdef", L"\u00e9");
    EXPECT_EQ(cap.texts(), std::vector<std::string>{"abc"});
}

TEST(post, posts_whole_rows_from_many_threads)
{
    // 8 threads times 250 posts make 2000 rows. Their order across threads is not fixed, so both
    // lists are sorted before comparing; a torn, lost or doubled row would still show.
    constexpr int kThreads = 8, kPosts = 250;
    console_capture cap;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kPosts; ++i)
                object_post(nullptr, "thread %d post %d", t, i);
        });
    for (auto &th : threads)
        th.join();
    std::vector<std::string> expected;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPosts; ++i)
            expected.push_back("thread " + std::to_string(t) + " post " + std::to_string(i));
    auto got = cap.texts();
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

TEST(cpost, writes_to_the_log_only_at_info)
{
    console_capture cap;
    log_session log;
    const std::string long_text(3000, 'z');
    // One trailing newline is dropped: "low 3\n" is logged as "low 3", and "two\n\n" keeps one of
    // its two.
    cpost("low %d\n", 3);
    cpost("two\n\n");
    cpost("%s", long_text.c_str());
    EXPECT_EQ(log.finish(), (std::vector<log_line>{
                                {"info", "low 3"}, {"info", "two\n"}, {"info", std::string(2047, 'z')}}));
    EXPECT_EQ(cap.size(), 0u);
}

TEST(cpost, writes_nothing_before_the_log_exists)
{
    console_capture cap;
    cpost("early %s", "bird"); // the symbol table's own failures come this early
    EXPECT_EQ(cap.size(), 0u);
}

// Runs in a fresh process, where no cpost has read the environment yet.
int cpost_in_fresh_process(const char *value, bool set_after_first, bool expect_logged)
{
    log_session log;
    zov_test::scoped_env env("ZOV_LOGGING", set_after_first ? nullptr : value);
    cpost("first");
    // Changing the variable here comes too late: the first cpost has already fixed the choice, so
    // "second" is still logged.
    if (set_after_first)
        setenv("ZOV_LOGGING", value, 1);
    cpost("second");
    // post reaches the log whatever the variable says, so this line also shows that a missing
    // cpost line is not due to a log that failed to work.
    post("console");
    std::vector<log_line> expected;
    if (expect_logged)
        expected = {{"info", "first"}, {"info", "second"}};
    expected.push_back({"info", "console"});
    auto got = log.finish();
    if (got == expected)
        return 0;
    for (const auto &l : got)
        std::fprintf(stderr, "logged: %s %s\n", l.level.c_str(), l.text.c_str());
    return 1;
}

TEST(cpost, environment_turns_off_only_log_only_posts)
{
    // The threadsafe style starts the test binary afresh for each child, where a plain fork would
    // inherit a choice that an earlier cpost in this process had already made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct row {
        const char *value;
        bool set_after_first;
        bool logged;
    };
    // Only the exact text "disabled" counts: another case, a trailing space or an empty value
    // leaves logging on.
    const row rows[] = {
        {"disabled", false, false},
        {nullptr, false, true},
        {"Disabled", false, true},
        {"disabled ", false, true},
        {"", false, true},
        {"disabled", true, true}, // read once, at the first cpost
    };
    for (const auto &r : rows)
        EXPECT_EXIT(std::exit(cpost_in_fresh_process(r.value, r.set_after_first, r.logged)),
                    testing::ExitedWithCode(0), "")
            << (r.value ? r.value : "(unset)") << (r.set_after_first ? ", set after the first cpost" : "");
}

// Needs the started kernel's main-thread queue; runs after the tests that
// expect no log.
TEST(post_sym, posts_the_symbol_unchanged_on_the_main_thread)
{
    zov_test::kernel_init();
    // Static, so the class is made once even if the test is repeated in one process.
    static t_class *c = class_new("post_sym_poster", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    auto *x = static_cast<t_object *>(object_alloc(c));
    ASSERT_NE(x, nullptr);
    // Runs the work queued for the main thread, whose part the test plays by calling sched_dequeue
    // itself.
    auto serve = [] {
        for (int i = 0; i < 4; ++i)
            sched_dequeue();
    };
    struct row {
        const char *what;
        void (*fn)(void *, t_symbol *);
        long kind;
    };
    const row rows[] = {{"post_sym", post_sym, POST_KIND_POST}, {"error_sym", error_sym, POST_KIND_ERROR}};
    const std::string long_text(3000, 'q');
    for (const auto &r : rows) {
        console_capture cap;
        r.fn(x, gensym("50% %s done"));
        // A null symbol posts nothing, so these three calls give two rows.
        r.fn(nullptr, nullptr);
        r.fn(nullptr, gensym(long_text.c_str()));
        EXPECT_EQ(cap.rows(), (std::vector<console_row>{{r.kind, 7, x, "post_sym_poster", "50% %s done"},
                                                        {r.kind, 7, nullptr, "", std::string(2047, 'q')}}))
            << r.what << " on the main thread";

        cap.clear();
        // Joining first gives the empty capture its meaning: the call has returned, so its post is
        // queued and not merely late.
        std::thread([&] { r.fn(x, gensym("from a thread")); }).join();
        EXPECT_EQ(cap.size(), 0u) << r.what << " waits for the main thread";
        serve();
        EXPECT_EQ(cap.rows(), (std::vector<console_row>{{r.kind, 7, x, "post_sym_poster", "from a thread"}}))
            << r.what;
    }

    // A queued post of an object that is freed first is dropped with it.
    console_capture cap;
    // x is freed between the queueing and the dequeue; a post that still ran would be handed a
    // freed object.
    std::thread([&] { post_sym(x, gensym("too late")); }).join();
    object_free(x);
    serve();
    EXPECT_EQ(cap.size(), 0u);
}

}
