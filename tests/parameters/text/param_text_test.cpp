/*
 * Checks the conversions between a parameter's numeric value and its text, in both directions and
 * across unit styles, ranges and parameter types. The fixture makes a patcher with one owner box
 * and keeps the parameter record found for it. A table row is written onto that one record by
 * apply(), so each row must overwrite what the row before it left. Results are read through the
 * owner object's calls and, for display and edit texts, also straight from the record. The last
 * test needs no patcher and calls the note name helpers directly.
 */
#include "parameters/text/param_text.h"

#include "parameters/record/param_object.h"
#include "parameters/text/param_utils.h"
#include "support/console_capture.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// An initialiser may stop after hi, since units has a default. apply() still writes units for such
// rows, which replaces a custom text set by an earlier row.
struct settings {
    long type;
    long style;
    double lo, hi;
    const char *units = "";
};

const settings kTime{PARAM_TYPE_FLOAT, 2, 0, 100000};
const settings kFreq{PARAM_TYPE_FLOAT, 3, 0, 20000};
const settings kLoud{PARAM_TYPE_FLOAT, 4, -200, 20};
const settings kPercentInt{PARAM_TYPE_INT, 5, 0, 100};
const settings kPan{PARAM_TYPE_FLOAT, 6, -50, 50};
const settings kSemi{PARAM_TYPE_FLOAT, 7, -12, 12};
const settings kNote{PARAM_TYPE_INT, 8, 0, 127};
const settings kEnum{PARAM_TYPE_ENUM, 10, 0, 1};
const settings kFloatNative{PARAM_TYPE_FLOAT, 10, 0, 127};
const settings kIntNative{PARAM_TYPE_INT, 10, 0, 127};

struct TextTest : ::testing::Test {
    void SetUp() override
    {
        owner = param_owner(p.patcher());
        r = param_record(owner);
        ASSERT_NE(r, nullptr);
    }

    // For the enum type lo and hi are ignored: the two items define the values, Sine at index 0
    // and Saw at index 1, so kEnum with value 1 reads "Saw".
    void apply(const settings &s)
    {
        object_attr_setlong(r, sym("parameter_type"), s.type);
        if (s.type == PARAM_TYPE_ENUM) {
            t_atom items[2];
            atom_setsym(&items[0], sym("Sine"));
            atom_setsym(&items[1], sym("Saw"));
            object_attr_setvalueof(r, sym("parameter_enum"), 2, items);
        } else {
            object_attr_setfloat(r, sym("parameter_mmin"), s.lo);
            object_attr_setfloat(r, sym("parameter_mmax"), s.hi);
        }
        object_attr_setlong(r, sym("parameter_unitstyle"), s.style);
        object_attr_setsym(r, sym("parameter_units"), sym(s.units));
    }

    std::string display(double v)
    {
        // Starts as null so that a call which sets nothing gives "<null>", which a test can tell
        // apart from an empty text. The text received belongs to the caller and is freed once it
        // is copied.
        char *text = nullptr;
        EXPECT_EQ(object_parameter_string_get(&owner->ob, &text, v), ERR_NONE);
        std::string out = text ? text : "<null>";
        sysmem_freeptr(text);
        return out;
    }

    patcher_fixture p;
    param_test_box *owner = nullptr;
    t_param_object *r = nullptr;
};

TEST_F(TextTest, values_show_with_the_units_of_their_style)
{
    struct row {
        settings s;
        double value;
        const char *display;
        const char *edit;
    };
    // Time loses decimals as it grows: 5 shows two, 50 one, 500 none. The unit is chosen before
    // rounding, so 999.6 reads "1000 ms" and not "1.00 s". Loudness turns to -inf at -70 itself,
    // while -69.6 still rounds to "-70 dB". The semitone sign also comes from the unrounded value,
    // hence "+0 st" for 0.3. An integer percentage is cut (49.9 gives 49), but a native integer is
    // rounded (1.5 gives 2).
    const row rows[] = {
        {kTime, 5, "5.00 ms", "5.00"},
        {kTime, 50, "50.0 ms", "50.0"},
        {kTime, 500, "500 ms", "500"},
        {kTime, 999.6, "1000 ms", "1000"},
        {kTime, 5000, "5.00 s", "5000"},
        {kTime, 50000, "50.0 s", "50000"},
        {kFreq, 1250, "1.25 kHz", "1250"},
        {kLoud, -6, "-6.0 dB", "-6.0"},
        {kLoud, -12, "-12 dB", "-12"},
        {kLoud, -69.6, "-70 dB", "-70"},
        {kLoud, -70, "-inf dB", "-140"},
        {kLoud, -80, "-inf dB", "-140"},
        {kPercentInt, 49.9, "49 %", "49"},
        {kPan, -0.4, "C", "0"},
        {kPan, -12.3, "12L", "-12"},
        {kPan, 7.5, "8R", "8"},
        {kSemi, -2.5, "-3 st", "-3"},
        {kSemi, 0, "0 st", "0"},
        {kSemi, 0.3, "+0 st", "0"},
        {kSemi, 2.4, "+2 st", "2"},
        {kNote, 60, "C3", "60"},
        {kNote, 61, "C#3", "61"},
        {kNote, 0, "C-2", "0"},
        {kNote, 127, "G8", "127"},
        {kEnum, 1, "Saw", "1"},
        {kFloatNative, 1.5, "1.50", "1.50"},
        {kIntNative, 1.5, "2", "2"},
        // clamped to the range first
        {kTime, -5, "0.00 ms", "0.00"},
        // custom units: appended without conversions, else formatted
        {{PARAM_TYPE_FLOAT, 9, 0, 1000, "Hz"}, 440, "440.00 Hz", "440.00"},
        {{PARAM_TYPE_FLOAT, 9, 0, 1000, "%.1f Hz"}, 440, "440.0 Hz", "440.00"},
        {{PARAM_TYPE_INT, 9, 0, 1000, "%d steps"}, 7.6, "8 steps", "8"},
        {{PARAM_TYPE_FLOAT, 9, 0, 1000, "[%s]"}, 2, "[2.00]", "2.00"},
        {{PARAM_TYPE_ENUM, 9, 0, 1, "<%s>"}, 0, "<Sine>", "0"},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(std::string(c.display) + " style " + std::to_string(c.s.style));
        apply(c.s);
        EXPECT_EQ(display(c.value), c.display);
        EXPECT_STREQ(param_object_parameter_string_get(r, nullptr, c.value), c.display);
        // The edit text carries no unit and stays in the base unit, so 5000 displays as "5.00 s"
        // but is edited as "5000".
        EXPECT_STREQ(param_object_parameter_editstring_get(r, c.value), c.edit);
    }
}

TEST_F(TextTest, typed_text_becomes_a_value)
{
    struct row {
        settings s;
        const char *text;
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Results are not clamped to the range: "-inf" passes the loudness minimum of -200, and an
    // unknown enum item gives -1. Enum items match by case ("saw" fails), whereas units, pan sides
    // and note names do not need it. An integer type cuts "3.7" to 3 and turns "-inf" into the
    // lowest 32-bit integer.
    const row rows[] = {
        {kTime, "2.5 s", 2500},
        {kTime, "10 ms", 10},
        {kTime, "10", 10},
        {kFreq, "3 khz", 3000},
        {kFreq, "440hz", 440},
        {kPan, "30L", -30},
        {kPan, "20r", 20},
        {kPan, "C", 0},
        {kLoud, "-6 dB", -6},
        {kLoud, "-inf", -inf},
        {kNote, "c#3", 61},
        {kNote, "A-1", 21},
        {kNote, "C3", 60},
        {kNote, "60", 60},
        {kEnum, "Saw", 1},
        {kEnum, "saw", -1},
        {kFloatNative, "2.5", 2.5},
        {kIntNative, "3.7", 3},
        {kIntNative, "-inf", -2147483648.0},
        {kSemi, "junk", 0},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.text);
        apply(c.s);
        // No row expects 99, so a call that reports success without writing a value fails the
        // comparison.
        double v = 99;
        EXPECT_EQ(object_parameter_stringtovalue(&owner->ob, &v, c.text), ERR_NONE);
        EXPECT_EQ(v, c.value);
    }
}

TEST_F(TextTest, an_edited_text_is_clamped_curved_and_rounded)
{
    struct row {
        long type;
        double exponent;
        const char *text;
        double linear;
    };
    // Unlike the plain text conversion, this one clamps (500 becomes 127) and rounds integers (3.6
    // becomes 4). With exponent 2 the curve is undone: 64 of 127 lies at 127 * sqrt(64 / 127),
    // about 90.2 on the linear scale.
    const row rows[] = {
        {PARAM_TYPE_FLOAT, 1, "12.5", 12.5},
        {PARAM_TYPE_FLOAT, 1, "500", 127},
        {PARAM_TYPE_FLOAT, 1, "no number", 0},
        {PARAM_TYPE_INT, 1, "3.6", 4},
        {PARAM_TYPE_FLOAT, 2, "64", 127 * std::sqrt(64.0 / 127)},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.text);
        object_attr_setlong(r, sym("parameter_type"), c.type);
        object_attr_setfloat(r, sym("parameter_mmin"), 0);
        object_attr_setfloat(r, sym("parameter_mmax"), 127);
        object_attr_setfloat(r, sym("parameter_exponent"), c.exponent);
        EXPECT_DOUBLE_EQ(param_object_parameter_value_get_editstring(r, c.text), c.linear);
    }
}

TEST_F(TextTest, blobs_have_no_native_text)
{
    object_attr_setlong(r, sym("parameter_type"), PARAM_TYPE_BLOB);
    console_capture console;
    EXPECT_EQ(display(1), "");
    EXPECT_EQ(console.texts(), std::vector<std::string>{"error in native unit style resolution"});
    double v = 0;
    EXPECT_EQ(object_parameter_stringtovalue(&owner->ob, &v, "5"), ERR_NONE);
    EXPECT_EQ(v, 5);
    // The conversion from text logged a second message, although it succeeded and read "5" as a
    // plain number.
    EXPECT_EQ(console.size(), 2u);
}

TEST_F(TextTest, texts_answer_minus_one_with_the_mode_off)
{
    object_attr_setlong(&owner->ob, sym("parameter_enable"), 0);
    char *text = nullptr;
    // Neither call may touch its output when it fails: text stays null and v stays 7.
    double v = 7;
    EXPECT_EQ(object_parameter_string_get(&owner->ob, &text, 1), ERR_FAILED);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(object_parameter_stringtovalue(&owner->ob, &v, "1"), ERR_FAILED);
    EXPECT_EQ(v, 7);
}

TEST(ParamUtilsTest, note_names_both_ways)
{
    struct row {
        long note;
        const char *name;
    };
    // A number is twelve times the octave plus two, plus the semitone: C#3 is (3 + 2) * 12 + 1 =
    // 61, and G8 is (8 + 2) * 12 + 7 = 127.
    for (const row &c : {row{60, "C3"}, row{61, "C#3"}, row{0, "C-2"}, row{11, "B-2"}, row{12, "C-1"},
                         row{23, "B-1"}, row{24, "C0"}, row{127, "G8"}}) {
        char buffer[16];
        param_utils_parameter_num2note(c.note, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.name);
        EXPECT_EQ(param_utils_parameter_note2num(c.name), c.note) << c.name;
    }
    char buffer[16];
    // Numbers below 0 and above 127 give a sign in place of a name.
    param_utils_parameter_cnote2str(-1, buffer, sizeof buffer, 0);
    EXPECT_STREQ(buffer, "-");
    param_utils_parameter_cnote2str(128, buffer, sizeof buffer, 0);
    EXPECT_STREQ(buffer, "+");
    // By the numbering above 48 is C2; the last argument of 1 raises the octave shown by one.
    param_utils_parameter_cnote2str(48, buffer, sizeof buffer, 1);
    EXPECT_STREQ(buffer, "C3");
    EXPECT_EQ(param_utils_parameter_note2num("H3"), -1);
}

}
