/*
 * Checks how a param object publishes its value as an attribute of the object that holds it, and
 * how values, ranges and names pass between the object, its parameter record and that holder.
 * ParamBoxTest makes boxes straight from text and can hand them a holder; ParamAbstractionTest
 * extends it by writing patcher files to a temporary folder on the search path and loading them as
 * abstractions. Messages from the outlets a test listens to collect in the shared g_received log,
 * so both their text and their order can be checked. Boxes are kept as raw pointers in one vector,
 * which must never hold a freed box.
 */
#include "parameters/object/param_box.h"

#include "parameters/record/param_object.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/host_box.h"
#include "support/log_files.h"
#include "support/message_receiver.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/dispatch.h"
#include "zov/outlet.h"
#include "zov/jpatcher_api.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

struct ParamBoxTest : evaluation_fixture {
    static void SetUpTestSuite()
    {
        kernel_init();
        host_box_init();
        param_boxobj_init();
    }

    // A param box made from text; with a holder, as inside an abstraction.
    t_object *make(const char *text, t_object *holder = nullptr)
    {
        // The holder reaches the new object through this global symbol, so it has to be set before
        // host_box makes the box. It goes back to null straight afterwards, or the next box made
        // without a holder would still find this one.
        sym("__poly~__")->s_thing = holder;
        t_jbox *b = host_box(p.patcher(), text);
        sym("__poly~__")->s_thing = nullptr;
        t_object *x = host_box_object(b);
        boxes.push_back(b);
        return x;
    }

    // Both receivers write to the same g_received log, so the order between the two outlets can be
    // checked as well as the text. Outlet 0 is the left one and carries the value; outlet 1
    // carries the value scaled to 0..1.
    void listen(t_object *x)
    {
        outlet_add(outlet_nth(x, 0), value.ptr());
        outlet_add(outlet_nth(x, 1), normalized.ptr());
    }

    // Whether boxes are published under name in the holder.
    bool published(const char *name)
    {
        // The holder keeps a hash table in its obex, keyed by parameter name, with a list of boxes
        // under each name. A missing table and a missing key both count as unpublished.
        t_object *table = nullptr;
        void *list = nullptr;
        return object_obex_lookup(holder.patcher(), sym("param_eventhorizon"), &table) == ERR_NONE && table &&
               hashtab_lookup(reinterpret_cast<hashtab *>(table), sym(name), &list) == ERR_NONE;
    }

    static t_param_object *record(t_object *x)
    {
        return reinterpret_cast<t_param_object *>(object_parameter_getparameter(x));
    }

    // Outlives the boxes, as an abstraction's holder does; it has attributes
    // of its own ("vol" among them), which no box may publish over.
    patcher_fixture holder;
    // Declared after holder, so C++ destroys it first and the boxes in it can still reach the
    // holder as they go.
    patcher_fixture p;
    // The vector frees nothing itself. ParamAbstractionTest frees each entry in TearDown, so a box
    // that a test frees earlier must be erased from here or it would be freed twice.
    std::vector<t_jbox *> boxes;
    named_receiver value{"param_value"};
    named_receiver normalized{"param_normalized"};
};

TEST_F(ParamBoxTest, bang_sends_the_normalised_value_right_then_the_value_left)
{
    t_object *x = make("param gain @min 0 @zez 10");
    listen(x);
    ASSERT_NE(record(x), nullptr);
    EXPECT_STREQ(record(x)->parameter_longname->s_name, "gain");
    EXPECT_EQ(record(x)->parameter_mmax, 10);
    struct row {
        double min, max;
        double value;
        std::vector<std::string> sent;
    };
    // The scaled value is (value - min) / (max - min), clipped to 0..1: 2.5 of 0..10 gives 0.25,
    // and 12 gives 1. The left outlet still sends 12 unclipped, since bang reports the value as it
    // is held.
    const row rows[] = {
        {0, 10, 2.5, {"param_normalized float d0.25", "param_value float d2.5"}},
        {0, 10, 12, {"param_normalized float d1", "param_value float d12"}},
        // A range without width has one position: 0, never a NaN.
        {5, 5, 5, {"param_normalized float d0", "param_value float d5"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.value);
        // The limits are written straight into the record's fields, which skips the attribute
        // setters, so the range changes without further effects before the value is set.
        record(x)->parameter_mmin = r.min;
        record(x)->parameter_mmax = r.max;
        t_atom a;
        atom_setfloat(&a, r.value);
        record(x)->parameter_dovaval = r.value;
        object_setvalueof(x, 1, &a);
        // Setting the value sends output of its own, as the enum test below relies on. Clearing
        // here leaves just what the bang sends.
        g_received.clear();
        object_method(x, sym("bang"));
        EXPECT_EQ(g_received, r.sent);
    }
}

TEST_F(ParamBoxTest, an_enum_value_is_normalised_by_its_item_count)
{
    t_object *x = make("param mode");
    listen(x);
    object_attr_setlong(record(x), sym("parameter_type"), PARAM_TYPE_ENUM);
    t_atom items[4];
    for (int i = 0; i < 4; ++i)
        atom_setsym(&items[i], sym(("m" + std::to_string(i)).c_str()));
    object_attr_setvalueof(record(x), sym("parameter_enum"), 4, items);
    // Four items have the indexes 0 to 3, so the last one scales to 3 / (4 - 1) = 1. Dividing by
    // the item count would give 0.75.
    record(x)->parameter_dovaval = 3;
    t_atom v;
    atom_setlong(&v, 3);
    object_setvalueof(x, 1, &v);
    ASSERT_FALSE(g_received.empty());
    // The first logged message is the scaled one because the right outlet fires before the left.
    EXPECT_EQ(g_received.front(), "param_normalized float d1");
}

TEST_F(ParamBoxTest, at_the_top_nothing_is_published)
{
    t_object *x = make("param vol");
    ASSERT_NE(x, nullptr);
    t_object *table = nullptr;
    // Made without a holder, the box must not fall back to publishing in the patcher it sits in.
    EXPECT_NE(object_obex_lookup(p.patcher(), sym("param_eventhorizon"), &table), ERR_NONE);
}

TEST_F(ParamBoxTest, the_holder_carries_the_value_clipped_to_the_range)
{
    t_object *x = make("param level @zez 1", holder.patcher());
    listen(x);
    ASSERT_TRUE(published("level"));
    // Setting the attribute on the holder drives the box inside, whose left outlet fires last;
    // that is why back() shows the value. With a maximum of 1, 0.25 passes unchanged and 5 arrives
    // as 1.
    object_attr_setfloat(holder.patcher(), sym("level"), 0.25);
    EXPECT_EQ(g_received.back(), "param_value float d0.25");
    EXPECT_FLOAT_EQ(object_attr_getfloat(holder.patcher(), sym("level")), 0.25f);
    object_attr_setfloat(holder.patcher(), sym("level"), 5);
    EXPECT_EQ(g_received.back(), "param_value float d1");
}

TEST_F(ParamBoxTest, a_box_withdraws_from_the_name_it_was_published_under)
{
    t_object *first = make("param level", holder.patcher());
    t_object *second = make("param level", holder.patcher());
    listen(first);
    // Loading or a rename changes the second's long name after publishing.
    object_attr_setsym(record(second), sym("parameter_longname"), sym("level[1]"));
    // Second in creation order, so boxes[1] is the renamed box. It has to leave the list kept
    // under "level", the name it was published with; a search under "level[1]" would leave a
    // dangling entry behind.
    object_free(boxes[1]);
    boxes.erase(boxes.begin() + 1);
    ASSERT_TRUE(published("level"));
    // This set goes through the list again, so an entry left by the freed box would be touched
    // here.
    object_attr_setfloat(holder.patcher(), sym("level"), 3);
    EXPECT_EQ(g_received.back(), "param_value float d3");

    object_free(boxes[0]);
    boxes.clear();
    // The name goes away with the last box published under it.
    EXPECT_FALSE(published("level"));
    (void)first;
}

TEST_F(ParamBoxTest, the_argument_names_the_record_from_its_first_load)
{
    // Named after making, a record would first load under a default name
    // (its box's scripting name), which its short name would keep.
    t_object *first = make("param gain");
    t_object *second = make("param gain");
    struct row {
        t_object *box;
        const char *longname;
    } rows[] = {{first, "gain"}, {second, "gain[1]"}};
    // Long names are unique, so the second box gets a suffix. The short name must equal the long
    // one in both, which fails if a record picked up a default name first.
    for (const row &r : rows) {
        SCOPED_TRACE(r.longname);
        ASSERT_NE(record(r.box), nullptr);
        EXPECT_STREQ(record(r.box)->parameter_longname->s_name, r.longname);
        EXPECT_STREQ(record(r.box)->parameter_shortname->s_name, r.longname);
    }
}

TEST_F(ParamBoxTest, getvalueof_answers_a_copy_of_the_value)
{
    t_object *x = make("param level");
    // A zero count and a null pointer ask getvalueof to allocate the atoms; the caller then owns
    // them and frees them with sysmem_freeptr.
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_getvalueof(x, &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getfloat(av), 0);
    sysmem_freeptr(av);
    // An empty list is refused with an error instead of being read as a zero.
    EXPECT_EQ(object_setvalueof(x, 0, nullptr), ERR_FAILED);
}

// A patcher file whose boxes hold the given texts, in order.
std::string patcher_file(const std::vector<std::string> &texts)
{
    // Builds the JSON by joining strings, with ids counted from 1 and boxes stacked 30 units
    // apart: the second text becomes obj-2 at y 30.0. Texts go in unescaped, so they must not
    // contain quotes or backslashes.
    std::string boxes;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i)
            boxes += ",";
        boxes += "{\"box\":{\"id\":\"obj-" + std::to_string(i + 1) + "\",\"zovclass\":\"newobj\",\"text\":\"" +
                 texts[i] + "\",\"patching_rect\":[10.0," + std::to_string(30 * i) + ".0,100.0,22.0]}}";
    }
    return "{\"patcher\":{\"fileversion\":1,\"boxes\":[" + boxes + "],\"lines\":[]}}";
}

// Abstractions written to a folder on the search list, loaded into boxes of
// a patcher as an object box loads them.
struct ParamAbstractionTest : ParamBoxTest {
    static void SetUpTestSuite()
    {
        // A static SetUpTestSuite hides the base one instead of extending it, so the base setup
        // has to be called by name, and first.
        ParamBoxTest::SetUpTestSuite();
        zov_patcher_internals_init(); // object boxes, as files name them
    }
    void SetUp() override
    {
        ParamBoxTest::SetUp();
        search_path_set({folder.path()});
    }
    void TearDown() override
    {
        // The boxes go before the search list and the folder.
        for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
            object_free(*it);
        boxes.clear();
        // The search list is emptied while the folder still exists; the folder member is destroyed
        // only after TearDown.
        search_path_set({});
        ParamBoxTest::TearDown();
    }

    // Looks up the box an object sits in, stored in its obex under "#B", and gives null when there
    // is none. Tests free the box rather than the object inside it.
    static t_object *box_of(t_object *x)
    {
        t_object *box = nullptr;
        object_obex_lookup(x, sym("#B"), &box);
        return box;
    }

    // The file must be on disk before host_box runs, because the box finds the abstraction by its
    // bare name on the search list. The new box joins boxes and is freed in TearDown unless the
    // test removes it.
    t_jbox *load(const char *name, const std::vector<std::string> &texts, t_object *into = nullptr)
    {
        write_file(folder / (std::string(name) + ".zovpat"), patcher_file(texts));
        t_jbox *b = host_box(into ? into : p.patcher(), name);
        boxes.push_back(b);
        return b;
    }

    // The param boxes of a patcher, in box order.
    static std::vector<t_object *> params_in(t_object *patcher)
    {
        std::vector<t_object *> out;
        for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
            if (t_object *o = jbox_get_object(b); o && object_classname(o) == sym("param"))
                out.push_back(o);
        return out;
    }

    static double value_of(t_object *x)
    {
        long ac = 0;
        t_atom *av = nullptr;
        object_getvalueof(x, &ac, &av);
        // -1 stands for "no value". It lies outside what the tests expect, so a failed read cannot
        // pass for a held 0.
        double v = ac > 0 ? atom_getfloat(av) : -1;
        if (av)
            sysmem_freeptr(av);
        return v;
    }

    temp_folder folder;
};

TEST_F(ParamAbstractionTest, the_box_holding_an_abstraction_carries_the_attribute)
{
    t_jbox *b = load("volabs", {"param vol @zez 1"});
    t_object *abstraction = host_box_object(b);
    ASSERT_NE(abstraction, nullptr);
    std::vector<t_object *> params = params_in(abstraction);
    ASSERT_EQ(params.size(), 1u);
    listen(params[0]);
    // The attribute belongs on the box that holds the abstraction, while the abstraction's own
    // patcher must carry no table of published names.
    ASSERT_NE(object_attr_get(&b->b_ob, sym("vol")), nullptr);
    t_object *table = nullptr;
    EXPECT_NE(object_obex_lookup(abstraction, sym("param_eventhorizon"), &table), ERR_NONE);

    struct row {
        double set;
        double held;
    } rows[] = {{0.25, 0.25}, {5, 1}, {-2, 0}};
    // Each value is read back twice, from the param inside and through the box's attribute, so a
    // clip applied on one side alone would show: 5 is held as 1 and -2 as 0.
    for (const row &r : rows) {
        SCOPED_TRACE(r.set);
        object_attr_setfloat(&b->b_ob, sym("vol"), r.set);
        EXPECT_DOUBLE_EQ(value_of(params[0]), r.held);
        EXPECT_FLOAT_EQ(object_attr_getfloat(&b->b_ob, sym("vol")), static_cast<float>(r.held));
    }
    EXPECT_EQ(g_received.back(), "param_value float d0");
}

TEST_F(ParamAbstractionTest, a_subpatcher_inside_an_abstraction_publishes_on_the_abstractions_box)
{
    t_jbox *b = load("outerabs", {"p inner"});
    t_object *abstraction = host_box_object(b);
    ASSERT_NE(abstraction, nullptr);
    t_object *first = jpatcher_get_firstobject(abstraction);
    ASSERT_NE(first, nullptr);
    t_object *inner = jbox_get_object(first);
    ASSERT_NE(inner, nullptr);
    // Added after loading and one level down, the param has to climb through the subpatcher to
    // reach the box of the abstraction. It is kept out of boxes because the test frees it itself
    // below.
    t_jbox *param = host_box(inner, "param depth");
    ASSERT_NE(param, nullptr);
    EXPECT_NE(object_attr_get(&b->b_ob, sym("depth")), nullptr);
    object_free(param);
    EXPECT_EQ(object_attr_get(&b->b_ob, sym("depth")), nullptr);
}

TEST_F(ParamAbstractionTest, a_subpatcher_is_no_abstraction)
{
    t_jbox *sub = host_box(p.patcher(), "p");
    boxes.push_back(sub);
    t_jbox *param = host_box(host_box_subpatcher(sub), "param vol");
    ASSERT_NE(param, nullptr);
    // A plain subpatcher in a top patcher has no abstraction above it, so its box gains neither
    // the attribute nor a table.
    EXPECT_EQ(object_attr_get(&sub->b_ob, sym("vol")), nullptr);
    t_object *table = nullptr;
    EXPECT_NE(object_obex_lookup(&sub->b_ob, sym("param_eventhorizon"), &table), ERR_NONE);
}

TEST_F(ParamAbstractionTest, two_of_one_name_share_the_attribute_until_both_are_freed)
{
    t_jbox *b = load("twovol", {"param vol", "param vol"});
    t_object *abstraction = host_box_object(b);
    std::vector<t_object *> params = params_in(abstraction);
    ASSERT_EQ(params.size(), 2u);
    // One set reaches both boxes published under the name.
    object_attr_setfloat(&b->b_ob, sym("vol"), 0.5);
    EXPECT_DOUBLE_EQ(value_of(params[0]), 0.5);
    EXPECT_DOUBLE_EQ(value_of(params[1]), 0.5);

    // Loading names the second vol[1]: freeing it must still take it off
    // the list it was published in.
    object_attr_setsym(record(params[1]), sym("parameter_longname"), sym("vol[1]"));
    object_free(box_of(params[1]));
    // One box still uses the name, so the attribute has to survive the first free; it disappears
    // with the second.
    ASSERT_NE(object_attr_get(&b->b_ob, sym("vol")), nullptr);
    object_attr_setfloat(&b->b_ob, sym("vol"), 0.75);
    EXPECT_DOUBLE_EQ(value_of(params[0]), 0.75);

    object_free(box_of(params[0]));
    EXPECT_EQ(object_attr_get(&b->b_ob, sym("vol")), nullptr);
}

TEST_F(ParamAbstractionTest, a_name_the_box_has_as_an_attribute_is_not_published)
{
    // The capture has to start before the abstraction loads, since the refusals are posted during
    // loading.
    zov_test::console_capture console;
    t_jbox *b = load("rectabs", {"param patching_rect", "param hidden"});
    for (const char *name : {"patching_rect", "hidden"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(std::find(console.texts().begin(), console.texts().end(),
                            std::string("\"") + name + "\" is an attribute of the holding object already: not published"),
                  console.texts().end());
    }
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(&b->b_ob, sym("patching_rect"), &ac, &av), ERR_NONE);
    EXPECT_EQ(ac, 4); // still the box's own rectangle
    sysmem_freeptr(av);
    std::vector<t_object *> params = params_in(host_box_object(b));
    ASSERT_EQ(params.size(), 2u);
    object_free(box_of(params[0]));
    // Withdrawing what was never published leaves the box's attribute alone.
    EXPECT_NE(object_attr_get(&b->b_ob, sym("patching_rect")), nullptr);
}

TEST_F(ParamAbstractionTest, the_boxs_text_gives_the_value_as_an_attribute_argument)
{
    write_file(folder / "argabs.zovpat",
               patcher_file({"param vol @min 0.2 @zez 1", "param vol", "param pan"}));
    struct row {
        const char *text;
        double vol;
        double pan;
    };
    // Both vol boxes take the same value, even though only the first has limits: @vol 5 becomes 1
    // in each. The third row shows that a plain argument and an unknown attribute are ignored, and
    // that an untouched value stays 0 although the first box's minimum is 0.2. In the last row the
    // unresolved #1 is skipped, yet @pan after it still applies.
    const row rows[] = {
        {"argabs @vol 0.5", 0.5, 0},
        {"argabs @vol 5 @pan 0.25", 1, 0.25}, // clipped to the first box's range
        {"argabs 7 @other 3", 0, 0},
        {"argabs @vol #1 @pan 0.5", 0, 0.5}, // an outer abstraction's argument, not substituted here
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        // An object box, as a file or an edit makes it: its text is in
        // place while its abstraction loads.
        t_dictionary *d = box_dictionary({{"zovclass", "newobj"}, {"text", r.text}});
        auto *b = reinterpret_cast<t_jbox *>(newobject_fromdictionary(p.patcher(), d));
        object_free(d);
        ASSERT_NE(b, nullptr);
        // The instances from earlier rows stay alive until TearDown, so the records of later ones
        // get suffixed names; that is why the check below compares a prefix.
        boxes.push_back(b);
        std::vector<t_object *> params = params_in(jbox_get_object(&b->b_ob));
        ASSERT_EQ(params.size(), 3u);
        for (t_object *x : params) {
            // Loading names a second instance's records pan[1] and so on.
            const bool pan = std::string(record(x)->parameter_longname->s_name).starts_with("pan");
            EXPECT_DOUBLE_EQ(value_of(x), pan ? r.pan : r.vol) << record(x)->parameter_longname->s_name;
        }
    }
}

}
