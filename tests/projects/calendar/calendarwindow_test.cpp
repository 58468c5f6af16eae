// The calendar window's day menu: the day's events grouped by kind under
// their headers, numbered from 1, and none for a day without such events.
#include "projects/calendar/calendarwindow.h"

#include "tests/projects/calendar/calendar_fixture.h"

#include "support/console_capture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

class calendarwindow_test : public calendar_test {
protected:
    // Moves the clock to noon of 9 March plus `later` before adding, so events with rising values
    // are dated in the order they were added. The kind serves as both symbol arguments.
    void add(const char *name, const char *kind, uint64_t later)
    {
        const std::string file = make_file(std::string(name) + ".txt");
        calendar_setnow(noon(2021, 3, 9) + later);
        calendar_addevent(file.c_str(), name, gensym(kind), gensym(kind));
    }
    static std::vector<std::string> lines_of(long year, long month, long day)
    {
        std::vector<std::string> out;
        // A line without an event is a header and is put in brackets; the others read as their id
        // and text, such as "1 Boxes".
        for (const t_calendarmenuline &l : calendarwindow_menulines(year, month, day))
            out.push_back(l.event ? std::to_string(l.id) + " " + l.text : "[" + l.text + "]");
        return out;
    }
};

TEST_F(calendarwindow_test, the_day_menu_groups_the_kinds_in_their_order)
{
    // Added out of menu order on purpose. Groups follow the menu's order, events within a group
    // follow their time (Cords at 2 before Wires at 7), ids run on across the groups, and the
    // snippet is left out.
    add("Patch", "document", 1);
    add("Cords", "lesson", 2);
    add("Song", "project", 3);
    add("Boxes", "completed_lesson", 4);
    add("Odd", "snippet", 5);
    add("Help", "helpfile", 6);
    add("Wires", "lesson", 7);
    EXPECT_EQ(lines_of(2021, 3, 9),
              (std::vector<std::string>{"[Completed Lessons]", "1 Boxes", "[Lessons]", "2 Cords", "3 Wires",
                                        "[Documents]", "4 Patch", "[Projects]", "5 Song", "[Help Files]",
                                        "6 Help"}));
    std::map<long, t_datedevent *> items;
    t_jpopupmenu *menu = calendarwindow_calendarmenu(2021, 3, 9, items);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(items.size(), 6u);
    // The map is keyed by the same ids as the lines, so 3 is the second lesson.
    EXPECT_EQ(items[3]->name, "Wires");
    jpopupmenu_destroy(menu);
}

TEST_F(calendarwindow_test, a_day_without_menu_kinds_has_no_menu)
{
    add("Odd", "snippet", 1);
    std::map<long, t_datedevent *> items;
    EXPECT_TRUE(calendarwindow_menulines(2021, 3, 9).empty());
    EXPECT_EQ(calendarwindow_calendarmenu(2021, 3, 9, items), nullptr);
    // The 9th has an event of a kind the menu leaves out, the 10th has none at all; both give null
    // and leave the map empty.
    EXPECT_EQ(calendarwindow_calendarmenu(2021, 3, 10, items), nullptr);
    EXPECT_TRUE(items.empty());
}

TEST_F(calendarwindow_test, a_choice_whose_file_is_gone_opens_nothing)
{
    add("Gone", "lesson", 1);
    const std::vector<t_calendarmenuline> lines = calendarwindow_menulines(2021, 3, 9);
    // The header and its one event, so the event is at index 1.
    ASSERT_EQ(lines.size(), 2u);
    // Removed after the lines were made, as when a file disappears while the menu is open.
    std::filesystem::remove(home / "Gone.txt");
    console_capture console;
    calendar_openevent(lines[1].event);
    calendar_openevent(nullptr);
    EXPECT_TRUE(console.texts().empty());
}

}
