// Menu and node objects cabled into a preset box: menus list the slots
// with their names and follow stores, clears and recalls; node objects
// show the stored slots on a circle and mix slots by their weights.
#include "tests/parameters/preset/preset_fixture.h"
#include "tests/parameters/preset/preset_peer_boxes.h"

#include "parameters/preset/jpreset_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

class jpreset_peers_test : public jpreset_test {
protected:
    void SetUp() override
    {
        // The base class registers the slider and preset classes, and peer_class adds the two
        // peers. p.make finds a class by its name, so this comes before any box is made.
        jpreset_test::SetUp();
        peer_class("umenu");
        peer_class("nodes");
        box = make_preset(dictionary_new());
        a = as_slider(p.make("tslider"));
    }
    t_jbox *box = nullptr;
    slider *a = nullptr;
};

TEST_F(jpreset_peers_test, a_menu_lists_the_slots_and_follows_stores_and_clears)
{
    peer_box *menu = as_peer(p.make("umenu"));
    p.cord(&menu->box, box, 0, 0);
    send(box, "store", {n(1)});
    send(box, "store", {n(2), s("Soft")});
    send(box, "store", {n(3)});
    send(box, "clear", {n(3)});
    menu->got->clear();
    // The store makes the menu list start over. A blank first item takes index 0, so item numbers
    // equal slot numbers; the cleared slot 3 keeps its item but is disabled, and "set" comes last
    // to show the new current slot.
    send(box, "store", {n(0)}); // slot 0 is the current one: none yet, so 1
    EXPECT_EQ(*menu->got, (std::vector<std::string>{"clear", "append s:", "append i1", "enableitem i1 i1",
                                                    "append s:2: s:Soft", "enableitem i2 i1", "append i3",
                                                    "enableitem i3 i0", "set i1"}));
    menu->got->clear();
    send(box, "clear", {n(2)});
    // The list restarts with "clear", the blank item and two messages for slot 1, so slot 2 has
    // indexes 4 and 5.
    EXPECT_EQ((*menu->got)[5], "enableitem i2 i0") << "a cleared slot is disabled and loses its name";
    EXPECT_EQ((*menu->got)[4], "append i2");
    menu->got->clear();
    send(box, "int", {n(1)});
    // A recall moves the menu's selection without sending the list again.
    EXPECT_EQ(*menu->got, (std::vector<std::string>{"set i1"}));
    // The menu's own choice recalls: it is no member of the preset.
    EXPECT_TRUE(menu->got->size() == 1u);
}

TEST_F(jpreset_peers_test, setname_renames_in_range_and_ignores_bad_forms)
{
    peer_box *menu = as_peer(p.make("umenu"));
    p.cord(&menu->box, box, 0, 0);
    send(box, "store", {n(2)});
    struct row {
        std::vector<t_atom> args;
        bool renamed;
    } rows[] = {
        {{n(2), s("Loud")}, true},  {{n(2)}, false},         {{s("Loud"), n(2)}, false},
        {{n(2049), s("x")}, false}, {{n(-2), s("x")}, false}, {{n(2), s("a"), s("b")}, false},
    };
    // Any message to the menu counts as a rename. The accepted form is a slot number in range
    // followed by exactly one name.
    for (const row &r : rows) {
        menu->got->clear();
        send(box, "setname", r.args);
        EXPECT_EQ(!menu->got->empty(), r.renamed);
    }
    menu->got->clear();
    // Storing again brings a fresh list, which shows that the name outlives both the store and the
    // refused forms. Slot 1 is empty but listed, so slot 2 is again at index 4.
    send(box, "store", {n(2)});
    EXPECT_EQ((*menu->got)[4], "append s:2: s:Loud");
}

TEST_F(jpreset_peers_test, a_node_object_shows_the_stored_slots_on_a_circle)
{
    peer_box *node = as_peer(p.make("nodes"));
    node->maxdynamicnodes = 8;
    node->nodenumber = 2;
    node->dynamic = 1;
    send(box, "store", {n(1)});
    send(box, "store", {n(3)});
    // The cord is made after the stores, so connecting alone must bring the node object up to
    // date. With 8 places on the circle a step is 360 / 8 = 45 degrees, and slot 3 lands at 2 * 45
    // = 90. The empty slot 2 is switched off and given no position.
    p.cord(&node->box, box, 0, 0);
    EXPECT_EQ(*node->got,
              (std::vector<std::string>{"setnodead i1 d0 d0.75", "setsize i1 d0.23", "setnodename i1 s:1",
                                        "active i1 i1", "active i2 i0", "setnodead i3 d90 d0.75",
                                        "setsize i3 d0.23", "setnodename i3 s:3", "active i3 i1"}));
    // The count rises from 2 to the highest stored slot, not to the number of stored slots.
    EXPECT_EQ(node->nodenumber, 3);
    EXPECT_EQ(node->displayknob, 1);
    EXPECT_EQ(node->candycane, 8);
    EXPECT_EQ(node->silent, 0);

    // Its weights arrive as a list while it names itself the source.
    a->value = 0;
    send(box, "store", {n(1)});
    a->value = 100;
    send(box, "store", {n(2)});
    a->got->clear();
    gensym("__nodesrc__")->s_thing = reinterpret_cast<decltype(gensym("")->s_thing)>(node);
    send(box, "list", {f(0.5), f(0.5)});
    // The symbol is global and outlives the test, so its pointer is taken back before the box gets
    // a list that is not from a node.
    gensym("__nodesrc__")->s_thing = nullptr;
    EXPECT_EQ(*a->got, (std::vector<t_atom_long>{50}));
    // Without it a list recalls the current slot.
    send(box, "int", {n(2)});
    a->got->clear();
    send(box, "list", {f(0.5), f(0.5)});
    EXPECT_EQ(*a->got, (std::vector<t_atom_long>{100}));
}

}

namespace {

using namespace zov_test;

TEST_F(jpreset_test, a_menu_freed_before_the_box_is_sent_nothing_more)
{
    peer_class("umenu");
    t_jbox *box = make_preset(dictionary_new());
    t_jbox *menu = p.make("umenu");
    p.cord(menu, box, 0, 0);
    // The cord is still in place when the menu goes. The store and the recall below would each
    // send to a connected menu, so a pointer left in the box's list would be used after the free.
    object_free(menu);
    as_slider(p.make("tslider"))->value = 1;
    send(box, "store", {n(1)});
    send(box, "int", {n(1)});
    auto *x = reinterpret_cast<t_jpreset *>(box);
    EXPECT_TRUE(x->menus->empty());
}

}
