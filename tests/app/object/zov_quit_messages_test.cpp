// Quitting: "quit" from the queue, "quitnow" at once, every window asked
// through the window class, the message debugger's stop, the shell told to
// end; "clean" marks the windows' patchers saved; "quitonprocessclose"
// quits once the watched process ends.
#include "app/object/zov_quit.h"

#include "app/dialogs/alerts.h"
#include "app/interfaces/interfaces.h"
#include "app/object/zov_object.h"

#include "core/object/interfaces/wind_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/message_debug.h"
#include "patcher/record/jpatcher.h"
#include "support/kernel_fixture.h"
#include "support/net_helpers.h"
#include "support/sched_driver.h"
#include "support/shell_recorder.h"
#include "core/sched/timing/sched_testing.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/msg_stack.h"
#include "zov/object.h"
#include "zov/quittask.h"
#include "zov/symbol.h"
#include "zov/sysprocess.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

// The program's window list, for "clean": what the window service would hand out.
namespace {
// Holds borrowed pointers; the test that fills it also frees the windows. It is empty otherwise,
// so the count below is 0.
std::vector<t_object *> s_windows;
}

extern "C" long jwind_getcount(void)
{
    return static_cast<long>(s_windows.size());
}

// An index out of range throws from at() instead of reading past the list. The window type is
// opaque here, so the pointer is only cast.
extern "C" struct _jwind *jwind_getat(long index)
{
    return reinterpret_cast<struct _jwind *>(s_windows.at(static_cast<size_t>(index)));
}

namespace {

// The window class "jwind": its "closeall" refuses while s_refuse is set,
// and may run code of the test while it asks.
long s_refuse = 0;
// Counts how often the windows were asked, including requests made from inside the hook.
int s_closeall_calls = 0;
// A plain function pointer, so a lambda stored here can't capture; what it writes to has to be
// static or global.
void (*s_during_closeall)() = nullptr;

// The result is read after the hook has run. 0 lets the quit go on, and the tests use -1 to
// refuse.
long test_closeall(void *)
{
    ++s_closeall_calls;
    if (s_during_closeall)
        s_during_closeall();
    return s_refuse;
}

// Called by the tests that need it, not by the suite's setup, so that a test can run before the
// class exists. Once registered the class stays for the rest of the process, hence the early
// return.
void register_window_class()
{
    if (class_findbyname(_sym_nobox, gensym("jwind")))
        return;
    t_class *c = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, fn_cast<method>(test_closeall), "closeall", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
}

// A window that shows a patcher (or nothing) through its "patcher" attribute.
struct test_window {
    // Must stay first: the window list and object_alloc treat the structure as a t_object.
    t_object ob;
    // Not owned by the window; the test frees the patcher itself.
    t_object *patcher;
};

// Makes each of the two classes on first use and keeps it. Both use the same structure, but only
// the class at index 1 publishes the field as an attribute, so a window of the other kind has no
// patcher as far as the program can ask.
t_class *window_class(bool with_patcher)
{
    static t_class *classes[2] = {nullptr, nullptr};
    // A reference to the slot, so the assignment below also fills the cache.
    t_class *&c = classes[with_patcher ? 1 : 0];
    if (!c) {
        c = class_new(with_patcher ? "test_patcher_window" : "test_plain_window", nullptr, nullptr,
                      sizeof(test_window), nullptr, 0);
        if (with_patcher)
            class_addattr(c, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr,
                                             offsetof(test_window, patcher)));
        class_register(_sym_nobox, c);
    }
    return c;
}

std::vector<alert_request> s_alerts;
std::vector<std::string> s_alert_texts;

// Takes the place of the alert window: nothing is shown and 0 is returned at once. The text joins
// message, explanation and labels with bars, with "-" for a label that is null.
int record_alert(const alert_request &r)
{
    s_alerts.push_back(r);
    std::string text = std::string(r.message) + "|" + r.explanation;
    for (const char *label : r.labels)
        text += std::string("|") + (label ? label : "-");
    s_alert_texts.push_back(text);
    return 0;
}

// A quit that succeeds leaves marks on the whole process: g_zov_quit and the quitting attribute
// both stay 1. Each test therefore starts by clearing them along with the recorded alerts and the
// hook. The window table is set once for the suite and removed at its end.
class quitting : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        m_obj_init();
        zov_patcher_init();
        set_wind_interface(zovapp_wind_table());
    }
    static void TearDownTestSuite() { set_wind_interface(nullptr); }
    void SetUp() override
    {
        wind_quit_reset();
        object_attr_setchar(app(), gensym("quitting"), 0);
        s_refuse = 0;
        s_closeall_calls = 0;
        s_during_closeall = nullptr;
        s_alerts.clear();
        s_alert_texts.clear();
        // Routes alerts to the recorder, so that no test waits for an answer; TearDown takes it
        // out again.
        alerts_setpresenters(record_alert, nullptr);
    }
    void TearDown() override
    {
        alerts_setpresenters(nullptr, nullptr);
        wind_quit_reset();
    }
    static t_object *app() { return zov_instance(); }
    static long quitting_attr() { return object_attr_getlong(app(), gensym("quitting")); }

    zov_test::shell_recorder shell;
};

// Runs first: the window class is registered by the tests after it.
TEST_F(quitting, without_a_window_class_nothing_refuses)
{
    // A class can't be taken back once another test has registered it, so in shuffled order the
    // case can't be set up and the test is skipped.
    if (class_findbyname(_sym_nobox, gensym("jwind")))
        GTEST_SKIP() << "the window class of a test that ran before is registered (shuffled order)";
    object_method(app(), gensym("quitnow"));
    EXPECT_EQ(shell.quits(), std::vector<t_atom_long>{1});
    EXPECT_EQ(g_zov_quit, 1);
}

TEST_F(quitting, quit_runs_from_the_queue_and_quitnow_at_once)
{
    register_window_class();
    // Work put on the queue runs when the test pumps it, which lets the checks before the pump see
    // that quit has done nothing yet.
    zov_test::sched_driver driver;
    object_method(app(), gensym("quit"));
    EXPECT_EQ(s_closeall_calls, 0);
    EXPECT_TRUE(shell.quits().empty());
    EXPECT_TRUE(sched_testing_pump());
    EXPECT_EQ(s_closeall_calls, 1);
    EXPECT_EQ(shell.quits(), std::vector<t_atom_long>{1});
    EXPECT_EQ(quitting_attr(), 1);
    EXPECT_EQ(g_zov_quit, 1);

    // The first quit went through, so its state has to be cleared before a second one counts as
    // new. The shell's record is not cleared, which is why it ends as two entries.
    wind_quit_reset();
    object_attr_setchar(app(), gensym("quitting"), 0);
    object_method(app(), gensym("quitnow"));
    // No pump in between: quitnow has asked the windows by the time it returns.
    EXPECT_EQ(s_closeall_calls, 2);
    EXPECT_EQ(shell.quits(), (std::vector<t_atom_long>{1, 1}));
}

TEST_F(quitting, a_window_that_refuses_leaves_everything_running)
{
    register_window_class();
    s_refuse = -1;
    // While the windows are asked, the application is quitting.
    static long seen = -1;
    // The hook reads the attribute in the middle of the request. seen starts at -1, so a hook that
    // never ran can't be taken for either value of the attribute. It reads 1 during the request
    // and 0 again after the refusal.
    s_during_closeall = [] { seen = object_attr_getlong(zov_instance(), gensym("quitting")); };
    object_method(app(), gensym("quitnow"));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(quitting_attr(), 0);
    EXPECT_EQ(g_zov_quit, 0);
    EXPECT_TRUE(shell.quits().empty());
    // Asked again once nothing refuses, the quit goes ahead.
    s_refuse = 0;
    s_during_closeall = nullptr;
    object_method(app(), gensym("quitnow"));
    EXPECT_EQ(shell.quits(), std::vector<t_atom_long>{1});
}

TEST_F(quitting, a_request_while_one_runs_does_nothing)
{
    register_window_class();
    // Sends quitnow again from inside the first one. If the inner request were carried out it
    // would ask the windows, run this hook and so recurse; one call and one quit show it returned
    // without acting.
    s_during_closeall = [] { object_method(zov_instance(), gensym("quitnow")); };
    object_method(app(), gensym("quitnow"));
    EXPECT_EQ(s_closeall_calls, 1);
    EXPECT_EQ(shell.quits(), std::vector<t_atom_long>{1});
}

TEST_F(quitting, a_stopped_debugger_shows_the_alert_and_nothing_quits)
{
    register_window_class();
    linklist *saved = s_traceloop_list;
    linklist *stops = linklist_new();
    // The entry is the address of a static int, not an object, so the list is told to hold plain
    // data before it is filled and later freed.
    linklist_flags(stops, CONTAINER_FLAG_DATA);
    static int stop = 0;
    linklist_append(stops, &stop);
    // A list with an entry is what makes the debugger count as stopped. The global is put back
    // before the test's list is freed, so it never points at freed memory.
    s_traceloop_list = stops;
    object_method(app(), gensym("quitnow"));
    s_traceloop_list = saved;
    object_free(stops);

    // The alert has one button, so the two unused labels show as "-". Nothing further happens: the
    // windows are not even asked.
    EXPECT_EQ(s_alert_texts, std::vector<std::string>{
                                 "Quitting is not possible now|Before you can quit, you need to finish debugging|OK|-|-"});
    EXPECT_EQ(s_closeall_calls, 0);
    EXPECT_EQ(quitting_attr(), 0);
    EXPECT_EQ(g_zov_quit, 0);
    EXPECT_TRUE(shell.quits().empty());
}

TEST_F(quitting, clean_marks_every_windows_patcher_saved)
{
    auto *p1 = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    auto *p2 = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    auto *w1 = static_cast<test_window *>(object_alloc(window_class(true)));
    auto *w2 = static_cast<test_window *>(object_alloc(window_class(false)));
    auto *w3 = static_cast<test_window *>(object_alloc(window_class(true)));
    w1->patcher = p1;
    w3->patcher = p2;
    // The window without the attribute sits in the middle, so the third one's patcher is reached
    // only if clean passes over it and goes on.
    s_windows = {&w1->ob, &w2->ob, &w3->ob};
    jpatcher_set_dirty(p1, 1);
    jpatcher_set_dirty(p2, 1);

    object_method(app(), gensym("clean"));
    EXPECT_EQ(jpatcher_get_dirty(p1), 0);
    EXPECT_EQ(jpatcher_get_dirty(p2), 0);

    // One window alone, through the table's slot.
    jpatcher_set_dirty(p1, 1);
    // Cleaning the window without a patcher must leave p1 dirty; only the call for w1, which shows
    // p1, clears it.
    get_wind_interface()->wind_clean(&w2->ob);
    EXPECT_EQ(jpatcher_get_dirty(p1), 1);
    get_wind_interface()->wind_clean(&w1->ob);
    EXPECT_EQ(jpatcher_get_dirty(p1), 0);

    // Emptied before the windows are freed, so that jwind_getat can't hand out a freed one. The
    // patchers follow separately because the windows don't own them.
    s_windows.clear();
    for (test_window *w : {w1, w2, w3})
        object_free(w);
    object_free(p1);
    object_free(p2);
}

TEST_F(quitting, the_end_of_a_watched_process_quits_through_the_queue)
{
    register_window_class();
    zov_test::sched_driver driver;
    // No process id watches nothing (a watcher would find it ended at once).
    t_atom a;
    // If either value were watched, its quit would add to the shell's record, and the single entry
    // expected at the end would not hold.
    for (long none : {0L, -1L}) {
        atom_setlong(&a, none);
        object_method_typed(app(), gensym("quitonprocessclose"), 1, &a, nullptr);
    }
    // The process sleeps for 0.2 seconds, which leaves time to set up the watch and to check that
    // nothing has quit while it still runs.
    const int32_t pid = sysprocess_launch("/bin/sleep", "0.2");
    ASSERT_GT(pid, 0);
    atom_setlong(&a, pid);
    object_method_typed(app(), gensym("quitonprocessclose"), 1, &a, nullptr);
    EXPECT_TRUE(shell.quits().empty());
    // The end of the process only puts the quit on the queue, so the queue has to be pumped on
    // each try until the shell hears of it.
    EXPECT_TRUE(zov_test::wait_until([&] {
        sched_testing_pump();
        return !shell.quits().empty();
    }));
    EXPECT_EQ(shell.quits(), std::vector<t_atom_long>{1});
    // The quit tasks free the watchers.
    quittask_exec();
}

}
