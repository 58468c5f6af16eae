// Quick record: the controller's recording patcher, starting and stopping
// (from the button, the global messages and the quit task), the captions,
// the caption menu, and the button's pulse.
#include "tests/ui/toolbar/item_fixture.h"
#include "tests/ui/lists/translation_words.h"
#include "ui/newobj/jnewobj.h"
#include "patcher/record/jpatcher.h"
#include "platform/uiboxes/uiboxes.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "support/interface_colours.h"
#include "support/temp_home.h"
#include "tests/graphics/draw/golden_compare.h"
#include "ui/toolbar/items/toolbarquickrecord.h"
#include "zov/atom.h"
#include "zov/path.h"
#include "zov/quittask.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Tests the quick record controller and its toolbar item against logging classes registered as
// sfrecord~ and dac~, so that each test compares the exact order of messages they get. The tests
// reach one shared controller through toolbarquickrecord_controller(), and its patcher, last file
// and recording flag carry over from test to test. The fixture therefore stops a running recording
// before each test, and tests that need no last file free it themselves. Audio counts as running
// only through an object bound to the symbol dsp, which audio() makes on its first call.
std::vector<std::string> &heard()
{
    static std::vector<std::string> log;
    return log;
}

// Logging stand-ins of the recorder and the output.
struct fake_audio {
    t_object ob;
    t_symbol *name;
};
// One constructor serves both class names: it looks up the class by the name it was created under
// and keeps that name, so that each log line tells which object was addressed.
void *audio_new(t_symbol *s, long, t_atom *)
{
    auto *x = static_cast<fake_audio *>(object_alloc(class_findbyname(_sym_box, s)));
    if (x)
        x->name = s;
    return x;
}
void audio_int(fake_audio *x, long v) { heard().push_back(std::string(x->name->s_name) + " int " + std::to_string(v)); }
// Catches the messages that have no handler of their own, here samptype and open. Only a first
// argument that is a symbol is logged; a word without a folder, such as int16, passes through
// filename() unchanged.
void audio_anything(fake_audio *x, t_symbol *s, long ac, t_atom *av)
{
    std::string line = std::string(x->name->s_name) + " " + s->s_name;
    if (ac && atom_gettype(av) == ATOM_SYMBOL) {
        const std::string arg = atom_getsym(av)->s_name;
        // Paths: only the file name is stable.
        line += " " + std::filesystem::path(arg).filename().string();
    }
    heard().push_back(line);
}

// Stands for the object that says whether audio runs. The state is exposed as an attribute at this
// field's offset, so a write to the field is seen by the next attribute read.
struct fake_dsp {
    t_object ob;
    t_atom_long attr_dspstate;
};

// The pointer starts as null, so an item that gives no caption of its own leaves it so and yields
// "(label)".
std::string caption_of(t_object *item)
{
    char *text = nullptr;
    object_method(item, gensym("getcaptioninfo"), &text);
    return text ? text : "(label)";
}

// The classes and the home folder are made once for the suite, while the dsp object belongs to a
// single test.
class quickrecord_test : public zov_test::toolbar_item_fixture {
protected:
    static void SetUpTestSuite()
    {
        toolbar_item_fixture::SetUpTestSuite();
        zov_patcher_init();
        jnewobj_initclass();
        zov_test::load_shipped_interface_colours();
        zov_uiboxes::flonum_initclass();
        home = new zov_test::temp_home;
        std::filesystem::create_directories(*home / ("Documents/" + std::string(path_userzovfoldername())));
        // Both classes exist before any recording starts, because the recording patcher is built
        // then and finds its objects by name. No adoutput~ is registered, and the tests expect the
        // output to be a dac~.
        for (const char *name : {"sfrecord~", "dac~"}) {
            t_class *c = class_new(name, fn_cast<method>(audio_new), nullptr, sizeof(fake_audio), nullptr,
                                   ATOM_VARARGS, 0);
            // The typed int handler takes the on and off messages; everything else falls to the
            // catch-all registered below it.
            class_addmethod(c, fn_cast<method>(audio_int), "int", ATOM_LONG, 0);
            class_addmethod(c, fn_cast<method>(audio_anything), "anything", ATOM_VARARGS, 0);
            class_register(_sym_box, c);
        }
        // This class is never registered by name: audio() allocates from the class pointer and
        // binds the object to the symbol itself.
        s_dsp = class_new("quickrecordtestdsp", nullptr, nullptr, sizeof(fake_dsp), nullptr, 0, 0);
        class_addattr(s_dsp, attr_offset_new("attr_dspstate", _sym_long, 0, nullptr, nullptr,
                                             offsetof(fake_dsp, attr_dspstate)));
        toolbarquickrecord_initclass();
    }
    void SetUp() override
    {
        toolbar_item_fixture::SetUp();
        // Stopping comes before clearing. A recording left running by an earlier test logs
        // "sfrecord~ int 0" and "dac~ int 0" here, and in the other order these would stand at the
        // head of this test's log.
        zov_stopglobalrecord();
        heard().clear();
    }
    void TearDown() override
    {
        toolbar_item_fixture::TearDown();
        // Unbound before the object is freed, so that no lookup through the symbol can reach freed
        // memory. In tests that never called audio() there is nothing to free.
        gensym("dsp")->s_thing = nullptr;
        if (dsp)
            object_free(dsp);
    }
    // Makes and binds the object on the first call and later only changes its state. Until then
    // nothing is bound to the symbol, which the item treats like audio being off.
    void audio(bool on)
    {
        if (!dsp) {
            dsp = static_cast<fake_dsp *>(object_alloc(s_dsp));
            gensym("dsp")->s_thing = &dsp->ob;
        }
        dsp->attr_dspstate = on;
    }
    // Returns the caption menu's texts in order. A leading "-" marks a disabled entry and is kept
    // in the result.
    static std::vector<std::string> menu(t_object *item)
    {
        long count = 0;
        t_atom *atoms = nullptr;
        object_method(item, gensym("enumcaptionmenu"), gensym(""), &count, &atoms);
        std::vector<std::string> entries;
        for (long i = 0; i < count; ++i)
            entries.push_back(atom_getsym(atoms + i)->s_name);
        // The item hands over the atom array and the caller frees it. The texts were copied into
        // strings before this.
        sysmem_freeptr(atoms);
        return entries;
    }

    static inline zov_test::temp_home *home = nullptr;
    static inline t_class *s_dsp = nullptr;
    fake_dsp *dsp = nullptr;
};

}

TEST_F(quickrecord_test, captions_show_the_time_or_the_wait)
{
    // Time is cut to whole seconds, not rounded: 59999.9 ms is still 00:59, and 61999 ms is 61
    // seconds, so 01:01. Minutes do not roll over into hours, so 3600000 ms reads 60:00. Without
    // audio the time plays no part.
    const struct {
        double ms;
        bool audio;
        const char *caption;
    } cases[] = {
        {61999, true, "Recording 01:01"}, {0, true, "Recording 00:00"}, {59999.9, true, "Recording 00:59"},
        {3600000, true, "Recording 60:00"}, {61999, false, "Waiting to Record"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quickrecord_caption(c.ms, c.audio), c.caption) << c.ms;
}

// Holds what the handler below was given. Symbols are unique for each text, so comparing the
// pointers compares the names.
t_symbol *s_preferences_asked = nullptr;

void app_preferences(t_object *, t_symbol *category) { s_preferences_asked = category; }

// "Settings" opens the preferences at the translated category.
TEST_F(quickrecord_test, settings_open_the_translated_recording_category)
{
    t_object *app = &zov_test::item_application()->ob;
    // ATOM_PRIVATE passes the arguments straight through, so the handler gets the category symbol
    // itself and not an atom list.
    class_addmethod(object_class(app), fn_cast<method>(app_preferences), "preferences", ATOM_PRIVATE, 0);
    auto &holder = hold("toolbartestquickrecordprefs", "toolbarquickrecord", 34);
    auto *control = static_cast<ToolbarControlComponent *>(holder.getControlComponent());
    ASSERT_NE(control, nullptr);
    // Put in place after the item was made, so the category has to be translated when the entry is
    // chosen, not when the item is built.
    const zov_test::translation_words words{{"Recording", "Aufnahme"}};
    s_preferences_asked = nullptr;
    // Entries count from zero, so 3 is "Settings", the last of the four. The index travels as an
    // integer in a pointer-sized argument.
    object_method(control->getObject(), gensym("captionmenu"), reinterpret_cast<void *>(t_ptr_int(3)));
    EXPECT_EQ(s_preferences_asked, gensym("Aufnahme"));
}

// Translations place the minutes and the seconds; nothing else in them is a
// format. A disabled menu entry keeps its mark before the translated text.
TEST_F(quickrecord_test, captions_and_menu_entries_read_the_translation_table)
{
    // In the second case %s and %n must come out as plain text; handed to a printf call they would
    // read arguments that are not there. The third has one placeholder, so only the minutes
    // appear.
    const struct {
        const char *translation;
        const char *caption;
    } cases[] = {{"Aufnahme %02d:%02d", "Aufnahme 01:01"},
                 {"%02d min %02d s %s%n", "01 min 01 s %s%n"},
                 {"nur %02d", "nur 01"}};
    for (const auto &c : cases) {
        // The table is searched with the whole pattern, placeholders included, and the numbers are
        // put in after the translation is found.
        const zov_test::translation_words words{{"Recording %02d:%02d", c.translation},
                                                {"Waiting to Record", "Warten"}};
        EXPECT_EQ(quickrecord_caption(61999, true), c.caption) << c.translation;
        EXPECT_EQ(quickrecord_caption(61999, false), "Warten");
    }
    auto &holder = hold("toolbartestquickrecordtr", "toolbarquickrecord", 34);
    auto *control = static_cast<ToolbarControlComponent *>(holder.getControlComponent());
    ASSERT_NE(control, nullptr);
    auto *controller = toolbarquickrecord_controller();
    // The controller owns the last file, and an earlier test may have left one. Freeing it and
    // setting the pointer to null makes the copy entry disabled, whichever tests ran before.
    if (controller->lastFile) {
        object_free(controller->lastFile);
        controller->lastFile = nullptr;
    }
    const zov_test::translation_words words{{"Show Recordings Folder", "Ordner zeigen"},
                                            {"Copy Last Recording Path to Clipboard", "Pfad kopieren"},
                                            {"Open Quickrecord", "Quickrecord öffnen"},
                                            {"Settings", "Einstellungen"}};
    EXPECT_EQ(menu(control->getObject()), (std::vector<std::string>{"Ordner zeigen", "-Pfad kopieren",
                                                                    "Quickrecord öffnen", "Einstellungen"}));
}

TEST_F(quickrecord_test, the_button_pulses_while_recording_and_blinks_while_waiting)
{
    // Six phases in steps of half a pixel: from 7.5 down to 6.0 at phase 3 and up again. Phase 5
    // ends at 7.0, so the return to phase 0 is one more even step.
    const float pulse[6] = {7.5f, 7.0f, 6.5f, 6.0f, 6.5f, 7.0f};
    for (int phase = 0; phase < 6; ++phase) {
        // The first argument is recording, the second is audio running. The radius changes only
        // when both are true; idle and waiting keep the full 7.5.
        EXPECT_EQ(ToolbarQuickRecordComponent::radiusOf(false, true, phase), 7.5f);
        EXPECT_EQ(ToolbarQuickRecordComponent::radiusOf(true, false, phase), 7.5f);
        EXPECT_EQ(ToolbarQuickRecordComponent::radiusOf(true, true, phase), pulse[phase]);
        EXPECT_TRUE(ToolbarQuickRecordComponent::dotShown(false, false, phase));
        EXPECT_FALSE(ToolbarQuickRecordComponent::dotShown(true, true, phase));
        // While waiting, the dot shows in phases 0 to 3 and is gone in 4 and 5, so one blink is
        // four ticks on and two off.
        EXPECT_EQ(ToolbarQuickRecordComponent::dotShown(true, false, phase), phase <= 3) << phase;
    }
}

TEST_F(quickrecord_test, the_recording_patcher_is_hidden_and_isolated)
{
    t_toolbarquickrecord_controller *c = toolbarquickrecord_controller();
    ASSERT_NE(c, nullptr);
    // Made by the first recording.
    zov_startglobalrecord();
    // Stopping does not take the patcher down, so its objects can be examined afterwards without a
    // recording running.
    zov_stopglobalrecord();
    ASSERT_NE(c->patcher, nullptr);
    // No parent means that it is a top-level patcher and not a subpatcher of anything the user has
    // open.
    EXPECT_EQ(jpatcher_get_parentpatcher(c->patcher), nullptr);
    EXPECT_NE(object_attr_getlong(c->patcher, gensym("isolateaudio")), 0);
    EXPECT_EQ(object_attr_getsym(c->patcher, gensym("toolbarid")), gensym(""));
    ASSERT_NE(c->recorder, nullptr);
    EXPECT_EQ(object_classname(c->recorder), gensym("sfrecord~"));
    EXPECT_EQ(object_classname(c->output), gensym("dac~"));
    ASSERT_NE(c->timeBox, nullptr);
    EXPECT_EQ(object_classname(c->timeBox), gensym("flonum"));
    // The time box's value is the elapsed time.
    c->recording = 1;
    // A number sent to the box ends up in the controller's time, in milliseconds: 1500.0 would be
    // shown as 00:01.
    object_method(c->timeBox, gensym("float"), 1500.0);
    EXPECT_EQ(c->time, 1500.0);
    // The flag was set by hand without starting a recording, so it is also cleared by hand. The
    // controller outlives this test, and the next SetUp() would otherwise stop a recording that
    // never began.
    c->recording = 0;
    c->time = 0;
}

TEST_F(quickrecord_test, global_messages_start_restart_and_stop)
{
    t_toolbarquickrecord_controller *c = toolbarquickrecord_controller();
    ASSERT_NE(c, nullptr);
    zov_startglobalrecord();
    EXPECT_EQ(c->recording, 1);
    ASSERT_NE(c->lastFile, nullptr);
    // Copied into a string because the restart below replaces the last file, and the pointer
    // belongs to the old one.
    const std::string first = string_getptr(c->lastFile);
    EXPECT_EQ(first.rfind("Rec-", 0), 0u);
    // The sample type and the file are set before anything is switched on, and the recorder is
    // switched on before the output. The log keeps only the file name of the opened path, so the
    // match also shows that lastFile holds a bare name without a folder.
    EXPECT_EQ(heard(), (std::vector<std::string>{"sfrecord~ samptype int16", "sfrecord~ open " + first,
                                                 "sfrecord~ int 1", "dac~ int 1"}));
    heard().clear();
    // A restart ends the file and opens another with a name of its own.
    zov_startglobalrecord();
    const std::string second = string_getptr(c->lastFile);
    EXPECT_NE(second, first);
    // The stop messages of the first recording come before the new file is opened, so the two
    // recordings never share a file.
    EXPECT_EQ(heard(), (std::vector<std::string>{"sfrecord~ int 0", "dac~ int 0", "sfrecord~ samptype int16",
                                                 "sfrecord~ open " + second, "sfrecord~ int 1", "dac~ int 1"}));
    heard().clear();
    zov_stopglobalrecord();
    // The second stop finds nothing recording and sends nothing, so the log holds a single pair of
    // messages.
    zov_stopglobalrecord();
    EXPECT_EQ(c->recording, 0);
    EXPECT_EQ(heard(), (std::vector<std::string>{"sfrecord~ int 0", "dac~ int 0"}));
}

TEST_F(quickrecord_test, quitting_stops_a_recording)
{
    zov_startglobalrecord();
    // Drops the messages of the start, so that only what quitting causes is compared.
    heard().clear();
    quittask_exec();
    EXPECT_EQ(heard(), (std::vector<std::string>{"sfrecord~ int 0", "dac~ int 0"}));
    EXPECT_EQ(toolbarquickrecord_controller()->recording, 0);
}

TEST_F(quickrecord_test, the_item_follows_the_controller)
{
    auto &holder = hold("toolbartestquickrecord", "toolbarquickrecord", 34);
    auto *button = component_of<ToolbarQuickRecordComponent>(holder);
    ASSERT_NE(button, nullptr);
    t_object *item = button->getObject();
    EXPECT_EQ(caption_of(item), "(label)");
    const juce::Point<float> at{17, 17};
    // Calls mouseDown() directly with a made-up event, so that no window or real pointer is
    // needed. Only the modifier keys differ between the clicks.
    const auto click = [&](juce::ModifierKeys mods) {
        button->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0, 0, 0, 0,
                                           0, button, button, juce::Time(), at, juce::Time(), 1, false));
    };
    // The recording starts although no dsp object is bound yet, so the caption says that it is
    // waiting.
    click(juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(caption_of(item), "Waiting to Record");
    audio(true);
    toolbarquickrecord_controller()->time = 61999;
    EXPECT_EQ(caption_of(item), "Recording 01:01");
    // Option and context clicks are not presses.
    click(juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    click(juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(toolbarquickrecord_controller()->recording, 1);
    // A plain click toggles: the first one started the recording, this one ends it and the caption
    // goes back to the label.
    click(juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(toolbarquickrecord_controller()->recording, 0);
    EXPECT_EQ(caption_of(item), "(label)");
}

TEST_F(quickrecord_test, the_copy_entry_waits_for_a_recording)
{
    auto &holder = hold("toolbartestquickrecord", "toolbarquickrecord", 34);
    t_object *item = holder.getControlComponent() ? static_cast<ToolbarControlComponent *>(
                                                        holder.getControlComponent())->getObject()
                                                  : nullptr;
    ASSERT_NE(item, nullptr);
    auto *c = toolbarquickrecord_controller();
    if (c->lastFile) {
        object_free(c->lastFile);
        c->lastFile = nullptr;
    }
    EXPECT_EQ(menu(item), (std::vector<std::string>{"Show Recordings Folder",
                                                    "-Copy Last Recording Path to Clipboard", "Open Quickrecord",
                                                    "Settings"}));
    // Chosen anyway: nothing.
    object_method(item, gensym("captionmenu"), reinterpret_cast<void *>(t_ptr_int(1)));
    // The last file stays after the stop, which is what enables the entry: its text loses the
    // leading dash.
    zov_startglobalrecord();
    zov_stopglobalrecord();
    EXPECT_EQ(menu(item)[1], "Copy Last Recording Path to Clipboard");
}

TEST_F(quickrecord_test, draws_idle_pulsing_and_waiting)
{
    auto &holder = hold("toolbartestquickrecord", "toolbarquickrecord", 34);
    auto *button = component_of<ToolbarQuickRecordComponent>(holder);
    ASSERT_NE(button, nullptr);
    button->setBounds(0, 0, 34, 34);
    // Three cells of 34 pixels side by side, cleared to transparent; draw() moves the origin to
    // the start of its cell, so that one golden image covers all three states.
    juce::Image image(juce::Image::ARGB, 3 * 34, 34, true);
    const auto draw = [&](int at) {
        juce::Graphics g(image);
        g.setOrigin(at * 34, 0);
        button->paint(g);
    };
    draw(0);
    zov_startglobalrecord();
    audio(true);
    // Each tick moves the phase on by one. Ticking by hand makes the picture independent of real
    // time, and three ticks reach phase 3, where the radius is 6.0.
    for (int i = 0; i < 3; ++i)
        button->timerCallback();
    draw(1); // the smallest pulse, no dot
    audio(false);
    // The phase runs on when audio stops: this fourth tick leads to phase 4, the first one without
    // a dot.
    button->timerCallback();
    draw(2); // waiting, phase 4: the dot blinked off
    zov_stopglobalrecord();
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/toolbar/golden"),
                                    "toolbar_quickrecord_states");
}
