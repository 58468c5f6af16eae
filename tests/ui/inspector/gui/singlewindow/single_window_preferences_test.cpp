// The preferences window: the single-object inspector of the application
// object, shaped by its answers (rectangle, title, category list).
#include "app/object/zov_object.h"
#include "support/interface_colours.h"
#include "support/patcher_fixture.h"
#include "support/temp_home.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/inspector/gui/singlewindow/single_window.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/jwind.h"
#include "ui/window/zov_top_level_window.h"

#include "platform/uiboxes/uiboxes.h"
#include "zov/jdataview.h"
#include "zov/jpatcher_api.h"
#include "zov/class_commands.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace zov_test;

TEST(single_window_preferences, the_application_object_opens_its_preferences_with_a_category_list)
{
    // Declared first, so it exists before the setup calls run and is destroyed after the test's
    // other locals.
    temp_home home;
    editor_views_init();
    m_obj_init();
    load_shipped_interface_colours();
    jinspector_initclass();
    uiboxes_initclasses();
    t_object *app = zov_instance();
    ASSERT_NE(app, nullptr);
    auto *x = static_cast<t_singleinspector *>(object_new(gensym("nobox"), gensym("singleinspector"), app));
    ASSERT_NE(x, nullptr);
    // Creation does not finish the window: the low priority queue is run first and the posted
    // messages after it, and the patcher is looked at only then.
    pump_low_priority_queue();
    ASSERT_TRUE(pump_posted());
    ASSERT_NE(x->patcher, nullptr);
    EXPECT_EQ(object_attr_getsym(x->patcher, gensym("title")), gensym_tr("Preferences"));
    auto *view = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(x->patcher));
    ASSERT_NE(view, nullptr);
    ZovTopLevelWindow *w = view->holder ? reinterpret_cast<t_jwind *>(view->holder)->component : nullptr;
    ASSERT_NE(w, nullptr);
    // Left, top, width and height: the content area starts at 40, 40 and measures 640 by 500.
    EXPECT_EQ(w->getContentScreenBounds(), juce::Rectangle<int>(40, 40, 640, 500));
    ASSERT_NE(x->chooser, nullptr);
    EXPECT_EQ(object_classname(x->chooser), gensym("results"));
    const auto &categories = singleinspector_categories(x);
    ASSERT_FALSE(categories.empty());
    EXPECT_NE(std::find(categories.begin(), categories.end(), gensym_tr("All")), categories.end());
    EXPECT_EQ(x->currentcategory, categories.front()) << "the first category first";
    // The last category becomes the baseline for the row count below. It must be a category other
    // than "All", or the two counts would be equal and the strict comparison would fail.
    object_method(x, gensym("tab"), categories.back());
    EXPECT_EQ(x->currentcategory, categories.back());
    // "All" shows the rows of every category, more than any one category has.
    ASSERT_NE(x->inspector, nullptr);
    // Read before the switch to "All", because the same data view is counted again afterwards.
    const long one = jdataview_getnumrows(x->inspector->dv);
    object_method(x, gensym("tab"), gensym_tr("All"));
    EXPECT_EQ(x->currentcategory, gensym_tr("All"));
    EXPECT_GT(jdataview_getnumrows(x->inspector->dv), one);
    // The two commands get opposite answers, so a window that enabled or refused everything would
    // fail one of these checks.
    EXPECT_EQ(object_commandenabled(x, gensym("showprefsfolder")), 1);
    EXPECT_EQ(object_commandenabled(x, gensym("loadskin")), 0);
    // A change of look names the chooser's face bare: quoted it names none.
    object_method(x, gensym("updatelookandfeel"));
    // Compares the characters of the names, so a quoted face name would differ even though it
    // holds the same words.
    EXPECT_STREQ(object_attr_getsym(x->chooser, gensym("fontname"))->s_name, systemfontsym()->s_name);
    object_free(x->patcher);
    ASSERT_TRUE(pump_posted());
    // The application object outlives its window, so the lookup can still be made with it. It must
    // find nothing once the posted messages have run.
    EXPECT_EQ(singleinspector_forclient(app), nullptr);
    pump_low_priority_queue();
}

}
