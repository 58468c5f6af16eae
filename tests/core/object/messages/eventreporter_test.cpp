/*
 * Runs an eventreporter object inside contexts opened by the tests and checks what it sends or
 * posts about them. A message makes it send one line with the class, variant, flags, object class,
 * patcher and project of the current context; a receiver connected to its outlet logs that line in
 * g_received. Other tests cover the console listing of the stack, the initialisation, and the
 * notifier bound to a global symbol, which passes key events to attached clients. The stack, the
 * patcher table and the binding outlive a single test, so whoever changes them has to put them
 * back.
 */
#include "core/object/messages/eventreporter.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/eventcontext.h"
#include "core/object/instances/registration.h"
#include "support/builtin_tables.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::console_capture;
using zov_test::console_row;
using zov_test::g_received;

struct plain_ob {
    t_object ob;
};

// A class of the given name in "nobox", standing in for patchers and
// projects, whose real classes live above the kernel.
t_class *stand_in_class(const char *name)
{
    // Looks the name up first, so a second request returns the registered class instead of
    // registering the name again.
    t_class *c = class_findbyname(gensym("nobox"), gensym(name));
    if (!c) {
        c = class_new(name, nullptr, nullptr, sizeof(plain_ob), nullptr, 0);
        class_register(gensym("nobox"), c);
    }
    return c;
}

t_object *stand_in(const char *classname)
{
    return static_cast<t_object *>(object_alloc(stand_in_class(classname)));
}

// Subpatchers lead to the patcher registered as their top.
class two_level_patchers final : public zov_test::jpatcher_table {
public:
    // The test sets this pair: only sub has a top patcher, and a different object gets null from
    // the table.
    t_object *sub = nullptr;
    t_object *top = nullptr;

    void jpatcher_error_obtrusive_owner(t_object *, t_object *, const char *, t_object *, long, const char *,
                                        const char *, t_symbol *) override
    {
    }
    bool jpatcher_get_outletsdisabled(t_object *) override { return false; }
    void jpatcher_set_outletsdisabled(t_object *, char) override {}
    t_object *jpatcher_get_toppatcher(t_object *x) override { return x == sub ? top : nullptr; }
};

class eventreporter_fixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        eventreporter_init();
    }

    void SetUp() override
    {
        // A context left open by an earlier test would turn up in the reports, so the test stops
        // here.
        ASSERT_EQ(eventcontext_get(), nullptr);
        reporter = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("eventreporter"), 0, nullptr));
        ASSERT_NE(reporter, nullptr);
        receiver = static_cast<zov_test::receiver_ob *>(object_alloc(zov_test::receiver_class(true)));
        receiver->name = "out";
        // Connects the receiver to the leftmost outlet, so what the reporter sends is logged with
        // the prefix "out".
        ASSERT_EQ(outlet_add(outlet_nth(reporter, 0), receiver), 0);
        g_received.clear();
    }

    void TearDown() override
    {
        // The reporter goes first, while the receiver its outlet points to still exists.
        object_free(reporter);
        object_free(receiver);
        EXPECT_EQ(eventcontext_get(), nullptr);
    }

    // What the reporter sends on one message in the given context.
    std::string report_in(t_atom_long evclass, t_atom_long variant, t_atom_long flags, t_object *object)
    {
        // Dropping older lines makes the count below cover this one message.
        g_received.clear();
        eventcontext_begin(evclass, variant, flags, object);
        typedmess(reporter, gensym("bang"), 0, nullptr);
        eventcontext_end();
        // A report that is missing or doubled comes back as "sent 0" or "sent 2", which fails the
        // caller's comparison with a readable text.
        return g_received.size() == 1 ? g_received[0] : "sent " + std::to_string(g_received.size());
    }

    t_object *reporter = nullptr;
    zov_test::receiver_ob *receiver = nullptr;
};

TEST_F(eventreporter_fixture, without_a_context_posts_and_reports_none)
{
    console_capture cap;
    t_atom a;
    // The 3 must not appear in the report, whose only number is the flags field.
    atom_setlong(&a, 3);
    typedmess(reporter, gensym("int"), 1, &a);
    EXPECT_EQ(cap.rows(),
              (std::vector<console_row>{{POST_KIND_POST, 7, reporter, "eventreporter", "no event context"}}));
    EXPECT_EQ(g_received, (std::vector<std::string>{"out event s:<none> s:<none> i0 s:<none> s:<none> s:<none>"}));
}

TEST_F(eventreporter_fixture, any_message_reports_the_current_context)
{
    // The selector must not matter: bang and the made-up foo have to give the same line.
    for (const char *selector : {"bang", "foo", "list"}) {
        g_received.clear();
        eventcontext_begin(EVENTCONTEXT_CLASS_MIDI, 0, 2, nullptr);
        typedmess(reporter, gensym(selector), 0, nullptr);
        eventcontext_end();
        EXPECT_EQ(g_received, (std::vector<std::string>{"out event s:class_midi s:variant_none i2 s:<none> "
                                                        "s:<none> s:<none>"}))
            << selector;
    }
}

TEST_F(eventreporter_fixture, names_every_class_and_variant)
{
    struct row {
        t_atom_long evclass;
        t_atom_long variant;
        const char *class_name;
        const char *variant_name;
    };
    // Classes 0 to 8 have names of their own; 9, 16, 18 and -1 fall into class_other. Variants
    // need an exact match: 256 is variant_command, while its neighbour 257 and its negative -256
    // are both variant_other.
    const row rows[] = {
        {0, 0, "class_unknown", "variant_none"},
        {1, 256, "class_startup", "variant_command"},
        {2, 512, "class_ui", "variant_mouse"},
        {3, 768, "class_queue", "variant_keyboard"},
        {4, 769, "class_scheduler", "variant_entertext"},
        {5, 770, "class_sysqueue", "variant_paint"},
        {6, 771, "class_audio", "variant_window"},
        {7, 1024, "class_midi", "variant_construction"},
        {8, 1025, "class_loading", "variant_loadbang"},
        {9, 1026, "class_other", "variant_zovtilde"},
        {18, 1027, "class_other", "variant_zdev"},
        {16, 4096, "class_other", "variant_other"},
        {-1, 0x10000001, "class_other", "variant_other"},
        {8, 8192, "class_loading", "variant_other"},
        {2, 257, "class_ui", "variant_other"},
        {2, -256, "class_ui", "variant_other"},
    };
    for (const row &r : rows)
        EXPECT_EQ(report_in(r.evclass, r.variant, 0, nullptr), std::string("out event s:") + r.class_name + " s:" +
                                                                   r.variant_name + " i0 s:<none> s:<none> s:<none>")
            << r.evclass << "/" << r.variant;
}

TEST_F(eventreporter_fixture, reports_the_object_its_patcher_and_project)
{
    t_object *plain = stand_in("eventreporter_test_thing");
    t_object *patcher = stand_in("jpatcher");
    t_object *in_patcher = stand_in("eventreporter_test_thing");
    // The entry under "#P" is how the reporter gets from an object to its patcher; plain has no
    // such entry and so reports none.
    ASSERT_EQ(object_obex_store(in_patcher, gensym("#P"), patcher), 0);
    t_object *project = stand_in("project");
    t_object *orphan_sub = stand_in("jpatcher");

    struct row {
        const char *what;
        t_object *object;
        const char *expected;
    };
    // These rows run before the test installs its patcher table. A patcher then counts as its own
    // top patcher, which gives patcher_untitled for it and for the object inside it.
    const row rows[] = {
        {"object without a patcher", plain, "s:eventreporter_test_thing s:<none> s:<none>"},
        {"unsaved patcher without a project", patcher, "s:jpatcher s:patcher_untitled s:<none>"},
        {"object in an unsaved patcher", in_patcher, "s:eventreporter_test_thing s:patcher_untitled s:<none>"},
        {"a project itself", project, "s:project s:<none> s:project_untitled"},
    };
    for (const row &r : rows)
        EXPECT_EQ(report_in(EVENTCONTEXT_CLASS_SCHEDULER, 0, 0, r.object),
                  std::string("out event s:class_scheduler s:variant_none i0 ") + r.expected)
            << r.what;

    // The patcher model decides which patcher is the top one.
    two_level_patchers table;
    table.sub = orphan_sub;
    table.top = patcher;
    set_jpatcher_interface(&table);
    // The object column names the subpatcher itself, while the patcher column describes the top
    // patcher that the table returned for it.
    EXPECT_EQ(report_in(EVENTCONTEXT_CLASS_UI, 512, 1, orphan_sub),
              "out event s:class_ui s:variant_mouse i1 s:jpatcher s:patcher_untitled s:<none>");
    EXPECT_EQ(report_in(EVENTCONTEXT_CLASS_UI, 512, 1, in_patcher),
              "out event s:class_ui s:variant_mouse i1 s:eventreporter_test_thing s:<none> s:<none>");
    // The table is a local variable, so the interface must stop pointing at it before the test
    // returns.
    set_jpatcher_interface(nullptr);

    for (t_object *o : {plain, in_patcher, patcher, project, orphan_sub})
        object_free(o);
}

TEST_F(eventreporter_fixture, an_object_freed_inside_its_context_reads_as_none)
{
    t_object *doomed = stand_in("eventreporter_test_thing");
    eventcontext_begin(EVENTCONTEXT_CLASS_SCHEDULER, 0, 0, doomed);
    object_free(doomed);
    typedmess(reporter, gensym("bang"), 0, nullptr);
    eventcontext_end();
    EXPECT_EQ(g_received, (std::vector<std::string>{"out event s:class_scheduler s:variant_none i0 s:<none> "
                                                    "s:<none> s:<none>"}));
}

TEST_F(eventreporter_fixture, printeventstack_lists_the_stack_from_the_current_record)
{
    t_object *thing = stand_in("eventreporter_test_thing");
    t_eventcontext *outer = eventcontext_begin(EVENTCONTEXT_CLASS_UI, 256, 0, nullptr);
    t_eventcontext *middle = eventcontext_begin(EVENTCONTEXT_CLASS_SCHEDULER, 0, 4, thing);
    t_eventcontext *inner = eventcontext_begin(EVENTCONTEXT_CLASS_DEBUGGER, 9, -1, nullptr);
    console_capture cap;
    typedmess(reporter, gensym("printeventstack"), 0, nullptr);
    // Builds an expected line from the record's real id, since ids depend on how many contexts the
    // process has opened before.
    auto line = [](int position, t_eventcontext *ec, const char *rest) {
        return std::to_string(position) + ": id: " + std::to_string(ec->ec_id) + rest;
    };
    // Positions count from 1 at the innermost context. Only a record with an object gets an extra
    // line for its class, so three records give four lines.
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{
                               line(1, inner, " class: 18 variant: 9 flags: -1"),
                               line(2, middle, " class: 4 variant: 0 flags: 4"),
                               "object class: eventreporter_test_thing",
                               line(3, outer, " class: 2 variant: 256 flags: 0"),
                           }));
    for (const console_row &row : cap.rows())
        EXPECT_EQ(row.object, reporter);
    EXPECT_TRUE(g_received.empty()) << "printeventstack sends nothing";
    eventcontext_end();
    eventcontext_end();
    eventcontext_end();

    // With no context open the listing prints nothing, not even the "no event context" notice that
    // an int message causes.
    console_capture empty;
    typedmess(reporter, gensym("printeventstack"), 0, nullptr);
    EXPECT_TRUE(empty.texts().empty());
    object_free(thing);
}

TEST(eventreporter, init_makes_the_class_once_and_ends_the_startup_context)
{
    zov_test::kernel_init();
    // A new thread has an empty context stack, so the start-up context opened here cannot mix with
    // the test thread's.
    std::thread([] {
        eventreporter_init();
        t_class *c = class_findbyname(gensym("box"), gensym("eventreporter"));
        ASSERT_NE(c, nullptr);

        t_eventcontext *outer = eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, nullptr);
        eventcontext_startup();
        ASSERT_EQ(eventcontext_get()->ec_class, EVENTCONTEXT_CLASS_STARTUP);
        // Repeating the call has to find the existing class and also end the start-up context on
        // top, which makes outer current again.
        eventreporter_init();
        EXPECT_EQ(class_findbyname(gensym("box"), gensym("eventreporter")), c);
        EXPECT_EQ(eventcontext_get(), outer);
        // Without the start-up context open, nothing else is ended.
        eventreporter_init();
        EXPECT_EQ(eventcontext_get(), outer);
        eventcontext_end();
    }).join();
}

TEST(global_eventnotifier, init_binds_one_notifier_and_refuses_a_taken_binding)
{
    zov_test::kernel_init();
    // The symbol's s_thing is the global slot for the notifier, through which the tests here find
    // it.
    t_symbol *binding = gensym("##eventnotifier##");
    ASSERT_EQ(global_eventnotifier_init(), 1);
    auto *notifier = static_cast<t_object *>(binding->s_thing);
    ASSERT_TRUE(object_valid(notifier));
    EXPECT_STREQ(object_classname(notifier)->s_name, "##global_eventnotifier##");
    EXPECT_NE(class_findbyname(gensym("nobox"), gensym("##global_eventnotifier##")), nullptr);

    // 1 means the notifier is in place, whether this call made it or an earlier one did.
    EXPECT_EQ(global_eventnotifier_init(), 1);
    EXPECT_EQ(binding->s_thing, notifier);

    // Another binding is left alone, and no second notifier is made.
    int other = 0;
    // The address of an int is neither null nor the notifier, so it plays a slot that something
    // else has taken.
    binding->s_thing = &other;
    EXPECT_EQ(global_eventnotifier_init(), 0);
    EXPECT_EQ(binding->s_thing, &other);
    // Restored because the next test looks up the notifier through the same binding.
    binding->s_thing = notifier;
    EXPECT_EQ(global_eventnotifier_init(), 1);

    // Freeing it frees nothing: it lasts as long as the process.
    global_eventnotifier_free(notifier);
    EXPECT_TRUE(object_valid(notifier));
}

// heard is a C++ object inside memory that object_alloc hands out, so the test has to construct it
// and destroy it by hand.
struct key_client {
    t_object ob;
    std::vector<std::string> heard;
};

// Logs the message name, whether the sender is the bound notifier, and the text. data is cast
// without a check, so a sender has to pass a pointer to a std::string.
void *key_client_notify(key_client *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    bool from_notifier = sender == gensym("##eventnotifier##")->s_thing;
    x->heard.push_back(std::string(msg->s_name) + (from_notifier ? " from notifier " : " ") +
                       *static_cast<std::string *>(data));
    return nullptr;
}

TEST(global_eventnotifier, attached_clients_hear_key_events)
{
    zov_test::kernel_init();
    reg_object_init();
    ASSERT_EQ(global_eventnotifier_init(), 1);
    void *notifier = gensym("##eventnotifier##")->s_thing;
    static t_class *c = [] {
        t_class *k = class_new("eventreporter_test_key_client", nullptr, nullptr, sizeof(key_client), nullptr, 0);
        class_addmethod(k, fn_cast<method>(key_client_notify), "notify", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *client = static_cast<key_client *>(object_alloc(c));
    // Has to come before the client is attached, because a notification appends to this vector.
    new (&client->heard) std::vector<std::string>();
    ASSERT_EQ(object_attach_byptr_register(client, notifier, gensym("nobox")), 0);

    std::string press = "a down", release = "a up";
    // The data argument is a plain pointer, so press has to live until the call returns; the
    // client copies the text into its log.
    object_notify(notifier, gensym("key"), &press);
    object_notify(notifier, gensym("keyup"), &release);
    EXPECT_EQ(client->heard, (std::vector<std::string>{"key from notifier a down", "keyup from notifier a up"}));

    // The order matters: detach first so that the notifier lets go of the client, then destroy the
    // vector, then free the memory that held it.
    object_detach_byptr(client, notifier);
    client->heard.~vector();
    object_free(client);
}

} // namespace
