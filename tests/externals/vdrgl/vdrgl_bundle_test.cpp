// The delivered renderer bundles found by name on the search path: the
// renderer mesh box before any geometry bundle, and the transform feedback.
#include "patcher/documents/jpatcher_newobject.h"
#include "support/kernel_fixture.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/vidra.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class VdrGlBundle : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_test::content_box_classes();
    }
    void SetUp() override
    {
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        zov_test::search_path_set({std::string(build ? build : ".") + "/app/bin/externals"});
    }
    t_object *box(const std::string &text)
    {
        t_dictionary *d = zov_test::box_dictionary({{"zovclass", "newobj"}, {"text", text}});
        t_object *b = newobject_fromdictionary(p.patcher(), d);
        object_free(d);
        return b ? jbox_get_object(b) : nullptr;
    }

    zov_test::patcher_fixture p;
};

TEST_F(VdrGlBundle, the_renderer_mesh_and_the_transform_feedback_load_by_name)
{
    t_object *mesh = box("vdr.gl.mesh");
    void *engine = zov_vdr_box_vdrob(mesh);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(vdr_object_classname(engine), gensym("vdr_gl_mesh"));
    t_object *tf = box("vdr.gl.tf 2");
    ASSERT_NE(zov_vdr_box_vdrob(tf), nullptr);
    EXPECT_EQ(vdr_attr_getlong(zov_vdr_box_vdrob(tf), gensym("numbuffers")), 2);
}

} // namespace
