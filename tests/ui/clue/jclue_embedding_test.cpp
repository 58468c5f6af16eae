// The hint calls in the embedding mode: nothing is shown or stored, and
// clearing leaves the windows alone.
#include "ui/clue/jclue.h"

#include "support/kernel_fixture.h"
#include "zov/kernel.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

TEST(jclue_embedding, hints_do_nothing_and_clearing_empties_only_the_store)
{
    zov_test::kernel_init(ZOV_TARGET_PLUGIN | ZOV_TARGET_RUNTIME);
    jclue_writetext(1, nullptr, "headline", "text");
    jclue_writemessage(gensym("jpatcher"), gensym("inspectorbutton"));
    EXPECT_EQ(zov_clue::last().headline, "");
    EXPECT_EQ(zov_clue::last().message_key, "");
    char kept[] = "kept";
    char *headline = kept;
    jclue_getmessage(gensym("jpatcher"), gensym("inspectorbutton"), &headline, nullptr);
    EXPECT_EQ(headline, kept);
    jclue_clear(0, 0);
    EXPECT_EQ(zov_clue::last().text, "");
}

}
