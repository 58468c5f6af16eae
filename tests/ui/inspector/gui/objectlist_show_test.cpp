// The inspector's reveal: the objects of its list are shown in their
// patcher view, their boxes highlighted together.
#include "tests/ui/patcherview/view_drawing_support.h"
#include "ui/inspector/gui/inspector_controller.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "zov/objectlist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Boxes are made in the fixture's patcher, a list of them is revealed with objectlist_show, and
// the highlights that appear on the view's tools layer are compared with the expected rectangles.
// One highlight covers the whole list, however many boxes it spans.
class objectlist_show_test : public zov_test::view_drawing_test {
protected:
    t_object *made(const char *rect)
    {
        t_dictionary *d = zov_test::box_dictionary({{"zovclass", "vdt_box"}, {"patching_rect", rect}});
        t_object *b = newobject_fromdictionary(patcher.patcher(), d);
        // The dictionary only describes the box and is freed once the box is made; the box stays
        // with the patcher.
        object_free(d);
        return b;
    }
    static std::vector<juce::Rectangle<double>> tinges(t_object *v)
    {
        std::vector<juce::Rectangle<double>> out;
        // The tools layer can hold other components too, so only the TingeComponent children are
        // taken, in child order.
        for (juce::Component *c : pc(v)->getToolsLayer()->getChildren())
            if (auto *t = dynamic_cast<TingeComponent *>(c))
                out.push_back(t->getTargetBoundsCanvasRelative());
        return out;
    }
};

TEST_F(objectlist_show_test, revealing_highlights_the_boxes_of_every_object_in_the_list)
{
    t_object *a = made("40 30 60 24");
    t_object *b = made("140 60 40 20");
    t_object *v = view(false);
    // Box a spans 40 to 100 across and 30 to 54 down, which with 4 added on each side gives 36,
    // 26, 68, 32. With b the span reaches 180 and 80, giving 148 by 58, whichever box is listed
    // first. An empty list adds nothing.
    struct {
        std::vector<t_object *> objects;
        std::vector<juce::Rectangle<double>> shown; // the highlight added, 4 round the boxes' span
    } cases[] = {
        {{}, {}},
        {{a}, {{36, 26, 68, 32}}},
        {{a, b}, {{36, 26, 148, 58}}},
        {{b, a}, {{36, 26, 148, 58}}},
    };
    for (const auto &c : cases) {
        // Highlights of earlier cases may still be there, so only those after this count are
        // compared.
        const size_t before = tinges(v).size();
        t_objectlist *list = objectlist_new(static_cast<long>(c.objects.size()),
                                            const_cast<t_object **>(c.objects.data()));
        ASSERT_NE(list, nullptr);
        objectlist_show(list);
        objectlist_free(list);
        const std::vector<juce::Rectangle<double>> now = tinges(v);
        EXPECT_EQ(std::vector<juce::Rectangle<double>>(now.begin() + static_cast<long>(before), now.end()), c.shown)
            << c.objects.size() << " objects";
    }
}

}
