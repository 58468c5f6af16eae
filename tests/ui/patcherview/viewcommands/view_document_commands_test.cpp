// The patcher view's document commands in the editor: undo and redo
// enabled exactly while the controller's history has a step to take, and
// taking it; select all over the boxes and cords of an unlocked view; save
// and save as only for a view that has a window.
#include "tests/ui/patcherview/shown_view_support.h"
#include "ui/patcherview/viewcommands/view_commands.h"

#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

class view_document_commands_test : public zov_test::shown_view_test {
protected:
    long enabled(const char *cmd)
    {
        return reinterpret_cast<t_atom_long>(object_method(v, S("updatecommand"), S(cmd)));
    }
    void command(const char *cmd)
    {
        t_atom rv;
        object_method_typed(v, S(cmd), 0, nullptr, &rv);
    }
    std::vector<long> history() { return {enabled("undo"), enabled("redo")}; }
    t_object *controller() { return jpatcher_get_controller(patcher.patcher()); }
    static double x_of(t_object *b)
    {
        t_rect r{};
        jbox_get_patching_rect(b, &r);
        return r.x;
    }
    // A drag of the box by the pointer, through the window's peer.
    void drag(float x, float y, float dx)
    {
        mouse(x, y, false);
        mouse(x, y, true);
        for (int step = 1; step <= 4; ++step)
            mouse(x + dx * step / 4, y, true);
        mouse(x + dx, y, false);
    }
};

TEST_F(view_document_commands_test, undo_and_redo_follow_the_history_and_take_its_steps)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    show();
    EXPECT_EQ(history(), (std::vector<long>{0, 0})) << "nothing done yet";

    drag(30, 30, 60);
    ASSERT_EQ(x_of(a), 80);
    EXPECT_EQ(history(), (std::vector<long>{1, 0})) << "a move to take back";

    command("undo");
    EXPECT_EQ(x_of(a), 20);
    EXPECT_EQ(history(), (std::vector<long>{0, 1}));
    EXPECT_EQ(pc(v)->getSelectedBoxObjects(), std::vector<t_object *>{a}) << "undo selects what it changed";

    command("redo");
    EXPECT_EQ(x_of(a), 80);
    EXPECT_EQ(history(), (std::vector<long>{1, 0}));

    // Neither while a transaction is open, nor while a box's text is typed.
    jpatchercontroller_begintransaction(controller(), "open");
    EXPECT_EQ(history(), (std::vector<long>{0, 0}));
    command("undo");
    jpatchercontroller_endtransaction(controller());
    EXPECT_EQ(x_of(a), 80);
    pc(v)->setEditBox(a);
    EXPECT_EQ(history(), (std::vector<long>{0, 0}));
    command("undo");
    EXPECT_EQ(x_of(a), 80);
    pc(v)->setEditBox(nullptr);
    EXPECT_EQ(history(), (std::vector<long>{1, 0}));
}

TEST_F(view_document_commands_test, select_all_takes_every_box_and_cord_of_an_unlocked_view)
{
    const std::vector<t_object *> made = {box("vdt_box", "20 20 40 20"), box("vdt_box", "20 80 40 20"),
                                          box("vdt_box", "120 20 40 20")};
    t_object *cord = connect(made[0], 0, made[1], 0);
    show();
    EXPECT_EQ(enabled("selectall"), 1);
    command("selectall");
    std::vector<t_object *> selected = pc(v)->getSelectedBoxObjects();
    std::sort(selected.begin(), selected.end());
    std::vector<t_object *> expected = made;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);
    EXPECT_EQ(pc(v)->getSelectedCordObjects(), std::vector<t_object *>{cord});

    object_attr_setlong(v, _sym_locked, 1);
    EXPECT_EQ(enabled("selectall"), 0) << "a locked view selects nothing";
}

TEST_F(view_document_commands_test, select_all_is_disabled_on_an_empty_canvas)
{
    show();
    EXPECT_EQ(enabled("selectall"), 0);
}

TEST_F(view_document_commands_test, save_needs_the_views_window)
{
    box("vdt_box", "20 20 40 20");
    show();
    // Shown bare on the desktop: no window to save through.
    EXPECT_EQ(enabled("windsave"), 0);
    EXPECT_EQ(enabled("windsaveas"), 0);
}

}
