// The command line's buttons: where new ones go, which can be deleted, what
// is saved, where they lie, and the prefix text they put in front of a line.
#include "ui/console/repler_shortcuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests the button list, its layout and the prefix text as plain data, with no box, patcher or
// kernel behind them. initialised() supplies the list that most list tests start from, and names()
// reduces a list to the order they compare. The highlight is an index into that same list, so an
// operation that moves buttons has to move the index too.
std::vector<std::string> names(const repler_shortcuts &s)
{
    std::vector<std::string> out;
    for (const repler_shortcut &sc : s.list)
        out.push_back(sc.name);
    return out;
}

// "?" and "_" fixed, "man" plain, then "+" last: the buttons after "init"
// ("man" is not fixed, so it goes before the last button of its time).
repler_shortcuts initialised()
{
    repler_shortcuts s;
    repler_shortcuts_add(s, "?", "?", "", "Documentation", true, false);
    repler_shortcuts_add(s, "_", "_", "", "REPL", true, false);
    repler_shortcuts_add(s, "man", "man", "", "man", false, false);
    repler_shortcuts_add(s, "+", "", "", "Add Shortcut Menu", true, false);
    return s;
}

TEST(repler_shortcuts, new_buttons_go_before_the_plus_and_names_are_unique)
{
    repler_shortcuts s = initialised();
    // Fixed buttons are appended. "man" came when the list was "?" and "_", so it went in front of
    // "_", at index 1.
    EXPECT_EQ(names(s), (std::vector<std::string>{"?", "man", "_", "+"}));

    // The result is the button's index: "foo" takes place 3 from "+", and "bar" then takes place
    // 4.
    EXPECT_EQ(repler_shortcuts_add(s, "foo", "foo", "", "foo", false, true), 3);
    EXPECT_EQ(repler_shortcuts_add(s, "bar", "bar", "", "bar", false, true), 4);
    // The second "foo" gives the index of the first and changes nothing, so its text is still
    // "foo" and not "other".
    EXPECT_EQ(repler_shortcuts_add(s, "foo", "other", "", "x", false, true), 3) << "an existing name is that one";
    EXPECT_EQ(names(s), (std::vector<std::string>{"?", "man", "_", "foo", "bar", "+"}));
    EXPECT_EQ(s.list[3].text, "foo");
}

TEST(repler_shortcuts, deleting_refuses_fixed_buttons_and_keeps_the_highlight_on_its_button)
{
    repler_shortcuts s = initialised();
    repler_shortcuts_add(s, "foo", "foo", "", "foo", false, true);
    repler_shortcuts_add(s, "bar", "bar", "", "bar", false, true);
    // "bar" is at index 4. Deleting "foo" at 3 moves it down, and the highlight has to become 3
    // with it or it would point at "+".
    s.highlighted = repler_shortcuts_find(s, "bar");

    const struct {
        const char *name;
        // The cases run in order on one list: "foo" goes the first time and is unknown the second
        // time.
        bool deleted;
    } cases[] = {{"?", false}, {"+", false}, {"_", false}, {"nothing", false}, {"foo", true}, {"foo", false}};
    for (const auto &c : cases)
        EXPECT_EQ(repler_shortcuts_delete(s, c.name), c.deleted) << c.name;
    EXPECT_EQ(names(s), (std::vector<std::string>{"?", "man", "_", "bar", "+"}));
    ASSERT_GE(s.highlighted, 0);
    EXPECT_EQ(s.list[static_cast<size_t>(s.highlighted)].name, "bar");

    // A new button before the highlighted one's position moves it on.
    repler_shortcuts_add(s, "baz", "baz", "", "baz", false, true);
    EXPECT_EQ(s.list[static_cast<size_t>(s.highlighted)].name, "bar");

    // Deleting the highlighted button itself leaves no highlight, not one on its neighbour.
    EXPECT_TRUE(repler_shortcuts_delete(s, "bar"));
    EXPECT_EQ(s.highlighted, -1);
}

TEST(repler_shortcuts, saves_the_texts_of_saved_buttons_only_and_at_most_a_thousand)
{
    repler_shortcuts s = initialised();
    repler_shortcuts_add(s, "a", "a", "", "a", false, true);
    // This button is in the list but not marked as saved, so its text must be missing from the
    // result.
    repler_shortcuts_add(s, "<p>", "<p>", "", "Patcher", false, false);
    repler_shortcuts_add(s, "b", "b", "", "b", false, true);
    EXPECT_EQ(repler_shortcuts_savedtexts(s), (std::vector<std::string>{"a", "b"}));

    // With "a" and "b" there are 1007 saved buttons. The first thousand are those two and 998 of
    // these, "n0" to "n997"; later ones are left out.
    for (int i = 0; i < 1005; ++i)
        repler_shortcuts_add(s, "n" + std::to_string(i), "n" + std::to_string(i), "", "", false, true);
    const std::vector<std::string> saved = repler_shortcuts_savedtexts(s);
    ASSERT_EQ(saved.size(), 1000u);
    EXPECT_EQ(saved.front(), "a");
    EXPECT_EQ(saved.back(), "n997");
}

TEST(repler_shortcuts, lays_buttons_out_left_to_right_and_finds_them_by_point)
{
    repler_shortcuts s;
    // "+" is added first and still ends up last, because the other two are not fixed and go in
    // front of it.
    repler_shortcuts_add(s, "+", "", "", "", true, false);
    repler_shortcuts_add(s, "abc", "abc", "", "", false, false);
    repler_shortcuts_add(s, "svg", "svg", "plus.svg", "", false, false);
    // Each character 4 wide; em 10 by 14.
    repler_shortcuts_layout(s, 10, 14, [](const std::string &t) { return 4.0 * static_cast<double>(t.size()); });
    EXPECT_EQ(names(s), (std::vector<std::string>{"abc", "svg", "+"}));
    // Each row is left, top, width, height. "abc" is 3 times 4 wide and starts at 15; a gap of 15
    // puts the next button at 15 + 12 + 15 = 42. The icon button is 14 wide whatever its text, so
    // "+" starts at 42 + 14 + 15 = 71. With an empty text it is still 4 wide.
    const double expected[3][4] = {{15, 12, 12, 14}, {42, 12, 14, 14}, {71, 12, 4, 14}};
    for (size_t i = 0; i < 3; ++i)
        for (size_t k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(s.list[i].rect[k], expected[i][k]) << i << "," << k;

    // Left and top edges belong to a button, right and bottom edges do not. "abc" covers x from 15
    // up to 27 and y from 12 up to 26, so 26.9, 25.9 hits it and x 27 misses. A point on no button
    // gives -1.
    const struct {
        double x, y;
        long index;
    } points[] = {{15, 12, 0}, {26.9, 25.9, 0}, {27, 12, -1}, {45, 20, 1}, {72, 13, 2}, {72, 26, -1}, {0, 0, -1}};
    for (const auto &p : points)
        EXPECT_EQ(repler_shortcuts_at(s, p.x, p.y), p.index) << p.x << "," << p.y;
}

TEST(repler_prefix, puts_the_text_in_front_once_and_takes_it_out_with_its_blank)
{
    const struct {
        // The prefix is compared by characters, not by words, so "foobar" counts as starting with
        // "foo": nothing is inserted, and removal leaves "bar". Removal takes one blank at most,
        // so "foo  two" keeps its second one, and a line without the prefix stays whole.
        const char *line, *prefix, *inserted, *removed;
    } cases[] = {
        {"", "foo", "foo ", ""},
        {"bar 1", "foo", "foo bar 1", "bar 1"},
        {"foo bar", "foo", "foo bar", "bar"},
        {"foo", "foo", "foo", ""},
        {"foobar", "foo", "foobar", "bar"},
        {"foo  two", "foo", "foo  two", " two"},
        {"fo", "foo", "foo fo", "fo"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(repler_prefix_insert(c.line, c.prefix), c.inserted) << c.line;
        EXPECT_EQ(repler_prefix_remove(c.line, c.prefix), c.removed) << c.line;
    }
    // Insertion then removal gives the line back.
    EXPECT_EQ(repler_prefix_remove(repler_prefix_insert("x 1", "pre"), "pre"), "x 1");
}

}
