// The audio power button: without a mixer owner it does nothing and shows
// off; with one a click switches audio, and the icon is lit in the audio
// colour, or the local one for a patcher's own audio.
#include "tests/ui/toolbar/item_fixture.h"
#include "patcher/record/jpatcher.h"
#include "support/interface_colours.h"
#include "app/ui/theme_colour.h"
#include "ui/toolbar/items/toolbaraudiopower.h"
#include "zov/class_commands.h"
#include "zov/obex.h"

#include <string>
#include <vector>

namespace {

// Filled by the mixer's command handler and emptied in SetUp, so each test sees just its own
// clicks.
std::vector<std::string> commands;

// A logging stand-in of the mixer's owner.
struct fake_mixer {
    t_object ob;
    t_atom_long started;
    t_atom_long exclusivepatcher;
};
long mixer_audiopower(fake_mixer *x, t_symbol *, long ac, t_atom *av, t_atom *)
{
    // A command without arguments is logged as -1, which sets it apart from a real switch to 0.
    const long on = ac > 0 ? static_cast<long>(atom_getlong(av)) : -1;
    commands.push_back("audiopower " + std::to_string(on));
    // The new state is set through the attribute and not by a bare store into the field, so it
    // takes the route by which an attribute change can be noticed by others.
    object_attr_setlong(x, gensym("started"), on);
    return 1;
}

t_class *mixer_class()
{
    static t_class *c = [] {
        t_class *k = class_new("audiopowertestmixer", nullptr, nullptr, sizeof(fake_mixer), nullptr, 0, 0);
        class_addattr(k, attr_offset_new("started", _sym_long, 0, nullptr, nullptr, offsetof(fake_mixer, started)));
        class_addattr(k, attr_offset_new("exclusivepatcher", _sym_long, 0, nullptr, nullptr,
                                         offsetof(fake_mixer, exclusivepatcher)));
        class_addcommand(k, fn_cast<method>(mixer_audiopower), nullptr, nullptr, "audiopower");
        return k;
    }();
    return c;
}

// The event is built by hand and passed straight to mouseDown, so the tests need no real pointer
// and no message loop. The same component is both receiver and origin, and the default is a plain
// left click.
juce::MouseEvent click(juce::Component *c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const juce::Point<float> at{5, 5};
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0, 0, 0, 0, 0, c, c,
                            juce::Time(), at, juce::Time(), 1, false);
}

class audiopower_test : public zov_test::toolbar_item_fixture {
protected:
    static void SetUpTestSuite()
    {
        toolbar_item_fixture::SetUpTestSuite();
        // The patcher classes must be ready before SetUp creates a "jpatcher", and the shipped
        // colours before named() looks them up.
        zov_patcher_init();
        zov_test::load_shipped_interface_colours();
        toolbaraudiopower_initclass();
    }
    void SetUp() override
    {
        toolbar_item_fixture::SetUp();
        commands.clear();
        // This member hides the fixture's JUCE component of the same name. The view keeps both:
        // its patcher field still points at the component, and viewpatcher gets this object.
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        view->viewpatcher = patcher;
        // The mixer exists from the start but is unknown to the patcher until a test calls
        // own_mixer().
        mixer = static_cast<fake_mixer *>(object_alloc(mixer_class()));
    }
    void TearDown() override
    {
        // The base teardown comes first, so the button, the frame and the view are gone before the
        // patcher and mixer they may refer to are freed. The mixer is null here when a test has
        // freed it already.
        toolbar_item_fixture::TearDown();
        object_free(patcher);
        if (mixer)
            object_free(mixer);
    }
    // The mixer is stored on the patcher under this key, not on the view, so the button has to
    // find it by way of the view's patcher.
    void own_mixer() { object_obex_storeflags(patcher, gensym("##mixerpatcherowner##"), &mixer->ob, 1); }
    ToolbarAudioPowerComponent *button()
    {
        return component_of<ToolbarAudioPowerComponent>(hold("toolbartestaudiopower", "toolbaraudiopower", 34));
    }
    static juce::Colour named(const char *name)
    {
        juce::Colour c;
        jcolor_getjucecolor(gensym(name), c);
        return c;
    }
    t_object *patcher = nullptr;
    fake_mixer *mixer = nullptr;
};

}

TEST_F(audiopower_test, without_a_mixer_owner_a_click_does_nothing)
{
    auto *b = button();
    ASSERT_NE(b, nullptr);
    b->mouseDown(click(b));
    EXPECT_TRUE(commands.empty());
    juce::Colour on, off;
    b->getEnabledColors(on, off);
    // The second colour filled in by getEnabledColors is the one for the off state, which must
    // also show when there is no mixer at all.
    EXPECT_EQ(b->foreground(), off);
}

TEST_F(audiopower_test, a_click_switches_audio_and_the_icon_follows)
{
    own_mixer();
    auto *b = button();
    ASSERT_NE(b, nullptr);
    b->mouseDown(click(b));
    EXPECT_EQ(b->foreground(), named("audiocolor"));
    // Written straight into the field, so no attribute change is announced. The checks that follow
    // therefore need the button to look at the mixer again when it is asked.
    mixer->exclusivepatcher = 1;
    EXPECT_TRUE(b->isLocal());
    EXPECT_EQ(b->foreground(), named("local_audiocolor"));
    b->mouseDown(click(b));
    // Context and option clicks are not presses.
    b->mouseDown(click(b, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    b->mouseDown(click(b, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier)));
    // Four clicks leave two entries: the first turns audio on, the second turns it off, and the
    // right and option clicks send nothing.
    EXPECT_EQ(commands, (std::vector<std::string>{"audiopower 1", "audiopower 0"}));
    juce::Colour on, off;
    b->getEnabledColors(on, off);
    EXPECT_EQ(b->foreground(), off);
}

TEST_F(audiopower_test, a_freed_mixer_owner_is_forgotten)
{
    own_mixer();
    auto *b = button();
    ASSERT_NE(b, nullptr);
    b->mouseDown(click(b));
    // The key is cleared before the mixer is freed, so the patcher is not left with a pointer to
    // freed memory when the next click looks for an owner.
    object_obex_storeflags(patcher, gensym("##mixerpatcherowner##"), nullptr, 1);
    object_free(mixer);
    // Tells TearDown that the mixer is already gone; without this it would be freed twice.
    mixer = nullptr;
    b->mouseDown(click(b));
    EXPECT_EQ(commands, std::vector<std::string>{"audiopower 1"});
}
