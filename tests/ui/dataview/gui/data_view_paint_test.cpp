// What a grid's view paints off the desktop: row colours by parity, the
// selection, insets, the filler rows, cell text placement, grid lines, the
// info button's place and automatic column widths.
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/dataview/grid_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/dataview/gui/cell_text.h"
#include "ui/dataview/gui/data_view_component.h"

#include "zov/jgraphics.h"

#include <cstring>

namespace {

using zov_test::grid_row;

// Pure primaries, so that a sampled pixel shows by its channels which colour was painted and how
// far it was blended.
const t_jrgba kRed{1, 0, 0, 1};
const t_jrgba kGreen{0, 1, 0, 1};
const t_jrgba kBlue{0, 0, 1, 1};

// Sets up a grid with red and green rows, a blue selection and a view of 200 by 150 that is
// painted into images instead of onto the screen. Because the view never has the focus, selected
// rows take their unfocused look.
class data_view_paint_test : public zov_test::grid_test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override
    {
        grid_test::SetUp();
        // The grid's own colours: a client without "getrowcolor".
        plain = zov_test::grid_client_new(false);
        // Replaces the client that the base fixture made; TearDown puts that one back.
        jdataview_setclient(grid, &plain->ob);
        t_jrgba c1 = kRed, c2 = kGreen, sel = kBlue;
        jdataview_setrowcolor1(grid, &c1);
        jdataview_setrowcolor2(grid, &c2);
        jdataview_setselectcolor(grid, &sel);
        jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
        data = {{"b", 2}, {"c", 1}, {"a", 3}};
        // Row references point at data's elements: tests may change a row's text in place and the
        // grid sees it, but the vector must not be resized.
        add_rows(data);
        view = std::make_unique<DataViewComponent>(grid);
        jdataview_attachview(grid, view.get(), nullptr, nullptr);
        view->setSize(200, 150);
        section = jdataview_getnthsection(grid, 0);
    }
    void TearDown() override
    {
        jdataview_patcherinvis(grid, nullptr);
        view.reset();
        // The grid gets its first client back before the plain one is freed, so it is not left
        // pointing at a freed object when the base fixture tears down.
        jdataview_setclient(grid, &client->ob);
        object_free(plain);
        grid_test::TearDown();
    }
    // A row painted onto white.
    juce::Image row_image(int row, bool selected, int width = 100, int height = 18)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        juce::Graphics g(image);
        // The white ground makes a half-transparent colour measurable, since the blend depends on
        // what lies beneath.
        g.fillAll(juce::Colours::white);
        view->paintSectionRowBackground(g, section, row, width, height, selected);
        return image;
    }
    int text_column() const { return static_cast<int>(jcolumn_getid(jdataview_getnamedcolumn(grid, gensym("text")))); }

    zov_test::grid_client *plain = nullptr;
    std::vector<grid_row> data;
    std::unique_ptr<DataViewComponent> view;
    t_jsection *section = nullptr;
};

// Leftmost and rightmost columns holding a dark pixel, -1 when none.
std::pair<int, int> ink_span(const juce::Image &image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt(x, y).getBrightness() < 0.5f) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST_F(data_view_paint_test, rows_take_the_colour_of_their_parity)
{
    EXPECT_EQ(row_image(0, false).getPixelAt(50, 9), juce::Colour(0xff00ff00)); // even: colour 2
    EXPECT_EQ(row_image(1, false).getPixelAt(50, 9), juce::Colour(0xffff0000)); // odd: colour 1
    // The colour can also be asked for without painting and follows the same parity: row 2 is
    // even, so green.
    EXPECT_EQ(view->getSectionItemBackgroundColour(section, 2, false), juce::Colour(0xff00ff00));
}

TEST_F(data_view_paint_test, a_selected_row_of_an_unfocused_grid_is_half_transparent)
{
    // Blue at half strength over white gives about 128, 128, 255. Had the row's green been painted
    // underneath, red would be near 0, so this also shows that the selection replaces the row
    // colour.
    const juce::Colour c = row_image(0, true).getPixelAt(50, 9);
    EXPECT_NEAR(c.getRed(), 128, 2);
    EXPECT_NEAR(c.getGreen(), 128, 2);
    EXPECT_GE(c.getBlue(), 254);
    // A custom selection colour leaves the row in its parity colour.
    jdataview_setcustomselectcolor(grid, 1);
    // Row 1 is odd, so it stays red although it is selected.
    EXPECT_EQ(row_image(1, true).getPixelAt(50, 9), juce::Colour(0xffff0000));
}

TEST_F(data_view_paint_test, insets_leave_white_lines_and_none_without_them)
{
    const struct {
        long top, bottom;
        juce::Colour first, last;
    } cases[] = {
        {0, 0, juce::Colour(0xff00ff00), juce::Colour(0xff00ff00)},
        {2, 0, juce::Colours::white, juce::Colour(0xff00ff00)},
        {0, 3, juce::Colour(0xff00ff00), juce::Colours::white},
        {1, 1, juce::Colours::white, juce::Colours::white},
    };
    for (const auto &c : cases) {
        // The insets stay set on the grid, so each case gives both values, zeros included.
        jdataview_setrowinset(grid, c.top, c.bottom);
        const juce::Image image = row_image(0, false);
        EXPECT_EQ(image.getPixelAt(50, 0), c.first) << c.top << " " << c.bottom;
        EXPECT_EQ(image.getPixelAt(50, 17), c.last) << c.top << " " << c.bottom;
        EXPECT_EQ(image.getPixelAt(50, 9), juce::Colour(0xff00ff00));
    }
}

TEST_F(data_view_paint_test, the_gradient_runs_from_the_even_to_the_odd_colour)
{
    jdataview_setusegradient(grid, 1);
    const juce::Image image = row_image(1, false);
    EXPECT_GT(image.getPixelAt(50, 1).getGreen(), 200);
    EXPECT_GT(image.getPixelAt(50, 16).getRed(), 200);
    EXPECT_LT(image.getPixelAt(50, 16).getGreen(), 60);
}

TEST_F(data_view_paint_test, filler_rows_go_on_with_the_parity_of_the_rows_above)
{
    // Starts out fully transparent, so a pixel that paintBackground leaves alone still reads as
    // zero.
    juce::Image image(juce::Image::ARGB, 200, 150, true);
    {
        juce::Graphics g(image);
        view->paintBackground(g, 0, 0, 200, 150);
    }
    // The first line below the header and three rows of 18. Filler rows continue the count from
    // index 3, and adding 9 or 27 samples the middle of rows 3 and 4.
    const int y0 = 3 * 18 + juce::roundToInt(jdataview_getcolumnheaderheight(grid));
    EXPECT_EQ(image.getPixelAt(10, y0 - 2), juce::Colour(0x00000000)); // rows themselves: not painted here
    EXPECT_EQ(image.getPixelAt(10, y0 + 9), juce::Colour(0xffff0000)); // index 3: odd
    EXPECT_EQ(image.getPixelAt(10, y0 + 27), juce::Colour(0xff00ff00));
    // Works out which row holds the bottom line. With a header of 20, for instance, y0 is 74, (149
    // - 74) / 18 is 4, and row 7 is odd, so red.
    const bool lastOdd = ((3 + (149 - y0) / 18) & 1) != 0;
    EXPECT_EQ(image.getPixelAt(10, 149), lastOdd ? juce::Colour(0xffff0000) : juce::Colour(0xff00ff00));
}

TEST_F(data_view_paint_test, cell_text_places_by_justification)
{
    const auto draw = [&](int justification, float x, bool room) {
        juce::Image image(juce::Image::ARGB, 200, 20, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        // The width passed shrinks as x grows, which keeps the right edge at 200. The value
        // returned is the width of the text itself, whatever the justification or the last flag.
        const float w = view->drawTextInCell(g, juce::Colours::black, "MMM", x, 200 - x, 20, 0, justification, room);
        EXPECT_NEAR(w, view->getCellFont().getStringWidthFloat("MMM"), 0.01);
        return ink_span(image);
    };
    // Others start at x + 4.
    auto left = draw(JGRAPHICS_TEXT_JUSTIFICATION_LEFT, 30, false);
    // 30 + 4 is 34; the two extra pixels allow for the blank space at the left of the first glyph.
    EXPECT_GE(left.first, 34);
    EXPECT_LE(left.first, 36);
    // Right justification ends at the width given, wherever x is.
    auto right = draw(JGRAPHICS_TEXT_JUSTIFICATION_RIGHT, 0, false);
    EXPECT_GE(right.second, 195);
    // The last flag makes no difference to text that is right-justified and fits.
    EXPECT_EQ(draw(JGRAPHICS_TEXT_JUSTIFICATION_RIGHT, 0, true), right);
}

TEST_F(data_view_paint_test, long_text_ends_with_an_ellipsis_inside_the_room)
{
    juce::Image image(juce::Image::ARGB, 100, 20, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::white);
    // Forty wide letters cannot fit into 100, and the last argument keeps 17 free at the right, so
    // the ink must end by 83.
    view->drawTextInCell(g, juce::Colours::black, juce::String::repeatedString("W", 40), 0, 100, 20, 0,
                         JGRAPHICS_TEXT_JUSTIFICATION_LEFT, true);
    EXPECT_LE(ink_span(image).second, 100 - 17); // s = 0.5 x 20 + 7
}

TEST_F(data_view_paint_test, grid_lines_and_cell_separators)
{
    // Paints one cell over a chosen ground. The tests sample x = 59, the right edge, for the grid
    // line and y = 17, the bottom edge, for the separator. A white line shows only on black and a
    // black one only on white, so the ground has to suit the line looked for.
    const auto cell = [&](juce::Colour background) {
        juce::Image image(juce::Image::ARGB, 60, 18, true);
        juce::Graphics g(image);
        g.fillAll(background);
        view->paintSectionCell(g, section, 0, text_column(), 60, 18, false);
        return image;
    };
    jdataview_setdrawgrid(grid, 0);
    jdataview_setpaintcellseparator(grid, 0);
    EXPECT_EQ(cell(juce::Colours::black).getPixelAt(59, 2), juce::Colours::black);
    EXPECT_EQ(cell(juce::Colours::white).getPixelAt(30, 17), juce::Colours::white);
    jdataview_setdrawgrid(grid, 1);
    // 0.2 x 255 is 51. The next check shows that the grid setting alone draws no dark separator at
    // the bottom.
    EXPECT_NEAR(cell(juce::Colours::black).getPixelAt(59, 2).getRed(), 51, 1); // white at 0.2
    EXPECT_EQ(cell(juce::Colours::white).getPixelAt(30, 17), juce::Colours::white);
    jdataview_setdrawgrid(grid, 0);
    jdataview_setpaintcellseparator(grid, 1);
    // 0.8 x 255 is 204. With the grid setting off again, the right edge stays black.
    EXPECT_NEAR(cell(juce::Colours::white).getPixelAt(30, 17).getRed(), 204, 1); // black at 0.2
    EXPECT_EQ(cell(juce::Colours::black).getPixelAt(59, 2), juce::Colours::black);
}

TEST_F(data_view_paint_test, the_info_button_follows_the_text_or_the_right_edge)
{
    const int id = text_column();
    t_jcolumn *col = jdataview_getnamedcolumn(grid, gensym("text"));
    // Row 0 holds "b"; the width is that of the bare text, without padding.
    const float textWidth = view->getSectionCellTextWidth(section, 0, id);
    EXPECT_NEAR(textWidth, view->getCellFont().getStringWidthFloat("b"), 0.01);
    // Text starts 4 from the cell's edge, so an offset of 7 leaves a gap of 3 after it. The button
    // is half the cell's height.
    EXPECT_EQ(view->getSectionCellInfoButtonRect(section, 0, id, 200, 20),
              juce::Rectangle<int>(static_cast<int>(textWidth) + 7, 4, 10, 10));
    // A narrow cell keeps the button inside it.
    EXPECT_EQ(view->getSectionCellInfoButtonRect(section, 0, id, 15, 20).getX(), 1);
    jcolumn_setjustification(col, JGRAPHICS_TEXT_JUSTIFICATION_RIGHT);
    // 183 is 200 - 17, the same 17 that drawTextInCell keeps free in a cell 20 high.
    EXPECT_EQ(view->getSectionCellInfoButtonRect(section, 0, id, 200, 20), juce::Rectangle<int>(183, 4, 10, 10));
}

TEST_F(data_view_paint_test, automatic_widths)
{
    t_jcolumn *col = jdataview_getnamedcolumn(grid, gensym("text"));
    const int id = text_column();
    jcolumn_setwidth(col, 0);
    // A width of 0 falls back to 100, while a set width is returned as it is until automatic
    // sizing is turned on.
    EXPECT_EQ(view->getColumnAutoSizeWidthForSection(section, id), 100);
    jcolumn_setwidth(col, 70);
    EXPECT_EQ(view->getColumnAutoSizeWidthForSection(section, id), 70);
    jcolumn_setautosize(col, 1);
    const juce::Font &f = view->getCellFont();
    // Changed in place, which makes row 1 the widest; the column takes the widest text plus 8, cut
    // to a whole number.
    data[1].text = "a rather longer text";
    EXPECT_EQ(view->getColumnAutoSizeWidthForSection(section, id),
              static_cast<int>(f.getStringWidthFloat("a rather longer text") + 8));
    // An empty section: the caption, at least 32, and 8.
    jdataview_clear(grid);
    // The caption is narrower than 32 here, so 32 + 8 gives 40. The section is looked up again
    // after the clear instead of using the stored pointer.
    EXPECT_EQ(view->getColumnAutoSizeWidthForSection(jdataview_getnthsection(grid, 0), id), 40);
    jcolumn_setlabel(col, gensym("A caption wider than thirty-two"));
    EXPECT_EQ(view->getColumnAutoSizeWidthForSection(jdataview_getnthsection(grid, 0), id),
              static_cast<int>(f.getStringWidthFloat("A caption wider than thirty-two") + 8));
}

TEST_F(data_view_paint_test, a_menu_cell_widens_its_column_by_20)
{
    jdataview_setclient(grid, &client->ob); // answers the cell kind
    t_jcolumn *col = jdataview_getnamedcolumn(grid, gensym("text"));
    jcolumn_setautosize(col, 1);
    // The message by which the column asks the client for a cell's kind; the client answers with
    // the value set in kind below.
    jcolumn_setrowcomponentmsg(col, gensym("getcellcomponent"));
    data[0].text = "a rather longer text";
    const int id = text_column();
    client->kind = 1;
    const int plainWidth = view->getColumnAutoSizeWidthForSection(section, id);
    EXPECT_EQ(plainWidth, static_cast<int>(view->getCellFont().getStringWidthFloat("a rather longer text") + 8));
    // Kind 5 adds 20 to the text's width before the usual 8, where kind 1 added nothing.
    client->kind = 5;
    EXPECT_EQ(view->getColumnAutoSizeWidthForSection(section, id),
              static_cast<int>(view->getCellFont().getStringWidthFloat("a rather longer text") + 20 + 8));
    client->kind = 0;
}

TEST(cell_text, a_cut_never_ends_inside_a_character)
{
    // In UTF-8 the first byte tells how many bytes a character has. Complete characters of two and
    // three bytes stay; one byte of two, two of three or three of four are removed, which in the
    // last case leaves an empty string.
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"abc", "abc"},
        {"ab\xc3\xa9", "ab\xc3\xa9"},
        {"ab\xc3", "ab"},
        {"a\xe2\x82", "a"},
        {"a\xe2\x82\xac", "a\xe2\x82\xac"},
        {"\xf0\x9f\x98", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        char buf[16];
        // The trim works in place, so the literal is first copied into a writable buffer.
        std::strcpy(buf, c.in);
        cell_text_trim(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

TEST_F(data_view_paint_test, a_long_cell_text_is_cut_at_a_whole_character)
{
    std::string text;
    // Each character takes two bytes, so the text is 3000 bytes long and has to be cut.
    for (int i = 0; i < 1500; ++i)
        text += "\xc3\xa9";
    data[0].text = text;
    char buf[kCellTextPaintSize];
    ASSERT_TRUE(read_cell_text(grid, gensym("text"), &data[0], buf, sizeof buf));
    // 2046 bytes are 1023 whole characters; an odd length would end in half of one.
    EXPECT_EQ(std::strlen(buf), 2046u);
    // Painting it draws without complaint.
    juce::Image image(juce::Image::ARGB, 60, 18, true);
    juce::Graphics g(image);
    view->paintSectionCell(g, section, 0, text_column(), 60, 18, false);
}

TEST_F(data_view_paint_test, grid_rows_with_selection_insets_and_filler_rows)
{
    jdataview_addcolumn(grid, gensym("number"), nullptr, 0);
    view->setSize(160, 130);
    view->getTable().selectRowInSection(section, 1, true, true);
    // Holds two pictures of 160 side by side with a white gap of 10 between them.
    juce::Image image(juce::Image::ARGB, 330, 130, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        jdataview_setrowinset(grid, 1, 1);
        view->paintEntireComponent(g, false);
        // Takes the insets off again, so the second picture shows the gradient alone.
        jdataview_setrowinset(grid, 0, 0);
        jdataview_setusegradient(grid, 1);
        // Shifts the drawing by 160 + 10, so the second picture starts after the gap.
        g.setOrigin(170, 0);
        view->paintEntireComponent(g, false);
    }
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/dataview/gui/golden"), "grid_rows");
}

}
