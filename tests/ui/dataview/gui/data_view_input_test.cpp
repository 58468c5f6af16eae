// A grid's view and keys: the type-ahead, tab and space, the return key.
#include "tests/ui/dataview/grid_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/dataview/gui/data_view_component.h"

#include "ui/dataview/jdataview_record.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/dispatch.h"

#include <thread>

namespace {

using strings = std::vector<std::string>;
using zov_test::grid_row;

// Gives each test one text column, which is also the search column, three rows and an attached
// view. The view stays off the desktop: keys go straight to its methods, so no focus or message
// loop is needed.
class data_view_input_test : public zov_test::grid_test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override
    {
        grid_test::SetUp();
        jdataview_setsearchcolumn(grid, jdataview_addcolumn(grid, gensym("text"), nullptr, 0));
        data = {{"bob", 2}, {"carl", 1}, {"cat", 3}};
        // The grid's row references are the addresses of data's elements, so the vector must not
        // be resized once its rows are added.
        add_rows(data);
        view = std::make_unique<DataViewComponent>(grid);
        jdataview_attachview(grid, view.get(), nullptr, nullptr);
        view->setSize(300, 200);
        section = jdataview_getnthsection(grid, 0);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the view is taken off the grid, then deleted, and the grid goes
        // last because the view was built on it.
        jdataview_patcherinvis(grid, nullptr);
        view.reset();
        grid_test::TearDown();
    }
    strings selected()
    {
        strings out;
        t_rowref *rows = jdataview_getselectedrows(grid);
        // The array ends at a null reference and the pointer itself may be null, hence both tests.
        // The caller owns the array and frees it.
        for (long i = 0; rows && rows[i]; ++i)
            out.push_back(zov_test::row_name(rows[i]));
        sysmem_freeptr(rows);
        return out;
    }
    bool type(juce::juce_wchar c, void *in = nullptr)
    {
        // JUCE has its own key codes for space and tab, while a letter's code is the character
        // itself. A null section stands for a key pressed outside the sections.
        const int code = c == ' ' ? juce::KeyPress::spaceKey : c == '\t' ? juce::KeyPress::tabKey : c;
        return view->otherKeyPressedInSection(juce::KeyPress(code, 0, c), in, 0);
    }

    std::vector<grid_row> data;
    std::unique_ptr<DataViewComponent> view;
    t_jsection *section = nullptr;
};

TEST_F(data_view_input_test, typed_text_finds_rows_until_a_pause)
{
    // Letters return false even though they move the selection. "c" and "ca" fit both carl and
    // cat, so the selection is checked only after "cat", which fits one row.
    EXPECT_FALSE(type('c'));
    EXPECT_FALSE(type('a'));
    EXPECT_FALSE(type('t'));
    EXPECT_EQ(view->getTypedText(), "cat");
    EXPECT_EQ(selected(), (strings{"cat"}));
    // Tab never takes part; space only without a section.
    EXPECT_TRUE(type('\t'));
    EXPECT_TRUE(type(' ', section));
    EXPECT_EQ(view->getTypedText(), "cat");
    EXPECT_FALSE(type(' '));
    EXPECT_EQ(view->getTypedText(), "cat");
    // Outlasts the type-ahead's pause, so the next letter starts a new text instead of making
    // "catb".
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    juce::Time::getMillisecondCounter(); // moves the approximate counter on, as the message loop does
    EXPECT_FALSE(type('b'));
    EXPECT_EQ(view->getTypedText(), "b");
    EXPECT_EQ(selected(), (strings{"bob"}));
}

TEST_F(data_view_input_test, return_goes_nowhere_when_nothing_is_selected)
{
    EXPECT_FALSE(view->keyPressedWhenNothingSelected(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(view->getTypedText().isEmpty());
    // A letter still feeds the type-ahead when nothing is selected; the return key above left the
    // text empty.
    EXPECT_FALSE(view->keyPressedWhenNothingSelected(juce::KeyPress('c', 0, 'c')));
    EXPECT_EQ(view->getTypedText(), "c");
}

TEST_F(data_view_input_test, the_column_menu_makes_dashes_separators_and_numbers_items_by_position)
{
    t_jcolumn *column = jdataview_getnamedcolumn(grid, gensym("text"));
    column->custommenu_setmsg = gensym("columnmenu");
    auto &items = zov_test::client_column_menu();
    // The items and their enabled flags are parallel lists, so both need three entries.
    items.resize(3);
    atom_setsym(&items[0], gensym("One"));
    atom_setsym(&items[1], gensym("-"));
    atom_setsym(&items[2], gensym("Two"));
    zov_test::client_column_menu_enabled() = {1, 1, 0};
    juce::PopupMenu menu;
    // The count returned includes the separator.
    EXPECT_EQ(view->fillColumnMenu(menu, section, 0, static_cast<int>(jcolumn_getid(column))), 3);
    strings shown;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto &item = it.getItem();
        shown.push_back(item.isSeparator ? "-"
                                         : std::to_string(item.itemID) + " " + item.text.toStdString() +
                                               (item.isEnabled ? "" : " disabled") + (item.isTicked ? " ticked" : ""));
    }
    // Item ids are positions counted from 1, and the dash uses up 2, so "Two" gets 3. JUCE menus
    // return 0 when dismissed, so 0 could not serve as an id.
    EXPECT_EQ(shown, (strings{"1 One", "-", "3 Two disabled"}));
    items.clear();
    zov_test::client_column_menu_enabled().clear();
    juce::PopupMenu none;
    EXPECT_EQ(view->fillColumnMenu(none, section, 0, static_cast<int>(jcolumn_getid(column))), 0);
    column->custommenu_setmsg = nullptr;
}

// A row object that answers "candrag" as it is told.
struct draggable_row {
    // Must stay the first member, since the object is handled both as a draggable_row and as a
    // plain t_object.
    t_object ob;
    long can;
};

long draggable_row_candrag(draggable_row *x)
{
    return x->can;
}

t_class *draggable_row_class(bool answers)
{
    static t_class *classes[2] = {nullptr, nullptr};
    // A reference into the static array, so each of the two classes is built and registered once
    // and reused by later calls.
    t_class *&c = classes[answers ? 1 : 0];
    if (!c) {
        c = class_new(answers ? "zovtest_rowobject_asks" : "zovtest_rowobject", nullptr, nullptr,
                      sizeof(draggable_row), nullptr, 0, 0);
        if (answers)
            class_addmethod(c, fn_cast<method>(draggable_row_candrag), "candrag", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
    }
    return c;
}

TEST_F(data_view_input_test, a_row_drag_carries_the_rows_whose_objects_may_drag)
{
    std::vector<t_object *> objects;
    auto make = [&](bool answers, long can) {
        auto *o = static_cast<draggable_row *>(object_alloc(draggable_row_class(answers)));
        o->can = can;
        objects.push_back(&o->ob);
        return &o->ob;
    };
    auto &rows = zov_test::client_row_objects();
    juce::SparseSet<int> all;
    all.addRange({0, 3});
    // No row may drag in the first case. In the second, row 0 refuses, row 1 has no "candrag" and
    // counts as willing, and row 2 agrees, which makes 2 items. In the third no object refuses,
    // but dragging is switched off for the grid.
    const struct {
        std::vector<std::pair<bool, long>> objects; // asks candrag, its answer
        long enabled;
        long items; // -1: no drag
    } cases[] = {
        {{{true, 0}, {true, 0}, {true, 0}}, 1, -1},
        {{{true, 0}, {false, 0}, {true, 1}}, 1, 2},
        {{{false, 0}, {false, 0}, {false, 0}}, 0, -1},
    };
    for (const auto &c : cases) {
        rows.clear();
        for (size_t i = 0; i < c.objects.size(); ++i)
            rows[&data[i]] = make(c.objects[i].first, c.objects[i].second);
        jdataview_setdragenabled(grid, c.enabled);
        // An empty description means no drag; otherwise the string leads back to the drag object,
        // whose items are counted below.
        const juce::String description = view->getSectionDragSourceDescription(section, all);
        if (c.items < 0) {
            EXPECT_TRUE(description.isEmpty()) << c.items;
        } else {
            t_object *drag = jdrag_fromstring(description.toRawUTF8());
            ASSERT_NE(drag, nullptr);
            EXPECT_EQ(jdrag_itemcount(drag), c.items);
        }
    }
    // The client's map and the current drag give up the row objects before these are freed.
    rows.clear();
    jdrag_new(); // lets go of the sources
    for (t_object *o : objects)
        object_free(o);
}

}
