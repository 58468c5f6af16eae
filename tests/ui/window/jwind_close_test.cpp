/*
 * Drives windows through closing and through the older messages that set them up, using test views
 * that log what their window asks of them. A close asks the owner first, then the user if the
 * document is dirty, and only then frees the window, so the order of the log is as much under test
 * as the result. Questions are answered from a prepared list instead of a dialog. The later tests
 * cover closing all windows, quitting, untitled names, placement on the main display and saving a
 * window as messages.
 */
#include "ui/window/window_fixture.h"
#include "ui/window/zov_top_level_window.h"

#include "app/object/zov_quit.h"

#include "app/interface/jmenu_records.h"
#include "support/console_capture.h"
#include "support/interface_colours.h"
#include "support/shell_recorder.h"
#include "zov/msg_stack.h"
#include "zov/binbuf.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

namespace {

using zov_test::t_testview;
using zov_test::window_test;
using strings = std::vector<std::string>;

class closing : public window_test {
protected:
    // Gives 0 when the close went through and -1 when it was refused. A held window also gives 0
    // though it still exists, so the tests look at the view's wind as well. The view must have a
    // window when this is called.
    long close(t_testview *v) { return jwind_close(wind_of(v)); }
};

// forbidclose comes first, and a refusal there skips okclose. The owner's answer to okclose then
// settles the matter: 4 cancels, 3 closes and leaves the document dirty, 2 closes and clears the
// dirty mark. Both kinds of refusal end with close_canceled, so the owner can undo what it
// prepared.
TEST_F(closing, the_owner_decides_before_any_question)
{
    struct close_case {
        const char *name;
        bool asking;
        char dirty;
        long forbid;
        short okclose;
        long result;
        strings log;
        bool closed;
        char dirty_after;
    };
    const close_case cases[] = {
        {"clean", false, 0, 0, 0, 0, {"forbidclose", "close"}, true, 0},
        {"forbidden", false, 0, 1, 0, -1, {"forbidclose", "close_canceled"}, false, 0},
        {"owner cancels", true, 1, 0, 4, -1,
         {"forbidclose", "okclose Save changes to doc.zovpat before closing?", "close_canceled"}, false, 1},
        {"owner closes and keeps dirty", true, 1, 0, 3,
         0, {"forbidclose", "okclose Save changes to doc.zovpat before closing?", "close"}, true, 1},
        {"owner closes clean", true, 1, 0, 2,
         0, {"forbidclose", "okclose Save changes to doc.zovpat before closing?", "close"}, true, 0},
    };
    for (const auto &c : cases) {
        log.clear();
        auto *v = make_view(c.asking);
        v->dirty = c.dirty;
        v->forbid = c.forbid;
        v->okclose_answer = c.okclose;
        v->filename = gensym("doc.zovpat");
        EXPECT_EQ(close(v), c.result) << c.name;
        EXPECT_EQ(log, c.log) << c.name;
        EXPECT_EQ(v->wind == nullptr, c.closed) << c.name;
        EXPECT_EQ(v->dirty, c.dirty_after) << c.name;
        // An owner that answers okclose replaces the standard question, so the user must not be
        // asked a second time.
        EXPECT_TRUE(questions.prompts.empty()) << c.name;
    }
}

TEST_F(closing, a_held_window_is_only_hidden)
{
    auto *v = make_view();
    object_method(v->wind, gensym("vis"));
    object_method(v->wind, gensym("retain"));
    object_method(v->wind, gensym("retain"));
    EXPECT_EQ(close(v), 0);
    ASSERT_NE(v->wind, nullptr);
    EXPECT_FALSE(wind_of(v)->component->isVisible());
    // Hiding is not a close: the owner gets neither forbidclose nor close.
    EXPECT_EQ(log, strings{});
    // The owner may override the holders.
    v->refcountoverride = 1;
    EXPECT_EQ(close(v), 0);
    EXPECT_EQ(v->wind, nullptr);
}

// Answer 1 saves, 2 discards the changes and 3 cancels. Discarding also clears the dirty mark,
// while the two outcomes that keep the window leave it set.
TEST_F(closing, the_save_question_decides_for_a_dirty_document)
{
    struct question_case {
        const char *name;
        long answer;
        long result;
        bool closed;
        char dirty_after;
        const char *last;
    };
    // Saving a document without a file asks for one; the dialog is
    // cancelled here, and a failed save ends the close without telling.
    const question_case cases[] = {
        {"cancel", 3, -1, false, 1, "close_canceled"},
        {"don't save", 2, 0, true, 0, "close"},
        {"save, no file chosen", 1, -1, false, 1, "forbidclose"},
    };
    for (const auto &c : cases) {
        log.clear();
        questions.prompts.clear();
        questions.answers = {c.answer};
        auto *v = make_view();
        v->dirty = 1;
        v->title = gensym("My Patch");
        EXPECT_EQ(close(v), c.result) << c.name;
        EXPECT_EQ(questions.prompts, strings{"Save changes to My Patch before closing?"}) << c.name;
        EXPECT_EQ(v->wind == nullptr, c.closed) << c.name;
        EXPECT_EQ(v->dirty, c.dirty_after) << c.name;
        EXPECT_EQ(log.back(), c.last) << c.name;
    }
}

// The file name wins over the name, and the name over the title: with all three set the question
// shows "a.zovpat", not "b" or "c".
TEST_F(closing, the_document_name_is_the_first_of_the_owners_names)
{
    struct {
        const char *filename;
        const char *name;
        const char *title;
        const char *shown;
    } const cases[] = {
        {"a.zovpat", "b", "c", "a.zovpat"},
        {"", "b", "c", "b"},
        {"", "", "c", "c"},
    };
    for (const auto &c : cases) {
        questions.prompts.clear();
        // Cancelling keeps the case to the wording of the question, since nothing is saved and no
        // window closes.
        questions.answers = {3};
        auto *v = make_view();
        v->dirty = 1;
        v->filename = gensym(c.filename);
        v->name = gensym(c.name);
        v->title = gensym(c.title);
        close(v);
        EXPECT_EQ(questions.prompts, strings{std::string("Save changes to ") + c.shown + " before closing?"});
    }
}

TEST_F(closing, the_prompt_goes_through_the_translation_table)
{
    hashtab *table = hashtab_new(0);
    // The key is the whole sentence with its %s. The document's name is filled in after the
    // lookup, so a translation can put it anywhere in the sentence.
    hashtab_storeflags(table, gensym("Save changes to %s before closing?"),
                       gensym("Änderungen an %s sichern?"), CONTAINER_FLAG_REF);
    translation_core_map(table);
    questions.answers = {3};
    auto *v = make_view();
    v->dirty = 1;
    v->title = gensym("X");
    close(v);
    // The table is taken out of use before it is freed, otherwise later lookups would go through a
    // dangling pointer.
    translation_core_map(nullptr);
    object_free(table);
    EXPECT_EQ(questions.prompts, strings{"Änderungen an X sichern?"});
}

TEST_F(closing, a_window_freed_during_the_question_ends_the_close)
{
    // The dialog runs the event loop; here the window goes meanwhile.
    struct freeing final : zov_test::wind_table {
        t_testview *view = nullptr;
        short wind_advise_explain(t_object *, const char *, const char *, const char *, const char *,
                                  const char *) override
        {
            t_object *w = view->wind;
            // Cleared before the free so that the view never points at a dead window.
            view->wind = nullptr;
            object_free(w);
            // The answer for discarding, which would normally let the close go on. The close must
            // notice that its window is gone and return -1 without touching it or sending close to
            // the owner.
            return 2;
        }
    } table;
    auto *v = make_view();
    v->dirty = 1;
    table.view = v;
    set_wind_interface(&table);
    EXPECT_EQ(close(v), -1);
    EXPECT_EQ(log, strings{"forbidclose"});
}

TEST_F(closing, closeall_closes_windows_with_a_close_button_first)
{
    auto *plain = make_view();
    auto *closable = make_view();
    object_attr_setlong(plain->wind, gensym("hasclose"), 0);
    plain->title = gensym("plain");
    closable->title = gensym("closable");
    strings order;
    // Both views write to one list, which makes the order across the two windows visible.
    plain->log = closable->log = &order;
    order.clear();
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(closable->wind, gensym("closeall"))), 0);
    EXPECT_EQ(plain->wind, nullptr);
    EXPECT_EQ(closable->wind, nullptr);
    // Two clean windows log forbidclose and close each, which makes four entries, the last being
    // the close of the second window.
    ASSERT_EQ(order.size(), 4u);
    // The second pass closes the window without a close button.
    EXPECT_EQ(order[3], "close");

    auto *refusing = make_view();
    refusing->forbid = 1;
    // One refusal is enough to turn the result into -1. The method's result comes back as a
    // pointer, hence the cast to an integer.
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(refusing->wind, gensym("closeall"))), -1);
    EXPECT_NE(refusing->wind, nullptr);
}

TEST_F(closing, a_quit_asks_every_window_through_the_class_and_stops_at_a_refusal)
{
    zov_test::shell_recorder shell;
    auto *kept = make_view();
    auto *other = make_view();
    kept->forbid = 1;
    wind_quit();
    // Only the refusing window is checked here. The other may or may not have been asked before
    // the refusal, depending on the order in which the windows are visited.
    EXPECT_NE(kept->wind, nullptr);
    EXPECT_TRUE(shell.quits().empty());
    EXPECT_EQ(g_zov_quit, 0);

    // Nothing refuses any more: every window closes, then the shell is told.
    kept->forbid = 0;
    wind_quit();
    EXPECT_EQ(kept->wind, nullptr);
    EXPECT_EQ(other->wind, nullptr);
    EXPECT_EQ(shell.quits(), std::vector<t_atom_long>{1});
    // The quit state is global and would otherwise still be set for the tests that follow.
    wind_quit_reset();
}

void send_window(t_object *wind, std::initializer_list<t_atom> atoms)
{
    // Copied because the elements of an initializer list are const, while the typed call takes a
    // pointer to atoms it could change. An empty list sends the message with no arguments.
    std::vector<t_atom> av(atoms);
    object_method_typed(wind, gensym("window"), static_cast<long>(av.size()), av.data(), nullptr);
}

t_atom sym_atom(const char *s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

t_atom long_atom(long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

// Flags and the rectangle are only stored on the window until exec applies them together.
// Collecting stops at the first argument that is not a symbol: after "flags", the words grow and
// nofloat are kept, and the title behind the 3 is not, which leaves two.
TEST_F(closing, legacy_window_messages_collect_until_exec)
{
    auto *v = make_view();
    send_window(v->wind, {sym_atom("flags"), sym_atom("grow"), sym_atom("nofloat"), long_atom(3), sym_atom("title")});
    EXPECT_EQ(wind_of(v)->pendingflagcount, 2);
    EXPECT_EQ(wind_of(v)->pendingflags[1], gensym("nofloat"));

    // A flag may also come as a message of its own. Two are pending already, so 21 more would make
    // 23, but the store holds 20 and drops the rest.
    for (int i = 0; i < 21; ++i)
        send_window(v->wind, {sym_atom("title")});
    EXPECT_EQ(wind_of(v)->pendingflagcount, 20);

    // The four numbers are left, top, right and bottom, while the owner receives a position and a
    // size: 110 - 10 gives the width 100 and 220 - 20 the height 200.
    send_window(v->wind, {sym_atom("size"), long_atom(10), long_atom(20), long_atom(110), long_atom(220)});
    send_window(v->wind, {sym_atom("size"), long_atom(1), long_atom(2)}); // ignored
    send_window(v->wind, {sym_atom("exec")});
    EXPECT_EQ(v->inhibit, 1);
    ASSERT_EQ(v->rectcount, 4);
    EXPECT_EQ(v->rect[0], 10);
    EXPECT_EQ(v->rect[1], 20);
    EXPECT_EQ(v->rect[2], 100);
    EXPECT_EQ(v->rect[3], 200);
    // exec empties the store, so the flags of the next round are not mixed with those already
    // applied.
    EXPECT_EQ(wind_of(v)->pendingflagcount, 0);
    EXPECT_EQ(wind_of(v)->pendingrectkind, 0);

    send_window(v->wind, {sym_atom("flags"), sym_atom("nogrow"), sym_atom("float"), sym_atom("noclose")});
    send_window(v->wind, {sym_atom("notitle")});
    send_window(v->wind, {sym_atom("exec")});
    const std::pair<const char *, long> after[] = {
        {"hasgrow", 0}, {"floating", 1}, {"hasclose", 0}, {"hastitlebar", 0}};
    for (const auto &[name, value] : after)
        EXPECT_EQ(attr(v, name), value) << name;
}

// Ctrl+W runs the menu's close command, which brings its item's number.
TEST_F(closing, the_close_command_closes_without_a_word)
{
    ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json", zov_test::folder_id(zov_test::shipped_interfaces_folder())),
              ERR_NONE);
    t_jcommand *command = jcommand_lookup(gensym("close"));
    ASSERT_NE(command, nullptr);
    auto *v = make_view();
    zov_test::console_capture console;
    // Passes the command's number along as the menu does. The close has to accept that extra
    // argument silently, which the empty console checks.
    EXPECT_EQ(jmenu_command_process(command, command->cmdid, v->wind), ERR_NONE);
    EXPECT_EQ(v->wind, nullptr) << "closed";
    EXPECT_EQ(console.texts(), strings{});
}

TEST_F(closing, legacy_window_messages_with_bad_arguments_are_errors)
{
    auto *v = make_view();
    zov_test::console_capture console;
    send_window(v->wind, {});
    send_window(v->wind, {long_atom(4)});
    send_window(v->wind, {sym_atom("nosuchword")});
    EXPECT_EQ(console.texts(), (strings{"patcher: window: bad arguments", "patcher: window: bad arguments"}));
}

// The counter only moves forward. Marking 5 as used makes the next name Untitled6, and marking the
// lower 3 afterwards changes nothing, so Untitled7 follows.
TEST_F(closing, untitled_names_count_from_one_and_skip_numbers_in_use)
{
    EXPECT_EQ(jwind_getuntitledprefix(), gensym("Untitled"));
    EXPECT_EQ(jwind_nextuntitled(), gensym("Untitled1"));
    EXPECT_EQ(jwind_nextuntitled(), gensym("Untitled2"));
    jwind_setuntitlednum_inuse(5);
    EXPECT_EQ(jwind_nextuntitled(), gensym("Untitled6"));
    jwind_setuntitlednum_inuse(3);
    EXPECT_EQ(jwind_nextuntitled(), gensym("Untitled7"));
}

// A component whose title bar is on the display stays put. The one at 50 below the top would have
// its title bar start at 50 - 75 = -25, above the edge, so it is moved to the default offset of
// 100, 100.
TEST_F(closing, moves_onto_the_main_display_cascade)
{
    const auto *main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(main, nullptr);
    const auto area = main->userArea;
    juce::Component inside, high, far;
    inside.setBounds(area.getX() + 200, area.getY() + 200, 100, 100);
    high.setBounds(area.getX() + 200, area.getY() + 50, 100, 100);
    far.setBounds(area.getRight() + 500, area.getY() + 300, 100, 100);
    jwind_movecomponenttomainscreen(&inside, nullptr, nullptr);
    EXPECT_EQ(inside.getPosition(), juce::Point<int>(area.getX() + 200, area.getY() + 200));
    // Without a native window the title bar counts as 75 high.
    jwind_movecomponenttomainscreen(&high, nullptr, nullptr);
    EXPECT_EQ(high.getPosition(), juce::Point<int>(area.getX() + 100, area.getY() + 100));
    // Offsets passed in are used for the placement and then advanced by 75 each, from 100, 130 to
    // 175, 205, so that the next component moved with them lands beside this one instead of on
    // top.
    long dx = 100, dy = 130;
    jwind_movecomponenttomainscreen(&far, &dx, &dy);
    EXPECT_EQ(far.getPosition(), juce::Point<int>(area.getX() + 100, area.getY() + 130));
    EXPECT_EQ(dx, 175);
    EXPECT_EQ(dy, 205);
}

TEST_F(closing, savewindow_describes_the_window_in_legacy_messages)
{
    auto *v = make_view();
    // A floating window is saved with the word float, so the expected flags below depend on this
    // line.
    object_attr_setlong(v->wind, gensym("floating"), 1);
    t_binbuf *b = binbuf_new();
    object_method(v->wind, gensym("savewindow"), b, gensym("#Q"));
    t_handle text = sysmem_newhandle(0);
    long size = 0;
    binbuf_totext(b, text, &size);
    // The text is copied out with its explicit size before the handle is freed, since the string
    // must outlive it.
    const std::string out(*text, static_cast<size_t>(size));
    sysmem_freehandle(text);
    freeobject(reinterpret_cast<t_object *>(b));
    // The closing semicolon is part of the search, so a flag added at the end of the list would be
    // noticed too.
    EXPECT_NE(out.find("#Q window flags grow close zoom float menu minimize;"), std::string::npos) << out;
    EXPECT_NE(out.find("#Q window constrain 50 50 32768 32768;"), std::string::npos) << out;
    EXPECT_NE(out.find("#Q window title;"), std::string::npos) << out;
    EXPECT_NE(out.find("#Q window exec;"), std::string::npos) << out;
}

} // namespace
