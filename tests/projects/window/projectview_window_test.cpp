// A "projectview" box in a real patcher window: the project's tree is
// drawn inside the window, and a picture of the window is written for a
// person to see.
#include "projects/window/projectview.h"
#include "projects/window/projectview_component.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_views.h"
#include "projects/project/project.h"
#include "projects/project/project_record.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/interface_colours.h"
#include "support/patcher_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/jwind.h"
#include "ui/window/zov_top_level_window.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

ProjectViewComponent *find_view(juce::Component &c)
{
    if (auto *p = dynamic_cast<ProjectViewComponent *>(&c))
        return p;
    for (juce::Component *child : c.getChildren())
        if (ProjectViewComponent *p = find_view(*child))
            return p;
    return nullptr;
}

TEST(projectview_window, a_project_tree_is_drawn_inside_a_patcher_window)
{
    zov_test::editor_views_init();
    zov_test::load_shipped_interface_colours(); // the rows' theme colours
    project_init();
    projectview_initclass();
    zov_test::temp_home home;
    zov_test::write_file(home / "Song Project/Song.zovproj", "{\"autoorganize\": 0}");
    zov_test::write_file(home / "Song Project/main.zovpat", "{}");
    zov_test::write_file(home / "Song Project/notes.txt", "n");
    t_project *x = project_new(gensym("Song"), zov_test::folder_id(home / "Song Project"),
                               PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NODATABASE);
    ASSERT_NE(x, nullptr);
    for (const char *name : {"main.zovpat", "notes.txt"}) {
        t_dataspec *d = project_create_dataspec(x, gensym(name), nullptr, 1, 1, 0, 0);
        project_add_dataspec(x, d);
    }
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    const t_rect r{120, 140, 280, 220};
    jpatcher_set_defrect(patcher, &r);
    object_attr_setlong(patcher, _sym_locked, 1);
    t_object *box = newobject_sprintf(patcher, "@zovclass projectview @patching_rect 10 10 260 200");
    ASSERT_NE(box, nullptr);
    t_atom m;
    atom_setobj(&m, x);
    object_attr_setvalueof(box, gensym("model"), 1, &m);
    x->view = box; // the project's changes refresh this view

    auto *view = reinterpret_cast<t_patcherview *>(jpatcher_vis_imp(patcher, 0));
    ASSERT_NE(view, nullptr);
    ZovTopLevelWindow *w = view->holder ? reinterpret_cast<t_jwind *>(view->holder)->component : nullptr;
    ASSERT_NE(w, nullptr);
    zov_test::pump_for(300);
    ProjectViewComponent *tree = find_view(*w);
    ASSERT_NE(tree, nullptr) << "the box's component is inside the window";
    object_method(x, gensym("update"));
    zov_test::pump_for(200);
    ASSERT_EQ(tree->getRoot()->getNumSubItems(), 2) << "Patchers and Data";
    const juce::Image picture = w->createComponentSnapshot(w->getLocalBounds(), true, 1.0f);
    zov_test::write_png(picture, zov_test::golden_output_folder() / "projectview-window.png");
    const juce::Point<int> header = w->getLocalPoint(tree, juce::Point<int>(120, 12));
    EXPECT_NE(picture.getPixelAt(header.x, header.y), picture.getPixelAt(5, picture.getHeight() - 5))
        << "the header row is drawn over the patcher's background";
    x->view = nullptr;
    object_free(patcher);
    zov_test::pump_low_priority_queue();
    object_free(x);
}

}
