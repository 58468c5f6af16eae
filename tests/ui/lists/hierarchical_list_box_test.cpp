/*
 * Drives a HierarchicalListBox over an in-memory model and checks how sections with optional
 * headers flatten into one run of rows. The model hands out pointers to plain structs, the list
 * reads and changes their state through it, and a log records the callbacks in order. Tests fill
 * the sections first, refresh the list where selection or painting depends on the row count, then
 * send clicks, keys or moves and compare the rows, selection, log or pixels.
 */
#include "tests/ui/lists/translation_words.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/lists/hierarchical_list_box.h"

#include <string>
#include <vector>

namespace {

// Tests fill this by position, so the member order matters: {"b", 2, true, false} is an open
// section of two rows without a header.
struct section {
    std::string name;
    int rows = 0;
    bool open = true;
    bool header = true;
    bool selectableHeader = false;
    bool all = false;
    int showing = 0; // default showing count
};

// Sections reach the list as untyped pointers into the vector, so replacing or growing it makes
// earlier pointers stale.
class test_model : public HierarchicalListBoxModel {
public:
    std::vector<section> sections;
    std::vector<std::string> log;
    bool circular = true;
    bool top = false;

    int getNumSections() override { return static_cast<int>(sections.size()); }
    void *getSectionAtIndex(int i) override { return &sections[static_cast<size_t>(i)]; }
    static section &of(void *s) { return *static_cast<section *>(s); }
    bool sectionHeaderIsSelectable(void *s) override { return of(s).selectableHeader; }
    bool isSectionOpen(void *s) override { return of(s).open; }
    // Stores the state without logging. The log entry comes from the separate change callback, so
    // the tests also prove that the list sends it.
    void sectionSetOpen(void *s, bool open) override { of(s).open = open; }
    bool sectionShowsAll(void *s) override { return of(s).all; }
    void sectionSetShowsAll(void *s, bool all) override { of(s).all = all; }
    bool isSectionHeaderVisible(void *s) override { return of(s).header; }
    void topWasSelected() override { log.emplace_back("top"); }
    int getNumRowsForSection(void *s) override { return of(s).rows; }
    int getSectionDefaultShowingItemCount(void *s) override { return of(s).showing; }
    juce::String getSectionHeaderName(void *s) override { return of(s).name; }
    void sectionOpeningChanged(void *s) override { log.push_back("opening " + of(s).name); }
    void sectionShowingAllChanged(void *s) override { log.push_back("showall " + of(s).name); }
    void sectionItemClicked(void *s, int row, const juce::MouseEvent &) override
    {
        log.push_back("clicked " + of(s).name + " " + std::to_string(row));
    }
    bool getSelectionIsCircular() override { return circular; }
    bool getTopIsSelectable() override { return top; }
};

class list_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override
    {
        list = std::make_unique<HierarchicalListBox>("list", &model);
        list->setSize(200, 200);
    }
    // Builds a single click at the given x, with y fixed at 5, inside a row 20 high. Header clicks
    // are told apart by x, so that is all a test chooses.
    juce::MouseEvent click_at(int x)
    {
        const juce::Point<float> p(static_cast<float>(x), 5.0f);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, list.get(), list.get(), juce::Time::getCurrentTime(), p,
                                juce::Time::getCurrentTime(), 1, false);
    }
    // Turns a flat row into text such as "a header" or "b 1", so a wrong mapping is readable in
    // the failure. A row outside the sections leaves the pointer null and gives "none".
    std::string where(int row)
    {
        void *s = nullptr;
        int r = 0;
        bool header = false;
        list->rowToSectionAndRow(row, s, r, header);
        if (!s)
            return "none";
        return test_model::of(s).name + (header ? " header" : " " + std::to_string(r));
    }
    // Reports the first selected row, or -1 when nothing is selected.
    int selected() { return list->getSelectedRows().isEmpty() ? -1 : list->getSelectedRows()[0]; }

    // Declared before the list, which keeps a pointer to it: members are destroyed in reverse
    // order, so the list goes first.
    test_model model;
    std::unique_ptr<HierarchicalListBox> list;
};

TEST_F(list_test, row_layout_of_headers_open_closed_and_partly_shown_sections)
{
    // A visible header counts as one row, and the items count only while the section is open.
    // Fifty items with 20 showing give 1 + 20 = 21 rows; showing all, or a default count of 0,
    // gives 1 + 50 = 51.
    struct {
        section s;
        int rows;
    } cases[] = {
        {{"closed hidden", 5, false, false}, 0},
        {{"closed shown", 5, false, true}, 1},
        {{"open", 3, true, true}, 4},
        {{"open no header", 3, true, false}, 3},
        {{"fifty", 50, true, true, false, false, 20}, 21},
        {{"fifty all", 50, true, true, false, true, 20}, 51},
        {{"all by zero", 50, true, true, false, false, 0}, 51},
    };
    for (const auto &c : cases) {
        model.sections = {c.s};
        EXPECT_EQ(list->getNumRows(), c.rows) << c.s.name;
    }
    // The last case is still in the model here. The number in the header is the section's full
    // item count, without the header row that makes 51.
    EXPECT_EQ(list->getHeaderText(&model.sections[0]), "all by zero (50)");
    EXPECT_EQ(model.getRowHeight(), 20);
    EXPECT_EQ(list->getRowHeight(), 20);
}

TEST_F(list_test, rows_map_to_sections_and_back)
{
    // Section b has no header, so its items follow a's directly at rows 3 and 4. Section c is
    // closed and adds just its header at row 5, which leaves rows 6 and 7 without a section.
    model.sections = {{"a", 2}, {"b", 2, true, false}, {"c", 1, false, true}};
    const std::vector<std::string> expected{"a header", "a 0", "a 1", "b 0", "b 1", "c header", "none", "none"};
    for (int row = 0; row < static_cast<int>(expected.size()); ++row)
        EXPECT_EQ(where(row), expected[static_cast<size_t>(row)]) << row;
    // Starts at a value no row can have, so a call that wrote nothing would be noticed. Item 1 of
    // b is row 3 + 1 = 4.
    int row = -5;
    list->sectionAndRowToRow(&model.sections[1], 1, row);
    EXPECT_EQ(row, 4);
    // Item -1 stands for the section's header.
    list->sectionAndRowToRow(&model.sections[0], -1, row);
    EXPECT_EQ(row, 0);
    section stranger{"x", 1};
    list->sectionAndRowToRow(&stranger, 0, row);
    EXPECT_EQ(row, 0);

    juce::SparseSet<int> rows;
    // The end of a range is not included: rows 3 and 4 are items 0 and 1 of b, which come back as
    // the range 0 to 2.
    rows.addRange({3, 5});
    void *s = nullptr;
    const juce::SparseSet<int> inner = list->transformRows(rows, s);
    EXPECT_EQ(s, &model.sections[1]);
    EXPECT_EQ(inner.getRange(0), juce::Range<int>(0, 2));
}

TEST_F(list_test, header_clicks_toggle_by_position)
{
    // Section a hides 10 of its 30 items, so "show more" has an effect there; b has a default
    // count of 0 and hides none.
    model.sections = {{"a", 30, true, true, false, false, 20}, {"b", 3}};
    // A click at x 10 closes the section and a second one opens it again, which accounts for the
    // two "opening a" entries.
    list->listBoxItemClicked(0, click_at(10));
    EXPECT_FALSE(model.sections[0].open);
    list->listBoxItemClicked(0, click_at(10));
    list->listBoxItemClicked(0, click_at(40)); // a shows more or less
    EXPECT_TRUE(model.sections[0].all);
    // Section a now shows all its items, so b's header follows 1 + 30 rows. Before that click it
    // was at row 21.
    const int bHeader = 31;
    ASSERT_EQ(where(bHeader), "b header");
    list->listBoxItemClicked(bHeader, click_at(40)); // b shows all anyway: nothing
    list->listBoxItemClicked(bHeader + 1, click_at(40));
    // A double click toggles the section at an x further right than the single clicks used.
    list->listBoxItemDoubleClicked(bHeader, click_at(100));
    EXPECT_EQ(model.log, (std::vector<std::string>{"opening a", "opening a", "showall a", "clicked b 0", "opening b"}));
    EXPECT_FALSE(model.sections[1].open);
    list->listBoxItemClicked(99, click_at(10)); // no section: nothing
    EXPECT_EQ(model.log.size(), 5u);
}

TEST_F(list_test, keyboard_moves_skip_headers_that_are_not_stops)
{
    model.sections = {{"a", 2}, {"b", 1}};
    // The list box keeps its own row count, so it must be refreshed before a selection can land on
    // the new rows.
    list->updateContent();
    // Rows: 0 a header, 1 a0, 2 a1, 3 b header, 4 b0.
    list->selectNext();
    EXPECT_EQ(selected(), 1);
    // The first move goes from row 1 to 2; the second passes the header at row 3 and lands on 4.
    list->selectNext();
    list->selectNext();
    EXPECT_EQ(selected(), 4);
    list->selectNext(); // wraps past the header
    EXPECT_EQ(selected(), 1);
    list->selectPrevious(); // row 0 is a header: wraps to the end
    EXPECT_EQ(selected(), 4);
    list->selectPrevious();
    EXPECT_EQ(selected(), 2);

    // Without wrapping, a move past the last row leaves the selection where it is.
    model.circular = false;
    list->selectRow(4);
    list->selectNext();
    EXPECT_EQ(selected(), 4);

    model.circular = true;
    // With a selectable top, moving past the end clears the selection and tells the model, instead
    // of wrapping to row 1.
    model.top = true;
    list->selectNext();
    EXPECT_EQ(selected(), -1);
    EXPECT_EQ(model.log, std::vector<std::string>{"top"});
}

TEST_F(list_test, moves_stop_after_one_wrap_without_stops)
{
    // Two headers that are not stops and no items: there are rows to visit but none to select, so
    // a search without a limit would circle forever.
    model.sections = {{"a", 0}, {"b", 0}};
    list->updateContent();
    list->selectNext();
    EXPECT_EQ(selected(), -1);
    list->selectPrevious();
    EXPECT_EQ(selected(), -1);
    // Row 1, b's header, becomes the one place a move can stop.
    model.sections[1].selectableHeader = true;
    list->selectPrevious(); // nothing selected, circular: the last stop
    EXPECT_EQ(selected(), 1);
}

TEST_F(list_test, arrow_keys_move_and_other_keys_go_to_the_model)
{
    model.sections = {{"a", 2}};
    list->updateContent();
    EXPECT_TRUE(list->otherKeyPressed(juce::KeyPress(juce::KeyPress::downKey), 0));
    EXPECT_EQ(selected(), 1);
    // Goes down to row 2 so that the up key has an item to return to; from row 1 it would meet the
    // header.
    EXPECT_TRUE(list->otherKeyPressed(juce::KeyPress(juce::KeyPress::downKey), 0));
    EXPECT_TRUE(list->otherKeyPressed(juce::KeyPress(juce::KeyPress::upKey), 0));
    EXPECT_EQ(selected(), 1);
    // False means that the list did not use the key.
    EXPECT_FALSE(list->otherKeyPressed(juce::KeyPress('x'), 0));
}

TEST_F(list_test, show_more_is_offered_only_when_the_default_count_hides_rows)
{
    struct row {
        int rows, showing;
        bool offered;
    };
    const row rows[] = {
        {12, 0, false},  // a count of 0 shows everything
        {12, 10, true},
        {10, 10, false}, // nothing hidden
        {3, 10, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.rows << " rows, " << r.showing << " showing");
        section s{"a", r.rows};
        s.showing = r.showing;
        // Naming the base class calls its own version directly, whatever the test model might
        // override.
        EXPECT_EQ(model.HierarchicalListBoxModel::sectionShowsMoreOrLess(&s), r.offered);
    }
}

TEST_F(list_test, show_more_text_follows_showing_all_through_the_interface_table)
{
    section s{"a", 12};
    s.showing = 10;
    EXPECT_EQ(model.getSectionHeaderShowMoreText(&s), "Show More");
    s.all = true;
    EXPECT_EQ(model.getSectionHeaderShowMoreText(&s), "Show Less");

    juce::String less, more;
    {
        // The translations live only inside this block. The texts are copied out, so the checks
        // run after the table is gone.
        const zov_test::translation_words words{{"Show More", "Mehr zeigen"}, {"Show Less", "Weniger zeigen"}};
        // The section still shows all its items here, so the first text is the "less" one.
        less = model.getSectionHeaderShowMoreText(&s);
        s.all = false;
        more = model.getSectionHeaderShowMoreText(&s);
    }
    EXPECT_EQ(less, "Weniger zeigen");
    EXPECT_EQ(more, "Mehr zeigen");
}

// A model overriding none of the drawing paints grey headers with dark grey
// triangles, white-smoke and white stripes and light blue selected rows.
TEST_F(list_test, default_drawing_colours)
{
    // The rows are 0 for the open header, 1 to 3 for its items and 4 for the closed header.
    model.sections = {{"open", 3}, {"shut", 2, false}};
    list->updateContent();
    constexpr int w = 200, h = 20;
    struct row {
        const char *what;
        int row;
        bool selected;
        juce::Point<int> at;
        juce::uint32 argb;
    };
    // Backgrounds are sampled near the top right corner, away from the text and triangle. The
    // selected case uses row 2, which is white when unselected, so the blue must come from the
    // selection.
    const row rows[] = {
        {"header background", 0, false, {w - 2, 1}, 0xffd3d3d3},
        {"open triangle", 0, false, {13, 8}, 0xff555555},
        {"closed triangle", 4, false, {12, 10}, 0xff555555},
        {"first row", 1, false, {w - 2, 1}, 0xfff5f5f5},
        {"second row", 2, false, {w - 2, 1}, 0xffffffff},
        {"third row", 3, false, {w - 2, 1}, 0xfff5f5f5},
        {"selected row", 2, true, {w - 2, 1}, 0xffadd8e6},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // Each case starts with a cleared image, so no colour can carry over from the one before.
        juce::Image image(juce::Image::ARGB, w, h, true);
        {
            // The inner block ends the graphics context before the pixel is read, so the drawing
            // is complete by then.
            juce::Graphics g(image);
            list->paintListBoxItem(r.row, g, w, h, r.selected);
        }
        EXPECT_EQ(image.getPixelAt(r.at.x, r.at.y).getARGB(), r.argb);
    }
}

}
