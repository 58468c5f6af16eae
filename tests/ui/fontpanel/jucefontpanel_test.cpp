/*
 * Drives the shared font panel through the jucefontpanel calls and checks the panel object,
 * component and window behind them. All three belong to the process, not to a test: the first call
 * makes the panel object, the first jucefontpanel_show() adds its component and window, and
 * quittask_exec() frees them at the end of the suite. The first test must therefore run before
 * anything else has shown the panel. The second works in either case, as it begins with a show
 * call of its own.
 */
#include "ui/fontpanel/font_panel_component.h"
#include "ui/fontpanel/jucefontpanel.h"
#include "tests/app/toolkit/toolkit_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jwind.h"
#include "zov/quittask.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Quitting frees the shared panel and its window.
class FontPanel : public zov_test::toolkit_test {
protected:
    // The toolkit comes up first, then the window class, which has to be registered before the
    // first show call makes the panel's window.
    static void SetUpTestSuite()
    {
        zov_test::toolkit_test::SetUpTestSuite();
        jwind_initclass(); // the program registers it at start-up
    }
    static void TearDownTestSuite()
    {
        // Runs before the base class's tear-down, so the panel and window are freed ahead of it;
        // the null check proves the shared pointer was cleared too.
        quittask_exec();
        EXPECT_EQ(zov_fontpanel::shared(), nullptr);
        zov_test::toolkit_test::TearDownTestSuite();
    }
};

// Reads an attribute as a list of numbers. Starting from a zero count and a null pointer makes the
// getter allocate the atoms, which are then this function's to free. A failed read gives an empty
// list.
std::vector<double> floats(t_object *x, const char *attr)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(x, gensym(attr), &ac, &av) == 0)
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
    if (av)
        sysmem_freeptr(av);
    return out;
}

// In order: the first calls find the panel unprepared, then it is shown.
TEST_F(FontPanel, one_shared_panel_made_by_the_first_call_and_prepared_by_showing)
{
    // Even this query makes the panel object, but not its component, which stays null until a show
    // call.
    EXPECT_FALSE(jucefontpanel_isvisible());
    t_object *panel = zov_fontpanel::shared();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(zov_fontpanel::component(), nullptr);
    jucefontpanel_setselection(gensym("Lato"), nullptr, 0, 0, 12); // no component: nothing
    EXPECT_EQ(zov_fontpanel::component(), nullptr);

    // Prepared but never shown: the position reads 100, 100.
    jucefontpanel_show(0);
    // Showing with 0 is enough to build the component and window, while leaving them hidden.
    FontPanelComponent *c = zov_fontpanel::component();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(floats(panel, "windowrect"), (std::vector<double>{100, 100, 400, 300}));
    t_symbol *title = object_attr_getsym(panel, gensym("title"));
    EXPECT_STREQ(title->s_name, "Fonts");
    // A non-zero result means the set was refused: the title can't be changed from outside.
    EXPECT_NE(object_attr_setsym(panel, gensym("title"), gensym("Other")), 0);
    t_atom three[3];
    for (auto &a : three)
        atom_setfloat(&a, 5);
    // The rectangle takes four numbers, so a list of three is refused as well.
    EXPECT_NE(object_attr_setvalueof(panel, gensym("windowrect"), 3, three), 0);
    // The method's integer answer comes back in a pointer and is cast back: 1 enables the command,
    // 0 disables it.
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(panel, gensym("updatecommand"), gensym("close"))), 1);
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(panel, gensym("updatecommand"), gensym("save"))), 0);

    // The panel owns a floating window object that it keeps.
    t_object *window = zov_fontpanel::window();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(object_classname(window)->s_name, "jwind");
    EXPECT_EQ(object_attr_getchar(window, gensym("floating")), 1);
    // A count of one is the panel's own hold, which keeps the window alive when it is closed
    // below.
    EXPECT_EQ(object_attr_getlong(window, gensym("refcount")), 1);

    jucefontpanel_show(1);
    EXPECT_TRUE(jucefontpanel_isvisible());
    // The same pointer as before: showing reuses the prepared component and builds no second one.
    EXPECT_EQ(zov_fontpanel::component(), c);
    juce::Component *frame = nullptr;
    // The method writes its answer through the pointer, so a frame still null means that nothing
    // was written.
    object_method(window, gensym("getcomponent"), &frame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(c->getTopLevelComponent(), frame);
    EXPECT_EQ(frame->getName(), juce::String("Fonts"));
    jucefontpanel_show(0);
    EXPECT_FALSE(jucefontpanel_isvisible());

    // Closing the window only hides it: the panel shows it again.
    jucefontpanel_show(1);
    // Sends the window the close message itself, bypassing jucefontpanel_show().
    object_method_typed(window, gensym("close"), 0, nullptr, nullptr);
    EXPECT_FALSE(jucefontpanel_isvisible());
    EXPECT_EQ(zov_fontpanel::window(), window);
    jucefontpanel_show(1);
    EXPECT_TRUE(jucefontpanel_isvisible());
    jucefontpanel_show(0);
}

TEST_F(FontPanel, a_selection_shows_its_font_and_mixed_values_show_nothing)
{
    // Makes the component if no earlier test has, so this test can also run alone.
    jucefontpanel_show(0);
    FontPanelComponent *c = zov_fontpanel::component();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->families().contains("Lato")) << "the test fonts include Lato";
    // Each bit of the mixed value blanks one field and leaves the others: 4 empties the size but
    // keeps Lato, 1 empties the family but keeps "9".
    struct {
        long mixed;
        double size;
        const char *family, *size_text;
    } cases[] = {{0, 12, "Lato", "12"}, {0, 10.5, "Lato", "10.5"}, {4, 12, "Lato", ""}, {1, 9, "", "9"}};
    for (auto &k : cases) {
        SCOPED_TRACE(k.mixed);
        jucefontpanel_setselection(gensym("Lato"), nullptr, 0, k.mixed, k.size);
        EXPECT_EQ(c->selectedFamily(), juce::String(k.family));
        EXPECT_EQ(c->sizeText(), juce::String(k.size_text));
    }
    // Fixed width only: a proportional family leaves the list.
    jucefontpanel_setselection(gensym("Lato"), nullptr, 1, 0, 12);
    EXPECT_TRUE(c->fixedWidthOnly());
    EXPECT_FALSE(c->families().contains("Lato"));
    jucefontpanel_setselection(gensym("Lato"), nullptr, 0, 0, 12);
    EXPECT_TRUE(c->families().contains("Lato"));
}

}
