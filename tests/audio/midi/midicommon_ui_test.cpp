// The MIDI boxes' port menus in the editor, over the test MIDI driver's
// ports: the port list of the context menu with the current choice marked,
// the choice taken from it, and the popup of a double click.
#include "audio/midi/midicommon_ui.h"

#include "audio/midi/midicommon.h"
#include "core/object/classes/class.h"
#include "core/object/classes/class_stubs.h"
#include "core/object/messages/dispatch.h"
#include "objects/control/common/internals.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/objectspecific_items.h"
#include "support/interface_colours.h"
#include "support/zovloopmidi.h"
#include "tests/ui/editing/gui/menu_typing.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "zov/jbox.h"
#include "zov/jinput.h"
#include "zov/jpopupmenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Tests the port menus on real boxes in a patcher from three sides: the item list itself, the
// context-menu messages that list the items and apply one by number, and the popup of a double
// click moved through by keys. The fields checked belong to the object inside the box, reached
// through jbox_get_object. Context-menu items count from 0 with the separators included, so the
// numbers used depend on the order and state of the ports SetUp makes: Keys, a disabled Pads and a
// deleted Hidden.
t_symbol *S(const char *s)
{
    return gensym(s);
}

class midicommon_ui_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_test::zovloopmidi_ensure();
        zov_internals_init();
        zov_patcher_internals_init();
        zov_test::load_shipped_interface_colours();
        // The class touchin stays out of this list, because the test of a waiting class makes this
        // call for it and checks the state before and after.
        for (const char *name : {"notein", "midiin", "noteout"})
            midicommon_ui_initclass(name);
    }
    static void TearDownTestSuite() { zov_test::menu_focus_holder_free(); }
    void SetUp() override
    {
        zov_test::zovloopmidi_removeall(1);
        zov_test::zovloopmidi_removeall(0);
        keys = zov_test::zovloopmidi_port("Keys", 1);
        pads = zov_test::zovloopmidi_port("Pads", 1);
        hidden = zov_test::zovloopmidi_port("Hidden", 1);
        keys->abbrev = 1;
        pads->abbrev = 2;
        // A disabled port stays in the lists with " (disabled)" after its name, while a deleted
        // one is left out: Hidden is in none of the expected lists.
        pads->enabled = 0;
        hidden->deleted = 1;
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    }
    void TearDown() override
    {
        // The boxes belong to the patcher and go with it, so the tests free none of them.
        object_free(patcher);
        hidden->deleted = 0;
    }

    t_object *box(const char *text)
    {
        // The escaped quotes keep a text with a space, such as notein b, together as the one value
        // of @text.
        t_object *b = newobject_sprintf(patcher, "@zovclass newobj @text \"%s\" @patching_rect 10 10 60 22", text);
        // An ASSERT can't be used in a function that returns a value, so a failure is recorded and
        // null still comes back. Callers have to check before they use the box.
        EXPECT_NE(b, nullptr) << text;
        return b;
    }
    // Valid only for a box whose object begins with a t_midicommon, since the cast checks nothing.
    static t_midicommon *midi(t_object *b) { return reinterpret_cast<t_midicommon *>(jbox_get_object(b)); }
    static std::string name_of(t_object *b)
    {
        t_symbol *s = object_attr_getsym(jbox_get_object(b), S("name"));
        return s ? s->s_name : "";
    }
    // Sends the choice as the context menu would. The item is widened to pointer size before the
    // cast, as long is narrower than a pointer on some platforms, and the pointer that comes back
    // is read as a number: the port's id plus one, or 0 without a port.
    static t_atom_long choose(t_object *b, long item)
    {
        return reinterpret_cast<t_atom_long>(
            object_method(b, S("objectspecific_itemchosen"), reinterpret_cast<void *>(static_cast<t_ptr_int>(item))));
    }
    // The popup of a double click, typed into; the items the keys passed
    // over, ticked ones with a leading "*".
    static std::vector<std::string> double_click(t_object *b, std::vector<int> keys)
    {
        struct heard {
            std::vector<std::string> texts;
        } h;
        // The callback comes with a data pointer, so the lambda captures nothing and reaches the
        // list of texts through that pointer.
        jpopupmenu_setitemcallback([](void *data, const char *text, long, long, long ticked, long) {
            static_cast<heard *>(data)->texts.push_back(std::string(ticked ? "*" : "") + text);
        }, &h);
        // The popup opens relative to the pointer, so a fixed place makes the same keys pass the
        // same rows on every run.
        jmouse_setposition_global(200, 200);
        // The handler takes a t_pt by value, which the pointer arguments of object_method can't
        // carry, so it is looked up and called through its full signature.
        method dbl = zgetfn(b, S("mousedoubleclick"));
        EXPECT_NE(dbl, nullptr);
        zov_test::typing_into_menu(
            [&] { fn_cast<void (*)(t_object *, t_object *, t_pt, long)>(dbl)(b, nullptr, t_pt{5, 5}, 0); },
            std::move(keys));
        // Has to be cleared before returning, because the callback still holds the address of h,
        // which ends with this function.
        jpopupmenu_setitemcallback(nullptr, nullptr);
        return h.texts;
    }

public:
    // Public so that the rows of a test can name the ports by member pointer.
    t_object *patcher = nullptr;
    t_midiportinfo *keys = nullptr, *pads = nullptr, *hidden = nullptr;
};

// A class whose set-up still waits is not set up for its menus: they come
// with its registration, when its name is first looked up.
TEST_F(midicommon_ui_test, a_waiting_class_gets_its_menu_methods_when_it_is_set_up)
{
    // The test depends on nothing in the process having looked touchin up earlier; if that had
    // happened, the steps below would prove nothing.
    ASSERT_TRUE(class_setup_waiting(S("box"), S("touchin")));
    midicommon_ui_initclass("touchin");
    EXPECT_TRUE(class_setup_waiting(S("box"), S("touchin")));
    // This look-up runs the waiting set-up, and the menu methods have to be in the class as soon
    // as it returns.
    t_class *c = class_findbyname(S("box"), S("touchin"));
    ASSERT_NE(c, nullptr);
    for (const char *name : {"dblclick", "objectspecific_enumerate", "objectspecific_itemchosen"})
        EXPECT_NE(class_methodtable_lookup(c, S(name)), nullptr) << name;
}

TEST_F(midicommon_ui_test, the_port_list_marks_the_current_choice)
{
    // A leading ! marks the current choice. With no current port the mark goes to the all-devices
    // item, or to None when 4 is in the flags. With 1 in the flags the all-devices item and its
    // separator are gone, so Keys moves from place 5 to 3.
    const struct {
        const char *label;
        long flags;
        t_midiportinfo *midicommon_ui_test::*current;
        std::vector<std::string> items;
    } rows[] = {
        {"all devices", 2, nullptr, {"-", "None", "-", "!All Devices by Channel", "-", "Keys", "Pads (disabled)"}},
        {"none", 2 | 4, nullptr, {"-", "!None", "-", "All Devices by Channel", "-", "Keys", "Pads (disabled)"}},
        {"a port", 2, &midicommon_ui_test::pads, {"-", "None", "-", "All Devices by Channel", "-", "Keys",
                                                  "!Pads (disabled)"}},
        {"single port", 2 | 1, &midicommon_ui_test::keys, {"-", "None", "-", "!Keys", "Pads (disabled)"}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.label);
        long count = 0;
        t_atom *names = nullptr;
        sysmidi_listportitems(r.flags, r.current ? this->*r.current : nullptr, 1, &count, &names);
        std::vector<std::string> items;
        for (long i = 0; i < count; ++i)
            items.emplace_back(atom_getsym(names + i)->s_name);
        // The array is the caller's to free, and its texts have been copied into items by now.
        sysmem_freeptr(names);
        EXPECT_EQ(items, r.items);
    }
}

TEST_F(midicommon_ui_test, a_context_menu_item_sets_the_port_none_or_all_devices)
{
    t_object *notein = box("notein");
    ASSERT_NE(notein, nullptr);
    EXPECT_EQ(zov_test::objectspecific_items(notein),
              (std::vector<std::string>{"-", "None", "-", "!All Devices by Channel", "-", "Keys", "Pads (disabled)"}));
    // The rows run on one box, each from the state the row before left. The last picks Pads, since
    // a disabled port can still be chosen.
    const struct {
        long item;
        t_atom_long answer;
        const char *name;
    } rows[] = {
        {5, 0, "Keys"}, {1, 0, "none"}, {3, 0, "all"}, {6, 0, "Pads"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.item);
        const t_atom_long answer = choose(notein, r.item);
        EXPECT_EQ(name_of(notein), r.name);
        t_midiportinfo *port = midi(notein)->m_port;
        // None and all devices both answer 0, so only the name tells them apart.
        EXPECT_EQ(answer, port ? port->id + 1 : 0);
    }
    // A single-port box has no all-devices item: its ports follow None.
    t_object *midiin = box("midiin");
    ASSERT_NE(midiin, nullptr);
    // Without the all-devices item the list is separator, None, separator, Keys, Pads, so item 3
    // is Keys here and not all devices as on notein.
    choose(midiin, 3);
    EXPECT_EQ(name_of(midiin), "Keys");
    choose(midiin, 1);
    EXPECT_EQ(name_of(midiin), "none");
    EXPECT_EQ(zov_test::objectspecific_items(midiin),
              (std::vector<std::string>{"-", "!None", "-", "Keys", "Pads (disabled)"}));
}

// A choice from the menu tells the box's watchers of its new name, as a
// double click does.
TEST_F(midicommon_ui_test, a_choice_from_the_menu_touches_the_name)
{
    // The t_object has to come first, so that a pointer to the watcher is also a pointer to its
    // object. The vector stays the test's own.
    struct watcher {
        t_object ob;
        std::vector<std::string> *names;
    };
    // Static, so the class is made once even when the test is repeated in one process.
    static t_class *wc = [] {
        t_class *c = class_new("midiuitest_watcher", nullptr, nullptr, sizeof(watcher), nullptr, 0);
        // Other notifications pass through this method too, so it takes only attr_modified with
        // data, and asks that data, the attribute, for its name.
        class_addmethod(c, fn_cast<method>(+[](watcher *w, t_symbol *, t_symbol *msg, void *, void *data) {
                            if (msg == S("attr_modified") && data)
                                if (auto *n = static_cast<t_symbol *>(object_method(data, S("getname"))))
                                    w->names->push_back(n->s_name);
                            return static_cast<void *>(nullptr);
                        }),
                        "notify", ATOM_PRIVATE, 0);
        return c;
    }();
    t_object *notein = box("notein");
    ASSERT_NE(notein, nullptr);
    std::vector<std::string> names;
    auto *w = static_cast<watcher *>(object_alloc(wc));
    // Set before attaching, since a notification that arrived earlier would write through an unset
    // pointer.
    w->names = &names;
    object_attach_byptr_register(w, jbox_get_object(notein), _sym_box);
    for (const auto &[item, name] : {std::pair{5L, "Keys"}, std::pair{1L, "none"}, std::pair{3L, "all"}}) {
        SCOPED_TRACE(item);
        names.clear();
        choose(notein, item);
        EXPECT_EQ(name_of(notein), name);
        // Each step really changes the name, starting from all, and has to announce it exactly
        // once; other attributes may be reported beside it.
        EXPECT_EQ(std::count(names.begin(), names.end(), "name"), 1);
    }
    // The watcher has to go before the test returns: TearDown frees the box later, when the vector
    // it writes to no longer exists.
    object_detach_byptr(w, jbox_get_object(notein));
    object_free(w);
}

TEST_F(midicommon_ui_test, a_port_chosen_from_the_menu_drops_the_letter_of_the_one_before)
{
    t_object *notein = box("notein b");
    ASSERT_NE(notein, nullptr);
    ASSERT_EQ(midi(notein)->m_port, pads);
    choose(notein, 5);
    ASSERT_EQ(midi(notein)->m_port, keys);
    // The letter 2 of Pads has to be gone, or the update of Pads below could pull the box back to
    // it. It isn't replaced by the 1 of Keys either.
    EXPECT_EQ(midi(notein)->m_abbrev, 0);
    // Pads changes: the box stays with the port chosen.
    object_method(jbox_get_object(notein), S("inportupdate"), pads, reinterpret_cast<void *>(1));
    EXPECT_EQ(midi(notein)->m_port, keys);
}

TEST_F(midicommon_ui_test, the_popup_of_a_double_click_lists_the_ports_and_sets_the_chosen_one)
{
    // Popups with their choice in the first row open just below the
    // pointer, so the keys alone move through them.
    t_object *notein = box("notein");
    ASSERT_NE(notein, nullptr);
    EXPECT_EQ(double_click(notein, {juce::KeyPress::downKey, juce::KeyPress::returnKey}),
              std::vector<std::string>{"None"});
    EXPECT_EQ(midi(notein)->m_port, nullptr);
    // A box on all devices has no port either; the mode of 0 is what makes this one none.
    EXPECT_EQ(midi(notein)->m_mode, 0);
    EXPECT_EQ(name_of(notein), "none");
    // Escape leaves the choice as it is.
    EXPECT_EQ(double_click(notein, {juce::KeyPress::downKey, juce::KeyPress::escapeKey}),
              std::vector<std::string>{"*None"});
    EXPECT_EQ(name_of(notein), "none");
    // Down to Keys past None and the all-devices item.
    EXPECT_EQ(double_click(notein, {juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::downKey,
                                    juce::KeyPress::returnKey}),
              (std::vector<std::string>{"*None", "All Devices by Channel", "Keys"}));
    EXPECT_EQ(midi(notein)->m_port, keys);
    EXPECT_EQ(midi(notein)->m_chosenport, keys->id + 1);
    // This box had no letter before, and the choice from the popup gives it the letter of Keys.
    EXPECT_EQ(midi(notein)->m_abbrev, 1);
    EXPECT_EQ(name_of(notein), "Keys");

    // A box listening to all devices has that item ticked.
    t_object *all = box("notein");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(double_click(all, {juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::escapeKey}),
              (std::vector<std::string>{"None", "*All Devices by Channel"}));
    EXPECT_EQ(name_of(all), "all");

    // A single-port box has no all-devices item; the last port is disabled.
    t_object *midiin = box("midiin");
    ASSERT_NE(midiin, nullptr);
    // A new midiin has Keys ticked without any argument, as it can't listen to all devices and
    // starts on a port.
    EXPECT_EQ(double_click(midiin, {juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::downKey,
                                    juce::KeyPress::returnKey}),
              (std::vector<std::string>{"None", "*Keys", "Pads (disabled)"}));
    EXPECT_EQ(midi(midiin)->m_port, pads);
}

}
