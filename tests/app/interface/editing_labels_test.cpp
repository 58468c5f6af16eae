// What the application gives the editor: the typing history the object
// box completes from, through the editing services.
#include "app/interface/editing_labels.h"

#include "app/object/zov_userhistory.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "ui/editing/editing_services.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

class editing_labels_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override
    {
        // The history is shared by the whole process, so it is emptied before and after each test.
        // Left-over entries would change the ranks.
        userhistory_reset();
        zovapp_editing_services_init();
    }
    void TearDown() override
    {
        // Takes the application's services out again, so that later tests do not reach them.
        zov_editing::editing_services_set(nullptr);
        userhistory_reset();
    }

    static std::vector<std::string> search(const char *text)
    {
        std::vector<zov_editing::history_match> found;
        // The search is limited to entries added under "newobj", which is why "qzother", added
        // under "other", does not turn up.
        zov_editing::editing_services_get().history_search(S("newobj"), text, found);
        std::vector<std::string> out;
        for (const auto &[name, rank] : found)
            out.push_back(std::string(name->s_name) + ":" + std::to_string(rank));
        return out;
    }

    zov_test::temp_home home;
};

TEST_F(editing_labels_test, the_history_added_through_the_services_is_the_one_searched)
{
    const auto &services = zov_editing::editing_services_get();
    EXPECT_EQ(search("qz"), std::vector<std::string>{});
    services.history_add(S("newobj"), S("qzmetro"), S("object"), nullptr);
    services.history_add(S("newobj"), S("qzpack"), S("object"), nullptr);
    services.history_add(S("other"), S("qzother"), S("object"), nullptr);
    services.history_add(S("newobj"), S("qzmetro"), S("object"), nullptr);
    // Adding a name once gives rank 2, and adding it again gives 3, so qzmetro comes before
    // qzpack.
    EXPECT_EQ(search("qz"), (std::vector<std::string>{"qzmetro:3", "qzpack:2"}));
    // The text may match inside a name, not just at its start.
    EXPECT_EQ(search("pack"), (std::vector<std::string>{"qzpack:2"}));
    // Matching heeds case.
    EXPECT_EQ(search("QZ"), std::vector<std::string>{});
}

}
