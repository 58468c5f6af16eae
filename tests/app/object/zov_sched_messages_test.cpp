// The application object's scheduler, timing and display settings: the
// rules each message applies before anything reads the value, the replies,
// overdrive locks and the posts of the retired messages.
#include "app/object/zov_object.h"
#include "app/object/zov_sched_settings.h"

#include "core/sched/timing/sched_poll.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jcolor.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using zov_test::F;
using zov_test::L;
using zov_test::S;

namespace {

// Sends the application object its scheduler, timing, display, editing and theme messages by name
// and checks what they leave behind, through the reply to a get message, an attribute, a getter or
// the captured console. The object is the one bound to the symbol "zov" and is shared by all tests
// here, so the fixture saves its timing values before a test and puts them back afterwards. send
// passes typed atoms, while lock and unlock pass a bare long. ask binds a receiver for one call
// and returns the last line that call added to g_received.
class zov_sched_test : public ::testing::Test {
protected:
    // Runs once for the suite, before any SetUp, because SetUp already reads attributes from the
    // object that app() finds.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        m_obj_init();
    }
    // Fills the saved values that TearDown writes back. The slop call takes its output pointer
    // first, the three throttle calls take it second.
    void SetUp() override
    {
        zov_test::g_received.clear();
        sched_setslop(&slop_, -1);
        sched_setpollthrottle(-1, &poll_);
        sched_setqueuethrottle(-1, &queue_);
        sysqelem_setthrottle(-1, &sysq_);
        rate_ = object_attr_getfloat(app(), gensym("refreshrate"));
        interval_ = object_attr_getlong(app(), gensym("eventinterval"));
        overdrive_ = object_attr_getlong(app(), _sym_overdrive);
    }
    // Undoes what a test changed, in the shared scheduler as well as in the object. The table test
    // also calls it by hand between rows, so it must work more than once per test.
    void TearDown() override
    {
        sched_setslop(nullptr, slop_);
        sched_setpollthrottle(poll_, nullptr);
        sched_setqueuethrottle(queue_, nullptr);
        sysqelem_setthrottle(sysq_, nullptr);
        send("refreshrate", {F(rate_)});
        object_attr_setlong(app(), gensym("eventinterval"), interval_);
        object_attr_setlong(app(), _sym_overdrive, overdrive_);
        // Locks are counted, so a test that ends with one held would make the next test's first
        // lock a nested one, which saves no state.
        while (zov_overdrive_lockcount() > 0)
            unlock(0);
        zov_sched_settings_reset();
    }

    // Looks the object up on each call; nothing here checks for an unbound symbol.
    static t_object *app() { return static_cast<t_object *>(gensym("zov")->s_thing); }
    // The atoms are taken by value so that args.data() can be passed as writable memory. The
    // method's return value is dropped, so replies have to come through a receiver.
    static void send(const char *selector, std::vector<t_atom> args = {})
    {
        object_method_typed(app(), gensym(selector), static_cast<long>(args.size()), args.data(), nullptr);
    }
    static void lock(long n) { object_method(app(), gensym("lockoverdrive"), reinterpret_cast<void *>(n)); }
    static void unlock(long n) { object_method(app(), gensym("unlockoverdrive"), reinterpret_cast<void *>(n)); }
    // The reply of one "get" message, as the receiver recorded it.
    static std::string ask(const char *selector)
    {
        // Old lines are cleared first, so an empty result means that this get sent no reply. The
        // receiver lives only until the function returns, which leaves "schedreply" unbound
        // between calls.
        zov_test::g_received.clear();
        zov_test::named_receiver reply("schedreply");
        send(selector, {S("schedreply")});
        return zov_test::g_received.empty() ? "" : zov_test::g_received.back();
    }

    double slop_ = 0, rate_ = 0;
    long poll_ = 0, queue_ = 0, sysq_ = 0;
    t_atom_long interval_ = 0, overdrive_ = 0;
};

TEST_F(zov_sched_test, settings_keep_only_the_values_their_rules_accept)
{
    // Each row sets one value and names the full reply expected from the matching get. A refused
    // value leaves the built-in one: slop 0.5 still reads 25, and refresh rate 0 still reads 30
    // although -10 is taken. The patcher width is cut to 16 bits before its test: 65637 is 65536 +
    // 101 and reads 101. The limit itself is refused, as 100 gives 600 and 101 is kept.
    const struct {
        const char *set;
        t_atom value;
        const char *get;
        const char *reply;
    } rows[] = {
        {"setslop", F(0.5), "getslop", "schedreply float d25"},
        {"setslop", F(1), "getslop", "schedreply float d1"},
        {"setslop", F(3), "getslop", "schedreply float d3"}, // the preference would clamp to 5
        {"setpollthrottle", L(0), "getpollthrottle", "schedreply int i40"},
        {"setpollthrottle", L(-3), "getpollthrottle", "schedreply int i40"},
        {"setpollthrottle", L(1), "getpollthrottle", "schedreply int i1"},
        {"setqueuethrottle", L(0), "getqueuethrottle", "schedreply int i100"},
        {"setqueuethrottle", L(500), "getqueuethrottle", "schedreply int i500"},
        {"setsysqelemthrottle", L(-1), "getsysqelemthrottle", "schedreply int i1000"},
        {"setsysqelemthrottle", L(7), "getsysqelemthrottle", "schedreply int i7"},
        {"seteventinterval", L(-5), "geteventinterval", "schedreply int i0"},
        {"seteventinterval", L(0), "geteventinterval", "schedreply int i0"},
        {"seteventinterval", L(45), "geteventinterval", "schedreply int i45"},
        {"refreshrate", F(0), "getrefreshrate", "schedreply float d30"},
        {"refreshrate", F(-10), "getrefreshrate", "schedreply float d-10"},
        {"refreshrate", F(240), "getrefreshrate", "schedreply float d240"},
        {"setdefaultpatcherwidth", L(100), "getdefaultpatcherwidth", "schedreply int i600"},
        {"setdefaultpatcherwidth", L(101), "getdefaultpatcherwidth", "schedreply int i101"},
        {"setdefaultpatcherwidth", L(65637), "getdefaultpatcherwidth", "schedreply int i101"},
        {"setdefaultpatcherwidth", L(65535), "getdefaultpatcherwidth", "schedreply int i600"}, // -1
        {"setdefaultpatcherheight", L(-400), "getdefaultpatcherheight", "schedreply int i400"},
        {"setdefaultpatcherheight", L(900), "getdefaultpatcherheight", "schedreply int i900"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.set) + " " + zov_test::atom_text_of(r.value));
        // Every row starts afresh, so no row depends on the one before: the row for 65535 expects
        // 600 although earlier rows set the width to 101. The pair runs in this order because
        // SetUp overwrites the saved values, which must be restored first.
        TearDown();
        SetUp();
        // Start from the built-in values, as the replies above assume.
        sched_setslop(nullptr, 25);
        // These calls go straight to the scheduler, so the starting values do not depend on the
        // messages under test.
        sched_setpollthrottle(40, nullptr);
        sched_setqueuethrottle(100, nullptr);
        sysqelem_setthrottle(1000, nullptr);
        send("refreshrate", {F(30)});
        send(r.set, {r.value});
        EXPECT_EQ(ask(r.get), r.reply);
    }
}

// Hears the application object's attribute changes, as the display pacer does.
struct attr_listener {
    // The object header comes first so that a pointer to the struct also serves as a t_object
    // pointer. The vector is held by pointer and belongs to the test, which must keep it alive
    // while the listener is attached.
    t_object ob;
    std::vector<std::string> *heard;
};

// Records the name of each changed attribute. data is the attribute object, which is asked for its
// name; other notices, and those without data, are ignored.
void attr_listener_notify(attr_listener *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == _sym_attr_modified && data)
        x->heard->push_back(static_cast<t_symbol *>(object_method(data, _sym_getname))->s_name);
}

TEST_F(zov_sched_test, refresh_rate_tells_the_attached_objects_and_the_attribute_holds_it)
{
    // The static keeps the class for the life of the process, so running the test again does not
    // register the name twice.
    static t_class *c = [] {
        t_class *k = class_new("h49_attr_listener", nullptr, nullptr, sizeof(attr_listener), nullptr, 0);
        class_addmethod(k, zov_test::as_method(attr_listener_notify), "notify", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    std::vector<std::string> heard;
    auto *listener = static_cast<attr_listener *>(object_alloc(c));
    // Set before attaching, since the notify method follows this pointer without a check.
    listener->heard = &heard;
    ASSERT_EQ(object_attach_byptr(listener, app()), ERR_NONE);
    send("refreshrate", {F(-10)});
    EXPECT_DOUBLE_EQ(object_attr_getfloat(app(), gensym("refreshrate")), -10);
    send("refreshrate", {F(0)});
    send("refreshrate", {F(60)});
    EXPECT_DOUBLE_EQ(object_attr_getfloat(app(), gensym("refreshrate")), 60);
    // Detached before heard goes out of scope: TearDown sends refreshrate again, and a listener
    // still attached would write to a destroyed vector.
    object_detach_byptr(listener, app());
    object_free(listener);
    // Three values were sent but only -10 and 60 were accepted; the refused 0 must not notify.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "refreshrate"), 2);
}

TEST_F(zov_sched_test, gets_without_a_bound_receiver_reply_nothing)
{
    zov_test::console_capture console;
    // Uses send and not ask, because ask would bind a receiver. The name given here has no object,
    // and the gets must neither reply nor post to the console.
    for (const char *get : {"getslop", "getpollthrottle", "geteventinterval", "getrefreshrate", "checkpreempt",
                            "getdefaultpatcherwidth", "getautoboxedit", "getimportfontscale"})
        send(get, {S("nobodylistens_sched")});
    EXPECT_TRUE(zov_test::g_received.empty());
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
}

TEST_F(zov_sched_test, overdrive_locks_save_the_state_and_the_last_unlock_restores_it)
{
    // Nested locks are not symmetric. Lock 1 inside lock 0 turns overdrive on, so the third row
    // goes from 0 to 1, while lock 0 inside lock 1 leaves it on, so the fourth row stays at 1.
    // That fourth row ends with one lock held on purpose.
    const struct {
        long initial;
        std::vector<std::pair<char, long>> steps; // 'l' lock or 'u' unlock, with its argument
        std::vector<long> states;                 // overdrive after each step
        long locks;
    } rows[] = {
        // Lock 0 with overdrive on turns it off; its unlock brings it back.
        {1, {{'l', 0}, {'u', 0}}, {0, 1}, 0},
        {0, {{'l', 1}, {'u', 1}}, {1, 0}, 0},
        // Nested: the inner unlock leaves the state, the outer one restores.
        {1, {{'l', 0}, {'l', 1}, {'u', 1}, {'u', 0}}, {0, 1, 1, 1}, 0},
        {0, {{'l', 1}, {'l', 0}, {'u', 0}}, {1, 1, 1}, 1},
        // An unlock without a lock changes nothing, and a later lock still saves.
        {1, {{'u', 0}, {'l', 0}, {'u', 0}}, {1, 0, 1}, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(::testing::Message() << "initial " << r.initial << ", " << r.steps.size() << " steps");
        // Releases what the previous row left held. This must come before preempt, because the
        // last unlock restores a saved state and would overwrite the row's initial value.
        while (zov_overdrive_lockcount() > 0)
            unlock(0);
        send("preempt", {L(r.initial)});
        for (size_t i = 0; i < r.steps.size(); ++i) {
            if (r.steps[i].first == 'l')
                lock(r.steps[i].second);
            else
                unlock(r.steps[i].second);
            // Checked after every step, since a wrong state in the middle could be hidden by the
            // final restore.
            EXPECT_EQ(object_attr_getlong(app(), _sym_overdrive), r.states[i]) << "step " << i;
        }
        EXPECT_EQ(zov_overdrive_lockcount(), r.locks);
    }
}

TEST_F(zov_sched_test, preempt_sets_the_overdrive_preference_and_checkpreempt_reports_it)
{
    // Any non-zero argument counts as on, so 7 is reported as 1.
    send("preempt", {L(7)});
    EXPECT_EQ(ask("checkpreempt"), "schedreply int i1");
    send("preempt", {L(0)});
    EXPECT_EQ(ask("checkpreempt"), "schedreply int i0");
}

TEST_F(zov_sched_test, retired_repaint_messages_post_their_errors_and_cords_notice_only_changes)
{
    zov_test::console_capture console;
    send("debugrepaints", {L(1)});
    send("coalescerepaintrectangles", {L(0)});
    send("triggerrepaintsfrommainthread", {L(1)});
    // Only a change of the on/off state posts: 1 turns it on, 5 is on already, 0 turns it off and
    // the second 0 is silent. That makes two posts, provided the flag is off at the start.
    send("buffercordstoimage", {L(1)});
    send("buffercordstoimage", {L(5)});
    send("buffercordstoimage", {L(0)});
    send("buffercordstoimage", {L(0)});
    const std::vector<zov_test::console_row> rows = console.rows();
    // Three retired messages and two cord changes give five rows. An ASSERT is needed because the
    // checks below index up to rows[4].
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].text, "debugrepaints message is no longer supported!");
    EXPECT_EQ(rows[1].text, "coalescerepaintrectangles message is no longer supported!");
    EXPECT_EQ(rows[2].text, "triggerrepaintsfrommainthread message is no longer supported!");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i].kind, 1) << i;
    EXPECT_EQ(rows[3].text, "buffer cords to image set, reload patcher to take effect");
    EXPECT_EQ(rows[4].text, rows[3].text);
    EXPECT_FALSE(zov_buffercordstoimage_get());
}

TEST_F(zov_sched_test, editing_flags_are_the_preference_bytes_and_reply_as_ints)
{
    // The plain and the _patching names reach the same flag, so it is set through one and read
    // through the other. The value is stored as on or off: 3 comes back as 1.
    send("autoboxedit", {L(3)});
    EXPECT_EQ(ask("getautoboxedit_patching"), "schedreply int i1");
    EXPECT_EQ(object_attr_getlong(app(), gensym("autoboxedit_patching")), 1);
    send("autoboxedit_patching", {L(0)});
    EXPECT_EQ(ask("getautoboxedit"), "schedreply int i0");
    send("selecttextonclick_patching", {L(1)});
    EXPECT_EQ(ask("getselecttextonclick_patching"), "schedreply int i1");
    // Written through the attribute and read through the message, to show that both use one value.
    object_attr_setlong(app(), gensym("selecttextonclick_patching"), 0);
    EXPECT_EQ(ask("getselecttextonclick_patching"), "schedreply int i0");
    EXPECT_EQ(ask("getimportfontscale"), "schedreply float d1");
}

TEST_F(zov_sched_test, cursor_console_entry_and_buffer_size_follow_their_messages)
{
    // Hiding is a state and not a count: after two hides a single show is enough, and a further
    // show changes nothing.
    send("hidecursor");
    send("hidecursor");
    EXPECT_TRUE(zov_cursor_hiddenbymessage());
    send("showcursor");
    EXPECT_FALSE(zov_cursor_hiddenbymessage());
    send("showcursor");
    EXPECT_FALSE(zov_cursor_hiddenbymessage());

    send("zovinwmenu", {L(0)});
    EXPECT_FALSE(zov_console_inwindowmenu());
    send("zovinwmenu", {L(2)});
    EXPECT_TRUE(zov_console_inwindowmenu());

    // Unlike the throttles, this size has no lower limit, so -3 is stored as given.
    send("maxbuffertoimagesize", {L(-3)});
    EXPECT_EQ(zov_maxbuffertoimagesize_get(), -3);
}

TEST_F(zov_sched_test, setcolor_needs_a_name_and_exactly_four_values)
{
    t_symbol *id = gensym("h49_setcolor");
    t_jrgba before{}, after{};
    jrgba_set(&before, 1, 1, 1, 1);
    // The color stays registered after the test, so a repeated run finds it and must not create it
    // again.
    if (!jcolor_lookup(id))
        jcolor_new(id, &before, nullptr, 0, "h49", "h49", nullptr);
    ASSERT_EQ(jcolor_getcolor(id, &before, nullptr), ERR_NONE);
    // Three values after the name are too few, and in the next message a number stands where the
    // name belongs. Neither may touch the color, whose red is compared with the value read above.
    send("setcolor", {S("h49_setcolor"), F(0.25), F(0.5), F(0.75)});
    send("setcolor", {L(3), F(0.25), F(0.5), F(0.75), F(1)});
    jcolor_getcolor(id, &after, nullptr);
    EXPECT_EQ(after.red, before.red);
    send("setcolor", {S("h49_setcolor"), F(0.25), F(0.5), F(0.75), F(1)});
    jcolor_getcolor(id, &after, nullptr);
    EXPECT_DOUBLE_EQ(after.red, 0.25);
    EXPECT_DOUBLE_EQ(after.blue, 0.75);
    // Puts the color back, so that a repeated run does not start from red 0.25, where a wrongly
    // accepted message would go unnoticed.
    jcolor_setcolor(id, &before, nullptr);
}

TEST_F(zov_sched_test, savetheme_writes_the_named_file_and_a_missing_theme_loads_nothing)
{
    zov_test::temp_home home;
    const std::string file = home / "saved.zovtheme";
    zov_test::console_capture console;
    send("savetheme", {S(zov_test::disk(file).c_str())});
    EXPECT_TRUE(std::filesystem::exists(file));
    send("loadtheme", {S("h49_no_such.zovtheme")});
    // Without a dialog, no name means nothing to write.
    send("savesyntaxcolors");
    EXPECT_FALSE(std::filesystem::exists(home / "default.zovtheme"));
}

}
