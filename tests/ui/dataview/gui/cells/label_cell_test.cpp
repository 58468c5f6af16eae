// The grid's text cell: what it shows, how it lays out its label and button,
// what typing, its value menu and its buttons send the client.
#include "tests/ui/dataview/gui/grid_view_fixture.h"
#include "app/ui/modal_editor.h"
#include "ui/dataview/gui/cells/label_cell.h"
#include "ui/dataview/gui/data_view_component.h"

#include "core/object/interfaces/dialog_interface.h"
#include "support/builtin_tables.h"
#include "support/log_files.h"
#include "support/message_loop_wait.h"
#include "support/path_helpers.h"

#include <fstream>

namespace {

using strings = std::vector<std::string>;
using zov_test::client_log;
using zov_test::grid_row;

// Answers every open dialog with one file.
class choosing_dialogs : public zov_test::dialog_table {
public:
    short open_dialog(char *name, short *path, uint32_t *type, const uint32_t *, short) override
    {
        // The caller's buffer must have room for 2048 characters; a longer name is cut to fit and
        // still ends in a zero.
        std::snprintf(name, 2048, "%s", file.c_str());
        *path = folder;
        *type = 0x54455854; // 'TEXT'
        // A result of 0 means a file was chosen; counting_dialogs returns 1, which the cell takes
        // as a cancelled dialog.
        return 0;
    }
    std::string file;
    // The folder id that goes with the file name; a test sets both before it presses the button.
    short folder = 0;
};

// Opens no dialog; counts the asks.
class counting_dialogs : public zov_test::dialog_table {
public:
    short open_dialog(char *, short *, uint32_t *, const uint32_t *, short) override
    {
        ++opened;
        return 1;
    }
    int opened = 0;
};

// Builds one text cell at a time, outside the list's rows, from a grid with one column and two
// rows. A test picks the flags through cell(), drives the cell's handlers directly and compares
// the messages that reached the client.
class label_cell_test : public zov_test::grid_view_test {
protected:
    void SetUp() override
    {
        grid_view_test::SetUp();
        column = jdataview_addcolumn(grid, gensym("number"), nullptr, 0);
        jcolumn_setrowcomponentmsg(column, gensym("getcellcomponent"));
        // These names decide what the client hears when a value changes. Its log writes them as
        // "begin number b", "setatoms number b ..." and "end number b", with the column first and
        // then the row.
        jcolumn_setvaluemsg(column, gensym("setatoms"), gensym("beginchange"), gensym("endchange"));
        // Row 0 has a number and a unit, row 1 a bare number, so tests of unit handling can pick
        // either case by row.
        data = {{"b", 440, "Hz"}, {"c", 2.5}};
        add_rows(data);
        make_view();
        id = static_cast<int>(jcolumn_getid(column));
        // With this kind the client's cells come back as LabelCustomComponent, the type cell()
        // casts to.
        client->kind = 2;
        // The unit, menu and icon lists are shared by the whole test program, not held by the
        // fixture, so whatever a test puts there has to be taken out again.
        zov_test::client_unit_items() = {"Hz", "ms"};
    }
    void TearDown() override
    {
        // The cell goes first, while the view and grid it was made from still exist.
        text.reset();
        // Tests install dialog tables that live on their own stack, so the pointer must not carry
        // over into the next test.
        set_dialog_interface(nullptr);
        zov_test::client_unit_items().clear();
        zov_test::client_menu_items().clear();
        // -1 stands for no selected menu item, the state in which "Other..." gets the tick.
        zov_test::client_menu_selected() = -1;
        grid_view_test::TearDown();
    }
    // Makes a new cell with the given flags and keeps it in text, so the returned pointer lasts
    // until the next call or TearDown. Null means that the client gave no text cell for the row,
    // hence the ASSERT_NE in the tests.
    LabelCustomComponent *cell(long flags, int row = 0)
    {
        // The flags must be set before the refresh, because a cell keeps those it was made with.
        client->kindflags = flags;
        text.reset();
        // The null last argument says there is no earlier cell to reuse.
        auto *c = view->refreshComponentForSectionCell(section, row, id, false, nullptr);
        text.reset(dynamic_cast<LabelCustomComponent *>(c));
        if (text)
            text->setSize(200, 20);
        // Dropping what was logged while the cell was made lets a test compare the whole log with
        // just its own messages.
        client_log(client).clear();
        return text.get();
    }

    t_jcolumn *column = nullptr;
    int id = 0;
    std::vector<grid_row> data;
    // The fixture owns this cell, since it asked the view for it directly and no list row holds
    // it.
    std::unique_ptr<LabelCustomComponent> text;
};

// The trailing point tells the two sources apart: the number 440 reads "440" when the client
// writes it and "440." when the cell writes its atom. The unit Hz appears in neither.
TEST_F(label_cell_test, shows_the_text_or_the_numbers_before_the_unit)
{
    ASSERT_NE(cell(0), nullptr);
    EXPECT_EQ(text->label->getText(), "440"); // the client's text of the number
    cell(0x80);
    EXPECT_EQ(text->label->getText(), "440."); // the atom text of the number
    cell(0x8000, 1); // a value without its unit shows nothing of it
    EXPECT_EQ(text->label->getText(), "");
}

TEST_F(label_cell_test, the_flags_choose_the_button_and_the_layout)
{
    // 0x8 brings the button and the other bits choose its caption, "edit" being what is left when
    // none of them applies. With both 0x10 and 0x20 set, "choose" wins over "view". The button
    // takes its width from the left and the label gets the rest: 200 - 60 = 140 beside "choose",
    // 200 - 40 = 160 beside "view".
    const struct {
        long flags;
        const char *caption; // "" for no button
        juce::Rectangle<int> button, label;
    } cases[] = {
        {0, "", {}, {0, 0, 200, 20}},
        {0x4, "", {}, {20, 0, 180, 20}},
        {0x8 | 0x10, "choose", {0, 0, 60, 20}, {60, 0, 140, 20}},
        {0x8 | 0x10000, "clear", {0, 0, 60, 20}, {60, 0, 140, 20}}, // the label has a text
        {0x8 | 0x20, "view", {0, 0, 40, 20}, {40, 0, 160, 20}},
        {0x8 | 0x20000, "scan", {0, 0, 40, 20}, {40, 0, 160, 20}},
        {0x8, "edit", {0, 0, 40, 20}, {40, 0, 160, 20}},
        {0x8 | 0x10 | 0x20, "choose", {0, 0, 60, 20}, {60, 0, 140, 20}},
        {0x80, "", {}, {0, 0, 60, 20}},
        {0x800, "", {}, {10, 0, 60, 20}},
    };
    for (const auto &c : cases) {
        ASSERT_NE(cell(c.flags), nullptr);
        // A cell without a button has a null pointer here, which the table writes as an empty
        // caption.
        EXPECT_EQ(text->button ? text->button->getButtonText().toStdString() : "", c.caption) << c.flags;
        // Without a button there are no bounds to read, so the table's empty rectangle is not
        // compared.
        if (text->button) {
            EXPECT_EQ(text->button->getBounds(), c.button) << c.flags;
        }
        EXPECT_EQ(text->label->getBounds(), c.label) << c.flags;
    }
    // A narrow cell gives the label 0.6 of its width.
    cell(0x80);
    // At 200 wide, 0.6 would be 120 but the label stops at 60; at 50 wide the share is 0.6 * 50 =
    // 30, and that is used.
    text->setSize(50, 20);
    EXPECT_EQ(text->label->getWidth(), 30);
}

// The number after the row name in "setatoms" counts the atoms. "1 two" goes out as two atoms with
// no flags, as one symbol with 0x1 and as one string object with 0x4000. With 0x80 the old unit is
// added to what was typed, so "1 2" makes three atoms. The begin and end messages are sent even
// when no value goes between them.
TEST_F(label_cell_test, typing_sends_one_change_of_the_value_the_flags_ask_for)
{
    const struct {
        long flags;
        int row;
        const char *typed;
        strings log;
    } cases[] = {
        {0, 0, "1 two", {"begin number b", "setatoms number b 2 1 two", "end number b"}},
        {0x1, 0, "1 two", {"begin number b", "setatoms number b 1 1 two", "end number b"}},
        {0x4000, 0, "1 two", {"begin number b", "setatoms number b 1 string:1 two", "end number b"}},
        // The unit stays the last atom.
        {0x80, 0, "220", {"begin number b", "setatoms number b 2 220 Hz", "end number b"}},
        {0x80, 0, "1 2", {"begin number b", "setatoms number b 3 1 2 Hz", "end number b"}},
        // Nothing to parse, or more numbers than the value holds: the value stays.
        {0x80, 0, "", {"begin number b", "end number b"}},
        {0x80, 0, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", {"begin number b", "end number b"}},
    };
    for (const auto &c : cases) {
        ASSERT_NE(cell(c.flags, c.row), nullptr);
        // Setting the text silently leaves the call below as the one place that reports the
        // change; a notification as well could log it twice.
        text->label->setText(c.typed, juce::dontSendNotification);
        text->labelTextChanged(text->label.get());
        EXPECT_EQ(client_log(client), c.log) << c.flags << " " << c.typed;
    }
}

// The result is the index of the ticked row, counted from 0, while the menu's item ids count from
// 1. Choosing id 2 therefore takes the second unit, ms, and the 440 in front of it is kept.
TEST_F(label_cell_test, the_unit_menu_lists_the_units_and_replaces_only_the_unit)
{
    ASSERT_NE(cell(0x80), nullptr);
    juce::PopupMenu menu;
    std::vector<t_atom> items;
    int offset = 0;
    EXPECT_EQ(text->fillValueMenu(menu, items, offset), 0); // Hz is ticked
    // The menu is shifted past the number: 60 is the label's width with 0x80, and 12 more gives
    // 72.
    EXPECT_EQ(offset, 60 + 12);
    ASSERT_EQ(items.size(), 2u);
    strings texts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        texts.push_back(std::to_string(it.getItem().itemID) + " " + it.getItem().text.toStdString() +
                        (it.getItem().isTicked ? " ticked" : ""));
    EXPECT_EQ(texts, (strings{"1 Hz ticked", "2 ms"}));
    text->applyValueChoice(2, items);
    EXPECT_EQ(client_log(client), (strings{"begin number b", "setatoms number b 2 440. ms", "end number b"}));

    // No units: no menu.
    zov_test::client_unit_items().clear();
    juce::PopupMenu none;
    // -2 tells the caller that there is nothing to show, as distinct from an index of 0 or more
    // for a ticked row.
    EXPECT_EQ(text->fillValueMenu(none, items, offset), -2);
}

// "Other..." has the id after the client's last item, here 3 after "4" and "8", and choosing it
// opens the label's editor without touching the value.
TEST_F(label_cell_test, other_in_the_value_menu_opens_the_editor_and_sends_nothing)
{
    zov_test::client_menu_items() = {"4", "8"};
    ASSERT_NE(cell(0x800, 1), nullptr);
    juce::PopupMenu menu;
    std::vector<t_atom> items;
    int offset = 0;
    // Nothing selected: "Other..." is ticked, as the last row.
    EXPECT_EQ(text->fillValueMenu(menu, items, offset), 2);
    // With 0x800 the menu is not shifted, unlike the unit menu.
    EXPECT_EQ(offset, 0);
    strings texts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        texts.push_back(std::to_string(it.getItem().itemID) + " " + it.getItem().text.toStdString() +
                        (it.getItem().isTicked ? " ticked" : ""));
    EXPECT_EQ(texts, (strings{"1 4", "2 8", "3 Other... ticked"}));
    text->applyValueChoice(3, items);
    EXPECT_TRUE(client_log(client).empty());
    EXPECT_TRUE(text->isEditing());
    text->label->hideEditor(true);
    // A value: its last atom is replaced.
    text->applyValueChoice(2, items);
    // Row c holds the single atom 2.5, so replacing its last atom leaves one atom, 8.
    EXPECT_EQ(client_log(client), (strings{"begin number c", "setatoms number c 1 8", "end number c"}));
}

// A press that closes an open menu would reopen it at once if the cell did not compare the time
// with lastDismissTime. The test sets that time by hand, presses, waits and presses again.
TEST_F(label_cell_test, a_press_just_after_a_refused_click_opens_no_menu)
{
    zov_test::client_menu_items() = {"4", "8"};
    ASSERT_NE(cell(0x800, 1), nullptr);
    // Any menu that opens is noted and closed at once.
    struct closer : juce::Timer {
        bool opened = false;
        void timerCallback() override
        {
            // An open menu is the current modal component. It has to be closed from a timer,
            // because mouseDown does not return until the menu is gone.
            if (juce::Component::getCurrentlyModalComponent()) {
                opened = true;
                juce::PopupMenu::dismissAllActiveMenus();
            }
        }
    } watch;
    watch.startTimer(10);
    const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {3, 3}, juce::ModifierKeys(), 0, 0,
                             0, 0, 0, text.get(), text.get(), juce::Time::getCurrentTime(), {3, 3},
                             juce::Time::getCurrentTime(), 1, false);
    // Setting the time to now makes the next press look like the one that dismissed a menu.
    text->lastDismissTime = juce::Time::getApproximateMillisecondCounter();
    text->mouseDown(e);
    // No waiting is needed before this check: had a menu opened, mouseDown would have stayed in
    // its loop until the timer noted and closed it.
    EXPECT_FALSE(watch.opened);
    EXPECT_TRUE(client_log(client).empty());
    // 80 ms is long enough for the dismissal to stop counting, so the same event now opens the
    // menu.
    zov_test::pump_for(80);
    text->mouseDown(e);
    EXPECT_TRUE(watch.opened);
    EXPECT_FALSE(view->isColumnMenuShowing());
}

// "scan" writes its own text into the label and sends it like typed text, as a single atom.
TEST_F(label_cell_test, the_buttons_put_their_text_in_and_send_it)
{
    ASSERT_NE(cell(0x8 | 0x20000), nullptr);
    text->buttonClicked(text->button.get());
    EXPECT_EQ(text->label->getText(), "scanning...");
    EXPECT_EQ(client_log(client), (strings{"begin number b", "setatoms number b 1 scanning...", "end number b"}));

    // "view" does nothing.
    cell(0x8 | 0x20);
    text->buttonClicked(text->button.get());
    EXPECT_TRUE(client_log(client).empty());
    EXPECT_EQ(text->label->getText(), "440");
}

// What the button does follows the label's current text, not the caption it was made with: the
// first press finds "440" and empties it, the second finds nothing and opens the dialog.
TEST_F(label_cell_test, clear_empties_a_set_text_and_then_asks_for_a_file)
{
    counting_dialogs dialogs;
    set_dialog_interface(&dialogs);
    ASSERT_NE(cell(0x8 | 0x10000), nullptr);
    ASSERT_EQ(text->button->getButtonText(), "clear");
    text->buttonClicked(text->button.get());
    EXPECT_EQ(text->label->getText(), "");
    // An emptied label is sent as a value of 0 atoms, not left out.
    EXPECT_EQ(client_log(client), (strings{"begin number b", "setatoms number b 0", "end number b"}));
    EXPECT_EQ(dialogs.opened, 0);
    client_log(client).clear();
    text->buttonClicked(text->button.get());
    EXPECT_EQ(dialogs.opened, 1);
    EXPECT_TRUE(client_log(client).empty()); // cancelled
}

// The column is asked at each call: the same cell changes its answer after the column gets a paint
// message, without being made again.
TEST_F(label_cell_test, a_custom_painted_column_shows_no_label)
{
    ASSERT_NE(cell(0), nullptr);
    EXPECT_FALSE(text->shouldNotPaint());
    jcolumn_setcustompaint(column, gensym("paintcell"));
    EXPECT_TRUE(text->shouldNotPaint());
}

// The result tells whether the key opened an editor, so a second return on a cell already being
// edited gives false.
TEST_F(label_cell_test, return_opens_the_editor_once)
{
    ASSERT_NE(cell(0), nullptr);
    EXPECT_TRUE(text->returnKeyPressed());
    EXPECT_TRUE(text->isEditing());
    EXPECT_FALSE(text->returnKeyPressed());
    // A refresh of the row while editing puts the new cell into editing.
    LabelCustomComponent *before = text.release();
    // text lets go of the old cell first, since the refresh is handed it and may return another in
    // its place; whichever comes back is the one to own.
    auto *again = view->refreshComponentForSectionCell(section, 0, id, false, before);
    text.reset(dynamic_cast<LabelCustomComponent *>(again));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isEditing());
}

TEST_F(label_cell_test, a_chosen_file_is_kept_by_name_only_when_the_search_path_finds_it)
{
    zov_test::temp_folder searched, elsewhere;
    std::ofstream(searched / "zovtest_tone.txt") << "a";
    std::ofstream(elsewhere / "zovtest_other.txt") << "b";
    path_addnamed(1, searched.path().c_str(), 0, 0);
    // Without this the cache would not yet know the added folder, and the first case would show a
    // full path.
    path_buildcache(); // what the search path holds is read from its cache
    choosing_dialogs dialogs;
    set_dialog_interface(&dialogs);
    const struct {
        // The cases refer to the two folders made above rather than copying them.
        const zov_test::temp_folder &folder;
        const char *file;
        bool byName;
    } cases[] = {{searched, "zovtest_tone.txt", true}, {elsewhere, "zovtest_other.txt", false}};
    for (const auto &c : cases) {
        ASSERT_NE(cell(0x8 | 0x10), nullptr);
        dialogs.file = c.file;
        dialogs.folder = zov_test::folder_id(c.folder.path());
        text->buttonClicked(text->button.get());
        char full[2048] = "";
        path_topathname(dialogs.folder, c.file, full);
        EXPECT_EQ(text->label->getText().toStdString(), c.byName ? std::string(c.file) : std::string(full)) << c.file;
        // The count has to be checked before the first entry is read.
        ASSERT_EQ(client_log(client).size(), 3u);
        EXPECT_EQ(client_log(client)[0], "begin number b");
    }
    set_dialog_interface(nullptr);
    // The search path outlives the test, so the folder is taken out and the cache built again
    // without it.
    path_removenamed(1, searched.path().c_str());
    path_buildcache();
}

// The button's handler runs the editor modally and returns after it closes, so the answer must
// come from a timer started beforehand.
TEST_F(label_cell_test, edit_opens_the_long_text_editor_and_keeps_only_a_confirmed_text)
{
    // Answers the editor once it is up: a new text, then OK or Cancel.
    struct answerer : juce::Timer {
        int result = 1;
        bool seen = false;
        juce::String original;
        void timerCallback() override
        {
            // The cast gives null until the editor window is up; the timer then tries again at its
            // next tick.
            auto *w = dynamic_cast<ModalEditorWindow *>(juce::Component::getCurrentlyModalComponent());
            if (!w)
                return;
            seen = true;
            // The old text is read before it is replaced, to show that the editor opened with the
            // label's text.
            original = w->content->editor->getText();
            w->content->editor->setText("a much longer text");
            w->exitModalState(result);
            stopTimer();
        }
    };
    // 0 stands for Cancel and 1 for OK. After Cancel the label keeps "440" and the client hears
    // nothing; after OK the four words go out as four atoms.
    for (int result : {0, 1}) {
        ASSERT_NE(cell(0x8 | 0x40), nullptr);
        ASSERT_EQ(text->button->getButtonText(), "edit");
        answerer a;
        a.result = result;
        a.startTimer(20);
        text->buttonClicked(text->button.get());
        EXPECT_TRUE(a.seen);
        EXPECT_EQ(a.original, "440");
        if (result) {
            EXPECT_EQ(text->label->getText(), "a much longer text");
            EXPECT_EQ(client_log(client), (strings{"begin number b", "setatoms number b 4 a much longer text",
                                                   "end number b"}));
        } else {
            EXPECT_EQ(text->label->getText(), "440");
            EXPECT_TRUE(client_log(client).empty());
        }
    }
}

// The icon is 4 by 4 and drawn from (1, 1), so it covers pixels 1 to 4 both ways; (0, 0) and (5,
// 5) stay clear.
TEST_F(label_cell_test, an_icon_cell_draws_the_client_s_icon_at_one_one_and_its_text_20_right)
{
    t_jsurface *icon = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            jgraphics_image_surface_set_pixel(icon, x, y, t_jrgba{1, 0, 0, 1});
    zov_test::client_icon() = icon;
    ASSERT_NE(cell(0x4), nullptr);
    EXPECT_EQ(text->label->getX(), 20);
    // The image starts fully transparent, so an alpha of 0 proves that nothing was drawn at that
    // pixel.
    juce::Image image(juce::Image::ARGB, 200, 20, true);
    {
        juce::Graphics g(image);
        // paint() draws the cell itself and not its child label, so no text gets into the checked
        // pixels.
        text->paint(g);
    }
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(1, 1), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(4, 4), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(5, 5).getAlpha(), 0);
    // The shared pointer is cleared before the surface behind it is destroyed.
    zov_test::client_icon() = nullptr;
    jgraphics_surface_destroy(icon);
}

}
