#include "graphics/colortools/dynamicpalette.h"
#include "graphics/colortools/dynamiccolor_menu.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "ui/menu/jpopupmenu_records.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <string>
#include <vector>

namespace {

using zov_test::canvas;

// Hears the box's notifications.
struct observer {
    // The object header must stay the first member, because the kernel handles the struct through
    // a t_object pointer.
    t_object ob;
    // A pointer, since object_alloc gets only the class and its size and runs no C++ constructor.
    // The fixture creates the vector after allocating the object and deletes it before freeing the
    // object.
    std::vector<std::string> *heard;
};
// Classes are registered once in a process; null means that no test has set up yet.
t_class *s_observer = nullptr;

// Attribute changes are left out, so the list holds just the messages the tests compare, in the
// order they were sent.
void observer_notify(observer *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg != _sym_attr_modified)
        x->heard->push_back(msg->s_name);
}

// Stands for the colour popup: answers the theme colour its colour follows.
struct fake_popup {
    t_object ob;
    t_symbol *answer;
};
t_class *s_popup = nullptr;

// A null answer means that the popup's colour follows no theme colour.
void *popup_hasdynamiccolor(fake_popup *x)
{
    return x->answer;
}

// Gives names such as dptest_Other_3. gensym returns the same pointer for the same text, so the
// tests can compare names by pointer.
t_symbol *id(const char *category, int i)
{
    return gensym(("dptest_" + std::string(category) + "_" + std::to_string(i)).c_str());
}

// "Patching" has three essential colours and one other; "Other" ten; "Single" one.
void make_catalogue()
{
    // The colour table outlives the fixture, so the catalogue is registered for the first test and
    // reused by the later ones.
    static bool made = false;
    if (made)
        return;
    made = true;
    jcolor_initclass();
    struct {
        const char *category;
        int count;
        const char *visibility;
    } groups[] = {{"Patching", 3, "essential"}, {"Other", 10, nullptr}, {"Single", 1, nullptr}};
    for (const auto &g : groups)
        for (int i = 0; i < g.count; ++i) {
            // Red rises and blue falls with the index, so a painted cell can be told from its
            // neighbours: index 5 has red 0.5 and blue 0.75. The highest index, 9, still keeps
            // both channels between 0 and 1.
            const t_jrgba c{0.1 * i, 0.5, 1.0 - 0.05 * i, 1};
            // The letters make the alphabetical order of the labels the same as the index order,
            // so position 5 in a category is the colour id(category, 5).
            const std::string label = std::string(g.category) + " " + static_cast<char>('a' + i);
            jcolor_new(id(g.category, i), &c, &c, 0, label.c_str(), g.category, g.visibility);
        }
    const t_jrgba grey{0.5, 0.5, 0.5, 1};
    // Patching's one colour that is not essential: the palette counts 3 colours there, while the
    // full theme colour menu lists 4.
    jcolor_new(id("Patching", 9), &grey, &grey, 0, "Patching z", "Patching", nullptr);
}

// Returns copies in menu order, with headers and separators included, so a position in the result
// is not the same as an item's ID.
std::vector<juce::PopupMenu::Item> items_of(t_jpopupmenu *menu)
{
    std::vector<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it(*menu); it.next();)
        items.push_back(it.getItem());
    return items;
}

class dynamicpalette_test : public zov_test::draw_test {
protected:
    // Runs once, after the last test of this suite, since the palette's class is shared by all of
    // them.
    static void TearDownTestSuite() { dynamicpalette_shutdown(); }
    // The catalogue must exist before the box is made, because a new box starts on the first
    // category and counts its colours. The patcher must exist too, as the box's dictionary refers
    // to it.
    void SetUp() override
    {
        zov_patcher_init();
        make_catalogue();
        dynamicpalette_initclass();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        if (!s_observer) {
            s_observer = class_new("dptest_observer", nullptr, nullptr, sizeof(observer), nullptr, 0, 0);
            class_addmethod(s_observer, fn_cast<method>(observer_notify), "notify", ATOM_PRIVATE, 0);
            s_popup = class_new("dptest_popup", nullptr, nullptr, sizeof(fake_popup), nullptr, 0, 0);
            class_addmethod(s_popup, fn_cast<method>(popup_hasdynamiccolor), "hasdynamiccolor", ATOM_PRIVATE, 0);
        }
        box = make_box(100, 100);
        popup = static_cast<fake_popup *>(object_alloc(s_popup));
        popup->answer = nullptr;
        watcher = static_cast<observer *>(object_alloc(s_observer));
        watcher->heard = new std::vector<std::string>;
        // Checked only after the popup and the watcher exist: GoogleTest runs TearDown even when
        // SetUp fails, and TearDown frees both.
        ASSERT_NE(box, nullptr);
        object_attach_byptr_register(watcher, box, _sym_box);
    }
    void TearDown() override
    {
        // Without a box nothing was attached, so there is nothing to detach.
        if (!box) {
            delete watcher->heard;
            object_free(watcher);
            object_free(popup);
            object_free(patcher);
            return;
        }
        // Detach first, so that the box cannot notify a watcher whose list or memory is gone. The
        // box is then freed before the popup and the patcher it refers to.
        object_detach_byptr(watcher, box);
        delete watcher->heard;
        object_free(watcher);
        object_free(box);
        object_free(popup);
        object_free(patcher);
    }
    // Builds the box as a patcher file would, from a dictionary with its rectangle (x, y, width,
    // height) and its patcher.
    t_dynamicpalette *make_box(double w, double h)
    {
        t_dictionary *d = dictionary_new();
        t_atom rect[4];
        const double r[] = {0, 0, w, h};
        for (int i = 0; i < 4; ++i)
            atom_setfloat(rect + i, r[i]);
        dictionary_appendatoms(d, _sym_patching_rect, 4, rect);
        // The patcher is entered by reference, so freeing the dictionary below leaves it alive for
        // TearDown to free.
        dictionary_appendobject_flags(d, gensym("#P"), patcher, CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        auto *x = static_cast<t_dynamicpalette *>(object_new_typed(_sym_box, gensym("dynamicpalette"), 1, &a));
        object_free(d);
        return x;
    }
    // Optional: tests that leave the popup out keep whatever selection they make, even across
    // paints.
    void use_popup() { object_attr_setobj(box, gensym("popup"), &popup->ob); }
    void category(long index)
    {
        t_atom a;
        atom_setlong(&a, index);
        object_method_typed(box, gensym("int"), 1, &a, nullptr);
    }
    void setindex(long index)
    {
        t_atom a;
        atom_setlong(&a, index);
        object_method_typed(box, gensym("setindex"), 1, &a, nullptr);
    }
    void set(t_symbol *name)
    {
        t_atom a;
        atom_setsym(&a, name);
        object_method_typed(box, gensym("set"), 1, &a, nullptr);
    }
    // The point is in the box's own pixels and is passed by value, as the mouse methods expect it.
    void mouse(const char *what, double x, double y)
    {
        t_pt p{x, y};
        object_method(box, gensym(what), nullptr, p, 0L);
    }
    // The size given here fixes the grid, so it should match the canvas behind it.
    void paint(canvas &c, double w = 100, double h = 100) { dynamicpalette_draw(box, c.g, w, h); }
    t_object *patcher = nullptr;
    t_dynamicpalette *box = nullptr;
    fake_popup *popup = nullptr;
    observer *watcher = nullptr;
};

TEST_F(dynamicpalette_test, starts_on_the_essential_colours_of_the_first_category)
{
    EXPECT_EQ(object_new_typed(_sym_box, gensym("dynamicpalette"), 0, nullptr), nullptr);
    EXPECT_EQ(box->category, gensym("Patching"));
    // The grey "Patching z" is not essential and so is not counted.
    EXPECT_EQ(box->count, 3);
    // No selection is the empty symbol, not a null pointer.
    EXPECT_EQ(box->selected, gensym(""));
    EXPECT_EQ(box->hovered, gensym(""));
}

TEST_F(dynamicpalette_test, int_selects_a_category_by_index_and_refuses_others)
{
    // The category with essential colours comes first, then the others by name: Patching 0, Other
    // 1, Single 2. The list goes back to 0 before the bad indices, which must leave the category
    // and its count as they were and post one line each.
    struct {
        long index;
        const char *category;
        t_atom_long count;
        const char *console;
    } cases[] = {
        {1, "Other", 10, nullptr},
        {2, "Single", 1, nullptr},
        {0, "Patching", 3, nullptr},
        {3, "Patching", 3, "bad dynamic category index 3"},
        {-1, "Patching", 3, "bad dynamic category index -1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        zov_test::console_capture console;
        category(c.index);
        EXPECT_EQ(box->category, gensym(c.category));
        EXPECT_EQ(box->count, c.count);
        const auto rows = console.rows();
        if (c.console) {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].kind, 3);
            EXPECT_EQ(rows[0].text, c.console);
        } else {
            EXPECT_TRUE(rows.empty());
        }
    }
    // Starts at a value the call cannot return, so the check shows that it was written.
    long index = -2;
    category(1);
    auto *menu = static_cast<t_jpopupmenu *>(object_method(box, gensym("getcategorymenu"), &index));
    EXPECT_EQ(index, 1);
    ASSERT_NE(menu, nullptr);
    // The essential group, a separator, then the rest.
    const auto items = items_of(menu);
    // Item IDs are the category index plus 1 and the separator uses none up: Other, index 1, has
    // ID 2 although it stands at position 2 after the separator.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "Patching");
    EXPECT_TRUE(items[1].isSeparator);
    EXPECT_EQ(items[2].itemID, 2);
    EXPECT_EQ(items[3].text, "Single");
}

TEST_F(dynamicpalette_test, ten_colours_in_a_square_box_take_four_columns_and_paint_in_their_cells)
{
    category(1);
    canvas c(100, 100);
    paint(c);
    EXPECT_EQ(box->columns, 4);
    EXPECT_EQ(box->cellwidth, 20);
    // Cell 0 starts at (4, 4), cell 5 at row 1, column 1: (28, 28).
    t_jrgba want{};
    jcolor_getcolor(id("Other", 5), &want, nullptr);
    // Cells step by 20 + 4, so cell 5 covers 28 to 48 both ways and (38, 38) is its middle, well
    // away from blended edges.
    const juce::Colour at = c.at(38, 38);
    EXPECT_NEAR(at.getFloatRed(), want.red, 0.01);
    EXPECT_NEAR(at.getFloatBlue(), want.blue, 0.01);
    EXPECT_EQ(c.alpha(2, 2), 0);   // the gap before the first column
    EXPECT_EQ(c.alpha(90, 90), 0); // no eleventh colour
}

TEST_F(dynamicpalette_test, setindex_and_clicks_select_and_always_notify)
{
    category(1);
    canvas c(100, 100);
    paint(c);
    // Choosing the same index twice notifies twice. The indices 10 and -1 are outside the ten
    // colours and neither select nor notify, so with the click below the total is three.
    setindex(5);
    setindex(5);
    EXPECT_EQ(box->selected, id("Other", 5));
    setindex(10);
    setindex(-1);
    EXPECT_EQ(box->selected, id("Other", 5));
    mouse("mousedown", 30, 5); // column 1 of row 0
    EXPECT_EQ(box->selected, id("Other", 1));
    EXPECT_EQ(*watcher->heard, (std::vector<std::string>{"selected", "selected", "selected"}));

    t_symbol *category = nullptr, *name = nullptr, *label = nullptr;
    // The 1 asks for the selected colour and the 0 further down for the hovered one. The call
    // fills the three pointers and also returns the label.
    auto *result = static_cast<t_symbol *>(object_method(box, gensym("getselected"), 1L, &category, &name, &label));
    EXPECT_EQ(category, gensym("Other"));
    EXPECT_EQ(name, id("Other", 1));
    EXPECT_EQ(label, gensym("Other b"));
    EXPECT_EQ(result, label);
    // Nothing hovered yet: an empty label.
    object_method(box, gensym("getselected"), 0L, &category, &name, &label);
    EXPECT_EQ(label, gensym(""));
}

TEST_F(dynamicpalette_test, hovering_a_new_cell_notifies_once)
{
    category(1);
    canvas c(100, 100);
    paint(c);
    // The first two points are both in cell 0, which covers 4 to 24, so only the first notifies.
    // The third falls in row 3, column 3, which would be cell 15 of ten colours, and leaves the
    // hovered colour as it was.
    mouse("mousemove", 10, 10);
    mouse("mousemove", 12, 12);
    mouse("mousemove", 95, 95); // past the last colour
    EXPECT_EQ(box->hovered, id("Other", 0));
    EXPECT_EQ(*watcher->heard, (std::vector<std::string>{"mousemove"}));
}

TEST_F(dynamicpalette_test, set_switches_to_the_colours_category_without_notifying)
{
    use_popup();
    // The popup gives the same colour as the message, so the two sources of the selection agree.
    popup->answer = id("Other", 3);
    set(id("Other", 3));
    EXPECT_EQ(box->category, gensym("Other"));
    EXPECT_EQ(box->selected, id("Other", 3));
    EXPECT_TRUE(watcher->heard->empty());
}

TEST_F(dynamicpalette_test, selection_follows_the_popup_at_every_paint)
{
    use_popup();
    category(1);
    canvas c(100, 100);
    // The steps build on each other and heard is a running total. A colour of another category
    // empties the selection but still notifies, while a null answer empties it without a notice,
    // so the total stays at 3.
    struct {
        t_symbol *answer;
        t_symbol *selected;
        size_t heard;
    } steps[] = {
        {id("Other", 2), id("Other", 2), 1},
        {id("Other", 2), id("Other", 2), 1}, // unchanged: no second notice
        {id("Single", 0), gensym(""), 2},    // another category: nothing selected
        {id("Other", 4), id("Other", 4), 3},
        {nullptr, gensym(""), 3}, // no theme colour: cleared silently
    };
    for (const auto &s : steps) {
        popup->answer = s.answer;
        paint(c);
        EXPECT_EQ(box->selected, s.selected);
        EXPECT_EQ(watcher->heard->size(), s.heard);
    }
}

TEST_F(dynamicpalette_test, name_menu_lists_the_category_with_the_selection_ticked)
{
    long index = 0;
    // A category with a single colour gets no menu, and the index is then set to -1.
    category(2);
    EXPECT_EQ(object_method(box, gensym("getnamemenu"), &index), nullptr);
    EXPECT_EQ(index, -1);

    category(1);
    canvas c(100, 100);
    paint(c);
    setindex(3);
    auto *menu = static_cast<t_jpopupmenu *>(object_method(box, gensym("getnamemenu"), &index));
    ASSERT_NE(menu, nullptr);
    // The index counts from 0 among the colours. The header takes position 0 in the menu, so
    // colour 3 is found at position 4 and has ID 4.
    EXPECT_EQ(index, 3);
    const auto items = items_of(menu);
    ASSERT_EQ(items.size(), 11u); // header and ten colours
    EXPECT_EQ(items[4].itemID, 4);
    EXPECT_EQ(items[4].text, "Other d");
    EXPECT_TRUE(items[4].isTicked);
    EXPECT_FALSE(items[5].isTicked);
    // The menu belongs to the caller, who has to destroy it.
    jpopupmenu_destroy(menu);

    // An empty or null name falls back to the first category, but a name that is not in the table
    // gives null.
    struct {
        t_symbol *name;
        t_symbol *category;
    } cases[] = {{id("Single", 0), gensym("Single")}, {gensym(""), gensym("Patching")},
                 {nullptr, gensym("Patching")}, {gensym("dptest_unknown"), nullptr}};
    for (const auto &k : cases)
        EXPECT_EQ(object_method(box, gensym("categoryforcolor"), k.name), k.category);
}

TEST_F(dynamicpalette_test, a_box_too_small_for_a_pixel_draws_and_hits_nothing)
{
    category(1);
    canvas c(6, 6);
    paint(c, 6, 6);
    // A 6 pixel side has only 2 pixels left after the outer gap, too little for a cell, so every
    // row must stay blank and the mouse calls must find no colour.
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(c.covered_in_row(y), 0);
    mouse("mousedown", 1, 1);
    mouse("mousemove", 1, 1);
    EXPECT_TRUE(watcher->heard->empty());
}

TEST_F(dynamicpalette_test, theme_colour_menu_ticks_the_current_name_and_numbers_items_from_the_base)
{
    // Both results start at values that the failing call has to change, to -1 and 0.
    long index = 0, found = 1;
    EXPECT_EQ(dynamiccolor_getmenu(nullptr, id("Other", 1), 0, &index, &found, 0), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(found, 0);

    t_jpopupmenu *menu = dynamiccolor_getmenu(&box->box.b_ob, id("Other", 1), 0x1000, &index, &found, 0);
    ASSERT_NE(menu, nullptr);
    // Other (10: items 1-10), Patching (4: 12-15), Single (1: 17).
    EXPECT_EQ(index, 2);
    EXPECT_EQ(found, 1);
    const auto items = items_of(menu);
    // Three headers and 10 + 4 + 1 colours.
    ASSERT_EQ(items.size(), 18u);
    EXPECT_EQ(items[0].text, "Other");
    // The base is combined with the item number, so item 2 has ID 0x1002.
    EXPECT_EQ(items[2].itemID, 0x1000 | 2);
    EXPECT_TRUE(items[2].isTicked);
    EXPECT_EQ(items[17].itemID, 0x1000 | 17);
    EXPECT_EQ(items[17].text, "Single a");
    EXPECT_NE(items[17].image, nullptr);
    jpopupmenu_destroy(menu);

    t_symbol *label = nullptr;
    // The handler expects the plain number, without the base.
    dynamiccolor_handlemenu(nullptr, 17, &label, 0);
    EXPECT_EQ(label, gensym("Single a"));
}

TEST_F(dynamicpalette_test, colour_icon_splits_translucent_colours_on_the_diagonal)
{
    // The half above the diagonal shows the colour as opaque and the half below shows it with its
    // own alpha: 0.5 * 255 gives about 128. An opaque colour looks the same in both halves.
    struct {
        t_jrgba colour;
        int upper_alpha, lower_alpha;
    } cases[] = {{{1, 0, 0, 1}, 255, 255}, {{1, 0, 0, 0.5}, 255, 128}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.colour.alpha);
        t_jsurface *icon = dynamiccolor_makecoloricon(&k.colour);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->image.getWidth(), 12);
        EXPECT_NEAR(icon->image.getPixelAt(2, 2).getAlpha(), k.upper_alpha, 2);
        EXPECT_NEAR(icon->image.getPixelAt(10, 10).getAlpha(), k.lower_alpha, 2);
        EXPECT_EQ(icon->image.getPixelAt(2, 2).getRed(), 255);
        jgraphics_surface_destroy(icon);
    }
}

}
