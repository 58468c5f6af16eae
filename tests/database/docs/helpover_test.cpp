// The help overlay's least form and the plain text of a description.
#include "database/docs/helpover.h"

#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/search_path.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/xmltree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Prepares the kernel, the XML tree and the helpover class once for all tests here. No patcher
// view is created, and the second test depends on that.
class helpover_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init_editor();
        xmltree_init();
        helpover_initclass();
    }
};

TEST_F(helpover_test, a_description_reduced_to_its_plain_text)
{
    // Tags disappear, each run of spaces and line breaks shrinks to one space, and a double quote
    // becomes an apostrophe.
    const struct {
        const char *description;
        long answer;
        const char *plain;
    } cases[] = {
        {"<b>bold</b> and\n <i>it\"alic</i>", 0, "bold and it'alic"},
        {"plain   text", 0, "plain text"},
        {"", -1, nullptr}, // no text node to gather
        {"<b>unclosed", -1, nullptr},
    };
    for (const auto &c : cases) {
        // The result has to fit in the length of the description plus a terminator. Filling with
        // 'x' means a forgotten terminator cannot pass unnoticed.
        std::vector<char> out(std::strlen(c.description) + 1, 'x');
        EXPECT_EQ(helpover_strip_tags(c.description, out.data()), c.answer) << c.description;
        if (c.plain) {
            EXPECT_STREQ(out.data(), c.plain) << c.description;
        }
    }
}

TEST_F(helpover_test, without_the_toolkit_or_a_help_patcher_no_overlay_is_made)
{
    temp_folder dir;
    search_path_set({dir.path()});
    // The view and the box are null and the search path holds an empty folder, so there is nothing
    // to attach a balloon to and no help patcher to open.
    void *made = object_new(gensym("nobox"), gensym("helpover"), nullptr, gensym("dsp.tarn"), nullptr, gensym("<="),
                            "less or equal");
    EXPECT_EQ(made, nullptr);
}

}
