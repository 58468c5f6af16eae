// The snapshot menu box: its entries from the snapshot list (at most ten
// thousand, then "New..."), what a choice asks of the list, refilling while
// shown, and the box and its menu outliving each other safely.
#include "ui/toolbar/items/toolbarsnapshotmenu.h"
#include "tests/platform/uiboxes/uibox_fixture.h"
#include "zov/attr.h"
#include "zov/eventcontext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A logging snapshot list.
struct fake_list {
    // The header comes first, so a pointer to the struct also serves as a pointer to the object.
    t_object ob;
    // Tests change these fields directly. The box learns of it only through a snapshotlistchanged
    // notification.
    long count, current;
    // Points to the fixture's log, which the list does not own.
    std::vector<std::string> *log;
};
void *list_count(fake_list *x) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(x->count)); }
void *list_current(fake_list *x) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(x->current)); }
// Indices count from zero and names from one, so index 0 is "Snap 1".
void *list_name(fake_list *, long i) { return gensym(("Snap " + std::to_string(i + 1)).c_str()); }
// Puts the given index in the name, so that the log shows which snapshot the proposal was asked
// for.
void *list_propose(fake_list *, long i) { return gensym(("After " + std::to_string(i)).c_str()); }
void list_update(fake_list *x) { x->log->push_back("update"); }
// Serves both restore and addsnapshot, with the selector starting the line. A message sent inside
// a user interface event context ends in " (user)", so the log also tells whether the sender had
// set one.
void list_typed(fake_list *x, t_symbol *s, long ac, t_atom *av)
{
    std::string line = s->s_name;
    for (long i = 0; i < ac; ++i)
        line += " " + (atom_gettype(av + i) == ATOM_SYMBOL ? std::string(atom_getsym(av + i)->s_name)
                                                           : std::to_string(atom_getlong(av + i)));
    const t_eventcontext *ec = eventcontext_get();
    if (ec && ec->ec_class == EVENTCONTEXT_CLASS_UI)
        line += " (user)";
    x->log->push_back(line);
}

t_class *list_class()
{
    // Built on the first call and kept, so each test allocates from the same class.
    static t_class *c = [] {
        t_class *k = class_new("snapshotmenutestlist", nullptr, nullptr, sizeof(fake_list), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(list_count), "getnumsnapshots", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(list_current), "getcurrentsnapshot", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(list_name), "getsnapshotname", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(list_propose), "proposename", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(list_update), "updatefilesnapshots", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(list_typed), "restore", ATOM_VARARGS, 0);
        class_addmethod(k, fn_cast<method>(list_typed), "addsnapshot", ATOM_VARARGS, 0);
        return k;
    }();
    return c;
}

// A view that takes the menu and owns it.
struct fake_view {
    t_object ob;
    // Held by pointer because object_alloc() gives raw memory and runs no C++ constructor; the
    // fixture creates the unique_ptr and view_free() deletes it.
    std::unique_ptr<juce::Component> *contained;
};
// Takes ownership, and reset() destroys the menu held before, so a view has at most one menu at a
// time.
void view_contain(fake_view *x, t_object *, juce::Component *c) { x->contained->reset(c); }
void view_free(fake_view *x) { delete x->contained; }
t_class *view_class()
{
    static t_class *c = [] {
        t_class *k = class_new("snapshotmenutestview", nullptr, fn_cast<method>(view_free), sizeof(fake_view),
                               nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(view_contain), "setcontainedcomponent", ATOM_PRIVATE, 0);
        return k;
    }();
    return c;
}

class snapshotmenu_test : public zov_test::uibox_test {
protected:
    void SetUp() override
    {
        uibox_test::SetUp();
        toolbarsnapshotmenu_initclass();
        list = static_cast<fake_list *>(object_alloc(list_class()));
        list->log = &log;
        view = static_cast<fake_view *>(object_alloc(view_class()));
        view->contained = new std::unique_ptr<juce::Component>;
    }
    // The base fixture is taken down while the view and the list still exist. Freeing the view
    // then destroys the menu it holds, and the list goes last.
    void TearDown() override
    {
        uibox_test::TearDown();
        object_free(view);
        object_free(list);
    }
    // A box on the list, shown in the view.
    t_object *shown(long count, long current)
    {
        // The numbers are set before the list is attached, so that the menu is filled from them
        // without a notification.
        list->count = count;
        list->current = current;
        t_object *b = make("toolbarsnapshotmenu", 120, 20);
        EXPECT_NE(b, nullptr);
        object_attr_setobj(b, gensym("snapshotobject"), &list->ob);
        // Tells the box which view shows it; without this, list changes are ignored. The next
        // message makes the menu and hands it to the view.
        object_method(b, gensym("patcherview_vis"), view);
        object_method(b, gensym("newpatcherview"), view);
        return b;
    }
    // Asks the view each time and keeps no pointer, since the view may have replaced or dropped
    // its menu. The result is null when it holds none.
    ToolbarSnapshotMenuComponent *menu() const
    {
        return dynamic_cast<ToolbarSnapshotMenuComponent *>(view->contained->get());
    }

    std::vector<std::string> log;
    fake_list *list = nullptr;
    fake_view *view = nullptr;
};

}

TEST_F(snapshotmenu_test, lists_the_snapshots_up_to_ten_thousand_then_new)
{
    // The last entry is "New...", so 3 snapshots give 4 items and 12000 give 10000 + 1. A current
    // index outside the list, such as 7 of 3 or 0 of none, selects nothing and gives -1.
    const struct {
        long count, current;
        size_t items;
        long selected;
    } cases[] = {{0, 0, 1, -1}, {3, 1, 4, 1}, {3, 7, 4, -1}, {12000, 9999, 10001, 9999}};
    for (const auto &c : cases) {
        shown(c.count, c.current);
        ASSERT_NE(menu(), nullptr);
        const auto &items = menu()->items;
        ASSERT_EQ(items.size(), c.items) << c.count;
        EXPECT_EQ(menu()->selected, c.selected) << c.count;
        EXPECT_EQ(items.back().name, "New...");
        // Marks the entry as a command: snapshot entries carry their index, which is never
        // negative, so the two cannot be confused.
        EXPECT_DOUBLE_EQ(items.back().value, -99.0);
        if (c.count) {
            EXPECT_EQ(items.front().name, "Snap 1");
        }
        EXPECT_EQ(menu()->getParentComponent(), nullptr); // the view places it
        EXPECT_TRUE(menu()->isVisible());
        EXPECT_TRUE(menu()->isAlwaysOnTop());
    }
}

TEST_F(snapshotmenu_test, a_choice_restores_or_adds_under_the_proposed_name)
{
    // The box checks a value against the limit of ten thousand and not against the list's length:
    // 9999 is passed on although there are 3 snapshots, while 10000 is dropped. -99 adds at 3, one
    // past the last index, under the name proposed for 1, the current snapshot. Other negative
    // values do nothing.
    const struct {
        long value;
        std::vector<std::string> log;
    } cases[] = {
        {2, {"restore 2"}},
        {0, {"restore 0"}},
        {-99, {"addsnapshot 3 After 1 (user)"}},
        {9999, {"restore 9999"}},
        {10000, {}},
        {-5, {}},
    };
    t_object *b = shown(3, 1);
    for (const auto &c : cases) {
        log.clear();
        object_method_long(b, gensym("itemselected"), c.value, nullptr);
        EXPECT_EQ(log, c.log) << c.value;
    }
    // Through the menu: the chosen entry's value, 0 with none chosen.
    const struct {
        long selected;
        const char *line;
    } picks[] = {{2, "restore 2"}, {3, "addsnapshot 3 After 1 (user)"}, {-1, "restore 0"}};
    for (const auto &p : picks) {
        log.clear();
        menu()->selected = p.selected;
        menu()->itemSelected();
        EXPECT_EQ(log, std::vector<std::string>{p.line}) << p.selected;
    }
}

TEST_F(snapshotmenu_test, refills_on_list_changes_only_while_shown_in_a_view)
{
    t_object *b = shown(2, 0);
    list->count = 5;
    object_notify(list, gensym("snapshotlistchanged"), nullptr);
    EXPECT_EQ(menu()->items.size(), 6u);
    // From here the box knows no view, so the next change leaves the 6 entries as they are. The
    // empty log shows that the list was not even asked to update.
    object_method(b, gensym("patcherview_invis"), view);
    list->count = 1;
    log.clear();
    object_notify(list, gensym("snapshotlistchanged"), nullptr);
    EXPECT_EQ(menu()->items.size(), 6u);
    EXPECT_TRUE(log.empty());
    // Hidden and shown again only while the view is known.
    object_attr_setlong(b, gensym("visible"), 0);
    EXPECT_TRUE(menu()->isVisible());
    // Once the view is known again, the same attribute change reaches the menu and hides it.
    object_method(b, gensym("patcherview_vis"), view);
    object_attr_setlong(b, gensym("visible"), 0);
    EXPECT_FALSE(menu()->isVisible());
}

TEST_F(snapshotmenu_test, box_and_menu_may_go_in_either_order)
{
    t_object *b = shown(2, 0);
    // The view drops the menu: the box forgets it and lives on.
    view->contained->reset();
    // A change of the list now finds a box without a menu; a pointer kept to the destroyed menu
    // would be used here.
    list->count = 4;
    object_notify(list, gensym("snapshotlistchanged"), nullptr);
    // The box goes first: its menu tells no one.
    object_method(b, gensym("newpatcherview"), view);
    // The box made a second menu when it was asked again, so losing the first one did not disable
    // it.
    ASSERT_NE(menu(), nullptr);
    // Takes the box off the fixture's list, which would otherwise free it a second time at
    // teardown.
    boxes.clear();
    object_free(b);
    log.clear();
    // Entry 0 is a real snapshot, so with the box still reachable this choice would log "restore
    // 0".
    menu()->selected = 0;
    menu()->itemSelected();
    EXPECT_TRUE(log.empty());
}

TEST_F(snapshotmenu_test, needs_a_dictionary_and_fills_nothing_without_a_list)
{
    // Creation without arguments brings no dictionary and fails with null, whereas make() below
    // succeeds.
    EXPECT_EQ(object_new_typed(_sym_box, gensym("toolbarsnapshotmenu"), 0, nullptr), nullptr);
    t_object *b = make("toolbarsnapshotmenu", 120, 20);
    ASSERT_NE(b, nullptr);
    // The menu is made even without a list, but it stays empty and lacks the "New..." entry as
    // well.
    object_method(b, gensym("newpatcherview"), view);
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(menu()->items.empty());
    // The value that adds a snapshot has no list to go to, so it is ignored.
    object_method_long(b, gensym("itemselected"), -99, nullptr);
    EXPECT_TRUE(log.empty());
}
