// A chooser box cabled into a preset box's inlet is its menu: it lists the
// slots, named ones as "n: name", and follows stores and clears.
#include "tests/browsers/chooser/chooser_fixture.h"
#include "tests/parameters/preset/preset_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

class jpreset_chooser_menu_test : public jpreset_test {
protected:
    void SetUp() override
    {
        start_chooser_tests();
        jpreset_test::SetUp();
    }
};

TEST_F(jpreset_chooser_menu_test, the_chooser_lists_the_slots_after_a_store_and_a_clear)
{
    t_jbox *preset = make_preset(dictionary_new());
    as_slider(p.make("tslider"))->value = 3;
    t_object *chooser = make_chooser(p, {});
    ASSERT_NE(chooser, nullptr);
    p.cord(reinterpret_cast<t_jbox *>(chooser), preset, 0, 0);
    using rows = std::vector<std::string>;
    EXPECT_EQ(zov_chooser::chooser_texts(chooser), rows{""}) << "the blank item alone";
    send(preset, "store", {n(1)});
    send(preset, "store", {n(2), s("Soft")});
    EXPECT_EQ(zov_chooser::chooser_texts(chooser), (rows{"", "1", "2: Soft"}));
    send(preset, "clear", {n(2)});
    EXPECT_EQ(zov_chooser::chooser_texts(chooser), (rows{"", "1", "2"}));
}

// Row n of the menu is slot n: the blank row 0 keeps the slots' rows on
// their numbers.
TEST_F(jpreset_chooser_menu_test, each_row_recalls_the_slot_it_reads)
{
    t_jbox *preset = make_preset(dictionary_new());
    slider *a = as_slider(p.make("tslider"));
    t_object *chooser = make_chooser(p, {});
    ASSERT_NE(chooser, nullptr);
    p.cord(reinterpret_cast<t_jbox *>(chooser), preset, 0, 0);
    for (t_atom_long slot = 1; slot <= 4; ++slot) {
        a->value = static_cast<long>(slot * 10);
        send(preset, "store", {n(slot)});
    }
    a->value = 50;
    send(preset, "store", {n(5), s("Soft")});
    const std::vector<std::string> texts = zov_chooser::chooser_texts(chooser);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[5], "5: Soft");
    for (t_atom_long row = 1; row <= 5; ++row) {
        a->got->clear();
        send(reinterpret_cast<t_jbox *>(chooser), "int", {n(row)});
        EXPECT_EQ(*a->got, (std::vector<t_atom_long>{row * 10})) << "the row reading " << texts[size_t(row)];
    }
}

}
