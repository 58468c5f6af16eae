// A process where no audio engine bound its routines (bound routines stay
// bound, so this needs a program of its own).
#include "tests/objects/data/array/array_support.h"

namespace {

using namespace zov_test;

class ArrayBufferUnboundTest : public array_test {};

TEST_F(ArrayBufferUnboundTest, every_bang_posts_that_the_routines_are_missing)
{
    console_capture console;
    for (const char *cls : {"array.tobuffer", "array.frombuffer"}) {
        box_object x(cls, "somebuffer");
        x.send(0, "bang");
        x.send(0, "bang");
        EXPECT_TRUE(decoded().empty()) << cls;
    }
    EXPECT_EQ(console.texts(), std::vector<std::string>(4, "can't resolve Sonra methods"));
}

}
