// The output meter: peaks as levels, presses as gain, the mixer objects it
// makes for the patcher's mixer owner, and what it draws.
#include "tests/ui/toolbar/item_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "patcher/record/jpatcher.h"
#include "support/interface_colours.h"
#include "ui/toolbar/items/toolbarmeterslider.h"
#include "zov/atom.h"
#include "zov/obex.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// One log for all the fakes, in the order of their calls. It outlives a test, so SetUp clears it.
std::vector<std::string> &heard()
{
    static std::vector<std::string> log;
    return log;
}

// Joins the head and the arguments with spaces, as in "mixer_gaincontrol mix1.OutputGain". Each
// argument must be a symbol, since its name is read without a check.
std::string line_of(const char *head, long ac, t_atom *av)
{
    std::string line = head;
    for (long i = 0; i < ac; ++i)
        line += std::string(" ") + atom_getsym(av + i)->s_name;
    return line;
}

// Logging stand-ins of the audio engine's mixer objects.
struct fake_mixer_object {
    t_object ob;
    double gain;
    // Holds as many values as the peakvalue attribute is declared for; peakcount says how many of
    // them are in use.
    double peaks[32];
    t_atom_long peakcount;
};

// Constructor of all three mixer classes: s is the name the object was asked for by, and it picks
// the class to allocate. A creation is logged only once the allocation has succeeded.
void *fake_new(t_symbol *s, long ac, t_atom *av)
{
    auto *x = static_cast<fake_mixer_object *>(object_alloc(class_findbyname(_sym_nobox, s)));
    if (!x)
        return nullptr;
    // The gain starts at 0, so a knob that follows it starts at the bottom; with a peakcount of 0
    // the peaks themselves need no values yet.
    x->gain = 0;
    x->peakcount = 0;
    heard().push_back(line_of(s->s_name, ac, av));
    return x;
}
// Shared by the three classes too, so the receiver's class name goes into the line to tell which
// object got the message.
void fake_patcher(fake_mixer_object *x, t_symbol *, long ac, t_atom *av)
{
    heard().push_back(line_of((std::string(object_classname(x)->s_name) + " patcher").c_str(), ac, av));
}

struct fake_owner {
    t_object ob;
    t_symbol *uniquename;
    t_atom_long exclusivepatcher;
};

// Builds a press in the component's own coordinates. Only y varies, since the slider is vertical;
// clicks = 2 makes it a double click.
juce::MouseEvent press(juce::Component *c, int y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                       int clicks = 1)
{
    const juce::Point<float> at{5, static_cast<float>(y)};
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0, 0, 0, 0, 0, c, c,
                            juce::Time(), at, juce::Time(), clicks, false);
}

class meterslider_test : public zov_test::toolbar_item_fixture {
protected:
    static void SetUpTestSuite()
    {
        toolbar_item_fixture::SetUpTestSuite();
        zov_patcher_init();
        zov_test::load_shipped_interface_colours();
        toolbarmeterslider_initclass();
        for (const char *name : {"mixer_global", "mixer_gaincontrol", "mixer_audiometer"}) {
            // Registered under the names the item asks for, so its own creation code gets the
            // fakes. ATOM_VARARGS matches the symbol, count and atoms that fake_new takes.
            t_class *c = class_new(name, fn_cast<method>(fake_new), nullptr, sizeof(fake_mixer_object), nullptr,
                                   ATOM_VARARGS, 0);
            class_addmethod(c, fn_cast<method>(fake_patcher), "patcher", ATOM_VARARGS, 0);
            // The gain is a real attribute, so setting it from outside notifies the item, which
            // the knob test depends on.
            class_addattr(c, attr_offset_new("gain", _sym_float64, 0, nullptr, nullptr,
                                             offsetof(fake_mixer_object, gain)));
            // An array attribute of up to 32 doubles: the first offset is that of the count in
            // use, the second that of the values.
            class_addattr(c, attr_offset_array_new("peakvalue", _sym_float64, 32, 0, nullptr, nullptr,
                                                   offsetof(fake_mixer_object, peakcount),
                                                   offsetof(fake_mixer_object, peaks)));
            class_register(_sym_nobox, c);
        }
        s_owner = class_new("meterslidertestowner", nullptr, nullptr, sizeof(fake_owner), nullptr, 0, 0);
        class_addattr(s_owner, attr_offset_new("uniquename", _sym_symbol, 0, nullptr, nullptr,
                                               offsetof(fake_owner, uniquename)));
        class_addattr(s_owner, attr_offset_new("exclusivepatcher", _sym_long, 0, nullptr, nullptr,
                                               offsetof(fake_owner, exclusivepatcher)));
    }
    void SetUp() override
    {
        toolbar_item_fixture::SetUp();
        heard().clear();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        view->viewpatcher = patcher;
    }
    void TearDown() override
    {
        // The item goes before the patcher, and the patcher before the owner its obex refers to.
        // The owner is null in tests that never call own_mixer().
        toolbar_item_fixture::TearDown();
        object_free(patcher);
        if (owner)
            object_free(owner);
    }
    // Call this before slider(): the item looks for the owner when it is made, and the objects it
    // creates are named after the owner's uniquename.
    void own_mixer(const char *name)
    {
        owner = static_cast<fake_owner *>(object_alloc(s_owner));
        owner->uniquename = gensym(name);
        object_obex_storeflags(patcher, gensym("##mixerpatcherowner##"), &owner->ob, 1);
    }
    // The height of 34 is the one the presses below are reckoned with, and the default width of 40
    // the one behind the meter positions.
    ToolbarMeterSliderComponent *slider(int width = 40)
    {
        auto *m = component_of<ToolbarMeterSliderComponent>(hold("toolbartestmeter", "toolbarmeterslider", width));
        if (m)
            m->setBounds(0, 0, width, 34);
        return m;
    }
    static t_toolbarmeterslider *object_of(ToolbarMeterSliderComponent *m)
    {
        return reinterpret_cast<t_toolbarmeterslider *>(m->getObject());
    }
    // Puts the peaks straight into the fake meter and runs one tick by hand, so no test waits for
    // the timer. Needs an item made after own_mixer(), or there is no meter, and at most 32
    // values, since the copy checks no bound.
    static void peaks(ToolbarMeterSliderComponent *m, const std::vector<double> &dB)
    {
        auto *meter = reinterpret_cast<fake_mixer_object *>(object_of(m)->meter);
        meter->peakcount = static_cast<t_atom_long>(dB.size());
        std::copy(dB.begin(), dB.end(), meter->peaks);
        m->timerCallback();
    }

    static inline t_class *s_owner = nullptr;
    t_object *patcher = nullptr;
    fake_owner *owner = nullptr;
};

}

TEST_F(meterslider_test, peaks_become_levels)
{
    // Equal bounds ask for an exact level: 0 dB is 100, -200 dB is 0, and from 10 dB on the level
    // stays at 127. Just above 0 dB only a range is asked for, but one that starts at 104, clearly
    // apart from 100.
    const struct {
        double dB;
        int low, high;
    } cases[] = {
        {0, 100, 100}, {0.1, 104, 127}, {-200, 0, 0}, {10, 127, 127}, {40, 127, 127}, {-6, 86, 86},
    };
    for (const auto &c : cases) {
        const int level = ToolbarMeterSliderComponent::levelOf(c.dB);
        EXPECT_GE(level, c.low) << c.dB;
        EXPECT_LE(level, c.high) << c.dB;
    }
}

TEST_F(meterslider_test, presses_become_values_between_the_insets)
{
    // The rows fit an inset of 8 at each end. In a height of 34 the values run from 127 at y 8 to
    // 0 at y 26, so y 17 is halfway: 9 / 18 * 127 = 63.5, cut to 63. Presses beyond the insets are
    // held to the ends, and a height of 16 or less leaves nothing to slide along.
    const struct {
        int y, h;
        bool pressed;
        int value;
    } cases[] = {
        {0, 34, true, 127}, {8, 34, true, 127}, {17, 34, true, 63}, {26, 34, true, 0}, {40, 34, true, 0},
        {-5, 34, true, 127}, {5, 16, false, 0}, {0, 0, false, 0},
    };
    for (const auto &c : cases) {
        int value = -1;
        EXPECT_EQ(ToolbarMeterSliderComponent::valueAt(c.y, c.h, value), c.pressed) << c.y << " in " << c.h;
        // When the press is refused there is no value to speak of, so only the result is checked.
        if (c.pressed) {
            EXPECT_EQ(value, c.value) << c.y << " in " << c.h;
        }
    }
}

TEST_F(meterslider_test, a_value_survives_its_gain)
{
    // Value 100 is unity gain and 127 is +10 dB, about 3.162 as a factor. Value 0 is exactly 0,
    // true silence and not just a very low gain.
    EXPECT_EQ(ToolbarMeterSliderComponent::gainOfValue(100), 1.0);
    EXPECT_NEAR(ToolbarMeterSliderComponent::gainOfValue(127), std::pow(10.0, 0.5), 1e-4);
    EXPECT_EQ(ToolbarMeterSliderComponent::gainOfValue(0), 0.0);
    // Tries each of the 128 values, because a gain that is set comes back as a knob value; a
    // rounding slip either way would shift the knob from where it was pressed.
    for (int v = 0; v <= 127; ++v)
        EXPECT_EQ(ToolbarMeterSliderComponent::valueOfGain(ToolbarMeterSliderComponent::gainOfValue(v)), v);
}

TEST_F(meterslider_test, without_a_mixer_owner_nothing_is_made)
{
    auto *m = slider();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(object_of(m)->meter, nullptr);
    // The timer finds no meter; presses reach no gain control.
    m->timerCallback();
    // Without a gain control the press still moves the knob to 127, and the two default meters
    // stay as they were, with no change counted.
    m->mouseDown(press(m, 0));
    EXPECT_EQ(m->getMeterCount(), 2);
    EXPECT_EQ(m->getChanges(), 0);
    EXPECT_EQ(m->getValue(), 127);
}

TEST_F(meterslider_test, the_mixer_objects_are_made_for_the_owner)
{
    own_mixer("mix1");
    auto *m = slider();
    ASSERT_NE(m, nullptr);
    // The order matters: the gain control has to exist before the global object is told its name,
    // and the meter is made last.
    EXPECT_EQ(heard(), (std::vector<std::string>{
                           "mixer_global",
                           "mixer_gaincontrol mix1.OutputGain",
                           "mixer_global patcher mix1 audiooutput Output gaincontrol mix1.OutputGain",
                           "mixer_audiometer",
                           "mixer_audiometer patcher mix1 audiooutput Output",
                       }));
    // Enabling again makes nothing twice.
    m->setEnabled(false);
    m->setEnabled(true);
    // Still the five lines from above, so switching the item off and on created no object and sent
    // no second "patcher" message.
    EXPECT_EQ(heard().size(), 5u);
}

TEST_F(meterslider_test, presses_set_the_gain_and_the_gain_moves_the_knob)
{
    own_mixer("mix1");
    auto *m = slider();
    ASSERT_NE(m, nullptr);
    t_object *gain = object_of(m)->gainControl;
    ASSERT_NE(gain, nullptr);
    // Reads the gain from the mixer object, not from the component, so each row checks both ends
    // of the link.
    const auto gain_now = [&] { return object_attr_getfloat(gain, gensym("gain")); };
    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
    // The rows run in order on one slider. Double click and option reset to 100 wherever they
    // land: y 0 alone would give 127 and y 30 would give 0. The context click, also at y 0, keeps
    // the 100 left by the row before it.
    const struct {
        const char *what;
        juce::MouseEvent event;
        int value;
        double gain;
    } presses[] = {
        {"top", press(m, 0), 127, std::pow(10.0, 0.5)},
        {"bottom", press(m, 34), 0, 0},
        {"double click", press(m, 0, left, 2), 100, 1.0},
        {"middle", press(m, 17), 63, ToolbarMeterSliderComponent::gainOfValue(63)},
        {"option", press(m, 30, juce::ModifierKeys(left.getRawFlags() | juce::ModifierKeys::altModifier)), 100, 1.0},
        {"context click", press(m, 0, juce::ModifierKeys::rightButtonModifier), 100, 1.0},
    };
    for (const auto &p : presses) {
        m->mouseDown(p.event);
        EXPECT_EQ(m->getValue(), p.value) << p.what;
        EXPECT_NEAR(gain_now(), p.gain, 1e-4) << p.what;
    }
    EXPECT_EQ(gain_now(), 1.0);
    // A gain set elsewhere moves the knob.
    object_attr_setfloat(gain, gensym("gain"), 0.0);
    EXPECT_EQ(m->getValue(), 0);
    // At y 0 an enabled slider would jump to 127, so the value staying at 0 shows that the press
    // was ignored.
    m->setEnabled(false);
    m->mouseDown(press(m, 0));
    EXPECT_EQ(m->getValue(), 0);
}

TEST_F(meterslider_test, a_meter_too_low_to_slide_ignores_presses)
{
    own_mixer("mix1");
    auto *m = slider();
    ASSERT_NE(m, nullptr);
    // Two insets of 8 use up the whole height, so valueAt() refuses the press and the knob stays
    // at the 0 of the fake's first gain.
    m->setBounds(0, 0, 40, 16);
    m->mouseDown(press(m, 4));
    EXPECT_EQ(m->getValue(), 0);
}

TEST_F(meterslider_test, ticks_follow_the_peaks_and_change_only_on_a_difference)
{
    own_mixer("mix1");
    auto *m = slider();
    ASSERT_NE(m, nullptr);
    // Each row is compared with the state the row before it left, so the repeated rows must count
    // no change. Fewer than two peaks still give two meters, the missing one at 0, and twenty
    // peaks are cut to sixteen.
    const struct {
        std::vector<double> dB;
        int count;
        std::vector<int> levels;
        bool changes;
    } ticks[] = {
        {{}, 2, {0, 0}, false},
        {{0}, 2, {100, 0}, true},
        {{0}, 2, {100, 0}, false},
        {{0, -200, 10}, 3, {100, 0, 127}, true},
        {std::vector<double>(20, 0.0), 16, std::vector<int>(16, 100), true},
        {std::vector<double>(20, 0.0), 16, std::vector<int>(16, 100), false},
    };
    for (size_t t = 0; t < std::size(ticks); ++t) {
        const int before = m->getChanges();
        peaks(m, ticks[t].dB);
        EXPECT_EQ(m->getMeterCount(), ticks[t].count) << t;
        for (size_t i = 0; i < ticks[t].levels.size(); ++i)
            EXPECT_EQ(m->getLevel(static_cast<int>(i)), ticks[t].levels[i]) << t << " meter " << i;
        // Asks only whether the counter moved, not by how much.
        EXPECT_EQ(m->getChanges() != before, ticks[t].changes) << t;
    }
}

TEST_F(meterslider_test, meters_are_laid_out_by_their_count)
{
    own_mixer("mix1");
    auto *m = slider();
    ASSERT_NE(m, nullptr);
    using R = juce::Rectangle<int>;
    // In a width of 40, two meters are 7 wide and start 11 apart, three are 6 wide and start 13
    // apart. Sixteen shrink to 1 pixel at a step of 2, so the last one starts at 4 + 15 * 2 = 34.
    EXPECT_EQ(m->getMeterBounds(), (std::vector<R>{{11, 0, 7, 32}, {22, 0, 7, 32}}));
    peaks(m, {0, 0, 0});
    EXPECT_EQ(m->getMeterBounds(), (std::vector<R>{{4, 0, 6, 32}, {17, 0, 6, 32}, {30, 0, 6, 32}}));
    peaks(m, std::vector<double>(16, 0.0));
    const auto bars = m->getMeterBounds();
    ASSERT_EQ(bars.size(), 16u);
    EXPECT_EQ(bars.front(), R(4, 0, 1, 32));
    EXPECT_EQ(bars.back(), R(34, 0, 1, 32));
}

TEST_F(meterslider_test, draws_tracks_levels_and_the_knob)
{
    // One picture holds three states side by side, each 40 pixels wide, starting at x 0, 40 and
    // 80.
    juce::Image image(juce::Image::ARGB, 3 * 40, 34, true);
    {
        // No mixer owner: empty tracks, no knob.
        auto *empty = slider();
        ASSERT_NE(empty, nullptr);
        juce::Graphics g(image);
        empty->paint(g);
    }
    // The first item was made without an owner, so it is dropped and a new one made once the mixer
    // exists.
    holders.clear();
    own_mixer("mix1");
    auto *m = slider();
    ASSERT_NE(m, nullptr);
    object_attr_setfloat(object_of(m)->gainControl, gensym("gain"), 1.0);
    peaks(m, {0.5, -12});
    {
        juce::Graphics g(image);
        // The component paints from its own 0, 0, so the origin is moved to its part of the
        // picture.
        g.setOrigin(40, 0);
        m->paint(g);
    }
    // The third state differs from the second in several ways at once: the exclusive patcher is
    // set, there are four meters instead of two, and the item is disabled.
    owner->exclusivepatcher = 1;
    peaks(m, {-3, -30, 2, -200});
    m->setEnabled(false);
    {
        juce::Graphics g(image);
        g.setOrigin(80, 0);
        m->paint(g);
    }
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/toolbar/golden"),
                                    "toolbar_meter_slider_states");
}
