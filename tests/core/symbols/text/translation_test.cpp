/*
 * Runs the four translation lookups, first with no table installed and then through one that
 * install() fills and hands to translation_core_map. The mapped table is state the lookups share,
 * so TearDown unmaps it after each test and the next one starts without a table. A test that wants
 * translations has to call install() itself.
 */
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class translation : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    // A table with two translations and one entry that holds nothing.
    void install()
    {
        table_ = hashtab_new(0);
        // On failure ASSERT_NE returns from install() alone, before anything is mapped.
        ASSERT_NE(table_, nullptr);
        hashtab_flags(table_, 2); // values are symbols, never freed
        hashtab_storesym(table_, gensym("Basic"), gensym("Grundlegend"));
        hashtab_storesym(table_, gensym("%d items in %s"), gensym("%d Dinge in %s"));
        hashtab_storesym(table_, gensym("Empty"), nullptr);
        translation_core_map(table_);
    }

    void TearDown() override
    {
        // Unmapped before it is freed, so no lookup can reach a freed table.
        translation_core_map(nullptr);
        if (table_)
            object_free(table_);
    }

    hashtab *table_ = nullptr;
};

TEST_F(translation, without_a_table_every_lookup_gives_back_its_input)
{
    const char *text = "Basic";
    // Compares addresses, not text: the very pointer passed in must come back.
    EXPECT_EQ(str_tr(text), text);
    EXPECT_EQ(str_tr(nullptr), nullptr);
    EXPECT_EQ(gensym_tr(text), gensym("Basic"));
    EXPECT_EQ(symbol_tr(gensym("Basic")), gensym("Basic"));
    EXPECT_EQ(symbol_tr(nullptr), nullptr);
    char buf[64];
    EXPECT_EQ(sprintf_tr(buf, "%d items in %s", 3, "box"), 14);
    EXPECT_STREQ(buf, "3 items in box");
}

TEST_F(translation, translates_through_the_installed_table)
{
    install();
    struct row {
        const char *text;
        const char *expected;
    };
    const row rows[] = {
        {"Basic", "Grundlegend"},
        {"Color", "Color"}, // no entry
        {"Empty", "Empty"}, // an entry holding null counts as none
        {"", ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(gensym_tr(r.text), gensym(r.expected));
        EXPECT_EQ(symbol_tr(gensym(r.text)), gensym(r.expected));
        // For "Color", which has no entry, the answer is still the symbol's own string; without a
        // table it would be the argument.
        EXPECT_EQ(str_tr(r.text), gensym(r.expected)->s_name); // interned, never the argument
    }
    EXPECT_EQ(symbol_tr(nullptr), nullptr);
    EXPECT_EQ(gensym_tr(nullptr), gensym(""));
}

TEST_F(translation, sprintf_tr_formats_with_the_translated_format)
{
    install();
    char buf[64];
    EXPECT_EQ(sprintf_tr(buf, "%d items in %s", 3, "box"), 14);
    EXPECT_STREQ(buf, "3 Dinge in box");
    EXPECT_EQ(sprintf_tr(buf, "%s!", "plain"), 6);
    EXPECT_STREQ(buf, "plain!");
    // A null format counts as empty text: the buffer is terminated at once.
    EXPECT_EQ(sprintf_tr(buf, nullptr), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(sprintf_tr(nullptr, "x"), 0);
}

} // namespace
