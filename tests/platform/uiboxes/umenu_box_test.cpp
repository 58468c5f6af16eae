// The pop-up menu box: filled by "clear" and "append", a choice makes the
// active item, tells the observers and sends the item out; "set" only shows.
#include "tests/platform/uiboxes/uibox_fixture.h"
#include "support/port_recorder.h"
#include "zov/attr.h"
#include "zov/outlet.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

class umenu_box_test : public uibox_test {
protected:
    void append(t_object *m, std::vector<const char *> words)
    {
        std::vector<t_atom> av(words.size());
        for (size_t i = 0; i < words.size(); ++i)
            atom_setsym(&av[i], gensym(words[i]));
        object_method_typed(m, gensym("append"), static_cast<long>(av.size()), av.data(), nullptr);
    }
    static std::string active(t_object *m)
    {
        return object_attr_getsym(m, gensym("activename"))->s_name + std::string("/") +
               std::to_string(object_attr_getlong(m, gensym("activeitem")));
    }
};

TEST_F(umenu_box_test, a_choice_is_shown_told_and_sent_and_clear_forgets_it)
{
    t_object *m = make("umenu", 150, 20);
    ASSERT_NE(m, nullptr);
    port_ob *index = port_new("index", PORT_INT), *name = port_new("name", PORT_ANYTHING);
    outlet_add(outlet_nth(m, 0), index);
    outlet_add(outlet_nth(m, 1), name);
    g_port_log.clear();
    EXPECT_EQ(active(m), "/-1");
    append(m, {"All"});
    append(m, {"Audio", "and", "MIDI"}); // the words make one item
    append(m, {});                       // nothing to add
    const auto send = [&](const char *message, t_atom_long n) {
        t_atom a;
        atom_setlong(&a, n);
        object_method_typed(m, gensym(message), 1, &a, nullptr);
    };
    send("int", 1);
    EXPECT_EQ(active(m), "Audio and MIDI/1");
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"name Audio and MIDI", "index int 1"}));
    EXPECT_EQ(messages(), std::vector<std::string>{"modified"});
    // Past the items, or "set": nothing sent and no one told.
    g_port_log.clear();
    send("int", 2);
    send("int", -1);
    send("set", 5);
    EXPECT_EQ(active(m), "Audio and MIDI/1");
    send("set", 0);
    EXPECT_EQ(active(m), "All/0");
    EXPECT_TRUE(g_port_log.empty());
    EXPECT_EQ(messages(), std::vector<std::string>{"modified"});
    object_method(m, gensym("symbol"), gensym("Audio and MIDI"));
    EXPECT_EQ(active(m), "Audio and MIDI/1");
    object_method(m, gensym("clear"));
    EXPECT_EQ(active(m), "/-1");
    send("int", 0);
    EXPECT_EQ(active(m), "/-1");
    EXPECT_EQ(messages(), (std::vector<std::string>{"modified", "modified"}));
    // An empty menu pops nothing up.
    mouse(m, "mousedown", 10, 10);
    object_free(index);
    object_free(name);
}

TEST_F(umenu_box_test, it_draws_the_active_item_and_its_arrow)
{
    t_object *m = make("umenu", 120, 20);
    ASSERT_NE(m, nullptr);
    const juce::Image empty = paint(m, 120, 20);
    append(m, {"Timing"});
    object_method(m, gensym("set"), reinterpret_cast<void *>(static_cast<t_atom_long>(0)));
    const juce::Image shown = paint(m, 120, 20);
    // The arrow at the right end, the item's text at the left.
    const auto differs = [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < 20; ++y)
                if (empty.getPixelAt(x, y) != shown.getPixelAt(x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(differs(5, 60));
    EXPECT_FALSE(differs(100, 120));
    EXPECT_NE(empty.getPixelAt(111, 9), empty.getPixelAt(2, 9));
}

}
