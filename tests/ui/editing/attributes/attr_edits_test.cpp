// Attribute edits through the controller: recording, the selection on undo
// and redo, the menu forms, grid snapping, parameter and global attributes,
// the defaults reset and the file pastes.
#include "../editing_fixture.h"

#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/param_fakes.h"
#include "support/search_path.h"
#include "support/style_boxes.h"
#include "patcher/styles/style_inheritab.h"
#include "patcher/documents/jpatcher_file.h"
#include "ui/editing/editing_view_services.h"
#include "ui/editing/undo_records.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/dictionary_text.h"
#include "zov/parameter.h"
#include "zov/sysmem.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace zov_test;

// Interns the name, so that symbols can be compared by pointer.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The message's own answer (a typed call would not hand it back).
long send(t_object *c, const char *msg, std::vector<t_atom> av)
{
    using message_fn = void *(*)(t_object *, t_symbol *, long, t_atom *);
    method m = zgetfn(c, gensym(msg));
    // -2 keeps an unknown message apart from the -1 that the handlers answer for refused
    // arguments.
    if (!m)
        return -2;
    // The handler's result comes back as a pointer and is narrowed through t_ptr_int, so a -1
    // arrives as -1.
    return static_cast<long>(
        reinterpret_cast<t_ptr_int>(fn_cast<message_fn>(m)(c, gensym(msg), static_cast<long>(av.size()), av.data())));
}

std::string text_of(long ac, t_atom *av)
{
    long size = 0;
    char *text = nullptr;
    // Size 0 and a null pointer leave the allocation to atom_gettext; the buffer is freed once its
    // text is copied.
    atom_gettext(ac, av, &size, &text, 0);
    std::string s = text ? text : "";
    sysmem_freeptr(text);
    return s;
}

// The view services are plain functions with no room for a test object, so they reach the running
// test's list through this pointer.
std::vector<std::string> *s_selected = nullptr;

void record_boxes(t_object *, long count, t_atom *)
{
    // One entry per selected object, so the list's length also tells how many were passed.
    for (long i = 0; i < count; ++i)
        s_selected->push_back("box");
}

void record_lines(t_object *, long count, t_atom *)
{
    for (long i = 0; i < count; ++i)
        s_selected->push_back("cord");
}

// Replaces the view's two selection services with recorders, so that tests can see what undo and
// redo select without a real view selection. It also gives short ways to read the undo stack.
class attr_edits_test : public editing_test {
protected:
    void SetUp() override
    {
        editing_test::SetUp();
        s_selected = &selected;
        // Zero-initialised, so the services that are not set here are null.
        zov_editing::editing_view_services services{};
        services.patcherview_addboxestoselection = record_boxes;
        services.patcherview_addlinestoselection = record_lines;
        zov_editing::editing_view_services_set(&services);
    }
    void TearDown() override
    {
        // The recorders dereference s_selected, so they are withdrawn before the pointer is
        // cleared.
        zov_editing::editing_view_services_set(nullptr);
        s_selected = nullptr;
        editing_test::TearDown();
    }
    // The newest command sits at the front of the stack. The result is null when nothing has been
    // recorded.
    t_undoable_command *top() const
    {
        auto *stack = jpatchercontroller_getundomanager(controller())->undostack;
        return stack->empty() ? nullptr : stack->front();
    }
    size_t depth() const { return jpatchercontroller_getundomanager(controller())->undostack->size(); }
    static long hidden(t_object *b) { return static_cast<long>(object_attr_getlong(b, sym("hidden"))); }
    static std::string words(t_invocation *i)
    {
        // The atoms are read in place and not freed here; they stay with the invocation.
        t_atom *av = nullptr;
        const long ac = invocation_getatoms(i, &av);
        // The last atom is the box's moniker: left out.
        return std::string(invocation_getmessage(i)->s_name) + " " + text_of(ac - 1, av);
    }

    std::vector<std::string> selected;
};

// The message carries the attribute's name, the inheritance mode, a value count, that many values
// and then the boxes. Each row breaks one part of that layout.
TEST_F(attr_edits_test, malformed_setattr_is_refused_and_changes_nothing)
{
    t_object *b = box_at(0, 0);
    struct row {
        const char *why;
        std::vector<t_atom> av;
    };
    const row rows[] = {
        {"three atoms", {S("hidden"), L(-1), L(0)}},
        {"negative count", {S("hidden"), L(-1), L(-1), L(1), O(b)}},
        {"no box reference", {S("hidden"), L(-1), L(1), L(1)}},
        {"no name", {L(5), L(-1), L(1), L(1), O(b)}},
    };
    for (const row &r : rows) {
        EXPECT_EQ(send(controller(), "setattr", r.av), -1) << r.why;
        EXPECT_EQ(hidden(b), 0) << r.why;
        EXPECT_EQ(depth(), 0u) << r.why;
    }
}

TEST_F(attr_edits_test, repeated_changes_in_one_transaction_keep_the_first_old_and_the_last_new_value)
{
    t_object *b = box_at(0, 0);
    // Gives this one box an attribute of four atoms, so the test does not depend on what its class
    // declares.
    object_addattr_parse(b, "tint", _sym_atom, 0, "0. 0. 0. 1.");
    t_atom ref = O(b);
    jpatchercontroller_begintransaction(controller(), "drag");
    // Three edits of the same attribute on the same box fall into one command with a single
    // invocation each way: undo keeps the value from before 0.1, redo keeps 0.3.
    for (double v : {0.1, 0.2, 0.3}) {
        t_atom rgba[4] = {F(v), F(0), F(0), F(1)};
        jpatchercontroller_setattr(controller(), 1, &ref, sym("tint"), -1, 4, rgba);
    }
    jpatchercontroller_endtransaction(controller());
    ASSERT_EQ(depth(), 1u);
    t_invocation_list *undo = undoable_command_undolist(top()), *redo = undoable_command_dolist(top());
    ASSERT_EQ(invocation_list_getsize(undo), 1);
    ASSERT_EQ(invocation_list_getsize(redo), 1);
    // After the name come the mode -1, the value count 4 and the four values.
    EXPECT_EQ(words(invocation_list_getindex(redo, 0)), "setattr tint -1 4 0.3 0. 0. 1.");
    jpatchercontroller_undo(controller());
    t_atom *av = nullptr;
    long ac = 0;
    object_attr_getvalueof(b, sym("tint"), &ac, &av);
    EXPECT_EQ(text_of(ac, av), "0. 0. 0. 1.");
    // The call was given a null pointer and allocated the atoms, so they are freed here.
    sysmem_freeptr(av);
}

TEST_F(attr_edits_test, the_inheritance_mode_marks_a_style_attribute_and_undo_brings_its_mark_back)
{
    styled_box_class("attreditstylebox");
    t_object *b = &fixture->make_at("attreditstylebox", 0, 0)->b_ob;
    t_symbol *bg = sym("bgcolor");
    struct row {
        long mode;
        long inherited;
    };
    // Mode 1 sets the inherited mark and mode 0 clears it. The values are the same in each row, so
    // the mark is what differs between the later edits.
    const row rows[] = {{1, 1}, {0, 0}, {1, 1}};
    for (const row &r : rows) {
        t_atom rgba[4] = {F(0.2), F(0.3), F(0.4), F(1)};
        t_atom ref = O(b);
        jpatchercontroller_setattr(controller(), 1, &ref, bg, r.mode, 4, rgba);
        EXPECT_EQ(object_attr_getinherited(b, bg), r.inherited) << r.mode;
    }
    // Each edit recorded the mark before it: undo puts it back.
    jpatchercontroller_undo(controller());
    // The marks went 1, 0, 1. Undoing the third edit shows the second one's 0, and undoing the
    // second shows the first one's 1.
    EXPECT_EQ(object_attr_getinherited(b, bg), 0);
    jpatchercontroller_undo(controller());
    EXPECT_EQ(object_attr_getinherited(b, bg), 1);
}

TEST_F(attr_edits_test, the_menu_forms_set_their_flag_and_undo_selects_what_it_changed)
{
    t_object *a = box_at(0, 0), *b = box_at(0, 40), *c = box_at(0, 80);
    jpatchercontroller_setpatcherview(controller(), &view->ob);
    struct row {
        const char *message;
        const char *attr;
        long value;
    };
    // The rows come in pairs, the second undoing the first: "hide" leaves hidden at 1, so "show"
    // has something to change.
    const row rows[] = {{"hide", "hidden", 1},           {"show", "hidden", 0},
                        {"ignoreclick", "ignoreclick", 1}, {"respondtoclick", "ignoreclick", 0},
                        {"addtopresentation", "presentation", 1}, {"removefrompresentation", "presentation", 0}};
    for (const row &r : rows) {
        selected.clear();
        EXPECT_EQ(send(controller(), r.message, {O(a), O(b), O(c)}), 0) << r.message;
        for (t_object *box : {a, b, c})
            EXPECT_EQ(object_attr_getlong(box, sym(r.attr)), r.value) << r.message;
        // A fresh edit leaves the selection alone.
        EXPECT_TRUE(selected.empty()) << r.message;
    }
    // The last row on this attribute was "show", so this edit changes all three boxes again and
    // its command is the one on top.
    send(controller(), "hide", {O(a), O(b), O(c)});
    // One invocation per box, each naming its box by a moniker.
    t_invocation_list *undo = undoable_command_undolist(top());
    ASSERT_EQ(invocation_list_getsize(undo), 3);
    for (long i = 0; i < 3; ++i) {
        t_atom *av = nullptr;
        const long ac = invocation_getatoms(invocation_list_getindex(undo, i), &av);
        // Five atoms: the attribute's name, the mode, the count 1, the value and the moniker,
        // which is a dictionary and not the box itself.
        EXPECT_EQ(ac, 5);
        EXPECT_EQ(object_classname(atom_getobj(av + ac - 1)), sym("dictionary"));
    }
    selected.clear();
    jpatchercontroller_undo(controller());
    EXPECT_EQ(hidden(a), 0);
    EXPECT_EQ(selected, (std::vector<std::string>{"box", "box", "box"}));
    jpatchercontroller_setpatcherview(controller(), nullptr);
}

TEST_F(attr_edits_test, replaying_the_log_leaves_the_selection_alone)
{
    t_object *a = box_at(0, 0);
    jpatchercontroller_setpatcherview(controller(), &view->ob);
    send(controller(), "hide", {O(a)});
    t_undomanager *m = jpatchercontroller_getundomanager(controller());
    // While the flag is set, undo still puts hidden back to 0 but reports no box. The redo after
    // it is cleared reports one, so the flag alone accounts for the silence.
    m->replaying = 1;
    jpatchercontroller_undo(controller());
    m->replaying = 0;
    EXPECT_EQ(hidden(a), 0);
    EXPECT_TRUE(selected.empty());
    jpatchercontroller_redo(controller());
    EXPECT_EQ(hidden(a), 1);
    EXPECT_EQ(selected, std::vector<std::string>{"box"});
    jpatchercontroller_setpatcherview(controller(), nullptr);
}

TEST_F(attr_edits_test, a_cord_changed_by_undo_is_selected_as_a_cord)
{
    t_jbox *src = fixture->make_at("edbox", 0, 0), *dst = fixture->make_at("edbox", 0, 100);
    t_object *cord = fixture->cord(src, dst);
    jpatchercontroller_setpatcherview(controller(), &view->ob);
    t_atom ref = O(cord);
    t_atom v = L(1);
    // A cord goes through the same call as a box. The difference shows on undo, which has to use
    // the service for lines and not the one for boxes.
    jpatchercontroller_setattr(controller(), 1, &ref, sym("hidden"), -1, 1, &v);
    jpatchercontroller_undo(controller());
    EXPECT_EQ(selected, std::vector<std::string>{"cord"});
    jpatchercontroller_setpatcherview(controller(), nullptr);
}

TEST_F(attr_edits_test, removing_from_presentation_undoes_back_to_the_presentation_rectangle)
{
    t_object *b = box_at(0, 0);
    send(controller(), "addtopresentation", {O(b)});
    // Set directly and after the box joined the presentation, so this rectangle can come back only
    // if the removal itself recorded it.
    const t_rect pr{100, 120, 60, 30};
    jbox_set_rect_for_sym(b, sym("presentation_rect"), &pr);
    send(controller(), "removefrompresentation", {O(b)});
    t_invocation_list *undo = undoable_command_undolist(top());
    ASSERT_EQ(invocation_list_getsize(undo), 2);
    // Undo runs newest first: membership back, then the rectangle.
    EXPECT_EQ(invocation_getmessage(invocation_list_getindex(undo, 0)), sym("setattr"));
    // rfind from position 0 tests for a prefix, which leaves the recorded numbers out of the
    // comparison.
    EXPECT_EQ(words(invocation_list_getindex(undo, 1)).rfind("setboxrect presentation_rect 1", 0), 0u);
    // Moves the rectangle away first. Without this the check below would pass even if undo
    // restored membership alone.
    const t_rect moved{0, 0, 10, 10};
    jbox_set_rect_for_sym(b, sym("presentation_rect"), &moved);
    jpatchercontroller_undo(controller());
    t_rect now{};
    jbox_get_rect_for_sym(b, sym("presentation_rect"), &now);
    EXPECT_EQ(now, pr);
    EXPECT_EQ(object_attr_getlong(b, sym("presentation")), 1);
}

// The arguments are the rectangle's name, the grid's width and height, a flag for snapping the
// size as well, and the boxes.
TEST_F(attr_edits_test, applygrid_snaps_halves_away_from_zero_and_is_one_step)
{
    struct row {
        t_rect from;
        long size;
        t_rect to;
    };
    // On a grid of 15, 22.5 is 1.5 cells and goes to 30, while -7.5 is -0.5 cells and goes to -15.
    // A height of 22.4 is just under 1.5 cells and goes down to 15. With the flag at 0 the size
    // stays 52 by 20.
    const row rows[] = {
        {{22.5, 7, 52, 20}, 0, {30, 0, 52, 20}},
        {{22.5, 7, 52, 20}, 1, {30, 0, 45, 15}},
        {{-22.5, -7.5, 50, 22.4}, 1, {-30, -15, 45, 15}},
    };
    for (const row &r : rows) {
        t_object *b = box_at(0, 0);
        jbox_set_rect_for_sym(b, sym("patching_rect"), &r.from);
        const size_t before = depth();
        EXPECT_EQ(send(controller(), "applygrid", {S("patching_rect"), F(15), F(15), L(r.size), O(b)}), 0);
        EXPECT_EQ(rect_of(b), r.to);
        // Position and size are changed by one command, so a single undo brings back the whole
        // rectangle.
        EXPECT_EQ(depth(), before + 1);
        jpatchercontroller_undo(controller());
        EXPECT_EQ(rect_of(b), r.from);
    }
}

TEST_F(attr_edits_test, applygrid_does_nothing_while_undoing)
{
    t_object *b = box_at(22.5, 7);
    t_undomanager *m = jpatchercontroller_getundomanager(controller());
    // Raised by hand to put the controller in the state it has during an undo, and lowered again
    // so that the count balances.
    ++m->undoing;
    send(controller(), "applygrid", {S("patching_rect"), F(15), F(15), L(1), O(b)});
    --m->undoing;
    // 50 by 20 is the size box_at gives, so neither position nor size was snapped.
    EXPECT_EQ(rect_of(b), (t_rect{22.5, 7, 50, 20}));
}

TEST_F(attr_edits_test, a_renamed_parameter_undoes_by_its_new_name_and_redoes_by_the_old)
{
    param_test_box_init();
    param_test_box *p = param_owner(patcher());
    // Named directly on the record, so the rename below is the first command and the one on top.
    object_attr_setsym(param_record(p), sym("parameter_longname"), sym("gain"));
    t_atom name = S("cutoff");
    EXPECT_EQ(jpatchercontroller_setparameterattr(controller(), sym("gain"), sym("parameter_longname"), 1, &name), 0);
    EXPECT_EQ(object_attr_getsym(param_record(p), sym("parameter_longname")), sym("cutoff"));
    // The parameter invocation ends with its value, not a moniker.
    EXPECT_EQ(words(invocation_list_getindex(undoable_command_undolist(top()), 0)),
              "setparameterattr cutoff parameter_longname 1");
    // Undo has to look the parameter up as cutoff, the name it holds by now, and set it to gain.
    // Redo then has to find it as gain.
    jpatchercontroller_undo(controller());
    EXPECT_EQ(object_attr_getsym(param_record(p), sym("parameter_longname")), sym("gain"));
    jpatchercontroller_redo(controller());
    EXPECT_EQ(object_attr_getsym(param_record(p), sym("parameter_longname")), sym("cutoff"));
    // No parameter of that name.
    EXPECT_EQ(jpatchercontroller_setparameterattr(controller(), sym("nothing"), sym("parameter_longname"), 1, &name),
              -1);
}

TEST_F(attr_edits_test, setglobalattr_sets_the_bound_object_and_leaves_no_undo_step)
{
    t_object *target = box_at(0, 0);
    // The message finds its target through the object bound to the symbol, so the binding must be
    // in place before it is sent.
    sym("attredit_global")->s_thing = target;
    // The atoms are the global name, the attribute, the value count and the value. Unlike setattr
    // there is no inheritance mode.
    EXPECT_EQ(send(controller(), "setglobalattr", {S("attredit_global"), S("hidden"), L(1), L(1)}), 0);
    EXPECT_EQ(hidden(target), 1);
    EXPECT_EQ(depth(), 0u);
    // Unbound so that the row for a missing object has none to find, and so that the symbol does
    // not keep pointing at the box after the test.
    sym("attredit_global")->s_thing = nullptr;
    struct row {
        const char *why;
        std::vector<t_atom> av;
    };
    const row bad[] = {{"two atoms", {S("attredit_global"), S("hidden")}},
                       {"nothing bound", {S("attredit_global"), S("hidden"), L(1), L(0)}},
                       {"empty name", {S(""), S("hidden"), L(1), L(0)}},
                       {"negative count", {S("attredit_global"), S("hidden"), L(-1)}}};
    for (const row &r : bad)
        EXPECT_EQ(send(controller(), "setglobalattr", r.av), -1) << r.why;
    // The rows that carry a value ask for 0, so a hidden still at 1 shows that they changed
    // nothing.
    EXPECT_EQ(hidden(target), 1);
}

TEST_F(attr_edits_test, setdefaults_puts_a_changed_attribute_back_to_its_default_as_one_step)
{
    t_object *b = box_at(0, 0);
    // The initial 0, the default 3 and the current 9 all differ, so the result shows that the
    // default was used and not the first value.
    object_addattr_parse(b, "level", _sym_long, 0, "0");
    object_attr_addattr_parse(b, sym("level"), "default", _sym_long, 0, "3");
    object_attr_setlong(b, sym("level"), 9);
    t_atom ref = O(b);
    object_method(controller(), sym("setdefaults"), reinterpret_cast<void *>(1), &ref, nullptr, nullptr, nullptr);
    EXPECT_EQ(object_attr_getlong(b, sym("level")), 3);
    // The direct setters above record nothing, which leaves the reset as the only step.
    EXPECT_EQ(depth(), 1u);
    jpatchercontroller_undo(controller());
    EXPECT_EQ(object_attr_getlong(b, sym("level")), 9);
}

TEST_F(attr_edits_test, frozen_comparevalue_needs_an_equal_frozen_value)
{
    t_object *b = box_at(0, 0);
    object_addattr_parse(b, "levels", _sym_atom, 0, "1 2");
    // An attribute that was not frozen compares false whatever its value.
    EXPECT_FALSE(frozen_comparevalue(b, sym("levels")));
    object_attr_freeze(b, sym("levels"), 1);
    EXPECT_TRUE(frozen_comparevalue(b, sym("levels")));
    // The frozen value is "1 2". This one differs in length, and the next has the same length but
    // another second atom.
    object_attr_setparse(b, sym("levels"), "1 2 3");
    EXPECT_FALSE(frozen_comparevalue(b, sym("levels")));
    object_attr_setparse(b, sym("levels"), "1 5");
    EXPECT_FALSE(frozen_comparevalue(b, sym("levels")));
}

TEST_F(attr_edits_test, dictionary_setattr_sends_each_entry_under_its_prefixed_name)
{
    t_object *b = box_at(0, 0);
    // The names are the prefix, an underscore and the dictionary's key: "fill" and "angle" give
    // fill_angle.
    object_addattr_parse(b, "fill_angle", _sym_float64, 0, "0.");
    object_addattr_parse(b, "fill_proportion", _sym_float64, 0, "0.");
    t_dictionary *d = dictionary_fromjson("{ \"angle\" : 90.0, \"proportion\" : 0.25 }");
    t_atom ref = O(b);
    EXPECT_EQ(jpatchercontroller_dictionary_setattr(controller(), sym("fill"), d, -1, 1, &ref), 0);
    // The dictionary stays the caller's after the call. It is freed before the checks, which read
    // the box's own attributes.
    object_free(d);
    EXPECT_EQ(object_attr_getfloat(b, sym("fill_angle")), 90.0);
    EXPECT_EQ(object_attr_getfloat(b, sym("fill_proportion")), 0.25);
}

TEST_F(attr_edits_test, the_waiting_edits_answer_minus_one)
{
    t_object *b = box_at(0, 0);
    EXPECT_EQ(jpatchercontroller_applychangesfromboxprototype(controller(), b, sym("any")), -1);
    EXPECT_EQ(jpatchercontroller_transformobject(controller(), b, sym("any")), -1);
    EXPECT_EQ(depth(), 0u);
}

// Adds a temporary folder, set as the sole search path, so that tests can paste files by bare
// name.
class file_paste_test : public attr_edits_test {
protected:
    void SetUp() override
    {
        attr_edits_test::SetUp();
        // The process number keeps test programs that run at the same time out of each other's
        // folders.
        folder = std::filesystem::temp_directory_path() / ("attredit_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        search_path_set({folder.string()});
    }
    void TearDown() override
    {
        // The search path is emptied before its folder goes. The error code form of remove_all
        // keeps a failed removal from throwing.
        search_path_set({});
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        attr_edits_test::TearDown();
    }
    void write(const std::string &name, const std::string &text) const
    {
        // The temporary stream is closed at the end of the statement, so the file is complete when
        // the next call reads it.
        std::ofstream(folder / name) << text;
    }
    std::filesystem::path folder;
};

const char *const kOneBox =
    "{ \"patcher\" : { \"boxes\" : [ { \"box\" : { \"zovclass\" : \"edbox\", \"id\" : \"obj-1\", "
    "\"patching_rect\" : [ 10.0, 20.0, 50.0, 20.0 ] } } ] } }";

TEST_F(file_paste_test, a_patcher_file_lands_relative_to_the_point_and_the_offsets_come_back)
{
    write("onebox.zovpat", kOneBox);
    jpatchercontroller_disableoffset(controller(), 0);
    EXPECT_EQ(jpatchercontroller_pastefileat(controller(), "onebox.zovpat", 100, 200), 0);
    t_object *b = jpatcher_get_firstobject(patcher());
    ASSERT_NE(b, nullptr);
    // The box's own corner (10, 20) is added to the paste point (100, 200).
    EXPECT_EQ(rect_of(b).x, 110);
    EXPECT_EQ(rect_of(b).y, 220);
    // The call answers the setting it replaces. It was 0 before the paste, so 0 here means the
    // paste put it back.
    EXPECT_EQ(jpatchercontroller_disableoffset(controller(), 0), 0);
    EXPECT_EQ(depth(), 1u);
}

TEST_F(file_paste_test, a_file_that_cannot_be_found_pastes_nothing_and_posts_nothing)
{
    console_capture console;
    EXPECT_EQ(jpatchercontroller_pastefileat(controller(), "missing.json", 0, 0), 0);
    // A name of 3000 characters must end as quietly as a short one that does not exist.
    const std::string longname(3000, 'a');
    EXPECT_EQ(jpatchercontroller_pastefileat(controller(), longname.c_str(), 0, 0), 0);
    EXPECT_EQ(jpatcher_get_firstobject(patcher()), nullptr);
    EXPECT_EQ(console.size(), 0u);
    EXPECT_EQ(depth(), 0u);
}

TEST_F(file_paste_test, revert_of_a_deleted_file_posts_and_leaves_the_patcher)
{
    write("gone.zovpat", kOneBox);
    t_object *b = box_at(0, 0);
    short path = 0;
    char name[MAX_PATH_CHARS];
    path_frompathname(folder.string().c_str(), &path, name);
    // The patcher must know its file and folder, or revert would have nothing to look for. The
    // file is removed after that.
    jpatcher_filename(patcher(), sym("gone.zovpat"), path);
    std::filesystem::remove(folder / "gone.zovpat");
    // Opened after the set-up, so the one expected line is all that revert posts.
    console_capture console;
    object_method(controller(), sym("reverttosaved"), nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"revert: gone.zovpat is no longer present"});
    // Compares the pointer: it is the same box, not one made again from a file.
    EXPECT_EQ(jpatcher_get_firstobject(patcher()), b);
    EXPECT_EQ(depth(), 0u);
}

}
