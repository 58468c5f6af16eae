// The patcher view's own operations in the editor: the zoom steps, locking
// with the find bar following, find counts, the aspect ratio, zooming to a
// rectangle, insertion at a point, the reference item's text, the view
// under a screen point, and the progress bar's pictures.
#include "tests/graphics/draw/golden_compare.h"
#include "tests/support/interpose.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/patcherview_internal.h"

#include "parameters/record/param_object.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "ui/console/zovwindow.h"
#include "ui/editing/jboxview.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jmenu.h"
#include "zov/nametab.h"
#include "zov/jpatchercontroller.h"
#include "zov/parameter.h"
#include "zov/parameter_map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace patcherview_detail;

namespace {

// The placement flags of each creation, and switches that make creation
// make nothing, or a message box (a new-object box keeps the class name as
// its text until it retypes itself).
std::vector<long> s_flags;
bool s_make_nothing = false;
bool s_make_message = false;
t_object *s_made = nullptr;
// The menu texts set.
std::vector<std::string> s_texts;

}

extern "C" long jpatchercontroller_newobjects(t_object *x, long flags, long count, t_atom *dictionaries)
{
    s_flags.push_back(flags);
    if (s_make_nothing)
        return -1;
    if (s_make_message) {
        t_object *p = jpatchercontroller_getpatcher(x);
        jpatcher_beginlognewobjects(p);
        s_made = newobject_sprintf(p, "@zovclass message @patching_rect 20 20 50 20");
        return -1;
    }
    static auto next = zov_test::next_definition(&jpatchercontroller_newobjects, "jpatchercontroller_newobjects");
    return next(x, flags, count, dictionaries);
}

extern "C" t_zov_err jmenu_command_settext(t_symbol *message, t_symbol *text)
{
    s_texts.push_back(text ? text->s_name : "");
    static auto next = zov_test::next_definition(&jmenu_command_settext, "jmenu_command_settext");
    return next(message, text);
}

// Each change of parameter mode through the editing controller, with the
// event context it ran in, and each mapping kind switched on.
struct mode_change {
    t_atom_long ec_class, ec_variant, value;
};
std::vector<mode_change> s_mode_changes;
std::vector<std::string> s_mapping_kinds;

extern "C" t_zov_err jpatchercontroller_setattr(t_object *x, long objc, t_atom *objv, t_symbol *attrname,
                                                long inherit, long ac, t_atom *av)
{
    if (attrname == gensym("parameter_enable")) {
        t_eventcontext *ec = eventcontext_get();
        s_mode_changes.push_back({ec ? ec->ec_class : -1, ec ? ec->ec_variant : -1, ac ? atom_getlong(av) : -1});
        // Headless, a box hands no attribute on to its object: do it as the application's object box does.
        for (long i = 0; i < objc; ++i)
            if (t_object *o = jbox_get_object(static_cast<t_object *>(atom_getobj(objv + i))))
                object_attr_setvalueof(o, attrname, ac, av);
    }
    static auto next = zov_test::next_definition(&jpatchercontroller_setattr, "jpatchercontroller_setattr");
    return next(x, objc, objv, attrname, inherit, ac, av);
}

extern "C" long parameter_map_mappingenabled(t_object *, t_symbol *srctype, long on)
{
    if (on)
        s_mapping_kinds.push_back(srctype ? srctype->s_name : "");
    return 0;
}

namespace {

// An object that could become a parameter: a range, parameter mode off.
struct ranged_object {
    t_object ob;
    void *obex;
    double value;
    char hasminmax;
};
t_class *s_ranged = nullptr;

void *ranged_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<ranged_object *>(object_alloc(s_ranged));
    x->hasminmax = 1;
    return x;
}

t_zov_err ranged_get(ranged_object *x, long *ac, t_atom **av)
{
    if (atom_alloc(ac, av, nullptr) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setfloat(*av, x->value);
    return ERR_NONE;
}

t_zov_err ranged_set(ranged_object *x, long ac, t_atom *av)
{
    if (ac > 0 && av)
        x->value = atom_getfloat(av);
    return ERR_NONE;
}

// A window stand-in: answers "getwind" with itself and keeps a "size".
struct fake_wind {
    t_object ob;
    double size[2];
    long focus;
};
t_class *s_wind = nullptr;

void *wind_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<fake_wind *>(object_alloc(s_wind));
    x->size[0] = 300;
    x->size[1] = 450;
    return x;
}

void *wind_getwind(fake_wind *x)
{
    return x;
}

long wind_focusonvis(fake_wind *x)
{
    return x->focus;
}

class patcherview_operations_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_patcher_internals_init();
        const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
        zov_test::search_path_set({std::string(bin ? bin : ".") + "/tests/fixtures/externals"});
        if (!s_wind) {
            s_wind = class_new("pvoptest_wind", fn_cast<method>(wind_new), nullptr, sizeof(fake_wind), nullptr,
                               ATOM_VARARGS, 0);
            class_addmethod(s_wind, fn_cast<method>(wind_getwind), "getwind", ATOM_PRIVATE, 0);
            class_addmethod(s_wind, fn_cast<method>(wind_focusonvis), "focusonvis", ATOM_PRIVATE, 0);
            class_addmethod(s_wind, fn_cast<method>(+[](fake_wind *, long) {}), "vis", ATOM_PRIVATE, 0);
            class_addattr(s_wind, attr_offset_array_new("size", _sym_float64, 2, 0, nullptr, nullptr, 0,
                                                        static_cast<long>(offsetof(fake_wind, size))));
            class_register(_sym_nobox, s_wind);
            s_ranged = class_new("pvoptest_ranged", fn_cast<method>(ranged_new), nullptr, sizeof(ranged_object),
                                 nullptr, ATOM_VARARGS, 0);
            class_obexoffset_set(s_ranged, offsetof(ranged_object, obex));
            class_addmethod(s_ranged, fn_cast<method>(ranged_get), "getvalueof", ATOM_PRIVATE, 0);
            class_addmethod(s_ranged, fn_cast<method>(ranged_set), "setvalueof", ATOM_PRIVATE, 0);
            class_addattr(s_ranged, attr_offset_new("##parameter_hasminmax##", _sym_char, 0, nullptr, nullptr,
                                                    offsetof(ranged_object, hasminmax)));
            class_parameter_init(s_ranged);
            class_register(_sym_box, s_ranged);
        }
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        object_attr_setlong(patcher, _sym_locked, 0);
        s_flags.clear();
        s_texts.clear();
        s_make_nothing = false;
        s_mode_changes.clear();
        s_mapping_kinds.clear();
    }
    void TearDown() override { object_free(patcher); }

    // Held by the holder class given ("" for none), its component sized as a window would.
    view *make(const char *holder, int width = 200, int height = 100)
    {
        std::vector<t_atom> av(1);
        atom_setobj(av.data(), patcher);
        if (holder) {
            av.emplace_back();
            atom_setsym(&av.back(), S(holder));
        }
        auto *v = static_cast<view *>(
            object_new_typed(_sym_nobox, S("patcherview"), static_cast<long>(av.size()), av.data()));
        if (v && !v->patcherframe)
            v->patchercomponent->setBounds(0, 0, width, height);
        return v;
    }
    t_object *box(const char *text)
    {
        return newobject_sprintf(patcher, "%s", text);
    }

    t_object *patcher = nullptr;
};

TEST_F(patcherview_operations_test, the_zoom_table_has_nine_steps_from_25_to_400)
{
    long n = 0;
    const long *table = nullptr;
    patcherview_get_zoomtable(nullptr, &n, &table);
    ASSERT_EQ(n, 9);
    EXPECT_EQ(std::vector<long>(table, table + n), (std::vector<long>{25, 50, 75, 100, 125, 150, 200, 300, 400}));
}

TEST_F(patcherview_operations_test, the_find_bar_follows_the_lock)
{
    view *v = make(nullptr); // its own window, with a frame
    ASSERT_NE(v->patcherframe, nullptr);
    PatcherFrameComponent *f = v->patcherframe;
    patcherview_find(v);
    EXPECT_TRUE(f->isFindVisible());
    EXPECT_EQ(f->getFindComponent().getFindMaster(), &v->ob);
    // Locked without a find master: the bar closes, and unlocking reopens it.
    patcherview_setlocked(v, 1);
    EXPECT_EQ(v->locked, 1);
    EXPECT_FALSE(f->isFindVisible());
    patcherview_setlocked(v, 0);
    EXPECT_TRUE(f->isFindVisible());
    EXPECT_EQ(f->getFindComponent().getFindMaster(), &v->ob);
    // Locked, find asks a find master for its bar; there is none, so nothing opens.
    f->setFindVisible(false);
    v->findshownunlocked = 0;
    patcherview_setlocked(v, 1);
    patcherview_find(v);
    EXPECT_FALSE(f->isFindVisible());
    EXPECT_EQ(v->findshownlocked, 0);
    object_free(v);
}

TEST_F(patcherview_operations_test, find_shows_the_counts_with_the_singular_word)
{
    box("@zovclass newobj @text \"metro 100\" @patching_rect 10 10 60 20");
    box("@zovclass newobj @text \"print\" @patching_rect 10 40 60 20");
    view *v = make(nullptr);
    PatcherFrameComponent *f = v->patcherframe;
    struct row {
        const char *text;
        const char *first;
    } rows[] = {{"metro", "1 match"}, {"zzz", "0 matches"}};
    for (const row &r : rows) {
        f->setFindText(r.text);
        patcherview_findqfn(v);
        EXPECT_EQ(f->getFindComponent().getFindResult1Text().toStdString(), r.first) << r.text;
        EXPECT_EQ(f->getFindComponent().getFindEnablement(), std::string(r.first) != "0 matches") << r.text;
        EXPECT_TRUE(f->getFindComponent().getFindResult2Text().isEmpty());
    }
    // Locked, the search does not run.
    patcherview_setlocked(v, 1);
    f->setFindText("print");
    patcherview_findqfn(v);
    EXPECT_EQ(f->getFindComponent().getFindResult1Text().toStdString(), "0 matches");
    object_free(v);
}

TEST_F(patcherview_operations_test, find_counts_the_matches_of_subpatchers)
{
    // The first count is this patcher's; the second line tells how many in
    // the one subpatcher with matches, or how many subpatchers have them.
    auto subpatcher = [&](const char *name) {
        t_object *b = box(("@zovclass newobj @text \"p " + std::string(name) + "\" @patching_rect 10 70 60 20").c_str());
        long index = 0;
        t_object *o = b ? jbox_get_object(b) : nullptr;
        return o ? static_cast<t_object *>(object_subpatcher(o, &index, nullptr)) : nullptr;
    };
    box("@zovclass newobj @text \"metro 100\" @patching_rect 10 10 60 20");
    t_object *first = subpatcher("one");
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 3; ++i)
        newobject_sprintf(first, "@zovclass newobj @text \"metro %d\" @patching_rect 10 %d 60 20", i, 10 + 30 * i);
    t_object *deeper = nullptr;
    {
        t_object *b = newobject_sprintf(first, "@zovclass newobj @text \"p two\" @patching_rect 100 10 60 20");
        long index = 0;
        deeper = b ? static_cast<t_object *>(object_subpatcher(jbox_get_object(b), &index, nullptr)) : nullptr;
    }
    ASSERT_NE(deeper, nullptr);
    view *v = make(nullptr);
    PatcherFrameComponent *f = v->patcherframe;
    struct row {
        const char *text;
        const char *first, *second;
    } rows[] = {
        {"metro", "1 match", "(3 in a subpatcher)"},
        {"print", "0 matches", ""},
    };
    for (const row &r : rows) {
        f->setFindText(r.text);
        patcherview_findqfn(v);
        EXPECT_EQ(f->getFindComponent().getFindResult1Text().toStdString(), r.first) << r.text;
        EXPECT_EQ(f->getFindComponent().getFindResult2Text().toStdString(), r.second) << r.text;
    }
    // A match in the deeper subpatcher too: two subpatchers have matches.
    newobject_sprintf(deeper, "@zovclass newobj @text \"metro 9\" @patching_rect 10 10 60 20");
    f->setFindText("metro");
    patcherview_findqfn(v);
    EXPECT_EQ(f->getFindComponent().getFindResult1Text().toStdString(), "1 match");
    EXPECT_EQ(f->getFindComponent().getFindResult2Text().toStdString(), "(2 subpatchers have matches)");
    object_free(v);
}

TEST_F(patcherview_operations_test, the_aspect_ratio_keeps_the_height)
{
    view *v = make("pvoptest_wind");
    ASSERT_NE(v->holder, nullptr);
    auto *w = reinterpret_cast<fake_wind *>(v->holder);
    struct row {
        const char *cmd;
        long ratio_w, ratio_h;
        double width;
    } rows[] = {
        {"aspect_16:9", 16, 9, 800},
        {"aspect_16:9", 16, 9, 800}, // again: nothing
        {"aspect_none", 0, 0, 800},  // resets, resizes nothing
        {"aspect_square", 1, 1, 450},
        {"aspect_16", 16, 0, 450}, // a missing part: the numbers, no resize
        {"aspect_0:9", 0, 9, 450},
    };
    for (const row &r : rows) {
        patcherview_aspect(v, S(r.cmd));
        EXPECT_EQ(v->aspectcmd, S(r.cmd));
        EXPECT_EQ(v->aspectwidth, r.ratio_w) << r.cmd;
        EXPECT_EQ(v->aspectheight, r.ratio_h) << r.cmd;
        EXPECT_DOUBLE_EQ(w->size[0], r.width) << r.cmd;
        EXPECT_DOUBLE_EQ(w->size[1], 450) << r.cmd;
        if (std::string(r.cmd) == "aspect_16:9")
            w->size[0] = 800;
    }
    object_free(v);
}

TEST_F(patcherview_operations_test, zooming_to_a_rectangle)
{
    view *v = make("", 200, 100);
    v->enablehscroll = v->enablevscroll = 1;
    patcherview_setvisiblecanvasrect(v, {0, 0, 400, 200});
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 0.5);
    // Fits above 100 % without scroll bars, below with them: exactly 100 %.
    patcherview_set_zoomfactor(&v->ob, 1);
    patcherview_setvisiblecanvasrect(v, {50, 50, 198, 99});
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 1);
    // A zero-size rectangle only scrolls.
    patcherview_setvisiblecanvasrect(v, {0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 1);
    object_free(v);
}

TEST_F(patcherview_operations_test, a_picture_of_the_view_zoomed_to_a_rectangle)
{
    box("@zovclass message @text hello @patching_rect 20 20 80 22");
    box("@zovclass message @text world @patching_rect 250 140 80 22");
    view *v = make("", 200, 100);
    PatcherComponent *c = v->patchercomponent;
    c->setVisible(true);
    patcherview_setlocked(v, 1);
    patcherview_setvisiblecanvasrect(v, {0, 0, 400, 200});
    ASSERT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 0.5);
    // Both boxes show, at half their size.
    zov_test::expect_matches_golden(c->createComponentSnapshot(c->getLocalBounds(), false),
                                    zov_test::source_folder("tests/ui/patcherview/golden"), "visiblecanvasrect_zoom_50");
    object_free(v);
}

// A box that shows a view of the patcher the test gives it.
t_object *s_shown_patcher = nullptr;

t_object *viewbox_getboxview(t_object *)
{
    if (!s_shown_patcher)
        return nullptr;
    t_atom av[2];
    atom_setobj(av, s_shown_patcher);
    atom_setsym(av + 1, S(""));
    return static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
}

void viewbox_class()
{
    if (t_class *c = zov_test::test_box_class("pvoptest_viewbox", 0, 1, 1)) {
        class_addmethod(c, fn_cast<method>(+[](t_object *) -> long { return 1; }), "candisplayview", ATOM_PRIVATE,
                        0);
        class_addmethod(c, fn_cast<method>(viewbox_getboxview), "getboxview", ATOM_PRIVATE, 0);
        jboxview_addmessages(c);
    }
    jboxview_init();
}

// The contents of a box showing a view move by its offset, in whole zoomed
// pixels: the inner box at the inner origin shows 5 and 7 units into the box.
TEST_F(patcherview_operations_test, pictures_of_a_box_showing_a_view_at_an_offset)
{
    viewbox_class();
    t_object *inner = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    newobject_sprintf(inner, "@zovclass message @text hello @patching_rect 0 0 60 22");
    newobject_sprintf(inner, "@zovclass message @text world @patching_rect 50 40 60 22");
    s_shown_patcher = inner;
    t_object *b = box("@zovclass pvoptest_viewbox @patching_rect 10 10 120 75");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(jboxview_can_display_containingview(b), 1);
    object_attr_setlong(b, S("viewvisibility"), 1);
    t_atom offset[2];
    atom_setfloat(offset, 5);
    atom_setfloat(offset + 1, 7);
    object_attr_setvalueof(b, S("offset"), 2, offset);
    for (const auto &[zoom, name] : {std::pair<double, const char *>{1, "contained_view_offset_100"},
                                     std::pair<double, const char *>{2, "contained_view_offset_200"}}) {
        SCOPED_TRACE(name);
        view *v = make("", 280, 190);
        patcherview_setlocked(v, 1);
        patcherview_set_zoomfactor(&v->ob, zoom);
        PatcherComponent *c = v->patchercomponent;
        // The zoom keeps the outer view's centre: back to its origin for the picture.
        c->scrollViewportTo({0, 0}, false);
        c->setVisible(true);
        t_object *contained = jboxview_find_containedview(b, &v->ob);
        ASSERT_NE(contained, nullptr);
        const juce::Rectangle<double> seen = component(reinterpret_cast<view *>(contained))->getVisibleCanvasRect();
        EXPECT_NEAR(seen.getX(), -5, 1e-9);
        EXPECT_NEAR(seen.getY(), -7, 1e-9);
        zov_test::expect_matches_golden(c->createComponentSnapshot(c->getLocalBounds(), false),
                                        zov_test::source_folder("tests/ui/patcherview/golden"), name);
        object_free(&v->ob);
    }
    object_free(b);
    s_shown_patcher = nullptr;
    object_free(inner);
}

TEST_F(patcherview_operations_test, showing_ends_after_the_layout_when_the_window_wants_no_focus)
{
    zovwindow_initclass();
    t_object *console = console_object();
    ASSERT_NE(console, nullptr);
    for (long focus : {0L, 1L}) {
        view *v = make("pvoptest_wind");
        reinterpret_cast<fake_wind *>(v->holder)->focus = focus;
        auto *heard = zov_test::attr_listener_new(&v->ob);
        patcherview_dovisible(v, 1);
        EXPECT_EQ(v->visible, 1);
        const bool told = std::find(heard->changed->begin(), heard->changed->end(), "visible") != heard->changed->end();
        EXPECT_EQ(told, focus == 1) << focus;
        // A view shown to the end hears the console's news of an error.
        object_notify(console, S("zovwindow_updated"), reinterpret_cast<void *>(static_cast<t_atom_long>(-1)));
        EXPECT_EQ(v->consoleerror, focus == 1 ? 1 : 0) << focus;
        // Hidden, it stops listening: a warning leaves the error it heard.
        patcherview_invis(v);
        object_notify(console, S("zovwindow_updated"), reinterpret_cast<void *>(static_cast<t_atom_long>(-2)));
        EXPECT_EQ(v->consolewarning, 0) << focus;
        EXPECT_EQ(v->consoleerror, focus == 1 ? 1 : 0) << focus;
        zov_test::attr_listener_free(heard);
        object_free(v);
        // Freed, it hears no more.
        object_notify(console, S("zovwindow_updated"), reinterpret_cast<void *>(static_cast<t_atom_long>(-2)));
    }
}

TEST_F(patcherview_operations_test, insertion_flags_coordinates_and_the_message_text)
{
    object_attr_setlong(patcher, S("integercoordinates"), 1);
    view *v = make("");
    t_atom a;
    atom_setsym(&a, S("message"));
    patcherview_insertobjectat(v, 1, &a, {10.5, -3.5});
    patcherview_insertobjectat(v, 1, &a, {100, 100});
    ASSERT_EQ(s_flags.size(), 2u);
    // The mouse did not move between the two.
    EXPECT_EQ(s_flags[1], 0x859 | 0x20);
    EXPECT_EQ(s_flags[0] & ~0x20L, 0x859);
    t_object *first = jpatcher_get_firstobject(patcher);
    ASSERT_NE(first, nullptr);
    t_rect r{};
    jbox_get_patching_rect(first, &r);
    EXPECT_EQ(r.x, 11);
    EXPECT_EQ(r.y, -4);

    // "set" goes to the box made, parsed when the text holds a space.
    struct row {
        const char *text;
        const char *shown;
    } rows[] = {{"1 2 3", "1 2 3"}, {"hello", "hello"}};
    s_make_message = true;
    for (const row &m : rows) {
        t_atom text;
        atom_setsym(&text, S(m.text));
        patcherview_insertmessageat(v, 1, &text, {20, 20});
        t_object *made = s_made;
        ASSERT_NE(made, nullptr);
        long size = 0;
        char *shown = nullptr;
        object_method(jbox_get_textfield(made), S("gettextptr"), &shown, &size);
        EXPECT_STREQ(shown ? shown : "", m.shown);
    }
    // When the insertion makes nothing, the last message box keeps its text.
    t_object *last = s_made;
    s_make_message = false;
    s_make_nothing = true;
    t_atom other;
    atom_setsym(&other, S("lost"));
    const long boxes = jpatcher_get_count(patcher);
    patcherview_insertmessageat(v, 1, &other, {30, 30});
    EXPECT_EQ(jpatcher_get_count(patcher), boxes);
    long size = 0;
    char *shown = nullptr;
    object_method(jbox_get_textfield(last), S("gettextptr"), &shown, &size);
    EXPECT_STREQ(shown ? shown : "", "hello");
    object_free(v);
}

TEST_F(patcherview_operations_test, the_reference_item_and_one_selection_summary_per_event)
{
    t_object *b = box("@zovclass message @patching_rect 10 10 50 20");
    view *v = make("");
    {
        t_atom selected;
        atom_setobj(&selected, b);
        v->patchercomponent->setSelectedBoxes(1, &selected);
    }
    patcherview_referenceitem_enable(v, S("reference"), S("Reference"));
    ASSERT_EQ(s_texts.size(), 1u);
    EXPECT_EQ(s_texts[0], "Open message Reference");
    // Two asks within one event summarise the selection once.
    const long before = patcherview_selinfo_fills();
    eventcontext_begin(1, 0, 0, nullptr);
    patcherview_referenceitem_enable(v, S("reference"), S("Reference"));
    patcherview_referenceitem_enable(v, S("help"), S("Help"));
    eventcontext_end();
    EXPECT_EQ(patcherview_selinfo_fills() - before, 1);
    object_free(v);
}

TEST_F(patcherview_operations_test, enabling_mapping_for_the_one_selected_box)
{
    t_object *ranged = box("@zovclass newobj @text pvoptest_ranged @patching_rect 10 10 60 20");
    t_object *plain = box("@zovclass message @patching_rect 10 40 50 20");
    ASSERT_NE(jbox_get_object(ranged), nullptr);
    t_object *o = jbox_get_object(ranged);
    view *v = make("");
    PatcherComponent *c = v->patchercomponent;
    auto select = [&](std::vector<t_object *> boxes) {
        std::vector<t_atom> a(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            atom_setobj(&a[i], boxes[i]);
        c->setSelectedBoxes(static_cast<long>(a.size()), a.data());
    };
    // Two boxes selected, or the one that cannot be mapped: nothing.
    select({ranged, plain});
    object_method(&v->ob, S("enablemidimapping"));
    select({plain});
    object_method(&v->ob, S("enablemidimapping"));
    EXPECT_TRUE(s_mode_changes.empty());
    EXPECT_TRUE(s_mapping_kinds.empty());
    EXPECT_EQ(object_attr_getlong(o, S("parameter_enable")), 0);

    // The one mappable box: parameter mode on through the controller, in a
    // mapping event; no learning focus while mappings are not shown.
    select({ranged});
    object_method(&v->ob, S("enablekeymapping"));
    ASSERT_EQ(s_mode_changes.size(), 1u);
    EXPECT_EQ(s_mode_changes[0].ec_class, EVENTCONTEXT_CLASS_MAPPING);
    EXPECT_EQ(s_mode_changes[0].ec_variant, 4096);
    EXPECT_EQ(s_mode_changes[0].value, 1);
    EXPECT_EQ(object_attr_getlong(o, S("parameter_enable")), 1);
    EXPECT_EQ(s_mapping_kinds, std::vector<std::string>{"key"});
    EXPECT_EQ(c->getLearningFocusBox(), nullptr);

    // Shown mappings: the box becomes the learning focus; mode already on, no second change.
    object_attr_setlong(object_parameter_getparameter(o), S("parameter_type"), PARAM_TYPE_FLOAT);
    v->mappingstate = 1;
    object_method(&v->ob, S("enablemidimapping"));
    EXPECT_EQ(s_mode_changes.size(), 1u);
    EXPECT_EQ(s_mapping_kinds, (std::vector<std::string>{"key", "midi"}));
    EXPECT_EQ(c->getLearningFocusBox(), ranged);

    // Disabling turns the mode off and drops the focus, mapping nothing.
    patcherview_enablemapping_impl(v, S("midi"), ranged, 0);
    ASSERT_EQ(s_mode_changes.size(), 2u);
    EXPECT_EQ(s_mode_changes[1].value, 0);
    EXPECT_EQ(object_attr_getlong(o, S("parameter_enable")), 0);
    EXPECT_EQ(s_mapping_kinds.size(), 2u);
    EXPECT_EQ(c->getLearningFocusBox(), nullptr);
    v->mappingstate = 0;
    object_free(v);
}

// The learning focus goes with its box; another box going leaves it.
TEST_F(patcherview_operations_test, the_learning_focus_is_forgotten_when_its_box_is_freed)
{
    t_object *focus = box("@zovclass message @patching_rect 10 10 50 20");
    t_object *other = box("@zovclass message @patching_rect 10 40 50 20");
    view *v = make("");
    PatcherComponent *c = v->patchercomponent;
    c->setLearningFocusBox(focus, false);
    object_free(other);
    EXPECT_EQ(c->getLearningFocusBox(), focus);
    object_free(focus);
    EXPECT_EQ(c->getLearningFocusBox(), nullptr);
    object_free(v);
}

TEST_F(patcherview_operations_test, the_view_under_a_screen_point)
{
    view *v = make("", 200, 100);
    PatcherComponent *c = v->patchercomponent;
    c->setVisible(true);
    c->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    c->setTopLeftPosition(100, 100);
    zov_test::pump_for(200);
    const juce::Rectangle<int> at = c->getScreenBounds();
    EXPECT_EQ(patcherview_findpatcherview(at.getCentreX(), at.getCentreY()), &v->ob);
    EXPECT_EQ(patcherview_findpatcherview(at.getRight() + 50, at.getBottom() + 50), nullptr);
    c->removeFromDesktop();
    object_free(v);
}

TEST_F(patcherview_operations_test, pictures_of_the_progress_bar)
{
    const auto golden = zov_test::source_folder("tests/ui/patcherview/golden");
    // A theme colour of its own: a dark red bar over a lighter background.
    const t_jrgba red{0.6, 0.1, 0.1, 1};
    if (!jcolor_lookup(S("pvoptest_progress")))
        jcolor_new(S("pvoptest_progress"), &red, &red, 0, "progress", "test", "");
    for (const char *colour : {"", "pvoptest_progress"}) {
        for (int percent : {0, 50, 100}) {
            juce::Image image(juce::Image::ARGB, 200, 40, true);
            juce::Graphics g(image);
            g.fillAll(juce::Colours::white);
            patcherview_drawprogress(nullptr, S("progress"), g, 200, 40, percent, *colour ? S(colour) : nullptr);
            zov_test::expect_matches_golden(image, golden,
                                            std::string("progress_") + (*colour ? "theme_" : "") +
                                                std::to_string(percent));
        }
    }
}

}
