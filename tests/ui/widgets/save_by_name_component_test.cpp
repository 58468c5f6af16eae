// The save-by-name strip: what it asks and tells its owner on showing,
// Return, Escape and focus loss, the outcome it shows (the link only for
// more than one thing saved), the link's click, and how it is drawn.
#include "ui/widgets/save_by_name_component.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/ui_services_fixture.h"
#include "support/interface_colours.h"
#include "core/object/messages/dispatch.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One log for the whole file, since the owner's methods are plain functions with no fixture to
// write to. SetUp empties it before a test, and a test empties it again where earlier events would
// blur the comparison.
std::vector<std::string> told;

// A logging owner.
struct fake_owner {
    // The object header has to come first: the memory from object_alloc is used both as a
    // fake_owner and, through &owner->ob, as the t_object handed to the strip.
    t_object ob;
    // Answered by getcount. In the cases below 2 and 3 bring the link after a return, 1 does not.
    long count;
};
void owner_getcount(fake_owner *x, long *n) { *n = x->count; }
void owner_getcmd(fake_owner *, t_symbol **cmd) { *cmd = gensym("savetestcommand"); }
void owner_gettext(fake_owner *, const char **text) { *text = "Untitled Project"; }
const char *owner_description(fake_owner *) { return "Save Project"; }
const char *owner_success(fake_owner *) { return "Project Saved"; }
void owner_returnkey(fake_owner *, const char *name) { told.push_back(std::string("return ") + name); }
void owner_focuslost(fake_owner *, const char *name) { told.push_back(std::string("focuslost ") + name); }
void owner_disappeartime(fake_owner *, void *) { told.push_back("disappeartime"); }
void owner_editclicked(fake_owner *) { told.push_back("editclicked"); }
void owner_cleanup(fake_owner *) { told.push_back("cleanup"); }

// Builds the class on the first call and hands out the same pointer afterwards. It is not
// registered under a name, as the fixture allocates straight from the pointer.
t_class *owner_class()
{
    static t_class *c = [] {
        t_class *k = class_new("savebynametestowner", nullptr, nullptr, sizeof(fake_owner), nullptr, 0, 0);
        const struct {
            method m;
            const char *name;
        } methods[] = {
            {fn_cast<method>(owner_getcount), "getcount"},
            {fn_cast<method>(owner_getcmd), "getcmd"},
            {fn_cast<method>(owner_gettext), "gettext"},
            {fn_cast<method>(owner_description), "savebynamedescriptionstring"},
            {fn_cast<method>(owner_success), "savebynamesuccessstring"},
            {fn_cast<method>(owner_returnkey), "savebynamereturnkey"},
            {fn_cast<method>(owner_focuslost), "savebynamefocuslost"},
            {fn_cast<method>(owner_disappeartime), "disappeartime"},
            {fn_cast<method>(owner_editclicked), "editclicked"},
            {fn_cast<method>(owner_cleanup), "cleanup"},
        };
        for (const auto &m : methods)
            class_addmethod(k, m.m, m.name, ATOM_PRIVATE, 0);
        return k;
    }();
    return c;
}

// The frame's view: its patcher component and toolbar settings.
struct frame_view {
    t_object ob;
    char toolbarvisible;
    t_symbol *toolbarid;
    juce::Component *patcher;
};
void view_patchercomponent(frame_view *x, juce::Component **out) { *out = x->patcher; }

t_class *view_class()
{
    static t_class *c = [] {
        t_class *k = class_new("savebynametestview", nullptr, nullptr, sizeof(frame_view), nullptr, 0, 0);
        class_addattr(k, attr_offset_new("toolbarvisible", gensym("char"), 0, nullptr, nullptr,
                                         offsetof(frame_view, toolbarvisible)));
        class_addattr(k, attr_offset_new("toolbarid", _sym_symbol, 0, nullptr, nullptr,
                                         offsetof(frame_view, toolbarid)));
        class_addmethod(k, fn_cast<method>(view_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

class save_by_name_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        zov_test::load_shipped_interface_colours();
    }
    // The frame is built from a view whose fields are already filled in, and the strip comes later
    // still, in shown(), because it needs the frame.
    void SetUp() override
    {
        told.clear();
        view = static_cast<frame_view *>(object_alloc(view_class()));
        view->toolbarid = gensym("");
        view->patcher = &patcher;
        frame = std::make_unique<PatcherFrameComponent>(&view->ob);
        frame->setBounds(0, 0, 500, 300);
        owner = static_cast<fake_owner *>(object_alloc(owner_class()));
        owner->count = 1;
    }
    // Order matters here: a strip that still has its owner sends it cleanup while being destroyed,
    // so the owner must be alive then. The frame goes before the view it was made from.
    void TearDown() override
    {
        strip.reset();
        frame.reset();
        object_free(view);
        object_free(owner);
    }
    // The count is set before the strip is given its owner and activated, so whichever step asks
    // sees the case's number. Calling this again replaces the strip: the new one is built first,
    // then the old one is destroyed, which can add "cleanup" to the log.
    SaveByNameComponent &shown(long count)
    {
        owner->count = count;
        strip = std::make_unique<SaveByNameComponent>(*frame);
        strip->setBounds(20, 250, SaveByNameComponent::width, 30);
        strip->setOwner(&owner->ob);
        strip->activate(true);
        return *strip;
    }
    juce::Image picture() const { return strip->createComponentSnapshot(strip->getLocalBounds(), true, 1.0f); }

    juce::Component patcher;
    frame_view *view = nullptr;
    std::unique_ptr<PatcherFrameComponent> frame;
    fake_owner *owner = nullptr;
    std::unique_ptr<SaveByNameComponent> strip;
};

}

TEST_F(save_by_name_test, showing_asks_the_owner_and_lays_the_field_out)
{
    // The layout worked out for the 310 by 30 strip: 310 / 3 gives 103 for the text; the field
    // starts there and is 189 wide, which leaves 18 at the right, and 6 above and 6 below leave it
    // 18 high.
    SaveByNameComponent &s = shown(1);
    EXPECT_EQ(s.getParentComponent(), frame.get());
    EXPECT_TRUE(s.isVisible());
    // No toolbar entry carries the command: the strip stays where it was.
    EXPECT_EQ(s.getBounds(), juce::Rectangle<int>(20, 250, 310, 30));
    EXPECT_EQ(s.getNameField().getText(), "Untitled Project");
    EXPECT_TRUE(s.getNameBox().isVisible());
    EXPECT_FALSE(s.getLink().isVisible());
    EXPECT_EQ(s.getPhaseText(), "Save Project");
    // A third of the width for the text, the rest for the field.
    EXPECT_EQ(s.getNameBox().getBounds(), juce::Rectangle<int>(103, 6, 189, 18));
    EXPECT_TRUE(s.getNameBox().isClearButtonShown());
    // The questions for count, text and description are answered without logging, so an empty log
    // means that showing alone reported no event.
    EXPECT_TRUE(told.empty());
}

TEST_F(save_by_name_test, return_escape_and_focus_loss_end_the_entry)
{
    // Inside the struct, told is the expected log; the loop sets it against the global of the same
    // name.
    const struct {
        const char *what;
        long count;
        bool returned, escaped, focuslost;
        std::vector<std::string> told;
        const char *outcome;
        bool link;
    } cases[] = {
        {"return", 1, true, false, false, {"return Untitled Project", "disappeartime"}, "Project Saved", false},
        {"return, more things", 3, true, false, false, {"return Untitled Project", "disappeartime"}, "Project Saved",
         true},
        {"escape", 3, false, true, false, {"focuslost Untitled Project", "disappeartime"}, "Save cancelled", false},
        {"focus lost", 1, false, false, true, {"focuslost Untitled Project", "disappeartime"}, "Save cancelled",
         false},
        {"return, then focus lost", 2, true, false, true,
         {"return Untitled Project", "disappeartime", "focuslost Untitled Project"}, "Project Saved", true},
    };
    for (const auto &c : cases) {
        SaveByNameComponent &s = shown(c.count);
        // From the second case on, shown() has just destroyed the previous strip, whose cleanup
        // would otherwise head this case's log.
        told.clear();
        auto &field = s.getNameField();
        juce::TextEditor::Listener *listener = &s;
        if (c.returned)
            listener->textEditorReturnKeyPressed(field);
        if (c.escaped)
            listener->textEditorEscapeKeyPressed(field);
        // In the last case this follows a return: the owner still hears of the focus loss, but the
        // outcome stays "Project Saved" and disappeartime is not sent again.
        if (c.focuslost)
            listener->textEditorFocusLost(field);
        EXPECT_EQ(told, c.told) << c.what;
        EXPECT_TRUE(s.isResultPhase()) << c.what;
        EXPECT_EQ(s.getPhaseText(), c.outcome) << c.what;
        EXPECT_FALSE(s.getNameBox().isVisible()) << c.what;
        // The link needs both a return and more than one thing: three things with Escape still
        // show none.
        EXPECT_EQ(s.getLink().isVisible(), c.link) << c.what;
        if (c.link) {
            EXPECT_EQ(s.getLink().getBounds().getPosition(), juce::Point<int>(153, 6)) << c.what;
        }
    }
}

TEST_F(save_by_name_test, the_link_tells_the_owner_and_lets_it_go)
{
    SaveByNameComponent &s = shown(2);
    s.textEditorReturnKeyPressed(s.getNameField());
    told.clear();
    // triggerClick only posts the click as a message, so the message loop has to run before the
    // owner can have heard of it.
    s.getLink().triggerClick();
    zov_test::pump_for(50);
    EXPECT_EQ(told, (std::vector<std::string>{"editclicked", "cleanup"}));
    EXPECT_EQ(s.getOwner(), nullptr);
    // Gone: the strip has no one left to tell.
    told.clear();
    // The link's click has already sent cleanup and dropped the owner, so destroying the strip
    // must not send it a second time.
    strip.reset();
    EXPECT_TRUE(told.empty());
}

TEST_F(save_by_name_test, a_strip_going_with_its_owner_cleans_up)
{
    shown(1);
    strip.reset();
    // Here the strip still holds its owner when it is destroyed, so the one cleanup comes from its
    // going.
    EXPECT_EQ(told, std::vector<std::string>{"cleanup"});
}

TEST_F(save_by_name_test, draws_the_description_then_the_outcome)
{
    SaveByNameComponent &s = shown(2);
    zov_test::expect_matches_golden(picture(), zov_test::source_folder("tests/ui/widgets/golden"),
                                    "save_by_name_entry");
    s.textEditorReturnKeyPressed(s.getNameField());
    zov_test::expect_matches_golden(picture(), zov_test::source_folder("tests/ui/widgets/golden"),
                                    "save_by_name_outcome");
}

// A typed name in the clearable field, then the outcome of a single save,
// which offers no link.
TEST_F(save_by_name_test, draws_a_typed_name_then_a_single_outcome)
{
    SaveByNameComponent &s = shown(1);
    juce::TextEditor &field = s.getNameField();
    field.setText("Drums", true);
    field.moveCaretToEnd(false);
    // Taken before the return, which hides the field and swaps the description for the outcome.
    const juce::Image typed = picture();
    s.textEditorReturnKeyPressed(field);
    const juce::Image outcome = picture();
    // Twice the height, 60 rows for two strips of 30, and cleared at the start.
    juce::Image both(juce::Image::ARGB, typed.getWidth(), typed.getHeight() * 2, true);
    {
        juce::Graphics g(both);
        g.drawImageAt(typed, 0, 0);
        g.drawImageAt(outcome, 0, typed.getHeight());
    }
    zov_test::expect_matches_golden(both, zov_test::source_folder("tests/ui/widgets/golden"),
                                    "save_by_name_typed_then_single");
}
