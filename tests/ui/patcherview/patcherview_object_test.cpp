// The patcher view object in the editor (flags 0x20): what its creation
// atoms make, its attributes, its title, and its freeing, which lets each
// part go before a notice on the way could reach it.
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/patcher_frame_component.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "ui/newobj/jnewobj.h"
#include "support/console_capture.h"
#include "support/x_errors.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_atom obj_atom(void *o)
{
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

t_atom sym_atom(const char *s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

// An associated object that records how "adjustlocked" was called and
// answers as told.
struct assoc {
    t_object ob;
    void *argument;
    long unlocking;
    long calls;
    long answer;
};
t_class *s_assoc = nullptr;

void *assoc_adjustlocked(assoc *x, void *argument, long unlocking)
{
    x->argument = argument;
    x->unlocking = unlocking;
    ++x->calls;
    return reinterpret_cast<void *>(x->answer);
}

// A holder that, as it goes, asks its view for the components a notice
// would reach.
struct probe_holder {
    t_object ob;
    t_object *view;
};
t_class *s_holder = nullptr;
std::vector<void *> s_seen_at_free;

void *holder_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<probe_holder *>(object_alloc(s_holder));
    x->view = argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    return x;
}

void holder_free(probe_holder *x)
{
    void *c = reinterpret_cast<void *>(1);
    object_method(x->view, S("getcomponent"), &c);
    s_seen_at_free.push_back(c);
    object_method(x->view, S("patchercomponent"), &c);
    s_seen_at_free.push_back(c);
    // A notice arriving now finds no component to tell.
    t_atom av[2];
    atom_setsym(av, S("redraw"));
    atom_setobj(av + 1, nullptr);
    typedmess(x->view, S("patchernotify"), 2, av);
}

class patcherview_object_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_patcher_internals_init();
        jnewobj_initclass();
        if (!s_assoc) {
            s_assoc = class_new("pvotest_assoc", nullptr, nullptr, sizeof(assoc), nullptr, 0);
            class_addmethod(s_assoc, fn_cast<method>(assoc_adjustlocked), "adjustlocked", ATOM_PRIVATE, 0);
            s_holder = class_new("pvotest_holder", fn_cast<method>(holder_new), fn_cast<method>(holder_free),
                                 sizeof(probe_holder), nullptr, ATOM_VARARGS, 0);
            class_register(_sym_nobox, s_holder);
        }
    }
    void SetUp() override { patcher = new_patcher(); }
    void TearDown() override
    {
        object_free(patcher);
        zov_test::pump_for(50);
    }

    static t_object *new_patcher()
    {
        return static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    }
    t_patcherview *make(std::vector<t_atom> extra = {}, t_object *p = nullptr)
    {
        std::vector<t_atom> av{obj_atom(p ? p : patcher)};
        av.insert(av.end(), extra.begin(), extra.end());
        return static_cast<t_patcherview *>(
            object_new_typed(_sym_nobox, S("patcherview"), static_cast<long>(av.size()), av.data()));
    }
    static std::vector<void *> objects(t_object *o, const char *attr)
    {
        long ac = 0;
        t_atom *av = nullptr;
        std::vector<void *> out;
        if (object_attr_getvalueof(o, S(attr), &ac, &av) == ERR_NONE)
            for (long i = 0; i < ac; ++i)
                out.push_back(atom_getobj(av + i));
        sysmem_freeptr(av);
        return out;
    }
    static std::string title(t_patcherview *v) { return object_attr_getsym(&v->ob, _sym_title)->s_name; }

    t_object *patcher = nullptr;
};

TEST_F(patcherview_object_test, the_second_atom_decides_the_holder_the_frame_and_the_drawer)
{
    // One atom: a window of its own, with a frame and a side-bar controller.
    t_patcherview *own = make();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->holder, nullptr);
    EXPECT_EQ(object_classname(own->holder), S("jwind"));
    EXPECT_EQ(own->viewownswindow, 1);
    EXPECT_EQ(object_attr_getlong(&own->ob, S("viewownswindow")), 1);
    ASSERT_NE(own->patcherframe, nullptr);
    EXPECT_EQ(own->patcherframe->getPatcherComponent(), own->patchercomponent);
    ASSERT_NE(own->drawercontroller, nullptr);
    EXPECT_EQ(object_classname(own->drawercontroller), S("drawercontroller"));
    EXPECT_EQ(object_attr_getobj(own->drawercontroller, S("activeview")), nullptr);
    EXPECT_EQ(object_attr_getsym(own->drawercontroller, S("activeviewname")), S(""));
    // The window shows the frame.
    void *shown = nullptr;
    object_method(&own->ob, S("getcomponent"), &shown);
    EXPECT_EQ(shown, static_cast<juce::Component *>(own->patcherframe));

    // A tab: "jwind" and a window joins that window; no frame, no drawer, not owned.
    t_patcherview *tab = make({sym_atom("jwind"), obj_atom(own->holder)});
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->holder, own->holder);
    EXPECT_EQ(tab->viewownswindow, 0);
    EXPECT_EQ(tab->patcherframe, nullptr);
    EXPECT_EQ(tab->drawercontroller, nullptr);
    // Its "patcherframe" is its window's root view's, and so is the frame it asks for.
    EXPECT_EQ(object_attr_getobj(&tab->ob, S("patcherframe")), reinterpret_cast<t_object *>(own->patcherframe));
    object_method(&tab->ob, S("getcomponent"), &shown);
    EXPECT_EQ(shown, static_cast<juce::Component *>(tab->patchercomponent));

    // The empty symbol: no holder at all.
    t_patcherview *bare = make({sym_atom("")});
    EXPECT_EQ(bare->holder, nullptr);
    EXPECT_EQ(bare->patcherframe, nullptr);
    EXPECT_EQ(object_attr_getlong(&bare->ob, S("viewownswindow")), 0);

    // An object: the owner, and the default window.
    auto *owner = static_cast<t_object *>(object_alloc(s_assoc));
    t_patcherview *owned = make({obj_atom(owner)});
    EXPECT_EQ(owned->owner, owner);
    EXPECT_NE(owned->holder, nullptr);
    object_free(tab); // before its window goes with the first view
    object_free(patcher);
    patcher = new_patcher();
    object_free(owner);
}

// The associated object decides whether an unlocked view stays unlocked.
TEST_F(patcherview_object_test, an_unlocked_view_asks_the_associated_object_with_null_and_zero)
{
    object_attr_setlong(patcher, _sym_locked, 0);
    auto *a = static_cast<assoc *>(object_alloc(s_assoc));
    a->argument = reinterpret_cast<void *>(1);
    a->answer = 1;
    object_method(patcher, S("setassoc"), a);
    t_patcherview *v = make({sym_atom("")});
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(a->argument, nullptr);
    EXPECT_EQ(a->unlocking, 0);
    EXPECT_EQ(v->locked, 1);
    object_method(patcher, S("setassoc"), nullptr);
    // A locked patcher's view asks nothing.
    t_object *locked = new_patcher();
    object_method(locked, S("setassoc"), a);
    make({sym_atom("")}, locked);
    EXPECT_EQ(a->calls, 1);
    object_method(locked, S("setassoc"), nullptr);
    object_free(locked);
    object_free(a);
}

TEST_F(patcherview_object_test, the_initial_state_comes_from_the_patcher)
{
    object_attr_setlong(patcher, S("gridonopen"), 1);
    object_attr_setlong(patcher, S("enablehscroll"), 0);
    object_attr_setlong(patcher, _sym_locked, 0);
    t_patcherview *v = make({sym_atom("")});
    EXPECT_EQ(v->grid, 1);
    EXPECT_EQ(v->gridsnap, 0);
    EXPECT_EQ(v->enablehscroll, 0);
    EXPECT_EQ(v->enablevscroll, 1);
    EXPECT_EQ(v->locked, 0);
    EXPECT_EQ(v->operateselected, 1);
    EXPECT_EQ(v->listwindow, 1);
    EXPECT_EQ(v->findindex, -1);
    EXPECT_EQ(v->aspectcmd, S("aspect_none"));
    EXPECT_NE(v->commandupdateqelem, nullptr);
    EXPECT_EQ(object_classname(v->commandupdateqelem), S("sysqelem"));
    // Registered in "nobox" under a name of its own.
    t_symbol *ns = nullptr, *name = nullptr;
    EXPECT_EQ(object_findregisteredbyptr(&ns, &name, v), ERR_NONE);
    EXPECT_EQ(ns, _sym_nobox);
}

TEST_F(patcherview_object_test, read_only_attributes_refuse_sets_and_setters_check_their_values)
{
    t_patcherview *v = make({sym_atom("")});
    t_atom four[4];
    for (t_atom &a : four)
        atom_setfloat(&a, 1);
    for (const char *name : {"viewspan", "bgcolor", "unclippedcanvasrect", "nextview", "patcher", "topview",
                             "viewownswindow", "fonttarget", "editbox", "titleoverride", "ismappingenabled"})
        EXPECT_NE(object_attr_setvalueof(&v->ob, S(name), 4, four), ERR_NONE) << name;
    EXPECT_EQ(object_attr_getobj(&v->ob, _sym_patcher), patcher);

    // Rectangles need four values.
    const std::vector<double> before = zov_test::attr_numbers(&v->ob, "rect");
    EXPECT_NE(object_attr_setvalueof(&v->ob, _sym_rect, 3, four), ERR_NONE);
    EXPECT_EQ(zov_test::attr_numbers(&v->ob, "rect"), before);
    // The scroll switches and the bounds switch take integers only.
    t_atom half;
    atom_setfloat(&half, 0.5);
    for (const char *name : {"enablehscroll", "enablevscroll", "inhibitosboundsconstraints"}) {
        EXPECT_NE(object_attr_setvalueof(&v->ob, S(name), 1, &half), ERR_NONE) << name;
        t_atom five;
        atom_setlong(&five, 5);
        EXPECT_EQ(object_attr_setvalueof(&v->ob, S(name), 1, &five), ERR_NONE) << name;
        EXPECT_EQ(object_attr_getlong(&v->ob, S(name)), 1) << name;
    }
    // Empty values are refused.
    for (const char *name : {"visible", "locked", "presentation", "grid", "toolbarid", "toolbarvisible", "owner"})
        EXPECT_NE(object_attr_setvalueof(&v->ob, S(name), 0, nullptr), ERR_NONE) << name;

    // The grid changes only with its truth value.
    object_attr_setlong(&v->ob, S("grid"), 1);
    object_attr_setlong(&v->ob, S("grid"), 5);
    EXPECT_EQ(v->grid, 1);
    object_attr_setlong(&v->ob, S("grid"), 0);
    EXPECT_EQ(v->grid, 0);
}

TEST_F(patcherview_object_test, selection_attributes_and_the_font_target)
{
    t_object *box = newobject_sprintf(patcher, "@zovclass newobj @text \"p a\" @patching_rect 10 10 50 20");
    ASSERT_NE(box, nullptr);
    t_patcherview *v = make({sym_atom("")});
    // Nothing selected, nothing edited: the patcher itself.
    EXPECT_EQ(objects(&v->ob, "fonttarget"), std::vector<void *>{patcher});
    t_atom b = obj_atom(box);
    object_attr_setvalueof(&v->ob, S("selectedboxes"), 1, &b);
    EXPECT_EQ(objects(&v->ob, "fonttarget"), std::vector<void *>{box});
    // In a mapping mode no selection shows.
    v->mappingstate = 1;
    EXPECT_TRUE(objects(&v->ob, "selectedboxes").empty());
    EXPECT_TRUE(objects(&v->ob, "selectedlines").empty());
    EXPECT_EQ(object_attr_getlong(&v->ob, S("ismappingenabled")), 1);
    v->mappingstate = 0;
    EXPECT_EQ(objects(&v->ob, "selectedboxes"), std::vector<void *>{box});
    // The edited box wins.
    ASSERT_EQ(patcherview_set_editbox(&v->ob, box), ERR_NONE);
    EXPECT_EQ(objects(&v->ob, "fonttarget"), std::vector<void *>{box});
}

// The zoom reads 1 where there is no component to ask.
TEST_F(patcherview_object_test, the_zoom_and_the_colours_read_from_the_component_and_the_patcher)
{
    t_patcherview *v = make({sym_atom("")});
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 1.0);
    PatcherComponent *c = v->patchercomponent;
    v->patchercomponent = nullptr;
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 1.0);
    EXPECT_NE(patcherview_set_zoomfactor(&v->ob, 2), ERR_NONE);
    v->patchercomponent = c;

    std::vector<double> locked{0.1, 0.2, 0.3, 1}, editing{0.7, 0.8, 0.9, 1};
    t_atom av[4];
    for (int i = 0; i < 4; ++i)
        atom_setfloat(av + i, locked[static_cast<size_t>(i)]);
    object_attr_setvalueof(patcher, S("locked_bgcolor"), 4, av);
    for (int i = 0; i < 4; ++i)
        atom_setfloat(av + i, editing[static_cast<size_t>(i)]);
    object_attr_setvalueof(patcher, S("editing_bgcolor"), 4, av);
    patcherview_set_locked(&v->ob, 1);
    EXPECT_EQ(zov_test::attr_numbers(&v->ob, "bgcolor"), locked);
    patcherview_set_locked(&v->ob, 0);
    EXPECT_EQ(zov_test::attr_numbers(&v->ob, "bgcolor"), editing);
    object_attr_setlong(patcher, S("enabletransparentbgwithtitlebar"), 1);
    EXPECT_EQ(object_attr_getlong(&v->ob, S("enabletransparentbgwithtitlebar")), 1);
}

TEST_F(patcherview_object_test, the_title_brackets_subpatchers_and_names_the_unlocked_and_presentation_states)
{
    t_object *parent = new_patcher();
    t_object *box = newobject_sprintf(parent, "@zovclass newobj @text \"p foo\" @patching_rect 10 10 50 20");
    ASSERT_NE(box, nullptr);
    auto *sub = static_cast<t_object *>(jbox_get_object(box));
    ASSERT_NE(sub, nullptr);
    object_attr_setlong(sub, _sym_locked, 1);
    t_patcherview *v = make({sym_atom("")}, sub);
    struct {
        char locked, presentation;
        const char *title;
    } rows[] = {
        {1, 0, "[foo]"},
        {0, 1, "[foo] (unlocked presentation)"},
        {0, 0, "[foo] (unlocked)"},
        {1, 1, "[foo] (presentation)"},
    };
    for (const auto &r : rows) {
        patcherview_set_locked(&v->ob, r.locked);
        patcherview_set_presentation(&v->ob, r.presentation);
        EXPECT_EQ(title(v), r.title);
    }
    object_free(v);

    // A top-level patcher: its name, a suffix only when it is unlocked or shows the presentation.
    object_attr_setsym(patcher, _sym_name, S("synth.zovpat"));
    t_patcherview *top = make({sym_atom("")});
    patcherview_set_locked(&top->ob, 0);
    EXPECT_EQ(title(top), "synth.zovpat (unlocked)");
    patcherview_set_locked(&top->ob, 1);
    EXPECT_EQ(title(top), "synth.zovpat");
    // Titled: the title unchanged while locked.
    object_attr_setsym(patcher, _sym_title, S("My Synth"));
    EXPECT_EQ(title(top), "My Synth");
    // The view's own title wins; "filetitle" still reads the patcher's.
    object_attr_setsym(&top->ob, _sym_title, S("mine"));
    EXPECT_EQ(title(top), "mine");
    EXPECT_EQ(object_attr_getsym(&top->ob, S("filetitle")), S("My Synth"));
    object_free(parent);
}

// The text is cut at 511 bytes, at a whole character.
TEST_F(patcherview_object_test, a_long_title_is_cut_at_a_whole_character)
{
    std::string name;
    while (name.size() < 600)
        name += "\xC3\xA9"; // two bytes each
    object_attr_setsym(patcher, _sym_name, S(("x" + name).c_str()));
    t_patcherview *v = make({sym_atom("")});
    patcherview_set_locked(&v->ob, 0);
    const std::string t = title(v);
    EXPECT_LE(t.size(), 511u);
    EXPECT_GE(t.size(), 509u);
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(t.c_str(), static_cast<int>(t.size())));
    EXPECT_EQ(t.substr(0, 3), "x\xC3\xA9");
}

// Freeing lets the components go before the holder and the patcher's list:
// what the holder asks on its way out finds none, and a notice then is
// ignored.
TEST_F(patcherview_object_test, freeing_forgets_each_part_as_it_goes)
{
    s_seen_at_free.clear();
    t_patcherview *v = make({sym_atom("pvotest_holder")});
    ASSERT_NE(v->holder, nullptr);
    EXPECT_EQ(v->viewownswindow, 1);
    object_free(v);
    EXPECT_EQ(s_seen_at_free, (std::vector<void *>{nullptr, nullptr}));
    EXPECT_EQ(jpatcher_get_firstview(patcher), nullptr);
}

}
