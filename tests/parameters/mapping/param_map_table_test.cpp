/*
 * Checks the mapping table itself: registration of source types, the records and their saved form,
 * and how mappings are created, replaced, updated, moved and deleted. A table holds at most one
 * mapping per source type and parameter, and the tests find a record by that pair. Changes to a
 * parameter's range, name or bogus attribute reach the table through the parameter's record, with
 * no call to the table in between. Several tests keep a pointer to a live record and expect an
 * update to change it in place.
 */
#include "zov/parameter_map.h"

#include "parameters/mapping/param_map_internal.h"
#include "parameters/record/param_object.h"
#include "support/console_capture.h"
#include "support/mapping_fixture.h"
#include "support/json_describe.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/object.h"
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

std::string json_of(t_dictionary *d)
{
    return describe_object(d);
}

struct TableTest : ::testing::Test, mapping_patcher {
    // Turns the fixture's true or false into 0 or -1, the codes of the functions under test.
    long create(const char *type, const char *src, const char *dst, double min = 0, double zez = 1)
    {
        return map(type, src, dst, min, zez) ? 0 : -1;
    }
    // The table's saved form.
    std::string saved()
    {
        t_dictionary *d = dictionary_new();
        parameter_map_doappendtodictionary(table(), d);
        std::string out = json_of(d);
        object_free(d);
        return out;
    }
    // Gives the table's live dictionary and not a copy, so tests can look at its inner layout. It
    // belongs to the table and must not be freed.
    t_dictionary *mappings() { return param_map_table(table())->mappings; }

};

TEST_F(TableTest, the_two_sources_are_registered_and_a_second_registration_is_refused)
{
    EXPECT_EQ(parameter_map_global_verify_srctype(sym("midi")), 1);
    EXPECT_EQ(parameter_map_global_verify_srctype(sym("key")), 1);
    EXPECT_EQ(parameter_map_global_verify_srctype(sym("osc")), 0);
    double midi[4], key[4];
    ASSERT_EQ(parameter_map_global_getsourcecolor(sym("midi"), midi), 0);
    ASSERT_EQ(parameter_map_global_getsourcecolor(sym("key"), key), 0);
    // Colours are red, green, blue and alpha from 0 to 1, hence the division by 255.
    EXPECT_NEAR(midi[2], 239 / 255.0, 1e-9);
    EXPECT_NEAR(key[0], 1, 1e-9);
    EXPECT_NEAR(key[1], 100 / 255.0, 1e-9);
    EXPECT_EQ(midi[3], 1);

    console_capture console;
    // object_alloc makes a bare instance without running the class's constructor, so registering
    // it is left to the calls below.
    auto *kind = static_cast<t_object *>(object_alloc(class_findbyname(sym("nobox"), sym("parameter_map_source_midi"))));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(parameter_map_global_registersource(kind, sym("midi"), 0), -1);
    EXPECT_EQ(parameter_map_global_registersource(nullptr, sym("osc"), 0), -1);
    // An object of a class that is not a source kind, to show that a non-null pointer alone is not
    // enough.
    t_object *plain = static_cast<t_object *>(object_new(sym("nobox"), sym("parameter_map_window"), p.patcher()));
    EXPECT_EQ(parameter_map_global_registersource(plain, sym("osc"), 0), -1);
    // Compared as a whole list: one message per refused call, in order, and none besides.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{
                                   "parameter mapping source midi already registered",
                                   "could not register parameter mapping source osc: invalid arguments",
                                   "could not register parameter mapping source osc: invalid arguments"}));
    EXPECT_EQ(parameter_map_global_verify_srctype(sym("osc")), 0);
    // A further kind takes the first colour of the cycle.
    ASSERT_EQ(parameter_map_global_registersource(kind, sym("othermidi"), 2), 0);
    double other[4];
    ASSERT_EQ(parameter_map_global_getsourcecolor(sym("othermidi"), other), 0);
    EXPECT_EQ((std::vector<double>(other, other + 4)), (std::vector<double>{1, 0, 0, 1}));
    // kind is not freed, because it is now registered as othermidi; plain was refused and still
    // belongs to the test.
    object_free(plain);
}

TEST_F(TableTest, records_read_defaults_and_write_only_what_differs)
{
    t_dictionary *in = dictionary_new();
    dictionary_appendsym(in, sym("srcname"), sym("7.ctrl.0.chan.midi"));
    // Read as trigger, and written back under that name below.
    dictionary_appendlong(in, sym("toggle"), 1);
    // Returns a new record that the caller releases with sysmem_freeptr.
    t_parameter_mapinfo *r = parameter_mapinfo_fromdictionary(p.patcher(), sym("midi"), sym("vol"), in);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->trigger, 1);
    EXPECT_EQ(r->active, 1);
    EXPECT_EQ(r->scale, 1);
    EXPECT_EQ(r->zez, 1);
    EXPECT_EQ(r->pickup_reset, 1);
    t_dictionary *out = parameter_mapinfo_todictionary(r, 0);
    // The 0 asks for the short form, without source type and parameter name, which the table's
    // nesting supplies. min and zez are written even at their defaults 0 and 1, while active and
    // scale at 1 are left out.
    EXPECT_EQ(json_of(out), "{srcname:sym:7.ctrl.0.chan.midi, min:f:0, zez:f:1, trigger:1}");
    object_free(out);

    r->steps = 8;
    r->active = 0;
    // Too small a step for a double: the sum rounds to exactly 1, so scale still equals its
    // default and is missing from the text below.
    r->scale = 1 + 1e-17;
    r->flags = 2;
    r->relative = 2;
    r->pickup = 1;
    // The 1 asks for the full form with all three names. active appears now because its 0 differs
    // from the default 1.
    out = parameter_mapinfo_todictionary(r, 1);
    EXPECT_EQ(json_of(out), "{srctype:sym:midi, srcname:sym:7.ctrl.0.chan.midi, dstname:sym:vol, min:f:0, zez:f:1, "
                            "steps:f:8, flags:2, active:0, relative:2, trigger:1, pickup:1}");
    object_free(out);
    sysmem_freeptr(r);

    // The full form needs its three names; a missing source name reads nothing.
    dictionary_deleteentry(in, sym("srcname"));
    EXPECT_EQ(parameter_mapinfo_fromdictionary(p.patcher(), sym("midi"), sym("vol"), in), nullptr);
    dictionary_appendsym(in, sym("srcname"), sym("7.ctrl.0.chan.midi"));
    EXPECT_EQ(parameter_mapinfo_fromdictionary(p.patcher(), nullptr, sym("vol"), in), nullptr);
    object_free(in);
}

TEST_F(TableTest, a_second_mapping_of_a_type_replaces_the_first_and_empty_entries_go)
{
    add("vol");
    add("pan");
    add("send");
    for (const char *dst : {"vol", "pan", "send"})
        ASSERT_EQ(create("midi", "7.ctrl.0.chan.midi", dst), 0);
    // The inner layout is source type, then the ##sources## entry, then source name, then targets.
    // This index leads from a source to its parameters, so three mappings of one controller share
    // a single source entry.
    t_dictionary *midi = nullptr;
    ASSERT_EQ(dictionary_getdictionary(mappings(), sym("midi"), reinterpret_cast<t_object **>(&midi)), ERR_NONE);
    t_dictionary *sources = nullptr;
    ASSERT_EQ(dictionary_getdictionary(midi, sym("##sources##"), reinterpret_cast<t_object **>(&sources)), ERR_NONE);
    EXPECT_EQ(dictionary_getentrycount(sources), 1);
    t_dictionary *targets = nullptr;
    ASSERT_EQ(dictionary_getdictionary(sources, sym("7.ctrl.0.chan.midi"), reinterpret_cast<t_object **>(&targets)),
              ERR_NONE);
    EXPECT_EQ(dictionary_getentrycount(targets), 3);

    ASSERT_EQ(create("midi", "8.ctrl.0.chan.midi", "vol"), 0);
    // Still three: vol's mapping moved to controller 8 and did not become a fourth.
    EXPECT_EQ(parameter_map_mapcount_forsource(p.patcher(), sym("midi")), 3);
    EXPECT_EQ(parameter_map_lookup_dst(table(), sym("midi"), sym("vol"))->srcname, sym("8.ctrl.0.chan.midi"));
    // The old source has lost vol and keeps pan and send. The pointer is still good because those
    // two hold the entry in place; it is not used after the deletions below, which empty it.
    EXPECT_EQ(dictionary_getentrycount(targets), 2);

    // Source type and parameter name are enough to find a mapping, so the remaining fields stay
    // zero.
    t_parameter_mapinfo key{};
    key.srctype = sym("midi");
    for (const char *dst : {"vol", "pan", "send"}) {
        key.dstname = sym(dst);
        EXPECT_EQ(parameter_map_dodelete_direct_imp(table(), &key, 1), 0);
    }
    // The type's entry goes with its last mapping, its source index included.
    EXPECT_EQ(dictionary_hasentry(mappings(), sym("midi")), 0);
    // key still names send, deleted in the last round, so there is nothing left to find.
    EXPECT_EQ(parameter_map_dodelete_direct_imp(table(), &key, 1), -1);
    // A missing mapping is reported as 255 here, not as the -1 of the direct call above.
    EXPECT_EQ(parameter_map_deletemap_forsource(p.patcher(), sym("midi"), sym("vol")), 255);
    EXPECT_EQ(create("osc", "x", "vol"), -1);
}

TEST_F(TableTest, a_range_change_pulls_both_bounds_of_mappings_outside_it)
{
    param_test_box *x = add("vol");
    struct row {
        const char *type;
        double min, zez;
        double min_after, zez_after;
    };
    // If one bound lies outside the new range 0 to 10, both move to its ends: 5 to 20 becomes 0 to
    // 10 although 5 would fit. A reversed mapping stays reversed, so 127 to 0 becomes 10 to 0.
    const row rows[] = {{"midi", 5, 20, 0, 10}, {"key", 127, 0, 10, 0}};
    for (const row &r : rows)
        ASSERT_EQ(create(r.type, r.type == std::string("midi") ? "7.ctrl.0.chan.midi" : "97.char.key", "vol", r.min,
                         r.zez),
                  0);
    // Both ends are set in one call, so the mappings are measured against the finished range and
    // not against a half-changed one.
    t_atom range[2];
    atom_setfloat(range, 0);
    atom_setfloat(range + 1, 10);
    object_attr_setvalueof(param_record(x), sym("parameter_range"), 2, range);
    for (const row &r : rows) {
        t_parameter_mapinfo *m = parameter_map_lookup_dst(table(), sym(r.type), sym("vol"));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->min, r.min_after) << r.type;
        EXPECT_EQ(m->zez, r.zez_after) << r.type;
    }
    // Inside the range: untouched; the minimum alone pulls nothing.
    ASSERT_EQ(create("midi", "7.ctrl.0.chan.midi", "vol", 2, 5), 0);
    // The minimum is now above the mapping's 2, yet the mapping stays. Setting the full range 0 to
    // 10 afterwards finds 2 to 5 inside it and leaves it alone as well.
    object_attr_setfloat(param_record(x), sym("parameter_mmin"), 3);
    EXPECT_EQ(parameter_map_lookup_dst(table(), sym("midi"), sym("vol"))->min, 2);
    object_attr_setvalueof(param_record(x), sym("parameter_range"), 2, range);
    EXPECT_EQ(parameter_map_lookup_dst(table(), sym("midi"), sym("vol"))->min, 2);
}

TEST_F(TableTest, a_renamed_parameter_keeps_its_mapping_and_a_removed_one_loses_it)
{
    t_jbox *box = nullptr;
    param_test_box *x = add("vol", 0, 127, &box);
    ASSERT_EQ(create("midi", "7.ctrl.0.chan.midi", "vol", 3, 9), 0);
    t_dictionary *d = mapping_description("midi", "7.ctrl.0.chan.midi", "vol", 3, 9);
    // mapping_description is not given a pickup, so it is added by hand; the rename further down
    // must then carry it along.
    dictionary_appendlong(d, sym("pickup"), 2);
    // Serves to find the mapping. It is built without the bounds 3 and 9 and still matches, so the
    // bounds play no part in the search.
    t_dictionary *before = mapping_description("midi", "7.ctrl.0.chan.midi", "vol");
    ASSERT_EQ(parameter_map_doupdate_direct(p.patcher(), before, d), 0);
    object_free(before);
    object_free(d);
    // The record moves to the new name with its bounds, pickup and source intact, and the old name
    // finds nothing.
    object_attr_setsym(param_record(x), sym("parameter_longname"), sym("volume"));
    EXPECT_EQ(parameter_map_lookup_dst(table(), sym("midi"), sym("vol")), nullptr);
    t_parameter_mapinfo *m = parameter_map_lookup_dst(table(), sym("midi"), sym("volume"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->min, 3);
    EXPECT_EQ(m->zez, 9);
    EXPECT_EQ(m->pickup, 2);
    EXPECT_EQ(m->srcname, sym("7.ctrl.0.chan.midi"));

    // Bogus 3 (being replaced) keeps the mapping, another value removes it.
    object_attr_setlong(param_record(x), sym("parameter_bogus"), 3);
    EXPECT_NE(parameter_map_lookup_dst(table(), sym("midi"), sym("volume")), nullptr);
    // Going back to 0 keeps the mapping too; it is the 1 below that removes it.
    object_attr_setlong(param_record(x), sym("parameter_bogus"), 0);
    EXPECT_NE(parameter_map_lookup_dst(table(), sym("midi"), sym("volume")), nullptr);
    object_attr_setlong(param_record(x), sym("parameter_bogus"), 1);
    EXPECT_EQ(parameter_map_lookup_dst(table(), sym("midi"), sym("volume")), nullptr);
    EXPECT_EQ(saved(), "{}");
}

TEST_F(TableTest, an_update_clamps_a_changed_range_into_the_parameters_and_resets_pickup)
{
    add("vol", 0, 10);
    ASSERT_EQ(create("midi", "7.ctrl.0.chan.midi", "vol", 0, 10), 0);
    t_parameter_mapinfo *m = parameter_map_lookup_dst(table(), sym("midi"), sym("vol"));
    // Set by hand to something other than the reset state, so that the reset to 1 and 0 can be
    // seen after the update.
    m->pickup_reset = 0;
    m->last = 0.5;
    t_dictionary *before = mapping_description("midi", "7.ctrl.0.chan.midi", "vol");
    // Outside the parameter's 0 to 10 at both ends, so -5 is clamped to 0 and 50 to 10.
    t_dictionary *after = mapping_description("midi", "7.ctrl.0.chan.midi", "vol", -5, 50);
    ASSERT_EQ(parameter_map_doupdate_direct(p.patcher(), before, after), 0);
    // Read through the pointer taken before the update: the record was changed in place, not
    // replaced.
    EXPECT_EQ(m->min, 0);
    EXPECT_EQ(m->zez, 10);
    EXPECT_EQ(m->pickup_reset, 1);
    EXPECT_EQ(m->last, 0);
    object_free(after);
    after = mapping_description("midi", "7.ctrl.0.chan.midi", "nothere");
    // The roles are swapped: the mapping to be updated is the one to nothere, which does not
    // exist, so the update fails.
    EXPECT_EQ(parameter_map_doupdate_direct(p.patcher(), after, before), -1);
    object_free(after);
    object_free(before);
}

TEST_F(TableTest, undoable_edits_go_through_the_controller_and_apply_at_once)
{
    add("vol");
    add("pan");
    // Builds a record with its bounds taken from the parameter, 0 to 127, and does not enter it in
    // the table.
    t_parameter_mapinfo *r = parameter_map_create(table(), sym("midi"), sym("7.ctrl.0.chan.midi"), sym("vol"), 2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->min, 0);
    EXPECT_EQ(r->zez, 127);
    EXPECT_EQ(parameter_map_lookup_dst(table(), sym("midi"), sym("vol")), nullptr); // only built
    ASSERT_EQ(parameter_map_docreate(table(), r), 0);
    // The table made its own record from r, so r can be released while the mapping lives on.
    sysmem_freeptr(r);
    EXPECT_EQ(parameter_map_ismapped(p.patcher(), sym("midi"), sym("vol")), 1);
    EXPECT_EQ(parameter_map_create(table(), sym("midi"), sym("1.ctrl.0.chan.midi"), sym("none"), 2), nullptr);
    EXPECT_EQ(parameter_map_create(table(), sym("osc"), sym("1"), sym("vol"), 2), nullptr);

    t_parameter_mapinfo *m = parameter_map_lookup_dst(table(), sym("midi"), sym("vol"));
    // Edits are made on a copy, since m is the live record and the update compares the two.
    t_parameter_mapinfo changed = *m;
    // An update without a difference is refused with -1, so nothing is done for an edit that
    // changes nothing.
    EXPECT_EQ(parameter_map_updatemap(p.patcher(), m, &changed), -1); // nothing changed
    changed.steps = 4;
    EXPECT_EQ(parameter_map_updatemap(p.patcher(), m, &changed), 0);
    EXPECT_EQ(m->steps, 4);

    t_parameter_mapinfo *moved = nullptr;
    // The 1 says that the name is a parameter, a 0 that it is a source. The record now valid comes
    // back in moved, and the test stops using m from here on.
    ASSERT_EQ(parameter_map_updatesrcdst(p.patcher(), m, sym("pan"), 1, &moved), 0);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->dstname, sym("pan"));
    EXPECT_EQ(moved->steps, 4);
    EXPECT_EQ(parameter_map_ismapped(p.patcher(), sym("midi"), sym("vol")), 0);
    // Source names are given in readable form here: CC#9/2 is stored as controller 9 on channel 1,
    // counted from 0.
    ASSERT_EQ(parameter_map_updatesrcdst(p.patcher(), moved, sym("CC#9/2"), 0, &moved), 0);
    EXPECT_EQ(moved->srcname, sym("9.ctrl.1.chan.midi"));
    // Controller 900 is out of range and the parameter none does not exist. Both calls fail and
    // leave the mapping as it was, and both pass null for a result they do not need.
    EXPECT_EQ(parameter_map_updatesrcdst(p.patcher(), moved, sym("CC#900"), 0, nullptr), -1);
    EXPECT_EQ(parameter_map_updatesrcdst(p.patcher(), moved, sym("none"), 1, nullptr), -1);

    EXPECT_EQ(parameter_map_active(p.patcher(), moved, 0), 0);
    EXPECT_EQ(moved->active, 0);
    // Found under pan, the name it was moved to.
    EXPECT_EQ(parameter_map_deletemap_forsource(p.patcher(), sym("midi"), sym("pan")), 0);
    EXPECT_EQ(parameter_map_mapcount_forsource(p.patcher(), sym("midi")), 0);
}

TEST_F(TableTest, deleting_all_empties_the_table)
{
    add("vol");
    add("pan");
    ASSERT_EQ(create("midi", "7.ctrl.0.chan.midi", "vol"), 0);
    ASSERT_EQ(create("key", "97.char.key", "pan"), 0);
    // Null stands for every source type, so the midi and the key mapping both go in one call.
    EXPECT_EQ(parameter_map_deletemaps(p.patcher(), nullptr), 0);
    // An empty table saves as an empty dictionary, without a parameter_map entry.
    EXPECT_EQ(saved(), "{}");
    EXPECT_EQ(parameter_map_mapcount_forsource(p.patcher(), sym("key")), 0);
}

}
