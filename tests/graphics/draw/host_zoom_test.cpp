// In the host-program mode the host owns the scale of its windows.
#include "tests/graphics/draw/draw_fixture.h"

namespace {

TEST(host_zoom_test, the_global_zoom_is_left_to_the_host)
{
    zov_test::draw_init(0x06 | 0x08);
    jgraphics_setglobalzoomfactor(1.5);
    EXPECT_EQ(jgraphics_getglobalzoomfactor(), 1.0);
}

}
