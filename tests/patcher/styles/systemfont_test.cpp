#include "zov/systemfont.h"

#include "support/kernel_fixture.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(systemfont_test, the_interface_font_and_its_quoted_name)
{
    zov_test::kernel_init();
    EXPECT_EQ(systemfontsym(), gensym("Lato Regular"));
    EXPECT_EQ(std::string(systemfontname()), "\"Lato Regular\"");
    // The text stays valid: it is no scratch buffer of later calls.
    const char *first = systemfontname();
    EXPECT_EQ(systemfontname(), first);
}

}
