// The command line inside a host with the host-integration target: the
// host has no documentation of ours, whatever the look-up asks for.
#include "database/refpage.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "ui/console/repler_fixture.h"
#include "zov/dictionary.h"
#include "zov/kernel.h"
#include "zov/object.h"

#include <gtest/gtest.h>

namespace {

class repler_host_test : public zov_test::repler_fixture {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init(ZOV_TARGET_ZFD);
        repler_fixture::SetUpTestSuite();
    }
    void run(const char *text) const
    {
        object_method(gensym("##genericrepl##")->s_thing, gensym("exec"), nullptr, box, text, nullptr, nullptr,
                      nullptr);
    }
};

TEST_F(repler_host_test, every_documentation_look_up_answers_that_there_is_none)
{
    // A class with a reference page, which the application would quote.
    t_dictionary *info = dictionary_new();
    dictionary_appendstring(info, gensym("digest"), "Output a bang");
    object_refpage_register_class_info(gensym("box"), gensym("replmetro"), info);
    const char *const lines[] = {"? replmetro", "man replmetro stop", "? unknownthing", "_ doc replmetro"};
    for (const char *text : lines) {
        zov_test::console_capture posts;
        run(text);
        EXPECT_EQ(posts.texts(), std::vector<std::string>{"Zov documentation is not available within Dova"}) << text;
    }
    object_refpage_register_class_info(gensym("box"), gensym("replmetro"), nullptr);
}

} // namespace
