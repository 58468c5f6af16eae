// A documentation entry names its reference page after the entry.
#include "browsers/objectinfo.h"

#include "support/kernel_fixture.h"
#include "support/refpage_lookup.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

TEST(objectinfo, its_reference_page_is_the_entry_name_through_the_lookup)
{
    zov_test::kernel_init();
    objectinfo_initclass();
    // The dotted name shows that an entry's name reaches the lookup whole and isn't cut at the
    // dot.
    const struct {
        const char *name;
        const char *page;
    } rows[] = {{"metro", "metro"}, {"jit.matrix", "jit.matrix"}};
    for (const auto &r : rows) {
        t_objectinfo *x = objectinfo_new(gensym(r.name), nullptr, gensym("object"));
        ASSERT_NE(x, nullptr);
        // The lookup takes a plain object, so it gets the header inside the entry.
        EXPECT_EQ(zov_test::refpage_through_lookup(&x->ob), r.page);
        object_free(x);
    }
}

}
