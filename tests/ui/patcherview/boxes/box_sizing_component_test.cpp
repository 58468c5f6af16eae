// A selected box's sizing handle under the pointer names itself in the clue
// while layout hints are on, and clears the clue as the pointer leaves.
#include "tests/ui/patcherview/shown_view_support.h"

#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"
#include "ui/clue/jclue.h"
#include "ui/patcherview/boxes/box_sizing_component.h"

namespace {

class box_sizing_component_test : public zov_test::shown_view_test {
protected:
    static void SetUpTestSuite()
    {
        shown_view_test::SetUpTestSuite();
        // The preferences live on the application object.
        if (!zov_instance())
            m_obj_init();
    }
    void TearDown() override
    {
        preferences_setlong("layoutbubbles", 0);
        jclue_clear(0, 0);
        shown_view_test::TearDown();
    }
};

TEST_F(box_sizing_component_test, the_handle_under_the_pointer_names_itself_while_layout_hints_are_on)
{
    struct {
        const char *name;
        long hints;
        const char *key; // the clue message after entering
    } cases[] = {
        {"hints on", 1, "growbox"},
        {"hints off", 0, ""},
    };
    t_object *b = box("vdt_box", "60 60 40 20");
    PatcherComponent *c = show();
    select_boxes(v, {b});
    ASSERT_FALSE(c->getSizingComponents().empty());
    BoxSizingComponent *handle = c->getSizingComponents().front().get();
    const juce::Point<float> on = c->getLocalPoint(handle, handle->getLocalBounds().getCentre()).toFloat();
    for (const auto &r : cases) {
        SCOPED_TRACE(r.name);
        preferences_setlong("layoutbubbles", r.hints);
        mouse(5, 5, false);
        jclue_clear(0, 0);
        mouse(on.x, on.y, false);
        ASSERT_EQ(c->getComponentAt(on.toInt()), handle);
        EXPECT_EQ(zov_clue::last().message_class, *r.key ? "jpatcher" : "");
        EXPECT_EQ(zov_clue::last().message_key, r.key);
        jclue_writetext(1, nullptr, "kept", "");
        mouse(5, 5, false);
        EXPECT_EQ(zov_clue::last().headline, r.hints ? "" : "kept") << "leaving clears the clue only with hints";
    }
}

}
