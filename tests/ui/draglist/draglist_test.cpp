#include "tests/ui/ui_services_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/draglist/draglist.h"
#include "ui/draglist/playlist_component.h"
#include "ui/patcherview/patcherview.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/message_loop_wait.h"
#include "support/ui_box.h"
#include "support/x_errors.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jdrag.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// An owner box that answers what a test sets and logs what it hears.
struct owner_box {
    // Has to stay the first member: the object system and the box code use the same address as a
    // t_object and a t_jbox.
    t_jbox box;
    // Created in make() while the box is being set up, and deleted in TearDown just before the box
    // is freed. The logging handlers use it without a null check.
    strings *heard;
    long count;
    long reorder; // answers "display_reorder" (the class has it only when set up so)
    long accepts; // answers "acceptsdrag"
    // Returned by both drop handlers, dropfiles and item_dragdrop, so one field sets the answer
    // for files and for object drags.
    long changed; // answers the drops
    // No handler here writes it. It is filled through the dragrole attribute, which points at this
    // field, so a test can see the role the list has set.
    t_symbol *dragrole;
    t_jrgba bgcolor;
    t_jrgba elementcolor;
};

void log(owner_box *x, const std::string &what)
{
    x->heard->push_back(what);
}

std::string num(double v)
{
    // %g prints whole numbers without decimals, so 12.0 becomes "12" and the expected log lines
    // stay short; std::to_string would give "12.000000".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Not logged, as are the other plain queries, so the number of times the list asks for its count
// has no effect on the expected logs.
long owner_getnumitems(owner_box *x)
{
    return x->count;
}
long owner_display_reorder(owner_box *x)
{
    return x->reorder;
}
void owner_itemselected(owner_box *x, long index)
{
    log(x, "itemselected " + std::to_string(index));
}
void owner_itemmousedown(owner_box *x, long index, double px, double py, double width, long)
{
    log(x, "itemmousedown " + std::to_string(index) + " " + num(px) + " " + num(py) + " " + num(width));
}
// Supplies the name and role for a row drag. The two come back to the owner by different ways: the
// name as a setname message, the role through the dragrole attribute.
long owner_getdragdescription(owner_box *x, long index, t_symbol **name, t_symbol **role)
{
    log(x, "getdragdescription " + std::to_string(index));
    *name = gensym("clip");
    *role = gensym("audiofile");
    return 1;
}
void owner_setname(owner_box *x, t_symbol *name)
{
    log(x, std::string("setname ") + name->s_name);
}
long owner_candropfiles(owner_box *x, long index, long count, t_atom *)
{
    log(x, "candropfiles " + std::to_string(index) + " " + std::to_string(count));
    return 1;
}
// With onrow 1 the position is the row that was hit; with 0 it is the gap before that row. The
// atoms are read only when count is not zero.
long owner_dropfiles(owner_box *x, long position, long onrow, long count, t_atom *av)
{
    log(x, "dropfiles " + std::to_string(position) + " " + std::to_string(onrow) + " " + std::to_string(count) +
               " " + (count ? atom_getsym(av)->s_name : ""));
    return x->changed;
}
// A nonzero answer makes the owner take the drag whole, through dragdrop; with 0 it goes to the
// rows, through item_dragdrop.
long owner_acceptsdrag(owner_box *x, t_object *, t_object *)
{
    return x->accepts;
}
long owner_item_acceptsdrag(owner_box *, long, long, t_object *)
{
    return 1;
}
// Takes onrow first and position second, the reverse of dropfiles. The same drop onto row 3 is
// logged as "1 3" here and as "3 1" there.
long owner_item_dragdrop(owner_box *x, long onrow, long position, t_object *)
{
    log(x, "item_dragdrop " + std::to_string(onrow) + " " + std::to_string(position));
    return x->changed;
}
void owner_dragdrop(owner_box *x, t_object *, t_object *, juce::Component *, double px, double py)
{
    log(x, "dragdrop " + num(px) + " " + num(py));
}
// Three items for row 1, none for the others.
void owner_getcontextualmenu(owner_box *x, long index, long *count, t_symbol ***items)
{
    // Logged before the row is checked, so a test can see that the owner was asked even when it
    // offers nothing.
    log(x, "getcontextualmenu " + std::to_string(index));
    if (index != 1)
        return;
    *count = 3;
    *items = static_cast<t_symbol **>(sysmem_newptr(3 * sizeof(t_symbol *)));
    (*items)[0] = gensym("Cut");
    (*items)[1] = gensym("Copy");
    (*items)[2] = gensym("Paste");
}
// The choice counts from 0 in the order of the items, so Copy, the second of the three, arrives as
// 1.
void owner_contextualmenuresult(owner_box *x, long index, long chosen)
{
    log(x, "contextualmenuresult " + std::to_string(index) + " " + std::to_string(chosen));
}
// Row i: a bar i + 1 tenths of the row's width.
void owner_paintitem(owner_box *, t_object *view, long index, long, double width, double height)
{
    // Gives null when the view has no drawing under way, and then there is nothing to paint on.
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    jgraphics_set_source_rgba(g, 0.2, 0.4, 0.8, 1);
    // At a width of 200, row 3 gets a bar of 200 * 4 / 10 = 80. Taking 12 off the height leaves 6
    // free above and below, so a row 30 high has a bar of 18.
    jgraphics_rectangle(g, 10, 6, width * (index + 1) / 10.0, height - 12);
    jgraphics_fill(g);
}

// Registers the class on first use and finds it by name afterwards, since a class outlives the
// test that made it. There are two classes because whether an owner has display_reorder at all is
// a property of its class and cannot be switched for a single box.
t_class *owner_class(bool reorder)
{
    const char *name = reorder ? "dltest_reorder_owner" : "dltest_owner";
    if (t_class *found = class_findbyname(_sym_box, gensym(name)))
        return found;
    t_class *c = zov_test::ui_box_class(name, sizeof(owner_box), nullptr, nullptr);
    struct entry {
        const char *name;
        method fn;
    } methods[] = {
        {"getnumitems", fn_cast<method>(owner_getnumitems)},
        {"itemselected", fn_cast<method>(owner_itemselected)},
        {"itemmousedown", fn_cast<method>(owner_itemmousedown)},
        {"getdragdescription", fn_cast<method>(owner_getdragdescription)},
        {"setname", fn_cast<method>(owner_setname)},
        {"candropfiles", fn_cast<method>(owner_candropfiles)},
        {"dropfiles", fn_cast<method>(owner_dropfiles)},
        {"acceptsdrag", fn_cast<method>(owner_acceptsdrag)},
        {"item_acceptsdrag", fn_cast<method>(owner_item_acceptsdrag)},
        {"item_dragdrop", fn_cast<method>(owner_item_dragdrop)},
        {"dragdrop", fn_cast<method>(owner_dragdrop)},
        {"paintitem", fn_cast<method>(owner_paintitem)},
        {"getcontextualmenu", fn_cast<method>(owner_getcontextualmenu)},
        {"contextualmenuresult", fn_cast<method>(owner_contextualmenuresult)},
    };
    for (const entry &e : methods)
        class_addmethod(c, e.fn, e.name, ATOM_PRIVATE, 0);
    if (reorder)
        class_addmethod(c, fn_cast<method>(owner_display_reorder), "display_reorder", ATOM_PRIVATE, 0);
    // The attributes are bound to offsets in owner_box, so setting one writes straight into the
    // field that a test reads, and a field changed by a test is what the list reads next.
    class_addattr(c, attr_offset_new("dragrole", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(owner_box, dragrole))));
    class_addattr(c, attr_offset_array_new("bgcolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(owner_box, bgcolor))));
    class_addattr(c, attr_offset_array_new("elementcolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(owner_box, elementcolor))));
    class_register(_sym_box, c);
    return c;
}

class draglist_test : public ::testing::Test {
protected:
    // Has to finish before the first SetUp and make(), which create the patcher, the view and the
    // draglist by class name.
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        zov_test::ignore_x_errors();
        zov_patcher_init();
        patcherview_initclass();
        jdrag_initclass();
        draglist_initclass();
    }
    static void TearDownTestSuite()
    {
        delete holder;
        holder = nullptr;
    }
    // Makes just the patcher and the view. The owner and the draglist wait for make(), because
    // their class and row count differ from test to test; TearDown therefore checks both for null.
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        view = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        // Done first because the pointer to the list lives in the draglist, which is freed next.
        // The owner goes after the draglist that refers to it, and the view before the patcher it
        // shows.
        if (draglist && draglist->list)
            delete draglist->list; // no box component of the view took it
        if (draglist)
            object_free(draglist);
        if (owner) {
            delete owner->heard;
            object_free(owner);
        }
        object_free(view);
        object_free(patcher);
    }
    // An owner with count rows, its draglist and the list shown in the view.
    void make(long count, bool reorder = false)
    {
        owner_class(reorder);
        // The lambda fills the new box before make() goes on, so the log exists by the time the
        // draglist sends its first message to the owner.
        owner = zov_test::ui_box_new<owner_box>(gensym(reorder ? "dltest_reorder_owner" : "dltest_owner"), 0,
                                                nullptr, [](owner_box *x) {
                                                    x->heard = new strings;
                                                    x->bgcolor = {1, 1, 1, 1};
                                                    x->elementcolor = {0.6, 0.6, 0.6, 1};
                                                });
        ASSERT_NE(owner, nullptr);
        // Set before the draglist is created, so the first rows it builds already match this
        // count.
        owner->count = count;
        t_atom a;
        atom_setobj(&a, owner);
        draglist = static_cast<t_draglist *>(object_new_typed(_sym_nobox, gensym("draglist"), 1, &a));
        ASSERT_NE(draglist, nullptr);
        object_method(draglist, gensym("newpatcherview"), view);
        ASSERT_NE(draglist->list, nullptr);
        // Fixes the geometry that the tests count on: 200 is the row width in the itemmousedown
        // lines, and at the default height of 30 five rows fit into 150.
        list()->setSize(200, 150);
        zov_test::pump_for(30); // rows are laid out later
        // The rows report the width they were last painted at.
        juce::Image image(juce::Image::ARGB, 200, 150, true);
        juce::Graphics g(image);
        list()->paintEntireComponent(g, false);
        // Creating, laying out and painting the list may already have sent messages to the owner;
        // clearing here lets a test compare the whole log with its own steps.
        owner->heard->clear();
    }
    PlaylistComponent *list() { return draglist->list; }
    juce::TreeView *tree() { return list()->getTreeView(); }
    PlaylistItem *row(int i) { return static_cast<PlaylistItem *>(list()->getRoot()->getSubItem(i)); }
    // The owner's row component inside the tree's own item component.
    juce::Component *row_component(int i)
    {
        // The tree has no component for a row that is not on show, so null is an expected result,
        // and press() stops the test on it. This local hides the static holder of the fixture.
        juce::Component *holder = tree()->getItemComponent(row(i));
        return holder && holder->getNumChildComponents() ? dynamic_cast<PlaylistItemComponent *>(holder->getChildComponent(0))
                                                          : nullptr;
    }
    void press(int i, float x, juce::ModifierKeys mods = {})
    {
        juce::Component *c = row_component(i);
        ASSERT_NE(c, nullptr);
        const juce::Point<float> at{x, 10};
        // Builds the event by hand and gives it straight to the row, so the real mouse pointer
        // plays no part. The position is inside the row, with y fixed at 10, as a single click
        // without dragging.
        c->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0, 0, 0, 0, 0, c,
                                      c, juce::Time(), at, juce::Time(), 1, false));
    }

    // Types the keys into the menu once it is open, from a timer, while the
    // press that opens it runs; a window of the test holds the focus, without
    // which the menu would close at once.
    void press_typing(std::function<void()> pressing, std::vector<int> keys)
    {
        // Built on the first use and kept, because getting the focus from the window system can
        // take a while. TearDownTestSuite deletes it.
        if (!holder) {
            holder = new juce::Component; // for the suite
            holder->setBounds(10, 10, 40, 40);
            holder->addToDesktop(0);
            holder->setVisible(true);
            holder->getPeer()->grabFocus();
            zov_test::pump_until([] { return holder->getPeer()->isFocused(); }, 5000);
            zov_test::pump_for(500);
        }
        // Each tick that finds an open menu sends one key. Ticks before the menu appears leave the
        // keys alone, so the 50 ms period need not match the time the menu takes to open.
        struct typist : juce::Timer {
            std::vector<int> keys;
            void timerCallback() override
            {
                auto *modal = juce::Component::getCurrentlyModalComponent();
                if (!modal)
                    return;
                if (keys.empty()) {
                    stopTimer();
                    return;
                }
                if (auto *peer = modal->getPeer())
                    peer->handleKeyPress(juce::KeyPress(keys.front()));
                keys.erase(keys.begin());
            }
        } t;
        t.keys = std::move(keys);
        t.startTimer(50);
        // Returns once the menu has closed. The timer is a local object and stops when it is
        // destroyed at the end of this function, so it cannot type into a later menu.
        pressing();
    }

    static inline juce::Component *holder = nullptr;
    t_object *patcher = nullptr;
    t_object *view = nullptr;
    owner_box *owner = nullptr;
    t_draglist *draglist = nullptr;
};

TEST_F(draglist_test, rows_follow_the_owner_count_and_height)
{
    make(3);
    EXPECT_EQ(list()->getRoot()->getNumSubItems(), 3);
    EXPECT_EQ(row(0)->getItemHeight(), 30);
    // Changing the count alone tells the list nothing; the refresh message makes it ask the owner
    // again and build the new rows.
    owner->count = 5;
    object_method(draglist, gensym("refresh"));
    EXPECT_EQ(list()->getRoot()->getNumSubItems(), 5);
    // The height arrives as a float and is rounded to a whole pixel, 20.6 to 21, also for the rows
    // that already exist.
    object_method_float(draglist, gensym("size"), 20.6f, nullptr);
    EXPECT_EQ(row(4)->getItemHeight(), 21);
    // Out of range, nothing happens.
    for (long i : {5L, 50L, -1L})
        object_method_long(draglist, gensym("repaintitem"), i, nullptr);
}

TEST_F(draglist_test, selection_reports_the_row_or_zero)
{
    make(3);
    row(2)->setSelected(true, true);
    row(0)->setSelected(true, true);
    row(0)->setSelected(false, true);
    // The three zeros have different causes: selecting row 0 first deselects row 2, then reports
    // row 0 itself, and the last step deselects row 0. A lost selection and row 0 thus look the
    // same to the owner.
    EXPECT_EQ(*owner->heard, (strings{"itemselected 2", "itemselected 0", "itemselected 0", "itemselected 0"}));
}

TEST_F(draglist_test, a_press_on_the_handle_only_arms_a_row_drag)
{
    make(3, true);
    owner->reorder = 1;
    // x 4 is on the handle and x 12, used further down, is beside it. On the handle the row takes
    // the press for itself, so the owner hears nothing.
    press(1, 4);
    EXPECT_TRUE(owner->heard->empty());
    EXPECT_TRUE(row(1)->reorder);
    // Asking for the description is what fills the drag. The text that comes back names the one
    // jdrag, and jdrag_fromstring turns it into the object again.
    const juce::String description = row(1)->getDragSourceDescription().toString();
    t_object *drag = jdrag_fromstring(description.toRawUTF8());
    ASSERT_NE(drag, nullptr);
    // The item dragged is the owner box itself, after it has been told the row's name and role,
    // and not an object made for the row.
    EXPECT_EQ(jdrag_getobject(drag, 0), &owner->box.b_ob);
    EXPECT_EQ(owner->dragrole, gensym("audiofile"));
    EXPECT_EQ(*owner->heard, (strings{"getdragdescription 1", "setname clip"}));
    owner->heard->clear();
    press(1, 12);
    EXPECT_FALSE(row(1)->reorder);
    // A press beside the handle disarms the row. A void description is how a juce tree item says
    // that it cannot be dragged, so no drag starts.
    EXPECT_TRUE(row(1)->getDragSourceDescription().isVoid());
    EXPECT_EQ(*owner->heard, (strings{"itemmousedown 1 12 10 200"}));
}

TEST_F(draglist_test, an_owner_without_reordering_never_drags_rows)
{
    make(3);
    // x 2 would be on the handle of a list that can be reordered. This owner's class has no
    // display_reorder, so the press goes to the owner like any other.
    press(0, 2);
    EXPECT_FALSE(row(0)->reorder);
    EXPECT_TRUE(row(0)->getDragSourceDescription().isVoid());
    EXPECT_EQ(*owner->heard, (strings{"itemmousedown 0 2 10 200"}));
}

TEST_F(draglist_test, files_dropped_onto_or_between_rows_name_the_place)
{
    struct drop_case {
        int y; // rows 30 high: 105 is inside row 3, 62 just above row 2's upper quarter
        std::string dropped;
    };
    // Row 3 covers 90 to 119, so 105 falls in its middle and the drop is onto it: position 3,
    // onrow 1. Row 2 starts at 60, so 62 is 2 pixels into it, near enough to the edge to mean the
    // gap before it: position 2, onrow 0.
    const drop_case cases[] = {{105, "dropfiles 3 1 1 /tmp/a.wav"}, {62, "dropfiles 2 0 1 /tmp/a.wav"}};
    make(4);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.y);
        owner->heard->clear();
        owner->changed = 1;
        owner->count = 4;
        tree()->filesDropped({"/tmp/a.wav"}, 50, c.y);
        ASSERT_FALSE(owner->heard->empty());
        // Looks at the last line only, because the owner may first be asked with candropfiles,
        // which is logged too.
        EXPECT_EQ(owner->heard->back(), c.dropped);
        zov_test::pump_for(20);
    }
}

TEST_F(draglist_test, object_drags_go_to_the_rows_or_to_the_owner_whole)
{
    make(4);
    t_object *drag = jdrag_new();
    juce::Component source;
    // Drags inside juce carry a description and not an object, so the drag travels as its text
    // form and is looked up again on the drop.
    const juce::String text = juce::String::fromUTF8(jdrag_tostring(drag));
    owner->changed = 0;
    tree()->itemDropped({text, &source, {50, 105}});
    EXPECT_EQ(owner->heard->back(), "item_dragdrop 1 3");
    tree()->itemDropped({text, &source, {50, 62}});
    EXPECT_EQ(owner->heard->back(), "item_dragdrop 0 2");
    owner->accepts = 1;
    // The move goes first, as in a real drag, where the pointer passes over the list before it
    // lets go.
    tree()->itemDragMove({text, &source, {50, 105}});
    tree()->itemDropped({text, &source, {50, 105}});
    // The owner gets the point relative to the row under the pointer: y 105 less the 90 of the
    // three rows above gives 15.
    EXPECT_EQ(owner->heard->back(), "dragdrop 50 15");
    // Anything else is no drag of ours.
    owner->heard->clear();
    // A well-formed address that is not the drag's. The owner still accepts whole drags at this
    // point, so the empty log shows that the text was turned down before the owner was asked.
    tree()->itemDropped({"0x1", &source, {50, 105}});
    EXPECT_TRUE(owner->heard->empty());
}

TEST_F(draglist_test, a_popup_press_offers_the_row_menu_and_returns_the_choice)
{
    make(3);
    const auto popup = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    // The first Down highlights Cut and the second Copy; Return picks it, which the owner hears as
    // choice 1.
    press_typing([&] { press(1, 20, popup); },
                 {juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey});
    EXPECT_EQ(*owner->heard, (strings{"getcontextualmenu 1", "contextualmenuresult 1 1"}));
    owner->heard->clear();
    press_typing([&] { press(1, 20, popup); }, {juce::KeyPress::escapeKey});
    // Escape closes the menu without a choice, and then no contextualmenuresult is sent, not even
    // with a value for none.
    EXPECT_EQ(*owner->heard, (strings{"getcontextualmenu 1"}));
    // No items: no menu, and no press either.
    owner->heard->clear();
    // Called without the typing timer because row 2 offers no items: if a menu did open here,
    // nothing would close it.
    press(2, 20, popup);
    EXPECT_EQ(*owner->heard, (strings{"getcontextualmenu 2"}));
}

TEST_F(draglist_test, a_draggable_list_paints_rows_and_lines)
{
    make(4);
    // Changed after make() has already painted once, so the picture also shows that the colour is
    // read again on each paint. Four rows of 30 fill 120 of the 150 pixels and leave a strip of
    // background at the bottom.
    owner->bgcolor = {0.95, 0.95, 0.92, 1};
    juce::Image image(juce::Image::ARGB, 200, 150, true);
    {
        // The inner block ends the drawing context before the image is compared, so no drawing on
        // it is still open.
        juce::Graphics g(image);
        list()->paintEntireComponent(g, false);
    }
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/draglist/golden"), "draggable_list");
}

}
