/*
 * Covers what happens when a record loads and what of it is saved. Setting the long name makes a
 * record load: it finds a free name, enters both tables, adjusts its value and takes over what
 * waited for it. A second group feeds the hub saved entries and asks for them by box path, since a
 * loading box gets its names, order and overrides that way. The last tests write the saved entry
 * and load a whole document, where both halves meet. Many tests gather first, because a deleted
 * record has to be listed before another can take its place.
 */
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_object.h"

#include "parameters/parameter_hub.h"
#include "support/console_capture.h"
#include "support/host_box.h"
#include "support/param_fakes.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "support/undo_running.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/loader.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// As the application does before the parameter system starts.
const bool s_hooked = (register_class_registration_hook("param_hub", param_hub_register_editor), true);

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Gives the keys in the dictionary's own order, which the tests on saving depend on; an
// unsuccessful call gives an empty list.
std::vector<std::string> keys_in_order(t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    std::vector<std::string> out;
    if (dictionary_getkeys_ordered(d, &n, &keys) == ERR_NONE) {
        for (long i = 0; i < n; ++i)
            out.push_back(keys[i]->s_name);
        // The texts are copied before the keys are released.
        dictionary_freekeys(d, n, keys);
    }
    return out;
}

std::vector<std::string> words_of(t_dictionary *d, const char *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<std::string> out;
    if (dictionary_getatoms(d, sym(key), &ac, &av) != ERR_NONE)
        return out;
    // Atoms that are not symbols are read as integers, so this suits entries made of names and
    // whole numbers; a fraction would be lost.
    for (long i = 0; i < ac; ++i)
        out.push_back(atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i)->s_name
                                                          : std::to_string(atom_getlong(av + i)));
    return out;
}

struct load_test : ::testing::Test {
    struct made {
        t_jbox *box;
        param_test_box *owner;
        t_param_object *record;
    };
    // A null name leaves the record as param_record returned it, without asking for a name.
    made add(const char *name)
    {
        made m{};
        m.owner = param_owner(p.patcher(), &m.box);
        m.record = param_record(m.owner);
        if (name)
            object_attr_setsym(m.record, sym("parameter_longname"), sym(name));
        return m;
    }
    t_object *hub() { return parameter_get_hub_for_patcher(p.patcher(), 1); }
    patcher_fixture p;
};

TEST_F(load_test, a_wanted_name_in_use_takes_the_number_the_search_finds)
{
    struct row {
        std::vector<const char *> taken;
        const char *wanted;
        const char *gets;
    };
    const row rows[] = {
        {{}, "gain", "gain"},
        {{"gain"}, "gain", "gain[1]"},
        {{"gain", "gain[1]"}, "gain", "gain[2]"},
        // Not the lowest free number: the numbers in use do not run from 1.
        {{"gain", "gain[2]"}, "gain", "gain[3]"},
        {{"gain", "gain[1]"}, "gain[1]", "gain[2]"},
        {{"gain[1]"}, "gain[1]", "gain[2]"},
    };
    // The last two rows ask for a name that already has a number. The search goes on from that
    // number: gain[1] becomes gain[2], not gain[1][1], and not the plain gain, which is free in
    // the last row.
    for (const row &r : rows) {
        std::string trace;
        for (const char *t : r.taken)
            trace += std::string(t) + " ";
        SCOPED_TRACE(trace + "+ " + r.wanted);
        // Each row has a patcher of its own, so names from an earlier row are not in use.
        patcher_fixture fresh;
        for (const char *t : r.taken)
            object_attr_setsym(param_record(param_owner(fresh.patcher())), sym("parameter_longname"), sym(t));
        t_param_object *x = param_record(param_owner(fresh.patcher()));
        object_attr_setsym(x, sym("parameter_longname"), sym(r.wanted));
        EXPECT_STREQ(x->parameter_longname->s_name, r.gets);
        EXPECT_TRUE(x->loaded);
    }
}

TEST_F(load_test, three_new_boxes_wanting_one_name_are_numbered_from_one)
{
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i)
        names.push_back(add("gain").record->parameter_longname->s_name);
    EXPECT_EQ(names, (std::vector<std::string>{"gain", "gain[1]", "gain[2]"}));
    // Each name is in both tables, mapping to its record and back.
    t_param_object *last = add("gain").record;
    void *held = nullptr;
    // Looked up by the name the record ended up with, not the one it asked for. The reverse table
    // below takes the record's address, cast to a symbol, as key.
    hashtab_lookup(param_hub_name_table_for(last->table_name), last->parameter_longname, &held);
    EXPECT_EQ(held, last);
    t_symbol *back = nullptr;
    hashtab_lookupsym(param_hub_reverse_table_for(last->table_name), reinterpret_cast<t_symbol *>(last), &back);
    EXPECT_EQ(back, last->parameter_longname);
}

TEST_F(load_test, the_search_takes_over_a_number_a_deleted_box_left)
{
    add("gain");
    made gone = add("gain[1]");
    // The gather puts gain[1] in the list, so the last check can tell whether the heir also
    // replaced it there and not just in the name table.
    object_method(hub(), sym("gatherandswap"));
    object_free(gone.box);
    // 2 marks a record whose box was deleted. Such a record does not keep its name from others, so
    // the search may hand out gain[1].
    ASSERT_EQ(gone.record->parameter_bogus, 2);
    console_capture console;
    made heir = add("gain");
    EXPECT_STREQ(heir.record->parameter_longname->s_name, "gain[1]");
    // Taking a name from a deleted record is normal and posts nothing to the console.
    EXPECT_TRUE(console.texts().empty());
    void *held = nullptr;
    hashtab_lookup(param_hub_name_table_for(heir.record->table_name), sym("gain[1]"), &held);
    EXPECT_EQ(held, heir.record);
    t_object *listed = nullptr;
    param_hub_getnamedparameter(hub(), sym("gain[1]"), &listed);
    EXPECT_EQ(listed, &heir.record->ob);
}

TEST_F(load_test, a_renamed_record_leaves_its_old_name_and_tells_its_clients)
{
    made m = add("first");
    object_attr_setsym(m.record, sym("parameter_longname"), sym("second"));
    void *held = nullptr;
    t_hashtab *names = param_hub_name_table_for(m.record->table_name);
    // The old entry has to leave the table with the rename, or the name would stay taken by a
    // record that no longer uses it.
    EXPECT_NE(hashtab_lookup(names, sym("first"), &held), ERR_NONE);
    EXPECT_EQ(hashtab_lookup(names, sym("second"), &held), ERR_NONE);
    EXPECT_EQ(held, m.record);
    // A later record may have the old name.
    EXPECT_STREQ(add("first").record->parameter_longname->s_name, "first");
}

TEST_F(load_test, a_box_still_being_made_waits_for_its_id)
{
    made m{};
    m.owner = param_owner(p.patcher(), &m.box);
    m.record = param_record(m.owner);
    // The box got its id when it was made and the record may have loaded by now. Taking the id
    // away and clearing loaded brings back the state before the load.
    t_symbol *id = m.box->b_id;
    m.box->b_id = sym("");
    m.record->loaded = 0;
    object_attr_setsym(m.record, sym("parameter_longname"), sym("early"));
    // Setting the name tries to load the record, which has to give up without an id. The wanted
    // name is kept, so the load that follows once the id is back still finds it.
    EXPECT_FALSE(m.record->loaded);
    m.box->b_id = id;
    param_object_loadfn(m.record);
    EXPECT_TRUE(m.record->loaded);
    EXPECT_STREQ(m.record->parameter_longname->s_name, "early");
}

TEST_F(load_test, the_host_form_value_is_clipped_and_stepped_when_the_record_loads)
{
    struct row {
        long type;
        double steps;
        double value;
        double loads;
    };
    // Range 0..10.
    const row rows[] = {{1, 3, 4, 5}, {1, 0, 4.5, 5}, {0, 0, 12, 10}, {0, 5, 3.6, 2.5}, {1, 0, -3, 0}};
    // Three steps over 0 to 10 are 0, 5 and 10, so 4 moves to 5. Five steps are 0, 2.5, 5, 7.5 and
    // 10, and 3.6 is nearer to 2.5 than to 5. Type 1 without steps goes to the nearest whole
    // number, 4.5 to 5, and 12 and -3 are clipped to 10 and 0.
    int n = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.type) + " " + std::to_string(r.value));
        // Each row uses its own pair of names, v0 and w0, then v1 and w1, so that no name meets
        // one in use.
        made m = add(("v" + std::to_string(n)).c_str());
        object_attr_setlong(m.record, sym("parameter_type"), r.type);
        t_atom range[2];
        atom_setfloat(range, 0);
        atom_setfloat(range + 1, 10);
        object_attr_setvalueof(m.record, sym("parameter_range"), 2, range);
        object_attr_setlong(m.record, sym("parameter_steps"), static_cast<t_atom_long>(r.steps));
        // Written to the field itself, so the value is still unadjusted when the load reads it.
        m.record->parameter_dovaval = r.value;
        // A new name loads the record again.
        object_attr_setsym(m.record, sym("parameter_longname"), sym(("w" + std::to_string(n++)).c_str()));
        EXPECT_DOUBLE_EQ(m.record->parameter_dovaval, r.loads);
        // The load brings the automation value in line with the adjusted value.
        EXPECT_DOUBLE_EQ(m.record->parameter_automation_value, r.loads);
        object_free(m.box);
    }
}

TEST_F(load_test, an_initial_value_is_given_at_once_after_the_hub_gathered)
{
    made m = add("a");
    // The hub has to have gathered already for the load to give the initial value at once.
    object_method(hub(), sym("gatherandswap"));
    t_atom v;
    atom_setfloat(&v, 42);
    object_attr_setlong(m.record, sym("parameter_initial_enable"), 1);
    object_attr_setvalueof(m.record, sym("parameter_initial"), 1, &v);
    // Cleared after the attributes are set, so that what is found below was sent by the load that
    // the new name starts.
    m.owner->sent->clear();
    object_attr_setsym(m.record, sym("parameter_longname"), sym("b"));
    ASSERT_FALSE(m.owner->sent->empty());
    EXPECT_DOUBLE_EQ(m.owner->sent->back(), 42);
}

TEST_F(load_test, a_value_that_arrived_before_the_load_waits_for_the_next_restore)
{
    made m = add("a");
    t_atom v;
    atom_setfloat(&v, 7);
    // Puts a value where one that came before the load would be kept: in the owner's object
    // storage, as an atom array.
    object_obex_store(m.owner, sym("earlyarrival"), reinterpret_cast<t_object *>(atomarray_new(1, &v)));
    object_attr_setsym(m.record, sym("parameter_longname"), sym("b"));
    EXPECT_EQ(m.record->pending_value_kind, 2);
    EXPECT_EQ(m.record->pending_value, 7);
    t_object *left = nullptr;
    // The load takes the stored value out as it moves it to the record, so that it cannot be
    // applied a second time.
    EXPECT_NE(object_obex_lookup(m.owner, sym("earlyarrival"), &left), ERR_NONE);
    object_method(hub(), sym("gatherandswap"));
    // Cleared after the gather, so the single 7 below has to come from the restore between the two
    // messages.
    m.owner->sent->clear();
    object_method(hub(), sym("beginrestore"));
    object_method(hub(), sym("endrestore"));
    EXPECT_EQ(*m.owner->sent, std::vector<double>{7});
}

TEST_F(load_test, a_deleted_boxs_record_is_adopted_with_its_settings_only_by_an_undo)
{
    for (bool undoing : {false, true}) {
        SCOPED_TRACE(undoing);
        patcher_fixture fresh;
        t_param_object *gone = param_record(param_owner(fresh.patcher()));
        object_attr_setsym(gone, sym("parameter_longname"), sym("kept"));
        object_attr_setsym(gone, sym("parameter_units"), sym("dB"));
        // Written to the field rather than the attribute; the deleted record carries it as one of
        // the settings an heir may adopt.
        gone->parameter_order = 7;
        t_object *hub = parameter_get_hub_for_patcher(fresh.patcher(), 1);
        object_method(hub, sym("gatherandswap"));
        // The patcher holds one box, the owner of gone.
        for (t_jbox *b : fresh.boxes())
            object_free(b);
        ASSERT_EQ(gone->parameter_bogus, 2);
        t_object *controller = jpatcher_get_controller(fresh.patcher());
        ASSERT_NE(controller, nullptr);
        console_capture console;
        t_param_object *heir = nullptr;
        {
            // Lives until the end of this block, so the undo counts as running while the heir is
            // made and named, and no longer when the checks run.
            std::optional<undo_running> running;
            if (undoing)
                running.emplace(controller);
            heir = param_record(param_owner(fresh.patcher()));
            object_attr_setsym(heir, sym("parameter_longname"), sym("kept"));
        }
        EXPECT_TRUE(console.texts().empty());
        // The heir gets the plain name in both cases, not a numbered one, because a deleted record
        // does not hold on to it.
        EXPECT_STREQ(heir->parameter_longname->s_name, "kept");
        EXPECT_EQ(heir->parameter_bogus, 0);
        EXPECT_STREQ(heir->parameter_units->s_name, undoing ? "dB" : "");
        // Under an undo the heir adopts the units and order 7 of the deleted record. Otherwise it
        // takes over the name alone and keeps order 0.
        EXPECT_EQ(heir->parameter_order, undoing ? 7 : 0);
        t_object *listed = nullptr;
        param_hub_getnamedparameter(hub, sym("kept"), &listed);
        EXPECT_EQ(listed, &heir->ob);
    }
}

struct cache_test : load_test {
    // The caller owns both the returned array and the overrides put in slot, and frees them. slot
    // may be null when the overrides are not wanted.
    t_atomarray *ask(const char *path, t_dictionary **slot)
    {
        return static_cast<t_atomarray *>(object_method(hub(), sym("getcachedvalsforboxpath"), sym(path), slot));
    }
    void restore(const char *json)
    {
        t_dictionary *d = dictionary_fromjson(json);
        // The dictionary is freed right after the call, so the hub's saved entries have to outlive
        // it.
        object_method(hub(), sym("restorefromdictionary"), d);
        object_free(d);
    }
    t_dictionary *saved() { return reinterpret_cast<t_param_hub *>(hub())->saved_parameters; }
};

std::vector<std::string> words_of(t_atomarray *aa)
{
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(aa, &ac, &av);
    std::vector<std::string> out;
    for (long i = 0; i < ac; ++i)
        out.push_back(atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i)->s_name
                                                          : std::to_string(atom_getlong(av + i)));
    return out;
}

TEST_F(cache_test, an_answered_entry_is_taken_out_with_its_overrides)
{
    restore(R"({"obj-1": ["gain", "Gain", 3], "obj-2": "solo",
               "parameter_overrides": {"obj-1": {"parameter_units": "dB"}}, "inherited_shortname": 1})");
    t_dictionary *overrides = nullptr;
    t_atomarray *answer = ask("obj-1", &overrides);
    ASSERT_NE(answer, nullptr);
    // The saved short name is not handed out, as the entry carries the inherited_shortname mark.
    EXPECT_EQ(words_of(answer), (std::vector<std::string>{"gain", "", "3"}));
    object_free(answer);
    ASSERT_NE(overrides, nullptr);
    t_symbol *units = nullptr;
    dictionary_getsym(overrides, sym("parameter_units"), &units);
    EXPECT_EQ(units, sym("dB"));
    object_free(overrides);
    EXPECT_FALSE(dictionary_hasentry(saved(), sym("obj-1")));
    // obj-1 was the only box with overrides, so taking them out removes the whole key and leaves
    // no empty dictionary behind.
    EXPECT_FALSE(dictionary_hasentry(saved(), sym("parameter_overrides")));
    // Asked again outside a load there is nothing left.
    EXPECT_EQ(ask("obj-1", nullptr), nullptr);

    t_atomarray *one = ask("obj-2", nullptr);
    ASSERT_NE(one, nullptr);
    // A saved entry that is a single symbol instead of an array comes back as an array of one.
    EXPECT_EQ(words_of(one), std::vector<std::string>{"solo"});
    object_free(one);
    EXPECT_EQ(ask("obj-9", nullptr), nullptr);
}

TEST_F(cache_test, a_paste_replace_is_answered_from_the_record_its_box_left)
{
    made m = add("kept");
    // The order 3 and the value 6 are the marks by which the answer is recognised below.
    m.record->parameter_order = 3;
    m.owner->value = 6;
    object_method(hub(), sym("gatherandswap"));
    // The id is read before the box is freed; it is the path by which the hub is asked afterwards.
    t_symbol *path = m.box->b_id;
    t_object *controller = jpatcher_get_controller(p.patcher());
    object_free(m.box);
    ASSERT_EQ(m.record->parameter_bogus, 2);
    EXPECT_EQ(ask(path->s_name, nullptr), nullptr); // neither a load nor a paste replace
    t_atom name;
    atom_setsym(&name, sym("Paste Replace"));
    // The question has to be asked while a transaction of this name is open. The box was deleted
    // before it began, so the answer comes from the record that is still listed as deleted.
    object_method_typed(controller, sym("begintransaction"), 1, &name, nullptr);
    t_atomarray *answer = ask(path->s_name, nullptr);
    object_method_typed(controller, sym("endtransaction"), 0, nullptr, nullptr);
    ASSERT_NE(answer, nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(answer, &ac, &av);
    // The answer has the shape of a saved entry, long name, short name and order, with the value
    // added as a nested atom array.
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(atom_getsym(av), sym("kept"));
    EXPECT_EQ(atom_getlong(av + 2), 3);
    long vc = 0;
    t_atom *value = nullptr;
    atomarray_getatoms(static_cast<t_atomarray *>(atom_getobj(av + 3)), &vc, &value);
    ASSERT_EQ(vc, 1);
    EXPECT_EQ(atom_getfloat(value), 6);
    object_free(answer);
}

TEST_F(cache_test, short_names_come_from_a_file_without_the_inherited_mark)
{
    struct row {
        const char *json;
        const char *shortname;
    };
    const row rows[] = {{R"({"obj-1": ["gain", "Gn", 0], "inherited_shortname": 1})", "gain"},
                        {R"({"obj-1": ["gain", "Gn", 0]})", "Gn"}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.json);
        patcher_fixture fresh;
        // The hub is made and given its entries before the box exists, because the record asks for
        // its entry when it is made.
        t_object *h = parameter_get_hub_for_patcher(fresh.patcher(), 1);
        t_dictionary *d = dictionary_fromjson(r.json);
        object_method(h, sym("restorefromdictionary"), d);
        object_free(d);
        t_jbox *box = nullptr;
        param_test_box *owner = param_owner(fresh.patcher(), &box);
        // The entries are keyed by this id. With another one the record would find nothing and the
        // rows would test no saved name.
        ASSERT_STREQ(box->b_id->s_name, "obj-1");
        t_param_object *x = param_record(owner);
        EXPECT_STREQ(x->parameter_longname->s_name, "gain");
        // With the mark the saved "Gn" is passed over and the short name follows the long one,
        // "gain"; without it "Gn" is used.
        EXPECT_STREQ(x->parameter_shortname->s_name, r.shortname);
    }
}

TEST_F(load_test, the_saved_entry_lists_box_paths_in_byte_order_then_the_fixed_keys)
{
    made a = add("zeta");
    made b = add("alpha");
    made c = add("mid");
    c.record->parameter_order = 4;
    object_attr_setsym(b.record, sym("parameter_shortname"), sym("A"));
    object_attr_setsym(c.record, sym("parameter_shortname"), sym("M"));
    t_dictionary *d = dictionary_new();
    object_method(hub(), sym("appendtodictionary"), d);
    t_object *entry = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, sym("parameters"), &entry), ERR_NONE);
    // The entry belongs to d, so freeing d is enough and entry must not be used after that.
    auto *params = reinterpret_cast<t_dictionary *>(entry);
    std::vector<std::string> paths;
    for (made *m : {&a, &b, &c})
        paths.push_back(m->box->b_id->s_name);
    std::vector<std::string> expected = paths;
    // std::sort compares the paths as bytes, the order the save has to give regardless of names
    // and parameter orders.
    std::sort(expected.begin(), expected.end());
    expected.push_back("inherited_shortname");
    EXPECT_EQ(keys_in_order(params), expected);
    // An entry holds long name, short name and order, under the path of the box.
    EXPECT_EQ(words_of(params, paths[1].c_str()), (std::vector<std::string>{"alpha", "A", "0"}));
    EXPECT_EQ(words_of(params, paths[2].c_str()), (std::vector<std::string>{"mid", "M", "4"}));
    object_free(d);

    // A record with overrides adds them, sorted, after the box paths.
    c.record->overrides = dictionary_fromjson(R"({"parameter_units": "Hz", "parameter_mmax": 5})");
    d = dictionary_new();
    object_method(hub(), sym("appendtodictionary"), d);
    dictionary_getdictionary(d, sym("parameters"), &entry);
    params = reinterpret_cast<t_dictionary *>(entry);
    std::vector<std::string> keys = keys_in_order(params);
    // Three box paths, then parameter_overrides, then inherited_shortname: index 3 is the first
    // key after the paths.
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[3], "parameter_overrides");
    t_object *all = nullptr;
    dictionary_getdictionary(params, sym("parameter_overrides"), &all);
    t_object *mine = nullptr;
    dictionary_getdictionary(reinterpret_cast<t_dictionary *>(all), sym(paths[2].c_str()), &mine);
    // The overrides were given with parameter_units first; the save sorts them, so parameter_mmax
    // leads.
    EXPECT_EQ(keys_in_order(reinterpret_cast<t_dictionary *>(mine)),
              (std::vector<std::string>{"parameter_mmax", "parameter_units"}));
    object_free(d);
}

// A saved patcher: two boxes wanting one name and one named by the
// patcher's first argument at the top, one in a subpatcher, and the entry
// the save wrote.
constexpr const char *k_document = R"({"patcher": {"fileversion": 1, "boxes": [
    {"box": {"zovclass": "testhostbox", "id": "obj-1", "text": "paramloadbox"}},
    {"box": {"zovclass": "testhostbox", "id": "obj-2", "text": "paramloadbox 1"}},
    {"box": {"zovclass": "testhostbox", "id": "obj-4", "text": "paramloadbox"}},
    {"box": {"zovclass": "tsub", "id": "obj-3", "numinlets": 0, "numoutlets": 0, "patcher": {"fileversion": 1,
        "boxes": [{"box": {"zovclass": "testhostbox", "id": "obj-1", "text": "paramloadbox"}}]}}}],
    "parameters": {"obj-1": ["#1", "Vol", 4], "obj-2": ["gain", "Gain", 2], "obj-3::obj-1": ["inner", "In", 0],
                   "obj-4": ["gain", "G4", 1], "inherited_shortname": 1}}})";

TEST(param_load_document_test, records_of_a_loaded_patcher_take_their_saved_identities)
{
    // The document names these box classes, so they have to be registered before it is loaded.
    content_box_classes();
    host_box_init();
    param_load_box_init();
    std::string text = k_document;
    // The arguments as "#0" to "#1" read them.
    t_atom arguments[2];
    atom_setsym(arguments, sym("#0"));
    // The saved long name of obj-1 is "#1", which the load replaces with this argument, so the
    // record is called "vol".
    atom_setsym(arguments + 1, sym("vol"));
    auto *patcher = static_cast<t_object *>(
        jpatcher_load_frombuffer("doc.zovpat", 0, text.c_str(), static_cast<long>(text.size()), 2, arguments));
    ASSERT_NE(patcher, nullptr);
    t_object *hub = parameter_get_hub_for_patcher(patcher, 0);
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(object_method(hub, sym("has_gathered"))); // quicksetup ran
    // Listed by saved order: 0, 1, 2 and 4. obj-4 also wants "gain" and ends as gain[1], but keeps
    // its saved order 1 and so stands before obj-2 with order 2. The short names equal the long
    // ones because the entry has the inherited_shortname mark, so "Vol" or "G4" is not used.
    struct row {
        const char *name;
        const char *shortname;
        t_atom_long order;
        long type;
    };
    // obj-2 loads before obj-4: it keeps the name both want.
    const row rows[] = {
        {"inner", "inner", 0, 0}, {"gain[1]", "gain[1]", 1, 0}, {"gain", "gain", 2, 1}, {"vol", "vol", 4, 0}};
    auto *x = reinterpret_cast<t_param_hub *>(hub);
    std::vector<t_param_object *> listed = param_hub_records(x->current->records);
    // Three boxes at the top and one in the subpatcher, whose saved path is "obj-3::obj-1": one
    // hub gathers them all.
    ASSERT_EQ(listed.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(listed[i]->parameter_longname->s_name, rows[i].name);
        EXPECT_STREQ(listed[i]->parameter_shortname->s_name, rows[i].shortname);
        EXPECT_EQ(listed[i]->parameter_order, rows[i].order);
        EXPECT_EQ(listed[i]->parameter_type, rows[i].type);
        EXPECT_TRUE(listed[i]->loaded);
    }
    // Every box path was answered once and taken out.
    t_dictionary *left = x->saved_parameters;
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(keys_in_order(left), std::vector<std::string>{"inherited_shortname"});
    // No fixture owns this patcher, so the test frees it, after the last use of the hub and its
    // records.
    object_free(patcher);
}

}
