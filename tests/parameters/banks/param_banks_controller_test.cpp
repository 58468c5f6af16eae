// Bank edits outside the locked runtime go through the patcher's editing
// controller, which performs them and tells the banks window.
#include "zov/param_banks.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "parameters/hub/param_hub.h"
#include "parameters/parameter_hub.h"
#include "parameters/record/param_object.h"
#include "support/kernel_fixture.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Set during static initialisation, so the hook is in place before kernel_init_editor() runs in
// the suite's set-up. The comma expression gives the constant a value whatever the call returns.
const bool s_hooked = (register_class_registration_hook("param_hub", param_hub_register_editor), true);

t_symbol *sym(const char *s)
{
    return gensym(s);
}

struct banks_window {
    t_object ob;
};
// Shared by the window's methods and the tests; SetUp clears it at its end.
std::vector<std::string> s_window_log;
t_class *s_window = nullptr;

void window_newbank(banks_window *, long index, t_param_bank_info *b)
{
    s_window_log.push_back("newbank " + std::to_string(index) + " " + b->name->s_name);
}
void window_editbank(banks_window *, long index, t_param_bank_info *b)
{
    s_window_log.push_back("editbank " + std::to_string(index) + " " + b->name->s_name);
}
void window_deletebank(banks_window *, long index)
{
    s_window_log.push_back("deletebank " + std::to_string(index));
}
void window_addsomerows(banks_window *, t_linklist *list)
{
    s_window_log.push_back("addsomerows " + std::to_string(linklist_getsize(list)));
}

struct BanksControllerTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        kernel_init_editor();
        param_test_box_init();
        s_window = class_new("testbankswindow", nullptr, nullptr, sizeof(banks_window), nullptr, 0);
        class_addmethod(s_window, fn_cast<method>(window_newbank), "newbank", ATOM_PRIVATE, 0);
        class_addmethod(s_window, fn_cast<method>(window_editbank), "editbank", ATOM_PRIVATE, 0);
        class_addmethod(s_window, fn_cast<method>(window_deletebank), "deletebank", ATOM_PRIVATE, 0);
        class_addmethod(s_window, fn_cast<method>(window_addsomerows), "addsomerows", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, s_window);
    }

    void TearDown() override
    {
        // Deferred work is run while the window still exists, since it may send to it.
        for (int i = 0; i < 4; ++i)
            sched_dequeue();
        // Null when SetUp stopped at its ASSERT; hub is then unset as well. The hub's pointer is
        // cleared before the free so that it does not keep a dead window.
        if (window) {
            reinterpret_cast<t_param_hub *>(hub)->banks_window = nullptr;
            object_free(window);
        }
    }

    void SetUp() override
    {
        ASSERT_EQ(zov_target_flags_get() & 0x04, 0u);
        owner = param_owner(p.patcher());
        // The name comes before the gathering, so the hub picks the parameter up as "gain".
        object_attr_setsym(param_record(owner), sym("parameter_longname"), sym("gain"));
        hub = parameter_get_hub_for_patcher(p.patcher(), 1);
        object_method(hub, sym("gatherandswap"));
        window = static_cast<t_object *>(object_alloc(s_window));
        reinterpret_cast<t_param_hub *>(hub)->banks_window = window;
        // Asked for before the log is cleared, so whatever this sends to the window does not
        // count. One bank is there afterwards, at index 0.
        param_banks_getbanks(hub);
        s_window_log.clear();
    }

    long count() { return param_banks_getbankcount(hub); }

    patcher_fixture p;
    param_test_box *owner = nullptr;
    t_object *hub = nullptr;
    t_object *window = nullptr;
};

TEST_F(BanksControllerTest, the_hubs_edit_messages_reach_the_banks_through_the_controller)
{
    t_atom a;
    atom_setsym(&a, sym("gain"));
    // The index -1 appends: the new bank lands at 1, behind the existing one. The result comes
    // back in a pointer and is cast to an integer.
    long r = reinterpret_cast<t_ptr_int>(
        object_method(hub, sym("newbank"), nullptr, reinterpret_cast<void *>(-1), sym("more"), reinterpret_cast<void *>(1), &a));
    ASSERT_EQ(r, 0);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(param_banks_getbankname(hub, 1), sym("more"));

    // Editing needs an object; with one it goes through.
    EXPECT_EQ(param_banks_editbank(hub, nullptr, 1, sym("renamed"), 0, nullptr), -1);
    EXPECT_EQ(param_banks_editbank(hub, &owner->ob, 1, sym("renamed"), 0, nullptr), 0);
    EXPECT_EQ(param_banks_getbankname(hub, 1), sym("renamed"));

    // Unlike an edit, a delete works without an object. The bank behind moves up, so "renamed"
    // goes from 1 to 0.
    EXPECT_EQ(param_banks_deletebank(hub, nullptr, 0), 0);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(param_banks_getbankname(hub, 0), sym("renamed"));
    // A missing bank is a failure here.
    EXPECT_EQ(param_banks_deletebank(hub, nullptr, 5), -1);
    // Compared exactly: the two refused calls have left no entry, and no rows have been announced
    // yet.
    EXPECT_EQ(s_window_log, (std::vector<std::string>{"newbank 1 more", "editbank 1 renamed", "deletebank 0"}));

    // The rows are announced from the scheduler, so it must be polled before the last entry
    // appears.
    for (int i = 0; i < 4; ++i)
        sched_dequeue();
    EXPECT_EQ(s_window_log.back(), "addsomerows 1");
}

TEST_F(BanksControllerTest, a_host_bank_goes_through_the_controller_as_a_whole)
{
    t_param_bank_info b{};
    b.index = 0;
    b.name = sym("host");
    for (int i = 0; i < PARAM_BANK_SLOTS; ++i)
        b.parameters[i] = b.buttons[i] = sym("-");
    b.buttons[2] = sym("gain");
    ASSERT_EQ(param_banks_editbank_direct(hub, nullptr, &b), 0);
    t_atom names[17];
    // buttons[2] is the one slot not filled with "-". It comes back at position 11 of the 17
    // atoms, so a layout shifted by one would miss it.
    param_banks_getbankparamnames(hub, 0, 17, names);
    EXPECT_EQ(atom_getsym(names + 11), sym("gain"));
    EXPECT_EQ(param_banks_getbankname(hub, 0), sym("host"));
    // One message for the whole bank, though every slot was given.
    EXPECT_EQ(s_window_log, std::vector<std::string>{"editbank 0 host"});
}

}
