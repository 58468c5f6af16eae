/*
 * Builds commands and menus through the record functions, then compares the record side (item
 * vectors, ids, enabled flags) with the native menu read back by index. The fixture binds one fake
 * target to a name, so that commands created with that name send their messages and update
 * questions to it. Popup tests install a chooser that stands in for the user's pick and check what
 * reaches the target or which position comes back. Commands and submenus have to exist before the
 * menu that names them, because names are resolved while the menu is being built.
 */
#include "app/interface/jmenu_records.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/menu_fakes.h"
#include "support/menu_texts.h"
#include "ui/menu/jm_menu.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using zov_test::choose_text;
using zov_test::menu_target;
using zov_test::name_binding;

// Holds the fake target that the default command helper refers to by name. Commands store just the
// symbol, so the binding must be in place when a refresh or a popup looks the target up.
class jmenu_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        jmenu_init();
        target = zov_test::menu_target_new();
        binding = std::make_unique<name_binding>("menutest_target", target);
    }
    void TearDown() override
    {
        // The chooser is process-wide and its context may be a local of the finished test, so it
        // is cleared before the next test can show a popup.
        jm_popup_settestchooser(nullptr, nullptr);
        // The name lets go of the target first; freeing in the other order would leave the symbol
        // pointing at a freed object for a moment.
        binding.reset();
        object_free(target);
    }

    // Uses the message as the label too, which is why the tests can expect an item's native text
    // to equal the message.
    static t_jcommand *command(const char *message, const char *target_name = "menutest_target",
                               t_atom_long flags = 0)
    {
        return jcommand_new(gensym(message), gensym(message), gensym(target_name), nullptr, gensym(""), nullptr,
                            nullptr, nullptr, flags, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            0, nullptr);
    }
    // Turns the names into symbol atoms, where "-" asks for a separator. A name with no command or
    // menu behind it is reported on the console and produces no item.
    static t_jmenu *menu(const char *id, std::vector<const char *> names = {}, const char *enabler = "")
    {
        std::vector<t_atom> atoms(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            atom_setsym(&atoms[i], gensym(names[i]));
        return jmenu_new(gensym(id), gensym(id), gensym(enabler), nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                         static_cast<long>(atoms.size()), atoms.data());
    }
    // Reads one native item. Native indexes start at 1 while the items vector starts at 0, so
    // (*m->items)[2] corresponds to native(m, 3).
    static jm_itemstate native(t_jmenu *m, long index)
    {
        jm_itemstate st{};
        jm_getitemstate(m->native, index, &st);
        return st;
    }

    menu_target *target = nullptr;
    std::unique_ptr<name_binding> binding;
};

TEST_F(jmenu_test, a_list_of_names_builds_items_separators_and_submenus)
{
    command("m_list_a");
    command("m_list_b");
    t_jmenu *sub = menu("m_list_sub", {"m_list_b"});
    // Capturing starts after the submenu is built, so the single row checked below can only come
    // from building m.
    zov_test::console_capture console;
    // Five names give four items: the unknown fourth name is skipped, and m_list_b moves up to
    // vector position 3.
    t_jmenu *m = menu("m_list", {"m_list_a", "-", "m_list_sub", "m_list_nothing", "m_list_b"});

    ASSERT_EQ(m->items->size(), 4u);
    EXPECT_EQ((*m->items)[0]->kind, JMENUITEM_COMMAND);
    // Plain separators share one record, so this compares pointers rather than kinds.
    EXPECT_EQ((*m->items)[1], jmenu_sharedseparator());
    EXPECT_EQ((*m->items)[2]->kind, JMENUITEM_SUBMENU);
    EXPECT_EQ((*m->items)[2]->submenu, sub);
    EXPECT_EQ(native(m, 3).submenu, sub->native);
    EXPECT_TRUE(native(m, 2).separator);
    // No default command was passed to jmenu_new; the first command in the list takes that place.
    EXPECT_EQ(m->defaultcommand, gensym("m_list_a"));
    ASSERT_EQ(console.rows().size(), 1u);
    EXPECT_EQ(console.rows()[0].kind, 1);
    EXPECT_EQ(console.rows()[0].object, nullptr);
    EXPECT_EQ(console.rows()[0].text, "jmenu: m_list_nothing: reference to undefined command or submenu");
    EXPECT_EQ(jmenu_lookup(gensym("m_list")), m);
    object_free(m);
    EXPECT_EQ(jmenu_lookup(gensym("m_list")), nullptr);
    object_free(sub);
}

TEST_F(jmenu_test, an_item_shown_as_a_separator_keeps_its_id_and_command)
{
    t_jcommand *c = command("m_dash");
    // The label changes before the menu is built, so the native item is created from "-". Unlike
    // an item named "-", this one has a record of its own and must remain reachable through its
    // id.
    c->label = gensym("-");
    t_jmenu *m = menu("m_dash_menu", {"m_dash"});
    t_jmenuitem *item = (*m->items)[0];
    EXPECT_TRUE(native(m, 1).separator);
    EXPECT_EQ(jmenuitem_fromid(item->cmdid), item);
    EXPECT_EQ(jcommand_fromid(item->cmdid), c);
    object_free(m);
}

TEST_F(jmenu_test, clearing_renumbers_the_remaining_items)
{
    t_jcommand *c = command("m_renum", "menutest_target");
    t_jcommand *other = command("m_renum_other");
    t_jmenu *m = menu("m_renum_menu", {"m_renum_other"});
    t_jmenuitem *a = nullptr;
    t_jmenuitem *b = nullptr;
    // One command contributes two items here. With m_renum_other on both sides, the order is
    // other, one, two, other at native indexes 1 to 4.
    jmenu_addenum2(m, c, "one", &a);
    jmenu_addenum2(m, c, "two", &b);
    jmenu_add(m, other);
    // The id is copied while the item still exists; after the clear it must resolve to nothing,
    // and a is not read again.
    const t_atom_long gone = a->cmdid;
    jmenuitem_clear(a, c, m, 1);
    ASSERT_EQ(m->items->size(), 3u);
    for (size_t i = 0; i < m->items->size(); ++i)
        EXPECT_EQ((*m->items)[i]->nativeindex, static_cast<short>(i + 1));
    // "two" stood at native index 3 and moves to 2 once "one" is gone. A stale nativeindex would
    // make later calls address the wrong native item.
    EXPECT_EQ(native(m, 2).text, "two");
    EXPECT_EQ(jmenuitem_fromid(gone), nullptr);
    object_free(m);
}

TEST_F(jmenu_test, a_refresh_asks_the_target_and_restores_changed_texts)
{
    t_jcommand *yes = command("m_upd_yes");
    t_jcommand *no = command("m_upd_no");
    command("m_upd_silent");
    t_jmenu *m = menu("m_upd", {"m_upd_yes", "m_upd_no", "m_upd_silent", "-"});
    (*target->answers)[yes->message] = 1;
    (*target->answers)[no->message] = 0;
    // Two stored changes are set up for the refresh: a replaced text, which it puts back to the
    // label, and a disabled flag on a command about which the target says nothing.
    jmenu_command_settext(gensym("m_upd_yes"), gensym("Changed"));
    jmenu_command_enable(gensym("m_upd_silent"), 0);

    jmenu_update(m, nullptr);
    EXPECT_EQ(native(m, 1).text, "m_upd_yes");
    EXPECT_TRUE(native(m, 1).enabled);
    EXPECT_FALSE(native(m, 2).enabled);
    // No opinion keeps the stored flag.
    EXPECT_FALSE(native(m, 3).enabled);
    // The three command items cost one question apiece; the separator costs none.
    EXPECT_EQ(target->asked, 3);

    // Inhibiting takes no menu argument, so it applies beyond m and has to be switched off again
    // before the test ends. While it is on, the refresh asks nothing and the count stays at 3.
    jmenu_inhibitupdates(1);
    jmenu_update(m, nullptr);
    jmenu_inhibitupdates(0);
    EXPECT_EQ(target->asked, 3);
    object_free(m);
}

TEST_F(jmenu_test, submenu_items_follow_their_enabler_or_refresh_their_submenu)
{
    menu_target *owner = zov_test::menu_target_new();
    // "owner" is not bound to an object here. It stands for the object handed to jmenu_update, so
    // the same command can be answered by different objects on different refreshes.
    t_jcommand *gate = command("m_gate", "owner");
    t_jcommand *inner = command("m_inner");
    (*owner->answers)[gate->message] = 0;
    (*target->answers)[inner->message] = 0;
    // This menu names m_gate as its enabler, while m_open gets the empty name and has none. That
    // difference decides how the two submenu items of m_top are refreshed.
    t_jmenu *gated = menu("m_gated", {"m_inner"}, "m_gate");
    t_jmenu *open = menu("m_open", {"m_inner"});
    t_jmenu *top = menu("m_top", {"m_gated", "m_open"});

    // Item 1 takes the 0 that owner gives for m_gate. Item 2 has no enabler, so it stays enabled
    // and the refresh goes down into m_open, where target's 0 disables m_inner.
    jmenu_update(top, &owner->ob);
    EXPECT_FALSE(native(top, 1).enabled);
    EXPECT_TRUE(native(top, 2).enabled);
    EXPECT_FALSE(native(open, 1).enabled);

    // A target without "updatecommand" is told so and counts as 0.
    menu_target *mute = zov_test::menu_target_new(false);
    zov_test::console_capture console;
    (*owner->answers)[gate->message] = 1;
    // Owner would answer 1 by now, but mute has been passed in its place, so that answer is not
    // consulted and the item stays off.
    jmenu_update(top, &mute->ob);
    EXPECT_FALSE(native(top, 1).enabled);
    ASSERT_FALSE(console.texts().empty());
    EXPECT_EQ(console.texts()[0], "doesn't understand \"updatecommand\"");
    object_free(top);
    object_free(gated);
    object_free(open);
    object_free(mute);
    object_free(owner);
}

// Picks the item whose text is the context's.
TEST_F(jmenu_test, a_popup_runs_the_chosen_command_for_the_window)
{
    // The popup is given the window, and the commands aimed at "owner" are expected to arrive at
    // the object associated with that window.
    menu_target *assoc = zov_test::menu_target_new();
    zov_test::menu_window *w = zov_test::menu_window_new(&assoc->ob);
    command("m_pop_a", "owner");
    command("m_pop_b", "owner");
    t_jmenu *m = menu("m_pop", {"m_pop_a", "m_pop_b"});
    jm_popup_settestchooser(choose_text, const_cast<char *>("m_pop_b"));
    jmenu_popup(m, &w->ob, 0, 0, gensym("m_pop_b"));
    // The fake target records the message name followed by the item's command id, so this checks
    // both which command ran and for which item.
    EXPECT_EQ(*assoc->received, (std::vector<std::string>{"m_pop_b " + std::to_string((*m->items)[1]->cmdid)}));
    // The popup target and target window are meaningful just while a popup runs; both must be null
    // again once it has returned.
    EXPECT_EQ(jmenu_popuptarget(), nullptr);
    EXPECT_EQ(jmenu_gettargetwind(), nullptr);
    object_free(m);
    object_free(w);
    object_free(assoc);
}

// The object header has to come first, because object_alloc hands back the header's address and
// the result is cast to this type.
struct proxy_owner {
    t_object ob;
    t_object *window;
};

// Answers through the out parameter rather than a return value; jmenu_proxy_popup needs this to
// get from an owner to its window.
void proxy_owner_getwind(proxy_owner *x, t_object **out)
{
    *out = x->window;
}

// Creates the class on the first call and reuses it afterwards. The window is borrowed: the class
// has no free method, so the tests free owner and window separately.
proxy_owner *proxy_owner_new(t_object *window)
{
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("proxy_owner", nullptr, nullptr, sizeof(proxy_owner), nullptr, 0, 0);
        class_addmethod(c, fn_cast<method>(proxy_owner_getwind), "getwind", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
    }
    auto *x = static_cast<proxy_owner *>(object_alloc(c));
    x->window = window;
    return x;
}

TEST_F(jmenu_test, a_proxy_popup_answers_the_chosen_position)
{
    menu_target *assoc = zov_test::menu_target_new();
    zov_test::menu_window *w = zov_test::menu_window_new(&assoc->ob);
    proxy_owner *owner = proxy_owner_new(&w->ob);
    // The answer is a zero-based position in this array, separators included. "c" is therefore 3,
    // although its native index would be 4.
    t_symbol *names[] = {gensym("a"), gensym("-"), gensym("(b"), gensym("c")};
    // A real "invoke" command and an outer binding stay as they are.
    t_jcommand *invoke = command("invoke");
    menu_target *outer = zov_test::menu_target_new();
    name_binding bound("__jmenu_proxy__", outer);

    jm_popup_settestchooser(choose_text, const_cast<char *>("c"));
    EXPECT_EQ(jmenu_proxy_popup(4, names, &owner->ob, 0, 0), 3);
    jm_popup_settestchooser(nullptr, nullptr);
    // With no chooser installed nothing is picked, and -1 keeps that apart from position 0.
    EXPECT_EQ(jmenu_proxy_popup(4, names, &owner->ob, 0, 0), -1);
    // The proxy popup uses both of these names internally, so it must put back the command and the
    // binding that were there before it.
    EXPECT_EQ(jcommand_lookup(gensym("invoke")), invoke);
    EXPECT_EQ(gensym("__jmenu_proxy__")->s_thing, outer);
    EXPECT_EQ(jmenu_proxy_popup(4, names, &target->ob, 0, 0), -1);
    object_free(owner);
    object_free(w);
    object_free(assoc);
    object_free(outer);
}

// While the outer popup shows, a command of it runs another proxy popup.
struct nested_popup {
    // Passed as the chooser's context: owner is reused for the inner popup, and inner_result
    // carries its answer back to the test.
    t_object *owner;
    t_atom_long inner_result;
};

// Plays the user's choice in the outer popup, but runs a complete inner popup before returning.
// Whatever the inner one sets up and takes down must leave the outer able to translate the
// returned id into a position.
t_atom_long choose_after_inner(t_jm *menu, void *context)
{
    auto *n = static_cast<nested_popup *>(context);
    const t_atom_long outer = choose_text(menu, const_cast<char *>("second"));
    t_symbol *names[] = {gensym("x"), gensym("y")};
    // The chooser is swapped before the inner popup opens. Otherwise the inner popup would call
    // this function again and the recursion would not end.
    jm_popup_settestchooser(choose_text, const_cast<char *>("y"));
    n->inner_result = jmenu_proxy_popup(2, names, n->owner, 0, 0);
    return outer;
}

TEST_F(jmenu_test, a_proxy_popup_inside_another_leaves_the_outer_one_working)
{
    menu_target *assoc = zov_test::menu_target_new();
    zov_test::menu_window *w = zov_test::menu_window_new(&assoc->ob);
    proxy_owner *owner = proxy_owner_new(&w->ob);
    // -5 is neither a position nor the -1 of an empty choice, so an inner popup that did not run
    // would show.
    nested_popup n{&owner->ob, -5};
    t_symbol *names[] = {gensym("first"), gensym("second")};
    jm_popup_settestchooser(choose_after_inner, &n);
    EXPECT_EQ(jmenu_proxy_popup(2, names, &owner->ob, 0, 0), 1);
    EXPECT_EQ(n.inner_result, 1);
    EXPECT_EQ(gensym("__jmenu_proxy__")->s_thing, nullptr);
    object_free(owner);
    object_free(w);
    object_free(assoc);
}

TEST_F(jmenu_test, a_freed_menu_leaves_its_commands_and_items)
{
    t_jcommand *c = command("m_freed");
    t_jmenu *sub = menu("m_freed_sub", {"m_freed"});
    t_jmenu *top = menu("m_freed_top", {"m_freed_sub", "m_freed"});
    t_jmenuitem *carrier = (*top->items)[0];
    ASSERT_EQ(c->menus->size(), 2u);
    // The submenu goes while m_freed_top still shows it. The carrying item must drop its pointer,
    // and the command must forget the freed menu, so its list shrinks from two entries to one.
    object_free(sub);
    EXPECT_EQ(carrier->submenu, nullptr);
    EXPECT_EQ(c->menus->size(), 1u);
    EXPECT_EQ((*c->menus)[0], top);
    object_free(top);
    EXPECT_TRUE(c->menus->empty());
}

TEST_F(jmenu_test, items_are_checked_and_enabled_by_native_index)
{
    command("m_idx_a");
    command("m_idx_b");
    t_jmenu *m = menu("m_idx", {"m_idx_a", "-", "m_idx_b"});
    // Index 3 is m_idx_b, since the separator occupies native index 2.
    jmenu_checkitem(m, 3, 1);
    jmenu_enableitem(m, 1, 0);
    // The menu has three items, so index 9 matches none and the call must change nothing.
    jmenu_enableitem(m, 9, 0);
    EXPECT_TRUE(native(m, 3).ticked);
    EXPECT_FALSE(native(m, 1).enabled);
    // Enabling by index writes the record's flag as well as the native state; a flag left at 1
    // would undo the change at a refresh that gets no opinion.
    EXPECT_EQ((*m->items)[0]->enabled, 0);
    EXPECT_TRUE(native(m, 3).enabled);
    object_free(m);
}

TEST_F(jmenu_test, freeing_a_menu_leaves_the_menus_it_shows)
{
    command("m_shown_cmd");
    t_jmenu *shown = menu("m_shown", {"m_shown_cmd"});
    t_jmenu *holder = menu("m_holder", {"m_shown"});
    // A menu refers to its submenus without owning them, so the shown menu must still be
    // registered and keep its item.
    object_free(holder);
    EXPECT_EQ(jmenu_lookup(gensym("m_shown")), shown);
    EXPECT_EQ(shown->items->size(), 1u);
    object_free(shown);
}

TEST_F(jmenu_test, menu_texts_are_cut_on_a_whole_character)
{
    // 511 ASCII bytes, then a two-byte character across the 512-byte limit.
    std::string label(511, 'x');
    // These two bytes form one UTF-8 character. Keeping just the lead byte would leave malformed
    // text, so both go and 511 bytes remain.
    label += "\xc3\xa9";
    t_jcommand *c = command("m_cut");
    c->label = gensym(label.c_str());
    t_jmenu *m = menu("m_cut_menu", {"m_cut"});
    EXPECT_EQ(native(m, 1).text, std::string(511, 'x'));
    object_free(m);
}

TEST_F(jmenu_test, a_menu_bar_inserts_its_menus_into_the_native_bar)
{
    t_jmenu *shown = menu("m_bar_shown");
    t_jmenu *hidden = menu("m_bar_hidden");
    t_atom names[2];
    atom_setsym(names, gensym("m_bar_shown"));
    atom_setsym(names + 1, gensym("m_bar_unknown"));
    // The native bar is shared and may already hold menus, so the test compares counts instead of
    // expecting a fixed number.
    const size_t before = jm_model_menunames(jm_getbar()).size();
    t_jmenubar *bar = jmenubar_new(gensym("bar"), 0, 2, names);
    // With -1 the menu joins the bar's own list but not the native bar. The record thus holds two
    // menus, shown and hidden, while the native bar grows by one; the unknown name adds to
    // neither.
    jmenubar_addmenu(bar, hidden, -1);
    EXPECT_EQ(bar->menus->size(), 2u);
    const std::vector<std::string> after = jm_model_menunames(jm_getbar());
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.back(), "m_bar_shown");
    jmenubar_free(bar);
    EXPECT_EQ(jmenu_lookup(gensym("m_bar_shown")), shown);
}

}
