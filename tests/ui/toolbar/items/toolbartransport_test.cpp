// The global transport item: the tempo an option-drag gives (dead zone,
// limits, up raises), a beat's length for the clock (never under 1 ms),
// and starting and pausing the transport.
#include "tests/ui/toolbar/item_fixture.h"
#include "tests/ui/lists/translation_words.h"
#include "ui/toolbar/items/toolbartransport.h"

#include <string>

namespace {

class transport_test : public zov_test::toolbar_item_fixture {
protected:
    static void SetUpTestSuite()
    {
        toolbar_item_fixture::SetUpTestSuite();
        toolbartransport_initclass();
    }
    // The fixture's SetUp comes first because the last line here writes into the view.
    void SetUp() override
    {
        toolbar_item_fixture::SetUp();
        // A bare t_object without constructor or destructor is enough of a patcher here, and SetUp
        // makes a class for it each time.
        patcher = static_cast<t_object *>(object_alloc(class_new("transporttestpatcher", nullptr, nullptr,
                                                                 sizeof(t_object), nullptr, 0, 0)));
        view->viewpatcher = patcher;
    }
    // The fixture is taken down while the patcher is still alive, as its view points at it through
    // viewpatcher.
    void TearDown() override
    {
        toolbar_item_fixture::TearDown();
        object_free(patcher);
    }
    t_object *patcher = nullptr;
};

}

TEST_F(transport_test, dragging_up_raises_the_tempo_past_a_dead_zone_within_limits)
{
    // Ten pixels either way change nothing; past them a pixel is worth half a beat per minute.
    // From 100 to 80 is 20 up, less 10, so 120 becomes 125; down to 140 leaves 30, so 105. The
    // results stay within 1 and 500: 490 plus 45 gives 500, and 5 minus 45 gives 1.
    const struct {
        double start;
        int y;
        double tempo;
    } cases[] = {
        {120, 100, 120}, {120, 110, 120}, {120, 90, 120}, {120, 80, 125}, {120, 140, 105},
        {5, 200, 1},     {490, 0, 500},   {120, 89, 120.5},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ToolbarTransportComponent::dragTempo(c.start, 100, c.y), c.tempo) << c.start << " " << c.y;
}

TEST_F(transport_test, the_clock_waits_a_beat_and_at_least_a_millisecond)
{
    t_object *x = hold("toolbartesttransport", "toolbartransport", 34).getControlObject();
    ASSERT_NE(x, nullptr);
    auto *transport = reinterpret_cast<t_toolbartransport *>(x)->transport;
    ASSERT_NE(transport, nullptr);
    // Read before the loop changes it, and written back at the end, so the transport leaves this
    // test with the tempo it came with.
    const double before = itm_gettempo(transport);
    // A beat lasts 60000 divided by the tempo, with the fraction dropped: 90 gives 666.67, so 666.
    // At 100000 the result is 0.6, which would become 0 and is held at 1.
    const struct {
        double tempo;
        long ms;
    } cases[] = {{120, 500}, {60, 1000}, {90, 666}, {100000, 1}};
    for (const auto &c : cases) {
        // The tempo goes in through the item and is read back from its transport, so the two must
        // be joined for the lengths to match.
        object_method_float(x, gensym("settempo"), static_cast<float>(c.tempo), nullptr);
        EXPECT_EQ(toolbartransport_beatms(transport), c.ms) << c.tempo;
    }
    object_attr_setfloat(transport, gensym("tempo"), before);
}

TEST_F(transport_test, a_click_starts_and_pauses_and_the_caption_shows_the_tempo_while_dragging)
{
    auto &holder = hold("toolbartesttransport", "toolbartransport", 34);
    t_object *x = holder.getControlObject();
    ASSERT_NE(x, nullptr);
    long state = -1;
    object_method(x, gensym("getstate"), &state);
    // The transport may be running or stopped at this point, so the test flips whatever it finds
    // and then puts it back.
    const long before = state;
    object_method_long(x, gensym("setstate"), before ? 0 : 1, nullptr);
    object_method(x, gensym("getstate"), &state);
    EXPECT_EQ(state, before ? 0 : 1);
    object_method_long(x, gensym("setstate"), before, nullptr);
    char *caption = nullptr;
    object_method(x, gensym("getcaptioninfo"), &caption);
    EXPECT_STREQ(caption, "Global Transport");
    // The tempo replaces the name in the caption once dragging is set; it is shown with one
    // decimal even when that is zero.
    object_method_long(x, gensym("setdragging"), 1, nullptr);
    object_method_float(x, gensym("settempo"), 96.0f, nullptr);
    object_method(x, gensym("getcaptioninfo"), &caption);
    EXPECT_STREQ(caption, "Tempo 96.0");
}

TEST_F(transport_test, the_caption_reads_the_translation_table)
{
    // Declared ahead of the item, so the translation is there both when the item is made and when
    // its caption is asked for.
    const zov_test::translation_words words{{"Global Transport", "Transport global"}};
    t_object *x = hold("toolbartesttransporttr", "toolbartransport", 34).getControlObject();
    ASSERT_NE(x, nullptr);
    char *caption = nullptr;
    object_method(x, gensym("getcaptioninfo"), &caption);
    EXPECT_STREQ(caption, "Transport global");
}
