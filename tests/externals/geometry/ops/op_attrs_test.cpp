// Attributes the operators grey out on the box that wraps them: the state
// of a new box (after its text's arguments), and after each setting that
// changes it; an engine object without a box only stores the value.
#include "externals/geometry/box/vdr_geometry_box.h"
#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/ops/attribute_ops.h"
#include "externals/geometry/ops/deformer_ops.h"
#include "externals/geometry/ops/edit_ops.h"
#include "tests/externals/geometry/geometry_patcher.h"

#include "support/kernel_fixture.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class OpAttrs : public ::testing::Test, public zov_test::geometry_patcher {
protected:
    // gtest runs this before the first test of the suite, so the operator classes and the box
    // class are registered before a test makes one by name.
    static void SetUpTestSuite()
    {
        zov_test::geometry_classes_once([] {
            jutil::vdr_geom_normgen_init();
            jutil::vdr_geom_texgen_init();
            jutil::vdr_geom_deformers_init();
            jutil::vdr_geom_crop_close_init();
            jutil::vdr_geom_distribute_init();
            jutil::zov_vdr_geometry_initclass();
        });
    }
};

// Rows go both ways, because an attribute has to come back as well as go grey: a twist made with
// axis points starts with start and end enabled, and setting axis to Z must disable both again
// while custom_axis stays disabled.
TEST_F(OpAttrs, the_box_greys_out_what_the_setting_leaves_unused)
{
    // "" in set: the new box as its text made it.
    const struct {
        const char *text, *attr, *value;
        // An attribute in neither list is not checked, so a row must name those whose flag matters
        // to it.
        std::vector<const char *> enabled, disabled;
    } rows[] = {
        {"vdr.geom.normgen", "", "", {"crease_angle"}, {}},
        {"vdr.geom.normgen @type face", "", "", {}, {"crease_angle"}},
        {"vdr.geom.normgen", "type", "vertex", {}, {"crease_angle"}},
        {"vdr.geom.normgen @type vertex", "type", "crease_angle", {"crease_angle"}, {}},
        {"vdr.geom.texgen", "", "", {"planenorm"}, {}},
        {"vdr.geom.texgen", "type", "spherical", {}, {"planenorm"}},
        {"vdr.geom.texgen @type triplanar", "type", "planar", {"planenorm"}, {}},
        {"vdr.geom.twist", "", "", {}, {"start", "end", "custom_axis"}},
        {"vdr.geom.twist", "axis", "points", {"start", "end"}, {"custom_axis"}},
        {"vdr.geom.twist", "axis", "custom", {"custom_axis"}, {"start", "end"}},
        {"vdr.geom.twist @axis points", "", "", {"start", "end"}, {"custom_axis"}},
        {"vdr.geom.twist @axis points", "axis", "Z", {}, {"start", "end", "custom_axis"}},
        {"vdr.geom.distribute", "", "", {"seed", "count"}, {}},
        {"vdr.geom.distribute", "mode", "centroid", {}, {"seed", "count"}},
        {"vdr.geom.distribute @mode centroid", "mode", "random", {"seed", "count"}, {}},
        {"vdr.geom.crop", "", "", {}, {"invert"}},
        {"vdr.geom.crop", "mode", "simple", {"invert"}, {}},
        {"vdr.geom.crop @mode simple", "", "", {"invert"}, {}},
        {"vdr.geom.crop @mode simple", "mode", "cut", {}, {"invert"}},
    };
    for (const auto &r : rows) {
        const std::string what = std::string(r.text) + " / " + r.attr + " " + r.value;
        // A new box for each row keeps the flags left by one setting out of the next row's result.
        t_object *b = box(r.text);
        ASSERT_NE(b, nullptr) << what;
        // An empty attr sends nothing, so the flags read below are those the box text alone
        // produced.
        if (*r.attr) {
            send(b, 0, r.attr, gensym(r.value));
            // The flags are read only after the queued low-priority work has run, so an update
            // deferred to that queue is counted too.
            zov_test::pump_low_priority_queue();
            // The setting went to the box but is read back from the engine, which shows that the
            // box passed it on. Symbols with the same text are one pointer, so comparing pointers
            // compares names.
            EXPECT_EQ(vdr_attr_getsym(engine(b), gensym(r.attr)), gensym(r.value)) << what;
        }
        for (const char *a : r.enabled)
            EXPECT_EQ(object_attr_getdisabled(b, gensym(a)), 0) << what << ": " << a;
        for (const char *a : r.disabled)
            EXPECT_EQ(object_attr_getdisabled(b, gensym(a)), 1) << what << ": " << a;
        object_free(boxOf(b));
    }
}

TEST_F(OpAttrs, without_a_box_a_setting_only_stores_its_value)
{
    const struct {
        const char *cls, *attr, *value;
    } rows[] = {{"vdr_geom_normgen", "type", "face"},     {"vdr_geom_texgen", "type", "spherical"},
                {"vdr_geom_twist", "axis", "points"},     {"vdr_geom_distribute", "mode", "centroid"},
                {"vdr_geom_crop", "mode", "simple"}};
    for (const auto &r : rows) {
        t_symbol *cls = gensym(r.cls);
        void *x = vdr_object_new(cls, cls, nullptr, nullptr);
        ASSERT_NE(x, nullptr) << r.cls;
        // Here the setter is called on the engine directly, with no box in between, and must
        // report success as well as store the value.
        EXPECT_EQ(vdr_attr_setsym(x, gensym(r.attr), gensym(r.value)), ERR_NONE) << r.cls;
        EXPECT_EQ(vdr_attr_getsym(x, gensym(r.attr)), gensym(r.value)) << r.cls;
        // The message is sent with no box to grey anything out on. Nothing is expected of its
        // result; the row only needs the call to return.
        vdr_object_method(x, gensym("updateattrs"));
        vdr_object_free(x);
    }
}

} // namespace
