/*
 * Calls the deprecated functions and pins down what remains of them. The stubs are driven from one
 * table that gives each one's result and the console row it posts, if any. The remaining tests
 * check functions that still do work, on handles, clocks and the queue counter, by comparing their
 * effect with what the current functions report. Console captures are opened inside the tests, so
 * each sees just the rows posted during its own lifetime.
 */
#include "zov/deprecated.h"

#include "core/sched/timing/clock.h"
#include "core/sched/timing/sched_poll.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/object.h"
#include "zov/post.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using zov_test::console_capture;
using zov_test::console_row;

namespace {

int g_junk[64]; // any pointer an old external might pass

TEST(deprecated, each_stub_answers_and_says_so)
{
    void *p = g_junk;
    struct row {
        // Used for the trace alone; the text expected on the console is spelled out separately.
        const char *name;
        std::function<long()> call; // the stub's result as a number, 0 for none
        long result;
        // Console kind of the expected row. The loop takes any value from 0 up as a real kind,
        // which leaves -1 free to mean silence.
        long kind;        // -1: posts nothing
        const char *text;
    };
    // Gives a void stub the common signature. The 0 comes from this wrapper, so for these rows the
    // result check proves nothing and the console rows carry the test.
    auto none = [](std::function<void()> f) { return [f] { f(); return 0L; }; };
    // Reduces a returned pointer to 1 or 0, so an expected 0 means the stub must answer null.
    auto ptr = [](std::function<void *()> f) { return [f] { return f() ? 1L : 0L; }; };
    // Texts are compared character for character, unusual spellings included, so a change to a
    // stub's message has to be made here as well. Results differ between neighbours: the qti_extra
    // flags calls answer 0 where the other qti_extra getters and setters answer -1.
    const row rows[] = {
        {"qtimage_open", [p] { void *image = p; return qtimage_open("x", 3, &image, p); },
         -1, POST_KIND_BUG, "qtimage_open: unsupported in this version"},
        {"qtimage_getrect", [p] { return qtimage_getrect("x", 3, p); },
         -1, POST_KIND_BUG, "qtimage_getrect: unsupported in this version"},
        {"qti_extra_new", ptr([] { return qti_extra_new(); }),
         0, POST_KIND_BUG, "qti_extra_new: unsupported in this version"},
        {"qti_extra_free", none([p] { qti_extra_free(p); }),
         0, POST_KIND_BUG, "qti_extra_free: unsupported in this version"},
        {"qti_extra_matrix_get", [p] { return qti_extra_matrix_get(p, p); },
         -1, POST_KIND_BUG, "qti_extra_matrix_get: unsupported in this version"},
        {"qti_extra_matrix_set", [p] { return qti_extra_matrix_set(p, p); },
         -1, POST_KIND_BUG, "qti_extra_matrix_set: unsupported in this version"},
        {"qti_extra_pixelformat_get", [p] { return qti_extra_pixelformat_get(p, nullptr); },
         -1, POST_KIND_BUG, "qti_extra_pixelformat_get: unsupported in this version"},
        {"qti_extra_pixelformat_set", [p] { return qti_extra_pixelformat_set(p, 4); },
         -1, POST_KIND_BUG, "qti_extra_pixelformat_set: unsupported in this version"},
        {"qti_extra_rect_get", [p] { return qti_extra_rect_get(p, p); },
         -1, POST_KIND_BUG, "qti_extra_rect_get: unsupported in this version"},
        {"qti_extra_rect_set", [p] { return qti_extra_rect_set(p, nullptr); },
         -1, POST_KIND_BUG, "qti_extra_rect_set: unsupported in this version"},
        {"qti_extra_scalemode_get", [p] { return qti_extra_scalemode_get(p, nullptr); },
         -1, POST_KIND_BUG, "qti_extra_scalemode_get: unsupported in this version"},
        {"qti_extra_scalemode_set", [p] { return qti_extra_scalemode_set(p, 1); },
         -1, POST_KIND_BUG, "qti_extra_scalemode_set: unsupported in this version"},
        {"qti_extra_time_get", [p] { return qti_extra_time_get(p, nullptr); },
         -1, POST_KIND_BUG, "qti_extra_time_get: unsupported in this version"},
        {"qti_extra_time_set", [p] { return qti_extra_time_set(p, 2.5); },
         -1, POST_KIND_BUG, "qti_extra_time_set: unsupported in this version"},
        {"qti_extra_flags_get", [p] { return qti_extra_flags_get(p, nullptr); },
         0, POST_KIND_BUG, "qti_extra_flags_get: unsupported in this version"},
        {"qti_extra_flags_set", [p] { return qti_extra_flags_set(p, 9); },
         0, POST_KIND_BUG, "qti_extra_flags_set: unsupported in this version"},
        {"handle2tempfile", [] { return handle2tempfile(nullptr, nullptr, nullptr); },
         -1, POST_KIND_BUG, "handle2tempfile: unsupported in this version"},
        {"plug_setloopfun", none([p] { plug_setloopfun(p, nullptr); }),
         0, POST_KIND_BUG, "plug_setloopfun: no longer supported in zov 5."},
        {"CopyFromGWorld", none([p] { CopyFromGWorld(p, p, p, p); }),
         0, POST_KIND_BUG, "CopyFromGWorld: no longer supported"},
        {"GWorldFromPict", none([p] { GWorldFromPict(p, nullptr); }),
         0, POST_KIND_BUG, "GWorldFromPict: no longer supported"},
        {"drawstr", none([] { drawstr("text"); }), 0, POST_KIND_BUG, "drawstr: no longer supported"},
        {"post_displayrecent", none([] { post_displayrecent(); }),
         0, POST_KIND_BUG, "post_displayrecent: deprecated and no longer supported"},
        {"textpreferences_default", [p] { return textpreferences_default(p); },
         -1, POST_KIND_BUG, "textprefernces_default: not longer supported"},
        {"assist_string", none([] { char buf[8]; assist_string(1, 2, 3, 4, 5, buf, 6, 7); }),
         0, POST_KIND_ERROR, "assist_string: function no longer supported"},
        {"ed_new", ptr([p] { return ed_new(p); }), 0, POST_KIND_ERROR, "ed_new: no longer supported"},
        {"ed_settext", none([p] { ed_settext(p, nullptr, 4); }), 0, POST_KIND_ERROR, "ed_settext: no longer supported"},
        {"ed_vis", none([p] { ed_vis(p); }), 0, POST_KIND_ERROR, "ed_vis: no longer supported"},
        {"inisr_set", [] { return inisr_set(1); }, 0, POST_KIND_POST, "inisr_set: not supported!"},
        {"isr_set", [] { return isr_set(1); }, 0, POST_KIND_POST, "isr_set: not supported!"},
        {"rescopy", [] { return rescopy(0x54455854, 128); }, -1, -1, nullptr},
        {"clock_getextfmt", [] { return clock_getextfmt(); }, 0, -1, nullptr},
        {"lockout_set", [] { return lockout_set(1); }, 0, -1, nullptr},
        {"errorcount_get", [] { return errorcount_get(); }, 0, -1, nullptr},
        {"notify_free", none([p] { notify_free(p); }), 0, -1, nullptr},
        {"inspector_open", none([p] { inspector_open(p, p, nullptr); }), 0, -1, nullptr},
        {"helpstring", none([p] { helpstring(p, "help"); }), 0, -1, nullptr},
        {"plug_init", none([p] { plug_init(p); }), 0, -1, nullptr},
        {"plug_free", none([p] { plug_free(p); }), 0, -1, nullptr},
        {"sched_suspend", none([] { sched_suspend(); }), 0, -1, nullptr},
        {"sched_resume", none([] { sched_resume(); }), 0, -1, nullptr},
        {"errorcount_set", none([] { errorcount_set(3); }), 0, -1, nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // A new capture for each row keeps the messages of one stub out of the comparison for the
        // next.
        console_capture cap;
        std::vector<console_row> expected;
        // Called twice to show that the message is posted on each call and not just the first
        // time. A stub with a kind must leave two identical rows, a silent one none.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(r.call(), r.result);
            if (r.kind >= 0)
                expected.push_back({r.kind, 7, nullptr, "", r.text});
        }
        // Compares the whole capture, so an extra row fails as surely as a missing one.
        EXPECT_EQ(cap.rows(), expected);
    }
}

TEST(deprecated, handle_calls_forward_to_the_current_ones)
{
    // Stays open for the whole test: the last check demands that none of the calls, not even those
    // with a bad size or a null handle, posts anything.
    console_capture cap;
    t_handle h = newhandle(4);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sysmem_handlesize(h), 4);
    // Copies four letters without a terminating zero, which is why the checks below build their
    // strings with an explicit length.
    std::memcpy(*h, "abcd", 4);
    EXPECT_EQ(growhandle(h, 10), 0);
    EXPECT_EQ(sysmem_handlesize(h), 10);
    // Growing from 4 to 10 must keep the old bytes. The six new ones are not looked at, as nothing
    // here fixes their content.
    EXPECT_EQ(std::string(*h, 4), "abcd");
    // The same call also shrinks, and the first two bytes survive, as the "ab" check further down
    // shows.
    EXPECT_EQ(growhandle(h, 2), 0);
    EXPECT_EQ(sysmem_handlesize(h), 2);

    // A size the handle cannot take leaves it as it was.
    EXPECT_EQ(growhandle(h, -1), -1);
    EXPECT_EQ(sysmem_handlesize(h), 2);
    EXPECT_EQ(std::string(*h, 2), "ab");
    // A null handle is refused with the same -1 as a bad size, while disposing of null is simply
    // accepted.
    EXPECT_EQ(growhandle(nullptr, 8), -1);
    disposhandle(h);
    disposhandle(nullptr);
    EXPECT_EQ(cap.size(), 0u);
}

// Callback for clocks that are created just to be set and unset. The tests look at the pending
// state and the return values, so it has nothing to do.
void *no_callback(void *, ...)
{
    return nullptr;
}

TEST(deprecated, clock_calls_forward_to_the_current_ones)
{
    zov_test::kernel_init();
    // Without a scheduler a delay sets nothing and answers the clamped delay.
    t_clock *alone = clock_new_withscheduler(nullptr, no_callback, nullptr);
    ASSERT_NE(alone, nullptr);
    // 25 comes back unchanged, and -4 is raised to 0.
    EXPECT_EQ(clock_xdelay(alone, 25), 25);
    EXPECT_EQ(clock_xdelay(alone, -4), 0);
    EXPECT_FALSE(clock_isset_nolock(alone));
    object_free(alone);

    t_clock *c = clock_new(nullptr, no_callback);
    ASSERT_NE(c, nullptr);
    // With a scheduler the same call answers 0 instead of the delay, and the clock becomes
    // pending. The large delay keeps it from coming due before the next check.
    EXPECT_EQ(clock_xdelay(c, 100000), 0);
    EXPECT_TRUE(clock_isset_nolock(c));
    EXPECT_EQ(clock_xunset(c), 0);
    EXPECT_FALSE(clock_isset_nolock(c));
    clock_xset(c, 2000000000);
    EXPECT_TRUE(clock_isset_nolock(c));
    // Unset again before the clock is freed, so it is not pending when it goes away.
    clock_xunset(c);
    object_free(c);
}

TEST(deprecated, serialno_counts_the_main_thread_queue_runs)
{
    zov_test::kernel_init();
    // Read before the queue runs, because the check below is relative: the counter may already
    // have moved in earlier tests of the same process.
    uint64_t before = serialno();
    EXPECT_EQ(before, g_zov_serialno);
    // One run of the queue must raise the counter by exactly one, whether or not there was
    // anything to do.
    sched_dequeue();
    EXPECT_EQ(serialno(), before + 1);
}

TEST(deprecated, post_getpos_sets_both_values_to_zero)
{
    // Starts from values other than zero, so the checks can tell a written 0 from an untouched
    // variable.
    short row = 12, col = -3;
    post_getpos(&row, &col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    // Both pointers may be null; the test passes here if the call returns.
    post_getpos(nullptr, nullptr);
}

} // namespace
