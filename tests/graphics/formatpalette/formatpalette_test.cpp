#include "graphics/formatpalette/formatpalette_internal.h"
#include "tests/graphics/formatpalette/palette_fixture.h"

#include "patcher/styles/style_define.h"
#include "patcher/styles/style_inheritab.h"
#include "support/style_boxes.h"
#include "zov/jcolor.h"

#include <gtest/gtest.h>

namespace {

using zov_test::palette_box_class;

// Defines the named style from one box. style_define takes a count and the address of an object
// pointer, so the argument is passed as an array of one.
void give_style(t_object *b, const char *name)
{
    // A local copy gives the one-element array a plain t_object * to point at.
    t_object *o = b;
    style_define(1, &o, gensym(name));
}

// Adds one shared scene to the palette fixture: a box inside the style machinery next to one
// outside it. The two pointers stay null until open_on_styled_and_plain runs; the boxes themselves
// are owned by the fixture's list.
class formatpalette_test : public zov_test::palette_test {
protected:
    // A box with three colours and a style, and a plain box with two.
    t_formatpalette *open_on_styled_and_plain(std::vector<int> order = {0, 1})
    {
        // Both classes are registered before box() asks for them by name. The second has no style
        // attributes, so its colours can only appear under their own names.
        palette_box_class(3);
        palette_box_class(2, false);
        styled = box("fmtbox3");
        plain = box("fmtplain2");
        give_style(styled, "look");
        // Each entry of order picks a box, 0 for the styled one and 1 for the plain one, so {1, 0}
        // selects the plain box first. The selection is in place before open(), so the palette
        // meets both boxes when it is built.
        select({order[0] ? plain : styled, order[1] ? plain : styled});
        return open();
    }
    t_object *styled = nullptr;
    t_object *plain = nullptr;
};

// Copies the palette's colour names in well order, so that one comparison covers content, order
// and length together. With colorcount at 0 the result is empty and colornames is not touched.
std::vector<std::string> colour_names(t_formatpalette *x)
{
    std::vector<std::string> out;
    for (long i = 0; i < x->colorcount; ++i)
        out.emplace_back(x->colornames[i]->s_name);
    return out;
}

// Checks the layout at one known width. Reading leftward, each group ends where the next begins:
// justification fills 506 to 566, the face labels 456 to 506, the size 406 to 456 and the name 286
// to 406. The box has a named style, because the style label on the left exists only then.
TEST_F(formatpalette_test, a_six_hundred_wide_palette_places_its_groups_from_the_right)
{
    palette_box_class(2);
    t_object *b = box("fmtbox2");
    ASSERT_NE(b, nullptr);
    give_style(b, "look");
    select({b});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    // The positions below hold for this width alone, so a different width stops the test here
    // instead of failing in every row.
    ASSERT_EQ(formatpalette_width(x), 600);
    ASSERT_NE(x->targets, nullptr);
    EXPECT_EQ(objectlist_getfirst(x->targets), b);
    EXPECT_FALSE(x->patcherlevel);
    struct {
        const char *what;
        t_object *box;
        double x, width;
    } cases[] = {
        {"left justification", x->justifyicons[0], 506, 20},
        {"centre justification", x->justifyicons[1], 526, 20},
        {"right justification", x->justifyicons[2], 546, 20},
        {"bold", x->boldlabel, 456, 20},
        {"italic", x->italiclabel, 476, 20},
        {"font face screen", x->fontfacescreen, 456, 50},
        {"font size", x->fontsizelabel, 406, 50},
        {"font name", x->fontnamelabel, 286, 120},
        {"style label", x->stylelabel, 8, 140},
        {"close button", x->closebutton, 581, 13},
    };
    // Null is checked before the rectangle, since rect_of answers -1 for a missing box and that
    // would read like a layout error.
    for (const auto &c : cases) {
        ASSERT_NE(c.box, nullptr) << c.what;
        EXPECT_EQ(rect_of(c.box).x, c.x) << c.what;
        EXPECT_EQ(rect_of(c.box).width, c.width) << c.what;
    }
    // The wells get what the groups leave over: up to the font name's left edge at 286, and from
    // 150, two past the style label's right edge at 8 + 140 = 148.
    EXPECT_EQ(x->wellsright, 286);
    EXPECT_EQ(x->wellsleft, 150);
    EXPECT_EQ(rect_of(x->inheritbar).width, 600);
    EXPECT_EQ(rect_of(x->inheritbar).height, 4);
    // The inheritance bar marks the font and justification groups.
    auto *bar = reinterpret_cast<t_rectbar *>(x->inheritbar);
    // The bar's names are gathered into strings and searched, so the test does not depend on the
    // order or number of its other marks.
    std::vector<std::string> marks;
    for (long i = 0; i < bar->count; ++i)
        marks.emplace_back(bar->names[i]->s_name);
    EXPECT_NE(std::find(marks.begin(), marks.end(), "fontname"), marks.end());
    EXPECT_NE(std::find(marks.begin(), marks.end(), "textjustification"), marks.end());
}

// The plain box is selected first, which shows that list order comes from the kind of name and the
// alphabet, not from the selection. In the styled box colour0 is mapped to elementcolor, so it
// sorts after colour2 and before textcolor.
TEST_F(formatpalette_test, the_colour_list_puts_style_names_first_then_plain_names_each_sorted)
{
    t_formatpalette *x = open_on_styled_and_plain({1, 0});
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->stylemode);
    // colour0 shows by its style name, once for every target that has it;
    // the plain box's colours follow.
    EXPECT_EQ(colour_names(x),
              (std::vector<std::string>{"colour1", "colour2", "elementcolor", "textcolor", "other0", "other1"}));
    // Four names come from the style side, so index 4, other0, is the first plain one and the
    // separator belongs in front of it.
    EXPECT_EQ(x->mappedcount, 4);
    // Only mapped colours: no plain list, so no separator count.
    select({styled});
    EXPECT_EQ(colour_names(x), (std::vector<std::string>{"colour1", "colour2", "elementcolor", "textcolor"}));
    EXPECT_EQ(x->mappedcount, 0);
    // Without a named style every colour is plain.
    object_attr_setsym(styled, _sym_style, _sym_nothing);
    // Selecting the plain box in between makes the second selection a real change; choosing the
    // same box again would leave the palette as it was, still listing style names.
    select({plain});
    select({styled});
    EXPECT_FALSE(x->stylemode);
    EXPECT_EQ(colour_names(x), (std::vector<std::string>{"colour0", "colour1", "colour2", "textcolor"}));
    // With no named style there is no style label, so the wells begin at 20 instead of 150.
    EXPECT_EQ(x->wellsleft, 20);
}

// Feeds the spacing calculation with made-up numbers. The usable width is the room less 10, and a
// well is 20 wide: 110 leaves 100, four slots get 25 each, and 25 - 20 gives a spacing of 5. When
// the share falls below 21, the spacing stays at 1 and 100 / 21 leaves four slots. A nonzero
// mapped count adds one slot for the separator, so 50 of room gives 40 / 21 = 1 slot and no well.
TEST_F(formatpalette_test, well_spacing_follows_the_room_and_the_colour_count)
{
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    struct {
        long room, colours, mapped, spacing, visible;
        const char *why;
    } cases[] = {
        {110, 4, 0, 5, 4, "a = 100 and four colours: 25 each"},
        {110, 6, 0, 1, 4, "six colours do not fit: 21 per well"},
        {110, 3, 2, 5, 3, "the separator takes a slot"},
        {110, 0, 0, 7, 0, "no colours: no wells, the spacing kept"},
        {29, 4, 0, 7, 0, "less than 20 of room"},
        {50, 3, 2, 1, 0, "one slot is the separator's only"},
        {500, 2, 0, 20, 2, "at most 20 apart"},
    };
    for (const auto &c : cases) {
        // Starting from zero makes wellsright equal to the room itself.
        x->wellsleft = 0;
        x->wellsright = c.room;
        x->colorcount = c.colours;
        x->mappedcount = c.mapped;
        // No computed row yields 7, so a 7 afterwards proves that the calculation returned without
        // touching the spacing.
        x->wellspacing = 7;
        formatpalette_calculatecolorspacing(x);
        EXPECT_EQ(x->wellspacing, c.spacing) << c.why;
        EXPECT_EQ(x->visiblecount, c.visible) << c.why;
    }
    // The counts were written by hand and no wells were made to match them. They go back to zero
    // before the palette is used again or freed.
    x->colorcount = x->mappedcount = 0;
}

// Follows the spacing into the boxes on screen. The room between 150 and 286 is 136, less 10 is
// 126; six colours and the separator ask for seven slots, which gives 18 each, too little for a
// well of 20. The spacing therefore drops to 1, and 126 / 21 = 6 slots hold five wells and the
// separator.
TEST_F(formatpalette_test, wells_line_up_from_the_left_and_the_separator_sits_between_the_lists)
{
    t_formatpalette *x = open_on_styled_and_plain();
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->colorcount, 6);
    ASSERT_EQ(x->mappedcount, 4);
    ASSERT_NE(x->separator, nullptr);
    // 126 of room for seven slots: spacing 1, six slots, five wells.
    EXPECT_EQ(x->wellspacing, 1);
    EXPECT_EQ(x->visiblecount, 5);
    // The distance from one slot to the next: spacing 1 plus a well 20 wide, so 21.
    const double step = static_cast<double>(x->wellspacing) + 20;
    for (long i = 0; i < x->colorcount; ++i) {
        // Wells after the fourth move one slot on to leave room for the separator. Well 3 sits at
        // 150 + 3 * 21 = 213, the separator at 234 and well 4 at 255. Well 5 would start at 276
        // and end past 286, so it is hidden yet still positioned.
        const double slot = static_cast<double>(i < 4 ? i : i + 1);
        EXPECT_EQ(jbox_get_hidden(x->wells[i].box), i >= 5) << i;
        EXPECT_EQ(rect_of(x->wells[i].box).x, 150 + slot * step) << i;
        EXPECT_EQ(object_attr_getsym(x->wells[i].box, gensym("stylemapname")), x->colornames[i]);
    }
    EXPECT_EQ(rect_of(x->separator).x, 150 + 4 * step);
    EXPECT_FALSE(jbox_get_hidden(x->separator));
    // Well 2 is shown as elementcolor, but changes have to reach the attribute the box really has,
    // so the well carries both names.
    EXPECT_EQ(object_attr_getsym(x->wells[2].box, gensym("colorattrname")), gensym("colour0"))
        << "the style name maps back to the box's own attribute";
    // Plain colours get no inheritance rectangles.
    auto *bar = reinterpret_cast<t_rectbar *>(x->inheritbar);
    for (long i = 0; i < bar->count; ++i)
        EXPECT_NE(std::string(bar->names[i]->s_name).substr(0, 5), "other") << i;
}

// Zero colours is a valid state: the counts are 0 and the well array is null, so code that walks
// the wells has to go by colorcount.
TEST_F(formatpalette_test, a_target_without_colours_gets_no_wells)
{
    t_object *b = box("comment");
    ASSERT_NE(b, nullptr);
    select({b});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->colorcount, 0);
    EXPECT_EQ(x->visiblecount, 0);
    EXPECT_EQ(x->wells, nullptr);
}

// Walks one open palette through changing targets. With nothing selected and nothing edited it
// falls back to the patcher; a selected box replaces that, and an edited box counts only while the
// selection is empty.
TEST_F(formatpalette_test, the_targets_are_the_selection_else_the_cords_else_the_edited_box_else_the_patcher)
{
    palette_box_class(2);
    t_object *a = box("fmtbox2");
    t_object *b = box("fmtbox2");
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->patcherlevel);
    EXPECT_EQ(objectlist_getfirst(x->targets), patcher);
    EXPECT_FALSE(jbox_get_hidden(x->patcherstylebutton));
    // Patcher level with the patcher format hidden: only the two buttons.
    EXPECT_EQ(x->inheritbar, nullptr);
    select({a});
    EXPECT_FALSE(x->patcherlevel);
    EXPECT_EQ(objectlist_getfirst(x->targets), a);
    EXPECT_TRUE(jbox_get_hidden(x->patcherstylebutton));
    // The pointer is kept to tell an untouched palette from one that was rebuilt with equal
    // contents.
    t_object *bar = x->inheritbar;
    // The same selection again keeps everything.
    select({a});
    EXPECT_EQ(x->inheritbar, bar);
    select({});
    // A plain store to the struct notifies nobody; the attribute call after it is what lets the
    // palette learn of the edited box.
    view->editbox = b;
    object_attr_setobj(view, gensym("editbox"), b);
    EXPECT_EQ(objectlist_getfirst(x->targets), b);
    EXPECT_FALSE(x->patcherlevel);
    // A drag holds the update until it ends.
    object_notify(view, gensym("startdrag"), nullptr);
    // During the drag the new selection is stored in the view but the palette keeps b. After
    // enddrag it catches up and takes a, although b is still the edited box, because the selection
    // ranks higher.
    select({a});
    EXPECT_EQ(objectlist_getfirst(x->targets), b);
    object_notify(view, gensym("enddrag"), nullptr);
    EXPECT_EQ(objectlist_getfirst(x->targets), a);
    // object_method returns a pointer-sized value, so the yes or no answer is converted to an
    // integer before it is compared.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("istarget"), a)), 1);
}

// The text is computed anew at each call, so one palette can be taken through the states in turn:
// no style, a style followed exactly, a style with a local change, and a style name that was never
// defined.
TEST_F(formatpalette_test, the_style_label_names_the_style_marks_local_changes_and_missing_styles)
{
    palette_box_class(2);
    t_object *b = box("fmtbox2");
    select({b});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    char text[256];
    formatpalette_stylelabeltext(x, text, sizeof text);
    EXPECT_STREQ(text, "no style");
    // The text function answers even when there is no label box, so its result alone does not tell
    // whether a label is shown.
    EXPECT_EQ(x->stylelabel, nullptr) << "no label while no target has a named style";
    give_style(b, "look");
    formatpalette_stylelabeltext(x, text, sizeof text);
    EXPECT_STREQ(text, "look");
    zov_test::set_floats(b, "fontsize", {30});
    formatpalette_stylelabeltext(x, text, sizeof text);
    // The name is followed by one more character, three bytes long in UTF-8, as the mark for the
    // local font size. Buffers for this text need room for those bytes beyond the style name.
    EXPECT_STREQ(text, "look\xEF\xBC\x8B");
    // Only the name is set and no such style is defined. The missing note then stands alone,
    // without the mark for local changes.
    object_attr_setsym(b, _sym_style, gensym("gone"));
    formatpalette_stylelabeltext(x, text, sizeof text);
    EXPECT_STREQ(text, "gone (missing)");
}

// First checks the two text and bit helpers on plain numbers, then sends real clicks through the
// palette to show that they reach the box.
TEST_F(formatpalette_test, font_sizes_show_a_fraction_only_when_there_is_one_and_face_clicks_toggle_one_bit)
{
    struct {
        double size;
        // One decimal is kept at most: 9.25 reads 9.2, while 12 drops its decimal altogether.
        const char *text;
    } sizes[] = {{10.5, "10.5"}, {12, "12"}, {9.25, "9.2"}};
    for (const auto &c : sizes) {
        char text[32];
        formatpalette_fontsizetext(c.size, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.size;
    }
    // Bold is bit 1 and italic bit 2, and a click flips one of them while the other stays. For
    // face 3, bold gives 3 ^ 1 = 2 and italic gives 3 ^ 2 = 1.
    struct {
        long face;
        bool bold;
        long result;
    } faces[] = {{3, false, 1}, {3, true, 2}, {0, true, 1}, {0, false, 2}, {1, true, 0}, {2, false, 0}};
    for (const auto &c : faces)
        EXPECT_EQ(formatpalette_toggledface(c.face, c.bold), c.result) << c.face << " " << c.bold;

    palette_box_class(2);
    t_object *b = box("fmtbox2", "@fontface 3");
    select({b});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    // The click screen covers both 20-wide labels from its left edge, so x = 25 falls on italic
    // and x = 5 on bold. The box starts at 3, the first click leaves 1 and the second leaves 0.
    object_method(x, gensym("clickscreen_mousedown"), x->fontfacescreen, nullptr, t_pt{25, 5}, 0L);
    EXPECT_EQ(object_attr_getlong(b, gensym("fontface")), 1);
    object_method(x, gensym("clickscreen_mousedown"), x->fontfacescreen, nullptr, t_pt{5, 5}, 0L);
    EXPECT_EQ(object_attr_getlong(b, gensym("fontface")), 0);
}

// Uses two boxes, so that one undo restoring both proves that the whole change sits in a single
// step. The steps build on one undo stack, and later checks rely on what the earlier ones left
// there.
TEST_F(formatpalette_test, each_change_is_one_transaction_named_for_what_it_changes)
{
    palette_box_class(2);
    t_object *a = box("fmtbox2");
    t_object *b = box("fmtbox2");
    select({a, b});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    t_atom size;
    atom_setfloat(&size, 20);
    formatpalette_attr_setvalueof(x, gensym("fontsize"), 0, 1, &size);
    EXPECT_EQ(object_attr_getfloat(a, gensym("fontsize")), 20);
    EXPECT_EQ(object_attr_getfloat(b, gensym("fontsize")), 20);
    EXPECT_TRUE(jpatchercontroller_canundo(controller()));
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "attrchange");
    // A transaction left open would swallow the changes that follow into the same step, so it has
    // to be closed by the time the call returns.
    EXPECT_FALSE(jpatchercontroller_insidetransaction(controller()));
    jpatchercontroller_undo(controller());
    // Compared with the new value only, since the test does not fix what size the class starts
    // with.
    EXPECT_NE(object_attr_getfloat(a, gensym("fontsize")), 20);
    EXPECT_NE(object_attr_getfloat(b, gensym("fontsize")), 20);
    jpatchercontroller_redo(controller());
    EXPECT_EQ(object_attr_getfloat(a, gensym("fontsize")), 20);
    t_atom none;
    atom_setsym(&none, _sym_nothing);
    // A style change goes through the same call but gets its own step name. It stays below the
    // colour drag on the stack and serves as a marker further down.
    formatpalette_attr_setvalueof(x, _sym_style, 0, 1, &none);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "stylechange");
    // A drag in the colour panel: one step however many colours arrive.
    t_object *well = x->wells[0].box;
    const std::vector<double> colour_before = zov_test::attr_floats(a, "colour0");
    object_notify(well, gensym("colorwell_begintransaction"), nullptr);
    // The well's colour is set before each notification, so the palette finds the new value when
    // it is told. The last of the three, red 0.3, is the one that has to remain.
    for (double red : {0.1, 0.2, 0.3}) {
        zov_test::set_floats(well, "color", {red, 0, 0, 1});
        object_notify(well, gensym("colorchange"), nullptr);
    }
    object_notify(well, gensym("colorwell_endtransaction"), nullptr);
    EXPECT_EQ(zov_test::attr_floats(a, "colour0"), (std::vector<double>{0.3, 0, 0, 1}));
    // One undo has to pass over all three reds at once. The top name reading stylechange again
    // shows that no intermediate colour left a step of its own.
    jpatchercontroller_undo(controller());
    EXPECT_EQ(zov_test::attr_floats(a, "colour0"), colour_before);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "stylechange");
    jpatchercontroller_redo(controller());
    EXPECT_EQ(zov_test::attr_floats(b, "colour0"), (std::vector<double>{0.3, 0, 0, 1}));
    // Justification icons apply their index.
    object_notify(x->justifyicons[2], gensym("mousedown"), nullptr);
    EXPECT_EQ(object_attr_getlong(a, gensym("textjustification")), 2);
}

// A click on the close button only queues the request; the view hears of it when the queues are
// served. Code that follows a click therefore still finds the palette in place.
TEST_F(formatpalette_test, the_close_button_later_asks_the_target_view_to_toggle_the_palette)
{
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->closebutton, nullptr);
    // Messages the view received while the palette was being opened are dropped, so the final
    // comparison can demand exactly one entry.
    view->received->clear();
    object_method(x->closebutton, gensym("click"));
    EXPECT_TRUE(view->received->empty()) << "deferred";
    zov_test::serve_queues();
    EXPECT_EQ(*view->received, (std::vector<std::string>{"formatpalette"}));
}

// The selection and the edited box are cleared before the box is freed, so the view keeps no
// pointer to it. The palette then has to rest on the patcher.
TEST_F(formatpalette_test, a_freed_target_drops_out_of_the_targets)
{
    palette_box_class(2);
    t_object *a = box("fmtbox2");
    select({a});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    select({});
    view->editbox = nullptr;
    // box() put a at the end of the made list. It is taken out because the test frees it itself,
    // and TearDown would otherwise free it a second time.
    made.pop_back();
    object_free(a);
    EXPECT_TRUE(x->patcherlevel);
    EXPECT_EQ(objectlist_getfirst(x->targets), patcher);
}

// Hides groups one after another as the palette gets narrower. From the 600 layout, the left edges
// lie 314, 194, 144 and 94 from the right, and without a named style the wells begin at 20. At 300
// the name would start at -14 and is hidden while the size starts at 106; at 190 the size would
// start at -4, and at 130 the face at -14.
TEST_F(formatpalette_test, narrowing_hides_the_groups_that_reach_the_wells)
{
    palette_box_class(2);
    t_object *b = box("fmtbox2");
    select({b});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    auto *own = reinterpret_cast<zov_test::palette_view *>(x->view);
    ASSERT_NE(own, nullptr);
    struct {
        double width;
        bool name, size, face, justify;
    } cases[] = {
        {600, true, true, true, true},   {300, false, true, true, true},  {240, false, true, true, true},
        {190, false, false, true, true}, {130, false, false, false, true}, {80, false, false, false, false},
        {600, true, true, true, true},
    };
    // The last row returns to 600, which shows that hidden groups come back and are not lost.
    for (const auto &c : cases) {
        own->rect.width = c.width;
        // The attribute call makes the new width known; the store before it is silent. The atoms
        // are static because the lambda hands out a pointer that has to outlive its own return.
        object_attr_setvalueof(own, _sym_rect, 4, [&] {
            static t_atom av[4];
            const double r[] = {0, 0, c.width, 30};
            for (int i = 0; i < 4; ++i)
                atom_setfloat(av + i, r[i]);
            return av;
        }());
        EXPECT_EQ(!jbox_get_hidden(x->fontnamelabel), c.name) << c.width;
        EXPECT_EQ(!jbox_get_hidden(x->fontsizelabel), c.size) << c.width;
        EXPECT_EQ(!jbox_get_hidden(x->boldlabel), c.face) << c.width;
        EXPECT_EQ(!jbox_get_hidden(x->justifyicons[0]), c.justify) << c.width;
        // The close button keeps its distance from the right edge at every width, even when the
        // other groups are hidden: 600 gives 581 and 80 gives 61.
        EXPECT_EQ(rect_of(x->closebutton).x, c.width - 19);
    }
}

}

namespace {

// Covers both directions between box and bar: a local change in the box sets a mark, and a mark
// cleared in the bar makes the box inherit again. The box needs a named style, since there would
// otherwise be nothing to return to.
TEST_F(formatpalette_test, the_inheritance_bar_marks_local_settings_and_a_click_returns_them_to_the_style)
{
    palette_box_class(2);
    t_object *b = box("fmtbox2");
    give_style(b, "look");
    select({b});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    auto *bar = reinterpret_cast<t_rectbar *>(x->inheritbar);
    auto mark = [bar](const char *name) {
        // The bar writes its answer through the pointer. Starting at -1 keeps an unanswered
        // request apart from the real marks 0 and 1.
        t_atom_long v = -1;
        object_method(bar, gensym("getvalue"), gensym(name), &v);
        return v;
    };
    EXPECT_EQ(mark("fontsize"), 0);
    zov_test::set_floats(b, "fontsize", {33});
    EXPECT_EQ(mark("fontsize"), 1) << "a change reported by the target re-marks it";
    // The bar toggles the mark and tells the palette, which makes the size
    // inherited again.
    t_atom av[2];
    atom_setsym(av, gensym("fontsize"));
    atom_setlong(av + 1, 0);
    // The click is played in two steps. The bar's own mark is set to 0 first and the notification
    // follows, so the palette sees the state a real click would leave.
    object_method_typed(bar, gensym("set"), 2, av, nullptr);
    object_notify(bar, gensym("rectbar_modified"), gensym("fontsize"));
    EXPECT_TRUE(object_attr_getinherited(b, gensym("fontsize")));
    EXPECT_EQ(mark("fontsize"), 0);
}

// The button switches the patcher's format on and off while the target remains the patcher. Parts
// that are not shown do not exist, so their pointers are null until the first click and null again
// after the second.
TEST_F(formatpalette_test, at_patcher_level_the_patcher_style_button_shows_the_patchers_format)
{
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(x->patcherlevel);
    EXPECT_EQ(x->fontnamelabel, nullptr);
    object_notify(x->patcherstylebutton, gensym("mousedown"), nullptr);
    // Now the patcher's own format is shown, until the button is clicked again.
    EXPECT_TRUE(x->patcherlevel);
    EXPECT_NE(x->inheritbar, nullptr);
    EXPECT_NE(x->fontnamelabel, nullptr);
    object_notify(x->patcherstylebutton, gensym("mousedown"), nullptr);
    EXPECT_EQ(x->fontnamelabel, nullptr);
}

}

namespace {

using zov_test::colour_of;
using zov_test::give_theme_colour;
using zov_test::stand_in;
using zov_test::stand_in_new;

TEST_F(formatpalette_test, the_palette_greys_with_its_window_and_follows_the_windows_active_view)
{
    t_object *app = stand_in_new("fmttest_app", "activewindow");
    t_object *wind = stand_in_new("fmttest_wind", "activeview");
    t_object *other = stand_in_new("fmttest_wind", "activeview");
    t_object *drawer = stand_in_new("fmttest_wind", "activeview");
    // The application object is found through the symbol's s_thing. The old value is kept, because
    // the symbol is shared by the whole process and has to be restored at the end.
    auto *was = static_cast<t_object *>(gensym("zov")->s_thing);
    gensym("zov")->s_thing = app;
    reinterpret_cast<stand_in *>(wind)->field = &view->ob;
    reinterpret_cast<stand_in *>(wind)->owner = &view->ob;
    view->wind = wind;
    view->drawercontroller = drawer;
    give_theme_colour("formatpalette_background", 0.2);
    give_theme_colour("toolbar_background_active", 0.4);
    give_theme_colour("toolbar_background_inactive", 0.6);
    palette_box_class(2);
    t_object *a = box("fmtbox2");
    give_style(a, "look");
    select({a});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    // The checks below read the first well, so there has to be one.
    ASSERT_GT(x->colorcount, 0);
    // Equal colours would let a row pass without showing anything, so the three are proved
    // distinct first; only their red parts differ.
    ASSERT_NE(colour_of("toolbar_background_active"), colour_of("toolbar_background_inactive"));
    ASSERT_NE(colour_of("formatpalette_background"), colour_of("toolbar_background_inactive"));
    // The well is looked up at each call instead of being captured once, so the check follows the
    // palette if its wells are made anew.
    auto well_enabled = [x] { return object_attr_getlong(x->wells[0].box, gensym("enable")); };
    EXPECT_EQ(x->active, 1);
    EXPECT_EQ(well_enabled(), 1);

    struct {
        const char *what;
        t_object *window;
        long active;
        const char *closecolour;
        const char *background;
    } cases[] = {
        {"another window", other, 0, "toolbar_background_inactive", "toolbar_background_inactive"},
        {"no window", nullptr, 0, "toolbar_background_inactive", "toolbar_background_inactive"},
        {"its own window", wind, 1, "toolbar_background_active", "formatpalette_background"},
        {"another window again", other, 0, "toolbar_background_inactive", "toolbar_background_inactive"},
    };
    // Each row sets the active window as an attribute of the application and then reads the
    // palette. Losing the window greys the parts and disables the wells, but the target view stays
    // the same throughout.
    for (const auto &c : cases) {
        object_attr_setobj(app, gensym("activewindow"), c.window);
        EXPECT_EQ(x->active, c.active) << c.what;
        EXPECT_EQ(well_enabled(), c.active) << c.what;
        EXPECT_EQ(zov_test::attr_floats(x->closebutton, "color"), colour_of(c.closecolour)) << c.what;
        EXPECT_EQ(zov_test::attr_floats(x->background, "bgcolor"), colour_of(c.background)) << c.what;
        EXPECT_EQ(zov_test::attr_floats(x->wells[0].box, "bgcolor"), colour_of(c.background)) << c.what;
        EXPECT_EQ(x->targetview, &view->ob) << c.what;
    }

    // A tab of the window becomes its active view: the palette formats it.
    auto *tab = static_cast<zov_test::palette_view *>(object_new(_sym_nobox, gensym("fmttest_view")));
    // This view is made without arguments, so its patcher is filled in by hand. Its selection is
    // stored directly in the list, before the palette looks at it.
    tab->patcher = patcher;
    tab->wind = wind;
    t_object *b = box("fmtbox2");
    tab->boxes->push_back(b);
    reinterpret_cast<stand_in *>(wind)->field = &tab->ob;
    // The last row above left another window active, so this is a real change and makes the
    // palette ask the window for its active view again.
    object_attr_setobj(app, gensym("activewindow"), wind);
    EXPECT_EQ(x->active, 1);
    EXPECT_EQ(x->targetview, &tab->ob);
    ASSERT_NE(x->targets, nullptr);
    EXPECT_EQ(objectlist_getfirst(x->targets), b);

    // The drawer's view is not formatted.
    auto *side = static_cast<zov_test::palette_view *>(object_new(_sym_nobox, gensym("fmttest_view")));
    side->patcher = patcher;
    side->wind = wind;
    // Drawer and window now answer with the same view. The palette has to recognise it as the
    // drawer's and stay with the tab.
    reinterpret_cast<stand_in *>(drawer)->field = &side->ob;
    reinterpret_cast<stand_in *>(wind)->field = &side->ob;
    object_attr_setobj(app, gensym("activewindow"), wind);
    EXPECT_EQ(x->targetview, &tab->ob);

    object_free(palette_object);
    palette_object = nullptr;
    gensym("zov")->s_thing = was;
    for (t_object *o : {drawer, other, wind, app})
        object_free(o);
}

}

#include "browsers/caption.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

// Shows the caption by playing the mouse entering the button, then reads pixels from a snapshot of
// its window. The white lines are expected in the first and last columns only.
TEST_F(formatpalette_test, the_patcher_style_buttons_caption_has_white_side_lines)
{
    // The caption's class is registered before the palette opens, so that the palette can make its
    // caption.
    caption_initclass();
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->caption, nullptr);
    object_method(x, gensym("boxmouseenter"), x->patcherstylebutton, &view->ob);
    juce::Component *bubble = zov_browsers::caption_window(x->caption);
    ASSERT_NE(bubble, nullptr);
    EXPECT_STREQ(zov_browsers::caption_text(x->caption), "Show Patcher-Level Format");
    // At scale 1 one image pixel is one unit of the component, so column 0 and the last column are
    // its outer edges.
    const juce::Image image = bubble->createComponentSnapshot(bubble->getLocalBounds(), true, 1.0f);
    ASSERT_GT(image.getWidth(), 2);
    // Half the height keeps the samples away from the top and bottom borders.
    const int y = image.getHeight() / 2;
    for (int col : {0, image.getWidth() - 1}) {
        SCOPED_TRACE(col);
        EXPECT_EQ(image.getPixelAt(col, y).getARGB(), juce::Colours::white.getARGB());
    }
    EXPECT_NE(image.getPixelAt(3, y).getARGB(), juce::Colours::white.getARGB()) << "only the edges";
    object_method(x, gensym("boxmouseleave"), x->patcherstylebutton, &view->ob);
    // Leaving the button takes the window away, so the pointer fetched earlier must not be used
    // after the message above.
    EXPECT_EQ(zov_browsers::caption_window(x->caption), nullptr);
}

}
