/*
 * Tests undo recording: edits made between the begin and the end of a transaction become one named
 * command, which undo and redo then replay on boxes and patcher attributes. A typical test opens a
 * transaction, moves a box, closes it and reads back the name, serial number or rectangle;
 * set_rect with a final 1 outside a transaction leaves a step of its own. The serial number of the
 * top command also decides whether the patcher reads dirty. The last tests cover loadbangs held
 * back until the outermost end, and cords removed or completed through the controller's list
 * messages.
 */
#include "tests/ui/editing/editing_fixture.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "support/undo_running.h"
#include "ui/editing/editing_services.h"
#include "ui/newobj/jnewobj.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/object.h"

#include <cstring>

namespace {

using namespace zov_test;

class jpatchercontroller_test : public editing_test {};

TEST_F(jpatchercontroller_test, nested_transactions_commit_one_command_under_the_outer_name)
{
    t_object *b = box_at(10, 10);
    EXPECT_EQ(jpatchercontroller_begintransaction(controller(), "A"), 0);
    EXPECT_EQ(jpatchercontroller_begintransaction(controller(), "B"), 0);
    set_rect(b, 20, 20);
    // Closes the inner level alone; the commit waits for the outer end, and the name B is dropped.
    // One end too many answers -1.
    EXPECT_EQ(jpatchercontroller_endtransaction(controller()), 0);
    EXPECT_TRUE(jpatchercontroller_insidetransaction(controller()));
    EXPECT_EQ(jpatchercontroller_endtransaction(controller()), 0);
    EXPECT_FALSE(jpatchercontroller_insidetransaction(controller()));
    EXPECT_EQ(jpatchercontroller_endtransaction(controller()), -1);
    EXPECT_TRUE(jpatchercontroller_canundo(controller()));
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "A");
    EXPECT_EQ(jpatchercontroller_topserialnumber(controller()), 1);
    // Announced once, to every view while none is set.
    EXPECT_EQ(log_with(view, "notify "), (std::vector<std::string>{"notify begintransaction", "notify endtransaction"}));
}

TEST_F(jpatchercontroller_test, a_transaction_that_records_no_do_invocation_leaves_no_step)
{
    t_object *b = box_at(10, 10);
    jpatchercontroller_begintransaction(controller(), "empty");
    jpatchercontroller_endtransaction(controller());
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
    // Only the old rectangle recorded: still nothing to commit.
    jpatchercontroller_begintransaction(controller(), "undo only");
    t_atom a;
    atom_setobj(&a, b);
    // Records just the undo half, the old rectangle. Without a do half there would be nothing to
    // redo, so the end drops the command and the patcher stays clean.
    jpatchercontroller_dosaveboxrects(controller(), nullptr, gensym("patching_rect"), 1, &a);
    jpatchercontroller_endtransaction(controller());
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
    EXPECT_EQ(object_attr_getlong(patcher(), gensym("dirty")), 0);
    // Two transactions with a begin and an end each: the announcements go out even when nothing is
    // committed.
    EXPECT_EQ(log_with(view, "notify ").size(), 4u);
}

TEST_F(jpatchercontroller_test, a_drag_of_many_steps_is_one_undo_with_the_first_and_last_rectangles)
{
    t_object *b = box_at(10, 10);
    jpatchercontroller_begintransaction_localized(controller(), gensym("setboxrect"));
    // Fifty moves end at 10 + 50 = 60 and 10 + 100 = 110. The command keeps the rectangle from
    // before the first move and the one after the last, so a single undo goes straight back to
    // 10,10.
    for (int i = 1; i <= 50; ++i)
        set_rect(b, 10 + i, 10 + 2 * i, 50, 20, 1);
    jpatchercontroller_endtransaction(controller());
    t_undomanager *m = jpatchercontroller_getundomanager(controller());
    ASSERT_TRUE(jpatchercontroller_canundo(controller()));
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "setboxrect");
    EXPECT_EQ(rect_of(b), (t_rect{60, 110, 50, 20}));
    jpatchercontroller_undo(controller());
    EXPECT_EQ(rect_of(b), (t_rect{10, 10, 50, 20}));
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
    EXPECT_TRUE(jpatchercontroller_canredo(controller()));
    jpatchercontroller_redo(controller());
    EXPECT_EQ(rect_of(b), (t_rect{60, 110, 50, 20}));
    // Both counters must be back at 0 once the replay is over.
    EXPECT_EQ(undomanager_undoing(m) + undomanager_redoing(m), 0);
}

TEST_F(jpatchercontroller_test, recorded_invocations_name_boxes_by_moniker)
{
    t_object *b = box_at(10, 10);
    jpatchercontroller_begintransaction(controller(), "move");
    set_rect(b, 30, 30, 50, 20, 1);
    // The command under construction can be reached only while the transaction is open, so the
    // lists are inspected before the end.
    t_undoable_command *c = jpatchercontroller_opencommand(controller());
    ASSERT_NE(c, nullptr);
    for (t_invocation_list *l : {undoable_command_undolist(c), undoable_command_dolist(c)}) {
        ASSERT_EQ(invocation_list_getsize(l), 1);
        t_atom *av = nullptr;
        // The third atom holds the box reference. It has to be a dictionary that describes the
        // box: a raw pointer would dangle if the box were freed while the command waits on the
        // stack.
        ASSERT_EQ(invocation_getatoms(invocation_list_getindex(l, 0), &av), 7);
        ASSERT_EQ(atom_gettype(av + 2), ATOM_OBJECT);
        EXPECT_NE(atom_getobj(av + 2), b);
        EXPECT_EQ(object_classname(atom_getobj(av + 2)), gensym("dictionary"));
    }
    jpatchercontroller_endtransaction(controller());
}

TEST_F(jpatchercontroller_test, committing_after_an_undo_clears_the_redo_stack)
{
    t_object *b = box_at(10, 10);
    set_rect(b, 20, 20, 50, 20, 1);
    jpatchercontroller_undo(controller());
    EXPECT_TRUE(jpatchercontroller_canredo(controller()));
    set_rect(b, 40, 40, 50, 20, 1);
    EXPECT_FALSE(jpatchercontroller_canredo(controller()));
    // The undone command had serial 1 and the new one gets 2, not 1 again. Reusing 1 would let a
    // patcher saved at the first command read clean with different contents.
    EXPECT_EQ(jpatchercontroller_topserialnumber(controller()), 2);
}

TEST_F(jpatchercontroller_test, cancel_with_undo_restores_the_boxes_and_leaves_no_step)
{
    t_object *b = box_at(10, 10);
    jpatchercontroller_begintransaction(controller(), "drag");
    t_atom a;
    atom_setobj(&a, b);
    // The old rectangle must be recorded before the move, since the cancel restores what was
    // recorded. The result is 10,10 again, with nothing left to undo or redo.
    jpatchercontroller_dosaveboxrects(controller(), nullptr, gensym("patching_rect"), 1, &a);
    set_rect(b, 90, 90);
    EXPECT_EQ(jpatchercontroller_canceltransaction(controller(), 1), 0);
    EXPECT_EQ(rect_of(b), (t_rect{10, 10, 50, 20}));
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
    EXPECT_FALSE(jpatchercontroller_canredo(controller()));
    EXPECT_EQ(jpatchercontroller_canceltransaction(controller(), 1), -1);
    // Without the flag the edit stays, unrecorded.
    jpatchercontroller_begintransaction(controller(), "drag");
    set_rect(b, 70, 70);
    jpatchercontroller_canceltransaction(controller(), 0);
    EXPECT_EQ(rect_of(b), (t_rect{70, 70, 50, 20}));
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
}

TEST_F(jpatchercontroller_test, the_typed_messages_take_a_symbol_and_an_optional_long)
{
    t_object *b = box_at(10, 10);
    t_atom name;
    atom_setsym(&name, gensym("typed"));
    EXPECT_EQ(object_method_typed(controller(), gensym("begintransaction"), 1, &name, nullptr), ERR_NONE);
    EXPECT_TRUE(jpatchercontroller_insidetransaction(controller()));
    EXPECT_EQ(static_cast<t_symbol *>(object_method(controller(), gensym("gettransactionname"))), gensym("typed"));
    set_rect(b, 30, 30, 50, 20, 1);
    // No argument: the undo flag is 0, the move stays.
    EXPECT_EQ(object_method_typed(controller(), gensym("canceltransaction"), 0, nullptr, nullptr), ERR_NONE);
    EXPECT_FALSE(jpatchercontroller_insidetransaction(controller()));
    // With no transaction open there is no name, and the answer is null rather than an empty
    // symbol.
    EXPECT_EQ(object_method(controller(), gensym("gettransactionname")), nullptr);
    EXPECT_EQ(rect_of(b), (t_rect{30, 30, 50, 20}));
    object_method_typed(controller(), gensym("begintransaction"), 1, &name, nullptr);
    set_rect(b, 50, 50, 50, 20, 1);
    // A flag of 1 runs the recorded undo. The box returns to 30,30, where the first cancel left
    // it, not to its first place at 10,10.
    t_atom undo;
    atom_setlong(&undo, 1);
    object_method_typed(controller(), gensym("canceltransaction"), 1, &undo, nullptr);
    EXPECT_EQ(rect_of(b), (t_rect{30, 30, 50, 20}));
    object_method_typed(controller(), gensym("begintransaction"), 1, &name, nullptr);
    set_rect(b, 60, 60, 50, 20, 1);
    object_method_typed(controller(), gensym("endtransaction"), 0, nullptr, nullptr);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "typed");
}

TEST_F(jpatchercontroller_test, coalescing_reopens_the_last_step_only_within_200_ms_under_the_same_name)
{
    t_object *b = box_at(10, 10);
    // The request goes before the begin it applies to, and it takes effect only if the name and
    // the time fit as well.
    auto colour_step = [&](double x) {
        jpatchercontroller_coalesce_next_transaction(controller());
        jpatchercontroller_begintransaction_localized(controller(), gensym("colorchange"));
        set_rect(b, x, 10, 50, 20, 1);
        jpatchercontroller_endtransaction(controller());
    };
    colour_step(20);
    advance(150);
    // 150 ms is within the limit, so this reopens the step that moved the box from 10 to 20. The
    // merged step runs from 10 to 30, and one undo goes back to 10 and empties the stack.
    colour_step(30);
    EXPECT_EQ(jpatchercontroller_topserialnumber(controller()), 2); // reopened: a new serial
    jpatchercontroller_undo(controller());
    EXPECT_EQ(rect_of(b), (t_rect{10, 10, 50, 20}));
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
    jpatchercontroller_redo(controller());
    advance(200); // not strictly less than the last commit + 200 ms
    colour_step(40);
    jpatchercontroller_undo(controller());
    EXPECT_EQ(rect_of(b), (t_rect{30, 10, 50, 20}));
    // A request followed by another name starts a new step and clears it.
    jpatchercontroller_redo(controller());
    // The box is at 40 and the top step is a colorchange, so "other" can't join it and moves the
    // box to 50 as a new step. The second "other" has no request of its own. Had the first request
    // lingered, the two would merge and the undo would return to 40 instead of 50.
    jpatchercontroller_coalesce_next_transaction(controller());
    jpatchercontroller_begintransaction(controller(), "other");
    set_rect(b, 50, 10, 50, 20, 1);
    jpatchercontroller_endtransaction(controller());
    jpatchercontroller_begintransaction(controller(), "other");
    set_rect(b, 60, 10, 50, 20, 1);
    jpatchercontroller_endtransaction(controller());
    jpatchercontroller_undo(controller());
    EXPECT_EQ(rect_of(b), (t_rect{50, 10, 50, 20}));
}

// Null marks a command without a label. The "long" and "tail" labels exist to run past the length
// limit of a name.
t_symbol *test_command_label(t_symbol *command)
{
    if (command == gensym("lineup"))
        return gensym("Align");
    if (command == gensym("long"))
        return gensym(std::string(2100, 'x').c_str());
    if (command == gensym("tail"))
        return gensym("\xc3\xa9\xc3\xa9");
    return nullptr;
}

t_symbol *test_menu_label(t_symbol *menu)
{
    if (menu == gensym("alignmenu"))
        return gensym("Align Edges");
    if (menu == gensym("wide"))
        return gensym(std::string(2044, 'm').c_str());
    return nullptr;
}

long not_restoring()
{
    return 0;
}

TEST_F(jpatchercontroller_test, names_come_from_keys_command_labels_and_submenus)
{
    // This table is a local, so it is taken out before the test returns. The last steps use its
    // absence to show that a command name then comes out empty.
    const zov_editing::editing_services services{test_command_label, test_menu_label, not_restoring, nullptr};
    zov_editing::editing_services_set(&services);
    t_object *b = box_at(10, 10);
    struct name_case {
        const char *what;
        std::function<void()> begin;
        std::string name;
    };
    // A submenu name is the menu label, a blank and the command label. An unknown menu leaves the
    // blank in front, while an unknown command leaves no blank behind. For the length limit, 2,044
    // + 1 + 2 = 2,047, so just two of the x's fit.
    const std::vector<name_case> cases = {
        {"key without translation", [&] { jpatchercontroller_begintransaction_localized(controller(), gensym("typing")); }, "typing"},
        {"command", [&] { jpatchercontroller_begintransaction_command(controller(), gensym("lineup")); }, "Align"},
        {"unknown command", [&] { jpatchercontroller_begintransaction_command(controller(), gensym("nothere")); }, ""},
        {"submenu", [&] { jpatchercontroller_begintransaction_submenu_command(controller(), gensym("alignmenu"), gensym("lineup")); }, "Align Edges Align"},
        {"unknown menu", [&] { jpatchercontroller_begintransaction_submenu_command(controller(), gensym("nomenu"), gensym("lineup")); }, " Align"},
        {"unknown submenu command", [&] { jpatchercontroller_begintransaction_submenu_command(controller(), gensym("alignmenu"), gensym("nothere")); }, "Align Edges"},
        {"cut at 2,047 bytes", [&] { jpatchercontroller_begintransaction_submenu_command(controller(), gensym("wide"), gensym("long")); }, std::string(2044, 'm') + " xx"},
        // 2,044 + blank + two 2-byte characters: the second is cut whole.
        {"cut at a whole character", [&] { jpatchercontroller_begintransaction_submenu_command(controller(), gensym("wide"), gensym("tail")); }, std::string(2044, 'm') + " \xc3\xa9"},
    };
    double x = 20;
    for (const name_case &c : cases) {
        c.begin();
        // x grows by 5 from case to case, so there is a real move to commit and the new name ends
        // up on top of the stack.
        set_rect(b, x += 5, 10);
        jpatchercontroller_endtransaction(controller());
        EXPECT_EQ(std::string(jpatchercontroller_topundoname(controller())), c.name) << c.what;
    }
    jpatchercontroller_begintransaction(controller(), "first");
    // Renaming works on the open transaction only: after the commit the same call answers -1.
    EXPECT_EQ(jpatchercontroller_renametransaction_localized(controller(), gensym("removeobjects")), 0);
    set_rect(b, 5, 5);
    jpatchercontroller_endtransaction(controller());
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "removeobjects");
    EXPECT_EQ(jpatchercontroller_renametransaction_localized(controller(), gensym("x")), -1);
    zov_editing::editing_services_set(nullptr);
    jpatchercontroller_begintransaction_command(controller(), gensym("lineup"));
    set_rect(b, 6, 5);
    jpatchercontroller_endtransaction(controller());
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "");
}

TEST_F(jpatchercontroller_test, empty_stacks_answer_empty_names_and_categories)
{
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "");
    EXPECT_STREQ(static_cast<const char *>(object_method(controller(), gensym("topredoname"))), "");
    EXPECT_EQ(object_method(controller(), gensym("topundocategory")), gensym(""));
    // The generic call returns its long as a pointer, so null here means 0, nothing to undo.
    EXPECT_EQ(object_method(controller(), gensym("canundo")), nullptr);
    EXPECT_EQ(jpatchercontroller_undo(controller()), 0);
    // The manager reports an empty stack with -1, whereas the controller's own undo answers 0 for
    // it.
    EXPECT_EQ(undomanager_undo(jpatchercontroller_getundomanager(controller())), -1);
    EXPECT_EQ(undomanager_redo(jpatchercontroller_getundomanager(controller())), -1);
}

TEST_F(jpatchercontroller_test, a_set_view_alone_hears_the_announcements_and_loses_its_selection_on_undo)
{
    t_object *b = box_at(10, 10);
    recording_patcherview *other = link_view(patcher());
    jpatchercontroller_setpatcherview(controller(), &view->ob);
    set_rect(b, 20, 20, 50, 20, 1);
    select_boxes(view, {b});
    // Only the emptying of this list is checked, so a box does as its entry.
    view->lines->push_back(b);
    jpatchercontroller_undo(controller());
    EXPECT_TRUE(view->selection->empty());
    EXPECT_TRUE(view->lines->empty());
    // Two announcements for the recorded move and two for the undo. The other view of the same
    // patcher hears none of them while one view is set.
    EXPECT_EQ(log_with(view, "notify ").size(), 4u);
    EXPECT_TRUE(log_with(other, "notify ").empty());
    jpatchercontroller_setpatcherview(controller(), nullptr);
    free_view(other);
}

TEST_F(jpatchercontroller_test, the_patcher_reads_dirty_while_its_top_serial_differs_from_the_saved_one)
{
    t_object *b = box_at(10, 10);
    object_attr_setlong(patcher(), gensym("cansave"), 1);
    EXPECT_EQ(object_attr_getlong(patcher(), gensym("dirty")), 0);
    set_rect(b, 20, 20, 50, 20, 1);
    EXPECT_EQ(object_attr_getlong(patcher(), gensym("dirty")), 1);
    jpatchercontroller_undo(controller());
    EXPECT_EQ(object_attr_getlong(patcher(), gensym("dirty")), 0);
    jpatchercontroller_redo(controller());
    // "clean" (as a save) takes the current state as the saved one.
    object_method(patcher(), gensym("clean"));
    // The saved serial is now 1. Undoing takes command 1 off the top and the numbers differ, so
    // the patcher reads dirty although it only went backwards; redoing puts 1 back on top and it
    // reads clean again.
    EXPECT_EQ(jpatcher_getsavedserialnumber(patcher()), 1);
    EXPECT_EQ(object_attr_getlong(patcher(), gensym("dirty")), 0);
    jpatchercontroller_undo(controller());
    EXPECT_EQ(object_attr_getlong(patcher(), gensym("dirty")), 1);
    jpatchercontroller_redo(controller());
    EXPECT_EQ(object_attr_getlong(patcher(), gensym("dirty")), 0);
    // The patcher's own flag still counts.
    object_method(patcher(), gensym("dirty"));
    EXPECT_EQ(object_attr_getlong(patcher(), gensym("dirty")), 1);
}

TEST_F(jpatchercontroller_test, a_move_finished_by_the_view_restores_font_size_then_rectangle)
{
    test_box_class("edfontbox", JBOX_FONTATTR);
    t_object *b = &fixture->make_at("edfontbox", 10, 10)->b_ob;
    object_attr_setfloat(b, gensym("fontsize"), 12);
    const t_rect old = rect_of(b);
    jpatchercontroller_begintransaction_localized(controller(), gensym("setboxrect"));
    const t_rect moved{40, 50, 80, 30};
    jbox_set_patching_rect(b, &moved);
    object_attr_setfloat(b, gensym("fontsize"), 18);
    // Called after the box has already changed, so the old rectangle and the old font size of 12
    // must come from the caller; the new values can be read from the box.
    EXPECT_EQ(jpatchercontroller_finishmoveorsizebox(controller(), b, gensym("patching_rect"), &old, 12), 0);
    t_undoable_command *c = jpatchercontroller_opencommand(controller());
    // The font size is restored first and the rectangle second, so the rectangle has the last word
    // should a change of font size also resize the box.
    ASSERT_EQ(invocation_list_getsize(undoable_command_undolist(c)), 2);
    EXPECT_EQ(invocation_getmessage(invocation_list_getindex(undoable_command_undolist(c), 0)), gensym("setattr"));
    EXPECT_EQ(invocation_getmessage(invocation_list_getindex(undoable_command_dolist(c), 0)), gensym("setattr"));
    jpatchercontroller_endtransaction(controller());
    jpatchercontroller_undo(controller());
    EXPECT_EQ(rect_of(b), old);
    EXPECT_EQ(object_attr_getfloat(b, gensym("fontsize")), 12);
    jpatchercontroller_redo(controller());
    EXPECT_EQ(rect_of(b), moved);
    EXPECT_EQ(object_attr_getfloat(b, gensym("fontsize")), 18);
    EXPECT_EQ(jpatchercontroller_finishmoveorsizebox(controller(), b, gensym("patching_rect"), &old, 12), -1);
}

TEST_F(jpatchercontroller_test, attribute_edits_keep_the_first_old_and_the_last_new_value)
{
    t_object *a = box_at(10, 10), *b = box_at(100, 10);
    t_atom objs[2];
    atom_setobj(objs, a);
    atom_setobj(objs + 1, b);
    jpatchercontroller_begintransaction(controller(), "hide");
    // Three edits of two boxes leave two entries in each list, one per box, not six. The undo
    // holds the value before the first edit, 0, and the redo the value of the last, 1.
    for (long v : {1, 0, 1}) {
        t_atom value;
        atom_setlong(&value, v);
        EXPECT_EQ(jpatchercontroller_setattr(controller(), 2, objs, gensym("hidden"), -1, 1, &value), ERR_NONE);
    }
    t_undoable_command *c = jpatchercontroller_opencommand(controller());
    EXPECT_EQ(invocation_list_getsize(undoable_command_undolist(c)), 2);
    EXPECT_EQ(invocation_list_getsize(undoable_command_dolist(c)), 2);
    jpatchercontroller_endtransaction(controller());
    EXPECT_EQ(object_attr_getlong(a, gensym("hidden")), 1);
    jpatchercontroller_undo(controller());
    EXPECT_EQ(object_attr_getlong(a, gensym("hidden")), 0);
    EXPECT_EQ(object_attr_getlong(b, gensym("hidden")), 0);
    jpatchercontroller_redo(controller());
    EXPECT_EQ(object_attr_getlong(b, gensym("hidden")), 1);
    // Refused: no box reference.
    t_atom bad[3];
    // The list starts with the attribute name where a box should be. The unchanged serial shows
    // that no step was made.
    atom_setsym(bad, gensym("hidden"));
    atom_setlong(bad + 1, -1);
    atom_setlong(bad + 2, 0);
    t_atom rv;
    object_method_typed(controller(), gensym("setattr"), 3, bad, &rv);
    EXPECT_EQ(jpatchercontroller_topserialnumber(controller()), 1);
}

TEST_F(jpatchercontroller_test, patcher_attribute_edits_undo_and_redo)
{
    t_atom g[2];
    atom_setfloat(g, 25);
    atom_setfloat(g + 1, 30);
    // Outside a transaction this makes a step of its own, under a fixed name.
    EXPECT_EQ(jpatchercontroller_setpatcherattr(controller(), gensym("gridsize"), 2, g), ERR_NONE);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "patcherattrchange");
    jpatchercontroller_undo(controller());
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(patcher(), gensym("gridsize"), &ac, &av);
    ASSERT_EQ(ac, 2);
    EXPECT_NE(atom_getfloat(av), 25);
    sysmem_freeptr(av);
    jpatchercontroller_redo(controller());
    // Cleared because the old pointer was just freed; a null makes the getter allocate anew.
    av = nullptr;
    object_attr_getvalueof(patcher(), gensym("gridsize"), &ac, &av);
    EXPECT_EQ(atom_getfloat(av), 25);
    sysmem_freeptr(av);
}

TEST_F(jpatchercontroller_test, the_counters_are_answered_for_the_parameter_records_and_cannot_be_set)
{
    for (const char *name : {"undoing", "redoing"}) {
        SCOPED_TRACE(name);
        const bool redo = std::strcmp(name, "redoing") == 0;
        EXPECT_EQ(object_attr_getlong(controller(), gensym(name)), 0);
        {
            // The counter is raised for the life of this object and falls back to 0 at the closing
            // brace, before the write below is tried.
            undo_running running(controller(), redo);
            EXPECT_EQ(object_attr_getlong(controller(), gensym(name)), 1);
        }
        // A write from outside neither moves the counter nor stops recording.
        EXPECT_NE(object_attr_setlong(controller(), gensym(name), 1), ERR_NONE);
        EXPECT_EQ(object_attr_getlong(controller(), gensym(name)), 0);
        t_undomanager *m = jpatchercontroller_getundomanager(controller());
        EXPECT_EQ(redo ? undomanager_redoing(m) : undomanager_undoing(m), 0);
    }
    t_object *b = box_at(10, 10);
    // A counter stuck at 1 would look like a running undo and keep this move from being recorded.
    jpatchercontroller_begintransaction(controller(), "move");
    set_rect(b, 40, 40);
    jpatchercontroller_endtransaction(controller());
    EXPECT_TRUE(jpatchercontroller_canundo(controller()));
}

std::vector<std::string> g_loadbangs;
t_object *g_free_on_loadbang = nullptr;

// The boxes of "edlbbox" note their loadbang; one of them may free another.
void lb_loadbang(test_box *x)
{
    // The x coordinate serves as the box's name in the log, so the boxes below sit at 1, 2 and 3.
    g_loadbangs.push_back(std::to_string(static_cast<long>(x->box.b_patching_rect.x)));
    if (t_object *f = g_free_on_loadbang) {
        // Cleared before the free, so that a single loadbang frees the box and later ones don't
        // free it again.
        g_free_on_loadbang = nullptr;
        object_free(f);
    }
}

TEST_F(jpatchercontroller_test, pending_loadbangs_run_at_the_outermost_end_skipping_freed_boxes)
{
    // The initialiser of a static runs once per process, so a repeated test doesn't add the method
    // twice.
    static bool added = [] {
        class_addmethod(test_box_class("edlbbox", 0), fn_cast<method>(lb_loadbang), "loadbang", 0);
        return true;
    }();
    (void)added;
    g_loadbangs.clear();
    t_object *a = &fixture->make_at("edlbbox", 1, 1)->b_ob;
    t_object *b = &fixture->make_at("edlbbox", 2, 2)->b_ob;
    t_object *d = &fixture->make_at("edlbbox", 3, 3)->b_ob;
    jpatchercontroller_begintransaction(controller(), "paste");
    jpatchercontroller_begintransaction(controller(), "inner");
    for (t_object *x : {a, b, d})
        jpatchercontroller_addpendingloadbang(controller(), x);
    jpatchercontroller_endtransaction(controller());
    // The inner end runs nothing, because the paste around it may not be complete yet.
    EXPECT_TRUE(g_loadbangs.empty());
    // b is freed while the queue is being run, after a and before its own turn. The queue must
    // notice this and go on to d; a list of bare pointers would call into freed memory.
    g_free_on_loadbang = b; // the first loadbang frees the second box
    jpatchercontroller_endtransaction(controller());
    EXPECT_EQ(g_loadbangs, (std::vector<std::string>{"1", "3"}));
}

// An object hosted by an object box, noting its loadbang by its argument.
struct lb_probe {
    // The object header must be the first member, since the kernel and this code use the same
    // address as both types.
    t_object ob;
    t_atom_long tag;
};

void lb_probe_loadbang(lb_probe *x)
{
    g_loadbangs.push_back(std::to_string(x->tag));
}

TEST_F(jpatchercontroller_test, an_object_box_waiting_for_loadbang_is_heard_when_freed_before_the_end)
{
    static t_class *probe = [] {
        // The class of object boxes has to exist before newobject_sprintf asks for one, and the
        // probe is registered in the box name space so that its name in the text can be found
        // there.
        jnewobj_initclass();
        t_class *c = class_new("edlbprobe", fn_cast<method>(+[](t_symbol *, long ac, t_atom *av) -> void * {
                                   // `probe` is still being initialised at this point, but the
                                   // constructor reads it only when an object is made, by which
                                   // time it holds the class. The plus sign turns the lambda into
                                   // a plain function pointer for the cast.
                                   auto *x = static_cast<lb_probe *>(object_alloc(probe));
                                   x->tag = ac > 0 ? atom_getlong(av) : 0;
                                   return x;
                               }),
                               nullptr, sizeof(lb_probe), nullptr, ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(lb_probe_loadbang), "loadbang", 0);
        class_register(_sym_box, c);
        return c;
    }();
    (void)probe;
    g_loadbangs.clear();
    t_object *kept = newobject_sprintf(patcher(), "@zovclass newobj @text \"edlbprobe 1\" @patching_rect 10 10 80 20");
    t_object *gone = newobject_sprintf(patcher(), "@zovclass newobj @text \"edlbprobe 2\" @patching_rect 10 60 80 20");
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(gone, nullptr);
    console_capture console;
    jpatchercontroller_begintransaction(controller(), "paste");
    jpatchercontroller_addpendingloadbang(controller(), kept);
    jpatchercontroller_addpendingloadbang(controller(), gone);
    // Queueing must print nothing. The text after << is evaluated only on failure, so front()
    // isn't called on an empty list.
    EXPECT_TRUE(console.texts().empty()) << console.texts().front();
    // Freed between queueing and the end, so its entry has to go with it: the end then runs the
    // loadbang of probe 1 alone.
    object_free(gone);
    jpatchercontroller_endtransaction(controller());
    EXPECT_EQ(g_loadbangs, std::vector<std::string>{"1"});
}

}

namespace {

using namespace zov_test;

class controller_cords_test : public editing_test {
protected:
    void *send_list(const char *name, std::vector<t_atom> atoms)
    {
        using list_fn = void *(*)(t_object *, t_symbol *, long, t_atom *);
        // The list functions take the message name, a count and the atoms. The raw result comes
        // back as a pointer, so a failure of -1 is compared as a cast value and a success of 0 as
        // null.
        auto fn = reinterpret_cast<list_fn>(zgetfn(controller(), gensym(name)));
        return fn(controller(), gensym(name), static_cast<long>(atoms.size()), atoms.data());
    }
    static t_atom obj(void *o)
    {
        t_atom a;
        atom_setobj(&a, o);
        return a;
    }
    static long count_cords(t_object *p)
    {
        long n = 0;
        for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l))
            ++n;
        return n;
    }
};

TEST_F(controller_cords_test, removelines_frees_the_named_cords_of_its_patcher_only)
{
    t_jbox *a = fixture->make_at("edbox", 10, 10), *b = fixture->make_at("edbox", 10, 100),
           *c = fixture->make_at("edbox", 100, 100);
    t_object *ab = fixture->cord(a, b);
    fixture->cord(a, c);
    ASSERT_EQ(count_cords(patcher()), 2);
    // A moniker names a cord as well as the object does; a box is no cord.
    t_dictionary *moniker = jpatcher_monikerforobject(patcher(), ab);
    // The dictionary removes the first cord, and the box in the same list is passed over: one cord
    // and all three boxes remain. The dictionary still belongs to the caller, who frees it.
    send_list("removelines", {obj(moniker), obj(&b->b_ob)});
    EXPECT_EQ(count_cords(patcher()), 1);
    EXPECT_EQ(fixture->boxes().size(), 3u);
    object_free(reinterpret_cast<t_object *>(moniker));
    // The same cord twice, and an empty list, free it once and nothing.
    t_object *ac = jpatcher_get_firstline(patcher());
    // The first mention frees the cord, so the second must not be followed to the freed object.
    send_list("removelines", {obj(ac), obj(ac)});
    EXPECT_EQ(count_cords(patcher()), 0);
    send_list("removelines", {});
}

TEST_F(controller_cords_test, completeconnection_finishes_a_pending_cord_and_refuses_bad_arguments)
{
    t_jbox *a = fixture->make_at("edbox", 10, 10), *b = fixture->make_at("edbox", 10, 100);
    // A cord made from a patcher, a source box and an outlet number has no far end yet, which
    // leaves it pending.
    t_atom av[3] = {obj(patcher()), obj(&a->b_ob)};
    atom_setlong(av + 2, 0);
    auto *pending = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatchline"), 3, av));
    ASSERT_NE(pending, nullptr);
    t_atom zero;
    atom_setlong(&zero, 0);
    // First the inlet number is missing, then a number stands where the box should be. Both answer
    // -1 and leave the cord pending, so the proper call can still finish it.
    EXPECT_EQ(send_list("completeconnection", {obj(pending), obj(&b->b_ob)}), reinterpret_cast<void *>(-1));
    EXPECT_EQ(send_list("completeconnection", {obj(pending), zero, zero}), reinterpret_cast<void *>(-1));
    EXPECT_EQ(object_attr_getlong(pending, gensym("pending")), 1);
    EXPECT_EQ(send_list("completeconnection", {obj(pending), obj(&b->b_ob), zero}), nullptr);
    EXPECT_EQ(object_attr_getlong(pending, gensym("pending")), 0);
    EXPECT_EQ(count_cords(patcher()), 1);
}

}
