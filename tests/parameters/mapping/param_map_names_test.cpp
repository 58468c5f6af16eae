/*
 * Checks the translation between stored source names, such as 7.ctrl.0.chan.midi, and the readable
 * names a user sees or types, such as CC#7/1. Most tests walk a table of rows and compare the
 * symbol returned, with null standing for no result. Midi names are translated strictly and yield
 * null when they do not fit, while key names that cannot be read come back unchanged or fall back
 * to a character. The key rows rely on the keyboard layout fixed in the suite's set-up.
 */
#include "zov/parameter_map.h"

#include "support/patcher_fixture.h"
#include "zov/class.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The key kind reads typed names only with the window's hook, as in the
// program.
const bool s_hooked =
    (register_class_registration_hook("parameter_map_source_key", parameter_map_source_key_register_window), true);

struct NamesTest : ::testing::Test {
    // Runs once before the first test of the suite, so the layout is settled before a key name is
    // looked up.
    static void SetUpTestSuite()
    {
        // Readable key names follow the layout of a keymap built without a
        // display, so the test does not depend on the X server's.
        unsetenv("DISPLAY");
        // The last argument overwrites a layout already set in the environment. The rows below
        // depend on it: key code 0 has to read as a and code 1 as s.
        setenv("XKB_DEFAULT_LAYOUT", "us", 1);
    }
    zov_test::patcher_fixture p;
};

// Turns null into text, so a missing result fails a comparison with a readable message instead of
// being dereferenced.
std::string text(t_symbol *s)
{
    return s ? s->s_name : "(null)";
}

TEST_F(NamesTest, midi_names_read_as_readable_names_and_back)
{
    struct row {
        const char *srcname;
        const char *readable;
    };
    // Channels count from 0 in the stored name and from 1 in the readable one; ports count from 1
    // and become letters. So 15.chan.3.port reads /16/c, and port 26 gives z. Without a port the
    // letter is left out.
    for (const row &r : {row{"7.ctrl.0.chan.midi", "CC#7/1"}, row{"7.ctrl14.15.chan.3.port.midi", "CC14#7/16/c"},
                         row{"bend.0.chan.midi", "BEND/1"}, row{"bend.2.chan.1.port.midi", "BEND/3/a"},
                         row{"60.note.1.chan.2.port.midi", "NOTE#60/2/b"}, row{"127.ctrl.319.chan.26.port.midi",
                                                                              "CC#127/320/z"}}) {
        EXPECT_EQ(text(parameter_map_source_midi_getreadablename(nullptr, gensym(r.srcname))), r.readable);
        EXPECT_EQ(text(parameter_map_source_midi_setreadablename(nullptr, gensym(r.readable))), r.srcname);
    }
    // No fallback to the input here, unlike the key names, where garbage comes back as garbage.
    EXPECT_EQ(parameter_map_source_midi_getreadablename(nullptr, gensym("nothing.midi")), nullptr);
}

TEST_F(NamesTest, typed_midi_names_out_of_range_or_miscased_give_nothing)
{
    struct row {
        const char *typed;
        const char *srcname; // null for none
    };
    // Numbers run from 0 to 127 and typed channels from 1 to 320; a missing channel means the
    // first, so NOTE#60 gives channel 0. Case matters: port A fails where b works. Bend alone is
    // accepted in lower case, but with a channel it is written BEND.
    for (const row &r : {row{"NOTE#60", "60.note.0.chan.midi"}, row{"CC#128/1", nullptr}, row{"CC#7/321", nullptr},
                         row{"CC#7/0", nullptr}, row{"CC#-1/1", nullptr}, row{"CC#7/1/A", nullptr},
                         row{"cc#7", nullptr}, row{"bend", "bend.0.chan.midi"}, row{"BEND", nullptr},
                         row{"BEND/2/b", "bend.1.chan.2.port.midi"}, row{"CC14#7/1", "7.ctrl14.0.chan.midi"}}) {
        t_symbol *s = parameter_map_source_midi_setreadablename(nullptr, gensym(r.typed));
        if (r.srcname)
            EXPECT_EQ(text(s), r.srcname) << r.typed;
        else
            EXPECT_EQ(s, nullptr) << r.typed << " gave " << text(s);
    }
}

TEST_F(NamesTest, a_14_bit_control_equals_its_7_bit_half_one_way_only)
{
    struct row {
        const char *a, *b;
        long equal;
    };
    // The order of the arguments matters: a 14-bit name first matches the 7-bit one, not the
    // reverse. The next two rows change one thing each, channel and then controller number, and
    // both break the match.
    for (const row &r : {row{"7.ctrl14.0.chan.midi", "7.ctrl.0.chan.midi", 1},
                         row{"7.ctrl.0.chan.midi", "7.ctrl14.0.chan.midi", 0},
                         row{"7.ctrl14.0.chan.midi", "7.ctrl.1.chan.midi", 0},
                         row{"7.ctrl14.0.chan.midi", "8.ctrl.0.chan.midi", 0},
                         row{"7.ctrl.0.chan.midi", "7.ctrl.0.chan.midi", 1}})
        EXPECT_EQ(parameter_map_source_midi_isequal(nullptr, gensym(r.a), gensym(r.b)), r.equal) << r.a << " " << r.b;
}

TEST_F(NamesTest, key_names_read_with_modifiers_and_special_keys)
{
    struct row {
        const char *srcname;
        const char *readable;
    };
    // The modifier number is a sum: Cmd 1, Shift 2, Ctrl 4, Alt 8, so 3 reads Cmd+Shift. Negative
    // codes are special keys, others go through the layout. 65.code.key has no modifier part and
    // its number is read as a character, hence A. Code -1 has no name and returns as it came.
    for (const row &r : {row{"3.modifiers.-2.code.key", "Cmd+Shift+<space>"},
                         row{"0.modifiers.-7.code.key", "<backspace>"}, row{"97.char.key", "a"},
                         row{"13.char.key", "<return>"}, row{"0.modifiers.0.code.key", "a"},
                         row{"8.modifiers.1.code.key", "Alt+s"}, row{"4.modifiers.-54.code.key", "Ctrl+<numpad_prevtrack>"},
                         row{"0.modifiers.-17.code.key", "<fn1>"}, row{"0.modifiers.-52.code.key", "<numpad_stop>"},
                         row{"65.code.key", "A"}, row{"0.modifiers.-1.code.key", "0.modifiers.-1.code.key"},
                         row{"garbage", "garbage"}}) {
        t_symbol *s = parameter_map_readablesrcname_fromsrcname(gensym("key"), gensym(r.srcname));
        EXPECT_EQ(text(s), r.readable) << r.srcname;
    }
}

TEST_F(NamesTest, typed_key_names_give_code_or_character_names)
{
    struct row {
        const char *typed;
        const char *srcname;
    };
    // A lone character gives its code point, so the UTF-8 bytes c3 a4 give 228, while a character
    // with modifiers gives a layout key: Ctrl+Alt+S is 4 + 8 = 12 with code 1. Spaces and case in
    // the description do not matter, and a final + is the key itself. An unknown modifier such as
    // super makes the text no description, which leaves s, 115.
    for (const row &r : {row{"<space>", "0.modifiers.-2.code.key"}, row{"<backspace>", "0.modifiers.-7.code.key"},
                         row{"<numpad_nextrack>", "0.modifiers.-53.code.key"}, row{"<enter>", "10.char.key"},
                         row{"a", "97.char.key"}, row{"\xc3\xa4", "228.char.key"},
                         // Key descriptions: the layout's key of the character with the modifiers.
                         row{"shift + a", "2.modifiers.0.code.key"}, row{"Ctrl+Alt+S", "12.modifiers.1.code.key"},
                         row{"command + shift + +", "3.modifiers.69.code.key"},
                         // No key of the layout gives it.
                         row{"shift + \xc3\xa9", "0.char.key"},
                         // Not a description: the first character.
                         row{"super + a", "115.char.key"}, row{"banana", "98.char.key"},
                         // A character beyond the basic plane keeps its code point.
                         row{"\xf0\x9f\x98\x80", "128512.char.key"}})
        EXPECT_EQ(text(parameter_map_source_key_setreadablename(nullptr, gensym(r.typed))), r.srcname) << r.typed;
    EXPECT_EQ(parameter_map_source_key_setreadablename(nullptr, gensym("")), nullptr);
    // 0xffff reports a name that was not found. A plain letter is not found by the second lookup
    // either; setreadablename is what turns letters into characters.
    EXPECT_EQ(parameter_map_source_keycode_fromreadablesym(gensym("<nope>")), 0xffff);
    EXPECT_EQ(parameter_map_source_key_fromreadablesym(gensym("x")), 0xffff);
}

TEST_F(NamesTest, an_overlong_name_from_a_file_is_read_within_bounds)
{
    std::string word(5000, 'w');
    // 10003 characters in three parts. The whole name must return unshortened, as other unreadable
    // names do.
    std::string name = "1." + word + "." + word;
    EXPECT_EQ(text(parameter_map_source_key_getreadablename(nullptr, gensym(name.c_str()))), name);
    // Five parts, as in a valid key name, with the long word where code belongs, so the text gets
    // as far as the reading of a full name.
    std::string five = "1.modifiers.2." + word + ".key";
    EXPECT_EQ(text(parameter_map_source_key_getreadablename(nullptr, gensym(five.c_str()))), five);
}

}
