// Patchers opened, shown and closed under a name, deep links, messages to
// named objects and the notifications the application object hears.
#include "app/object/zov_file_messages.h"
#include "app/object/zov_object.h"
#include "patcher/documents/jpatcher_newobject.h"

#include "core/sched/timing/sched_poll.h"
#include "support/app_patchers.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "support/path_helpers.h"
#include "support/patcher_fixture.h"
#include "support/recording_view.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using zov_test::L;
using zov_test::S;

namespace {

// Reads the whole announce.zovpat fixture through the stream's buffer. If the file can't be opened
// the result is an empty string and nothing fails here; the trouble shows later, where a test
// expects a patcher.
std::string fixture_text()
{
    std::ifstream in(zov_test::fixtures_root() / "named" / "announce.zovpat");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// googletest builds a new fixture object for each test, so each one gets its own home with one
// patcher file in docs and a search path naming docs alone. Bare file names in the messages
// resolve through that path. The fixture closes no patchers: a test that opens one has to free it,
// since bound names and the count of top patchers belong to the whole process. Tests therefore
// compare counts with a value taken at their start, not with zero.
class zov_file_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::app_patchers_init(); }
    void SetUp() override
    {
        zov_test::write_file(home / "docs/announce.zovpat", fixture_text());
        zov_test::search_path_set({zov_test::disk(home / "docs")});
        // The log of received messages is shared by the whole process, so it is emptied here for
        // tests that compare it in full.
        zov_test::g_received.clear();
    }
    // Runs before the home member is destroyed, so the search path stops naming docs before that
    // member goes.
    void TearDown() override { zov_test::search_path_set({}); }

    // Looks the application object up through its symbol at each call instead of keeping a
    // pointer.
    static t_object *app() { return static_cast<t_object *>(gensym("zov")->s_thing); }
    // Takes the atoms by value because object_method_typed wants a non-const pointer; the copy
    // lives until the call returns. With no arguments the count is 0 and the pointer is not meant
    // to be read.
    static void send(const char *selector, std::vector<t_atom> args = {})
    {
        object_method_typed(app(), gensym(selector), static_cast<long>(args.size()), args.data(), nullptr);
    }
    // Gives the folder id of docs, for messages that accept an explicit folder after the file
    // name. The name part that path_frompathname also writes is dropped.
    short docs() const
    {
        short id = 0;
        char name[MAX_PATH_CHARS];
        path_frompathname(zov_test::disk(home / "docs").c_str(), &id, name);
        return id;
    }
    // Null when nothing is bound to the name. openfile binds its patcher here, while openfilefront
    // does not, so its patchers are looked up with zov_front_patcher instead.
    static t_object *bound(const char *name) { return static_cast<t_object *>(gensym(name)->s_thing); }
    // The null test comes first, so an unbound name gives false and object_classname is not asked
    // about it.
    static bool is_patcher(t_object *o) { return o && object_classname(o) == gensym("jpatcher"); }

    zov_test::temp_home home;
};

TEST_F(zov_file_test, openfile_binds_the_patcher_and_refuses_a_name_in_use)
{
    const long before = zov_test::top_patchers();
    send("openfile", {S("h49_one"), S("announce.zovpat")});
    t_object *p = bound("h49_one");
    ASSERT_TRUE(is_patcher(p));
    EXPECT_EQ(zov_test::top_patchers(), before + 1);

    // The capture starts after the first open, so the texts compared below come from the refused
    // second open and the close alone.
    zov_test::console_capture console;
    // Refused because of the name, even though the file can be found and its folder is given. The
    // first patcher must stay bound and no second one may be left loaded, hence the unchanged
    // count and pointer.
    send("openfile", {S("h49_one"), S("announce.zovpat"), L(docs())});
    EXPECT_EQ(console.texts(), std::vector<std::string>{"openfile: h49_one: symbol in use"});
    EXPECT_EQ(zov_test::top_patchers(), before + 1);
    EXPECT_EQ(bound("h49_one"), p);

    console.clear();
    // Closing happens in two steps: the name is unbound before the message returns, and the
    // patcher itself goes when the queue runs. The count therefore stays at before + 1 until
    // sched_dequeue.
    send("closefile", {S("h49_one")});
    EXPECT_EQ(bound("h49_one"), nullptr);
    // Freed on the low-priority queue, without a question about saving.
    EXPECT_EQ(zov_test::top_patchers(), before + 1);
    sched_dequeue();
    EXPECT_EQ(zov_test::top_patchers(), before);
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
}

TEST_F(zov_file_test, openfile_from_another_thread_opens_on_the_main_thread_queue)
{
    // The join makes the next check free of races: the message has been delivered in full, and the
    // name is still unbound because the opening waits for sched_dequeue on this thread.
    std::thread([] { send("openfile", {S("h49_threaded"), S("announce.zovpat")}); }).join();
    EXPECT_EQ(bound("h49_threaded"), nullptr);
    sched_dequeue();
    ASSERT_TRUE(is_patcher(bound("h49_threaded")));
    // Closes and drains the queue so that no patcher is left to disturb the counts of other tests.
    send("closefile", {S("h49_threaded")});
    sched_dequeue();
}

TEST_F(zov_file_test, openfile_with_a_missing_file_binds_nothing)
{
    zov_test::console_capture console;
    // Fails before anything is bound, so there is no patcher to close at the end of this test.
    send("openfile", {S("h49_missing"), S("nosuch.zovpat")});
    EXPECT_EQ(console.texts(), std::vector<std::string>{"openfile: nosuch.zovpat: file not found"});
    EXPECT_EQ(bound("h49_missing"), nullptr);
}

TEST_F(zov_file_test, openfile_with_a_project_opens_it_as_a_dropped_file_and_binds_nothing)
{
    // The extension gets its file type before openfile is sent, so the file can be told apart from
    // a patcher by type and not by content.
    send("fileformat", {S(".zovproj"), S("zPrj")});
    // Patcher text: loaded as a patcher it would be bound.
    zov_test::write_file(home / "docs/h49.zovproj", fixture_text());
    const long before = zov_test::top_patchers();
    send("openfile", {S("h49_project"), S("h49.zovproj")});
    // An unbound name alone could also mean a failed load; the unchanged count adds that no
    // patcher was left open either.
    EXPECT_EQ(bound("h49_project"), nullptr);
    EXPECT_EQ(zov_test::top_patchers(), before);
}

// Frees the patcher directly instead of through closefile, so it is the free itself that has to
// clear the name. If the binding stayed, the symbol would point at freed memory and the name would
// count as in use.
TEST_F(zov_file_test, a_patcher_freed_elsewhere_leaves_no_binding_behind)
{
    send("openfile", {S("h49_freed"), S("announce.zovpat"), L(docs())});
    t_object *p = bound("h49_freed");
    ASSERT_TRUE(is_patcher(p));
    object_free(p);
    EXPECT_EQ(bound("h49_freed"), nullptr);

    // The name is free again, and closing it finds no patcher to free.
    zov_test::console_capture console;
    send("closefile", {S("h49_freed")});
    EXPECT_EQ(console.texts(), std::vector<std::string>{"closefile: no patcher associated with h49_freed"});
    // Opened by search path this time, where the first open gave the folder id; both forms lead to
    // the same binding.
    send("openfile", {S("h49_freed"), S("announce.zovpat")});
    EXPECT_TRUE(is_patcher(bound("h49_freed")));
    send("closefile", {S("h49_freed")});
    sched_dequeue();
}

TEST_F(zov_file_test, a_patcher_freed_before_its_queued_close_is_not_freed_again)
{
    const long before = zov_test::top_patchers();
    send("openfile", {S("h49_twice"), S("announce.zovpat")});
    t_object *p = bound("h49_twice");
    ASSERT_TRUE(is_patcher(p));
    // The order matters: closefile puts the free on the queue, then object_free destroys the
    // patcher at once, so the queued task runs with its target already gone.
    send("closefile", {S("h49_twice")});
    object_free(p);
    // A new patcher may take the freed block; the queued close leaves it.
    send("openfile", {S("h49_after"), S("announce.zovpat")});
    sched_dequeue();
    EXPECT_TRUE(is_patcher(bound("h49_after")));
    // Two patchers were opened and h49_twice was freed directly, so only h49_after is left over
    // the starting count.
    EXPECT_EQ(zov_test::top_patchers(), before + 1);
    send("closefile", {S("h49_after")});
    sched_dequeue();
    EXPECT_EQ(zov_test::top_patchers(), before);
}

TEST_F(zov_file_test, closefile_refuses_what_is_not_a_patcher)
{
    // Binds an object that is not a patcher to the name for the life of this test. The other name
    // below has nothing bound at all, and both cases get the same message.
    zov_test::named_receiver other("h49_notpatcher");
    zov_test::console_capture console;
    send("closefile", {S("h49_notpatcher")});
    send("closefile", {S("h49_nothing")});
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"closefile: no patcher associated with h49_notpatcher",
                                                          "closefile: no patcher associated with h49_nothing"}));
    // The refused close must not unbind the object it found.
    EXPECT_NE(bound("h49_notpatcher"), nullptr);
}

TEST_F(zov_file_test, openfilefront_opens_once_and_again_after_the_patcher_is_gone)
{
    const long before = zov_test::top_patchers();
    send("openfilefront", {S("h49_front"), S("announce.zovpat")});
    t_object *p = zov_front_patcher(gensym("h49_front"));
    ASSERT_TRUE(is_patcher(p));
    // The table alone remembers it.
    EXPECT_EQ(bound("h49_front"), nullptr);
    // The patcher carries the name it was opened under as an attribute, next to the entry in the
    // table.
    EXPECT_EQ(object_attr_getsym(p, gensym("openfrontname")), gensym("h49_front"));
    // With the name still remembered, no second patcher is loaded: the count stays at before + 1
    // and the lookup returns the same pointer.
    send("openfilefront", {S("h49_front"), S("announce.zovpat")});
    EXPECT_EQ(zov_test::top_patchers(), before + 1);
    EXPECT_EQ(zov_front_patcher(gensym("h49_front")), p);

    // Freeing the patcher has to remove its entry from the table; otherwise the next openfilefront
    // would bring forward a freed object instead of loading the file again.
    object_free(p);
    EXPECT_EQ(zov_front_patcher(gensym("h49_front")), nullptr);
    send("openfilefront", {S("h49_front"), S("announce.zovpat")});
    t_object *again = zov_front_patcher(gensym("h49_front"));
    ASSERT_TRUE(is_patcher(again));
    // One patcher was freed and one opened, so the count is again one above the start.
    EXPECT_EQ(zov_test::top_patchers(), before + 1);
    object_free(again);
}

TEST_F(zov_file_test, deep_links_open_a_patcher_once_or_warn)
{
    const long before = zov_test::top_patchers();
    // Goes through object_method with the two symbols as plain arguments, not through send, which
    // would pack them as atoms.
    auto link = [](const char *domain, const char *segment) {
        object_method(app(), gensym("deeplink"), gensym(domain), gensym(segment));
    };
    zov_test::console_capture console;
    link("patcher", "announce.zovpat");
    // The patcher is remembered under the fixed name openfile, not under the name of the file in
    // the link.
    t_object *p = zov_front_patcher(gensym("openfile"));
    ASSERT_TRUE(is_patcher(p));
    // A second link while the first patcher is open brings that one back.
    link("patcher", "announce.zovpat");
    EXPECT_EQ(zov_test::top_patchers(), before + 1);
    link("patcher", "nosuch.zovpat");
    link("elsewhere", "x");
    const std::vector<zov_test::console_row> rows = console.rows();
    // Only the two failing links post, one row each. The assertion stops the test here if a row is
    // missing, before rows[0] and rows[1] are read.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "couldn't handle URL, couldn't find file \"nosuch.zovpat\"");
    EXPECT_EQ(rows[1].text, "couldn't handle URL, unrecognized domain \"elsewhere\"");
    EXPECT_EQ(rows[0].kind, 2);
    EXPECT_EQ(rows[1].kind, 2);
    object_free(p);
}

TEST_F(zov_file_test, exportimage_reports_what_is_missing)
{
    send("openfile", {S("h49_export"), S("announce.zovpat")});
    zov_test::named_receiver other("h49_export_other");
    // The rows follow the request further in turn: no arguments, a name bound to nothing, a name
    // bound to something else, a number in place of the name, and last a real patcher that has no
    // view. The number yields no symbol, which is why the text shows (null).
    const struct {
        std::vector<t_atom> args;
        const char *text;
    } rows[] = {
        {{}, "exportimage: missing arguments"},
        {{S("h49_export_none")}, "exportimage: no patcher associated with h49_export_none"},
        {{S("h49_export_other")}, "exportimage: no patcher associated with h49_export_other"},
        {{L(3)}, "exportimage: no patcher associated with (null)"},
        {{S("h49_export"), S("out.png"), L(144)}, "exportimage: no patcherview for patcher"},
    };
    // A new capture for each row makes the comparison cover exactly one message.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.text);
        zov_test::console_capture console;
        send("exportimage", r.args);
        EXPECT_EQ(console.texts(), std::vector<std::string>{r.text});
    }
    send("closefile", {S("h49_export")});
    sched_dequeue();
}

TEST_F(zov_file_test, tinge_without_a_remembered_patcher_or_boxes_does_nothing)
{
    zov_test::console_capture console;
    // Four requests that find nothing to show: a name that was not remembered, then two with
    // unknown boxes, then one with no boxes at all. None of them may post.
    send("tinge", {S("h49_tinge_nobody"), S("freedprinter")});
    send("openfilefront", {S("h49_tinge"), S("announce.zovpat")});
    send("showtinge", {S("h49_tinge"), S("nosuchbox"), L(4)});
    send("tinge", {S("h49_tinge"), S("freedprinter")});
    send("tinge", {S("h49_tinge")});
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
    // openfilefront does not bind the name, so closefile would not find this patcher; it is freed
    // directly.
    object_free(zov_front_patcher(gensym("h49_tinge")));
}

// The view hears the boxes found, as atoms without colours, scrolled to and not kept.
TEST_F(zov_file_test, tinge_sends_the_visible_view_the_named_boxes)
{
    send("openfilefront", {S("h49_tinged"), S("announce.zovpat")});
    t_object *p = zov_front_patcher(gensym("h49_tinged"));
    ASSERT_NE(p, nullptr);
    // The class must exist before newobject_fromdictionary meets its name in the box dictionary.
    zov_test::test_box_class("zft_box", 0);
    t_dictionary *box = zov_test::box_dictionary({{"zovclass", "zft_box"}, {"varname", "tinged"},
                                                  {"patching_rect", "10 10 40 20"}});
    // newobject_fromdictionary expects the box description under the key "box". The inner
    // dictionary is handed to the wrapper, so only the wrapper is freed afterwards.
    t_dictionary *wrapper = dictionary_new();
    dictionary_appenddictionary(wrapper, gensym("box"), reinterpret_cast<t_object *>(box));
    ASSERT_NE(newobject_fromdictionary(p, wrapper), nullptr);
    object_free(wrapper);
    zov_test::recording_patcherview *view = zov_test::link_view(p);
    // A hidden view hears nothing, even though the box it is asked about exists.
    view->visible = 0;
    send("tinge", {S("h49_tinged"), S("tinged")});
    EXPECT_TRUE(zov_test::log_with(view, "tinge").empty());
    view->visible = 1;
    // Of the two names only "tinged" matches a box. The unknown one is passed over without
    // stopping the request, and the view still logs a single message.
    send("tinge", {S("h49_tinged"), S("tinged"), S("nosuchbox")});
    EXPECT_EQ(zov_test::log_with(view, "tinge"), std::vector<std::string>{"tinge 1 1 1 0"});
    // The view goes before the patcher it was linked to.
    zov_test::free_view(view);
    object_free(p);
}

// Four messages are sent and one arrives. The second carries no message name, the third names
// nothing bound, and the log shows the number 3 of the first as i3.
TEST_F(zov_file_test, sendtonamed_calls_a_valid_named_object_only)
{
    zov_test::named_receiver target("h49_target");
    send("sendtonamed", {S("h49_target"), S("hello"), L(3)});
    send("sendtonamed", {S("h49_target")});
    send("sendtonamed", {S("h49_nobody"), S("hello")});
    send("handleremotesend", {S("h49_target"), S("hello"), L(4)}); // not a "through" binding
    EXPECT_EQ(zov_test::g_received, std::vector<std::string>{"h49_target hello i3"});
}

long scan_percent(void *)
{
    return 42;
}

const char *scan_message(void *)
{
    return "scanning";
}

// Records the calls to the two modal functions in one list, so their order relative to each other
// can be checked.
std::vector<std::string> g_scan_calls;

void scan_modal(t_object *, t_symbol *current)
{
    g_scan_calls.push_back(std::string("modal ") + current->s_name);
}

void scan_exitmodal(t_object *)
{
    g_scan_calls.push_back("exit");
}

TEST_F(zov_file_test, plug_in_scan_progress_and_notifications)
{
    // With no functions attached to the symbols yet, progress is -1 and the tooltip is null.
    EXPECT_EQ(reinterpret_cast<long>(object_method(app(), gensym("vstscan_getprogress"))), -1);
    EXPECT_EQ(object_method(app(), gensym("vstscan_gettooltip")), nullptr);
    // Each symbol's s_thing holds the address of a plain function, cast to fit the field. These
    // are not objects: they may only be cast back and called, with the signature of the function
    // stored.
    gensym("##setplugpath_vstscan_percent##")->s_thing = reinterpret_cast<t_object *>(scan_percent);
    gensym("##setplugpath_vstscan_progressmsg##")->s_thing = reinterpret_cast<t_object *>(scan_message);
    gensym("##setplugpath_vstscan_timeout_modal##")->s_thing = reinterpret_cast<t_object *>(scan_modal);
    gensym("##setplugpath_vstscan_timeout_exitmodal##")->s_thing = reinterpret_cast<t_object *>(scan_exitmodal);
    EXPECT_EQ(reinterpret_cast<long>(object_method(app(), gensym("vstscan_getprogress"))), 42);
    EXPECT_STREQ(static_cast<const char *>(object_method(app(), gensym("vstscan_gettooltip"))), "scanning");

    // The dictionary travels as the notification's data, with no sender object. It may be null, as
    // the last call in this test shows.
    auto notify = [](t_dictionary *d) {
        object_method(app(), gensym("notify"), gensym("nobox"), gensym("scanstatus"), nullptr, d);
    };
    t_symbol *vstscan = gensym("vstscan");
    // One dictionary serves three notifications. Appending progress again replaces its value,
    // while status and current, once added, stay in it.
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("progress"), 0);
    notify(d);
    // The scan button reads "scanning..." while a scan runs.
    EXPECT_EQ(object_attr_getsym(app(), vstscan), gensym_tr("scanning..."));
    dictionary_appendlong(d, gensym("progress"), -1);
    notify(d);
    EXPECT_EQ(object_attr_getsym(app(), vstscan), gensym(""));
    dictionary_appendsym(d, gensym("status"), gensym("timeout"));
    dictionary_appendsym(d, gensym("current"), gensym("plug.vst3"));
    dictionary_appendlong(d, gensym("progress"), 3);
    notify(d);
    // With a timeout status the label stays empty, although progress is now 3 and not -1.
    EXPECT_EQ(object_attr_getsym(app(), vstscan), gensym(""));
    // Over the three notifications the exit function runs twice and the modal one once, at the
    // end, with the name taken from "current".
    EXPECT_EQ(g_scan_calls, (std::vector<std::string>{"exit", "exit", "modal plug.vst3"}));
    // Sets a label first, because it is already empty here; otherwise the check after the null
    // notification could not show that it clears anything.
    object_attr_setsym(app(), vstscan, gensym("inscan"));
    notify(nullptr);
    EXPECT_EQ(object_attr_getsym(app(), vstscan), gensym(""));
    object_free(d);
}

}
