// Opening the browser on a search text: the fragment and section that the
// browser window is made with.
#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/browsersearch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> &made()
{
    static std::vector<std::string> m;
    return m;
}

// Stands for the browser window: records what it is made with, makes none.
void *browser_new(t_symbol *fragment, t_symbol *section)
{
    made().push_back(std::string(fragment->s_name) + " " + section->s_name);
    return nullptr;
}

TEST(search_open, the_text_is_encoded_into_the_fragment_of_its_section)
{
    zov_test::kernel_init();
    t_class *c = class_new("unibrowser", fn_cast<method>(browser_new), nullptr, sizeof(t_object), nullptr,
                           ATOM_SYMBOL, ATOM_SYMBOL, 0);
    class_register(_sym_nobox, c);
    EXPECT_EQ(unibrowser_openwithsearchstring("kind:audio drum&x", 1), 0);
    EXPECT_EQ(unibrowser_openwithsearchstring("cycle~", 0), 0);
    EXPECT_EQ(unibrowser_openwithsearchstring(nullptr, 1), -1);
    EXPECT_EQ(made(), (std::vector<std::string>{"#browse/kind%3Aaudio%20drum&x file", "#search/cycle%7E docs"}));
    // Longer fragments are cut to 2,047 characters.
    made().clear();
    unibrowser_openwithsearchstring(std::string(1000, '%').c_str(), 1);
    ASSERT_EQ(made().size(), 1u);
    EXPECT_EQ(made()[0].size(), 2047u + 5u);
}

} // namespace
