// The delivered bundle found by name on the search path: the plain box and
// the refusals of classes it has no engine object for.
#include "patcher/documents/jpatcher_newobject.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/vidra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Builds boxes from their text inside a real patcher and checks which engine object, if any,
// stands behind each one. The suite starts the kernel and the box classes once, and SetUp then
// points the search path at the built externals before each test makes a box. Both tests go
// through box(), read the engine object from the result and compare its class name with the box
// name, dots turned to underscores.
class GeometryBundle : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_test::content_box_classes();
    }
    void SetUp() override
    {
        // Without the variable the path falls back to "./app/bin/externals", relative to the
        // working directory.
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        zov_test::search_path_set({std::string(build ? build : ".") + "/app/bin/externals"});
    }

    // Binds #P to the fixture's patcher while the box is created and puts the old binding back
    // afterwards, so nested or later creations see what was there before. Returns the object
    // inside the box, or null when no box was made.
    t_object *box(const std::string &text)
    {
        t_symbol *hp = gensym("#P");
        void *was = hp->s_thing;
        hp->s_thing = p.patcher();
        t_dictionary *d = zov_test::box_dictionary({{"zovclass", "newobj"}, {"text", text}});
        t_object *b = newobject_fromdictionary(p.patcher(), d);
        object_free(d);
        hp->s_thing = was;
        return b ? jbox_get_object(b) : nullptr;
    }

    zov_test::patcher_fixture p;
};

TEST_F(GeometryBundle, the_plain_box_loads_and_operators_without_engine_classes_are_refused)
{
    t_object *plain = box("vdr.geometry");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(object_classname(plain), gensym("vdr.geometry"));
    void *engine = zov_vdr_box_vdrob(plain);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(vdr_object_classname(engine), gensym("vdr_geometry"));

    // The bundle's operators wrap their engine classes.
    for (const char *name :
         {"vdr.geom.normgen", "vdr.geom.xform", "vdr.geom.togeom", "vdr.geom.tomatrix", "vdr.geom.todict"}) {
        // "vdr.geom.normgen" must give an engine object of class "vdr_geom_normgen".
        void *op = zov_vdr_box_vdrob(box(name));
        ASSERT_NE(op, nullptr) << name;
        std::string engine(name);
        std::replace(engine.begin(), engine.end(), '.', '_');
        EXPECT_EQ(vdr_object_classname(op), gensym(engine.c_str()));
    }

    for (const char *name : {"vdr.geom.matrix"}) {
        // A new capture per name ties the posted text to this one box. The message is searched
        // for, so other posts do not matter.
        zov_test::console_capture console;
        t_object *o = box(name);
        EXPECT_EQ(zov_vdr_box_vdrob(o), nullptr) << name;
        const auto texts = console.texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), "vdr.geometry: could not allocate object"), texts.end())
            << name;
    }
    zov_test::console_capture console;
    EXPECT_EQ(zov_vdr_box_vdrob(box("vdr.geom.nosuch")), nullptr);
}

} // namespace

namespace {

TEST_F(GeometryBundle, the_generation_operators_and_the_renderer_output_load_with_it)
{
    // Opened before the first box, so a post from any of the four loads fails the empty check at
    // the end.
    zov_test::console_capture console;
    for (const char *name : {"vdr.geom.shape", "vdr.geom.join", "vdr.geom.multiple", "vdr.geom.tomesh"}) {
        t_object *o = box(name);
        void *engine = zov_vdr_box_vdrob(o);
        ASSERT_NE(engine, nullptr) << name;
        std::string engineName = name;
        std::replace(engineName.begin(), engineName.end(), '.', '_');
        EXPECT_EQ(vdr_object_classname(engine), gensym(engineName.c_str()));
    }
    // The resampler the multiple operator needs is there.
    EXPECT_TRUE(console.texts().empty());
}

} // namespace
