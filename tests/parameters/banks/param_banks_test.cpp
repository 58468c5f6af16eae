/*
 * Checks the parameter banks of a patcher's hub as they are created, edited, deleted, saved and
 * queried. The fixture's helpers fetch the hub, have it gather its parameters and then call a
 * param_banks function; describe() turns each bank into one string that can be compared whole.
 * Changes are announced from a queue, so the cases about the host or the banks window call serve()
 * before they expect a message. The window class and its log are shared by the suite, so the log
 * is cleared before a case relies on it.
 */
#include "zov/param_banks.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "parameters/hub/param_hub.h"
#include "parameters/parameter_hub.h"
#include "parameters/record/param_object.h"
#include "support/console_capture.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

void serve()
{
    for (int i = 0; i < 4; ++i)
        sched_dequeue();
}

// Turns words into typed atoms: "2" and "-1" become longs, while "gain", "@buttons" and the
// empty-slot mark "-" become symbols. It makes no floats, so a test that needs one overwrites an
// atom afterwards.
std::vector<t_atom> atoms(std::initializer_list<const char *> words)
{
    std::vector<t_atom> out;
    for (const char *w : words) {
        t_atom a;
        char *end = nullptr;
        // strtol leaves end at the first character it could not use, so a word is a number only if
        // end reaches its terminator. For "-" nothing is converted, end stays at the dash, and the
        // word remains a symbol.
        long n = std::strtol(w, &end, 10);
        if (*w && !*end)
            atom_setlong(&a, n);
        else
            atom_setsym(&a, sym(w));
        out.push_back(a);
    }
    return out;
}

// A bank as "index name|p0 p1 ... p7|b0 ... b7", placeholders marked "*".
std::string describe(const t_param_bank_info *b)
{
    // The space follows the placeholder star, so an unnamed placeholder at index 1 begins "1* |"
    // and an unnamed real bank at index 0 begins "0 |".
    std::string s = std::to_string(b->index) + (b->placeholder ? "*" : "") + " " + b->name->s_name + "|";
    for (int i = 0; i < PARAM_BANK_SLOTS; ++i)
        s += std::string(i ? " " : "") + b->parameters[i]->s_name;
    s += "|";
    for (int i = 0; i < PARAM_BANK_SLOTS; ++i)
        s += std::string(i ? " " : "") + b->buttons[i]->s_name;
    return s;
}

std::string empty_slots()
{
    return "- - - - - - - -";
}

// A banks window that logs what it is told.
struct banks_window {
    // The object header has to be the first member, because the runtime handles a window pointer
    // as a t_object.
    t_object ob;
};
std::vector<std::string> s_window_log;
t_class *s_window = nullptr;

void window_word(const std::string &w)
{
    s_window_log.push_back(w);
}
void window_clear(banks_window *)
{
    window_word("clear");
}
void window_addsomerows(banks_window *, t_linklist *list)
{
    window_word("addsomerows " + std::to_string(linklist_getsize(list)));
}
void window_newbank(banks_window *, long index, t_param_bank_info *)
{
    window_word("newbank " + std::to_string(index));
}
void window_editbank(banks_window *, long index, t_param_bank_info *)
{
    window_word("editbank " + std::to_string(index));
}
void window_deletebank(banks_window *, long index)
{
    window_word("deletebank " + std::to_string(index));
}

struct BanksTest : ::testing::Test {
    // Runs once for the suite, so the window class is registered a single time however many tests
    // follow.
    static void SetUpTestSuite()
    {
        param_test_box_init();
        s_window = class_new("testbankswindow", nullptr, nullptr, sizeof(banks_window), nullptr, 0);
        class_addmethod(s_window, fn_cast<method>(window_clear), "clear", ATOM_PRIVATE, 0);
        class_addmethod(s_window, fn_cast<method>(window_addsomerows), "addsomerows", ATOM_PRIVATE, 0);
        class_addmethod(s_window, fn_cast<method>(window_newbank), "newbank", ATOM_PRIVATE, 0);
        class_addmethod(s_window, fn_cast<method>(window_editbank), "editbank", ATOM_PRIVATE, 0);
        class_addmethod(s_window, fn_cast<method>(window_deletebank), "deletebank", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, s_window);
    }

    // Gives each test four parameters that fit in a bank and one, "data", of the blob type that a
    // bank refuses. None has a mapping index, so the default banks start out empty.
    void SetUp() override
    {
        for (const char *name : {"gain", "pan", "cutoff", "res"})
            add(name);
        param_test_box *blob = add("data");
        object_attr_setlong(param_record(blob), sym("parameter_type"), PARAM_TYPE_BLOB);
    }

    // Runs the queue while the patcher is still alive, since gtest destroys the fixture's members
    // only after TearDown. Notifications left by one test then do not wait for the next.
    void TearDown() override { serve(); }

    // A mapping of 0 leaves the attribute untouched, which keeps the parameter out of the default
    // banks.
    param_test_box *add(const char *name, t_atom_long mapping = 0)
    {
        param_test_box *x = param_owner(p.patcher());
        object_attr_setsym(param_record(x), sym("parameter_longname"), sym(name));
        if (mapping)
            object_attr_setlong(param_record(x), sym("parameter_mapping_index"), mapping);
        return x;
    }

    // Gathers again on each call, so parameters added or renamed since the last call can be found
    // by name. The helpers below go through here for that reason.
    t_object *hub()
    {
        t_object *h = parameter_get_hub_for_patcher(p.patcher(), 1);
        object_method(h, sym("gatherandswap"));
        return h;
    }

    // Reading counts as a use: on a fresh hub this call is what creates bank 0, so a test that
    // prepares saved data or mappings must do so before it.
    std::vector<std::string> banks()
    {
        std::vector<std::string> out;
        t_linklist *list = param_banks_getbanks(hub());
        for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
            out.push_back(describe(static_cast<t_param_bank_info *>(linklist_getindex(list, i))));
        return out;
    }

    long newbank(long index, const char *name, std::initializer_list<const char *> words = {})
    {
        std::vector<t_atom> av = atoms(words);
        return param_banks_newbank(hub(), nullptr, index, sym(name), static_cast<long>(av.size()), av.data());
    }

    // Takes ready atoms instead of words, so that a test can pass floats, which atoms() cannot
    // produce.
    long editbank(long index, const char *name, std::vector<t_atom> av)
    {
        return param_banks_editbank(hub(), nullptr, index, sym(name), static_cast<long>(av.size()), av.data());
    }

    patcher_fixture p;
};

TEST_F(BanksTest, the_first_use_makes_bank_zero_a_real_bank)
{
    EXPECT_EQ(banks(), (std::vector<std::string>{"0 |" + empty_slots() + "|" + empty_slots()}));
    EXPECT_EQ(param_banks_getbankcount(hub()), 1);
}

TEST_F(BanksTest, gaps_get_placeholders_a_new_bank_takes_one_or_inserts_and_renumbers)
{
    // Asking for index 3 when only bank 0 exists fills 1 and 2 with placeholders, so the list has
    // no holes and a bank's index equals its position.
    ASSERT_EQ(newbank(3, "three", {"gain"}), 0);
    const std::string none = "|" + empty_slots() + "|" + empty_slots();
    EXPECT_EQ(banks(), (std::vector<std::string>{"0 " + none, "1* " + none, "2* " + none,
                                                 "3 three|gain - - - - - - -|" + empty_slots()}));
    // Index 1 holds a placeholder, so the new bank takes its place and the count stays at four.
    ASSERT_EQ(newbank(1, "one", {"pan"}), 0);
    EXPECT_EQ(banks()[1], "1 one|pan - - - - - - -|" + empty_slots());
    EXPECT_EQ(banks().size(), 4u);

    // Index 1 now holds a real bank, so this one is inserted: "one" moves to 2, the remaining
    // placeholder to 3 and "three" to 4.
    ASSERT_EQ(newbank(1, "again", {"cutoff"}), 0);
    std::vector<std::string> now = banks();
    ASSERT_EQ(now.size(), 5u);
    EXPECT_EQ(now[1], "1 again|cutoff - - - - - - -|" + empty_slots());
    EXPECT_EQ(now[2], "2 one|pan - - - - - - -|" + empty_slots());
    EXPECT_EQ(now[3], "3* " + none);
    EXPECT_EQ(now[4], "4 three|gain - - - - - - -|" + empty_slots());

    // After the last, without a name refused.
    ASSERT_EQ(newbank(-1, "end"), 0);
    EXPECT_EQ(banks().back().substr(0, 5), "5 end");
    EXPECT_EQ(param_banks_newbank(hub(), nullptr, 0, nullptr, 0, nullptr), -1);
}

TEST_F(BanksTest, a_bank_index_beyond_the_last_page_is_refused)
{
    console_capture console;
    // The size check shows that a refused index leaves no placeholders behind; the limit has to be
    // tested before the gap is filled, or 100000000 would create that many banks.
    for (long index : {4096L, 100000000L}) {
        EXPECT_EQ(newbank(index, "far"), -1) << index;
        EXPECT_EQ(banks().size(), 1u) << index;
    }
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"bad index for parameter bank", "bad index for parameter bank"}));
    // The highest index is itself allowed, and filling the gap below it makes the count one larger
    // than the index.
    EXPECT_EQ(newbank(PARAM_BANK_MAX_INDEX, "last"), 0);
    EXPECT_EQ(param_banks_getbankcount(hub()), PARAM_BANK_MAX_INDEX + 1);

    // Here the check answers 0 for a bad index, unlike newbank, which answers -1. The value is -2
    // because newbank takes -1 to mean the end of the list.
    t_param_bank_info negative{};
    negative.index = -2;
    console.clear();
    EXPECT_EQ(param_banks_verify_info(hub(), nullptr, &negative), 0);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"bad index for parameter bank"});
}

TEST_F(BanksTest, a_new_banks_arguments_fill_parameter_then_button_slots)
{
    console_capture console;
    // "@buttons" switches the target from parameter slots to button slots, each filled from slot
    // 0: three names go left of the bar and "res" goes right of it.
    ASSERT_EQ(newbank(0, "mix", {"gain", "pan", "cutoff", "@buttons", "res"}), 0);
    EXPECT_EQ(banks()[0], "0 mix|gain pan cutoff - - - - -|res - - - - - - -");

    // A closing "@buttons" is a parameter name; a blob cannot sit in a bank.
    ASSERT_EQ(newbank(1, "odd", {"gain", "data", "nothing", "@buttons"}), 0);
    // Names that cannot be used are reported one by one, yet the bank is still made and newbank
    // still answers 0.
    EXPECT_EQ(banks()[1], "1 odd|gain - - - - - - -|" + empty_slots());
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"parameter 'data' cannot be automated (nor in a bank)",
                                                         "parameter 'nothing' not found",
                                                         "parameter '@buttons' not found"}));
    for (const console_row &row : console.rows())
        EXPECT_EQ(row.kind, 0) << row.text; // posts, not errors
}

TEST_F(BanksTest, edits_take_pairs_or_lists_and_stop_at_a_bad_pair)
{
    // The rows below edit this one bank in turn, so each expected string includes what the earlier
    // rows left. Reordering them changes the results.
    ASSERT_EQ(newbank(0, "mix", {"gain"}), 0);
    struct row {
        std::vector<t_atom> args;
        const char *name;
        std::string bank;
        std::vector<std::string> errors;
    };
    auto a = [](std::initializer_list<const char *> w) { return atoms(w); };
    std::vector<t_atom> with_float = a({"1", "pan"});
    atom_setfloat(&with_float[0], 1.5);
    std::vector<t_atom> float_name = a({"1", "pan"});
    atom_setfloat(&float_name[1], 2);
    // A leading number selects index/name pairs and a leading symbol a list filled from slot 0.
    // The list "pan res" overwrites slots 0 and 1 and leaves "cutoff" in slot 2. The name "-"
    // keeps the old name. Pairs are applied as they are read, so in "3 gain 9 pan" slot 3 is
    // already set when 9 is refused. In "0 -1 pan" the type of the second atom is reported before
    // the odd count is noticed.
    const row rows[] = {
        {a({"2", "cutoff", "@buttons", "0", "res"}), "-", "0 mix|gain - cutoff - - - - -|res - - - - - - -", {}},
        {a({"pan", "res", "@buttons", "gain"}), "renamed", "0 renamed|pan res cutoff - - - - -|gain - - - - - - -", {}},
        {a({"@buttons", "pan", "cutoff"}), "-", "0 renamed|pan res cutoff - - - - -|pan cutoff - - - - - -", {}},
        {a({"@buttons"}), "-", "0 renamed|pan res cutoff - - - - -|pan cutoff - - - - - -", {}},
        {a({"3", "gain", "9", "pan"}), "-", "0 renamed|pan res cutoff gain - - - -|pan cutoff - - - - - -",
         {"edit bank: bad argument, index must be between 0 and 7"}},
        {a({"4", "gain", "5"}), "-", "0 renamed|pan res cutoff gain gain - - -|pan cutoff - - - - - -",
         {"edit bank: incorrect number of arguments, expected a multiple of 2 (index/name pairs)"}},
        {with_float, "-", "0 renamed|pan res cutoff gain gain - - -|pan cutoff - - - - - -",
         {"edit bank: bad argument, expected int, got float"}},
        {float_name, "-", "0 renamed|pan res cutoff gain gain - - -|pan cutoff - - - - - -",
         {"edit bank: bad argument, expected symbol, got float"}},
        {a({"0", "-1", "pan"}), "-", "0 renamed|pan res cutoff gain gain - - -|pan cutoff - - - - - -",
         {"edit bank: bad argument, expected symbol, got int"}},
        {a({"-1", "pan"}), "-", "0 renamed|pan res cutoff gain gain - - -|pan cutoff - - - - - -",
         {"edit bank: bad argument, index must be between 0 and 7"}},
    };
    for (const row &r : rows) {
        // A fresh capture for each row ties the messages to that row alone.
        console_capture console;
        editbank(0, r.name, r.args);
        EXPECT_EQ(banks()[0], r.bank);
        EXPECT_EQ(console.texts(), r.errors);
    }
    console_capture console;
    // Both calls fail, but only the missing bank 5 is reported; a negative index is refused
    // silently.
    EXPECT_EQ(editbank(5, "-", {}), -1);
    EXPECT_EQ(editbank(-1, "-", {}), -1);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"cannot edit missing bank 5"});
}

TEST_F(BanksTest, delete_renumbers_down_and_refuses_a_missing_bank)
{
    for (long i = 1; i < 4; ++i)
        newbank(i, ("b" + std::to_string(i)).c_str());
    console_capture console;
    // Removing bank 1 moves b2 down to 1 and b3 to 2, which keeps index and position equal.
    EXPECT_EQ(param_banks_deletebank(hub(), nullptr, 1), 0);
    std::vector<std::string> now = banks();
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[1].substr(0, 4), "1 b2");
    EXPECT_EQ(now[2].substr(0, 4), "2 b3");
    // The runtime answers 0 either way.
    EXPECT_EQ(param_banks_deletebank(hub(), nullptr, 7), 0);
    EXPECT_EQ(param_banks_deletebank(hub(), nullptr, -1), -1);
    // The inner function does answer -1 for a missing bank, and it prints the same message, which
    // is why that text is expected twice. The call with -1 above prints nothing.
    EXPECT_EQ(param_banks_deletebank_impl(nullptr, param_banks_getbanks(hub()), 7), -1);
    linklist_clear(param_banks_getbanks(hub()));
    EXPECT_EQ(param_banks_deletebank_impl(nullptr, param_banks_getbanks(hub()), 0), -1);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"cannot delete missing bank 7", "cannot delete missing bank 7",
                                                         "cannot delete Best of Bank"}));
}

TEST_F(BanksTest, default_banks_come_from_the_automapping_indices)
{
    // Mapping indices count from 1 and run through the banks eight slots at a time. Index 10
    // becomes 9 counted from zero, which is bank 1, slot 1. Index 40000 would land in bank 4999,
    // above the 4096 that newbank refuses.
    add("one", 1);
    add("two", 2);
    add("ten", 10);
    add("far", 40000); // beyond the last page: no bank
    EXPECT_EQ(banks(), (std::vector<std::string>{"0 |one two - - - - - -|" + empty_slots(),
                                                 "1 |- ten - - - - - -|" + empty_slots()}));
}

TEST_F(BanksTest, banks_round_trip_through_their_dictionary_form)
{
    newbank(0, "mix", {"gain", "pan", "@buttons", "res"});
    // The insert at 0 has moved the first use's empty bank up to 1, so this bank lands at 2
    // without a gap to fill. The empty bank is still written out, hence the three keys below.
    newbank(2, "two", {"cutoff"});
    t_dictionary *d = param_banks_todictionary(hub());
    ASSERT_NE(d, nullptr);
    long n = 0;
    t_symbol **keys = nullptr;
    ASSERT_EQ(dictionary_getkeys_ordered(d, &n, &keys), ERR_NONE);
    std::vector<std::string> names;
    for (long i = 0; i < n; ++i)
        names.push_back(keys[i]->s_name);
    // The key array has to be released with its own count before n and keys are reused for the
    // entry's keys.
    dictionary_freekeys(d, n, keys);
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2"}));
    t_object *entry = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, sym("0"), &entry), ERR_NONE);
    auto *e = reinterpret_cast<t_dictionary *>(entry);
    ASSERT_EQ(dictionary_getkeys_ordered(e, &n, &keys), ERR_NONE);
    names.clear();
    for (long i = 0; i < n; ++i)
        names.push_back(keys[i]->s_name);
    dictionary_freekeys(e, n, keys);
    EXPECT_EQ(names, (std::vector<std::string>{"index", "name", "parameters", "buttons"}));
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(e, sym("parameters"), &ac, &av), ERR_NONE);
    // The stored list has a fixed length: two names and six "-" marks.
    EXPECT_EQ(ac, 8);

    // The placeholder (all slots empty) does not come back: its gap does.
    param_banks_fromdictionary(hub(), d);
    EXPECT_EQ(banks(), (std::vector<std::string>{"0 mix|gain pan - - - - - -|res - - - - - - -",
                                                 "1* |" + empty_slots() + "|" + empty_slots(),
                                                 "2 two|cutoff - - - - - - -|" + empty_slots()}));
    object_free(d);
}

TEST_F(BanksTest, saved_banks_are_read_on_first_use_and_bad_entries_are_skipped)
{
    // This gathers parameters but does not touch the banks, so the saved dictionary can still be
    // put in place before their first use.
    t_param_hub *x = reinterpret_cast<t_param_hub *>(hub());
    t_dictionary *saved = dictionary_new();
    t_dictionary *all = dictionary_new();
    struct entry {
        const char *key;
        t_atom_long index;
        const char *name;
        std::initializer_list<const char *> parameters;
    };
    // Of these entries only "kept" survives. The huge index is refused with a message, while the
    // bank whose slots are all "-" is dropped without one, as is the entry below that has neither
    // index nor name.
    for (const entry &en : {entry{"1", 1, "kept", {"pan"}}, entry{"100000000", 100000000, "huge", {"gain"}},
                            entry{"3", 3, "empty", {"-", "-"}}}) {
        t_dictionary *e = dictionary_new();
        dictionary_appendlong(e, sym("index"), en.index);
        dictionary_appendsym(e, sym("name"), sym(en.name));
        std::vector<t_atom> av = atoms(en.parameters);
        dictionary_appendatoms(e, sym("parameters"), static_cast<long>(av.size()), av.data());
        dictionary_appenddictionary(all, sym(en.key), reinterpret_cast<t_object *>(e));
    }
    dictionary_appenddictionary(all, sym("nameless"), reinterpret_cast<t_object *>(dictionary_new()));
    dictionary_appenddictionary(saved, sym("parameterbanks"), reinterpret_cast<t_object *>(all));
    x->saved_parameters = saved;
    console_capture console;
    // With saved banks present, index 0 is a gap before bank 1 and so gets a placeholder, not the
    // real empty bank of a fresh hub.
    EXPECT_EQ(banks(), (std::vector<std::string>{"0* |" + empty_slots() + "|" + empty_slots(),
                                                 "1 kept|pan - - - - - - -|" + empty_slots()}));
    EXPECT_EQ(console.texts(), std::vector<std::string>{"bad index for parameter bank"});
}

TEST_F(BanksTest, the_state_attribute_gives_and_takes_the_dictionary_form)
{
    newbank(0, "mix", {"gain"});
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(hub(), sym("parameterbanks_state"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    auto *state = static_cast<t_dictionary *>(atom_getobj(av));
    // The clone keeps the state as it was before "later" is added, independent of what the hub
    // does next.
    t_dictionary *copy = dictionary_clone(state);
    sysmem_freeptr(av);
    newbank(1, "later", {"pan"});
    ASSERT_EQ(banks().size(), 3u); // mix, later, then the first use's empty bank
    t_atom a;
    atom_setobj(&a, copy);
    ASSERT_EQ(object_attr_setvalueof(hub(), sym("parameterbanks_state"), 1, &a), ERR_NONE);
    // Setting the state replaces the whole list: "later" is gone, and the trailing empty bank is
    // not rebuilt because no later bank leaves a gap for it.
    EXPECT_EQ(banks(), (std::vector<std::string>{"0 mix|gain - - - - - - -|" + empty_slots()}));
    // The clone still belongs to the test after the set, so the setter must neither free it nor
    // hold on to it.
    object_free(copy);
    atom_setlong(&a, 3);
    EXPECT_EQ(param_banks_state_set(hub(), nullptr, 1, &a), ERR_FAILED);
    EXPECT_EQ(param_banks_state_get(hub(), nullptr, nullptr, nullptr), ERR_FAILED);
}

TEST_F(BanksTest, queries_answer_for_bank_zero_below_zero_and_write_only_within_count)
{
    newbank(0, "mix", {"gain", "pan", "@buttons", "res"});
    t_object *h = hub();
    EXPECT_EQ(param_banks_getbankname(h, -5), sym("mix"));
    EXPECT_EQ(param_banks_getbankname(h, 9), sym(""));
    EXPECT_EQ(object_method(h, sym("getbankname"), reinterpret_cast<void *>(0)), sym("mix"));
    // The first use's empty bank 0 moved up to 1.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(h, sym("getbankcount"))), 2);

    int32_t indices[10];
    // Ten values are asked for though a bank has eight slots; the surplus is filled with -1 and
    // does not run on into the buttons.
    ASSERT_EQ(param_banks_getbankparameters(h, -5, 10, indices), ERR_NONE);
    EXPECT_EQ(indices[0], param_hub_get_param_index(h, sym("gain")));
    EXPECT_EQ(indices[1], param_hub_get_param_index(h, sym("pan")));
    // Without this check the two comparisons above would also pass if both lookups had failed with
    // -1.
    EXPECT_GE(indices[0], 0);
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(indices[i], -1) << i;
    ASSERT_EQ(param_banks_getbankbuttonparameters(h, 0, 2, indices), ERR_NONE);
    EXPECT_EQ(indices[0], param_hub_get_param_index(h, sym("res")));
    EXPECT_EQ(indices[1], -1);

    struct row {
        long count;
        std::string names;
    };
    // The names form one row: eight parameters, the word "@buttons" at position 8, then the
    // buttons. A count of 9 therefore ends on the separator, and 11 adds two button slots.
    for (const row &r : {row{2, "gain pan"}, row{9, "gain pan - - - - - - @buttons"},
                         row{11, "gain pan - - - - - - @buttons res -"}}) {
        // The buffer is larger than any count used and filled with a marker, so the atom just past
        // the count shows whether too much was written.
        std::vector<t_atom> out(20);
        for (t_atom &a : out)
            atom_setsym(&a, sym("untouched"));
        param_banks_getbankparamnames(h, 0, r.count, out.data());
        std::string got;
        for (long i = 0; i < r.count; ++i)
            got += std::string(i ? " " : "") + atom_getsym(&out[i])->s_name;
        EXPECT_EQ(got, r.names);
        EXPECT_EQ(atom_getsym(&out[r.count]), sym("untouched")) << r.count;
    }
}

TEST_F(BanksTest, the_host_and_the_window_hear_of_changes_from_the_queue_only)
{
    param_host host = param_host_new(p.patcher());
    auto *window = static_cast<t_object *>(object_alloc(s_window));
    reinterpret_cast<t_param_hub *>(hub())->banks_window = window;
    // The first use queues notifications of its own; they are delivered and both logs cleared, so
    // that what follows comes from newbank alone.
    banks();
    serve();
    host.device->log->clear();
    s_window_log.clear();

    ASSERT_EQ(newbank(1, "one", {"gain"}), 0);
    EXPECT_TRUE(host.device->log->empty());
    serve();
    EXPECT_EQ(*host.device->log, std::vector<std::string>{"bankschanged 0 0 0"});
    EXPECT_EQ(s_window_log, std::vector<std::string>{"addsomerows 2"});

    // The hub holds a plain pointer to the window, so it is cleared before the window is freed;
    // TearDown still runs the queue afterwards.
    reinterpret_cast<t_param_hub *>(hub())->banks_window = nullptr;
    object_free(window);
    param_host_free(host);
}

TEST_F(BanksTest, a_hub_freed_with_a_notification_queued_takes_it_along)
{
    // A separate patcher lets the test destroy the hub midway, while a notification is still
    // waiting.
    auto q = std::make_unique<patcher_fixture>();
    param_host host = param_host_new(q->patcher());
    param_test_box *x = param_owner(q->patcher());
    object_attr_setsym(param_record(x), sym("parameter_longname"), sym("gain"));
    t_object *h = parameter_get_hub_for_patcher(q->patcher(), 1);
    object_method(h, sym("gatherandswap"));
    param_banks_getbanks(h);
    serve();
    host.device->log->clear();
    ASSERT_EQ(param_banks_newbank(h, nullptr, 1, sym("one"), 0, nullptr), 0);
    q.reset();
    // If the queued notification had outlived the hub, it would run here on freed memory or reach
    // the log.
    serve();
    EXPECT_TRUE(host.device->log->empty());
    param_host_free(host);
}

TEST_F(BanksTest, the_host_replaces_a_bank_by_notification)
{
    newbank(0, "mix", {"gain"});
    t_param_bank_info b{};
    b.index = 1;
    b.name = sym("host");
    // The struct starts zeroed, so each slot needs a symbol before it is handed over; describe()
    // reads a name from every slot.
    for (int i = 0; i < PARAM_BANK_SLOTS; ++i)
        b.parameters[i] = b.buttons[i] = sym("-");
    b.parameters[3] = sym("pan");
    object_method(hub(), sym("notify"), sym("nobox"), sym("bankschanged"), nullptr, &b);
    ASSERT_EQ(banks().size(), 2u);
    EXPECT_EQ(banks()[1], "1 host|- - - pan - - - -|" + empty_slots());
    // A direct edit replaces the whole bank, name included: "mix" and its "gain" vanish, whereas
    // editbank leaves slots it is not given alone.
    b.index = 0;
    b.parameters[0] = sym("res");
    EXPECT_EQ(param_banks_editbank_direct(hub(), nullptr, &b), 0);
    EXPECT_EQ(banks()[0], "0 host|res - - pan - - - -|" + empty_slots());
}

TEST_F(BanksTest, button_support_is_asked_of_the_host_once)
{
    auto q = std::make_unique<patcher_fixture>();
    t_object *h = parameter_get_hub_for_patcher(q->patcher(), 1);
    EXPECT_EQ(dova_has_buttonsupport(h), 0); // no device yet: not settled
    param_host host = param_host_new(q->patcher());
    (*host.device->answers)["dova_requested_api"] = 1;
    EXPECT_EQ(dova_has_buttonsupport(h), 1);
    (*host.device->answers)["dova_requested_api"] = 0;
    // The answer obtained from the device is kept, so changing it to 0 has no effect and the log
    // shows a single question. The earlier 0 without a device was not kept.
    EXPECT_EQ(dova_has_buttonsupport(h), 1);
    EXPECT_EQ(*host.device->log, std::vector<std::string>{"dova_requested_api GetBankButtonParameters"});
    using fn = long (*)(t_object *);
    // gensym gives the same symbol for the same text, so the function can be reached by name
    // through s_thing.
    EXPECT_EQ(reinterpret_cast<fn>(sym("##dova_has_buttonsupport##")->s_thing), &dova_has_buttonsupport);
    q.reset();
    param_host_free(host);
}

}
