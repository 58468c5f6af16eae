// What a patcher view tells its toolbars: which commands show by the
// interface definition's command groups, and the progress bar drawn over
// an icon from the owner's percent or the plug-in scan's.
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/patcherview_internal.h"

#include "app/interface/jmenu_records.h"
#include "app/object/zov_object.h"
#include "app/interface/jtoolbar.h"
#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/window/patcher_frame_component.h"
#include "patcher/record/jpatcher.h"

#include <gtest/gtest.h>

using namespace patcherview_detail;

namespace {

// Asks a view which toolbar commands show, lets it paint progress bars on small clear images, and
// checks a real frame's buttons. The percents come from two places the tests control: an object of
// a small registered class, set as the view's owner, and a function bound to a symbol. Both hand
// back a variable that is changed between paints. Nothing here takes a command out of a group
// again, so the tests use command names of their own.
struct owner {
    // The header must stay first: allocated objects are cast to owner, and this member's address
    // is handed out as the object.
    t_object ob;
    double percent;
};

// The result is a double, so a caller needs a function pointer of this type; object_method would
// hand back a pointer-sized value.
double owner_percent(owner *x)
{
    return x->percent;
}

// The static makes and registers the class once, on the first call. It has no constructor, so
// objects come straight from object_alloc and percent must be set by hand.
t_class *owner_class()
{
    static t_class *c = [] {
        t_class *k = class_new("pvtbtest_owner", nullptr, nullptr, sizeof(owner), nullptr, 0);
        class_addmethod(k, fn_cast<method>(owner_percent), "getremotetargetpercent", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// The value -1 means no scan is running.
long s_scan_percent = -1;

long scan_percent(void *)
{
    return s_scan_percent;
}

void group(const char *id, const char *command)
{
    t_atom a;
    atom_setsym(&a, gensym(command));
    jcommandgroup_new(gensym(id), 1, &a);
}

class view_toolbar_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_patcher_internals_init();
        m_obj_init();
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    }
    void TearDown() override { object_free(patcher); }
    view *make()
    {
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        return static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
    }
    long visible(view *v, const char *cmd, long withmods)
    {
        return reinterpret_cast<t_atom_long>(object_method(&v->ob, gensym("toolbarcommandvisible"), gensym(cmd),
                                                           reinterpret_cast<void *>(withmods)));
    }

    t_object *patcher = nullptr;
};

TEST_F(view_toolbar_test, command_groups_hide_and_a_project_shows_again)
{
    // The same command is put in both groups, so that a single name can be seen hidden without a
    // project and shown again with one.
    group("patchereditor_hidden", "pvtb_hidden");
    group("projecteditor", "pvtb_hidden");
    group("default_excluded", "pvtb_excluded");
    view *v = make();
    EXPECT_EQ(visible(v, "pvtb_hidden", 0), 0);
    // A command in none of these groups shows even when the modifications are asked about.
    EXPECT_EQ(visible(v, "pvtb_plain", 1), 1);
    // Left out by default only where the modifications are asked about.
    EXPECT_EQ(visible(v, "pvtb_excluded", 0), 1);
    EXPECT_EQ(visible(v, "pvtb_excluded", 1), 0);
    // In a project the project editor's commands come back.
    auto *jp = reinterpret_cast<t_jpatcher *>(patcher);
    t_object *project = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    jp->p_project = project;
    EXPECT_EQ(visible(v, "pvtb_hidden", 0), 1);
    // The borrowed pointer is cleared before its object is freed, so that the patcher does not
    // keep a dangling project.
    jp->p_project = nullptr;
    object_free(project);
    object_free(v);
}

TEST_F(view_toolbar_test, the_remote_build_bar_shows_the_owners_percent)
{
    view *v = make();
    auto *o = static_cast<owner *>(object_alloc(owner_class()));
    o->percent = 50;
    object_attr_setobj(&v->ob, gensym("owner"), &o->ob);
    // The image starts fully transparent, so an alpha of 0 later means that nothing was painted
    // there.
    juce::Image icon(juce::Image::ARGB, 24, 24, true);
    {
        // The inner block ends the Graphics, and with it the drawing, before any pixel is read.
        juce::Graphics g(icon);
        object_method(&v->ob, gensym("paintovericon"), gensym("pexoremotebuild"), reinterpret_cast<void *>(1),
                      nullptr, &g, reinterpret_cast<void *>(24), reinterpret_cast<void *>(24));
    }
    // The bar is 4 high from 0.725 of the height; the first half of its 0.8 width is cyan.
    const juce::Colour done = icon.getPixelAt(6, 19), todo = icon.getPixelAt(17, 19);
    EXPECT_GT(done.getGreen(), 240);
    EXPECT_GT(done.getBlue(), 240);
    EXPECT_LT(done.getRed(), 80);
    EXPECT_GT(todo.getRed(), 100);
    // Row 10 is above the bar and column 23 beyond its right end, so both stay clear.
    EXPECT_EQ(icon.getPixelAt(6, 10).getAlpha(), 0);
    EXPECT_EQ(icon.getPixelAt(23, 19).getAlpha(), 0);

    // No progress, no bar; not enabled, nothing drawn.
    for (const auto &[percent, enabled] : {std::pair{-1.0, 1}, std::pair{50.0, 0}}) {
        // Each pair breaks one condition only: first a percent of -1 while enabled, then 50 while
        // not enabled.
        o->percent = percent;
        juce::Image clean(juce::Image::ARGB, 24, 24, true);
        {
            juce::Graphics g(clean);
            object_method(&v->ob, gensym("paintovericon"), gensym("pexoremotebuild"),
                          reinterpret_cast<void *>(static_cast<t_atom_long>(enabled)), nullptr, &g,
                          reinterpret_cast<void *>(24), reinterpret_cast<void *>(24));
        }
        EXPECT_EQ(clean.getPixelAt(6, 19).getAlpha(), 0) << percent;
    }
    // The view lets go of its owner before either is freed, so it never holds a pointer to a freed
    // object.
    object_attr_setobj(&v->ob, gensym("owner"), nullptr);
    object_free(v);
    object_free(o);
}

TEST_F(view_toolbar_test, the_plug_in_scan_shows_its_bar_until_it_is_all_but_done)
{
    // The symbol holds a function's address, not an object, so it is to be called and never sent a
    // message.
    gensym("##setplugpath_vstscan_percent##")->s_thing = reinterpret_cast<t_object *>(scan_percent);
    view *v = make();
    const struct {
        long percent;
        bool bar;
    } cases[] = {{50, true}, {0, true}, {98, true}, {99, false}, {-1, false}};
    // The limit lies between 98, which still has a bar, and 99, which has none. At 0 nothing is
    // filled but the background is drawn, so column 17 is painted there too.
    for (const auto &c : cases) {
        s_scan_percent = c.percent;
        juce::Image icon(juce::Image::ARGB, 24, 24, true);
        {
            juce::Graphics g(icon);
            object_method(&v->ob, gensym("paintovericon"), gensym("browser_plugin"), reinterpret_cast<void *>(1),
                          nullptr, &g, reinterpret_cast<void *>(24), reinterpret_cast<void *>(24));
        }
        // The bar's background spans 0.8 of the width, 4 high from 0.725 of the height.
        EXPECT_EQ(icon.getPixelAt(17, 19).getAlpha() > 0, c.bar) << c.percent;
        EXPECT_EQ(icon.getPixelAt(6, 10).getAlpha(), 0) << c.percent;
    }
    // The function stays bound to the symbol after this test, so its answer goes back to no scan.
    s_scan_percent = -1;
    object_free(v);
}

// A view in a window of its own, its frame's bottom toolbar showing two
// commands: "invalidatetoolbar" refreshes their states and
// "updatevisibletoolbarcommands" asks again which of them show.
TEST_F(view_toolbar_test, the_own_frames_toolbars_refresh_and_lay_out_again)
{
    for (const char *message : {"pvtb_ticked", "pvtb_shown"})
        jcommand_new(gensym(message), gensym(message), gensym("owner"), nullptr, nullptr, nullptr, nullptr, nullptr,
                     0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    t_atom entries[2];
    atom_setsym(entries, gensym("pvtb_ticked"));
    atom_setsym(entries + 1, gensym("pvtb_shown"));
    jtoolbar_new(gensym("pvtb_bar"), 2, entries);
    t_atom a;
    atom_setobj(&a, patcher);
    auto *v = static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 1, &a));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->patcherframe, nullptr);
    object_attr_setsym(&v->ob, gensym("toolbarid"), gensym("pvtb_bar"));
    // The toolbar id is set first, then the frame is told to take it up. The item pointers are
    // fetched only after that.
    v->patcherframe->toolbarChanged();
    PatcherToolbarComponent *bar = v->patcherframe->getToolbar(PatcherToolbarComponent::bottom);
    PatcherToolbarItemComponent *ticked = bar->getItemForCommand(gensym("pvtb_ticked"));
    PatcherToolbarItemComponent *shown = bar->getItemForCommand(gensym("pvtb_shown"));
    ASSERT_NE(ticked, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(ticked->getToggleState());
    EXPECT_TRUE(shown->isVisible());

    // The state is written straight into the command's record, which tells no button; the button
    // catches up on "invalidatetoolbar". The hiding group is added before that message too, so one
    // refresh shows which of the two changes it handles.
    jcommand_lookup(gensym("pvtb_ticked"))->state = 1;
    group("patchereditor_hidden", "pvtb_shown");
    object_method(&v->ob, gensym("invalidatetoolbar"));
    EXPECT_TRUE(ticked->getToggleState());
    EXPECT_TRUE(shown->isVisible()) << "refreshing lays nothing out";
    object_method(&v->ob, gensym("updatevisibletoolbarcommands"));
    EXPECT_FALSE(shown->isVisible());
    // The command's record outlives the view, so its state is put back.
    jcommand_lookup(gensym("pvtb_ticked"))->state = 0;
    object_free(v);
}

}
