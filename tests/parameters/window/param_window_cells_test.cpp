// The Parameters window's cells: what an edit passes on, the texts, values
// and menus a record gives, which cells are shown, the order comparison and
// the name filter.
#include "parameters/window/param_window_cells.h"

#include "parameters/record/param_object.h"
#include "support/atom_builders.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Checks the functions behind the parameter grid on live records, without opening a window. Edits
// go one way, from a column's short name and the typed atoms to the atoms passed on; display goes
// the other way, from a record and an attribute name to text, a value or a menu. The fixture makes
// three named records in one patcher, and tests change their type or attributes before asking
// again, since the type decides which cells are shown and which menu items are enabled.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Writes atoms as one comparable string, with a letter for the type so that a whole 0 and a float
// 0 differ. Floats are cut to four characters: 3 becomes "3.000000" and then "3.00", which gives
// two decimals only for numbers with a single digit before the point.
std::string text_of(const std::vector<t_atom> &atoms)
{
    std::string out;
    for (const t_atom &a : atoms) {
        if (!out.empty())
            out += " ";
        if (atom_gettype(&a) == ATOM_SYMBOL)
            out += std::string("s:") + atom_getsym(&a)->s_name;
        else if (atom_gettype(&a) == ATOM_FLOAT)
            out += "f:" + std::to_string(atom_getfloat(&a)).substr(0, 4);
        else
            out += "l:" + std::to_string(atom_getlong(&a));
    }
    return out;
}

struct cells_test : ::testing::Test {
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            // The owner box comes first because the record is obtained from it. Both vectors hold
            // plain pointers, and nothing in the fixture frees them.
            owners.push_back(param_owner(p.patcher()));
            records.push_back(param_record(owners.back()));
            ASSERT_NE(records.back(), nullptr);
        }
        // The second record has "Pan" in its long name and "pan" in its short one, which lets the
        // filter test tell which of the two names matched.
        name(0, "gain", "gn");
        name(1, "Pan Left", "pan");
        name(2, "cutoff", "cut");
    }
    void name(int i, const char *longname, const char *shortname)
    {
        object_attr_setsym(records[static_cast<size_t>(i)], sym("parameter_longname"), sym(longname));
        object_attr_setsym(records[static_cast<size_t>(i)], sym("parameter_shortname"), sym(shortname));
    }
    // Gives the long names in the order of the records, so a comparison checks order as well as
    // content.
    std::vector<std::string> names(const std::vector<t_param_object *> &rs)
    {
        std::vector<std::string> out;
        for (t_param_object *r : rs)
            out.push_back(r->parameter_longname->s_name);
        return out;
    }
    patcher_fixture p;
    std::vector<param_test_box *> owners;
    std::vector<t_param_object *> records;
};

TEST_F(cells_test, an_edit_passes_what_the_value_table_says)
{
    // Whole-number columns cut 2.7 to 2 and turn a symbol into 0. Menu columns turn a label into
    // its number, and a number given in place of a label does not count as one. An unknown label
    // falls back to 0, except in unitstyle, where it becomes 10, the number of "Native (Type)".
    // longname and range pass their atoms through unchanged; tool and unknown columns pass
    // nothing.
    const struct {
        const char *column;
        std::vector<t_atom> in;
        const char *out;
    } cases[] = {
        {"order", {L(4)}, "l:4"},
        {"order", {F(2.7)}, "l:2"},
        {"order", {}, "l:0"},
        {"steps", {S("x")}, "l:0"},
        {"defer", {L(1)}, "l:1"},
        {"exponent", {L(3)}, "f:3.00"},
        {"speedlim", {}, "f:0.00"},
        {"dovaval", {F(0.5)}, "f:0.50"},
        {"units", {S("Hz")}, "s:Hz"},
        {"units", {}, "s:"},
        {"units", {L(3)}, "s:"},
        {"type", {S("Enum")}, "l:2"},
        {"type", {S("File")}, "l:4"},
        {"type", {S("Other")}, "l:0"},
        {"type", {}, "l:0"},
        {"modmode", {S("Absolute")}, "l:4"},
        {"modmode", {S("Whatever")}, "l:0"},
        {"invisible", {S("Hidden")}, "l:2"},
        {"invisible", {L(1)}, "l:0"},
        {"unitstyle", {S("Int")}, "l:0"},
        {"unitstyle", {S("Custom")}, "l:9"},
        {"unitstyle", {S("Native (Type)")}, "l:10"},
        {"unitstyle", {S("nonsense")}, "l:10"},
        {"unitstyle", {}, "l:10"},
        {"longname", {S("gain"), S("left")}, "s:gain s:left"},
        {"range", {L(0), L(10)}, "l:0 l:10"},
        {"longname", {}, ""},
        {"tool", {L(0)}, ""},
        {"nosuchcolumn", {L(1)}, ""},
    };
    for (const auto &c : cases) {
        // Copied because the case is const and the function takes a pointer to changeable atoms.
        // An empty list goes in with a count of 0.
        std::vector<t_atom> in = c.in;
        EXPECT_EQ(text_of(param_window::edit_atoms(c.column, static_cast<long>(in.size()), in.data())), c.out)
            << c.column;
    }
}

TEST_F(cells_test, the_columns_are_in_creation_order_with_their_messages)
{
    const auto &cols = param_window::columns();
    // These counts are tied to the column table: adding a column, or changing which are enabled,
    // has to be matched here. 5 of the 23 are not enabled.
    ASSERT_EQ(cols.size(), 23u);
    EXPECT_STREQ(cols.front().shortname, "tool");
    EXPECT_STREQ(cols.back().name, "parameter_zovval");
    EXPECT_FALSE(cols.back().draggable);
    // column_named looks up by the full attribute name, column_by_short by the short one that
    // edits use. The short lookup answers null for a name it does not know.
    EXPECT_STREQ(param_window::column_named("parameter_longname")->header, "Name");
    EXPECT_FALSE(param_window::column_named("parameter_longname")->hideable);
    EXPECT_EQ(param_window::column_by_short("nothing"), nullptr);
    EXPECT_EQ(param_window::enabled_columns().size(), 18u);
}

TEST_F(cells_test, the_filter_keeps_names_holding_the_text_case_sensitively)
{
    // A record is kept when either of its names holds the text. "a" is in gain and Pan Left but in
    // neither cutoff nor cut, and "PAN" matches nothing because case counts. A space is matched
    // like other characters, and a null text keeps every record.
    const struct {
        const char *text;
        std::vector<std::string> kept;
    } cases[] = {
        {"", {"gain", "Pan Left", "cutoff"}},
        {nullptr, {"gain", "Pan Left", "cutoff"}},
        {"a", {"gain", "Pan Left"}},
        {"cut", {"cutoff"}},
        {"pan", {"Pan Left"}}, // by its short name
        {"PAN", {}},
        {"n L", {"Pan Left"}},
        {"zzz", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(names(param_window::filter(records, c.text)), c.kept) << (c.text ? c.text : "<null>");
    EXPECT_TRUE(param_window::filter({}, "a").empty());
}

TEST_F(cells_test, order_compares_by_order_then_long_name)
{
    // Record 1 has the lowest order, and records 0 and 2 share order 2, so that pair can be told
    // apart by name alone.
    object_attr_setlong(records[0], sym("parameter_order"), 2);
    object_attr_setlong(records[1], sym("parameter_order"), 1);
    object_attr_setlong(records[2], sym("parameter_order"), 2);
    EXPECT_LT(param_window::order_compare(records[1], records[0]), 0);
    EXPECT_GT(param_window::order_compare(records[0], records[1]), 0);
    // Equal orders: "cutoff" before "gain".
    EXPECT_LT(param_window::order_compare(records[2], records[0]), 0);
    // A record compared with itself must give 0, as sorting expects of a comparison.
    EXPECT_EQ(param_window::order_compare(records[0], records[0]), 0);
}

TEST_F(cells_test, menu_attributes_show_their_labels)
{
    t_param_object *r = records[0];
    // Only these two are set: 4 reads as "Loudness (dB)" and 1 as "Stored Only". The type,
    // modulation mode and range in the cases are what the record has from its creation.
    object_attr_setlong(r, sym("parameter_unitstyle"), 4);
    object_attr_setlong(r, sym("parameter_invisible"), 1);
    const struct {
        const char *column;
        const char *text;
    } cases[] = {{"parameter_type", "Float"},
                 {"parameter_unitstyle", "Loudness (dB)"},
                 {"parameter_invisible", "Stored Only"},
                 {"parameter_modmode", "Additive"},
                 {"parameter_longname", "gain"},
                 {"parameter_range", "0. 127."}};
    for (const auto &c : cases)
        EXPECT_EQ(param_window::cell_text(r, c.column, false), c.text) << c.column;
    t_atom out[4];
    // The value is the label too, not the number 4. The result is the count of atoms written, 1
    // here although there is room for 4.
    ASSERT_EQ(param_window::cell_value(r, "parameter_unitstyle", 4, out), 1);
    EXPECT_STREQ(atom_getsym(out)->s_name, "Loudness (dB)");
}

TEST_F(cells_test, values_show_two_decimals_or_six)
{
    t_param_object *r = records[0];
    object_attr_setfloat(r, sym("parameter_exponent"), 1.234567);
    // The last argument asks for six decimals in place of two. Zeros at the end are dropped, so
    // 2.5 does not become "2.50".
    EXPECT_EQ(param_window::cell_text(r, "parameter_exponent", false), "1.23");
    EXPECT_EQ(param_window::cell_text(r, "parameter_exponent", true), "1.234567");
    object_attr_setfloat(r, sym("parameter_exponent"), 2.5);
    EXPECT_EQ(param_window::cell_text(r, "parameter_exponent", false), "2.5");
}

TEST_F(cells_test, a_cell_without_value_answers_zero_or_empty)
{
    t_atom out[2];
    // No such attribute on the record: numeric columns answer 0, others "empty".
    object_attr_setlong(records[0], sym("parameter_type"), PARAM_TYPE_BLOB);
    ASSERT_EQ(param_window::cell_value(records[0], "parameter_steps", 2, out), 1);
    EXPECT_EQ(atom_gettype(out), ATOM_LONG);
    EXPECT_EQ(atom_getlong(out), 0);
    ASSERT_EQ(param_window::cell_value(records[0], "parameter_units", 2, out), 1);
    EXPECT_STREQ(atom_getsym(out)->s_name, "empty");
    EXPECT_EQ(param_window::cell_value(nullptr, "parameter_units", 2, out), 1);
    EXPECT_EQ(param_window::cell_value(records[0], "parameter_units", 0, out), 0);
}

TEST_F(cells_test, menus_enable_their_items_by_type)
{
    // One digit per item, 1 for enabled, so the string checks the number of items along with their
    // state.
    auto enabled = [](const std::vector<param_window::menu_item> &items) {
        std::string out;
        for (const auto &i : items)
            out += i.enabled ? '1' : '0';
        return out;
    };
    t_param_object *r = records[0];
    EXPECT_EQ(enabled(param_window::cell_menu(r, "parameter_unitstyle")), "11111111111");
    EXPECT_EQ(enabled(param_window::cell_menu(r, "parameter_modmode")), "11111");
    EXPECT_EQ(enabled(param_window::cell_menu(r, "parameter_invisible")), "111");
    EXPECT_EQ(enabled(param_window::cell_menu(r, "tool")), "1001");
    // For a whole-number parameter just the first and the last modulation mode stay enabled.
    object_attr_setlong(r, sym("parameter_type"), PARAM_TYPE_INT);
    EXPECT_EQ(enabled(param_window::cell_menu(r, "parameter_modmode")), "10001");
    // 0 gives no menu at all. 1 enables the first three types, 2 adds the fourth, and 3 leaves the
    // fourth alone; the menu has five items in each of these.
    const struct {
        long type_enable;
        const char *items;
    } types[] = {{0, ""}, {1, "11100"}, {2, "11110"}, {3, "00010"}};
    for (const auto &t : types) {
        r->parameter_type_enable = static_cast<char>(t.type_enable);
        EXPECT_EQ(enabled(param_window::cell_menu(r, "parameter_type")), t.items) << t.type_enable;
    }
    // A column edited as free text has no menu, which shows as an empty list.
    EXPECT_TRUE(param_window::cell_menu(r, "parameter_longname").empty());
}

TEST_F(cells_test, the_window_shows_the_cells_the_type_allows)
{
    t_param_object *r = records[0];
    // Each type hides a different set: a blob keeps its short name but loses info and range, and a
    // file loses even the short name while its order stays.
    const struct {
        int type;
        const char *attr;
        long shown;
    } cases[] = {
        {PARAM_TYPE_FLOAT, "parameter_longname", 1}, {PARAM_TYPE_FLOAT, "parameter_modmode", 1},
        {PARAM_TYPE_FLOAT, "parameter_units", 1},    {PARAM_TYPE_FLOAT, "parameter_mapping_index", 0},
        {PARAM_TYPE_ENUM, "parameter_modmode", 0},   {PARAM_TYPE_ENUM, "parameter_units", 0},
        {PARAM_TYPE_ENUM, "parameter_info", 1},      {PARAM_TYPE_BLOB, "parameter_info", 0},
        {PARAM_TYPE_BLOB, "parameter_shortname", 1}, {PARAM_TYPE_BLOB, "parameter_range", 0},
        {PARAM_TYPE_FILE, "parameter_shortname", 0}, {PARAM_TYPE_FILE, "parameter_order", 1},
    };
    for (const auto &c : cases) {
        // The type is written to the field directly, not through the attribute as in the tests
        // above.
        r->parameter_type = c.type;
        EXPECT_EQ(param_object_display_enabled(r, sym(c.attr)), c.shown) << c.type << " " << c.attr;
    }
    r->parameter_type = PARAM_TYPE_ENUM;
    // 9 is the number of the "Custom" unit style. It brings back the units cell that the cases
    // above found hidden for an enum.
    r->parameter_unitstyle = 9;
    EXPECT_EQ(param_object_display_enabled(r, sym("parameter_units")), 1);
    r->parameter_type = PARAM_TYPE_FLOAT;
    // With 0 the type cell is hidden, in line with the empty type menu that the same setting
    // gives.
    r->parameter_type_enable = 0;
    EXPECT_EQ(param_object_display_enabled(r, sym("parameter_type")), 0);
    r->parameter_type_enable = 1;
    EXPECT_EQ(param_object_display_enabled(r, sym("parameter_type")), 1);
    // This flag hides even the long name, which the cases above show for a float. It is cleared
    // again so that the null check after it stands by itself.
    r->parameter_bogus = 1;
    EXPECT_EQ(param_object_display_enabled(r, sym("parameter_longname")), 0);
    r->parameter_bogus = 0;
    EXPECT_EQ(param_object_display_enabled(nullptr, sym("parameter_longname")), 0);
}

}
