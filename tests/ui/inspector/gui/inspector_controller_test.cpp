// The inspector controller headless: what it inspects as its target view's
// selection changes (and when it waits), the patcher and boxes it builds,
// its titles, commands, messages and the state kept per object.
#include "tests/ui/inspector/gui/inspector_fixture.h"
#include "tests/ui/inspector/gui/enabling_view.h"
#include "tests/ui/inspector/gui/inspector_test_view.h"
#include "ui/inspector/gui/inspector_controller.h"

#include "app/object/zov_object.h"
#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/patcher_fixture.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "core/object/classes/attr_args.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Sends the message as a notification from the view itself, with no data, so whatever is attached
// to the view, the controller included, hears it as it would a real one.
void tell(test_view *v, const char *msg)
{
    object_notify(v, sym(msg), nullptr);
}

t_rect rect_of(t_object *box)
{
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    return r;
}

std::string title_of(t_object *patcher)
{
    t_symbol *t = object_attr_getsym(patcher, sym("title"));
    return t ? t->s_name : "";
}

// Reads the controller's own list rather than the inspector's, keeping its order. A missing list
// gives an empty vector, so "nothing inspected" and "no list yet" look the same to the tests.
std::vector<t_object *> inspectees_of(t_inspectorcontroller *x)
{
    std::vector<t_object *> out;
    long ac = 0;
    t_atom *av = nullptr;
    if (x->inspectees && objectlist_toatoms(x->inspectees, &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i)
            out.push_back(static_cast<t_object *>(atom_getobj(av + i)));
    sysmem_freeptr(av);
    return out;
}

// On the tab with every attribute these give two sections, "Look" with two rows and "Behavior"
// with one. The orders in "Look" run against the order of declaration: alpha has 2 and beta has 1.
const std::vector<attr_spec> kAttrs = {
    {"alpha", "Look", 2, nullptr, 1},
    {"beta", "Look", 1, nullptr, 1},
    {"gamma", "Behavior", 0, nullptr, 1},
};

class inspector_controller_test : public inspector_fixture {
protected:
    // Hides the base fixture's function of the same name, and the test framework calls only this
    // one, so the base's set-up steps are repeated here beside the two that the controller needs.
    static void SetUpTestSuite()
    {
        kernel_init(ZOV_TARGET_EDITOR_NODB);
        zov_patcher_init();
        m_obj_init();
        jinspector_initclass();
        uiboxes_initclasses();
    }
    void SetUp() override
    {
        inspector_fixture::SetUp();
        // The preferences and the shared controller outlive a test, so both are put back to a
        // known state here. A rectangle left by one test would otherwise place the next test's
        // window; with the rectangle all zeros the first patcher opens at its default place.
        inspector_prefs() = inspector_globals{{0, 0, 0, 0}, -1, 0, 0};
        shared = inspectorcontroller_shared();
        ASSERT_NE(shared, nullptr);
        shared->showpatcher = 0;
        view = new_view(patcher, nullptr);
    }
    void TearDown() override
    {
        // The controllers' patchers go first, while the views they follow and the inspected
        // objects still exist. The base class frees the objects and the inspected patcher last.
        for (t_inspectorcontroller *c : {shared, sidebar})
            if (c && c->patcher)
                object_free(c->patcher);
        if (sidebar && sidebar != inspectorcontroller_forholder(sidebarholder))
            sidebar = nullptr;  // already gone with its target
        for (t_object *v : views)
            object_free(v);
        object_free(view);
        inspector_fixture::TearDown();
    }
    // The shared controller following the view.
    void follow(test_view *v)
    {
        // Goes through the call that takes message arguments, so the view travels as one object
        // atom. Tests normally select first and follow second, and the controller then picks up
        // the selection that is already there.
        t_atom a;
        atom_setobj(&a, v);
        inspectorcontroller_setactiveview(shared, nullptr, 1, &a);
    }
    // A sidebar controller shown in a visible view of its own.
    t_inspectorcontroller *make_sidebar(test_view *target)
    {
        // The holder has to be on the view before the set-up, as the controller is later found by
        // that holder through inspectorcontroller_forholder.
        target->holder = sidebarholder;
        t_inspectorcontroller *x = inspectorcontroller_setup(&target->ob, 0, nullptr, 1);
        if (!x)
            return nullptr;
        test_view *own = new_view(x->patcher, nullptr);
        // The controller's own view is handed to the fixture to free, but the target is not: a
        // caller either adds the target to the list or frees it itself.
        views.push_back(&own->ob);
        x->ownview = &own->ob;
        // Attaching makes the controller a client of its own view, so it hears that view's
        // notifications as well as the target's.
        object_attach_byptr(x, own);
        sidebar = x;
        return x;
    }
    temp_home home;
    t_inspectorcontroller *shared = nullptr;
    t_inspectorcontroller *sidebar = nullptr;
    // Points at its own storage, which gives a non-null key unique to this fixture object. There
    // is no real object behind it, so it serves only to be compared.
    t_object *sidebarholder = reinterpret_cast<t_object *>(&sidebarholder);
    test_view *view = nullptr;
    // Views made beside the main one, freed in the order they were added. Since a sidebar's target
    // is added before make_sidebar adds the own view, the target goes first and takes the
    // controller with it.
    std::vector<t_object *> views;
};

TEST_F(inspector_controller_test, the_first_patcher_holds_the_tab_bar_line_and_inspector_laid_out)
{
    t_object *o = object("ctlone", kAttrs);
    select(view, {o});
    follow(view);
    ASSERT_NE(shared->patcher, nullptr);
    ASSERT_NE(shared->inspector, nullptr);
    ASSERT_NE(shared->tab, nullptr);
    ASSERT_NE(shared->line, nullptr);
    t_rect r{};
    jpatcher_get_rect(shared->patcher, &r);
    // No rectangle has been saved at this point, so these are the default position and size.
    EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}), (std::vector<double>{200, 200, 500, 400}));
    EXPECT_TRUE(jpatcher_get_locked(shared->patcher));
    // The three boxes fill the 500 by 400 window from the top: the tab bar covers 0 to 30, the
    // line covers 29 to 31 and so lies across the bar's lower edge, and the inspector runs from 30
    // to 30 + 370 = 400.
    const t_rect tab = rect_of(shared->tab), line = rect_of(shared->line), insp = rect_of(&shared->inspector->box.b_ob);
    EXPECT_EQ((std::vector<double>{tab.y, tab.width, tab.height}), (std::vector<double>{0, 500, 30}));
    EXPECT_EQ((std::vector<double>{line.y, line.height}), (std::vector<double>{29, 2}));
    EXPECT_EQ((std::vector<double>{insp.y, insp.height}), (std::vector<double>{30, 370}));

    // A zero count and a null pointer ask the attribute getter to allocate the atoms, which then
    // have to be freed here.
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(shared->tab, sym("tabs"), &ac, &av);
    std::vector<std::string> tabs;
    for (long i = 0; i < ac; ++i)
        tabs.push_back(atom_getsym(av + i)->s_name);
    sysmem_freeptr(av);
    // The position in this list is the index that the tab bar sends, so the 3 used by other tests
    // means the last tab, the one with every attribute.
    EXPECT_EQ(tabs, (std::vector<std::string>{"Basic", "Layout", "Recent", jinspector_alltablabel()->s_name}));
    EXPECT_EQ(object_attr_getlong(shared->tab, sym("mode")), 1);
    EXPECT_EQ(object_attr_getsym(&shared->inspector->box.b_ob, sym("varname")), sym("insp"));
    EXPECT_EQ(shared->inspector->controller, &shared->ob);
    EXPECT_EQ(shared->inspector->savelasttab, 1);
    EXPECT_EQ(shared->inspector->objtype, 1);
    EXPECT_EQ(inspectees_of(shared), (std::vector<t_object *>{o}));
    EXPECT_EQ(title_of(shared->patcher), "ctlone inspector");
}

TEST_F(inspector_controller_test, a_later_patcher_takes_the_rectangle_of_the_last_one_freed)
{
    select(view, {object("ctltwo", kAttrs)});
    follow(view);
    ASSERT_NE(shared->patcher, nullptr);
    const t_rect moved{40, 60, 420, 380};
    jpatcher_set_rect(shared->patcher, &moved);
    // Freeing the patcher stands for closing the window: it saves the rectangle in the preferences
    // and clears the controller's patcher and target. The view must therefore be followed again
    // before a second patcher appears.
    object_free(shared->patcher);
    EXPECT_EQ(shared->patcher, nullptr);
    EXPECT_EQ(shared->targetview, nullptr) << "closing the window forgets the target";
    EXPECT_EQ((std::vector<double>(inspector_prefs().rect, inspector_prefs().rect + 4)),
              (std::vector<double>{40, 60, 420, 380}));
    follow(view);
    ASSERT_NE(shared->patcher, nullptr);
    t_rect r{};
    jpatcher_get_rect(shared->patcher, &r);
    EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}), (std::vector<double>{40, 60, 420, 380}));
}

// A rebuilt inspector may come back at the freed one's address, so an
// inspector is told apart by a mark only the marked one carries.
void mark(t_jinspector *x)
{
    // The entry points back at the inspector that holds it, so it is stored as a reference; an
    // owning entry would have the inspector free itself while it was being freed.
    object_obex_storeflags(x, gensym("__inspector_test_mark__"), reinterpret_cast<t_object *>(x), CONTAINER_FLAG_REF);
}

// Also false when there is no inspector at all, so a false answer alone does not prove a rebuild.
// The test below checks the inspectees after each one to show that a new inspector took over.
bool marked(t_jinspector *x)
{
    t_object *o = nullptr;
    return x && object_obex_lookup(x, gensym("__inspector_test_mark__"), &o) == ERR_NONE;
}

TEST_F(inspector_controller_test, the_same_selection_keeps_the_inspector_and_a_new_one_rebuilds_it)
{
    t_object *a = object("ctlthree", kAttrs), *b = object("ctlthree", kAttrs);
    select(view, {a});
    follow(view);
    ASSERT_NE(shared->inspector, nullptr);
    mark(shared->inspector);
    // Selecting the same object again must leave the inspector alone, or its scroll position, open
    // editors and other live state would be lost on every repeated notification.
    select(view, {a});
    EXPECT_TRUE(marked(shared->inspector));
    // The controller is not called here: the change in the view's selection is enough to make it
    // rebuild.
    select(view, {a, b});
    EXPECT_FALSE(marked(shared->inspector));
    EXPECT_EQ(inspectees_of(shared), (std::vector<t_object *>{a, b}));
    // The inspector built for the pair is new and carries no mark, so it needs one before the
    // forced check can be told from a check that did nothing.
    mark(shared->inspector);
    inspectorcontroller_forcecheckselection(shared);
    EXPECT_FALSE(marked(shared->inspector)) << "a forced check rebuilds";
    EXPECT_EQ(inspectees_of(shared), (std::vector<t_object *>{a, b}));
}

TEST_F(inspector_controller_test, drags_and_transactions_hold_the_rebuild_until_they_end)
{
    t_object *a = object("ctlfour", kAttrs), *b = object("ctlfour", kAttrs), *c = object("ctlfour", kAttrs);
    select(view, {a});
    follow(view);
    const struct {
        const char *begin, *end;
    } holds[] = {{"startdrag", "enddrag"}, {"begintransaction", "endtransaction"}};
    for (const auto &h : holds) {
        // Each round starts again from a, because the round before ended on c and the check during
        // the hold expects a.
        select(view, {a});
        tell(view, h.begin);
        t_jinspector *before = shared->inspector;
        // Two changes fall within the hold. Neither may show before it ends, and then only the
        // last one counts: b is passed over and c is inspected.
        select(view, {b});
        select(view, {c});
        EXPECT_EQ(shared->inspector, before) << h.begin;
        EXPECT_EQ(inspectees_of(shared), (std::vector<t_object *>{a})) << h.begin;
        // No selection is made after this, so the rebuild for c has to come from the closing
        // message itself.
        tell(view, h.end);
        EXPECT_EQ(inspectees_of(shared), (std::vector<t_object *>{c})) << h.end;
    }
}

TEST_F(inspector_controller_test, with_nothing_selected_the_patcher_is_shown_where_the_rule_says)
{
    // An empty selection is still followed: the shared controller falls back to the view's
    // patcher, and boxtarget drops to 0 because the thing inspected is not a box.
    select(view, {});
    follow(view);
    EXPECT_EQ(inspectees_of(shared), (std::vector<t_object *>{patcher})) << "the window always shows the patcher";
    EXPECT_EQ(shared->inspectedpatcher, patcher);
    EXPECT_EQ(shared->inspector->boxtarget, 0);

    // A second view of the same patcher, so both controllers would fall back to the same object
    // and differ only in the rule that lets them.
    test_view *other = new_view(patcher, nullptr);
    views.push_back(&other->ob);
    t_inspectorcontroller *x = make_sidebar(other);
    ASSERT_NE(x, nullptr);
    inspectorcontroller_checkselection(x, 0);
    EXPECT_TRUE(inspectees_of(x).empty()) << "a sidebar with the flag off stays empty";
    EXPECT_EQ(title_of(x->patcher), "inspector");
    // The command flips the sidebar's flag and also refreshes the inspector, as the next check
    // sees the patcher without another call to check the selection.
    EXPECT_EQ(object_handlecommand(x, sym("sidebarpatcherinspector"), 0, nullptr, nullptr), 1);
    EXPECT_EQ(inspectees_of(x), (std::vector<t_object *>{patcher}));
    // The message returns its answer in a pointer, so a yes arrives as the value 1 and a no as
    // null.
    EXPECT_EQ(object_method(x, sym("toolbarcommandvisible"), sym("sidebarpatcherinspector")),
              reinterpret_cast<void *>(1));
}

TEST_F(inspector_controller_test, titles_name_the_object_or_say_there_are_several)
{
    t_object *a = object("ctlfive", kAttrs), *a2 = object("ctlfive", kAttrs), *b = object("ctlsix", kAttrs);
    test_view *other = new_view(patcher, nullptr);
    views.push_back(&other->ob);
    t_inspectorcontroller *side = make_sidebar(other);
    ASSERT_NE(side, nullptr);
    // The title depends on the classes and not on the number of objects: two of one class read
    // like a single one. With mixed classes the window says there are several, while the sidebar
    // falls back to the plain word it also shows when empty.
    const struct {
        std::vector<t_object *> selection;
        const char *window, *sidebar;
    } cases[] = {
        {{a}, "ctlfive inspector", "ctlfive inspector"},
        {{a, a2}, "ctlfive inspector", "ctlfive inspector"},
        {{a, b}, "multiple objects inspector", "inspector"},
    };
    follow(view);
    for (const auto &c : cases) {
        // Each controller listens to its own view, so both views get the same selection before the
        // two titles are compared.
        select(view, c.selection);
        select(other, c.selection);
        EXPECT_EQ(title_of(shared->patcher), c.window);
        EXPECT_EQ(title_of(side->patcher), c.sidebar);
    }
}

// A change of look sets the tab bar's font by the bare name: a quoted one
// names no face.
TEST_F(inspector_controller_test, a_change_of_look_gives_the_tab_bar_the_interface_font)
{
    select(view, {object("ctlfont", kAttrs)});
    follow(view);
    ASSERT_NE(shared->tab, nullptr);
    // The message goes straight to the controller, with no real change of look behind it.
    object_method(shared, sym("updatelookandfeel"));
    EXPECT_STREQ(object_attr_getsym(shared->tab, sym("fontname"))->s_name, systemfontsym()->s_name);
}

TEST_F(inspector_controller_test, the_tab_bar_chooses_the_view_and_the_last_tab_is_kept)
{
    t_object *a = object("ctlseven", kAttrs), *b = object("ctleight", kAttrs);
    select(view, {a});
    follow(view);
    // An int sent to the tab bar acts as a choice of that tab, and its output has to travel on to
    // the controller, the inspector and the preferences, which the next checks look at in turn.
    object_method(shared->tab, gensym("int"), reinterpret_cast<void *>(3));
    EXPECT_EQ(shared->currentview, 3);
    EXPECT_EQ(inspector_prefs().lasttab, 3);
    EXPECT_EQ(shared->inspector->currentview, jinspector_alltablabel());
    EXPECT_EQ(shown(shared->inspector).size(), 2u);
    // b belongs to a class not inspected before and has no state of its own, so the tab can only
    // come from the preferences.
    select(view, {b});
    EXPECT_EQ(object_attr_getlong(shared->tab, sym("activetab")), 3) << "the last tab, for a new class";
    EXPECT_EQ(object_method(shared, sym("viewnameforindex"), reinterpret_cast<void *>(2)), sym("Recent"));
    // An index past the four tabs gives the name of the layout tab instead of failing.
    EXPECT_EQ(object_method(shared, sym("viewnameforindex"), reinterpret_cast<void *>(7)), gensym_tr("Layout"));
}

TEST_F(inspector_controller_test, an_object_gets_back_its_filter_view_and_column_header)
{
    t_object *a = object("ctlnine", kAttrs), *b = object("ctlten", kAttrs);
    select(view, {a});
    follow(view);
    object_method(shared->tab, gensym("int"), reinterpret_cast<void *>(3));
    // Of the three names only "alpha" contains "alp". "Behavior" is left without rows, so its
    // whole section disappears from the view and not just the row.
    object_method(shared, sym("performsearch"), sym("alp"));
    EXPECT_EQ(shown(shared->inspector), (layout{{"Look", {"alpha"}}}));
    // The command switches the header over and records the choice in the preferences, where
    // objects without a state of their own find it.
    EXPECT_EQ(object_handlecommand(shared, sym("showheader"), 0, nullptr, nullptr), 1);
    EXPECT_EQ(jdataview_getcolumnheaderheight(shared->inspector->dv), 24);
    EXPECT_EQ(inspector_prefs().showheader, 1);
    // Leaving a stores its tab, filter and header with a itself. The filter does not carry over to
    // b, while the header does, which is why the next command turns it off and not on.
    select(view, {b});
    EXPECT_EQ(shared->inspector->filtertext, sym(""));
    object_handlecommand(shared, sym("showheader"), 0, nullptr, nullptr);
    EXPECT_EQ(inspector_prefs().showheader, 0);

    // Returning to a brings its stored state back over the current preferences: the preference was
    // 0 after b, and a's visible header sets it to 1 again.
    select(view, {a});
    EXPECT_EQ(shared->currentview, 3);
    EXPECT_EQ(shared->inspector->filtertext, sym("alp"));
    EXPECT_EQ(shown(shared->inspector), (layout{{"Look", {"alpha"}}}));
    EXPECT_EQ(jdataview_getcolumnheaderheight(shared->inspector->dv), 24) << "from \"headervisible\"";
    EXPECT_EQ(inspector_prefs().showheader, 1);
    t_object *state = nullptr;
    // b's state was written to b when the selection moved away from it, so it can be read here
    // although b is no longer inspected.
    ASSERT_EQ(object_obex_lookup(b, sym("inspectorstate"), &state), ERR_NONE);
    // Starts at -1, which is no tab, so a missing entry cannot pass for a stored value.
    t_atom_long tabview = -1;
    dictionary_getlong(reinterpret_cast<t_dictionary *>(state), sym("tabview"), &tabview);
    EXPECT_EQ(tabview, 3);
}

TEST_F(inspector_controller_test, an_instance_attribute_or_parameter_switch_rebuilds_later)
{
    t_object *a = object("ctleighteen", kAttrs);
    // Added before the object is inspected, so that only the later switch of its value, and not
    // its creation, counts as the change under test.
    object_addattr_parse(a, "parameter_enable", sym("long"), 0, "0");
    select(view, {a});
    follow(view);
    // The cases run in order on one object, so the second starts with "extra" already present. Its
    // row is merely one that must exist after any rebuild; the lost mark is what proves the
    // rebuild.
    const struct {
        const char *what;
        void (*change)(t_object *);
        const char *row;
    } cases[] = {
        {"instance attribute", [](t_object *o) { object_addattr_parse(o, "extra", gensym("long"), 0, "0"); }, "extra"},
        {"parameter switch", [](t_object *o) { object_attr_setlong(o, gensym("parameter_enable"), 1); }, "alpha"},
    };
    for (const auto &c : cases) {
        mark(shared->inspector);
        c.change(a);
        EXPECT_TRUE(marked(shared->inspector)) << c.what << ": not at once";
        // The change only queues the rebuild at low priority. Rebuilding within the notification
        // would free the inspector while the change that reached it was still under way.
        pump_low_priority_queue();
        EXPECT_FALSE(marked(shared->inspector)) << c.what;
        void *row = nullptr;
        EXPECT_EQ(hashtab_lookup(shared->inspector->rows, sym(c.row), &row), ERR_NONE) << c.what;
    }
}

TEST_F(inspector_controller_test, row_selection_refreshes_the_own_views_commands)
{
    select(view, {object("ctlnineteen", kAttrs)});
    follow(view);
    test_view *own = new_view(shared->patcher, nullptr);
    views.push_back(&own->ob);
    // The shared controller has no view of its own here, so one is joined to it by hand, both as
    // the field it reads and as an attachment.
    shared->ownview = &own->ob;
    object_attach_byptr(shared, own);
    void *row = nullptr;
    hashtab_lookup(shared->inspector->rows, sym("alpha"), &row);
    // The inspector reports a row being selected and then unselected, and each report must ask the
    // view to refresh its commands once, which gives two entries in the log.
    object_method(shared->inspector, sym("selected"), sym("name"), row);
    object_method(shared->inspector, sym("unselected"));
    EXPECT_EQ(*own->log, (std::vector<std::string>{"commandupdate", "commandupdate"}));
    // The shared controller lives on after this test while the view is freed in TearDown, so both
    // links are undone to leave no pointer to a freed view.
    object_detach_byptr(shared, own);
    shared->ownview = nullptr;
}

TEST_F(inspector_controller_test, a_class_disabling_heard_from_the_target_reaches_the_rows)
{
    t_object *a = object("ctltwenty", kAttrs);
    t_object *box = object("ctltwentybox", {});
    // Gives the object a box of another class under "#B". The notification below names the box's
    // class and not the object's, so this link is what lets it match. The fixture frees the box,
    // hence the reference flag.
    object_obex_storeflags(a, sym("#B"), box, CONTAINER_FLAG_REF);
    select(view, {a});
    follow(view);
    // The grid is attached on the tab that lists every attribute, so that beta has a row to be
    // disabled.
    object_method(shared->tab, gensym("int"), reinterpret_cast<void *>(3));
    enabling_view grid;
    jdataview_attachview(shared->inspector->dv, &grid, nullptr, nullptr);
    object_attr_setdisabled(a, sym("beta"), 1);
    // Disabling the attribute may already have reached the grid, so its record is emptied and only
    // the effect of the notification is counted.
    grid.enables.clear();
    // The data of the notification is a pair of symbols, the class name first and then the
    // attribute name.
    t_symbol *words[2] = {sym("ctltwentybox"), sym("beta")};
    object_notify(view, sym("class_attr_disabled"), words);
    // One call with 0: only beta's row is touched, and it is switched off.
    EXPECT_EQ(grid.enables, (std::vector<long>{0}));
    object_free(shared->patcher);  // the grid goes before its view
}

TEST_F(inspector_controller_test, row_commands_follow_the_selected_row)
{
    t_object *a = object("ctltwentyone", kAttrs);
    select(view, {a});
    follow(view);
    object_method(shared->tab, gensym("int"), reinterpret_cast<void *>(3));
    enabling_view grid;
    jdataview_attachview(shared->inspector->dv, &grid, nullptr, nullptr);
    void *row = nullptr;
    hashtab_lookup(shared->inspector->rows, sym("alpha"), &row);
    ASSERT_NE(row, nullptr);
    // Row commands read the selection from the attached grid, so setting it here stands for a
    // click on alpha's row.
    grid.selection = {row};
    const auto enabled = [&](const char *command) { return object_commandenabled(shared, sym(command)); };
    // At the start alpha holds its first value and is not frozen, so there is nothing to revert or
    // unfreeze, while the commands that need only a row are enabled.
    const struct {
        const char *command;
        long enabled;
    } before[] = {{"copy", 1}, {"copyattribute", 1}, {"freeze", 1}, {"unfreeze", 0},
                  {"revert", 0}, {"removeattr", 0}, {"makeselectedattr", 1}, {"attr_ref", 1}};
    for (const auto &c : before)
        EXPECT_EQ(enabled(c.command), c.enabled) << c.command;

    // The attribute started at 0, so 5 differs from the value to return to and enables the
    // command. Reverting puts 0 back, which disables it again.
    object_attr_setlong(a, sym("alpha"), 5);
    EXPECT_EQ(enabled("revert"), 1) << "the value left its revert value";
    object_handlecommand(shared, sym("revert"), 0, nullptr, nullptr);
    EXPECT_EQ(object_attr_getlong(a, sym("alpha")), 0);
    EXPECT_EQ(enabled("revert"), 0);

    object_handlecommand(shared, sym("freeze"), 0, nullptr, nullptr);
    EXPECT_TRUE(object_attr_frozen(a, sym("alpha")));
    EXPECT_EQ(enabled("unfreeze"), 1);
    object_handlecommand(shared, sym("freeze"), 0, nullptr, nullptr);
    EXPECT_FALSE(object_attr_frozen(a, sym("alpha"))) << "a second freeze thaws";

    // Only attributes added to the object itself can be removed.
    object_handlecommand(shared, sym("addattr"), 0, nullptr, nullptr);
    void *added = nullptr;
    hashtab_lookup(shared->inspector->rows, sym("untitled_attr_1"), &added);
    ASSERT_NE(added, nullptr);
    // The removal works on the selected row, so the selection moves from alpha to the new
    // attribute. Afterwards both the attribute and its row have to be gone, without a run of the
    // queue in between.
    grid.selection = {added};
    EXPECT_EQ(enabled("removeattr"), 1);
    EXPECT_EQ(object_handlecommand(shared, sym("removeattr"), 0, nullptr, nullptr), 1);
    EXPECT_EQ(object_attr_get(a, sym("untitled_attr_1")), nullptr);
    EXPECT_FALSE(hashtab_hasentry(shared->inspector->rows, sym("untitled_attr_1")));
    // Also drops the pointer to the row that was just removed, before anything asks for the
    // selection again.
    grid.selection.clear();
    EXPECT_EQ(enabled("copy"), 0);
    object_free(shared->patcher);  // the grid goes before its view
}

TEST_F(inspector_controller_test, added_attributes_are_numbered_per_inspector)
{
    t_object *a = object("ctleleven", kAttrs);
    select(view, {a});
    follow(view);
    // The number goes up with each command, so the second attribute does not collide with the
    // first, and each row is there as soon as the command returns.
    for (const char *want : {"untitled_attr_1", "untitled_attr_2"}) {
        EXPECT_EQ(object_handlecommand(shared, sym("addattr"), 0, nullptr, nullptr), 1);
        EXPECT_NE(object_attr_get(a, sym(want)), nullptr) << want;
        void *row = nullptr;
        EXPECT_EQ(hashtab_lookup(shared->inspector->rows, sym(want), &row), ERR_NONE) << want;
    }
}

TEST_F(inspector_controller_test, commands_are_enabled_only_with_what_they_need)
{
    t_object *a = object("ctltwelve", kAttrs);
    select(view, {a});
    follow(view);
    // No grid is attached and so no row is selected, which turns off the commands that act on a
    // row. Closing the sidebar is off because the shared controller belongs to a window.
    const struct {
        const char *command;
        long enabled;
    } cases[] = {
        {"addattr", 1},      {"showheader", 1},   {"showattrs", 1},        {"showattrdetails", 1},
        {"removeattr", 0},   {"freeze", 0},       {"copy", 0},             {"revert", 0},
        {"closesidebar", 0}, {"setdefaults", 1},  {"sidebarpatcherinspector", 1},
        {"undo", 1},         {"titleenabler", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(object_commandenabled(shared, sym(c.command)), c.enabled) << c.command;
    // The log holds this one entry, so neither the earlier question whether "undo" is enabled nor
    // the selection left a trace in the view.
    object_handlecommand(shared, sym("undo"), 0, nullptr, nullptr);
    EXPECT_EQ(*view->log, (std::vector<std::string>{"undo"})) << "forwarded to the target view";
}

TEST_F(inspector_controller_test, messages_answer_from_the_inspectees_and_tab_bar)
{
    t_object *a = object("ctlthirteen", kAttrs), *b = object("ctlthirteen", kAttrs);
    select(view, {a, b});
    follow(view);
    // The pair is given in the opposite order to the selection and must still match, as order does
    // not count; one object out of two must not match.
    t_object *pair[] = {b, a}, *one[] = {a};
    EXPECT_TRUE(object_method(shared, sym("matchinspectees"), reinterpret_cast<void *>(2), pair));
    EXPECT_FALSE(object_method(shared, sym("matchinspectees"), reinterpret_cast<void *>(1), one));
    EXPECT_EQ(object_method(shared, sym("getfontview")), view);
    EXPECT_EQ(object_method(shared, sym("toolbarcommandvisible"), sym("sidebarpatcherinspector")), nullptr)
        << "boxes inspected: no patcher switch";
    EXPECT_EQ(object_method(shared, sym("getcommontabname")), gensym_tr("Layout"));
}

TEST_F(inspector_controller_test, the_shared_controller_empties_when_its_target_goes_and_a_sidebar_is_freed)
{
    select(view, {object("ctlfourteen", kAttrs)});
    follow(view);
    // Following a second view moves the controller off the first, so freeing the second has to
    // empty it and not send it back to the first.
    test_view *gone = new_view(patcher, nullptr);
    select(gone, {object("ctlfourteen", kAttrs)});
    follow(gone);
    object_free(gone);
    EXPECT_EQ(shared->targetview, nullptr);
    EXPECT_TRUE(inspectees_of(shared).empty());
    // The window itself stays open with the plain title; only its contents and target are gone.
    EXPECT_EQ(title_of(shared->patcher), "inspector");

    // Left out of the fixture's list of views because it is freed below, and a second free in
    // TearDown would touch freed memory.
    test_view *target = new_view(patcher, nullptr);
    ASSERT_NE(make_sidebar(target), nullptr);
    EXPECT_EQ(inspectorcontroller_forholder(sidebarholder), sidebar);
    object_free(target);
    EXPECT_EQ(inspectorcontroller_forholder(sidebarholder), nullptr);
    // Freeing the target freed the controller too. TearDown reads the patcher through this
    // pointer, so it must not keep pointing there.
    sidebar = nullptr;
}

TEST_F(inspector_controller_test, a_sidebar_follows_only_views_of_its_own_window)
{
    test_view *target = new_view(patcher, nullptr);
    views.push_back(&target->ob);
    t_inspectorcontroller *x = make_sidebar(target);
    ASSERT_NE(x, nullptr);
    struct window {
        t_object ob;
        t_object *assoc;
    };
    // A class is registered once for the whole process, so its pointer is kept across repeated
    // runs of the test.
    static t_class *wc = nullptr;
    if (!wc) {
        wc = class_new("inspecttestwindow", nullptr, nullptr, sizeof(window), nullptr, 0);
        // The plus sign turns the lambda into a plain function pointer, the form in which it can
        // be cast to a method.
        class_addmethod(wc, fn_cast<method>(+[](window *w) -> void * { return w->assoc; }), "getassoc",
                        ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), wc);
    }
    test_view *elsewhere = new_view(patcher, nullptr);
    views.push_back(&elsewhere->ob);
    auto *w = static_cast<window *>(object_alloc(wc));
    w->assoc = &elsewhere->ob;
    // The view behind this window was never given the sidebar's holder, so the sidebar keeps its
    // target. The shared controller, told of the same window below, lets go of its own.
    inspectorcontroller_activewindow(x, &w->ob);
    EXPECT_EQ(x->targetview, &target->ob) << "another window's view";
    select(view, {object("ctlseventeen", kAttrs)});
    follow(view);
    inspectorcontroller_activewindow(shared, &w->ob);
    EXPECT_EQ(shared->targetview, nullptr) << "not a patcher view: the window empties";
    EXPECT_TRUE(inspectees_of(shared).empty());
    object_free(w);
}

TEST_F(inspector_controller_test, disclosure_states_merge_without_overwriting_either_side)
{
    t_jinspector *x = inspect({object("ctlfifteen", kAttrs)});
    ASSERT_NE(x, nullptr);
    // The merge works on the states kept for the current view, so this name has to match the key
    // under which the test stores them.
    x->currentview = sym("All");
    // Missing entries are copied in both directions, but an entry present on both sides keeps its
    // own value on each. In the second case the kept side gains "Behavior" and keeps "Look" at 1,
    // while the given side still has "Look" at 0.
    const struct {
        std::vector<std::pair<const char *, long>> kept, given;
        std::vector<std::pair<std::string, long>> wantkept, wantgiven;
    } cases[] = {
        {{}, {{"Look", 0}}, {{"Look", 0}}, {{"Look", 0}}},
        {{{"Look", 1}}, {{"Look", 0}, {"Behavior", 1}}, {{"Look", 1}, {"Behavior", 1}}, {{"Look", 0}, {"Behavior", 1}}},
        {{{"Look", 1}, {"Extra", 0}}, {}, {{"Look", 1}, {"Extra", 0}}, {{"Look", 1}, {"Extra", 0}}},
    };
    const auto contents = [](t_dictionary *d) {
        std::vector<std::pair<std::string, long>> out;
        long n = 0;
        t_symbol **keys = nullptr;
        // Keys come in order of insertion, so the expected lists also fix where merged entries are
        // added: behind those already there.
        dictionary_getkeys_ordered(d, &n, &keys);
        for (long i = 0; i < n; ++i) {
            t_atom_long v = 0;
            dictionary_getlong(d, keys[i], &v);
            out.push_back({keys[i]->s_name, static_cast<long>(v)});
        }
        if (keys)
            dictionary_freekeys(d, n, keys);
        return out;
    };
    for (const auto &c : cases) {
        if (x->disclosure)
            object_free(x->disclosure);
        x->disclosure = nullptr;
        t_dictionary *kept = dictionary_new();
        for (const auto &[k, v] : c.kept)
            dictionary_appendlong(kept, sym(k), v);
        x->disclosure = dictionary_new();
        // The outer dictionary takes over the kept one, so it is not freed on its own. The next
        // round frees both with the object_free at the top of the loop.
        dictionary_appenddictionary(x->disclosure, sym("All"), reinterpret_cast<t_object *>(kept));
        t_dictionary *given = dictionary_new();
        for (const auto &[k, v] : c.given)
            dictionary_appendlong(given, sym(k), v);
        jinspector_mergedisclosurestates(x, given);
        // Fetched again from the inspector, so the check covers what the inspector holds now and
        // not just the dictionary put in earlier.
        t_object *entry = nullptr;
        dictionary_getdictionary(x->disclosure, sym("All"), &entry);
        EXPECT_EQ(contents(reinterpret_cast<t_dictionary *>(entry)), c.wantkept);
        EXPECT_EQ(contents(given), c.wantgiven);
        object_free(given);
    }
}

TEST_F(inspector_controller_test, a_state_restores_what_it_holds_and_skips_unknown_columns)
{
    t_object *o = object("ctlsixteen", kAttrs);
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    jinspector_selectview(x, 3, nullptr);
    // The caller owns the returned dictionary, so the test may edit it before restoring and must
    // free it at the end.
    t_dictionary *state = jinspector_getcachestate(x);
    ASSERT_NE(state, nullptr);
    t_object *columns = nullptr;
    ASSERT_EQ(dictionary_getdictionary(state, sym("columnwidths"), &columns), ERR_NONE);
    // A column the data view does not have, as a state from a different set of columns might hold.
    // Restoring must pass over it and still apply the rest. The columns dictionary takes ownership
    // of the entry.
    t_dictionary *col = dictionary_new();
    dictionary_appendlong(col, sym("visible"), 1);
    dictionary_appendlong(col, sym("width"), 77);
    dictionary_appenddictionary(reinterpret_cast<t_dictionary *>(columns), sym("nosuchcolumn"),
                                reinterpret_cast<t_object *>(col));
    t_object *name = nullptr;
    dictionary_getdictionary(reinterpret_cast<t_dictionary *>(columns), sym("name"), &name);
    dictionary_appendlong(reinterpret_cast<t_dictionary *>(name), sym("width"), 140);
    dictionary_appendlong(state, sym("headervisible"), 1);
    // With this entry gone, the restore must leave the disclosure alone and still apply the width
    // of 140 and the header.
    dictionary_deleteentry(state, sym("disclosurestate"));
    jinspector_restorecachestate(x, state);
    EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(x->dv, sym("name"))), 140);
    EXPECT_EQ(jdataview_getcolumnheaderheight(x->dv), 24);
    object_free(state);

    t_jinspector *two = inspect({o, object("ctlsixteen", kAttrs)});
    EXPECT_EQ(jinspector_getcachestate(two), nullptr) << "only for one inspectee";
}

TEST_F(inspector_controller_test, the_preferences_read_and_write_the_saved_values)
{
    t_object *app = zov_instance();
    ASSERT_NE(app, nullptr);
    // The field and the application's attribute share one value, so the test writes on one side
    // and reads on the other, in both directions.
    inspector_prefs().showheader = 1;
    EXPECT_EQ(object_attr_getlong(app, sym("inspector_showcolumnheader")), 1);
    object_attr_setlong(app, sym("inspector_tab"), 2);
    EXPECT_EQ(inspector_prefs().lasttab, 2);
    t_atom r[4];
    // Gives 10, 20, 30 and 40, four different numbers, so two swapped members of the rectangle
    // would show.
    for (int i = 0; i < 4; ++i)
        atom_setfloat(r + i, 10.0 * (i + 1));
    object_attr_setvalueof(app, sym("inspectorwindow_rect"), 4, r);
    EXPECT_EQ((std::vector<double>(inspector_prefs().rect, inspector_prefs().rect + 4)),
              (std::vector<double>{10, 20, 30, 40}));
}

}
