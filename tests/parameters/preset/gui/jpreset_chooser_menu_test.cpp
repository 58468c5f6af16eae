// A chooser box cabled into a preset box's inlet is its menu: it lists the
// slots, named ones as "n: name", and follows stores and clears.
#include "tests/browsers/chooser/chooser_fixture.h"
#include "tests/parameters/preset/preset_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zov_test;

// The chooser's items in one line, "," between items (the blank first
// item has no words).
std::string items_of(t_object *chooser)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::string out;
    if (object_attr_getvalueof(chooser, gensym("items"), &ac, &av) != ERR_NONE)
        return "<none>";
    for (long i = 0; i < ac; ++i)
        out += (i ? " " : "") + (atom_gettype(av + i) == ATOM_LONG ? std::to_string(atom_getlong(av + i))
                                 : av[i].a_type == ATOM_COMMA         ? std::string(",")
                                                                     : std::string(atom_getsym(av + i)->s_name));
    sysmem_freeptr(av);
    return out;
}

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
    EXPECT_EQ(items_of(chooser), "<empty>") << "the blank item alone";
    send(preset, "store", {n(1)});
    send(preset, "store", {n(2), s("Soft")});
    EXPECT_EQ(items_of(chooser), "1 , 2: Soft");
    send(preset, "clear", {n(2)});
    EXPECT_EQ(items_of(chooser), "1 , 2");
}

}
