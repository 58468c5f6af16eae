// Pictures of a patcher view before and after the controller lines boxes
// up and spaces them evenly, and the view's selection after its edits.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "zov/jpatchercontroller.h"

namespace {

using namespace zov_test;

// Compares pictures of a patcher view with golden images around edits sent to the patcher's
// controller, and reads the view's selection after a duplicate and an undo. The picture tests
// mostly go through edit(), which builds one message from leading atoms and boxes and pumps before
// it returns, so that the next snapshot follows the edit. The selection test calls the controller
// functions directly, after pointing the controller at its view.
class controller_pictures_test : public view_drawing_test {
protected:
    void edit(const char *msg, std::vector<t_atom> head, const std::vector<t_object *> &boxes)
    {
        // The boxes follow the leading atoms in the order given, so "distribute" below goes out as
        // five atoms: two symbols, then three boxes.
        for (t_object *b : boxes) {
            head.emplace_back();
            atom_setobj(&head.back(), b);
        }
        typedmess(jpatcher_get_controller(patcher.patcher()), gensym(msg), static_cast<short>(head.size()),
                  head.data());
        pump();
    }
    static t_atom sym(const char *s)
    {
        t_atom a;
        atom_setsym(&a, gensym(s));
        return a;
    }
    static std::filesystem::path folder() { return source_folder("tests/ui/editing/golden"); }
};

TEST_F(controller_pictures_test, line_up_puts_scattered_boxes_in_a_row)
{
    t_object *a = box("vdt_box", "20 30 40 20");
    t_object *b = box("vdt_box", "90 70 50 20");
    t_object *c = box("vdt_box", "170 50 40 20");
    t_object *v = view(false, 240, 120);
    pump();
    expect_matches_golden(snapshot(v), folder(), "alignboxes_before");
    // The boxes go in as c, b, a, the reverse of their order from left to right (x of 170, 90 and
    // 20).
    edit("alignboxes", {sym("patching_rect")}, {c, b, a});
    expect_matches_golden(snapshot(v), folder(), "alignboxes_after");
}

TEST_F(controller_pictures_test, distribute_spaces_boxes_evenly_across)
{
    t_object *a = box("vdt_box", "10 40 40 20");
    t_object *b = box("vdt_box", "60 40 60 20");
    t_object *c = box("vdt_box", "190 40 40 20");
    t_object *v = view(false, 240, 120);
    pump();
    expect_matches_golden(snapshot(v), folder(), "distribute_before");
    // The gaps start out uneven: 10 between a and b (50 to 60) and 70 between b and c (120 to
    // 190).
    edit("distribute", {sym("patching_rect"), sym("distribute_horizontally")}, {a, b, c});
    expect_matches_golden(snapshot(v), folder(), "distribute_after");
}

TEST_F(controller_pictures_test, a_duplicate_is_selected_in_place_of_its_source)
{
    t_object *a = box("vdt_box", "20 30 40 20");
    t_object *v = view(false, 240, 120);
    select_boxes(v, {a});
    t_object *controller = jpatcher_get_controller(patcher.patcher());
    jpatchercontroller_setpatcherview(controller, v);
    t_atom ref;
    atom_setobj(&ref, a);
    jpatchercontroller_duplicateboxes(controller, 1, &ref);
    std::vector<t_object *> selected = pc(v)->getSelectedBoxObjects();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_NE(selected.front(), a);
    t_rect r{};
    jbox_get_patching_rect(selected.front(), &r);
    // The source lies at x 20, so the copy is placed 15 to its right.
    EXPECT_EQ(r.x, 35);
    // Undo of a move selects the moved box.
    select_boxes(v, {});
    const t_rect moved{100, 60, 40, 20};
    jpatchercontroller_setboxrect(controller, 1, &ref, gensym("patching_rect"), &moved);
    jpatchercontroller_undo(controller);
    // The selection was emptied before the move, so finding a in it shows that the undo put it
    // there.
    EXPECT_EQ(pc(v)->getSelectedBoxObjects(), std::vector<t_object *>{a});
    jpatchercontroller_setpatcherview(controller, nullptr);
}

TEST_F(controller_pictures_test, hiding_snapping_to_the_grid_and_undo_show_in_the_view)
{
    t_object *a = box("vdt_box", "22.5 7 52 20");
    t_object *b = box("vdt_box", "100 50 40 20");
    // Locked: a hidden box is gone from the view.
    t_object *v = view(true, 240, 120);
    pump();
    expect_matches_golden(snapshot(v), folder(), "attredit_before");
    edit("hide", {}, {b});
    expect_matches_golden(snapshot(v), folder(), "attredit_hidden");
    t_atom grid[4] = {sym("patching_rect"), {}, {}, {}};
    atom_setfloat(grid + 1, 15);
    atom_setfloat(grid + 2, 15);
    atom_setlong(grid + 3, 1);
    // A pair of pointers copies the four grid atoms into the vector as a range; edit() then adds
    // the box as the fifth.
    edit("applygrid", {grid, grid + 4}, {a});
    expect_matches_golden(snapshot(v), folder(), "attredit_grid");
    // Two edits were made and one undo is sent, so it is the grid step that is taken back.
    jpatchercontroller_undo(jpatcher_get_controller(patcher.patcher()));
    pump();
    expect_matches_golden(snapshot(v), folder(), "attredit_undone");
}

}
