/*
 * Drives begin, end and coalesce calls on a controller and reads the recorded transaction state
 * after them. Begins raise a depth and ends lower it, and a transaction counts as closed when the
 * depth returns to zero. The state is found by the controller's address, so the fixture drops it
 * after each test to let the next start from nothing.
 */
#include "ui/patcheredit/jpatchercontroller_transactions.h"
#include "support/kernel_fixture.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

using zov_patcheredit::transaction_state_of;

struct transactions_test : testing::Test {
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void TearDown() override { zov_patcheredit::transaction_forget(controller()); }
    // The address of a plain long serves as the controller, since these calls need it just to find
    // the state.
    t_object *controller() { return reinterpret_cast<t_object *>(&storage); }
    long storage = 0;
};

TEST_F(transactions_test, nesting_keeps_the_outermost_name_until_the_last_end)
{
    jpatchercontroller_begintransaction_localized(controller(), gensym("colorchange"));
    jpatchercontroller_begintransaction_localized(controller(), gensym("attrchange"));
    EXPECT_EQ(transaction_state_of(controller()).depth, 2);
    EXPECT_EQ(transaction_state_of(controller()).name, gensym("colorchange"));
    // Takes the depth from 2 to 1: the end succeeds, yet nothing is closed.
    EXPECT_EQ(jpatchercontroller_endtransaction(controller()), 0);
    EXPECT_EQ(transaction_state_of(controller()).closed, 0);
    EXPECT_EQ(jpatchercontroller_endtransaction(controller()), 0);
    EXPECT_EQ(transaction_state_of(controller()).depth, 0);
    EXPECT_EQ(transaction_state_of(controller()).closed, 1);
    // Nothing open: the end is refused and the count stays.
    EXPECT_EQ(jpatchercontroller_endtransaction(controller()), -1);
    EXPECT_EQ(jpatchercontroller_endtransaction(nullptr), -1);
    EXPECT_EQ(transaction_state_of(controller()).depth, 0);
}

TEST_F(transactions_test, a_coalesce_request_marks_only_the_next_outermost_transaction)
{
    jpatchercontroller_begintransaction_localized(controller(), gensym("first"));
    // Asked for while "first" is open, so the request has to wait; the nested begin neither takes
    // it nor uses it up.
    jpatchercontroller_coalesce_next_transaction(controller());
    jpatchercontroller_begintransaction_localized(controller(), gensym("inner"));
    EXPECT_FALSE(transaction_state_of(controller()).coalesced);
    jpatchercontroller_endtransaction(controller());
    jpatchercontroller_endtransaction(controller());
    struct {
        const char *name;
        bool coalesced;
    } next[] = {{"second", true}, {"third", false}};
    // "second" takes the waiting request, which leaves none for "third".
    for (const auto &n : next) {
        jpatchercontroller_begintransaction_localized(controller(), gensym(n.name));
        EXPECT_EQ(transaction_state_of(controller()).coalesced, n.coalesced) << n.name;
        jpatchercontroller_endtransaction(controller());
    }
    // Counts "first", "second" and "third"; "inner" was nested.
    EXPECT_EQ(transaction_state_of(controller()).closed, 3);
}

}
