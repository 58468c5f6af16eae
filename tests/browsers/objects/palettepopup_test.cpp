// The palette popup: its grid from the icon counts, the window it builds as
// a toolbar command's popup (the test is the opener that hands it the data
// and the owner view), the category carried to the next popup, an icon's
// click inserting its class, and closing.
#include "browsers/objects/palettepopup.h"
#include "browsers/objects/palettepopup_layout.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/viewcommands/view_commands.h"

#include "app/object/zov_object.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/message_loop_wait.h"
#include "support/patcher_fixture.h"
#include "ui/popupholder/jpopupholder.h"
#include "ui/toolbar/svgcolor.h"
#include "zov/dictionary_text.h"
#include "zov/dataobj.h"
#include "zov/jpatcher_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace patcherview_detail;
using zov_browsers::t_palettepopup;

namespace {

// Checks the popup's grid arithmetic on its own, then builds real popups over a visible owner view
// and reads their boxes, sizes and state. The fixture makes the owner patcher and its view; open()
// creates a popup, gives it its data and owner, and only then has the window built. Mouse events
// are imitated by notifications from the icon boxes. Windows, inserted boxes and freeing depend on
// queued work, so the tests run the message loop before they look. The category chosen last
// outlives a popup, and is reset after each test.
TEST(palettepopup_grid, columns_rows_and_window_size_from_the_icon_counts)
{
    // The expected sizes follow a step of 32 per icon. Seventeen columns give 17 * 32 + 16 = 560
    // and twelve give 400, while five would give 176 but the width stays at 240. Without tabs the
    // height is 49 + 32 per row, so three rows make 145; with tabs one row makes 114.
    const struct {
        long catcount, icons, maxicons;
        long cols, rows, width, height;
        double top;
    } cases[] = {
        {1, 40, 40, 17, 3, 560, 145, 12}, // 40 mod 17 = 6: the columns stay
        {1, 30, 30, 15, 2, 496, 113, 12}, // 30 mod 17 = 13: 17 - 4 / 2 columns
        {1, 5, 5, 5, 1, 240, 81, 12},     // one short row
        {0, 0, 0, 17, 0, 560, 49, 12},    // no data
        {3, 7, 12, 12, 1, 400, 114, 45},  // a row of the largest category under the tabs
    };
    for (const auto &c : cases) {
        const zov_browsers::palette_grid g = zov_browsers::palettepopup_grid(c.catcount, c.icons, c.maxicons);
        EXPECT_EQ(g.cols, c.cols) << c.icons;
        EXPECT_EQ(g.rows, c.rows) << c.icons;
        EXPECT_EQ(g.width, c.width) << c.icons;
        EXPECT_EQ(g.height, c.height) << c.icons;
        EXPECT_DOUBLE_EQ(g.top, c.top) << c.icons;
    }
}

class palettepopup_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_patcher_internals_init();
        m_obj_init();
        jpopupholder_initclass();
        svgcolor_initclass();
        uiboxes_initclasses();
        palettepopup_initclass();
    }
    void SetUp() override
    {
        owner_patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        // The owner patcher is unlocked before its view is made; the icon test inserts boxes into
        // it.
        object_attr_setlong(owner_patcher, _sym_locked, 0);
        t_atom av[2];
        atom_setobj(av, owner_patcher);
        atom_setsym(av + 1, gensym(""));
        owner = static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        owner->patchercomponent->setBounds(0, 0, 400, 300);
        owner->patchercomponent->addToDesktop(0);
        owner->patchercomponent->setVisible(true);
    }
    void TearDown() override
    {
        // The order matters: the popups hold pointers to the data and the owner view, so they go
        // first, and the view goes before the patcher it was made on.
        for (t_palettepopup *p : palettes)
            object_free(p);
        for (t_dictionary *d : datas)
            object_free(d);
        object_free(owner);
        object_free(owner_patcher);
        // Puts back the first category, or the next test's command popup would open on the one set
        // here.
        zov_browsers::palettepopup_setlastcategory(0);
    }
    // Three categories: 7, 12 and 3 icons.
    t_dictionary *three()
    {
        // The first category has its 7 icons in two lists, 4 primary and 3 secondary, which the
        // popup must join. The other two have primary classes only.
        const std::string text = "{\"categories\": [{\"name\": \"Basic\", \"primary_classes\": [" +
                                 list("b", 4) + "], \"secondary_classes\": [" + list("c", 3) +
                                 "]}, {\"name\": \"Sliders\", \"primary_classes\": [" + list("s", 12) +
                                 "]}, {\"name\": \"Buttons\", \"primary_classes\": [" + list("t", 3) + "]}]}";
        t_dictionary *d = nullptr;
        dictobj_dictionaryfromstring(&d, text.c_str(), 1, nullptr);
        // TearDown frees the dictionary, so a test may give it to several popups and must not free
        // it itself.
        datas.push_back(d);
        return d;
    }
    // Builds the inside of a JSON array: list("b", 2) gives "b0", "b1", each in quotes, with a
    // comma between them.
    static std::string list(const char *prefix, int n)
    {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += std::string(i ? ", " : "") + "\"" + prefix + std::to_string(i) + "\"";
        return out;
    }
    t_palettepopup *open(t_dictionary *data, const char *command)
    {
        auto *p = static_cast<t_palettepopup *>(object_new(_sym_box, gensym("palettepopup")));
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        // Recorded before the window is built, so the popup is freed even when a later check ends
        // the test.
        palettes.push_back(p);
        // Both fields must be set before the window is created, since the categories and icons
        // come from the data. A null command opens a palette that belongs to no toolbar command.
        p->data = data;
        p->ownerview = &owner->ob;
        palettepopup_createwindow(p, command ? gensym(command) : nullptr);
        zov_test::pump_for(50);
        return p;
    }
    static t_rect rect_of(t_object *box)
    {
        t_rect r{};
        jbox_get_patching_rect(box, &r);
        return r;
    }

    t_object *owner_patcher = nullptr;
    view *owner = nullptr;
    std::vector<t_palettepopup *> palettes;
    std::vector<t_dictionary *> datas;
};

TEST_F(palettepopup_test, three_categories_make_a_400_by_114_popup_with_labels_on_top)
{
    t_palettepopup *p = open(three(), "palette_test");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->patcher, nullptr);
    EXPECT_EQ(p->catcount, 3);
    // The largest category, not the one shown, sets the columns: 12 * 32 + 16 = 400 wide, although
    // only 7 icons are visible.
    EXPECT_EQ(p->maxicons, 12);
    EXPECT_EQ(p->width, 400);
    EXPECT_EQ(p->height, 114);
    ASSERT_EQ(p->icons[0]->size(), 7u);
    const t_rect first = rect_of((*p->icons[0])[0]), second = rect_of((*p->icons[0])[1]);
    EXPECT_DOUBLE_EQ(first.x, 12);
    EXPECT_DOUBLE_EQ(first.y, 45);
    // One step to the right of the first icon: 12 + 32 = 44, which leaves 8 between icons 24 wide.
    EXPECT_DOUBLE_EQ(second.x, 44);
    EXPECT_DOUBLE_EQ(first.width, 24);
    EXPECT_DOUBLE_EQ(rect_of((*p->icons[1])[0]).x, -100) << "other categories wait off-screen";
    ASSERT_EQ(p->catlabels->size(), 3u);
    EXPECT_DOUBLE_EQ(rect_of((*p->catlabels)[0]).y, 5);
    EXPECT_DOUBLE_EQ(rect_of((*p->catlabels)[0]).x, 8);
    EXPECT_DOUBLE_EQ(rect_of(p->underline).y, 25);
    EXPECT_DOUBLE_EQ(rect_of(p->separator).y, 82);
    ASSERT_NE(p->window, nullptr);
    zov_test::pump_for(400); // the popup grows into place
    t_rect shown{};
    patcherview_get_rect(p->window, &shown);
    EXPECT_DOUBLE_EQ(shown.width, 400);
    EXPECT_DOUBLE_EQ(shown.height, 114);
    // The popup's window is itself a patcher view, so the cast reaches the component to draw. The
    // picture is taken after the wait above, at the final size.
    PatcherComponent *c = reinterpret_cast<view *>(p->window)->patchercomponent;
    zov_test::expect_matches_golden(c->createComponentSnapshot(c->getLocalBounds(), false),
                                    zov_test::source_folder("tests/browsers/objects/golden"), "palette_three");
}

TEST_F(palettepopup_test, no_data_leaves_a_560_by_49_window_with_the_text_row_only)
{
    // The data is an empty dictionary, not a null pointer.
    t_dictionary *empty = dictionary_new();
    datas.push_back(empty);
    t_palettepopup *p = open(empty, "palette_test");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->catcount, 0);
    EXPECT_EQ(p->width, 560);
    EXPECT_EQ(p->height, 49);
    EXPECT_DOUBLE_EQ(rect_of(p->title).y, 17);
}

TEST_F(palettepopup_test, the_category_chosen_last_opens_the_next_command_popup)
{
    t_dictionary *d = three();
    // Set before the popup opens, as a choice made in an earlier popup would be.
    zov_browsers::palettepopup_setlastcategory(1);
    t_palettepopup *p = open(d, "palette_test");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->current, 1);
    EXPECT_DOUBLE_EQ(rect_of((*p->icons[1])[0]).y, 45);
    EXPECT_DOUBLE_EQ(rect_of((*p->icons[0])[0]).x, -100);
    EXPECT_DOUBLE_EQ(rect_of(p->underline).x, p->catx[1] + 2);
    // A palette opened without a command keeps its first category.
    t_palettepopup *plain = open(d, nullptr);
    ASSERT_NE(plain, nullptr);
    // The stored category is still 1 here; without a command it is not used.
    EXPECT_EQ(plain->current, 0);
}

TEST_F(palettepopup_test, an_icon_click_inserts_its_class_in_the_owner_view)
{
    t_palettepopup *p = open(three(), "palette_test");
    ASSERT_NE(p, nullptr);
    t_object *icon = (*p->icons[0])[2];
    object_notify(icon, gensym("mouseenter"), nullptr);
    // Each mouseup inserts one box, so two of them while the pointer stays on the icon give two
    // boxes.
    object_notify(icon, gensym("mouseup"), nullptr);
    object_notify(icon, gensym("mouseup"), nullptr);
    zov_test::pump_for(50);
    std::vector<t_rect> made;
    // Positions are read in the owner view's coordinates. The comparison below needs the patcher
    // to list the boxes in the order they were inserted.
    for (t_object *b = jpatcher_get_firstobject(owner_patcher); b; b = jbox_get_nextobject(b)) {
        t_rect r{};
        jbox_get_rect_for_view(b, &owner->ob, &r);
        made.push_back(r);
    }
    ASSERT_EQ(made.size(), 2u);
    EXPECT_GT(made[1].x, made[0].x) << "the second moves right and down";
    EXPECT_GT(made[1].y, made[0].y);
}

TEST_F(palettepopup_test, hovering_an_icon_titles_it_with_the_key_that_inserts_its_class)
{
    // "b1" has an insert key in the interface definition, "b0" none.
    t_atom def[4];
    atom_setsym(def, gensym("p"));
    atom_setsym(def + 1, gensym("k_patcher"));
    atom_setsym(def + 2, gensym("insertobj"));
    atom_setsym(def + 3, gensym("b1"));
    // The definition goes to the object bound to the symbol "zov", and is in place before the
    // popup opens.
    object_method_typed(static_cast<t_object *>(gensym("zov")->s_thing), gensym("definecommand"), 4, def, nullptr);
    t_palettepopup *p = open(three(), "palette_test");
    ASSERT_NE(p, nullptr);
    const struct {
        size_t icon;
        const char *title;
    } cases[] = {
        {1, "b1  (\u2009p\u2009)"},
        {0, "b0"},
    };
    for (const auto &c : cases) {
        object_notify((*p->icons[0])[c.icon], gensym("mouseenter"), nullptr);
        t_symbol *shown = object_attr_getsym(p->title, gensym("text"));
        EXPECT_STREQ(shown ? shown->s_name : "", c.title);
        object_notify((*p->icons[0])[c.icon], gensym("mouseleave"), nullptr);
    }
}

TEST_F(palettepopup_test, hiding_the_popup_records_the_time_and_frees_the_patcher_later)
{
    t_palettepopup *p = open(three(), "palette_test");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->window, nullptr);
    const double before = zov_browsers::popchecker_lasthide(gensym("palette_test"));
    patcherview_set_visible(p->window, 0);
    // Reports the attribute as changed, so that whoever watches the window learns that it was
    // hidden.
    object_attr_touch(p->window, gensym("visible"));
    EXPECT_GT(zov_browsers::popchecker_lasthide(gensym("palette_test")), before);
    ASSERT_TRUE(zov_test::pump_until(
        [&] {
            // The patcher is freed from queued work, so each poll runs the low-priority queue
            // until the pointer is null, for at most 3000 ms. The popup object itself lives on
            // until TearDown.
            zov_test::pump_low_priority_queue();
            return p->patcher == nullptr;
        },
        3000))
        << "freed later";
    EXPECT_EQ(p->window, nullptr);
}

}
