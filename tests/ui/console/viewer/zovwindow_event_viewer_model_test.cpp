// The console's shown rows: filters, time stamps and line counts.
#include "tests/ui/console/viewer/console_fixture.h"

#include "ui/console/viewer/zovwindow_event_viewer_model.h"

#include <memory>

namespace {

using zov_test::console_test;
using strings = std::vector<std::string>;

// Gives each test its own model on the fixture's console. Posted rows reach the model only when
// updateData() or syncNewRows() is called, and are read back as text from shownRows().
class model_test : public console_test {
protected:
    void SetUp() override
    {
        // The base goes first, because the model's constructor is handed the fixture's console.
        console_test::SetUp();
        model = std::make_unique<ZovWindowEventViewerModel>(console, nullptr);
    }
    void TearDown() override
    {
        // Dropped before the base is torn down, so that no model is left pointing at the console.
        model.reset();
        console_test::TearDown();
    }
    strings shown()
    {
        // Refreshes first, so filter lists written straight into the model's fields take effect.
        // Tests that must show a setter working by itself read shownRows() directly instead.
        model->updateData();
        return texts(model->shownRows());
    }
    std::unique_ptr<ZovWindowEventViewerModel> model;
};

TEST(event_viewer_time_stamps, name_the_age_in_steps)
{
    // The edges differ: 30 already belongs to the next step, while 300 is still "5 mins" and only
    // 300.5 goes past it. Minutes are cut, not rounded: 210 s is 3.5 minutes and reads "3 mins".
    const struct {
        double ageSeconds;
        const char *text;
    } cases[] = {
        {0, "< 30 s"}, {29.9, "< 30 s"}, {30, "< 1 min"}, {59, "< 1 min"}, {90, "1 min"},
        {120, "2 mins"}, {210, "3 mins"}, {300, "5 mins"}, {300.5, ">5 mins"}, {360, ">5 mins"},
    };
    // Both arguments are in milliseconds and only their distance counts: an age of 29.9 s is
    // passed as 1000 and 30900.
    for (const auto &c : cases)
        EXPECT_EQ(ZovWindowEventViewerModel::timeStampText(1000, 1000 + c.ageSeconds * 1000), c.text)
            << c.ageSeconds;
}

TEST_F(model_test, kind_filter_errors_only_hides_warnings_bugs_and_posts)
{
    t_object *m = poster("metro");
    post(m, 0, "a post");
    post(m, 1, "an error");
    post(m, 2, "a warning");
    post(m, 3, "a bug");
    EXPECT_EQ(shown(), (strings{"a post", "an error", "a warning", "a bug"}));
    // The answer tells whether the filter changed, so setting the same kind again gives false.
    EXPECT_TRUE(model->setKindFilter(1));
    EXPECT_FALSE(model->setKindFilter(1));
    // The filter is an exact match, not a threshold: kinds 2 and 3 go as well as kind 0.
    EXPECT_EQ(shown(), (strings{"an error"}));
    // -1 lifts the filter, and the rows it hid come back because they were never removed.
    model->setKindFilter(-1);
    EXPECT_EQ(shown(), (strings{"a post", "an error", "a warning", "a bug"}));
}

TEST_F(model_test, text_filter_matches_names_or_text_plainly_or_between_slashes)
{
    post(poster("metro"), 0, "abbbc tick");
    post(poster("counter"), 0, "AC count");
    post(nullptr, 0, "a/b");
    post(nullptr, 0, "x(y");
    // The only refresh in this test: inside the loop setTextFilter() has to filter the rows by
    // itself.
    model->updateData();
    // "/ab+c/" finds "abbbc", which does not contain "ab+c" literally. "//" finds nothing, whereas
    // an empty expression would match every row. "/(/" is searched for with its slashes, so it
    // misses "x(y", which the bare "(" finds.
    const struct {
        const char *filter;
        strings rows;
    } cases[] = {
        {"", {"abbbc tick", "AC count", "a/b", "x(y"}},
        {"metro", {"abbbc tick"}},           // the name matches
        {"ac", {"AC count"}},                // case does not matter
        {"/ab+c/", {"abbbc tick"}},          // an expression
        {"/", {"a/b"}},                      // one slash is plain text
        {"//", {}},                          // two slashes are plain text too
        {"/(/", {}},                         // a pattern that does not compile is plain text
        {"(", {"x(y"}},
    };
    for (const auto &c : cases) {
        model->setTextFilter(c.filter);
        EXPECT_EQ(texts(model->shownRows()), c.rows) << c.filter;
    }
}

TEST_F(model_test, lists_are_alternatives_within_and_must_all_pass_together)
{
    t_object *p = patcher(), *q = patcher();
    // Class and patcher overlap on purpose: metro alone fits two rows, P alone fits two, and only
    // metroP fits both.
    t_object *metroP = poster("metro", p), *metroQ = poster("metro", q), *counterP = poster("counter", p);
    post(metroP, 0, "metro in P");
    post(metroQ, 0, "metro in Q");
    post(counterP, 0, "counter in P");
    post(nullptr, 0, "no object");
    // An empty list lets everything through, even the row without an object, which any filled list
    // drops. The current patcher joins the listed ones as one more alternative, so Q with P listed
    // shows three rows.
    const struct {
        const char *what;
        std::vector<t_symbol *> classes;
        std::vector<t_object *> patchers;
        std::vector<t_object *> objects;
        t_object *current;
        strings rows;
    } cases[] = {
        {"none", {}, {}, {}, nullptr, {"metro in P", "metro in Q", "counter in P", "no object"}},
        {"metro and P", {gensym("metro")}, {p}, {}, nullptr, {"metro in P"}},
        {"either class", {gensym("metro"), gensym("counter")}, {}, {}, nullptr,
         {"metro in P", "metro in Q", "counter in P"}},
        {"one object", {}, {}, {metroQ}, nullptr, {"metro in Q"}},
        {"current Q", {}, {}, {}, q, {"metro in Q"}},
        {"current Q and P listed", {}, {p}, {}, q, {"metro in P", "metro in Q", "counter in P"}},
    };
    for (const auto &c : cases) {
        // All four are set in each round, so nothing carries over from the case before.
        model->classes = c.classes;
        model->patchers = c.patchers;
        model->objects = c.objects;
        model->currentPatcher = c.current;
        EXPECT_EQ(shown(), c.rows) << c.what;
    }
}

TEST_F(model_test, new_rows_are_offered_to_the_filters_once)
{
    t_object *m = poster("metro");
    post(m, 1, "first");
    model->setKindFilter(1);
    model->updateData();
    post(m, 0, "hidden");
    post(m, 1, "second");
    model->syncNewRows();
    // With nothing new posted, a second call must add nothing; otherwise "second" would be listed
    // twice.
    model->syncNewRows();
    EXPECT_EQ(texts(model->shownRows()), (strings{"first", "second"}));
}

TEST_F(model_test, line_counts_follow_breaks_width_and_the_time_column)
{
    // Widths are measured with the model's own font, so the sums hold whichever font is installed.
    const juce::Font font = model->getFont();
    const juce::String word = "abcde fghij";
    const int wordWidth = font.getStringWidth(word);
    post(nullptr, 0, "one\ntwo\nthree");
    post(nullptr, 0, word.toRawUTF8());
    model->updateData();
    model->setDestinationWidth(2000);
    EXPECT_EQ(model->getLinesForRow(0), 3);
    EXPECT_EQ(model->getLinesForRow(1), 1);
    EXPECT_EQ(model->getLinesForRow(2), 0); // past the end
    // Just wide enough with the margin of 15; the time column takes more.
    model->setDestinationWidth(wordWidth + 16);
    EXPECT_EQ(model->getLinesForRow(1), 1);
    // The width is not set again, so the line count has to react to the column alone.
    EXPECT_TRUE(model->setShowTimes(true));
    EXPECT_GT(model->getTimeStampWidth(), 0);
    EXPECT_GT(model->getLinesForRow(1), 1);
    // Gives back the stamp's width and 12 more for the column, which leaves the words the room
    // they had before.
    model->setDestinationWidth(static_cast<int>(wordWidth + 16 + model->getTimeStampWidth() + 12));
    EXPECT_EQ(model->getLinesForRow(1), 1);
}

TEST_F(model_test, a_long_row_wraps_to_more_lines_when_narrow)
{
    post(nullptr, 0, "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor");
    model->updateData();
    model->setDestinationWidth(2000);
    EXPECT_EQ(model->getLinesForRow(0), 1);
    model->setDestinationWidth(120);
    EXPECT_GT(model->getLinesForRow(0), 2);
}

TEST_F(model_test, a_grown_last_row_is_measured_again)
{
    zovwindow_poststring(console, nullptr, 0, 2 | 4, "start"); // opens and shows a line
    serve();
    model->updateData();
    model->setDestinationWidth(2000);
    // Measuring now makes sure a count of 1 exists before the row grows, so a stale count would
    // show below.
    ASSERT_EQ(model->getLinesForRow(0), 1);
    // Flag 2 without 4 continues the open row instead of starting another. The added text holds
    // one break, hence two lines.
    zovwindow_poststring(console, nullptr, 0, 2, "more\nand more");
    serve();
    model->recalculateLastRow();
    EXPECT_EQ(model->getLinesForRow(0), 2);
}

TEST_F(model_test, badges_widen_the_title_and_count_as_posts)
{
    t_object *badged = poster("metro", nullptr, 12345);
    zovwindow_poststring(console, badged, POST_KIND_INFO, 7, "watched");
    serve();
    model->updateData();
    long badge = 0;
    model->getBadgeForRow(0, badge);
    EXPECT_EQ(badge, 12345);
    // Posted as POST_KIND_INFO, the row still reports kind 0, the kind of a plain post.
    EXPECT_EQ(model->shownRow(0)->kind, 0);
    juce::String device, name, text;
    model->getDataForRow(0, device, name, text);
    EXPECT_EQ(name, "metro");
    EXPECT_EQ(text, "watched");
    EXPECT_TRUE(device.isEmpty());
}

}
