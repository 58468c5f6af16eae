// The context menu of a box in a locked view: the parameter's items first,
// then the box's own with their separator and shortcut; a chosen item goes
// back to whoever gave it. The parameter's items are the test's own.
#include "ui/editing/gui/box_gui.h"

#include "objects/control/common/internals.h"
#include "support/interface_colours.h"
#include "support/patcher_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/editing/gui/menu_typing.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// How many items the parameter reports. Use 0 or 2 only, as the function below fills arrays of
// exactly two. SetUp does not reset it, so each test sets its own value.
long s_parameter_items = 0;
// The item numbers handed to object_parameter_contextaction, in call order; SetUp empties the
// list.
std::vector<long> s_actions;

// Copies a text into memory from sysmem_newptr, the allocator that also provides the arrays
// holding these texts. One byte is added for the closing zero: "Show Automation" has 15 characters
// and takes 16 bytes.
char *copy(const char *s)
{
    auto *out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(std::strlen(s) + 1)));
    std::strcpy(out, s);
    return out;
}

}

// Hands out freshly allocated arrays and texts on each call and keeps no pointer to them, so their
// release is left to the caller.
extern "C" t_zov_err object_parameter_getcontextmenuitems(t_object *, long *count, long **items, char ***texts, long)
{
    *count = s_parameter_items;
    // With no items, the two array pointers stay untouched, so a caller has to go by the count.
    if (!s_parameter_items)
        return ERR_NONE;
    *items = static_cast<long *>(sysmem_newptr(sizeof(long) * 2));
    *texts = static_cast<char **>(sysmem_newptr(sizeof(char *) * 2));
    (*items)[0] = 1;
    (*items)[1] = 0;
    (*texts)[0] = copy("Show Automation");
    (*texts)[1] = copy("Map to Controller");
    return ERR_NONE;
}

// Only records the choice, so a test can tell that it went to the parameter and not to the box.
extern "C" t_zov_err object_parameter_contextaction(t_object *, long item)
{
    s_actions.push_back(item);
    return ERR_NONE;
}

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A box with a parameter switch and menu items of its own.
struct menu_box {
    // Must stay the first member: the object system handles a menu_box through a pointer to its
    // t_jbox and t_object.
    t_jbox box;
    char parameter_enable;
    // Held by pointer because object_alloc runs no C++ constructors; menu_box_new creates the
    // vector and menu_box_free deletes it.
    std::vector<long> *chosen;
};

// Serves both directions. A count of 0 asks for the items; any other count is the number of the
// chosen one, counted from 1 with the separator included: "---" is 1, "Reset" 2, "Freeze" 3.
void menu_box_items(menu_box *x, long *count, t_jbox_contextitem *items)
{
    if (*count != 0) {
        x->chosen->push_back(*count);
        return;
    }
    // Three entries are written without a check, so the caller's array needs room for at least
    // three.
    items[0] = {S("---"), nullptr, 0};
    items[1] = {S("Reset"), S("Ctrl+R"), 0};
    items[2] = {S("Freeze"), nullptr, 1};
    *count = 3;
}

t_class *menu_box_class();

void *menu_box_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<menu_box *>(object_alloc(menu_box_class()));
    jbox_new(&x->box, 0, ac, av);
    x->box.b_firstin = &x->box.b_ob;
    x->chosen = new std::vector<long>;
    // Comes last, so that any method called from here on finds `chosen` in place.
    jbox_ready(&x->box);
    return x;
}

void menu_box_free(menu_box *x)
{
    delete x->chosen;
    jbox_free(&x->box);
}

t_class *menu_box_class()
{
    // Built once, on the first call; menu_box_new gets the same class from here for each box it
    // allocates.
    static t_class *c = [] {
        t_class *k = class_new("tcls_menu", fn_cast<method>(menu_box_new), fn_cast<method>(menu_box_free),
                               sizeof(menu_box), nullptr, ATOM_VARARGS, 0);
        jbox_initclass(k, 0);
        // The name under which the box is asked for its items and told of a choice.
        class_addmethod(k, fn_cast<method>(menu_box_items), "locked_contextmenu", ATOM_PRIVATE, 0);
        // Exposes the char field by its offset, so a test that writes the field directly also
        // changes the attribute.
        class_addattr(k, attr_offset_new("parameter_enable", _sym_char, 0, nullptr, nullptr,
                                         offsetof(menu_box, parameter_enable)));
        class_register(_sym_box, k);
        return k;
    }();
    return c;
}

class box_contextmenu_test : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        editor_views_init();
        zov_internals_init();
        load_shipped_interface_colours();
        // Registers the class before SetUp creates a box by the name "tcls_menu".
        menu_box_class();
    }
    static void TearDownTestSuite() { menu_focus_holder_free(); }
    void SetUp() override
    {
        s_actions.clear();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, S(""));
        view = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
        object_attr_setlong(view, _sym_locked, 1);
        t_dictionary *d = box_dictionary({{"patching_rect", "20 20 60 20"}});
        t_atom a[2];
        // The box takes its patcher first and its dictionary second.
        atom_setobj(a, patcher);
        atom_setobj(a + 1, d);
        box = static_cast<menu_box *>(object_new_typed(_sym_box, S("tcls_menu"), 2, a));
        object_free(d);
    }
    void TearDown() override { object_free(patcher); }
    // Opens the box's menu in the locked view and returns once it has closed; the keys have to end
    // by closing it, as the Return key does here.
    juce::Image show(std::vector<int> keys)
    {
        return typing_into_menu([&] { object_method(&box->box.b_ob, S("boxcontextmenu"), view); }, std::move(keys));
    }

    t_object *patcher = nullptr;
    t_object *view = nullptr;
    menu_box *box = nullptr;
};

TEST_F(box_contextmenu_test, parameter_items_come_first_and_each_choice_goes_back_to_its_giver)
{
    ASSERT_NE(box, nullptr);
    box->parameter_enable = 1;
    s_parameter_items = 2;
    // Down to "Reset": the two parameter items, then past the separator.
    const juce::Image picture = show({juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::downKey,
                                      juce::KeyPress::returnKey});
    ASSERT_TRUE(picture.isValid());
    expect_matches_golden(picture, source_folder("tests/ui/editing/gui/golden"), "locked_context_menu");
    // "Reset" is the fourth entry of the whole menu but the second of the box's own three, so the
    // two parameter items have to be subtracted before the box is told.
    EXPECT_EQ(*box->chosen, std::vector<long>{2}) << "counted in the box's own items";
    EXPECT_TRUE(s_actions.empty());

    // Two steps down reach "Map to Controller". Only this choice may appear in s_actions, which
    // the first menu left empty.
    show({juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey});
    EXPECT_EQ(s_actions, std::vector<long>{1}) << "the second parameter item, counted from 0";
}

TEST_F(box_contextmenu_test, a_box_with_its_parameter_off_shows_only_its_own_items)
{
    ASSERT_NE(box, nullptr);
    box->parameter_enable = 0;
    s_parameter_items = 2;
    // The parameter still reports two items here, yet one step down must already reach "Reset".
    // Its number stays 2, as the separator counts.
    show({juce::KeyPress::downKey, juce::KeyPress::returnKey});
    EXPECT_EQ(*box->chosen, std::vector<long>{2}) << "the parameter's items are left out when it is off";
}

}
