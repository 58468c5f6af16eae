// thispatcher: forwarding to its patcher on the main thread, the reply
// outlets of the object now executing, "#Q", old-format save and tabs.
#include "objects/control/system/patcher_control.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/binbuf_helpers.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "ui/editing/tabs/patcher_tabs.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// The tab attributes come with the patcher class wherever the editor runs.
const bool tab_hooked = (register_class_registration_hook("jpatcher", jpatcher_register_tab), true);

// Lets bindings and attribute values be compared by pointer, since equal texts give the same
// symbol.
t_symbol *s(const char *text)
{
    return gensym(text);
}

// What the test methods of the patcher saw: the reply outlets at the time.
struct seen_outlets {
    void *left;
    void *right;
};
std::vector<seen_outlets> g_outlets;
std::vector<std::string> g_tabs;
t_object *g_nested = nullptr; // a thispatcher that "probe" calls into

// Notes the reply outlets as they stand while the patcher handles a message. If g_nested is set,
// it calls into that object and notes them again afterwards, which gives three entries: outer,
// inner, outer.
void probe(t_object *, t_symbol *, long, t_atom *)
{
    g_outlets.push_back({thispatcher_getoutlet1(), thispatcher_getoutlet2()});
    if (t_object *inner = g_nested) {
        // Cleared before the call because the inner object's message comes back to this same
        // function, which would otherwise nest without end.
        g_nested = nullptr;
        typedmess(inner, s("probe"), 0, nullptr);
        g_outlets.push_back({thispatcher_getoutlet1(), thispatcher_getoutlet2()});
    }
}

// The selectors of the patcher's own messages that reached it.
std::vector<std::string> g_ran;

// Keeps just the selector; the arguments do not matter to the test that uses it.
void ran(t_object *, t_symbol *sel, long, t_atom *)
{
    g_ran.push_back(sel->s_name);
}

// The patcher's name attribute shows which patcher was asked, so index 2 on the one named "middle"
// gives "middle 2". Returning null answers that there is no such tab.
void *tab_by_index(t_object *x, long index)
{
    g_tabs.push_back(std::string(object_attr_getsym(x, s("name"))->s_name) + " " + std::to_string(index));
    return nullptr;
}

void *tab_by_name(t_object *x, t_symbol *name)
{
    g_tabs.push_back(std::string(object_attr_getsym(x, s("name"))->s_name) + " " + name->s_name);
    return nullptr;
}

// Objects come from make and are freed in TearDown, which runs before the member p is destroyed,
// so they go while their patcher still exists. A test that frees or keeps an object itself must
// take it out of made_ first.
class thispatcher_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        thispatcher_initclass();
        // The methods stay on the class for the rest of the process, so they are added only once.
        static bool added = false;
        if (!added) {
            t_class *c = object_class(p.patcher());
            class_addmethod(c, fn_cast<method>(probe), "probe", ATOM_VARARGS, 0);
            class_addmethod(c, fn_cast<method>(tab_by_index), "gettabpatcherbyindex", ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(tab_by_name), "gettabpatcherbyname", ATOM_PRIVATE, 0);
            // Watched in place of the patcher's own: they would rebuild or close it.
            for (const char *name : {"replace", "wclose"})
                class_addmethod(c, fn_cast<method>(ran), name, ATOM_VARARGS, 0);
            added = true;
        }
        g_outlets.clear();
        g_tabs.clear();
        g_ran.clear();
    }
    void TearDown() override
    {
        for (t_object *o : made_)
            object_free(o);
        // Runs what the test left queued, so that it does not surface in the next one.
        pump_low_priority_queue();
    }

    // Binds "#P" only around the creation, so the new thispatcher belongs to the given patcher and
    // later objects do not pick it up. A failed creation returns null and is not kept for freeing.
    t_object *make(t_object *patcher)
    {
        s("#P")->s_thing = patcher;
        auto *x = static_cast<t_object *>(object_new_typed(_sym_box, s("thispatcher"), 0, nullptr));
        s("#P")->s_thing = nullptr;
        if (x)
            made_.push_back(x);
        return x;
    }

    // The text is parsed into atoms and evaluated with x as the receiver, so "1.5" arrives as a
    // float and "mixer" as a symbol.
    void send(t_object *x, const char *text)
    {
        binbuf_ptr b = binbuf_from_text(text);
        binbuf_eval(b.get(), 0, nullptr, x);
    }

    patcher_fixture p;
    std::vector<t_object *> made_;
};

TEST_F(thispatcher_test, bgcolor_sets_the_locked_background_and_the_reply_outlets_exist_only_inside_a_call)
{
    t_object *x = make(p.patcher());
    ASSERT_NE(x, nullptr);
    send(x, "bgcolor 1 0 0 1");
    // A reference into the record, read after the message has been sent.
    const t_jrgba &c = p.record()->p_locked_bgcolor;
    EXPECT_EQ(std::vector<double>({c.red, c.green, c.blue, c.alpha}), std::vector<double>({1, 0, 0, 1}));

    // The message just sent has returned, so its outlets are already withdrawn.
    EXPECT_EQ(thispatcher_getoutlet1(), nullptr);
    EXPECT_EQ(thispatcher_getoutlet2(), nullptr);
    send(x, "probe");
    ASSERT_EQ(g_outlets.size(), 1u);
    EXPECT_EQ(g_outlets[0].left, outlet_nth(x, 0));
    EXPECT_EQ(g_outlets[0].right, outlet_nth(x, 1));
    EXPECT_EQ(thispatcher_getoutlet1(), nullptr);
}

// A damaged old file can leave the object outside any box, bound to "#Q",
// after its patcher is freed: messages to it then reach nothing.
TEST_F(thispatcher_test, an_object_that_outlives_its_patcher_sends_it_nothing)
{
    // A patcher of the test's own, since the one in the fixture has to live until the end.
    auto *gone = static_cast<t_object *>(object_new_typed(_sym_nobox, s("jpatcher"), 0, nullptr));
    ASSERT_NE(gone, nullptr);
    t_object *x = make(gone);
    ASSERT_NE(x, nullptr);
    object_free(gone);
    for (const char *text : {"bgcolor 1 0 0 1", "probe", "setactivetab 1", "window flags grow"}) {
        SCOPED_TRACE(text);
        send(x, text);
        // Run after each message, so that one delivered late would be noticed as well as one
        // delivered at once.
        pump_low_priority_queue();
    }
    EXPECT_TRUE(g_outlets.empty());
    EXPECT_TRUE(g_tabs.empty());
    EXPECT_EQ(object_method(x, s("attr_target")), nullptr);
    // As in such a file, the object stays, bound to "#Q": freeing it would
    // read the patcher its box layer recorded.
    made_.erase(std::remove(made_.begin(), made_.end(), x), made_.end());
}

TEST_F(thispatcher_test, a_nested_call_answers_through_its_own_object_then_the_outer_one)
{
    t_object *outer = make(p.patcher());
    t_object *inner = make(p.patcher());
    g_nested = inner;
    send(outer, "probe");
    // The third entry is the important one: when the inner call returns, the outer object's
    // outlets have to be back, not null and not the inner ones.
    ASSERT_EQ(g_outlets.size(), 3u);
    EXPECT_EQ(g_outlets[0].left, outlet_nth(outer, 0));
    EXPECT_EQ(g_outlets[1].left, outlet_nth(inner, 0));
    EXPECT_EQ(g_outlets[2].left, outlet_nth(outer, 0));
    EXPECT_EQ(g_outlets[2].right, outlet_nth(outer, 1));
}

TEST_F(thispatcher_test, window_changes_and_patcher_rebuilds_wait_for_a_later_main_thread_pass)
{
    // Being bound matters for window messages: they act at once while the object is bound to "#Q"
    // and wait for the queue after "end". The patcher message waits here, and bgcolor acts at once
    // even when unbound.
    struct row {
        const char *message;
        bool bound; // still the object bound to "#Q"
        bool at_once;
    } rows[] = {
        {"window flags grow", true, true},
        {"window flags grow", false, false},
        {"patcher renamed", false, false},
        {"bgcolor 0 1 0 1", false, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.message);
        // The rows share one patcher, so the name and colour are set back each time; a value left
        // from an earlier row would look like an immediate effect.
        object_attr_setsym(p.patcher(), s("name"), s("before"));
        p.record()->p_locked_bgcolor.green = 0;
        // Creation binds the object to "#Q"; sending "end" is what takes the binding away for the
        // unbound rows.
        t_object *x = make(p.patcher());
        if (!r.bound)
            send(x, "end");
        console_capture console;
        send(x, r.message);
        const bool window = std::string(r.message).rfind("window", 0) == 0;
        // Each kind of message leaves a different trace: a window message shows as a console row,
        // "patcher renamed" as the new name, and bgcolor as the green component going from 0 to 1.
        auto happened = [&] {
            if (window)
                return console.size() > 0;
            return r.message[0] == 'p' ? object_attr_getsym(p.patcher(), s("name")) == s("renamed")
                                       : p.record()->p_locked_bgcolor.green == 1;
        };
        EXPECT_EQ(happened(), r.at_once);
        pump_low_priority_queue();
        EXPECT_TRUE(happened());
    }
}

TEST_F(thispatcher_test, replace_and_wclose_always_wait_for_a_later_main_thread_pass)
{
    // Covers both messages in both states, since a bound object lets window changes through at
    // once but must not do so for these.
    for (bool bound : {true, false}) {
        for (const char *message : {"replace other.zovpat", "wclose"}) {
            SCOPED_TRACE(std::string(message) + (bound ? " while bound" : ""));
            g_ran.clear();
            t_object *x = make(p.patcher());
            if (!bound)
                send(x, "end");
            send(x, message);
            EXPECT_TRUE(g_ran.empty());
            pump_low_priority_queue();
            // One entry means that the message arrived late, but only once.
            EXPECT_EQ(g_ran.size(), 1u);
        }
    }
}

TEST_F(thispatcher_test, q_is_bound_to_the_latest_until_end_or_its_free)
{
    t_object *first = make(p.patcher());
    EXPECT_EQ(s("#Q")->s_thing, first);
    t_object *second = make(p.patcher());
    EXPECT_EQ(s("#Q")->s_thing, second);
    send(first, "end");
    // The first object was replaced by the second, so its "end" finds a binding that is not its
    // own and leaves it.
    EXPECT_EQ(s("#Q")->s_thing, second) << "end clears only its own binding";
    send(second, "end");
    EXPECT_EQ(s("#Q")->s_thing, nullptr);
    t_object *third = make(p.patcher());
    // The test frees the third object itself. It is the last one made, so removing the last entry
    // keeps TearDown from freeing it again.
    made_.pop_back();
    object_free(third);
    EXPECT_EQ(s("#Q")->s_thing, nullptr);
}

TEST_F(thispatcher_test, save_writes_the_records_that_rebuild_it)
{
    // Only a nonzero savewindow is written, and as a plain 1: 5 comes out as "savewindow 1", while
    // 0 leaves no record. The closing "end" releases "#Q" when the saved text is read back.
    struct row {
        const char *before;
        const char *text;
    } rows[] = {
        {"savewindow 0", "#N thispatcher;\r#Q end;\r"},
        {"savewindow 5", "#N thispatcher;\r#Q savewindow 1;\r#Q end;\r"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.before);
        t_object *x = make(p.patcher());
        send(x, r.before);
        binbuf_ptr b = new_binbuf();
        object_method(x, s("save"), b.get());
        EXPECT_EQ(text_of(b.get()), r.text);
    }
}

// The chain is p inside middle inside top. By default the direct parent is asked, with showontab 2
// the outermost patcher. An object in top, which has no parent, asks top itself. A call without an
// argument or with 1.5 asks nobody, so six messages leave four entries.
TEST_F(thispatcher_test, setactivetab_asks_the_parent_or_with_showontab_2_the_top_patcher)
{
    patcher_fixture top, middle;
    object_attr_setsym(top.patcher(), s("name"), s("top"));
    object_attr_setsym(middle.patcher(), s("name"), s("middle"));
    object_attr_setsym(p.patcher(), s("name"), s("self"));
    middle.record()->p_loadparent = top.patcher();
    t_object *alone = make(top.patcher());
    t_object *x = make(p.patcher());
    p.record()->p_loadparent = middle.patcher();
    send(x, "setactivetab 2");
    send(x, "setactivetab mixer");
    send(x, "setactivetab");
    send(x, "setactivetab 1.5");
    object_attr_setlong(p.patcher(), s("showontab"), 2);
    send(x, "setactivetab 3");
    send(alone, "setactivetab 4");
    EXPECT_EQ(g_tabs, (std::vector<std::string>{"middle 2", "middle mixer", "top 3", "top 4"}));
    // p outlives the two local patchers, so its parent pointer must not be left pointing at one of
    // them when they are destroyed at the end of the test.
    p.record()->p_loadparent = nullptr;
    middle.record()->p_loadparent = nullptr;
    // Freed while its patcher lives.
    made_.erase(std::find(made_.begin(), made_.end(), alone));
    object_free(alone);
}

}
