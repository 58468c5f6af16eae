/*
 * Checks that the common symbols sit at fixed positions in their table and are the same records
 * that gensym returns. The table is read both as an array of words through word(), where index 0
 * is the version and not a symbol, and through the _sym_ names, and the two views must agree.
 * Further tests cover the predefined symbol array, the ps_ globals that point into it, and the
 * patcher variables that jpatcher_kernel_syms_init fills. Symbols are mostly compared by address,
 * since one name must have one record.
 */
#include "core/symbols/atoms/common_symbols.h"

#include "support/kernel_fixture.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class CommonSymbolsTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the tests share one symbol table. Each must leave it fit
    // for the others.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        mess_init();
    }

    // External objects read the table as words.
    static t_symbol *word(int n) { return reinterpret_cast<t_symbol **>(common_symbols_gettable())[n]; }
};

TEST_F(CommonSymbolsTest, slots_hold_their_names)
{
    struct Row {
        int slot;
        const char *name;
    };
    const Row rows[] = {
        {1, "_preset"},   {85, "bang"},      {125, "<default>"}, {161, ","},
        {162, "-"},       {163, ";"},        {164, " "},         {269, "delete"},
        {270, "delete"},  {569, "lines"},    {644, "insert"},    {646, "insert"},
        {692, "iso-8859-1"}, {781, "lines"}, {812, "zov"},       {921, ""},
        {1043, "#B"},     {1404, "utf-8"},   {1453, "zzz"},      {1454, "Sans Serif"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.slot);
        ASSERT_NE(word(r.slot), nullptr);
        EXPECT_STREQ(word(r.slot)->s_name, r.name);
        // Equal text is not enough: a second record with the same name would pass the string check
        // and fail this one.
        EXPECT_EQ(word(r.slot), gensym(r.name));
    }
}

TEST_F(CommonSymbolsTest, word_zero_is_500_and_every_slot_is_filled)
{
    t_common_symbols_table *table = common_symbols_gettable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->version, 500);
    // Collects addresses, not names. Of 1454 slots, three repeat a symbol held elsewhere, which
    // leaves 1451; any other number means that a further name is doubled or a pair has come apart.
    std::set<t_symbol *> distinct;
    // Starts at 1 because word 0 holds the number 500, which must not be followed as a pointer.
    for (int n = 1; n <= 1454; ++n) {
        ASSERT_NE(word(n), nullptr) << "slot " << n;
        EXPECT_EQ(gensym(word(n)->s_name), word(n)) << "slot " << n;
        distinct.insert(word(n));
    }
    // Three names hold two slots each.
    EXPECT_EQ(distinct.size(), 1451u);
}

TEST_F(CommonSymbolsTest, paired_slots_hold_one_symbol)
{
    // Both slots of a pair have to stay, even though they hold the same symbol: dropping one would
    // move every later slot down by one.
    const int pairs[][2] = {{269, 270}, {644, 646}, {569, 781}};
    for (auto &p : pairs) {
        SCOPED_TRACE(p[0]);
        EXPECT_EQ(word(p[0]), word(p[1]));
    }
    EXPECT_EQ(_sym_delete, _sym_delete_2);
    EXPECT_EQ(_sym_insert, _sym_insert_2);
    EXPECT_EQ(_sym_lines, _sym_lines_2);
}

TEST_F(CommonSymbolsTest, named_access_reaches_the_same_slots)
{
    struct Row {
        t_symbol *named;
        int slot;
    };
    // Samples from the start to the very last slot. An entry added or lost in the middle shifts
    // all names after it, so the later rows fail and the first failing one shows roughly where.
    const Row rows[] = {
        {_sym__preset, 1}, {_sym_bang, 85}, {_sym_angle_default, 125}, {_sym_comma, 161},
        {_sym_hyphen, 162}, {_sym_semicolon, 163}, {_sym_space, 164}, {_sym_ms_ansi, 866},
        {_sym_nothing, 921}, {_sym_pound_P, 1046}, {_sym_us_ascii, 1391}, {_sym_Sans_Serif, 1454},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.slot);
        EXPECT_EQ(r.named, word(r.slot));
    }
}

TEST_F(CommonSymbolsTest, the_empty_slot_is_the_predefined_empty_symbol)
{
    // Slot 921, gensym, the global and the last element of the predefined array must all lead to
    // one record.
    EXPECT_EQ(word(921), ps_);
    EXPECT_EQ(gensym(""), ps_);
    EXPECT_EQ(ps_, &s_predefined_symbols[s_predefined_symbol_count - 1]);
}

TEST_F(CommonSymbolsTest, table_address_is_stable)
{
    t_common_symbols_table *table = common_symbols_gettable();
    EXPECT_EQ(common_symbols_gettable(), table);
    EXPECT_EQ(_common_symbols, table);
    // Repeated on purpose: code may keep the table's address, so another initialization must not
    // move it.
    common_symbols_init();
    common_symbols_init();
    EXPECT_EQ(_common_symbols, table);
    EXPECT_EQ(common_symbols_gettable(), table);
}

TEST_F(CommonSymbolsTest, predefined_array_is_found_without_new_records)
{
    // An ASSERT, as element 535 is read directly below.
    ASSERT_EQ(s_predefined_symbol_count, 536u);
    EXPECT_STREQ(s_predefined_symbols[0].s_name, "zov");
    EXPECT_STREQ(s_predefined_symbols[535].s_name, "");
    // Taken before the lookups. If any gensym in the loop made a record instead of finding the
    // predefined one, the total after it would be higher.
    t_atom_long total = symtab_total();
    std::set<std::string> names;
    for (size_t i = 0; i < s_predefined_symbol_count; ++i) {
        symbol *s = &s_predefined_symbols[i];
        names.insert(s->s_name);
        // The name is copied first, so the lookup gets a different address and can succeed only by
        // comparing characters.
        EXPECT_EQ(gensym(std::string(s->s_name).c_str()), s) << s->s_name;
    }
    EXPECT_EQ(names.size(), 536u);
    EXPECT_EQ(symtab_total(), total);
}

TEST_F(CommonSymbolsTest, hot_globals_point_into_the_predefined_array)
{
    struct Row {
        t_symbol *global;
        const char *name;
    };
    const Row rows[] = {
        {ps_int, "int"},         {ps_float, "float"},   {ps_symbol, "symbol"},
        {ps_list, "list"},       {ps_anything, "anything"}, {ps_bang, "bang"},
        {ps_set, "set"},         {ps_in1, "in1"},       {ps_in2, "in2"},
        {ps_ft1, "ft1"},         {ps_ft2, "ft2"},       {ps_assist, "assist"},
        {ps_click, "click"},     {ps_dblclick, "dblclick"}, {ps_enable, "enable"},
        {ps_update, "update"},   {ps_monitor, "monitor"}, {ps_, ""},
    };
    const symbol *first = &s_predefined_symbols[0];
    const symbol *last = &s_predefined_symbols[s_predefined_symbol_count - 1];
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(r.global, nullptr);
        EXPECT_STREQ(r.global->s_name, r.name);
        // Checks where the record lives, not just its name: a global set to a symbol allocated
        // elsewhere would fail here.
        EXPECT_TRUE(r.global >= first && r.global <= last);
        EXPECT_EQ(gensym(r.name), r.global);
    }
}

TEST_F(CommonSymbolsTest, patcher_and_kernel_variables)
{
    jpatcher_kernel_syms_init();
    struct Row {
        // The address of the variable, not its value, so that a row shows what the variable holds
        // at the time of the check.
        t_symbol *const *var;
        const char *name;
    };
    const Row rows[] = {
        {&ps_set, "set"},               {&ps_bgcolor, "bgcolor"},
        {&ps_mousedown, "mousedown"},   {&ps_pound_PD, "#PD"},
        {&ps_jp_position, "position"},  {&ps_zorder, "zorder"},
        {&ps_key_backslash, "key_backslash"}, {&ps_key_tab, "key_tab"},
        {&ps_hashbox, "###box###"},     {&ps_Basic, "Basic"},
        {&ps_Parameter, "Parameter"},   {&ps_Recent, "Recent"},
        {&ps_jpatcheranimator_end, "jpatcheranimator_end"},
        {&ps_All, "All \xE2\x96\xBE"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(*r.var, nullptr);
        EXPECT_STREQ((*r.var)->s_name, r.name);
    }

    // Kept to show that a second initialization gives the same symbols again.
    t_symbol *bgcolor = ps_bgcolor;
    t_symbol *all = ps_All;
    jpatcher_kernel_syms_init();
    EXPECT_EQ(ps_bgcolor, bgcolor);
    EXPECT_EQ(ps_All, all);
    EXPECT_EQ(ps_set, gensym("set"));
}

TEST_F(CommonSymbolsTest, kernel_variables_follow_the_translation_table_of_the_run)
{
    hashtab *table = hashtab_new(0);
    ASSERT_NE(table, nullptr);
    hashtab_flags(table, 2); // values are symbols, never freed
    const struct {
        const char *english;
        const char *german;
    } words[] = {{"Basic", "Grundlegend"}, {"Color", "Farbe"}, {"Common", "Allgemein"}, {"Layout", "Anordnung"},
                 {"Recent", "Zuletzt"},    {"All", "Alle"},    {"Parameter", "Parameter (de)"}};
    // The table maps symbol to symbol. "Parameter" gets an entry too, so that its row below proves
    // the entry is ignored, not merely absent.
    for (const auto &w : words)
        hashtab_storesym(table, gensym(w.english), gensym(w.german));

    struct Row {
        t_symbol *const *var;
        const char *english;
        const char *translated;
    };
    // The same rows serve both passes. For the last one the table is asked for "All" without the
    // mark, and the mark is added to whatever comes back, giving "Alle" plus the mark.
    const Row rows[] = {
        {&ps_Basic, "Basic", "Grundlegend"},
        {&ps_Color, "Color", "Farbe"},
        {&ps_Common, "Common", "Allgemein"},
        {&ps_Layout, "Layout", "Anordnung"},
        {&ps_Recent, "Recent", "Zuletzt"},
        {&ps_Parameter, "Parameter", "Parameter"}, // never translated
        {&ps_All, "All \xE2\x96\xBE", "Alle \xE2\x96\xBE"},
    };
    // The map has to be in place before the initialization, which is the step that fills the
    // variables.
    translation_core_map(table);
    jpatcher_kernel_syms_init();
    for (const Row &r : rows)
        EXPECT_STREQ((*r.var)->s_name, r.translated) << r.english;

    // Unmapping and initializing again puts the English names back for the other tests. The table
    // is freed only after that, when it is no longer the one in use.
    translation_core_map(nullptr);
    jpatcher_kernel_syms_init();
    for (const Row &r : rows)
        EXPECT_STREQ((*r.var)->s_name, r.english) << r.english;
    object_free(table);
}

}
