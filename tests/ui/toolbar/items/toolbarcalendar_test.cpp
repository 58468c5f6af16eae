// The toolbar's calendar: the month grid by the Gregorian calendar, where
// each day lies (a Monday-first week moves the 1st back a column), and the
// days drawn with today marked.
#include "tests/ui/toolbar/item_fixture.h"
#include "projects/calendar/calendargrid.h"
#include "support/interface_colours.h"
#include "tests/graphics/draw/golden_compare.h"
#include "ui/toolbar/items/toolbarcalendar.h"
#include "zov/systime.h"

namespace {

class calendar_test : public zov_test::toolbar_item_fixture {
protected:
    static void SetUpTestSuite()
    {
        toolbar_item_fixture::SetUpTestSuite();
        zov_test::load_shipped_interface_colours();
        toolbarcalendar_initclass();
    }
};

}

TEST_F(calendar_test, months_by_the_gregorian_calendar)
{
    const struct {
        long year, month, first, previous, days;
    } cases[] = {
        {2026, 12, 2, 30, 31}, // a Tuesday
        {2024, 2, 4, 31, 29},  // a leap year's February
        {2100, 2, 1, 31, 28},  // no leap year
        {2000, 3, 3, 29, 31},
        {2023, 1, 0, 31, 31}, // a Sunday; December before it
    };
    for (const auto &c : cases) {
        long first = -1, previous = -1, days = -1;
        calendargrid_firstdayofmonth(c.year, c.month, &first, &previous, &days);
        EXPECT_EQ(first, c.first) << c.year << "-" << c.month;
        EXPECT_EQ(previous, c.previous) << c.year << "-" << c.month;
        EXPECT_EQ(days, c.days) << c.year << "-" << c.month;
    }
}

TEST_F(calendar_test, days_lie_in_rows_of_seven_from_the_firsts_column)
{
    EXPECT_EQ(ToolbarCalendarComponent::firstColumn(0, 1), 0);
    EXPECT_EQ(ToolbarCalendarComponent::firstColumn(0, 2), 6); // Sunday, week from Monday
    EXPECT_EQ(ToolbarCalendarComponent::firstColumn(3, 2), 2);
    const struct {
        int first, day;
        juce::Rectangle<int> rect;
    } cases[] = {
        {0, 1, {7, 8, 2, 3}}, {6, 1, {25, 8, 2, 3}}, {6, 2, {7, 12, 2, 3}}, {2, 31, {19, 24, 2, 3}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ToolbarCalendarComponent::dayRect(34, 34, c.first, c.day), c.rect) << c.first << " " << c.day;
}

TEST_F(calendar_test, draws_each_day_with_today_fainter)
{
    auto &holder = hold("toolbartestcalendar", "toolbarcalendar", 34);
    auto *calendar = component_of<ToolbarCalendarComponent>(holder);
    ASSERT_NE(calendar, nullptr);
    calendar->setBounds(0, 0, 34, 34);
    juce::Image image(juce::Image::ARGB, 34, 34, true);
    {
        juce::Graphics g(image);
        // 1 December 2026 is a Tuesday; the 29th is today.
        calendar->paintMonth(g, juce::Time(2026, 11, 29, 12, 0));
    }
    juce::Colour on, off;
    calendar->getEnabledColors(on, off);
    const int first = ToolbarCalendarComponent::firstColumn(2, sysdateformat_getfirstweekday());
    for (int day : {1, 15, 28, 29, 31}) {
        const auto r = ToolbarCalendarComponent::dayRect(34, 34, first, day);
        const juce::Colour c = image.getPixelAt(r.getX(), r.getY());
        // Stored premultiplied: a channel may round by one.
        EXPECT_NEAR(c.getRed(), off.getRed(), 2) << day;
        EXPECT_NEAR(c.getBlue(), off.getBlue(), 2) << day;
        EXPECT_EQ(c.getAlpha(), day == 29 ? 204 : off.getAlpha()) << day;
    }
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/toolbar/golden"),
                                    "toolbar_calendar_december");
    // No 32nd.
    const auto after = ToolbarCalendarComponent::dayRect(34, 34, first, 32);
    EXPECT_EQ(image.getPixelAt(after.getX(), after.getY()).getAlpha(), 0);
}
