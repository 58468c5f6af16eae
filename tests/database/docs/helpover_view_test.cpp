// The help overlay's balloon, as shown under an operator box: its size from
// the description's lines, its place under the box, its text and button,
// and its picture.
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "tests/ui/window/program_look.h"

#include "database/docs/helpover.h"
#include "graphics/markup/markup.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/interface_colours.h"
#include "support/log_files.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/popupholder/jpopupholder.h"
#include "ui/popupholder/popup_holder_component.h"
#include "ui/toolbar/svgcolor.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/registration.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/xmltree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Goes through the desktop's components from the last index down and returns the first popup
// holder that is showing, or null. Holders that exist but are hidden are passed over.
JPopupHolderComponent *shown_popup()
{
    auto &desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto *p = dynamic_cast<JPopupHolderComponent *>(desktop.getComponent(i)); p && p->isShowing())
            return p;
    return nullptr;
}

// Null at any step gives null, as it does in box_of, so a test can chain shown_popup,
// popup_patcher and box_of and check the last result alone.
t_object *popup_patcher(JPopupHolderComponent *p)
{
    auto *c = p ? dynamic_cast<PatcherComponent *>(p->getPatcherComponent()) : nullptr;
    return c ? static_cast<t_object *>(c->getDragReceiver()) : nullptr;
}

// Returns the first box of the class in the patcher's own order, so it suits patchers that hold a
// single box of that class.
t_object *box_of(t_object *patcher, const char *classname)
{
    for (t_object *b = patcher ? jpatcher_get_firstobject(patcher) : nullptr; b; b = jbox_get_nextobject(b))
        if (jbox_get_zovclass(b) == S(classname))
            return b;
    return nullptr;
}

// Measures one line of the system font at size 12. The expected height of the balloon is worked
// out from it, since the font's metrics differ between machines.
double line_height()
{
    t_jfont *font = jfont_create(systemfontsym()->s_name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL,
                                 12);
    double w = 0, h = 0;
    jfont_text_measure(font, "foo", &w, &h);
    jfont_destroy(font);
    return h;
}

// Opens a patcher with one comment box that plays the operator, and keeps the overlay made by a
// test in a member so that TearDown can free it. A test that has seen its overlay or box freed
// some other way must set the member to null.
class helpover_view_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        editor_views_init();
        toolbar_suite_init(); // the shipped colours and the pictures' format
        xmltree_init();
        use_program_look();
        uiboxes_initclasses();
        markup_initclass();
        svgcolor_initclass();
        jpopupholder_initclass();
        helpover_initclass();
    }
    static void TearDownTestSuite() { drop_program_look(); }
    void SetUp() override
    {
        // The environment variable must be set, since a std::string cannot be built from null.
        search_path_set({std::string(std::getenv("ZOV_TEST_SOURCE_DIR")) + "/app/data/icons"});
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        const t_rect r{100, 100, 400, 300};
        jpatcher_set_defrect(patcher, &r);
        // The tests of placement count on this box: its corner is at 40, 30 and it is 60 wide and
        // 20 high.
        box = newobject_sprintf(patcher, "@zovclass comment @patching_rect 40 30 60 20");
        object_method(patcher, _sym_vis);
        // The queue and the message loop both get time to run after the patcher is asked to show
        // itself, before its first view is fetched.
        pump_low_priority_queue();
        pump_for(100);
        view = jpatcher_get_firstview(patcher);
    }
    void TearDown() override
    {
        // The overlay refers to the patcher's view and box, so it is freed before them. Null here
        // means it has already gone.
        if (overlay)
            object_free(overlay);
        object_free(patcher);
        pump_low_priority_queue();
        pump_for(50);
    }
    t_object *make(const char *name, const char *description)
    {
        overlay = static_cast<t_object *>(
            object_new(_sym_nobox, S("helpover"), view, S("dsp.tarn"), box, S(name), description));
        return overlay;
    }

    t_object *patcher = nullptr;
    t_object *box = nullptr;
    t_object *view = nullptr;
    t_object *overlay = nullptr;
};

TEST_F(helpover_view_test, a_balloon_under_the_operator_with_its_name_description_and_button)
{
    ASSERT_NE(view, nullptr);
    ASSERT_NE(make("<=", "Outputs 1 when <b>left</b> is at most right."), nullptr);
    EXPECT_EQ(object_classname(overlay), S("helpover"));
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(overlay, S("isvisible"))), 0);
    // Creating the overlay leaves it hidden; this message shows it.
    object_method(overlay, _sym_vis);
    pump_for(200);
    EXPECT_NE(reinterpret_cast<intptr_t>(object_method(overlay, S("isvisible"))), 0);
    JPopupHolderComponent *popup = shown_popup();
    ASSERT_NE(popup, nullptr);
    // One line still sizes the balloon for two.
    const int H = static_cast<int>(std::floor(3 * line_height() + 0.5)) + 36;
    juce::Component *content = popup->getPatcherComponent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getWidth(), 200);
    EXPECT_EQ(content->getHeight(), H);
    // Centred under the box, 3 below it.
    long sx = 0, sy = 0;
    // Half of the width of 60 added to 40 gives the middle of the box, 70, and its top, height and
    // gap add up to 53. The view turns this point into screen coordinates, because the popup's
    // bounds are given on the screen. Half of the balloon's width of 200 then leads to its left
    // edge.
    patcherview_canvas_to_screen(view, 40 + 30, 30 + 20 + 3, &sx, &sy);
    EXPECT_EQ(content->getScreenBounds().getX(), sx - 100);
    EXPECT_EQ(content->getScreenBounds().getY(), sy);

    t_object *p = popup_patcher(popup);
    ASSERT_NE(p, nullptr);
    t_object *text = box_of(p, "markup");
    ASSERT_NE(text, nullptr);
    // A click on the link in the text sends this message; a later test sends it directly.
    EXPECT_EQ(object_attr_getsym(text, S("listenermessage")), S("linkaction"));
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(text, S("text"), &ac, &av);
    ASSERT_EQ(ac, 1);
    // The less-than sign of the operator's name is escaped, so it cannot be read as the start of a
    // tag, and the bold tags of the description are gone.
    EXPECT_STREQ(atom_getsym(av)->s_name, "<a href=\"doc\" title=\"Open Operator Documentation\">&lt;=</a><br /><br />"
                                          "Outputs 1 when left is at most right.<br />");
    sysmem_freeptr(av);
    t_object *button = box_of(p, "svgcolor");
    ASSERT_NE(button, nullptr);
    t_rect b{0, 0, 0, 0};
    jbox_get_patching_rect(button, &b);
    EXPECT_EQ(b.x, 175);
    EXPECT_EQ(b.y, 22);
    ASSERT_NE(box_of(p, "helpoverui"), nullptr);

    // Drawn at scale 1, so pixel positions are the same as positions in the component.
    const juce::Image picture = content->createComponentSnapshot(content->getLocalBounds(), true, 1.0f);
    // The arrow's tip is at the top centre; the body is shaded darker downwards.
    const juce::Colour upper = picture.getPixelAt(100, 20), lower = picture.getPixelAt(5, H - 5);
    EXPECT_GT(upper.getBrightness(), lower.getBrightness());
    EXPECT_EQ(picture.getPixelAt(2, 2).getAlpha(), 0) << "beside the arrow the balloon is clear";
    expect_matches_golden(picture, source_folder("tests/database/docs/golden"), "help_balloon");
}

// Hears whether what it is attached to was freed.
struct free_watch {
    t_object ob;
    bool freed;
};

// Receives every notification of the watched object and records only that it is being freed. The
// watch itself stays valid afterwards, so the test can read the flag and then free it.
void *free_watch_notify(free_watch *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == _sym_free)
        x->freed = true;
    return nullptr;
}

free_watch *free_watch_new(t_object *watched)
{
    // The class is registered on the first call only, by the initialiser of the static; later
    // calls reuse it.
    static t_class *c = [] {
        t_class *k = class_new("helpovertest_watch", nullptr, nullptr, sizeof(free_watch), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(free_watch_notify), "notify", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *x = static_cast<free_watch *>(object_alloc(c));
    // Cleared before attaching, so the flag has a defined value by the time the first notification
    // can arrive.
    x->freed = false;
    object_attach_byptr_register(x, watched, _sym_nobox);
    return x;
}

TEST_F(helpover_view_test, the_overlay_goes_with_its_operator_box_and_once_hidden)
{
    ASSERT_NE(make("+", "Adds."), nullptr);
    free_watch *watch = free_watch_new(overlay);
    object_free(box);
    box = nullptr;
    // No queue has run since the box was freed, so the overlay must go together with its box,
    // unlike the hidden overlay below.
    EXPECT_TRUE(watch->freed);
    overlay = nullptr;
    object_free(watch);

    // The first box was freed above, so the second overlay needs a new one.
    box = newobject_sprintf(patcher, "@zovclass comment @patching_rect 40 30 60 20");
    ASSERT_NE(make("-", "Subtracts."), nullptr);
    watch = free_watch_new(overlay);
    object_method(overlay, S("patcherview_invis"));
    EXPECT_FALSE(watch->freed) << "freed on the low-priority queue";
    pump_low_priority_queue();
    EXPECT_TRUE(watch->freed);
    overlay = nullptr;
    object_free(watch);
}

// Stands in for the application object: what it is asked to show.
struct doc_recorder {
    t_object ob;
    // Points at a string local to the test, so the recorder must receive no message once that
    // string is gone.
    std::string *shown;
};

void doc_recorder_showdoc(doc_recorder *x, t_symbol *, long ac, t_atom *av)
{
    // Only a first argument that is a symbol is recorded, and a later call overwrites an earlier
    // one.
    if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL)
        *x->shown = atom_getsym(av)->s_name;
}

TEST_F(helpover_view_test, a_link_or_the_button_opens_the_documentation_and_the_overlay_goes)
{
    static t_class *c = [] {
        t_class *k = class_new("helpovertest_app", nullptr, nullptr, sizeof(doc_recorder), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(doc_recorder_showdoc), "showdoc", ATOM_VARARGS, 0);
        return k;
    }();
    std::string shown;
    auto *app = static_cast<doc_recorder *>(object_alloc(c));
    app->shown = &shown;
    // The application object is reached through the s_thing of the symbol "zov". The recorder
    // takes its place there, and the former value is kept to be put back.
    t_object *before = static_cast<t_object *>(S("zov")->s_thing);
    S("zov")->s_thing = &app->ob;
    ASSERT_NE(make("*", "Multiplies."), nullptr);
    free_watch *watch = free_watch_new(overlay);
    object_method(overlay, S("linkaction"));
    EXPECT_EQ(shown, "") << "on the low-priority queue";
    // Two passes, so that work queued during the first one is carried out as well.
    pump_low_priority_queue();
    pump_low_priority_queue();
    EXPECT_EQ(shown, "/userguide/tarn/_tarn_overview");
    EXPECT_TRUE(watch->freed);
    overlay = nullptr;
    object_free(watch);
    // The symbol must let go of the recorder before the recorder is freed.
    S("zov")->s_thing = before;
    object_free(app);
}

TEST_F(helpover_view_test, a_description_that_is_not_markup_is_shown_with_its_entities)
{
    // A bare less-than sign and ampersand are not well-formed XML, so there are no tags to strip.
    // Each special character, the quote included, is escaped and shown as written.
    ASSERT_NE(make("a", "x < y & \"z"), nullptr);
    object_method(overlay, _sym_vis);
    pump_for(100);
    t_object *text = box_of(popup_patcher(shown_popup()), "markup");
    ASSERT_NE(text, nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(text, S("text"), &ac, &av);
    ASSERT_EQ(ac, 1);
    const std::string shown = atom_getsym(av)->s_name;
    sysmem_freeptr(av);
    EXPECT_NE(shown.find("<br /><br />x &lt; y &amp; &quot;z<br />"), std::string::npos) << shown;
}

TEST_F(helpover_view_test, an_operators_help_patcher_opens_in_place_of_the_balloon)
{
    temp_folder dir;
    // "<=" is filed under its file-name part.
    std::ofstream(dir.path() + "/dsp.tarn-lte.zovhelp")
        << R"({"patcher": {"rect": [0, 0, 100, 100], "boxes": [], "lines": []}})";
    // The stream was a temporary and closed at the end of its statement, so the file is complete
    // before it is searched for.
    search_path_set({dir.path()});
    // Kept out of the overlay member because the result is a patcher here. The test frees it
    // itself, and TearDown finds the member null.
    auto *made = static_cast<t_object *>(
        object_new(_sym_nobox, S("helpover"), view, S("dsp.tarn"), box, S("<="), "less or equal"));
    ASSERT_NE(made, nullptr);
    // The class of the result tells the two outcomes apart: a help patcher that was found is
    // returned in place of a helpover object.
    EXPECT_EQ(object_classname(made), S("jpatcher"));
    object_free(made);
}

}
