// The edit-lock code word is a setting: the environment replaces the
// default, and only a word of six lower-case letters is taken.
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class jpatcher_codeword_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("ZOV_EDIT_CODEWORD", "qwerty", 1);
        zov_test::kernel_init();
    }
};

TEST_F(jpatcher_codeword_test, allowedit_takes_the_configured_word_only)
{
    zov_test::patcher_fixture p;
    t_object *x = p.patcher();
    const struct {
        const char *word;
        long noedit_after;
    } rows[] = {{"kestry", 1}, {"QWERTY", 1}, {"qwerty", 0}};
    for (const auto &row : rows) {
        object_attr_setlong(x, gensym("noedit"), 1);
        object_method(x, gensym("allowedit"), gensym(row.word));
        EXPECT_EQ(object_attr_getlong(x, gensym("noedit")), row.noedit_after) << row.word;
    }
}

}
