// The components a grid puts into cells: which kind makes which, when one
// is kept or replaced, and what a check box or slider sends the client.
#include "tests/ui/dataview/grid_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/dataview/gui/cells/check_box_cell.h"
#include "ui/dataview/gui/cells/label_cell.h"
#include "ui/dataview/gui/cells/menu_cell.h"
#include "ui/dataview/gui/cells/slider_cell.h"
#include "ui/dataview/gui/data_view_component.h"
#include "ui/dataview/gui/cells/cell_menu.h"
#include "ui/editing/fontpanel_least.h"
#include "support/patcher_fixture.h"
#include "zov/jpopupmenu.h"
#include "zov/jcolor.h"
#include "zov/hashtab.h"
#include "zov/utils.h"

#include "support/message_loop_wait.h"
#include "tests/graphics/draw/golden_compare.h"

namespace {

using strings = std::vector<std::string>;
using zov_test::grid_row;

// Asks a DataViewComponent for cell components the way a table does, with a test client that
// decides the kind and flags and logs the messages it receives. A test sets client->kind and
// kindflags, calls refresh for a row, then works the component and compares the log. The menu and
// font fixtures below add the client's item list, the font lists and the current value. Those are
// reached through functions returning shared state, so they have to be emptied again after use.
// The last tests paint components into an image and compare it with a stored one.
class cell_components_test : public zov_test::grid_test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override
    {
        grid_test::SetUp();
        column = jdataview_addcolumn(grid, gensym("number"), nullptr, 0);
        // Names the message that asks the client for a cell's component; the kind and flags set by
        // the tests take effect through it.
        jcolumn_setrowcomponentmsg(column, gensym("getcellcomponent"));
        jcolumn_setvaluemsg(column, gensym("setvalue"), gensym("beginchange"), gensym("endchange"));
        // Rows stay in this order, so row 0 is "b" with 2 and row 1 is "c" with 0. The grid refers
        // to a row by the address of its element here, so the vector must not grow or be
        // reassigned once the rows are added.
        data = {{"b", 2}, {"c", 0}, {"a", 3}};
        add_rows(data);
        view = std::make_unique<DataViewComponent>(grid);
        jdataview_attachview(grid, view.get(), nullptr, nullptr);
        view->setSize(300, 200);
        section = jdataview_getnthsection(grid, 0);
        id = static_cast<int>(jcolumn_getid(column));
    }
    void TearDown() override
    {
        // The component was made by the view and goes before it; the view in turn goes before the
        // grid that the base fixture tears down.
        cell.reset();
        jdataview_patcherinvis(grid, nullptr);
        view.reset();
        grid_test::TearDown();
    }
    // The cell of a row, kept or made again from the one shown before.
    juce::Component *refresh(int row)
    {
        // release, not get: the view may hand back the same component or replace it, so it needs
        // ownership. With get, a kept component would be deleted by the reset below and then still
        // be held. Pointers from an earlier refresh are valid afterwards only if the component was
        // kept.
        juce::Component *c = view->refreshComponentForSectionCell(section, row, id, false, cell.release());
        cell.reset(c);
        return c;
    }

    t_jcolumn *column = nullptr;
    int id = 0;
    std::vector<grid_row> data;
    std::unique_ptr<DataViewComponent> view;
    std::unique_ptr<juce::Component> cell;
    t_jsection *section = nullptr;
};

TEST_F(cell_components_test, the_kind_chooses_the_component)
{
    // 0x1000 disables a component and does not affect which one is made. Kinds 0, 6 and -1 make
    // none; their enabled column is not read.
    const struct {
        long kind, flags;
        const char *type; // "" for none
        bool enabled;
    } cases[] = {
        {0, 0, "", true},
        {1, 0, "check", true},
        {1, 0x1000, "check", false},
        {2, 0, "text", true},
        {2, 0x1000, "text", false},
        {3, 0, "slider", true},
        {3, 0x1000, "slider", false},
        {5, 0, "menu", true},
        {5, 0x1000, "menu", false},
        {6, 0, "", true},
        {-1, 0x1000, "", true},
    };
    for (const auto &c : cases) {
        client->kind = c.kind;
        client->kindflags = c.flags;
        juce::Component *made = refresh(0);
        std::string type;
        // A dynamic_cast of a null pointer gives null, so type stays empty when nothing was made.
        if (dynamic_cast<CheckBoxCustomComponent *>(made))
            type = "check";
        else if (dynamic_cast<SliderCustomComponent *>(made))
            type = "slider";
        else if (dynamic_cast<MenuCustomComponent *>(made))
            type = "menu";
        else if (dynamic_cast<LabelCustomComponent *>(made))
            type = "text";
        EXPECT_EQ(type, c.type) << c.kind << " " << c.flags;
        if (made) {
            EXPECT_EQ(made->isEnabled(), c.enabled) << c.kind << " " << c.flags;
        }
        // Dropped between cases, because a component shown again for the same row is kept even
        // when the kind has changed.
        cell.reset();
    }
}

TEST_F(cell_components_test, a_component_stays_with_its_row_only)
{
    client->kind = 1;
    juce::Component *first = refresh(0);
    ASSERT_NE(first, nullptr);
    auto *check = dynamic_cast<CheckBoxCustomComponent *>(first);
    EXPECT_EQ(check->getRowRef(), &data[0]);
    EXPECT_TRUE(check->toggle.getToggleState()); // 2
    // The same row keeps it, even when the kind changes to another.
    client->kind = 3;
    // Still the check box, although the kind now asks for a slider: for a kind other than 0 the
    // row decides, not the kind.
    EXPECT_EQ(refresh(0), first);
    // Another row never reuses it.
    juce::Component *second = refresh(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(dynamic_cast<DataTableComponent *>(second)->getRowRef(), &data[1]);
    // The type shows that this is a new component. Its address would not, since a new object may
    // take the place of the freed one.
    EXPECT_NE(dynamic_cast<SliderCustomComponent *>(second), nullptr);
    // Kind 0 takes it away.
    client->kind = 0;
    // Even for the same row, kind 0 overrides the keeping of a component, and the fixture's cell
    // is left empty.
    EXPECT_EQ(refresh(1), nullptr);
}

TEST_F(cell_components_test, a_check_box_click_sends_one_change_then_selected)
{
    client->kind = 1;
    auto *check = dynamic_cast<CheckBoxCustomComponent *>(refresh(1)); // "c", 0
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->toggle.getToggleState());
    // Drops what setting up and the first refresh logged, so the comparison below can be exact.
    client_log(client).clear();
    // The synchronous notification runs the whole chain of messages before the call returns, so
    // the log can be read at once.
    check->toggle.setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(client_log(client), (strings{"begin number c", "setvalue number c 1 1", "end number c",
                                           "selectedrow c", "selected number c"}));
    // A refresh giving the value it shows sends nothing.
    client_log(client).clear();
    data[1].number = 1;
    // The box stays with row 1, so check still points to a live component after this refresh.
    refresh(1);
    EXPECT_TRUE(client_log(client).empty());
    EXPECT_TRUE(check->toggle.getToggleState());
}

TEST_F(cell_components_test, no_end_of_change_once_the_grid_is_being_freed)
{
    client->kind = 1;
    auto *check = dynamic_cast<CheckBoxCustomComponent *>(refresh(1));
    ASSERT_NE(check, nullptr);
    client_log(client).clear();
    // Tells the attached view that the grid is going away. The box itself still exists and can be
    // clicked, which is the state this test needs.
    jdataview_notifycomponents(grid, gensym("wantfree"), nullptr);
    ASSERT_TRUE(view->isBeingFreed());
    check->toggle.setToggleState(true, juce::sendNotificationSync);
    // Stops the test on an empty log, as the next line reads its first entry.
    ASSERT_FALSE(client_log(client).empty());
    EXPECT_EQ(client_log(client)[0], "begin number c");
    // Searches the whole log, leaving open what else is sent after the begin.
    EXPECT_EQ(std::count(client_log(client).begin(), client_log(client).end(), "end number c"), 0);
}

TEST_F(cell_components_test, a_slider_sends_its_moves_and_echoes_a_refresh)
{
    jcolumn_setvaluemsg(column, gensym("setfloatvalue"), gensym("beginchange"), gensym("endchange"));
    client->kind = 3;
    client->kindflags = 0x2; // 0 to 1
    // Set before the component is made, since its first refresh reads the value.
    data[0].number = 0.25;
    auto *slider = dynamic_cast<SliderCustomComponent *>(refresh(0));
    ASSERT_NE(slider, nullptr);
    EXPECT_DOUBLE_EQ(slider->slider.getValue(), 0.25);
    // The refresh comes back asynchronously.
    EXPECT_TRUE(zov_test::pump_until([&] { return !client_log(client).empty(); }, 2000));
    // Looks at the last entry only, as other messages may have been logged before the echo.
    EXPECT_EQ(client_log(client).back(), "setvalue number b 1 0.25");
    client_log(client).clear();
    slider->slider.setValue(0.5, juce::sendNotificationSync);
    // A value set from code is sent alone, without the begin and end that surround a check box
    // click.
    EXPECT_EQ(client_log(client), (strings{"setvalue number b 1 0.5"}));
}

TEST_F(cell_components_test, a_value_outside_the_slider_range_is_not_sent_back_clamped)
{
    jcolumn_setvaluemsg(column, gensym("setfloatvalue"), gensym("beginchange"), gensym("endchange"));
    client->kind = 3;
    client->kindflags = 0x2;
    // 7 is above the range of 0 to 1, so the slider can show no more than 1. Echoing that would
    // overwrite the client's 7 with 1.
    data[0].number = 7;
    auto *slider = dynamic_cast<SliderCustomComponent *>(refresh(0));
    ASSERT_NE(slider, nullptr);
    EXPECT_DOUBLE_EQ(slider->slider.getValue(), 1.0);
    client_log(client).clear();
    // A condition that is never true turns this into a plain 300 ms run of the message loop. The
    // echo is asynchronous, so an empty log right after the refresh would prove nothing.
    zov_test::pump_until([] { return false; }, 300);
    EXPECT_TRUE(client_log(client).empty());
}

// Ids and texts of a menu's items; separators as "-".
std::vector<std::pair<int, std::string>> menu_items(const juce::PopupMenu &menu)
{
    std::vector<std::pair<int, std::string>> out;
    // Walks the top level of the menu; the contents of submenus are not listed.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto &item = it.getItem();
        out.emplace_back(item.itemID, item.isSeparator ? "-" : item.text.toStdString());
    }
    return out;
}

class menu_cell_test : public cell_components_test {
protected:
    void SetUp() override
    {
        cell_components_test::SetUp();
        client->kind = 5;
        // -1 means that the client names no selected item.
        zov_test::client_menu_selected() = -1;
    }
    void TearDown() override
    {
        // The items outlive the test unless cleared here, and would turn up in the next one's
        // menu.
        zov_test::client_menu_items().clear();
        cell_components_test::TearDown();
    }
    MenuCustomComponent *menu_cell(long flags)
    {
        client->kindflags = flags;
        // Without this the view would keep the component already shown for row 0, made under the
        // earlier flags. A pointer returned by an earlier call is dead from here on. The result is
        // null if the view made something other than a menu.
        cell.reset();
        return dynamic_cast<MenuCustomComponent *>(refresh(0));
    }
};

TEST_F(menu_cell_test, fewer_than_two_items_open_nothing)
{
    MenuCustomComponent *m = menu_cell(0);
    ASSERT_NE(m, nullptr);
    std::vector<t_atom> items;
    zov_test::client_menu_items() = {"only"};
    juce::PopupMenu one;
    // -2 says that there is no menu to open. It differs from -1, which stands for a menu that
    // opens with no current item.
    EXPECT_EQ(m->fillClientMenu(one, items), -2);
    zov_test::client_menu_items() = {"a", "b"};
    zov_test::client_menu_selected() = 1;
    juce::PopupMenu two;
    // The result is the selected position counted from 0, while item ids count from 1: position 1
    // is "b" with id 2.
    EXPECT_EQ(m->fillClientMenu(two, items), 1);
    EXPECT_EQ(menu_items(two), (std::vector<std::pair<int, std::string>>{{1, "a"}, {2, "b"}}));
}

TEST_F(menu_cell_test, a_dash_is_a_separator_keeping_its_id_slot)
{
    MenuCustomComponent *m = menu_cell(0);
    ASSERT_NE(m, nullptr);
    zov_test::client_menu_items() = {"a", "-", "c"};
    std::vector<t_atom> items;
    juce::PopupMenu menu;
    EXPECT_EQ(m->fillClientMenu(menu, items), -1);
    // "c" keeps id 3, its position plus one, so an id still leads to the right entry of the
    // client's list with a separator in between.
    EXPECT_EQ(menu_items(menu), (std::vector<std::pair<int, std::string>>{{1, "a"}, {0, "-"}, {3, "c"}}));
}

TEST_F(menu_cell_test, at_most_512_items_are_read)
{
    MenuCustomComponent *m = menu_cell(0);
    ASSERT_NE(m, nullptr);
    // 600 is past the limit, so both the atoms and the menu have to stop at 512.
    for (int i = 0; i < 600; ++i)
        zov_test::client_menu_items().push_back("item" + std::to_string(i));
    std::vector<t_atom> items;
    juce::PopupMenu menu;
    m->fillClientMenu(menu, items);
    EXPECT_EQ(items.size(), 512u);
    EXPECT_EQ(menu.getNumItems(), 512);
}

TEST_F(menu_cell_test, an_index_value_sends_the_position_and_shows_its_item)
{
    MenuCustomComponent *m = menu_cell(0x1);
    ASSERT_NE(m, nullptr);
    // Given after the cell was made, yet shownText below finds them: the items are read when the
    // text is asked for, not when the cell is created.
    zov_test::client_menu_items() = {"zero", "one", "two"};
    EXPECT_EQ(m->index, 2); // row "b" holds 2
    EXPECT_EQ(m->shownText(), "two");
    client_log(client).clear();
    // Id 3 is position 2, and the position is what gets sent. No atoms are needed for that, so the
    // list is empty.
    m->applyChoice(3, {});
    EXPECT_EQ(client_log(client), (strings{"begin number b", "setvalue number b 1 2", "end number b"}));
    data[0].number = 7;
    // Reads the row's value again; until then the cell would go on with the index it had.
    m->setState();
    EXPECT_EQ(m->shownText(), ""); // outside the items
}

TEST_F(menu_cell_test, a_chosen_item_goes_back_as_its_atom)
{
    jcolumn_setvaluemsg(column, gensym("setfloatvalue"), gensym("beginchange"), gensym("endchange"));
    MenuCustomComponent *m = menu_cell(0);
    ASSERT_NE(m, nullptr);
    std::vector<t_atom> items(2);
    atom_setfloat(&items[0], 1.5);
    atom_setfloat(&items[1], 4.5);
    client_log(client).clear();
    // Id 2 picks items[1], so 4.5 is sent. The text checked below still comes from the row, which
    // holds 2.
    m->applyChoice(2, items);
    EXPECT_EQ(client_log(client), (strings{"begin number b", "setvalue number b 1 4.5", "end number b"}));
    EXPECT_EQ(m->shownText(), "2."); // the value's first atom, a float
}

// Ids, texts and ticks of a menu; separators as "-", headers as "#".
strings menu_rows(const juce::PopupMenu &menu)
{
    strings out;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto &item = it.getItem();
        // Separators and headers are written without an id, since they cannot be chosen; an
        // ordinary row reads like "4 Courier ticked".
        if (item.isSeparator)
            out.emplace_back("-");
        else if (item.isSectionHeader)
            out.push_back("# " + item.text.toStdString());
        else
            out.push_back(std::to_string(item.itemID) + " " + item.text.toStdString() + (item.isTicked ? " ticked" : "") +
                          (item.isEnabled ? "" : " disabled"));
    }
    return out;
}

class font_menu_test : public menu_cell_test {
protected:
    // Empty lists, whether the least panel or the program's own one keeps them.
    static void clear_fonts()
    {
        // The lists are shared by the whole program, so they are emptied both before and after a
        // test.
        zov_fontpanel_least::reset();
        dictionary_clear(fontpanel_getrecent(0));
        dictionary_clear(fontpanel_getfavorites());
    }
    void SetUp() override
    {
        menu_cell_test::SetUp();
        clear_fonts();
        // Added out of alphabetical order, so that a sorted menu shows the sorting is done when it
        // is built.
        for (const char *name : {"Courier", "Arial", "Helvetica"})
            dictionary_appendlong(fontpanel_getrecent(0), gensym(name), 1);
        zov_test::client_value_atoms().assign(1, t_atom{});
        // The current font is the first atom of the cell's value, a symbol; the menu ticks its
        // name and offers it as a favourite.
        atom_setsym(&zov_test::client_value_atoms()[0], gensym("Courier"));
        jcolumn_setvaluemsg(column, gensym("setatoms"), gensym("beginchange"), gensym("endchange"));
    }
    void TearDown() override
    {
        zov_test::client_value_atoms().clear();
        clear_fonts();
        menu_cell_test::TearDown();
    }
    // Builds a fresh menu on each call, so a test can compare the menu before and after a choice.
    // ticked receives the row of the ticked item or a negative result, headers the number of
    // section headers.
    strings built(MenuCustomComponent *m, int &ticked, int &headers)
    {
        cell_menu menu;
        std::vector<t_atom> items;
        ticked = m->fillMenu(menu, items, headers);
        return menu_rows(menu);
    }
};

TEST_F(font_menu_test, lists_the_recent_fonts_sorted_with_the_current_one_ticked)
{
    MenuCustomComponent *m = menu_cell(0x2 | 0x20 | 0x10);
    ASSERT_NE(m, nullptr);
    int ticked = 0, headers = 0;
    // Separators and headers use up no id here, unlike in a client's menu: "Clear" has 2 and
    // "Arial" follows with 3. Adding a favourite has the fixed id 2000.
    EXPECT_EQ(built(m, ticked, headers),
              (strings{"1 Show Fonts disabled", "2 Clear", "-", "# Recently Used:", "3 Arial", "4 Courier ticked",
                       "5 Helvetica", "2000 Add Courier to Favorites"}));
    EXPECT_EQ(ticked, 5); // its row, counting the separator and the header
    EXPECT_EQ(headers, 1);
    // Choosing a recent font sends its name; Clear the empty symbol.
    client_log(client).clear();
    // Id 5 is "Helvetica" in the menu just built. The font is found from the id alone, as the
    // atoms passed are empty.
    m->applyChoice(5, {});
    m->applyChoice(2, {});
    EXPECT_EQ(client_log(client), (strings{"begin number b", "setatoms number b 1 Helvetica", "end number b",
                                           "begin number b", "setatoms number b 1 ", "end number b"}));
}

TEST_F(font_menu_test, adding_a_favourite_sends_no_value_and_moves_the_font_to_the_favourites)
{
    MenuCustomComponent *m = menu_cell(0x2);
    ASSERT_NE(m, nullptr);
    int ticked = 0, headers = 0;
    built(m, ticked, headers);
    // One less than in the test before, because this menu has no "Clear": Show Fonts is row 0,
    // then the separator, the header, Arial, and Courier at 4.
    EXPECT_EQ(ticked, 4);
    client_log(client).clear();
    m->applyChoice(2000, {});
    EXPECT_EQ(client_log(client), (strings{"begin number b", "end number b"}));
    // Favourites are numbered from 1000, apart from the recent fonts. Courier stays in the recent
    // list and is ticked there, not among the favourites, and the offer to add it is gone.
    EXPECT_EQ(built(m, ticked, headers), (strings{"1 Show Fonts", "-", "# Recently Used:", "2 Arial",
                                                  "3 Courier ticked", "4 Helvetica", "-", "# Favorites:",
                                                  "1000 Courier"}));
    client_log(client).clear();
    m->applyChoice(1000, {});
    EXPECT_EQ(client_log(client), (strings{"begin number b", "setatoms number b 1 Courier", "end number b"}));
    // Show Fonts sends no value.
    client_log(client).clear();
    m->applyChoice(1, {});
    EXPECT_EQ(client_log(client), (strings{"begin number b", "end number b"}));
}

TEST_F(font_menu_test, reads_its_texts_in_the_programs_language)
{
    hashtab *words = hashtab_new(0);
    hashtab_flags(words, 2); // values are symbols, never freed
    hashtab_storesym(words, gensym("Show Fonts"), gensym("Schriften zeigen"));
    hashtab_storesym(words, gensym("Recently Used"), gensym("Zuletzt benutzt"));
    // The name goes wherever %s stands, so a translation can change the word order: here "Courier"
    // comes first.
    hashtab_storesym(words, gensym("Add %s to Favorites"), gensym("%s zu den Favoriten"));
    translation_core_map(words);
    MenuCustomComponent *m = menu_cell(0x2);
    ASSERT_NE(m, nullptr);
    int ticked = 0, headers = 0;
    // Kept as copied strings, so they can be compared after the translations are gone.
    const strings rows = built(m, ticked, headers);
    // The map applies to the whole program and has to be taken out before its table is freed on
    // the next line, or later lookups would read freed memory.
    translation_core_map(nullptr);
    object_free(words);
    // The colon is not part of the looked-up key but is added to the translated text. Font names
    // are shown as they are.
    EXPECT_EQ(rows, (strings{"1 Schriften zeigen", "-", "# Zuletzt benutzt:", "2 Arial", "3 Courier ticked",
                             "4 Helvetica", "2000 Courier zu den Favoriten"}));
}

TEST_F(font_menu_test, without_a_current_font_nothing_is_ticked_or_offered)
{
    zov_test::client_value_atoms().clear();
    // Empties the recent fonts that SetUp added. An empty list brings neither header nor
    // separator, so one row remains.
    clear_fonts();
    MenuCustomComponent *m = menu_cell(0x2);
    ASSERT_NE(m, nullptr);
    int ticked = 0, headers = 0;
    EXPECT_EQ(built(m, ticked, headers), (strings{"1 Show Fonts"}));
    EXPECT_EQ(ticked, -1);
    EXPECT_EQ(headers, 0);
}

// The parameter connector a test patcher holds: two parameters in its menu.
struct test_connector {
    // Stays the first member: the allocated object is handled as a t_object, so the header must be
    // at its start.
    t_object ob;
};

void connector_getmenu(test_connector *, t_object *, long, t_jpopupmenu **menu)
{
    *menu = jpopupmenu_create();
    // 7 and 9 are not positions in the menu, so a test can tell whether ids are passed through
    // unchanged.
    jpopupmenu_additem(*menu, 7, "gain", nullptr, 0, 0, nullptr);
    jpopupmenu_additem(*menu, 9, "pan", nullptr, 0, 0, nullptr);
}

void connector_paramid(test_connector *, t_object *, long id, t_symbol **name)
{
    *name = id == 9 ? gensym("pan_id") : nullptr;
}

t_object *connector_new()
{
    // The class is registered on the first call and reused after that, so several connectors can
    // be made in one run.
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("zovtest_paramconnector", nullptr, nullptr, sizeof(test_connector), nullptr, 0, 0);
        class_addmethod(c, fn_cast<method>(connector_getmenu), "getmenu", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(connector_paramid), "paramid_foritemindex", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
    }
    return static_cast<t_object *>(object_alloc(c));
}

TEST_F(menu_cell_test, a_style_menu_without_a_context_opens_nothing)
{
    // A style menu needs the grid's context. Without one the result is -2, the same as for a
    // client menu with too few items.
    jdataview_setcontext(grid, nullptr);
    MenuCustomComponent *m = menu_cell(0x40);
    ASSERT_NE(m, nullptr);
    cell_menu menu;
    std::vector<t_atom> items;
    int headers = 0;
    EXPECT_EQ(m->fillMenu(menu, items, headers), -2);
}

TEST_F(menu_cell_test, a_parameter_menu_comes_from_the_patcher_s_connector)
{
    jcolumn_setvaluemsg(column, gensym("setatoms"), gensym("beginchange"), gensym("endchange"));
    zov_test::patcher_fixture patcher;
    zov_test::test_box_class("zovtest_gridbox", 0);
    t_jbox *box = patcher.make("zovtest_gridbox");
    ASSERT_NE(box, nullptr);
    // The context is a box, and the menu finds the connector through the patcher that holds it.
    jdataview_setcontext(grid, &box->b_ob);
    MenuCustomComponent *m = menu_cell(0x100);
    ASSERT_NE(m, nullptr);
    cell_menu none;
    std::vector<t_atom> items;
    int headers = 0;
    EXPECT_EQ(m->fillMenu(none, items, headers), -2); // no connector yet

    patcher.record()->p_paramconnector = connector_new(); // the patcher frees it
    cell_menu menu;
    // The same cell now finds the connector, so it is looked up on each fill and not remembered
    // from the failed one.
    EXPECT_EQ(m->fillMenu(menu, items, headers), -1);
    EXPECT_EQ(menu_rows(menu), (strings{"7 gain", "9 pan"}));
    client_log(client).clear();
    // The id goes to the connector, which answers 9 with "pan_id" and 7 with no name. The name is
    // sent, not the menu's text "pan".
    m->applyChoice(9, items);
    m->applyChoice(7, items); // no name: the empty symbol
    EXPECT_EQ(client_log(client), (strings{"begin number b", "setatoms number b 1 pan_id", "end number b",
                                           "begin number b", "setatoms number b 1 ", "end number b"}));
    // The box belongs to the local patcher, which is gone when this test returns, before TearDown
    // works on the grid.
    jdataview_setcontext(grid, nullptr);
}

TEST_F(cell_components_test, each_kind_enabled_and_disabled)
{
    // The theme's text colour, which the check box draws in.
    const t_jrgba black{0, 0, 0, 1};
    // Other tests in the same run may have registered the colour already, so it is either changed
    // or created. Fixing it to black keeps the image independent of the theme.
    if (jcolor_lookup(gensym("zovwindow_posttext")))
        jcolor_setcolor(gensym("zovwindow_posttext"), &black, &black);
    else
        jcolor_new(gensym("zovwindow_posttext"), &black, &black, 0, "zovwindow_posttext", "test", "");
    zov_test::client_menu_items() = {"zero", "one", "two"};
    const long kinds[] = {1, 3, 5};
    // Two columns of 120 pixels, enabled and disabled, and a row of 22 for each kind, giving 240
    // by 66.
    juce::Image image(juce::Image::ARGB, 240, 3 * 22, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        for (int k = 0; k < 3; ++k)
            for (int disabled = 0; disabled < 2; ++disabled) {
                client->kind = kinds[k];
                // 0x1 makes the menu treat the row's 2 as an index, so it shows "two".
                client->kindflags = (disabled ? 0x1000 : 0) | (kinds[k] == 5 ? 0x1 : 0) | (kinds[k] == 3 ? 0x3 : 0);
                // Row 0 is used throughout, so without this the first check box would be kept and
                // painted for the other kinds too.
                cell.reset();
                juce::Component *c = refresh(0);
                ASSERT_NE(c, nullptr);
                c->setBounds(0, 0, 110, 20);
                // setOrigin adds to the current origin, so the state is restored after each cell.
                // The disabled slider, k = 1, is painted at 125, 23.
                juce::Graphics::ScopedSaveState state(g);
                g.setOrigin(disabled * 120 + 5, k * 22 + 1);
                c->paintEntireComponent(g, false);
            }
    }
    // This fixture's TearDown does not clear the menu items, so it is done here.
    zov_test::client_menu_items().clear();
    cell.reset();
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/dataview/gui/golden"), "cell_kinds");
}

TEST_F(cell_components_test, text_and_colour_cells_enabled_and_disabled)
{
    const t_jrgba black{0, 0, 0, 1};
    if (jcolor_lookup(gensym("zovwindow_posttext")))
        jcolor_setcolor(gensym("zovwindow_posttext"), &black, &black);
    else
        jcolor_new(gensym("zovwindow_posttext"), &black, &black, 0, "zovwindow_posttext", "test", "");
    data[0].unit = "Hz";
    // Plain text, a number with its unit, arrows, a button; an opaque and a translucent colour.
    const struct {
        long kind, flags;
        // Empty for the text rows; three numbers give an opaque colour, and a fourth is its
        // opacity, as 0.5 in the last row.
        std::vector<double> colour; // the colour cell's value
    } rows[] = {{2, 0, {}}, {2, 0x80, {}}, {2, 0x800, {}}, {2, 0x8, {}}, {4, 0, {0.2, 0.6, 1}}, {4, 0, {1, 0.2, 0, 0.5}}};
    // The image height follows from the table, so a new row needs a new stored image but no other
    // change here.
    const int n = static_cast<int>(std::size(rows));
    juce::Image image(juce::Image::ARGB, 240, n * 22, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        for (int k = 0; k < n; ++k)
            for (int disabled = 0; disabled < 2; ++disabled) {
                // Emptied on each pass, so a cell does not get the colour of the one before.
                zov_test::client_value_atoms().clear();
                for (double v : rows[k].colour) {
                    zov_test::client_value_atoms().emplace_back();
                    atom_setfloat(&zov_test::client_value_atoms().back(), v);
                }
                client->kind = rows[k].kind;
                client->kindflags = rows[k].flags | (disabled ? 0x1000 : 0);
                cell.reset();
                juce::Component *c = refresh(0);
                ASSERT_NE(c, nullptr);
                c->setBounds(0, 0, 110, 20);
                juce::Graphics::ScopedSaveState state(g);
                g.setOrigin(disabled * 120 + 5, k * 22 + 1);
                c->paintEntireComponent(g, false);
            }
    }
    // Left filled, these atoms would become the cell values in later tests.
    zov_test::client_value_atoms().clear();
    cell.reset();
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/dataview/gui/golden"), "text_colour_cells");
}

TEST_F(cell_components_test, an_info_button)
{
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        InfoButtonComponent plain(view.get(), {0, 0, 14, 14}, juce::Colour(0xff3060a0), juce::Colours::white);
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(3, 3);
        plain.paintEntireComponent(g, false);
        InfoButtonComponent dark(view.get(), {0, 0, 14, 14}, juce::Colours::black, juce::Colour(0xffe0e0e0));
        // Relative to the origin set before, as the state is not restored in between: the second
        // button lands at 23, 3, beside the first at 3, 3.
        g.setOrigin(20, 0);
        dark.paintEntireComponent(g, false);
    }
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/dataview/gui/golden"), "info_button");
}

TEST_F(cell_components_test, a_cell_click_selects_by_the_modifiers)
{
    using mk = juce::ModifierKeys;
    // Each case starts from row 0, "b", being selected. Shift extends to the clicked row only
    // where multiple selection is allowed; otherwise the clicked row replaces the old one.
    const struct {
        bool multiple;
        int modifiers;
        int clicked;
        strings selected;
        bool sent;
    } cases[] = {
        {false, 0, 1, {"c"}, true},
        {false, mk::shiftModifier, 1, {"c"}, true},
        {true, mk::shiftModifier, 1, {"b", "c"}, true},
        {true, mk::commandModifier, 1, {"b", "c"}, true},
        {true, mk::commandModifier, 0, {}, false}, // flips the selected row off
    };
    for (const auto &c : cases) {
        jdataview_setcanselectmultiple(grid, c.multiple);
        view->getTable().selectRowInSection(section, 0, true, true);
        // Cleared after the starting selection, so that its messages are not taken for those of
        // the click.
        client_log(client).clear();
        // The click handler is given no modifiers and takes them from this global state. It is put
        // back right after the call, or later cases and tests would run with the key held down.
        mk::currentModifiers = mk(c.modifiers);
        view->notifySectionCellClicked(section, c.clicked, id);
        mk::currentModifiers = mk();
        strings selected;
        // The array ends with a null entry and may itself be null when nothing is selected, which
        // the loop allows for. The caller frees it.
        t_rowref *rows = jdataview_getselectedrows(grid);
        for (long i = 0; rows && rows[i]; ++i)
            selected.push_back(zov_test::row_name(rows[i]));
        sysmem_freeptr(rows);
        EXPECT_EQ(selected, c.selected) << c.multiple << " " << c.modifiers << " " << c.clicked;
        // Looks for the clicked row's own message anywhere in the log. In the last case the click
        // takes "b" out of the selection, so no such message may appear.
        const bool sent = std::count(client_log(client).begin(), client_log(client).end(),
                                     "selected number " + zov_test::row_name(&data[c.clicked])) > 0;
        EXPECT_EQ(sent, c.sent) << c.multiple << " " << c.modifiers << " " << c.clicked;
    }
}

}
