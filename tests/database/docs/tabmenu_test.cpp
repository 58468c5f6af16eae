// The documentation's tab menus: operators' file-name parts, the reference
// page name a help patcher's file name gives, and menus that need the
// toolkit.
#include "database/docs/tabmenu.h"

#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

TEST(tabmenu, operators_map_to_file_name_parts)
{
    kernel_init_editor();
    // The last two rows are names without a mapping, which come back unchanged. "+=" also shows
    // that the whole name is looked up: its "+" is not turned into "plus".
    const struct {
        const char *op, *file;
    } cases[] = {{"+", "plus"}, {"-", "minus"}, {"*", "times"}, {"/", "div"},   {"%", "mod"},  {">", "gt"},
                 {"<", "lt"},   {"==", "eq"},   {"!=", "noteq"}, {"<=", "lte"}, {">=", "gte"}, {"cycle", "cycle"},
                 {"+=", "+="}};
    for (const auto &c : cases)
        EXPECT_EQ(map_objectname_to_filename(S(c.op)), S(c.file)) << c.op;
    EXPECT_EQ(openhelp(S("cycle"), S("")), -1);
}

TEST(tabmenu, the_fallback_reference_page_name_of_a_help_file)
{
    kernel_init_editor();
    patcher_fixture p;
    // The help suffix is dropped and only the first remaining dot becomes an underscore, so
    // "a.b.c.zovhelp" gives "a_b.c". Another suffix or an empty name gives null.
    const struct {
        const char *file;
        const char *ref;
    } cases[] = {{"vdr.matrix.zovhelp", "vdr_matrix"}, {"a.b.c.zovhelp", "a_b.c"}, {"metro.zovhelp", "metro"},
                 {"metro.zovpat", nullptr},           {"", nullptr}};
    for (const auto &c : cases) {
        // Written straight into the patcher's record, so no such file has to exist.
        jpatcher_cast(p.patcher())->p_filename = S(c.file);
        EXPECT_EQ(tabmenu_fallbackrefpagename(S("box"), p.patcher()), c.ref ? S(c.ref) : nullptr) << c.file;
    }
    jpatcher_cast(p.patcher())->p_filename = S("");
    // A menu without related items (no class information), and a choice
    // that opens nothing.
    t_jpopupmenu *menu = nullptr;
    // A non-null start value that is never followed; finding null afterwards proves that the call
    // wrote to it.
    linklist *related = reinterpret_cast<linklist *>(1);
    tabmenu_makeobjectmenu(S("box"), "metro", S("metro"), 1, &menu, &related);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(related, nullptr);
    jpopupmenu_destroy(menu);
    // Passes with no related list at all; the loop only requires that each call returns.
    for (long item : {1L, 2L, 10L})
        tabmenu_result(nullptr, S("metro"), S("metro"), S("metro"), item, nullptr);
}

}
