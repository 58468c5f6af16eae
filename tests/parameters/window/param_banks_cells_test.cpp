// The Parameter Banks window's cells: texts and values of a bank in either
// mode, the bank an edit makes, and the slot menu of a hub's parameters.
#include "parameters/window/param_banks_cells.h"

#include "parameters/hub/param_hub.h"
#include "parameters/parameter_hub.h"
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;
namespace cells = param_banks_window_cells;

// Checks functions that read and edit a bank record directly, with no window open. Mode 0 reads a
// slot from the bank's parameters and mode 1 from its buttons, while column names count slots from
// 1 and the arrays from 0. An edit never writes to the bank it is given: it fills a second record,
// which the tests read back through the same text function. The slot menu is built from a hub
// instead, first one gathered from a patcher, then one filled by hand to reach its limits.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

struct banks_cells_test : ::testing::Test {
    void SetUp() override
    {
        kernel_init(0x20);
        bank.index = 2;
        bank.name = sym("");
        for (int i = 0; i < PARAM_BANK_SLOTS; ++i) {
            // An unused slot holds the symbol "-" and not null.
            bank.parameters[i] = sym("-");
            bank.buttons[i] = sym("-");
        }
        // The encoder and the button sit in different slots, so reading the wrong array shows:
        // param1 is gain in mode 0 and "-" in mode 1, param2 is "-" and then mute.
        bank.parameters[0] = sym("gain");
        bank.buttons[1] = sym("mute");
        bank.placeholder = 0;
    }
    t_param_bank_info bank{};
};

TEST_F(banks_cells_test, texts_and_values_of_a_bank)
{
    // The shown bank number is the index plus one, so index 2 reads "Bank 3". Slots run from 1 to
    // 8: param0 and param9 fall outside, and param1x has a character after its number, so each
    // reads INVALID.
    const struct {
        const char *column;
        long mode;
        const char *text;
    } cases[] = {
        {"bankname", 0, "Bank 3"}, {"param1", 0, "gain"}, {"param2", 0, "-"},    {"param2", 1, "mute"},
        {"param1", 1, "-"},        {"param9", 0, "INVALID"}, {"param0", 0, "INVALID"}, {"other", 0, "INVALID"},
        {"param1x", 0, "INVALID"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cells::cell_text(&bank, c.column, c.mode), c.text) << c.column << " " << c.mode;
    // A missing bank is INVALID, but a null slot inside a bank reads like an unused one.
    EXPECT_EQ(cells::cell_text(nullptr, "bankname", 0), "INVALID");
    bank.parameters[2] = nullptr;
    EXPECT_EQ(cells::cell_text(&bank, "param3", 0), "-");
    // The value keeps the raw index as a symbol, "2", where the text of the same cell says "Bank
    // 3".
    t_atom v = cells::cell_value(&bank, "bankname", false, 0);
    EXPECT_STREQ(atom_getsym(&v)->s_name, "2");
    v = cells::cell_value(&bank, "param3", false, 0);
    EXPECT_STREQ(atom_getsym(&v)->s_name, "-");
    v = cells::cell_value(&bank, "other", true, 0);
    EXPECT_EQ(atom_getlong(&v), 0);
    v = cells::cell_value(&bank, "other", false, 0);
    EXPECT_STREQ(atom_getsym(&v)->s_name, "empty");
    bank.name = sym("Drums");
    EXPECT_EQ(cells::cell_text(&bank, "bankname", 0), "Drums");
    v = cells::cell_value(&bank, "bankname", false, 0);
    EXPECT_STREQ(atom_getsym(&v)->s_name, "Drums");
}

TEST_F(banks_cells_test, an_edit_makes_a_changed_copy_or_is_ignored)
{
    // "--" is the menu's first entry and clears the slot, as do a number and an edit without
    // atoms. A bank name edited with no atoms falls back to the numbered text. Columns outside the
    // bank are refused.
    const struct {
        const char *column;
        long mode;
        std::vector<t_atom> in;
        bool taken;
        const char *check; // the column read back in the mode
        const char *text;
    } cases[] = {
        {"bankname", 0, {S("Keys")}, true, "bankname", "Keys"},
        {"bankname", 0, {}, true, "bankname", "Bank 3"},
        {"param1", 0, {S("cutoff")}, true, "param1", "cutoff"},
        {"param1", 0, {S("--")}, true, "param1", "-"},
        {"param1", 0, {}, true, "param1", "-"},
        {"param1", 0, {L(3)}, true, "param1", "-"},
        {"param8", 1, {S("solo")}, true, "param8", "solo"},
        {"param9", 0, {S("x")}, false, "param1", "gain"},
        {"nothing", 0, {S("x")}, false, "param1", "gain"},
    };
    for (const auto &c : cases) {
        t_param_bank_info out{};
        // The atoms are copied because the case is const and the edit takes a pointer it could
        // write through.
        std::vector<t_atom> in = c.in;
        EXPECT_EQ(cells::edited(&bank, c.column, c.mode, static_cast<long>(in.size()), in.data(), &out), c.taken)
            << c.column;
        if (c.taken) {
            EXPECT_EQ(cells::cell_text(&out, c.check, c.mode), c.text) << c.column;
        }
        // The shown bank stays as it was.
        EXPECT_EQ(cells::cell_text(&bank, "param1", 0), "gain");
    }
    t_param_bank_info out{};
    t_atom b = S("cutoff");
    ASSERT_TRUE(cells::edited(&bank, "param2", 1, 1, &b, &out));
    EXPECT_EQ(cells::cell_text(&out, "param2", 0), "-"); // encoders untouched
}

TEST_F(banks_cells_test, the_slot_menu_lists_the_hubs_parameters_by_host_index)
{
    // Without a hub the menu still offers the entry that clears a slot.
    EXPECT_EQ(cells::slot_menu(nullptr), (std::vector<std::string>{"--"}));
    patcher_fixture p;
    param_test_box_init();
    // gain is created before cutoff, yet the menu lists cutoff first: the order is the hub's and
    // not that of creation.
    for (const char *n : {"gain", "cutoff"})
        object_attr_setsym(param_record(param_owner(p.patcher())), sym("parameter_longname"), sym(n));
    auto *hub = reinterpret_cast<t_param_hub *>(parameter_get_hub_for_patcher(p.patcher(), 1));
    ASSERT_NE(hub, nullptr);
    // The hub must have gathered its parameters before the menu reads them.
    ASSERT_TRUE(param_hub_ensure_current(hub));
    const std::vector<std::string> items = cells::slot_menu(&hub->ob);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], "--");
    EXPECT_EQ(std::vector<std::string>(items.begin() + 1, items.end()),
              (std::vector<std::string>{"cutoff", "gain"}));
}

TEST_F(banks_cells_test, the_slot_menu_holds_at_most_511_parameters_and_none_before_gathering)
{
    patcher_fixture p;
    param_test_box_init();
    t_param_object *r = param_record(param_owner(p.patcher()));
    object_attr_setsym(r, sym("parameter_longname"), sym("gain"));
    // One record fills all 600 places, since only the number of entries and their names matter
    // here.
    std::vector<t_param_object *> table(600, r);
    table[1] = nullptr; // an empty entry
    t_param_hub hub{};
    t_param_hub_data data{};
    hub.current = &data;
    // The hub borrows the vector's storage, so the vector must not be resized while the hub is in
    // use.
    data.index_table = table.data();
    const struct {
        t_atom_long count;
        size_t items;
    } cases[] = {{-1, 0}, {0, 1}, {3, 4}, {511, 512}, {600, 512}};
    // A count of -1 stands for a hub that has not gathered and gives no items, not even "--".
    // Otherwise there is one item more than parameters: 3 gives 4, and 600 is cut to 511, which
    // gives 512.
    for (const auto &c : cases) {
        data.count = c.count;
        const std::vector<std::string> items = cells::slot_menu(&hub.ob);
        EXPECT_EQ(items.size(), c.items) << c.count;
        if (items.size() > 2) {
            EXPECT_EQ(items[1], "gain");
            // Item 0 is "--", so item 2 belongs to table entry 1, the null one. It is kept as "--"
            // and not dropped, so later items still line up with their host index.
            EXPECT_EQ(items[2], "--");
        }
    }
}

}
