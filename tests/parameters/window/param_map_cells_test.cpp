// The Mappings window's cells: texts and values of a record by column,
// which cells take edits, and what an edit asks of the mapping store.
#include "parameters/window/param_map_cells.h"

#include "support/mapping_fixture.h"
#include "zov/atom.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zov_test;
namespace cells = param_map_cells;

// Feeds one hand-made mapping record through the cell functions and checks the answers column by
// column. Text and value are separate readings of a field: text may be a label or a rounded
// number, while the value keeps the stored number and its type. The record's flags decide which
// cells can be edited, and an edit is refused on the same grounds. An accepted edit leaves the
// record alone and reports its kind, which tells the caller whether to use the changed copy, the
// name or the on/off state.
t_parameter_mapinfo record(int32_t flags = 0)
{
    t_parameter_mapinfo r{};
    r.srctype = gensym("midi");
    r.srcname = gensym("7.ctrl.0.chan.midi");
    r.dstname = gensym("vol");
    r.min = 0.25;
    r.zez = 1;
    r.scale = 2;
    r.steps = 4;
    r.flags = flags;
    r.active = 1;
    r.relative = 2;
    r.trigger = 1;
    // 9 matches no pickup label, so this one field shows how a stored number without a label is
    // treated.
    r.pickup = 9;
    return r;
}

// The tests use no member of mapping_patcher directly; it is a base for the environment it sets
// up.
struct CellsTest : ::testing::Test, mapping_patcher {};

TEST_F(CellsTest, cells_show_the_record_by_column)
{
    const t_parameter_mapinfo r = record(PARAMETER_MAP_FLAG_RELATIVE);
    struct row {
        const char *column;
        const char *text;
    };
    // Range and exponent read with three decimals and steps as a whole number. relative and
    // trigger read as the label of their stored number, and pickup, with no label for 9, reads
    // INVALID.
    for (const row &k : {row{"active", "1"}, row{"type", "midi"}, row{"parameter", "vol"}, row{"min", "0.250"},
                         row{"zez", "1.000"}, row{"exponent", "2.000"}, row{"steps", "4"},
                         row{"relative", "Arturia REL 1"}, row{"trigger", "Momentary Switch"},
                         row{"pickup", "INVALID"}, row{"nothing", "INVALID"}})
        EXPECT_EQ(cells::cell_text(&r, k.column), k.text) << k.column;
    // The source text is made from the stored name, so this asks only that there is one, not how
    // it is worded.
    EXPECT_NE(cells::cell_text(&r, "source"), "INVALID");
    t_parameter_mapinfo unknown = r;
    // A source type outside the known ones is INVALID in the type column, even though the record
    // holds a valid symbol.
    unknown.srctype = gensym("osc");
    EXPECT_EQ(cells::cell_text(&unknown, "type"), "INVALID");
}

TEST_F(CellsTest, values_are_typed_by_column)
{
    const t_parameter_mapinfo r = record();
    struct row {
        const char *column;
        long type;
        double number;
    };
    // pickup gives its raw 9 here although its text is INVALID. Reading each atom as a float
    // converts the whole numbers, so one comparison serves both types.
    for (const row &k : {row{"active", ATOM_LONG, 1}, row{"min", ATOM_FLOAT, 0.25}, row{"exponent", ATOM_FLOAT, 2},
                         row{"steps", ATOM_LONG, 4}, row{"trigger", ATOM_LONG, 1}, row{"pickup", ATOM_LONG, 9}}) {
        t_atom a = cells::cell_value(&r, k.column);
        EXPECT_EQ(atom_gettype(&a), k.type) << k.column;
        EXPECT_DOUBLE_EQ(atom_getfloat(&a), k.number) << k.column;
    }
    t_atom p = cells::cell_value(&r, "parameter");
    EXPECT_EQ(atom_getsym(&p), gensym("vol"));
    t_atom none = cells::cell_value(&r, "nothing");
    EXPECT_EQ(atom_getsym(&none), gensym("INVALID"));
}

TEST_F(CellsTest, capabilities_decide_editable_and_disabled_cells)
{
    struct row {
        int32_t flags;
        const char *column;
        bool editable;
        bool disabled;
    };
    // type is neither editable nor disabled: it is fixed for every record, while disabled means
    // that this record lacks the ability. The switch flag takes away exponent and steps but leaves
    // trigger; relative needs its own flag.
    for (const row &k : {row{0, "type", false, false}, row{0, "min", true, false}, row{0, "exponent", true, false},
                         row{0, "steps", true, false}, row{0, "relative", false, true},
                         row{PARAMETER_MAP_FLAG_SWITCH, "exponent", false, true},
                         row{PARAMETER_MAP_FLAG_SWITCH, "steps", false, true},
                         row{PARAMETER_MAP_FLAG_SWITCH, "trigger", true, false},
                         row{PARAMETER_MAP_FLAG_RELATIVE, "relative", true, false}}) {
        const t_parameter_mapinfo r = record(k.flags);
        EXPECT_EQ(cells::editable(&r, k.column), k.editable) << k.flags << " " << k.column;
        EXPECT_EQ(cells::disabled(&r, k.column), k.disabled) << k.flags << " " << k.column;
    }
}

TEST_F(CellsTest, edits_make_a_copy_or_name_what_changes)
{
    const t_parameter_mapinfo r = record();
    t_atom f, l, s;
    atom_setfloat(&f, 0.5);
    atom_setlong(&l, 3);
    atom_setsym(&s, gensym("pan"));
    struct row {
        const char *column;
        const t_atom *value;
        cells::edit_kind kind;
    };
    // The record has no flags, so an edit of relative is refused just like one of type. active,
    // source and parameter have kinds of their own and are not plain updates of the copy.
    for (const row &k : {row{"type", &s, cells::edit_kind::none}, row{"relative", &l, cells::edit_kind::none},
                         row{"min", &f, cells::edit_kind::update}, row{"zez", &f, cells::edit_kind::update},
                         row{"exponent", &f, cells::edit_kind::update}, row{"steps", &l, cells::edit_kind::update},
                         row{"trigger", &l, cells::edit_kind::update}, row{"pickup", &l, cells::edit_kind::update},
                         row{"active", &l, cells::edit_kind::active}, row{"source", &s, cells::edit_kind::source},
                         row{"parameter", &s, cells::edit_kind::target}}) {
        t_parameter_mapinfo copy{};
        t_symbol *name = nullptr;
        long on = 0;
        EXPECT_EQ(cells::edited(&r, k.column, 1, const_cast<t_atom *>(k.value), &copy, &name, &on), k.kind)
            << k.column;
    }
    // An update reports through the copy alone, so null is passed for the name and the on/off
    // result. The copy starts from the record: zez and dstname must come through unchanged.
    t_parameter_mapinfo copy{};
    ASSERT_EQ(cells::edited(&r, "min", 1, &f, &copy, nullptr, nullptr), cells::edit_kind::update);
    EXPECT_DOUBLE_EQ(copy.min, 0.5);
    EXPECT_DOUBLE_EQ(copy.zez, r.zez);
    EXPECT_EQ(copy.dstname, r.dstname);
    ASSERT_EQ(cells::edited(&r, "steps", 1, &l, &copy, nullptr, nullptr), cells::edit_kind::update);
    EXPECT_EQ(copy.steps, 3);
    // A number typed as a key name is that name.
    t_symbol *name = nullptr;
    ASSERT_EQ(cells::edited(&r, "source", 1, &l, &copy, &name, nullptr), cells::edit_kind::source);
    EXPECT_EQ(name, gensym("3"));
    // An edit without atoms changes nothing, and the null atom pointer is not read.
    EXPECT_EQ(cells::edited(&r, "min", 0, nullptr, &copy, nullptr, nullptr), cells::edit_kind::none);
}

}
