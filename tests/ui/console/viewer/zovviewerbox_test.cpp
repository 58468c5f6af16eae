// The viewer box: its own console fed from its inlet, the rows' colours by
// kind and shown index, and the rows as the list paints them.
#include "tests/ui/console/viewer/console_fixture.h"

#include "tests/graphics/draw/golden_compare.h"
#include "support/component_holder_view.h"
#include "support/interface_colours.h"
#include "ui/console/viewer/event_viewer_component.h"
#include "ui/console/viewer/zovviewerbox.h"
#include "ui/console/viewer/zovwindow_event_viewer_model.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"

#include <memory>

namespace {

using zov_test::console_test;
using strings = std::vector<std::string>;

// Compares without tolerance, which works because the tests set a stored colour against another
// reading of it and calculate nothing.
bool same(const t_jrgba &a, const t_jrgba &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// Each test has a viewer box of its own in a fresh patcher. Posts go into that box's console and
// are served, then the tests ask the model, the box's messages or the painted list what became of
// them.
class viewerbox_test : public console_test {
protected:
    static void SetUpTestSuite()
    {
        console_test::SetUpTestSuite();
        // The theme colours have to be loaded before a box is made, as the box's colour attributes
        // start from them.
        zov_test::load_shipped_interface_colours();
    }
    void SetUp() override
    {
        console_test::SetUp();
        p = patcher();
        box = newobject_sprintf(p, "@zovclass zovviewerbox @patching_rect 0 0 400 200");
        ASSERT_NE(box, nullptr);
        own = zovviewerbox_console(box);
        ASSERT_NE(own, nullptr);
    }
    void TearDown() override
    {
        // The list component goes before the box it was made for, and the box before the base
        // class cleans up.
        component.reset();
        object_free(box);
        console_test::TearDown();
    }
    ZovWindowEventViewerModel &model() { return *zovviewerbox_model(box); }
    // In the tests below, kind 0 is a post, 1 an error, 2 a warning and 3 a bug.
    void post_own(t_object *from, long kind, const char *text)
    {
        zovwindow_poststring(own, from, kind, 7, text);
        serve();
    }
    t_jrgba attr(const char *name)
    {
        t_jrgba c = {};
        object_attr_getjrgba(box, gensym(name), &c);
        return c;
    }
    // Asks as the list does: the shown row goes in as a pointer-sized number and the colours come
    // back through the two pointers. The second colour is ignored here.
    t_jrgba asked(const char *message, long row)
    {
        t_jrgba c = {}, second = {};
        object_method(box, gensym(message), reinterpret_cast<void *>(row), &c, &second);
        return c;
    }
    // The box's list for a view, sized.
    juce::Image paint(int width, int height)
    {
        // Each call makes a new component and lets go of the former one, so a selection made in
        // the old list does not carry over.
        component = zov_test::component_for_new_view<EventViewerComponent>(box);
        EXPECT_EQ(component.get(), zovviewerbox_component(box));
        component->setBounds(0, 0, width, height);
        component->refresh();
        return component->createComponentSnapshot(component->getLocalBounds(), true, 1.0f);
    }

    t_object *p = nullptr;
    t_object *box = nullptr;
    zovwindow *own = nullptr;
    std::unique_ptr<EventViewerComponent> component;
};

TEST_F(viewerbox_test, its_inlet_posts_into_its_own_console)
{
    EXPECT_NE(own, zovwindow_instance());
    object_method(box, gensym("bang"));
    object_method_long(box, gensym("int"), 5, nullptr);
    t_atom args[2];
    atom_setlong(args, 1);
    atom_setlong(args + 1, 2);
    object_method_typed(box, gensym("foo"), 2, args, nullptr);
    object_method_typed(box, gensym("alone"), 0, nullptr, nullptr);
    // Just the second atom changes; the first still holds 1, so the list reads "1 2.5".
    atom_setfloat(args + 1, 2.5);
    object_method_typed(box, gensym("list"), 2, args, nullptr);
    serve();
    // A named message keeps its name in front of its arguments, while a list is posted without the
    // word "list".
    EXPECT_EQ(texts(model().shownRows()), (strings{"bang", "5", "foo 1 2", "alone", "1 2.5"}));
    for (const Postrow *r : model().shownRows()) {
        EXPECT_EQ(r->kind, 0);
        // What comes through the inlet has no posting object to refer to.
        EXPECT_EQ(postrow_validreferent(r), nullptr);
    }
}

TEST_F(viewerbox_test, row_colours_follow_kind_and_shown_index)
{
    t_object *m = poster("metro");
    post_own(m, 1, "error A");
    post_own(m, 1, "error B");
    post_own(m, 2, "warning");
    post_own(m, 3, "bug");
    post_own(m, 0, "post");
    post_own(m, 0, "post 2");
    // Even rows take the first background and odd rows the second. The bug in row 3 uses the
    // warnings' second background but its own text colour, and posts alone give the name a colour
    // different from the text.
    const struct {
        long row;
        const char *background;
        const char *text;
        const char *name;
    } cases[] = {
        {0, "errorbg1", "errortext", "errortext"}, {1, "errorbg2", "errortext", "errortext"},
        {2, "warnbg1", "warntext", "warntext"},    {3, "warnbg2", "bugtext", "bugtext"},
        {4, "bgcolor", "posttext", "postobject"},  {5, "stripe2", "posttext", "postobject"},
        {6, "bgcolor", "posttext", "postobject"}, // past the shown rows: a post
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(same(asked("background", c.row), attr(c.background))) << c.row;
        EXPECT_TRUE(same(asked("textcolor", c.row), attr(c.text))) << c.row;
        EXPECT_TRUE(same(asked("name_textcolor", c.row), attr(c.name))) << c.row;
    }
    t_jrgba first = {}, hilite = {};
    // Row 4 is a post; its name comes with a second colour, the one for highlighting.
    object_method(box, gensym("name_textcolor"), reinterpret_cast<void *>(4), &first, &hilite);
    EXPECT_TRUE(same(hilite, attr("hilitetext")));
    // The stripes count what is shown: hiding the first error moves the second up.
    model().setTextFilter("error B");
    EXPECT_TRUE(same(asked("background", 0), attr("errorbg1")));
}

TEST_F(viewerbox_test, colours_start_from_the_theme)
{
    const struct {
        const char *attribute;
        const char *theme;
    } cases[] = {
        {"bgcolor", "inspector_background"},  {"stripe2", "refbar_stripe2"},
        {"errortext", "zovwindow_errortext"}, {"hilitetext", "toolbar_enabled_on"},
        {"selectionbg", "zovwindow_selection_background"},
    };
    for (const auto &c : cases) {
        t_jrgba theme = {};
        // No attribute was set on this box, so each one should still equal the theme's entry.
        jcolor_getcolor(gensym(c.theme), &theme, nullptr);
        EXPECT_TRUE(same(attr(c.attribute), theme)) << c.attribute;
    }
}

TEST_F(viewerbox_test, filter_messages_change_the_lists)
{
    t_object *q = patcher();
    // The last argument decides whether the list is kept: 0 adds the class to it, 1 empties it
    // first. An empty name is not added.
    object_method(box, gensym("classfilter"), gensym("metro"), reinterpret_cast<void *>(0));
    object_method(box, gensym("classfilter"), gensym(""), reinterpret_cast<void *>(0));
    EXPECT_EQ(model().classes, (std::vector<t_symbol *>{gensym("metro")}));
    object_method(box, gensym("classfilter"), gensym("counter"), reinterpret_cast<void *>(1));
    EXPECT_EQ(model().classes, (std::vector<t_symbol *>{gensym("counter")}));
    // The three numbers are add or remove, current patcher or list, and whether to clear.
    const auto patcherfilter = [&](t_object *pt, long add, long current, long clear) {
        object_method(box, gensym("patcherfilter"), pt, reinterpret_cast<void *>(add),
                      reinterpret_cast<void *>(current), reinterpret_cast<void *>(clear));
    };
    patcherfilter(p, 1, 0, 0);
    patcherfilter(q, 1, 0, 0);
    patcherfilter(p, 0, 0, 0);
    EXPECT_EQ(model().patchers, (std::vector<t_object *>{q}));
    // With current set, the patcher goes into currentPatcher, which is kept apart from the list of
    // patchers.
    patcherfilter(p, 1, 1, 0);
    EXPECT_EQ(model().currentPatcher, p);
    patcherfilter(p, 0, 1, 1);
    EXPECT_EQ(model().currentPatcher, nullptr);
    EXPECT_TRUE(model().patchers.empty());
    // The class list still held counter from above, so this shows that it is really emptied.
    zovviewerbox_clearfilterlist(box);
    EXPECT_TRUE(model().classes.empty());
}

TEST_F(viewerbox_test, selected_and_object_rows_come_in_display_order)
{
    t_object *a = poster("metro"), *b = poster("counter");
    post_own(a, 0, "a1");
    post_own(b, 0, "b1");
    post_own(a, 0, "a2");
    post_own(nullptr, 0, "none");
    // Called for the component it makes, because the selection lives in its list.
    paint(300, 100);
    // Row 2 is selected first and row 0 added to it, the opposite of the display order, so the
    // result shows that the order does not come from the clicks.
    component->getList().selectRowInternal(2, true, true, false);
    component->getList().selectRowInternal(0, true, false, false);
    std::vector<Postrow *> rows;
    zovviewerbox_makeselectedarray(box, rows);
    EXPECT_EQ(texts(rows), (strings{"a1", "a2"}));
    // Cleared before each call, so that rows from the last one cannot hide a missing result.
    rows.clear();
    zovviewerbox_selectbyreferent(box, a, rows);
    EXPECT_EQ(texts(rows), (strings{"a1", "a2"}));
    rows.clear();
    // A null object stands for the rows posted without one.
    zovviewerbox_selectbyreferent(box, nullptr, rows);
    EXPECT_EQ(texts(rows), (strings{"none"}));
}

TEST_F(viewerbox_test, paints_rows_by_kind_with_badge_names_stripes_and_selection)
{
    // The numbers 7 and 12345 give a narrow and a wide badge to lay out.
    t_object *m = poster("metro"), *c = poster("counter", nullptr, 7), *w = poster("watch", nullptr, 12345);
    post_own(m, 0, "a post of metro");
    post_own(m, 1, "an error of metro");
    // The line break makes this row two lines high, which moves the rows after it.
    post_own(m, 2, "a warning\nover two lines");
    post_own(m, 3, "a bug");
    zovwindow_poststring(own, c, POST_KIND_INFO, 7, "badge seven");
    zovwindow_poststring(own, w, POST_KIND_INFO, 7, "a wider badge");
    serve();
    post_own(nullptr, 0, "a row without a name");
    const juce::Image plain = paint(360, 240);
    zov_test::expect_matches_golden(plain, zov_test::source_folder("tests/ui/console/viewer/golden"), "console_rows");
    component->getList().selectRowInternal(1, true, true, false);
    model().setShowTimes(true);
    // Taken from the same component, since paint() would make a new one without the selection.
    const juce::Image timed = component->createComponentSnapshot(component->getLocalBounds(), true, 1.0f);
    zov_test::expect_matches_golden(timed, zov_test::source_folder("tests/ui/console/viewer/golden"),
                                    "console_rows_timed_selected");
}

TEST_F(viewerbox_test, a_new_font_remeasures_rows_and_the_line_height)
{
    post_own(nullptr, 0, "text");
    // The line height belongs to the list, so a component has to exist before it can be read.
    paint(300, 100);
    const int before = component->getList().getLineHeight();
    zovviewerbox_setfont(box, gensym("Arial"), 24);
    EXPECT_FLOAT_EQ(model().getFont().getHeightInPoints(), 24.0f);
    // The product is truncated: a font height of 27.3 gives 40.95 and so 40 pixels.
    EXPECT_EQ(component->getList().getLineHeight(), static_cast<int>(model().getFont().getHeight() * 1.5f));
    EXPECT_GT(component->getList().getLineHeight(), before);
    zovviewerbox_setfont(box, nullptr, 0); // keeps both
    EXPECT_FLOAT_EQ(model().getFont().getHeightInPoints(), 24.0f);
    // The box's own font attributes lead there too.
    object_attr_setfloat(box, gensym("fontsize"), 9);
    EXPECT_FLOAT_EQ(model().getFont().getHeightInPoints(), 9.0f);
}

}
