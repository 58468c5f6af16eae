// Showing objects from the console: the first object's view tinges the
// boxes of the objects shown.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "zov/console.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class object_reveal_test : public zov_test::view_drawing_test {
protected:
    // A box made as the patcher makes one, its object knowing the patcher.
    t_object *made(const char *rect)
    {
        t_dictionary *d = zov_test::box_dictionary({{"zovclass", "vdt_box"}, {"patching_rect", rect}});
        t_object *b = newobject_fromdictionary(patcher.patcher(), d);
        object_free(d);
        return b;
    }
    static std::vector<juce::Rectangle<double>> tinges(t_object *v)
    {
        std::vector<juce::Rectangle<double>> out;
        for (juce::Component *c : pc(v)->getToolsLayer()->getChildren())
            if (auto *t = dynamic_cast<TingeComponent *>(c))
                out.push_back(t->getTargetBoundsCanvasRelative());
        return out;
    }
};

TEST_F(object_reveal_test, showing_objects_tinges_their_boxes_in_the_first_objects_view)
{
    t_object *a = made("40 30 60 24");
    t_object *b = made("140 60 40 20");
    ASSERT_NE(object_patcher(a), nullptr);
    t_object *v = view(false);
    object_show(0, nullptr, nullptr);
    EXPECT_TRUE(tinges(v).empty());
    t_object *one[] = {a};
    object_show(1, one, nullptr);
    // The tinge covers the boxes' span, 4 more on each side.
    EXPECT_EQ(tinges(v), (std::vector<juce::Rectangle<double>>{{36, 26, 68, 32}}));
    t_object *both[] = {a, b};
    object_show(2, both, nullptr);
    EXPECT_EQ(tinges(v).back(), juce::Rectangle<double>(36, 26, 148, 58));
}

}
