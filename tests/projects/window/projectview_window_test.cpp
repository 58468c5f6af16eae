// A "projectview" box in a real patcher window: the project's tree is
// drawn inside the window, and a picture of the window is written for a
// person to see.
#include "projects/window/projectview.h"
#include "projects/window/projectview_component.h"
#include "tests/projects/project/project_test_objects.h"
#include "projects/window/projectsave.h"
#include "ui/widgets/save_by_name_component.h"

#include "graphics/markup/markup.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/jbox.h"
#include "zov/registration.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_views.h"
#include "projects/project/project.h"
#include "projects/project/project_record.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/interface_colours.h"
#include "support/message_loop_wait.h"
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
#include "zov/jgraphics_atoms.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

// Puts projects into real patcher windows and checks the drawn pixels, the layout, the duplicate
// popup and the window rectangle that gets saved. Each test initialises the classes it needs,
// writes a project into a temporary home, opens a window and reaches the top-level component
// through the view's holder. Window work happens on the message loop, so tests pump it before they
// look at results. Clean-up frees the patcher first and then runs the low-priority queue, which is
// where a project that owned the window is freed.
template <typename T>
T *find_child(juce::Component &c)
{
    if (auto *p = dynamic_cast<T *>(&c))
        return p;
    for (juce::Component *child : c.getChildren())
        if (T *p = find_child<T>(*child))
            return p;
    return nullptr;
}

// Depth first, starting with the component itself. Null means that no project view is inside,
// which the caller asserts on.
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
    // With "autoorganize" 0 in its file, the project starts with its files where the test wrote
    // them.
    zov_test::write_file(home / "Song Project/Song.zovproj", "{\"autoorganize\": 0}");
    zov_test::write_file(home / "Song Project/main.zovpat", "{}");
    zov_test::write_file(home / "Song Project/notes.txt", "n");
    t_project *x = project_new(gensym("Song"), zov_test::folder_id(home / "Song Project"),
                               PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NODATABASE);
    ASSERT_NE(x, nullptr);
    for (const char *name : {"main.zovpat", "notes.txt"}) {
        // No kind is given here, yet the two files must end up under two different headers.
        t_dataspec *d = project_create_dataspec(x, gensym(name), nullptr, 1, 1, 0, 0);
        project_add_dataspec(x, d);
    }
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    const t_rect r{120, 140, 280, 220};
    // Set before the patcher is made visible, because the window takes its first place and size
    // from it.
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
    // A view without a holder has no window; w is then null and the assertion stops the test
    // before it is used.
    ZovTopLevelWindow *w = view->holder ? reinterpret_cast<t_jwind *>(view->holder)->component : nullptr;
    ASSERT_NE(w, nullptr);
    // The box's component is put into the window while the loop runs, so searching for it earlier
    // could find nothing.
    zov_test::pump_for(300);
    ProjectViewComponent *tree = find_view(*w);
    ASSERT_NE(tree, nullptr) << "the box's component is inside the window";
    // Asks the project to refresh x->view, which is why that was set to the box above. The pump
    // that follows lets the tree be rebuilt.
    object_method(x, gensym("update"));
    zov_test::pump_for(200);
    ASSERT_EQ(tree->getRoot()->getNumSubItems(), 2) << "Patchers and Data";
    // At scale 1.0 a point in the window is the same pixel in the picture, so the coordinates
    // below need no conversion.
    const juce::Image picture = w->createComponentSnapshot(w->getLocalBounds(), true, 1.0f);
    zov_test::write_png(picture, zov_test::golden_output_folder() / "projectview-window.png");
    // The point is inside the first header in the tree's own coordinates. It has to be mapped
    // because the box sits 10 pixels into the patcher and the window may add its own frame.
    const juce::Point<int> header = w->getLocalPoint(tree, juce::Point<int>(120, 12));
    // The box ends at 210 of the patcher's 220, so a point 5 above the bottom lies below the box,
    // on the patcher's background.
    EXPECT_NE(picture.getPixelAt(header.x, header.y), picture.getPixelAt(5, picture.getHeight() - 5))
        << "the header row is drawn over the patcher's background";
    // The box goes with its patcher, so the project must let go of it first or it would keep a
    // pointer to a freed view.
    x->view = nullptr;
    object_free(patcher);
    zov_test::pump_low_priority_queue();
    object_free(x);
}

t_rect patching_rect(t_object *box)
{
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    return r;
}

// Compares exactly, with no tolerance: the layout is made of whole-pixel offsets from the view's
// size, so the sums must agree.
void expect_rect(t_object *box, double x, double y, double w, double h)
{
    const t_rect r = patching_rect(box);
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

// The project's window as whoever builds one assembles it: the project view
// fills the window's view, the details pane takes 120 pixels below a divider
// when shown, and the layout follows the view's size.
TEST(projectview_window, the_project_window_lays_out_its_tree_and_details_pane)
{
    zov_test::editor_views_init();
    zov_test::load_shipped_interface_colours();
    project_init();
    projectview_initclass();
    markup_initclass();
    zov_test::temp_home home;
    zov_test::write_file(home / "Song Project/Song.zovproj", "{\"autoorganize\": 0}");
    zov_test::write_file(home / "Song Project/main.zovpat", "{}");
    t_project *x = project_new(gensym("Song"), zov_test::folder_id(home / "Song Project"),
                               PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NODATABASE);
    ASSERT_NE(x, nullptr);
    project_add_dataspec(x, project_create_dataspec(x, gensym("main.zovpat"), nullptr, 1, 1, 1, 0));
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    const t_rect r{120, 140, 300, 400};
    jpatcher_set_defrect(patcher, &r);
    object_attr_setlong(patcher, _sym_locked, 1);
    // These three rectangles are only placeholders; the layout replaces them once the project is
    // given the window.
    t_object *box = newobject_sprintf(patcher, "@zovclass projectview @patching_rect 0 0 100 100");
    t_object *divider = newobject_sprintf(patcher, "@zovclass markup @patching_rect 0 0 10 10");
    t_object *details = newobject_sprintf(patcher, "@zovclass markup @patching_rect 0 0 10 10");
    ASSERT_TRUE(box && divider && details);
    t_atom m;
    atom_setobj(&m, x);
    object_attr_setvalueof(box, gensym("model"), 1, &m);
    auto *view = reinterpret_cast<t_patcherview *>(jpatcher_vis_imp(patcher, 0));
    ASSERT_NE(view, nullptr);
    ZovTopLevelWindow *w = view->holder ? reinterpret_cast<t_jwind *>(view->holder)->component : nullptr;
    ASSERT_NE(w, nullptr);
    zov_test::pump_for(300);
    // Hands the project its window and the three boxes, and from here on the project places them.
    // It is sent after the view exists, since the layout is measured from the view.
    object_method(x, gensym("setwindow"), patcher, box, divider, details);
    t_rect shown{};
    object_attr_get_rect(reinterpret_cast<t_object *>(view), gensym("rect"), &shown);
    // Leaves more than 80 pixels for the tree once the details pane takes its 120.
    ASSERT_GT(shown.height, 200);
    // The pane starts out hidden, so the tree has the full height, one pixel down from the top.
    expect_rect(box, 0, 1, shown.width, shown.height);
    EXPECT_TRUE(jbox_get_hidden(divider));
    EXPECT_TRUE(jbox_get_hidden(details));
    // viewrect holds x, y, width and height in that order, so index 2 is the width.
    EXPECT_EQ(x->viewrect[2], shown.width) << "the window's rectangle is kept";

    object_handlecommand(x, gensym("showitemdetails"), 0, nullptr, nullptr);
    // For a view 400 high the tree gets 280, the divider starts at 282 and the details pane runs
    // from 283 for 119 pixels.
    const double h = shown.height - 120;
    expect_rect(box, 0, 1, shown.width, h);
    // The box keeps a least height of its own; the place and width are the layout's.
    EXPECT_EQ(patching_rect(divider).y, h + 2);
    EXPECT_EQ(patching_rect(divider).width, shown.width + 1);
    expect_rect(details, 0, h + 3, shown.width + 1, 119);
    EXPECT_FALSE(jbox_get_hidden(divider));
    EXPECT_FALSE(jbox_get_hidden(details));

    // The view grows with its window, and the layout follows.
    w->setSize(w->getWidth() + 60, w->getHeight() + 40);
    zov_test::pump_for(300);
    t_rect grown{};
    object_attr_get_rect(reinterpret_cast<t_object *>(view), gensym("rect"), &grown);
    // Without a real change of size the checks below would pass on the old layout and prove
    // nothing.
    ASSERT_NE(grown.width, shown.width);
    expect_rect(box, 0, 1, grown.width, grown.height - 120);
    // The same offsets as before: the tree's height is the view's less 120, and the pane starts 3
    // below that, which makes less 117.
    expect_rect(details, 0, grown.height - 117, grown.width + 1, 119);
    // A selected item is described in the details pane.
    object_method(x, gensym("categoryitemselected"), gensym("patchers"), gensym("main.zovpat"));
    zov_test::pump_for(300);
    const juce::Image picture = w->createComponentSnapshot(w->getLocalBounds(), true, 1.0f);
    zov_test::write_png(picture, zov_test::golden_output_folder() / "project-window.png");
    // A block 100 high starting 110 above the window's bottom, in its left half, which keeps it
    // inside the pane and where the text begins.
    const juce::Rectangle<int> pane(1, w->getHeight() - 110, w->getWidth() / 2, 100);
    bool drawn = false;
    // Every pixel is compared with the block's top left corner, and the search ends at the first
    // that differs. An empty pane is one flat colour and would give none.
    for (int py = pane.getY(); py < pane.getBottom() && !drawn; ++py)
        for (int px = pane.getX(); px < pane.getRight() && !drawn; ++px)
            drawn = picture.getPixelAt(px, py) != picture.getPixelAt(pane.getX(), pane.getY());
    EXPECT_TRUE(drawn) << "the description is drawn in the pane";

    // Closing the window frees the project that has no open item.
    zov_test::free_listener *heard = zov_test::free_listener_new();
    // Registered before the window closes, so the listener hears the project being freed.
    object_attach_byptr_register(heard, x, gensym("nobox"));
    object_free(patcher);
    // The project is still alive here, since its own freeing waits for the low-priority queue.
    // Both reads of x must stay above the pump; after it x is gone, which is also why the test
    // does not free it.
    EXPECT_EQ(x->window, nullptr);
    EXPECT_EQ(x->viewrect[2], grown.width) << "the last rectangle is kept";
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(heard->freed, 1);
    object_free(heard);
}

// The duplicate command asks for the copy's name in the front patcher
// window's name strip; the return key makes the copy in the default folder.
TEST(projectview_window, the_duplicate_command_asks_for_a_name_in_the_front_window)
{
    zov_test::editor_views_init();
    project_init();
    projectsave_initclass();
    // Clears the pause after the last popup, which would otherwise refuse this one if another test
    // had just shown its own.
    projectsave_reset(0);
    zov_test::temp_home home;
    zov_test::write_file(home / "Song Project/Song.zovproj", "{\"autoorganize\": 0}");
    t_project *x = project_new(gensym("Song"), zov_test::folder_id(home / "Song Project"),
                               PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NODATABASE);
    ASSERT_NE(x, nullptr);
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    auto *view = reinterpret_cast<t_patcherview *>(jpatcher_vis_imp(patcher, 1));
    ASSERT_NE(view, nullptr);
    ZovTopLevelWindow *w = view->holder ? reinterpret_cast<t_jwind *>(view->holder)->component : nullptr;
    ASSERT_NE(w, nullptr);
    // The name is asked for in the front window, so this one has to be in front before the command
    // is sent.
    w->toFront(true);
    zov_test::pump_for(300);
    t_atom rv;
    // Starts at 0, so the 1 checked below can only have come from the command.
    atom_setlong(&rv, 0);
    object_handlecommand(x, gensym("dupeproject"), 0, nullptr, &rv);
    EXPECT_EQ(atom_getlong(&rv), 1);
    zov_test::pump_for(200);
    SaveByNameComponent *strip = find_child<SaveByNameComponent>(*w);
    ASSERT_NE(strip, nullptr);
    // The strip can be found in the window without being in use; having an owner is what shows
    // that the popup took it.
    ASSERT_NE(strip->getOwner(), nullptr) << "the strip is shown for the popup";
    EXPECT_EQ(object_classname(strip->getOwner()), gensym("projectsave"));
    EXPECT_EQ(strip->getNameField().getText(), "Song Copy");
    // Calls the strip's return-key handler directly, so the test needs neither keyboard focus nor
    // a real key press.
    strip->textEditorReturnKeyPressed(strip->getNameField());
    const std::string projects = zov_test::pathname_of(project_get_defaultpath(nullptr)).substr(zov_test::disk("").size());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(projects) / "Song Copy/Song Copy.zovproj"));
    zov_test::pump_for(200);
    object_free(patcher);
    zov_test::pump_low_priority_queue();
    // This patcher was never made the project's window, so closing it does not free the project
    // and the test has to.
    object_free(x);
}


// The project's file keeps its window where the user left it: moving a
// window tells the project nothing (only sizing does), so the place is read
// from the window's view when the project is written.
TEST(projectview_window, a_moved_project_window_is_written_where_it_stands)
{
    zov_test::editor_views_init();
    project_init();
    projectview_initclass();
    zov_test::temp_home home;
    zov_test::write_file(home / "Song Project/Song.zovproj", "{\"autoorganize\": 0, \"viewrect\": [60, 70, 320, 420]}");
    t_project *x = project_new(gensym("Song"), zov_test::folder_id(home / "Song Project"),
                               PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NODATABASE);
    ASSERT_NE(x, nullptr);
    // Here the project opens its own window from the saved rectangle, in place of the patcher the
    // other tests build by hand.
    project_openwindow(x);
    ASSERT_NE(x->window, nullptr);
    auto *view = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(x->window));
    ASSERT_NE(view, nullptr);
    ZovTopLevelWindow *w = view->holder ? reinterpret_cast<t_jwind *>(view->holder)->component : nullptr;
    ASSERT_NE(w, nullptr);
    // Reads the view's rectangle anew on each call, so the same lambda serves before, during and
    // after the move.
    auto place = [&] {
        t_rect r{};
        object_attr_get_rect(reinterpret_cast<t_object *>(view), gensym("rect"), &r);
        return r;
    };
    const t_rect before = place();
    w->setTopLeftPosition(w->getX() + 40, w->getY() + 30);
    // The view learns of the move from the message loop, so this pumps until its x has changed and
    // fails if it never does.
    ASSERT_TRUE(zov_test::pump_until([&] { return place().x != before.x; })) << "the view follows its window";
    const t_rect moved = place();
    // The stored rectangle still has the old x, so a new one in the written file can only come
    // from the view.
    EXPECT_EQ(x->viewrect[0], before.x) << "a move alone does not reach the project";

    // The dictionary belongs to the caller. Its rectangle is copied into written first, so freeing
    // it before the comparisons is fine.
    t_dictionary *d = project_serialize(x);
    t_rect written{};
    ASSERT_EQ(dictionary_gettrect(d, gensym("viewrect"), &written), ERR_NONE);
    object_free(d);
    // The file keeps whole numbers, cut toward zero: 100.75 is written as 100.
    EXPECT_EQ(written.x, std::trunc(moved.x));
    EXPECT_EQ(written.y, std::trunc(moved.y));
    EXPECT_EQ(written.width, std::trunc(moved.width));
    EXPECT_EQ(written.height, std::trunc(moved.height));
    // Closing the project's own window also frees the project once the queue has run, so x is not
    // freed here.
    object_free(x->window);
    zov_test::pump_low_priority_queue();
}
}
