// The application's editing-controller table reaches the patcher's
// controller for transactions; the parameter mappings bracket with it.
#include "tests/ui/editing/editing_fixture.h"

#include "app/interfaces/interfaces.h"
#include "core/object/interfaces/jpatchercontroller_interface.h"
#include "zov/attr.h"

namespace {

using namespace zov_test;

class controller_table_test : public editing_test {};

TEST_F(controller_table_test, the_transaction_slots_call_the_controller)
{
    interface_jpatchercontroller *table = zovapp_jpatchercontroller_table();
    t_object *b = box_at(10, 10);
    EXPECT_FALSE(table->jpatchercontroller_insidetransaction(controller()));
    table->jpatchercontroller_wrapper_begin(controller(), gensym("mapping_create_wrapper"));
    EXPECT_TRUE(table->jpatchercontroller_insidetransaction(controller()));
    set_rect(b, 30, 30, 50, 20, 1);
    table->jpatchercontroller_wrapper_end(controller(), 0);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "mapping_create_wrapper");
    // Cancelled: nothing recorded and nothing taken back.
    table->jpatchercontroller_wrapper_begin(controller(), gensym("mapping_create_wrapper"));
    set_rect(b, 60, 60, 50, 20, 1);
    table->jpatchercontroller_wrapper_end(controller(), 1);
    EXPECT_FALSE(table->jpatchercontroller_insidetransaction(controller()));
    EXPECT_EQ(rect_of(b), (t_rect{60, 60, 50, 20}));
    EXPECT_EQ(jpatchercontroller_topserialnumber(controller()), 1);
    // While an undo runs the bracket does nothing.
    object_attr_setlong(controller(), gensym("undoing"), 1);
    table->jpatchercontroller_wrapper_begin(controller(), gensym("mapping_create_wrapper"));
    EXPECT_FALSE(table->jpatchercontroller_insidetransaction(controller()));
    object_attr_setlong(controller(), gensym("undoing"), 0);
}

}
