/*
 * These tests drive commands, menu items and the menu registry against fake targets that log each
 * message they receive. A test creates a command, adds it to one or more menus, runs an item by id
 * or changes the command by name, then compares the log or the native menu with what it expects.
 * Commands find their target through a symbol, so the object must be bound to that name before a
 * command runs. Commands are registered globally by message, which is why the tests use distinct
 * message names and ids are compared with each other instead of with fixed numbers, except for
 * standard or assigned ids.
 */
#include "app/interface/jmenu_records.h"

#include "support/kernel_fixture.h"
#include "support/menu_fakes.h"
#include "ui/menu/jm_menu.h"
#include "zov/dictionary.h"
#include "zov/eventcontext.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::menu_target;
using zov_test::name_binding;

// Binds a recording target to "cmdtest_target", the target name that the command helper gives to
// its commands. Tests that need another receiver bind their own name or use "owner".
class jcommand_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The kernel comes first: the menu setup and every gensym call after it rely on the symbol
        // table.
        zov_test::kernel_init();
        jmenu_init();
        target = zov_test::menu_target_new();
        binding = std::make_unique<name_binding>("cmdtest_target", target);
    }
    void TearDown() override
    {
        // The binding goes before the object, so the name does not outlive what it points to.
        binding.reset();
        object_free(target);
    }

    // The message symbol fills both of the first two arguments, so one string names the command,
    // labels it and is what the target is expected to log. Optional texts default to the empty
    // symbol, not to null.
    t_jcommand *command(const char *message, t_atom_long flags = 0, const char *shortcut = "",
                        const char *enummsg = "", const char *invmsg = "", const char *invlabel = "")
    {
        return jcommand_new(gensym(message), gensym(message), gensym("cmdtest_target"), nullptr, gensym(enummsg),
                            gensym(invmsg), gensym(invlabel), gensym(shortcut), flags, 0, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    }
    t_jmenu *menu(const char *id)
    {
        return jmenu_new(gensym(id), gensym(id), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0,
                         nullptr);
    }
    // Returns a copy, so a log taken here does not change when later messages arrive.
    std::vector<std::string> received() const { return *target->received; }

    menu_target *target = nullptr;
    std::unique_ptr<name_binding> binding;
};

// Runs without the fixture, so it starts the kernel itself. Kind 0 means no shortcut, 1 a plain
// key and 2 a function key. Modifiers add up: shift is 1, opt or alt 2 and ctrl 4, so
// "shift+opt+s" gives 3. Both function key rows share key 16 and differ in fkey alone. "F0" is no
// shortcut at all, while a bare "F" is the letter.
TEST(jmenu_parseshortcut, reads_modifiers_keys_and_function_keys)
{
    zov_test::kernel_init();
    const struct {
        const char *text;
        short kind;
        t_atom_long key;
        short fkey, modifiers, glyph;
    } rows[] = {
        {"", 0, 0, 0, 0, 0},
        {"s", 1, 's', 0, 0, 0},
        {"shift+opt+s", 1, 's', 0, 3, 0},
        {"alt+x", 1, 'x', 0, 2, 0},
        {"F5", 2, 16, 5, 0, 0},
        {"F12", 2, 16, 12, 0, 0},
        {"F0", 0, 0, 0, 0, 0},
        {"F", 1, 'F', 0, 0, 0},
        {"shift+F", 1, 'F', 0, 1, 0},
        {"ctrl+del", 1, 9, 0, 4, 23},
        {"del", 1, 9, 0, 0, 23},
    };
    for (const auto &r : rows) {
        // Starts from zeros for each row, so a field the parser leaves alone cannot carry over
        // from the row before.
        t_jmenu_shortcut k{};
        jmenu_parseshortcut(gensym(r.text), &k);
        EXPECT_EQ(k.kind, r.kind) << r.text;
        EXPECT_EQ(k.key, r.key) << r.text;
        EXPECT_EQ(k.fkey, r.fkey) << r.text;
        EXPECT_EQ(k.modifiers, r.modifiers) << r.text;
        EXPECT_EQ(k.glyph, r.glyph) << r.text;
    }
}

// Covers both sources of ids. "cut" has a standard id that all its items share, while each item of
// an ordinary command takes the next unused number.
TEST_F(jcommand_test, items_take_standard_ids_or_fresh_ones)
{
    t_jcommand *cut = jcommand_new(gensym("cut"), gensym("Cut"), gensym("cmdtest_target"), nullptr, gensym(""),
                                   nullptr, nullptr, gensym("x"), 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, 0, nullptr);
    t_jcommand *plain = command("cmd_ids_plain");
    t_jmenu *a = menu("cmd_ids_a");
    t_jmenu *b = menu("cmd_ids_b");
    t_jmenuitem *cut_a = jmenu_add(a, cut);
    t_jmenuitem *cut_b = jmenu_add(b, cut);
    t_jmenuitem *p1 = jmenu_add(a, plain);
    t_jmenuitem *p2 = jmenu_add(b, plain);
    EXPECT_EQ(cut_a->cmdid, 4099);
    EXPECT_EQ(cut_b->cmdid, 4099);
    // Other tests in the same process may have used up ids already, so only the lower bound
    // (0x1100 is 4352) and the step of one between the two items can be relied on.
    EXPECT_GT(p1->cmdid, 0x1100);
    EXPECT_EQ(p2->cmdid, p1->cmdid + 1);
    // The command itself keeps the id of its newest item, yet the older id must still lead back to
    // the command and to its own item, as the next two checks show.
    EXPECT_EQ(plain->cmdid, p2->cmdid);
    EXPECT_EQ(jcommand_fromid(p1->cmdid), plain);
    EXPECT_EQ(jmenuitem_fromid(p1->cmdid), p1);

    // A fixed id takes effect only while no command holds it.
    jmenu_command_setid(gensym("cmd_ids_plain"), 4099);
    // "cut" already holds 4099, so the request for "cmd_ids_plain" leaves the lookup as it was.
    // The next id is free and does take effect.
    EXPECT_EQ(jcommand_fromid(4099), cut);
    jmenu_command_setid(gensym("cmd_ids_plain"), 0x71756974);
    EXPECT_EQ(jcommand_fromid(0x71756974), plain);
    object_free(a);
    object_free(b);
}

// Registration is by name and the last one wins. Code that holds a pointer to the first command
// will not get that object back from a lookup.
TEST_F(jcommand_test, a_second_command_of_a_name_replaces_the_first)
{
    t_jcommand *first = command("cmd_dup");
    t_jcommand *second = command("cmd_dup");
    EXPECT_NE(first, second);
    EXPECT_EQ(jcommand_lookup(gensym("cmd_dup")), second);
}

// Follows one plain and one invertible command through five runs. The log is checked once at the
// end, so both the messages and their order count.
TEST_F(jcommand_test, running_an_item_sends_the_message_its_kind_asks_for)
{
    t_jcommand *plain = command("cmd_run_plain");
    t_jcommand *inverse = command("cmd_run_inv", 0, "", "", "cmd_run_undo", "Undo it");
    t_jmenu *m = menu("cmd_run_menu");
    t_jmenuitem *p = jmenu_add(m, plain);
    t_jmenuitem *inv = jmenu_add(m, inverse);

    EXPECT_EQ(jmenu_process(p->cmdid, nullptr), ERR_NONE);
    EXPECT_EQ(jmenu_process(inv->cmdid, nullptr), ERR_NONE);
    // While inverted, the command sends its inverse message "cmd_run_undo" with the same item id.
    // Setting 0 brings the normal message back.
    jmenu_command_invert(gensym("cmd_run_inv"), 1);
    jmenu_process(inv->cmdid, nullptr);
    jmenu_command_invert(gensym("cmd_run_inv"), 0);
    jmenu_process(inv->cmdid, nullptr);
    // From a menu the command hears 0 for the id.
    jmenu_processitem(m, p->cmdid, nullptr);

    const std::string id = std::to_string(p->cmdid);
    const std::string invid = std::to_string(inv->cmdid);
    EXPECT_EQ(received(), (std::vector<std::string>{"cmd_run_plain " + id, "cmd_run_inv " + invid,
                                                    "cmd_run_undo " + invid, "cmd_run_inv " + invid,
                                                    "cmd_run_plain 0"}));
    // An id that belongs to no item is reported as a failure and reaches no target.
    EXPECT_EQ(jmenu_process(0x7fff0000, nullptr), ERR_FAILED);
    object_free(m);
}

// Two toggles run once each. The first sends 1 and has the application told about the change; the
// second carries the not-dirty flag and must leave the application alone.
TEST_F(jcommand_test, a_toggle_sends_its_new_state_and_marks_the_options_changed)
{
    menu_target *app = zov_test::menu_target_new();
    // The application object: "optionsdirty" is one of its messages.
    class_addmethod(object_class(app), fn_cast<method>(zov_test::menu_target_anything), "optionsdirty", ATOM_VARARGS, 0);
    name_binding zov("zov", app);
    t_jcommand *dirty = command("cmd_toggle", JCOMMAND_FLAG_TOGGLE);
    // With 0x10 added, the first run sends 0 where the other toggle sends 1.
    t_jcommand *quiet = command("cmd_toggle_quiet", JCOMMAND_FLAG_TOGGLE | JCOMMAND_FLAG_NOTDIRTY | 0x10);
    t_jmenu *m = menu("cmd_toggle_menu");
    t_jmenuitem *d = jmenu_add(m, dirty);
    t_jmenuitem *q = jmenu_add(m, quiet);

    jmenu_process(d->cmdid, nullptr);
    jmenu_process(q->cmdid, nullptr);
    EXPECT_EQ(received(), (std::vector<std::string>{"cmd_toggle 1", "cmd_toggle_quiet 0"}));
    // One entry for two runs shows that only the first toggle reported a change.
    EXPECT_EQ(*app->received, (std::vector<std::string>{"optionsdirty"}));
    object_free(m);
    object_free(app);
}

// An enumerated item sends more than its id: the target hears the item text, the id and the item's
// data, here "Some Name", the id and 7.
TEST_F(jcommand_test, enumerated_items_send_their_text_id_and_data)
{
    t_jcommand *c = command("cmd_enum_send", 0, "", "fill");
    t_jmenu *m = menu("cmd_enum_menu");
    t_jmenuitem *item = nullptr;
    const t_atom_long id = jmenu_addenum2(m, c, "Some Name", &item);
    // Data is set after the item exists and is read when the item runs, so a later change would be
    // sent too.
    item->data = 7;
    jmenu_process(id, nullptr);
    EXPECT_EQ(received().back(), "cmd_enum_send Some Name " + std::to_string(id) + " 7");
    object_free(m);
}

// Keeps a copy of the event context that was current while its message was handled.
struct context_probe {
    t_object ob;
    t_eventcontext seen;
};

// Copies the whole structure because the context is in force only during the run and the test
// looks at it afterwards. With no context current, the stored copy stays untouched.
void context_probe_run(context_probe *x, long)
{
    if (t_eventcontext *ec = eventcontext_get())
        x->seen = *ec;
}

TEST_F(jcommand_test, a_run_by_id_is_a_command_event_of_its_window)
{
    t_class *c = class_new("cmd_context_probe", nullptr, nullptr, sizeof(context_probe), nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(context_probe_run), "cmd_context", ATOM_LONG, 0);
    auto *probe = static_cast<context_probe *>(object_alloc(c));
    zov_test::menu_window *w = zov_test::menu_window_new(nullptr);
    name_binding bound("cmd_context_target", probe);
    t_jcommand *cmd = jcommand_new(gensym("cmd_context"), gensym("x"), gensym("cmd_context_target"), nullptr,
                                   gensym(""), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, 0, nullptr);
    t_jmenu *m = menu("cmd_context_menu");
    t_jmenuitem *item = jmenu_add(m, cmd);
    // Remembered so that the last check can tell whether the run put the earlier context back.
    t_eventcontext *before = eventcontext_get();
    // The window passed here becomes the object of the event, which the probe sees from inside the
    // handler.
    jmenu_process(item->cmdid, &w->ob);
    EXPECT_EQ(probe->seen.ec_class, EVENTCONTEXT_CLASS_UI);
    EXPECT_EQ(probe->seen.ec_variant, EVENTCONTEXT_VARIANT_COMMAND);
    EXPECT_EQ(probe->seen.ec_object, &w->ob);
    EXPECT_EQ(eventcontext_get(), before);
    object_free(m);
    object_free(w);
    object_free(probe);
}

// Nothing is bound to "cmdtest_unbound". The run must fail and must not fall back on the fixture's
// target, which is bound under another name.
TEST_F(jcommand_test, a_run_without_a_target_sends_nothing)
{
    t_jcommand *c = jcommand_new(gensym("cmd_nowhere"), gensym("x"), gensym("cmdtest_unbound"), nullptr, gensym(""),
                                 nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, 0, nullptr);
    t_jmenu *m = menu("cmd_nowhere_menu");
    t_jmenuitem *item = jmenu_add(m, c);
    EXPECT_EQ(jmenu_process(item->cmdid, nullptr), ERR_FAILED);
    EXPECT_TRUE(received().empty());
    object_free(m);
}

// The target name "owner" is not looked up as an ordinary binding here: it leads to the object
// associated with the window given to the run.
TEST_F(jcommand_test, owner_commands_go_to_the_windows_associated_object)
{
    menu_target *assoc = zov_test::menu_target_new();
    zov_test::menu_window *w = zov_test::menu_window_new(&assoc->ob);
    t_jcommand *c = jcommand_new(gensym("cmd_owned"), gensym("x"), gensym("owner"), nullptr, gensym(""), nullptr,
                                 nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, 0, nullptr);
    t_jmenu *m = menu("cmd_owned_menu");
    t_jmenuitem *item = jmenu_add(m, c);
    jmenu_process(item->cmdid, &w->ob);
    EXPECT_EQ(*assoc->received, (std::vector<std::string>{"cmd_owned " + std::to_string(item->cmdid)}));
    // The target window is set for the run only, so none may remain afterwards.
    EXPECT_EQ(jmenu_gettargetwind(), nullptr);
    object_free(m);
    object_free(w);
    object_free(assoc);
}

// One command sits in two menus, and each change made through its name must show in both.
TEST_F(jcommand_test, state_text_and_enable_reach_every_item)
{
    t_jcommand *c = command("cmd_state");
    t_jmenu *a = menu("cmd_state_a");
    t_jmenu *b = menu("cmd_state_b");
    t_jmenuitem *ia = jmenu_add(a, c);
    t_jmenuitem *ib = jmenu_add(b, c);
    // Reads the native menu through the item's owner and native index, so the checks see what is
    // displayed and not just what the command record says.
    auto state_of = [](t_jmenuitem *item) {
        jm_itemstate st;
        jm_getitemstate(item->owner->native, item->nativeindex, &st);
        return st;
    };

    EXPECT_EQ(jmenu_command_setstate(gensym("cmd_state"), 1), ERR_NONE);
    EXPECT_TRUE(state_of(ia).ticked);
    EXPECT_TRUE(state_of(ib).ticked);
    t_atom_long state = 0;
    EXPECT_EQ(jmenu_command_getstate(gensym("cmd_state"), &state), ERR_NONE);
    EXPECT_EQ(state, 1);

    // While updates are inhibited a state change is refused, not queued: the call fails and the
    // tick set earlier stays, even after updates resume. The switch belongs to no single menu, so
    // it has to be turned off again before the next steps.
    jmenu_inhibitupdates(1);
    EXPECT_EQ(jmenu_command_setstate(gensym("cmd_state"), 0), ERR_FAILED);
    jmenu_inhibitupdates(0);
    EXPECT_TRUE(state_of(ia).ticked);
    EXPECT_EQ(jmenu_command_setstate(gensym("cmd_no_such"), 1), ERR_FAILED);

    EXPECT_EQ(jmenu_command_settext(gensym("cmd_state"), gensym("Renamed")), ERR_NONE);
    EXPECT_EQ(state_of(ib).text, "Renamed");
    EXPECT_EQ(ib->textchanged, 1);

    jmenu_command_enable(gensym("cmd_state"), 0);
    // A value of -1 changes nothing, so the item stays disabled from the call before.
    jmenu_command_enable(gensym("cmd_state"), -1);
    EXPECT_FALSE(state_of(ia).enabled);
    // Reaches commands through the name of their target, without naming the command itself.
    jmenu_command_enableall_fortarget(gensym("cmdtest_target"), 1);
    EXPECT_TRUE(state_of(ia).enabled);
    EXPECT_EQ(jmenu_command_enable(gensym("cmd_no_such"), 1), ERR_FAILED);
    object_free(a);
    object_free(b);
}

// The answer is asked of the target each time: 0 and 1 are passed on as they are, and -1 stands
// apart from both for a target that gives no answer.
TEST_F(jcommand_test, the_target_decides_whether_a_command_is_enabled)
{
    t_jcommand *c = command("cmd_enabled");
    (*target->answers)[gensym("cmd_enabled")] = 0;
    EXPECT_EQ(jcommand_getenable(c, nullptr), 0);
    (*target->answers)[gensym("cmd_enabled")] = 1;
    EXPECT_EQ(jcommand_getenable(c, nullptr), 1);
    menu_target *mute = zov_test::menu_target_new(false);
    // Takes over the name from the fixture's target, so the same command now asks the mute one.
    name_binding other("cmdtest_target", mute);
    EXPECT_EQ(jcommand_getenable(c, nullptr), -1);
    object_free(mute);
}

// Each row builds a command with a "current" attribute of one type, sets it and expects the mark
// on one item at most. A name or number is matched against the item text, so "beta" and 20 both
// find item 1. An index counts from 0, so 2 is the third item. An empty name clears the mark.
TEST_F(jcommand_test, check_mark_attributes_move_the_mark_among_the_items)
{
    struct row {
        const char *type;
        t_atom value;
        long marked; // 0-based item, -1 for none
    };
    t_atom by_name, by_number, by_index, empty_name;
    atom_setsym(&by_name, gensym("beta"));
    atom_setlong(&by_number, 20);
    atom_setlong(&by_index, 2);
    atom_setsym(&empty_name, gensym(""));
    const row rows[] = {{"name", by_name, 1}, {"number", by_number, 1}, {"index", by_index, 2},
                        {"name", empty_name, -1}};
    int n = 0;
    for (const row &r : rows) {
        // A fresh name per row keeps one row's command from replacing another's.
        const std::string cmd = "cmd_check_" + std::to_string(n++);
        t_dictionary *attr = dictionary_new();
        dictionary_appendsym(attr, gensym("name"), gensym("current"));
        dictionary_appendsym(attr, gensym("type"), gensym(r.type));
        t_atom a;
        atom_setobj(&a, attr);
        t_jcommand *c = jcommand_new(gensym(cmd.c_str()), gensym("x"), gensym("cmdtest_target"), nullptr,
                                     gensym("fill"), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, 1, &a);
        // Released before the attribute is first set, so the attribute must work from what the
        // command took from it during creation.
        object_free(attr);
        t_jmenu *m = menu((cmd + "_menu").c_str());
        std::vector<t_jmenuitem *> items(3);
        const bool numbers = std::string(r.type) == "number";
        const char *texts[] = {numbers ? "10" : "alpha", numbers ? "20" : "beta", numbers ? "30" : "gamma"};
        for (int i = 0; i < 3; ++i)
            jmenu_addenum2(m, c, texts[i], &items[i]);
        // The row is const and the setter takes a plain pointer, hence the copy.
        t_atom v = r.value;
        object_attr_setvalueof(c, gensym("current"), 1, &v);
        for (int i = 0; i < 3; ++i) {
            jm_itemstate st;
            jm_getitemstate(m->native, items[i]->nativeindex, &st);
            // With marked at -1 no index matches, so all three items must be unticked.
            EXPECT_EQ(st.ticked, i == r.marked) << r.type << " item " << i;
        }
        object_free(m);
    }
}

}
