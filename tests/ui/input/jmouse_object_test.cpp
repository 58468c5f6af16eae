#include "tests/ui/patcherview/view_drawing_support.h"
#include "ui/input/jmouse_object.h"
#include "ui/patcherview/boxes/box_component.h"

#include <gtest/gtest.h>

namespace {

using zov_test::view_drawing_test;

class jmouse_object : public view_drawing_test {};

// Under the pointer: a box's component or anything inside it is the box;
// the patcher view's own components are the patcher; other components none.
TEST_F(jmouse_object, a_box_component_names_its_box_and_the_view_its_patcher)
{
    t_object *b = box("vdt_box", "20 30 40 20");
    t_object *v = view(false);
    ASSERT_NE(v, nullptr);
    BoxComponent *c = bc(v, b);
    ASSERT_NE(c, nullptr);

    juce::Component inside;
    c->addAndMakeVisible(inside);
    juce::Component alone;
    const struct {
        juce::Component *under;
        t_object *found;
    } cases[] = {
        {c, b},
        {&inside, b},
        {c->getParentComponent(), patcher.patcher()},
        {pc(v), patcher.patcher()},
        {&alone, nullptr},
        {nullptr, nullptr},
    };
    for (const auto &k : cases)
        EXPECT_EQ(zov_input::object_of_component(k.under), k.found);
    c->removeChildComponent(&inside);
}

}
