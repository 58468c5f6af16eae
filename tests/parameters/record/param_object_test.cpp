/*
 * Checks the settings record that belongs to a parameter-enabled box: its defaults, how a change
 * of type reshapes the other settings, and what becomes of it when its owner goes away or leaves
 * parameter mode. Values are mostly set through the attribute calls, so that the setters' clipping
 * runs, and then compared with the record's fields or with what the getters report. The two can
 * differ, because some settings are stored unchanged and adjusted when read. Each test starts from
 * a new patcher with one owner box and its record.
 */
#include "parameters/record/param_object.h"

#include "parameters/record/param_attr_util.h"
#include "support/console_capture.h"
#include "support/host_box.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Reads through the getter, not the field, and joins the atoms with spaces. Numbers are cut after
// one decimal, so 0.5 gives "0.5" and not "0.500000".
std::string attr_text(t_param_object *r, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(r, sym(name), &ac, &av);
    std::string out;
    for (long i = 0; i < ac; ++i) {
        if (i)
            out += " ";
        if (atom_gettype(av + i) == ATOM_SYMBOL)
            out += atom_getsym(av + i)->s_name;
        else
            out += std::to_string(atom_getfloat(av + i)).substr(0, std::to_string(atom_getfloat(av + i)).find('.') + 2);
    }
    // The getter allocated the atoms because av was null on entry, so they are released here.
    sysmem_freeptr(av);
    return out;
}

// Goes through the attribute setter, so clipping and the follow-up work of a type switch take
// place. A direct write to the field would skip both.
void set_long(t_param_object *r, const char *name, t_atom_long v)
{
    object_attr_setlong(r, sym(name), v);
}

void set_sym(t_param_object *r, const char *name, const char *v)
{
    object_attr_setsym(r, sym(name), sym(v));
}

// Owner, box and record are borrowed pointers that the fixture does not free itself.
struct record_test : ::testing::Test {
    void SetUp() override
    {
        owner = param_owner(p.patcher(), &box);
        r = param_record(owner);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use r
        // without a check.
        ASSERT_NE(r, nullptr);
    }
    patcher_fixture p;
    t_jbox *box = nullptr;
    param_test_box *owner = nullptr;
    t_param_object *r = nullptr;
};

TEST_F(record_test, a_new_record_is_a_float_0_to_127_in_additive_mode)
{
    // No attribute has been set yet, so these are the values a record is born with.
    EXPECT_EQ(r->parameter_type, PARAM_TYPE_FLOAT);
    EXPECT_EQ(r->parameter_mmin, 0);
    EXPECT_EQ(r->parameter_mmax, 127);
    EXPECT_EQ(r->parameter_unitstyle, 10);
    EXPECT_EQ(r->parameter_exponent, 1);
    EXPECT_EQ(r->parameter_steps, 0);
    EXPECT_EQ(r->parameter_speedlim, 1);
    EXPECT_EQ(r->parameter_modmode, PARAM_MOD_ADDITIVE);
    EXPECT_EQ(r->parameter_invisible, PARAM_VISIBILITY_AUTOMATED);
    EXPECT_STREQ(r->parameter_button_mode->s_name, "Toggle");
    EXPECT_EQ(r->parameter_index, -1);
    EXPECT_TRUE(r->loaded);
    EXPECT_EQ(r->owner, &owner->ob);
    // Its long name is its box's scripting name, made from the class name.
    EXPECT_STREQ(r->parameter_longname->s_name, jbox_get_varname(&box->b_ob)->s_name);
}

TEST_F(record_test, made_in_a_box_load_without_saved_attributes_has_no_modulation)
{
    struct row {
        const char *name;
        bool saved_attributes;
        long mode;
    };
    // The saved attributes dictionary is empty in the second row, so its mere presence decides
    // between the two modes.
    const row rows[] = {{"without", false, PARAM_MOD_NONE}, {"with", true, PARAM_MOD_ADDITIVE}};
    for (const row &w : rows) {
        SCOPED_TRACE(w.name);
        t_dictionary *d = dictionary_new();
        if (w.saved_attributes)
            dictionary_appenddictionary(d, sym("saved_object_attributes"),
                                        reinterpret_cast<t_object *>(dictionary_new()));
        // The symbol "#D" carries the box dictionary while an object is being loaded, so it has to
        // be bound before the lookup makes the record.
        sym("#D")->s_thing = reinterpret_cast<t_object *>(d);
        t_param_object *made =
            reinterpret_cast<t_param_object *>(object_parameter_lookup(sched_test_object_new(), 1));
        // The binding is global. It is undone before the assertion, which could leave the function
        // early and let later objects see a stale dictionary.
        sym("#D")->s_thing = nullptr;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->parameter_modmode, w.mode);
        // The owner is read out first, since the record that points to it is freed before it.
        t_object *o = made->owner;
        object_free(made);
        object_free(o);
        object_free(d);
    }
}

TEST_F(record_test, the_type_switch_takes_the_range_and_modes_to_the_new_type)
{
    // Enum without values gets 0 and 1 and a linear range 0..1.
    set_long(r, "parameter_type", PARAM_TYPE_ENUM);
    EXPECT_EQ(r->parameter_type, PARAM_TYPE_ENUM);
    // The values appear as text although none were set, and the linear range spans their indices 0
    // to 1.
    EXPECT_EQ(attr_text(r, "parameter_enum"), "0 1");
    EXPECT_EQ(r->parameter_lmin, 0);
    EXPECT_EQ(r->parameter_lmax, 1);
    EXPECT_EQ(r->parameter_modmode, PARAM_MOD_ADDITIVE); // stored; read as None
    EXPECT_EQ(object_attr_getlong(r, sym("parameter_modmode")), PARAM_MOD_NONE);

    struct row {
        long mode;
        long expected;
    };
    // Int offers the absolute mode but not the bipolar one, so bipolar moves to absolute. None
    // exists for both types and stays.
    for (const row &w : {row{PARAM_MOD_BIPOLAR, PARAM_MOD_ABSOLUTE}, row{PARAM_MOD_NONE, PARAM_MOD_NONE}}) {
        SCOPED_TRACE(w.mode);
        // Each row returns to float first, so that the mode is set under a type that offers it and
        // the switch to int is what changes it.
        set_long(r, "parameter_type", PARAM_TYPE_FLOAT);
        set_long(r, "parameter_modmode", w.mode);
        set_long(r, "parameter_type", PARAM_TYPE_INT);
        EXPECT_EQ(r->parameter_modmode, w.expected);
    }
    // 9 is beyond the known types and ends up as the file type instead of being refused.
    set_long(r, "parameter_type", 9);
    EXPECT_EQ(r->parameter_type, PARAM_TYPE_FILE);
}

// Gives one digit per item of the attribute's list, 1 for enabled, as in "1 0 0 0 1". If the query
// fails the result has no digits and matches no row.
std::string enabled_items(t_object *o, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::string out;
    if (object_attr_getenumenabled(o, sym(name), &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i)
            out += (i ? " " : "") + std::to_string(atom_getlong(av + i));
    sysmem_freeptr(av);
    return out;
}

TEST_F(record_test, the_type_switch_sets_what_the_owner_offers_for_the_type)
{
    // The owner's "valueof" attribute has attributes of its own, which describe the parameter
    // settings. The type switch must update those as well as the underscore versions on the owner
    // itself.
    t_object *va = object_attr_get(&owner->ob, sym("valueof"));
    ASSERT_NE(va, nullptr);
    struct row {
        long type;
        const char *modes, *visibility, *units;
        long range_disabled, modmode_disabled, icons_disabled;
    };
    // Blob disables the most and float comes right after it, so the last row also shows that a
    // switch turns items on again and does not just turn them off.
    for (const row &w : {row{PARAM_TYPE_ENUM, "1 0 0 0 0", "1 1 1", "0 0 0 0 0 0 0 0 0 1 1", 0, 1, 0},
                         row{PARAM_TYPE_INT, "1 0 0 0 1", "1 1 1", "1 1 1 1 1 1 1 1 1 1 1", 0, 0, 1},
                         row{PARAM_TYPE_BLOB, "0 0 0 0 0", "0 1 1", "0 0 0 0 0 0 0 0 0 0 1", 1, 1, 1},
                         row{PARAM_TYPE_FLOAT, "1 1 1 1 1", "1 1 1", "1 1 1 1 1 1 1 1 1 1 1", 0, 0, 1}}) {
        SCOPED_TRACE(w.type);
        set_long(r, "parameter_type", w.type);
        EXPECT_EQ(enabled_items(va, "parameter_modmode"), w.modes);
        EXPECT_EQ(enabled_items(va, "parameter_invisible"), w.visibility);
        EXPECT_EQ(enabled_items(va, "parameter_unitstyle"), w.units);
        EXPECT_EQ(enabled_items(&owner->ob, "_parameter_unitstyle"), w.units);
        EXPECT_EQ(object_attr_getdisabled(va, sym("parameter_range")), w.range_disabled);
        EXPECT_EQ(object_attr_getdisabled(&owner->ob, sym("_parameter_range")), w.range_disabled);
        EXPECT_EQ(object_attr_getdisabled(va, sym("parameter_modmode")), w.modmode_disabled);
        EXPECT_EQ(object_attr_getdisabled(va, sym("parameter_enum_icons")), w.icons_disabled);
    }
}

TEST_F(record_test, settings_are_clipped_by_type_and_mode)
{
    set_long(r, "parameter_type", PARAM_TYPE_BLOB);
    set_long(r, "parameter_invisible", 0);
    // A blob does not offer the first visibility item, so asking for 0 reads back as stored.
    EXPECT_EQ(object_attr_getlong(r, sym("parameter_invisible")), PARAM_VISIBILITY_STORED);

    struct button {
        const char *given;
        bool number;
        const char *mode;
    };
    // Numbers above the last mode give the last one, names match regardless of case, and an
    // unknown name gives "Toggle". Each row expects a different mode from the row before it, so a
    // setter that did nothing would be noticed.
    const button buttons[] = {{"5", true, "Cycle"},       {"1", true, "Momentary"}, {"0", true, "Toggle"},
                              {"cycle", false, "Cycle"},  {"foo", false, "Toggle"}, {"Momentary", false, "Momentary"}};
    for (const button &b : buttons) {
        SCOPED_TRACE(b.given);
        if (b.number)
            set_long(r, "parameter_button_mode", std::stol(b.given));
        else
            set_sym(r, "parameter_button_mode", b.given);
        EXPECT_STREQ(r->parameter_button_mode->s_name, b.mode);
    }
    EXPECT_EQ(attr_text(r, "parameter_osc_name"), "<default>");
    // Values above the range are clipped to its upper end, so 9 becomes 5.
    set_long(r, "parameter_osc_valuemode", 9);
    EXPECT_EQ(r->parameter_osc_valuemode, 5);
}

TEST_F(record_test, an_empty_long_name_leaves_the_old_one)
{
    set_sym(r, "parameter_longname", "gain");
    set_sym(r, "parameter_longname", "");
    EXPECT_STREQ(r->parameter_longname->s_name, "gain");
}

TEST_F(record_test, info_codes_name_attributes_both_ways)
{
    struct row {
        long code;
        const char *name;
    };
    const row rows[] = {{0, "parameter_zovval"}, {4, "parameter_longname"}, {35, "devicestatechanged"},
                        {46, "parameter_button_mode"}, {19, ""}, {41, ""}};
    for (const row &w : rows) {
        SCOPED_TRACE(w.code);
        EXPECT_STREQ(object_parameter_type2symbol(w.code)->s_name, w.name);
        // The way back is tried just for codes that have a name to look up.
        if (w.name[0]) {
            EXPECT_EQ(object_parameter_symbol2type(sym(w.name)), w.code);
        }
    }
    // An unknown name gives -1, which cannot be mistaken for a code because codes start at 0.
    EXPECT_EQ(object_parameter_symbol2type(sym("nothing")), -1);
}

TEST_F(record_test, a_freed_owner_leaves_the_record_bogus_with_its_value_and_path)
{
    struct row {
        const char *transaction;
        long state;
    };
    // The transaction open while the box is freed decides the state: "Encapsulate" gives 3, while
    // "Paste" or no transaction gives 2.
    const row rows[] = {{nullptr, 2}, {"Encapsulate", 3}, {"Paste", 2}};
    for (const row &w : rows) {
        SCOPED_TRACE(w.transaction ? w.transaction : "none");
        t_jbox *b = nullptr;
        param_test_box *o = param_owner(p.patcher(), &b);
        t_param_object *kept = param_record(o);
        // The value is set and the path is read before the box is freed, since neither can be had
        // from the owner afterwards. The record has to have copied both by itself.
        o->value = 42;
        t_symbol *path = jbox_get_boxpath(b);
        t_object *controller = jpatcher_get_controller(p.patcher());
        ASSERT_NE(controller, nullptr);
        if (w.transaction) {
            t_atom a;
            atom_setsym(&a, sym(w.transaction));
            object_method_typed(controller, sym("begintransaction"), 1, &a, nullptr);
        }
        object_free(b);
        // Sent for each row, also the one that began no transaction, so that an open one does not
        // leak into the next row.
        object_method_typed(controller, sym("canceltransaction"), 0, nullptr, nullptr);
        EXPECT_EQ(kept->parameter_bogus, w.state);
        EXPECT_EQ(kept->owner, nullptr);
        EXPECT_EQ(kept->saved_boxpath, path);
        ASSERT_EQ(kept->saved_value_count, 1);
        // The record outlives its owner and holds the last value as a single atom, with its owner
        // pointer cleared.
        EXPECT_EQ(atom_getfloat(kept->saved_value), 42);
    }
}

TEST_F(record_test, switching_the_mode_off_and_on_keeps_the_record_and_its_name)
{
    set_sym(r, "parameter_longname", "cutoff");
    set_long(r, "parameter_steps", 4);
    object_attr_setlong(owner, sym("parameter_enable"), 0);
    // State 1 means switched off with the owner still alive, unlike 2 and 3 after a freed owner.
    // The owner loses its "valueof" attribute for as long as the mode is off.
    EXPECT_EQ(r->parameter_bogus, 1);
    EXPECT_EQ(object_attr_get(owner, sym("valueof")), nullptr);
    object_attr_setlong(owner, sym("parameter_enable"), 1);
    // The same pointer comes back, so the old record is revived and not replaced. That is why the
    // name and the steps survive.
    EXPECT_EQ(param_record(owner), r);
    EXPECT_EQ(r->parameter_bogus, 0);
    EXPECT_STREQ(r->parameter_longname->s_name, "cutoff");
    EXPECT_EQ(r->parameter_steps, 4);
    EXPECT_NE(object_attr_get(owner, sym("valueof")), nullptr);
}

}
