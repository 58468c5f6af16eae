// The CPU meter: the audio engine's load or a video world's frame rate, a
// click cycling through them, worlds going away, and captions cut at a
// whole character.
#include "tests/ui/toolbar/item_fixture.h"
#include "tests/ui/lists/translation_words.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "platform/uiboxes/uiboxes.h"
#include "ui/toolbar/items/toolbarcpumeter.h"

#include <string>

namespace {

// A logging stand-in of a video world box.
struct fake_world {
    // The box has to stay first, since the same address is used as a t_jbox and as a plain object.
    t_jbox box;
    t_symbol *name;
    double running_fps;
};

void *world_new(t_symbol *, long argc, t_atom *argv)
{
    // Looked up once and kept, which requires that the class is in the box namespace before the
    // first world is made. SetUpTestSuite sees to that.
    static t_class *c = class_findbyname(_sym_box, gensym("vdr.world"));
    auto *x = static_cast<fake_world *>(zov_uiboxes::box_alloc(c, 0, argc, argv));
    if (!x)
        return nullptr;
    // The defaults are set before box_finish, which receives the creation arguments. Set
    // afterwards, they would overwrite anything those arguments had filled in.
    x->name = gensym("");
    x->running_fps = 0;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}
void world_free(fake_world *x) { jbox_free(&x->box); }

// The audio engine's control object.
struct fake_dsp {
    t_object ob;
    double attr_cpu;
    t_atom_long attr_dspstate;
};

class cpumeter_test : public zov_test::toolbar_item_fixture {
protected:
    static void SetUpTestSuite()
    {
        toolbar_item_fixture::SetUpTestSuite();
        zov_patcher_init();
        toolbarcpumeter_initclass();
        t_class *w = class_new("vdr.world", fn_cast<method>(world_new), fn_cast<method>(world_free),
                               sizeof(fake_world), nullptr, ATOM_VARARGS, 0);
        w->c_flags |= CLASS_FLAG_NEWDICTIONARY;
        jbox_initclass(w, 0);
        class_addattr(w, attr_offset_new("name", _sym_symbol, 0, nullptr, nullptr, offsetof(fake_world, name)));
        class_addattr(w, attr_offset_new("running_fps", _sym_float64, 0, nullptr, nullptr,
                                         offsetof(fake_world, running_fps)));
        // Registered in the box namespace, where world_new looks for it and where the patcher must
        // find it to create one from the text in world().
        class_register(_sym_box, w);
        // Not registered under any namespace: the test allocates its engine directly from this
        // pointer, which stays set for the whole suite.
        s_dsp = class_new("cpumetertestdsp", nullptr, nullptr, sizeof(fake_dsp), nullptr, 0, 0);
        class_addattr(s_dsp, attr_offset_new("attr_cpu", _sym_float64, 0, nullptr, nullptr,
                                             offsetof(fake_dsp, attr_cpu)));
        class_addattr(s_dsp, attr_offset_new("attr_dspstate", _sym_long, 0, nullptr, nullptr,
                                             offsetof(fake_dsp, attr_dspstate)));
    }
    void SetUp() override
    {
        toolbar_item_fixture::SetUp();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        view->viewpatcher = patcher;
    }
    void TearDown() override
    {
        toolbar_item_fixture::TearDown();
        object_free(patcher);
        // The symbol outlives the test, so the binding is removed here. Otherwise the next test
        // would find an engine that has been freed.
        gensym("dsp")->s_thing = nullptr;
    }
    t_object *world(const char *name, double fps)
    {
        t_object *b = newobject_sprintf(patcher, "@zovclass vdr.world @patching_rect 0 0 20 20");
        // The name and frame rate belong to the object inside the box, while the box itself is
        // returned, as that is what a test frees to remove the world. If creation fails, null is
        // returned.
        t_object *o = b ? jbox_get_object(b) : nullptr;
        if (o) {
            object_attr_setsym(o, _sym_name, gensym(name));
            object_attr_setfloat(o, gensym("running_fps"), fps);
        }
        return b;
    }
    ToolbarCpuMeterComponent *meter()
    {
        return component_of<ToolbarCpuMeterComponent>(hold("toolbartestcpumeter", "toolbarcpumeter", 50));
    }
    static std::string caption(ToolbarCpuMeterComponent *m)
    {
        char *text = nullptr;
        object_method(m->getObject(), gensym("getcaptioninfo"), &text);
        // The text is copied at once into a string of its own, so later calls to the meter cannot
        // alter what a test compares. A null result reads as an empty caption.
        return text ? text : "";
    }
    static std::string shown(ToolbarCpuMeterComponent *m)
    {
        juce::String s;
        bool disabled = false;
        // A false result means the meter has nothing to draw, which is kept apart from an empty
        // text. The disabled flag is added to the string so that one comparison covers both.
        if (!m->text(s, disabled))
            return "(nothing)";
        return s.toStdString() + (disabled ? " (disabled)" : "");
    }

    static inline t_class *s_dsp = nullptr;
    t_object *patcher = nullptr;
};

}

TEST_F(cpumeter_test, captions_are_cut_at_a_whole_character)
{
    // The size includes the closing zero, so 4 just holds "abc". In the third case 2 bytes remain
    // for text: "a" fits, but only half of the two-byte character after it would, so it is dropped
    // whole. Size 5 likewise leaves 4 bytes and keeps one three-byte character of two.
    const struct {
        std::string text;
        size_t size;
        std::string kept;
    } cases[] = {
        {"abc", 4, "abc"}, {"abcdef", 4, "abc"}, {"a\xC3\xA9", 3, "a"}, {"\xC3\xA9\xC3\xA9", 4, "\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"}, {"", 1, ""},
    };
    for (const auto &c : cases) {
        // Left uninitialised and larger than any size in the table, so the comparison relies on
        // the function writing the closing zero itself.
        char buffer[16];
        cpumeter_copy_utf8(buffer, c.size, c.text);
        EXPECT_EQ(std::string(buffer), c.kept) << c.text << " in " << c.size;
    }
}

TEST_F(cpumeter_test, shows_the_audio_load_without_worlds)
{
    auto *m = meter();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(caption(m), "Audio CPU Meter");
    // No audio engine: nothing is drawn.
    EXPECT_EQ(shown(m), "(nothing)");
    auto *dsp = static_cast<fake_dsp *>(object_alloc(s_dsp));
    // The engine is bound after the meter was made and shown once, so the meter has to look the
    // symbol up anew each time it draws.
    gensym("dsp")->s_thing = &dsp->ob;
    // The load is cut, not rounded: 37.9 shows as 37%. The engine's state has not been set to 1
    // yet, hence the disabled text first.
    dsp->attr_cpu = 37.9;
    EXPECT_EQ(shown(m), "37% (disabled)");
    dsp->attr_dspstate = 1;
    EXPECT_EQ(shown(m), "37%");
    // The meter is destroyed before the engine it reads. TearDown clears the symbol afterwards.
    holders.clear();
    object_free(dsp);
}

TEST_F(cpumeter_test, clicks_cycle_through_the_worlds_and_back)
{
    // Newer boxes come first in the patcher's order.
    world("", 120.2);
    // Made last and so met first, which is why the meter starts with this world.
    world("first", 29.6);
    auto *m = meter();
    ASSERT_NE(m, nullptr);
    // A world with an empty name is captioned by its class name. Frame rates are rounded to the
    // nearest whole number, 29.6 to 30 and 120.2 to 120, and the three-digit one is shown without
    // its unit. The fourth step matches the first, closing the circle after the audio meter.
    const struct {
        const char *caption, *shown;
    } steps[] = {
        {"first FPS Meter", "30 fps"},
        {"vdr.world FPS Meter", "120"},
        {"Audio CPU Meter", "(nothing)"},
        {"first FPS Meter", "30 fps"},
    };
    for (const auto &s : steps) {
        EXPECT_EQ(caption(m), s.caption);
        EXPECT_EQ(shown(m), s.shown);
        object_method(m->getObject(), gensym("mousedown"));
    }
}

TEST_F(cpumeter_test, a_long_world_name_is_cut_whole)
{
    std::string name;
    // 200 characters of two bytes make 400 bytes, well beyond the 255 allowed below, so the
    // caption must be cut somewhere inside the name.
    for (int i = 0; i < 200; ++i)
        name += "\xC3\xA9";
    world(name.c_str(), 10);
    auto *m = meter();
    ASSERT_NE(m, nullptr);
    const std::string text = caption(m);
    EXPECT_LE(text.size(), 255u);
    // A cut through the middle of a two-byte character would leave a lone first byte and make the
    // string invalid, even though its length was within the limit.
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(text.c_str(), static_cast<int>(text.size())));
}

TEST_F(cpumeter_test, a_world_that_goes_leaves_the_next_or_the_cpu)
{
    world("second", 20);
    // Created after "second", so this is the world on show when it is freed below.
    t_object *first = world("first", 10);
    auto *m = meter();
    ASSERT_NE(m, nullptr);
    object_free(first);
    EXPECT_EQ(caption(m), "second FPS Meter");
    // The pointer to "second" was not kept, but it is the one object left in the patcher, so
    // asking for the first object finds it.
    object_free(jpatcher_get_firstobject(patcher));
    EXPECT_EQ(caption(m), "Audio CPU Meter");
    // With both worlds gone the meter must also have dropped its reference, not merely changed its
    // caption.
    EXPECT_EQ(object_method(m->getObject(), gensym("getcurrentworld")), nullptr);
}

namespace {

juce::MouseEvent click(juce::Component *c, juce::ModifierKeys mods)
{
    const juce::Point<float> at{5, 5};
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0, 0, 0, 0, 0, c, c,
                            juce::Time(), at, juce::Time(), 1, false);
}

// A click on the meter renames its showing caption and its "mode" says what
// it shows; a click with the option key changes nothing.
TEST_F(cpumeter_test, a_click_renames_the_showing_caption)
{
    world("first", 10);
    // The holder is kept here because the caption on show belongs to it, not to the meter.
    PatcherToolbarItemComponent &holder = hold("toolbartestcpumeterclick", "toolbarcpumeter", 50);
    auto *m = component_of<ToolbarCpuMeterComponent>(holder);
    ASSERT_NE(m, nullptr);
    // The mode is 1 while a world is shown and 0 for the audio load, as the table below pairs
    // them.
    EXPECT_EQ(object_attr_getlong(m->getObject(), gensym("mode")), 1);
    // The caption must be showing before the clicks, because the test is about a caption already
    // on screen changing its text.
    holder.showCaption();
    ASSERT_NE(holder.caption, nullptr);
    EXPECT_EQ(holder.caption->getText(), juce::String("first FPS Meter"));
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys option(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    const struct {
        juce::ModifierKeys mods;
        const char *caption;
        long mode;
    } clicks[] = {{left, "Audio CPU Meter", 0}, {option, "Audio CPU Meter", 0}, {left, "first FPS Meter", 1}};
    for (const auto &c : clicks) {
        m->mouseDown(click(m, c.mods));
        // The option click sits between two plain ones, so its row repeats the state before it. If
        // it counted as a press, the caption would already be back at the world's name.
        EXPECT_EQ(holder.caption->getText(), juce::String(c.caption));
        EXPECT_EQ(object_attr_getlong(m->getObject(), gensym("mode")), c.mode);
    }
}

// The translated caption keeps the world's name where it puts it; anything
// else in it is text, never a format.
TEST_F(cpumeter_test, captions_read_the_translation_table)
{
    world("first", 10);
    auto *m = meter();
    ASSERT_NE(m, nullptr);
    // In the second case the first %s takes the name and the rest stays as written, so "%s %d%n
    // FPS %s" gives "first %d%n FPS %s". Passed to a printf function as a format, the same text
    // would ask for arguments that do not exist, and %n would write to memory.
    const struct {
        const char *translation, *caption;
    } cases[] = {{"Bildrate von %s", "Bildrate von first"}, {"%s %d%n FPS %s", "first %d%n FPS %s"}};
    for (const auto &c : cases) {
        // The table is keyed by the caption with %s still in it, so the lookup has to come before
        // the name is put in. A new table is made for each pass.
        const zov_test::translation_words words{{"Audio CPU Meter", "CPU-Last"}, {"%s FPS Meter", c.translation}};
        EXPECT_EQ(caption(m), c.caption);
        object_method(m->getObject(), gensym("mousedown"));
        EXPECT_EQ(caption(m), "CPU-Last");
        // This second click moves from the audio meter back to the world, so the next pass starts
        // from the world's caption again.
        object_method(m->getObject(), gensym("mousedown"));
    }
}

}
