// Lines run through the dispatcher: which target a name reaches, what
// message the rest becomes, and values read back to a receiver.
#include "ui/console/genericrepl.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/message_receiver.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::g_received;
using zov_test::named_receiver;

// A target that evaluates lines itself.
struct evaluator {
    // The object header comes first, because the pointer from object_alloc is used both as a
    // t_object and as an evaluator.
    t_object ob;
    // Borrowed from the test, which has to set it before a line is run, as evaluator_repl writes
    // through it unchecked.
    std::vector<std::string> *lines;
};

// The parameters have to match what the dispatcher passes to a "repl" method, since fn_cast takes
// away the compiler's check. Those not recorded are left unnamed.
void evaluator_repl(evaluator *x, t_object *, t_symbol *name, t_object *, t_object *, t_object *, const char *text,
                    long ac, t_atom *, t_object *, t_symbol *, t_object *)
{
    // The text still begins with the target's name and the atoms count it too: "js 1 + 2" is noted
    // as "js | js 1 + 2 | 4", the four atoms being js, 1, + and 2.
    x->lines->push_back(std::string(name->s_name) + " | " + text + " | " + std::to_string(ac));
}

class genericrepl_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        genericrepl_initclass();
        zov_test::test_box_class("replbox", JBOX_FONTATTR);
    }
    void SetUp() override { g_received.clear(); }
    void TearDown() override
    {
        // The table outlives the test while its targets do not: they are locals of the test body
        // or were freed by it. Their names have to leave the table before another line could reach
        // them.
        for (t_symbol *s : registered)
            hashtab_chuckkey(table(), s);
    }

    static t_hashtab *table() { return static_cast<t_hashtab *>(gensym("##repler_globaltargets##")->s_thing); }
    void enter(const char *name, void *target)
    {
        hashtab_store(table(), gensym(name), target);
        registered.push_back(gensym(name));
    }
    void run(const char *line, t_object *patcher = nullptr)
    {
        // The patcher is where "::" paths look for their boxes. Without one such a path finds no
        // target, while bound names and the global table still work.
        object_method(gensym("##genericrepl##")->s_thing, gensym("exec"), patcher, nullptr, line, nullptr, nullptr,
                      nullptr);
    }
    static t_jbox *named(zov_test::patcher_fixture &p, const char *name)
    {
        // The font size is given so that a later test has an attribute with a known value to read
        // back.
        t_jbox *b = p.make("replbox", box_dictionary({{"fontsize", "13"}}));
        jpatcher_forceboxname(p.patcher(), &b->b_ob, gensym(name));
        return b;
    }
    static std::vector<std::string> &box_heard(t_jbox *b) { return *reinterpret_cast<zov_test::test_box *>(b)->received; }

    std::vector<t_symbol *> registered;
};

TEST_F(genericrepl_test, a_bound_name_gets_the_rest_of_the_line)
{
    named_receiver dest("repldest");
    const struct {
        const char *line;
        std::vector<std::string> received;
    } cases[] = {
        {"repldest 5", {"repldest int i5"}},
        {"repldest 2.5", {"repldest float d2.5"}},
        {"repldest 1 2", {"repldest list i1 i2"}},
        {"repldest set 3", {"repldest set i3"}},
        {"repldest bang", {"repldest bang"}},
        {"repldest", {}},
        {"5 repldest", {}},
        {"", {}},
        {"nosuchname 1", {}},
    };
    // The atoms after the name choose the message: one number becomes int or float, several become
    // a list, and a leading word becomes the selector. A name alone sends nothing, and neither
    // does a line that begins with a number, as "5 repldest" shows.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        g_received.clear();
        run(c.line);
        EXPECT_EQ(g_received, c.received);
    }
}

TEST_F(genericrepl_test, the_global_table_is_asked_before_bound_names)
{
    named_receiver whole("repl.target"), part("repl"), bound("replbound");
    // Both names are in the table, so the line could reach either receiver. That "repl" hears it
    // shows that the part before the "." is tried ahead of the whole name, the reverse of the
    // order used for box paths.
    enter("repl", part.ptr());
    enter("repl.target", whole.ptr());
    run("repl.target 1");
    EXPECT_EQ(g_received, std::vector<std::string>{"repl int i1"}) << "the part before the \".\" first";
    g_received.clear();
    // The name now leads to two receivers, bound through its symbol and whole through the table.
    // The message is noted under the receiver's own name, so "repl.target" tells which of them was
    // reached.
    enter("replbound", whole.ptr());
    run("replbound 2");
    EXPECT_EQ(g_received, std::vector<std::string>{"repl.target int i2"}) << "the table before the binding";
}

TEST_F(genericrepl_test, targets_that_evaluate_text_get_the_whole_line)
{
    // A static local, so the class is made and registered once even if the test is repeated in the
    // same process.
    static t_class *c = [] {
        t_class *k = class_new("replevaluator", nullptr, nullptr, sizeof(evaluator), nullptr, 0);
        class_addmethod(k, fn_cast<method>(evaluator_repl), "repl", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *e = static_cast<evaluator *>(object_alloc(c));
    std::vector<std::string> lines;
    e->lines = &lines;
    enter("js", e);
    run("js 1 + 2");
    EXPECT_EQ(lines, std::vector<std::string>{"js | js 1 + 2 | 4"});
    object_free(e);
}

TEST_F(genericrepl_test, box_paths_reach_scripted_boxes)
{
    zov_test::patcher_fixture p;
    t_jbox *dotted = named(p, "osc.left");
    t_jbox *plain = named(p, "osc");
    // The attribute part is the selector of the numbers that follow.
    run("::osc.left::set 440", p.patcher());
    EXPECT_EQ(box_heard(dotted), std::vector<std::string>{"set i440"}) << "the whole name wins";
    EXPECT_TRUE(box_heard(plain).empty());
    run("::osc.right::set 220", p.patcher());
    EXPECT_EQ(box_heard(plain), std::vector<std::string>{"set i220"}) << "else the part before the \".\"";
    run("::osc 7", p.patcher());
    EXPECT_EQ(box_heard(plain).back(), "int i7");
    run("::nobox::set 1", p.patcher());
    run("::osc::set 1");
    // The two are "set i220" and "int i7" from above; neither of the last two lines may add a
    // third.
    EXPECT_EQ(box_heard(plain).size(), 2u) << "no box, or no patcher, no target";
    // A name of 1100 characters matches no box. Nothing is expected of it but that the call
    // returns.
    const std::string long_name = "::" + std::string(1100, 'x') + " 1";
    run(long_name.c_str(), p.patcher());
}

TEST_F(genericrepl_test, a_receiver_before_a_less_than_sign_gets_the_value)
{
    zov_test::patcher_fixture p;
    named(p, "osc");
    named_receiver dest("replvalue");
    run("replvalue < ::osc::fontsize", p.patcher());
    // The attribute's name becomes the selector, and the value arrives as a float although the box
    // was given a plain 13.
    EXPECT_EQ(g_received, std::vector<std::string>{"replvalue fontsize d13"});
    g_received.clear();
    run("replvalue < ::osc::nosuchattribute", p.patcher());
    EXPECT_TRUE(g_received.empty()) << "a value that cannot be read sends nothing";
}

TEST_F(genericrepl_test, results_go_to_the_receiver_as_messages)
{
    named_receiver dest("replresult");
    t_object *repl = static_cast<t_object *>(gensym("##genericrepl##")->s_thing);
    const struct {
        const char *text;
        std::vector<std::string> received;
    } cases[] = {
        {"3", {"replresult int i3"}},
        {"1 2 3", {"replresult list i1 i2 i3"}},
        {"set 4", {"replresult set i4"}},
        {"< 4", {"replresult < i4"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        g_received.clear();
        // Here the text is a result and not a line, so its first word is not looked up as a
        // target. For the same reason "< 4" is sent on with "<" as an ordinary selector.
        object_method(repl, gensym("sendtextresulttoreceiver"), nullptr, nullptr, c.text, dest.ptr(), nullptr, nullptr);
        EXPECT_EQ(g_received, c.received);
    }
    g_received.clear();
    object_method(repl, gensym("sendtextresulttoreceiver"), nullptr, nullptr, "5", nullptr, nullptr, nullptr);
    EXPECT_TRUE(g_received.empty());
}

}
