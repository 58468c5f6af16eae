// The application's editing-controller table reaches the patcher's
// controller for transactions; the parameter mappings bracket with it.
#include "tests/ui/editing/editing_fixture.h"

#include "app/interfaces/interfaces.h"
#include "core/object/interfaces/jpatchercontroller_interface.h"
#include "support/undo_running.h"
#include "zov/attr.h"
#include "zov/dictionary.h"

namespace {

using namespace zov_test;

// Drives the patcher's controller through the function table the application hands out, then
// checks the outcome through the controller's own functions and the box's attributes. The wrapper
// slots must be called as a pair, begin before end, and the last argument of end decides whether
// the changes between them become an undo step. The other slots tested make a step of their own,
// told apart by its category.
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
    // The one step made so far carries the name given to begin, not one from the move inside it.
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "mapping_create_wrapper");
    // Cancelled: nothing recorded and nothing taken back.
    table->jpatchercontroller_wrapper_begin(controller(), gensym("mapping_create_wrapper"));
    set_rect(b, 60, 60, 50, 20, 1);
    table->jpatchercontroller_wrapper_end(controller(), 1);
    EXPECT_FALSE(table->jpatchercontroller_insidetransaction(controller()));
    EXPECT_EQ(rect_of(b), (t_rect{60, 60, 50, 20}));
    // The number is still 1 from the first transaction: the cancelled one added no step, though
    // its move to 60, 60 stays.
    EXPECT_EQ(jpatchercontroller_topserialnumber(controller()), 1);
    // While an undo runs the bracket does nothing.
    undo_running running(controller());
    table->jpatchercontroller_wrapper_begin(controller(), gensym("mapping_create_wrapper"));
    EXPECT_FALSE(table->jpatchercontroller_insidetransaction(controller()));
}

TEST_F(controller_table_test, the_snapshot_and_mapping_slots_make_undo_steps)
{
    interface_jpatchercontroller *table = zovapp_jpatchercontroller_table();
    t_object *b = box_at(10, 10);
    // The box gets the attribute by hand, starting at 0, so that a 1 can only come from the slot
    // and the later 0 from the undo.
    object_addattr_parse(b, "autosavesnapshot", gensym("long"), 0, "0");
    table->jpatchercontroller_autosavesnapshot(controller(), b, 1);
    EXPECT_EQ(object_attr_getlong(b, gensym("autosavesnapshot")), 1);
    // The answer is a symbol, compared by pointer; this works because gensym returns the same
    // symbol for the same name.
    EXPECT_EQ(object_method(controller(), gensym("topundocategory")), gensym("snapshotlist"));
    jpatchercontroller_undo(controller());
    EXPECT_EQ(object_attr_getlong(b, gensym("autosavesnapshot")), 0);
    // A mapping the caller already removed: recorded, not removed again.
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("srctype"), gensym("midi"));
    EXPECT_EQ(table->jpatchercontroller_mapping_delete(controller(), d, 0), 0);
    EXPECT_EQ(object_method(controller(), gensym("topundocategory")), gensym("parameter_map"));
    // The dictionary is still the test's to free after the call.
    object_free(d);
}

}
