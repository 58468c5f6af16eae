/*
 * Checks that toolkit events run inside an engine event context that tells their kind and carries
 * the object they belong to. A recording window copies the innermost context in each handler that
 * takes a note, and the tests compare those copies after the event has returned. The contexts form
 * a stack: beginning one makes it current, and ending it uncovers the one before. The tests go
 * from the callback alone, through the message manager's scoped contexts, to the window peer's
 * entry points and commands, and end with the setter that hands the object to new peers. Nearly
 * all of them also check that no context is left behind.
 */
#include "app/toolkit/event_context_bridge.h"

#include "tests/app/toolkit/toolkit_fixture.h"
#include "zov/eventcontext.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// The innermost engine context as a component saw it during an event.
struct seen_context {
    long evclass;
    long variant;
    long flags;
    void *object;

    // Objects are compared by address, so a match means the very same object.
    bool operator==(const seen_context &) const = default;
};

// An empty result means that no context is current, which differs from a context whose fields are
// all zero.
std::optional<seen_context> current_context()
{
    const t_eventcontext *ec = eventcontext_get();
    if (!ec)
        return std::nullopt;
    // The fields are copied because the context is ended once the event returns, long before a
    // test compares what was seen.
    return seen_context{static_cast<long>(ec->ec_class), static_cast<long>(ec->ec_variant),
                        static_cast<long>(ec->ec_flags), ec->ec_object};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// seen_context. Failed comparisons then show the fields instead of raw bytes.
void PrintTo(const seen_context &c, std::ostream *os)
{
    *os << "class " << c.evclass << " variant " << c.variant << " flags " << c.flags << " object " << c.object;
}

// A window that notes the engine context of every event it handles.
class recording_window : public zov_test::desktop_window,
                         public juce::FileDragAndDropTarget,
                         public juce::ApplicationCommandTarget {
public:
    // Handler name and context, in the order of the calls. One event may add several entries, as
    // one entry point can lead to more than one handler.
    std::vector<std::pair<std::string, std::optional<seen_context>>> seen;

    void note(const char *what) { seen.emplace_back(what, current_context()); }

    void mouseDown(const juce::MouseEvent &) override { note("mouseDown"); }
    void mouseWheelMove(const juce::MouseEvent &, const juce::MouseWheelDetails &) override { note("wheel"); }
    void mouseMagnify(const juce::MouseEvent &, float) override { note("magnify"); }
    bool keyPressed(const juce::KeyPress &) override
    {
        note("keyPressed");
        // True marks the key as used, so the toolkit stops offering it to others.
        return true;
    }
    bool keyStateChanged(bool) override
    {
        note("keyStateChanged");
        return true;
    }
    void modifierKeysChanged(const juce::ModifierKeys &) override { note("modifierKeysChanged"); }
    void paint(juce::Graphics &) override { note("paint"); }
    void broughtToFront() override { note("broughtToFront"); }
    void moved() override { note("moved"); }
    void focusGained(FocusChangeType) override { note("focusGained"); }
    void focusLost(FocusChangeType) override { note("focusLost"); }
    void parentSizeChanged() override { note("parentSizeChanged"); }
    void userTriedToCloseWindow() override { note("userTriedToCloseWindow"); }
    // The toolkit passes file drags on only to a target that says it is interested, so the drag
    // handlers below depend on this answer.
    bool isInterestedInFileDrag(const juce::StringArray &) override { return true; }
    void fileDragMove(const juce::StringArray &, int, int) override { note("fileDragMove"); }
    void fileDragExit(const juce::StringArray &) override { note("fileDragExit"); }
    void filesDropped(const juce::StringArray &, int, int) override { note("filesDropped"); }

    // Null ends the chain of command targets at this window.
    ApplicationCommandTarget *getNextCommandTarget() override { return nullptr; }
    // The one command, with the same id 1 that the command test invokes.
    void getAllCommands(juce::Array<juce::CommandID> &commands) override { commands.add(1); }
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo &info) override
    {
        // Flags of 0 leave the command enabled; a disabled one would never reach perform().
        info.setInfo("one", "", "", 0);
    }
    bool perform(const InvocationInfo &) override
    {
        note("perform");
        return true;
    }
};

class event_context_bridge_test : public zov_test::toolkit_test {
protected:
    void SetUp() override
    {
        window = std::make_unique<recording_window>();
        peer = window->getPeer();
        ASSERT_NE(peer, nullptr);
        // The address of engine_object stands for the engine's object. The peer's events are
        // expected to carry exactly this pointer.
        peer->setEventContextData(&engine_object);
        // Making and showing the window may already have called handlers, before the peer had its
        // data. Those entries would spoil the tests that count or compare.
        window->seen.clear();
    }
    void TearDown() override { window.reset(); }

    std::unique_ptr<recording_window> window;
    // Owned by the window, so it is valid only until TearDown() resets that.
    juce::ComponentPeer *peer = nullptr;
    char engine_object = 0;
};

TEST(patcherview_event_context_callback, gives_each_toolkit_type_its_variant)
{
    // The toolkit's five types have a variant each. Numbers outside them (5, -1, 99) still begin a
    // context, with variant 0, so that each begin has its end.
    struct row {
        int type;
        long variant;
    } rows[] = {
        {juce::EventContextCallback::mouse, 0x200},   {juce::EventContextCallback::keyboard, 0x300},
        {juce::EventContextCallback::command, 0x100}, {juce::EventContextCallback::paint, 0x302},
        {juce::EventContextCallback::window, 0x303},  {5, 0},
        {-1, 0},                                      {99, 0},
    };
    zov_test::kernel_init();
    PatcherviewEventContextCallback callback;
    char data = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(r.type);
        void *token = callback.eventContextBegin(r.type, &data);
        ASSERT_NE(token, nullptr);
        // The token is the context itself, which lets the tests compare it with the current one.
        EXPECT_EQ(token, eventcontext_get());
        EXPECT_EQ(current_context(), (seen_context{EVENTCONTEXT_CLASS_UI, r.variant, 0, &data}));
        callback.eventContextEnd(token);
        EXPECT_EQ(eventcontext_get(), nullptr);
    }
}

// Contexts end in stack order and the token is not consulted. Here the first end is given the
// outer token, yet it is the inner paint context that goes and the outer one that stays current.
TEST(patcherview_event_context_callback, ends_the_current_context_whatever_the_token)
{
    zov_test::kernel_init();
    PatcherviewEventContextCallback callback;
    void *outer = callback.eventContextBegin(juce::EventContextCallback::mouse, nullptr);
    void *inner = callback.eventContextBegin(juce::EventContextCallback::paint, nullptr);
    callback.eventContextEnd(outer);
    EXPECT_EQ(eventcontext_get(), outer);
    callback.eventContextEnd(inner);
    EXPECT_EQ(eventcontext_get(), nullptr);
}

TEST_F(event_context_bridge_test, message_manager_begins_and_ends_through_the_installed_callback)
{
    auto *manager = juce::MessageManager::getInstance();
    ASSERT_NE(manager->getEventContextCallback(), nullptr);
    {
        // The context lasts as long as this object: its constructor begins it and its destructor
        // ends it. The braces thus set the order, inner before outer.
        const juce::MessageManager::ScopedEventContext outer(juce::EventContextCallback::command, nullptr);
        {
            const juce::MessageManager::ScopedEventContext inner(juce::EventContextCallback::paint, &engine_object);
            EXPECT_EQ(current_context(), (seen_context{2, 0x302, 0, &engine_object}));
        }
        EXPECT_EQ(current_context(), (seen_context{2, 0x100, 0, nullptr}));
    }
    EXPECT_EQ(eventcontext_get(), nullptr);

    // Without a callback the toolkit works as it would unpatched.
    auto *installed = manager->getEventContextCallback();
    manager->setEventContextCallback(nullptr);
    // With no callback there is nothing to begin, so the token is null, and ending with that null
    // token must be harmless too.
    EXPECT_EQ(manager->handleBeginEventContext(juce::EventContextCallback::mouse, &engine_object), nullptr);
    manager->handleEndEventContext(nullptr);
    // The key still has to reach the window, only without a context around it.
    peer->handleKeyPress(juce::KeyPress('a'));
    // Put back before the assertions, because a failing ASSERT_EQ leaves the test at once and the
    // message manager would stay without its callback.
    manager->setEventContextCallback(installed);
    ASSERT_EQ(window->seen.size(), 1u);
    EXPECT_EQ(window->seen[0].second, std::nullopt);
}

TEST_F(event_context_bridge_test, an_event_ends_only_the_context_it_began)
{
    auto *manager = juce::MessageManager::getInstance();
    auto *installed = manager->getEventContextCallback();
    // A context that does not come from the toolkit. It is the one that would be lost if the event
    // below ended more than it began.
    t_eventcontext *outer = eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, nullptr);
    {
        // Begun without a callback; one is installed while the event runs.
        manager->setEventContextCallback(nullptr);
        // Begins nothing, since no callback is set. Its destructor runs at the closing brace, when
        // the callback is installed again. If it ended a context regardless, the queue context
        // would be popped and the check below would find null.
        const juce::MessageManager::ScopedEventContext event(juce::EventContextCallback::mouse, nullptr);
        manager->setEventContextCallback(installed);
    }
    EXPECT_EQ(eventcontext_get(), outer);
    eventcontext_end();
    EXPECT_EQ(eventcontext_get(), nullptr);
}

TEST_F(event_context_bridge_test, every_peer_entry_point_runs_in_a_context_with_the_peer_data)
{
    using juce::MouseInputSource;
    const auto mouse = MouseInputSource::InputSourceType::mouse;
    const juce::Point<float> at(20, 20);
    const auto now = juce::Time::currentTimeMillis();
    juce::ComponentPeer::DragInfo drag;
    drag.files.add("/tmp/x");
    drag.position = {20, 20};
    juce::MouseWheelDetails wheel{0.0f, 1.0f, false, false, false};

    // One peer entry point, the window's handler it must lead to, and the variant that handler
    // must see.
    struct row {
        const char *entry;
        std::function<void()> call;
        const char *handler;
        long variant;
    };
    const std::vector<row> rows = {
        {"handleMouseEvent",
         [&] {
             // The press is what mouseDown reports. The release one millisecond later leaves no
             // button held for the wheel and gesture rows, whose times go on rising from there.
             peer->handleMouseEvent(mouse, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, now);
             peer->handleMouseEvent(mouse, at, {}, 1.0f, 0.0f, now + 1);
         },
         "mouseDown", 0x200},
        {"handleMouseWheel", [&] { peer->handleMouseWheel(mouse, at, now + 2, wheel); }, "wheel", 0x200},
        {"handleMagnifyGesture", [&] { peer->handleMagnifyGesture(mouse, at, now + 3, 1.5f); }, "magnify", 0x200},
        {"handleDragMove", [&] { peer->handleDragMove(drag); }, "fileDragMove", 0x200},
        {"handleDragExit", [&] { peer->handleDragExit(drag); }, "fileDragExit", 0x200},
        {"handleKeyPress (code)", [&] { peer->handleKeyPress('b', 'b'); }, "keyPressed", 0x300},
        {"handleKeyPress", [&] { peer->handleKeyPress(juce::KeyPress('a')); }, "keyPressed", 0x300},
        {"handleKeyUpOrDown", [&] { peer->handleKeyUpOrDown(true); }, "keyStateChanged", 0x300},
        {"handleModifierKeysChange", [&] { peer->handleModifierKeysChange(); }, "modifierKeysChanged", 0x300},
        {"handlePaint",
         [&] {
             // Painting goes into an image, so this row does not wait for the window system to ask
             // for a repaint.
             juce::Image image(juce::Image::ARGB, 200, 100, true);
             juce::LowLevelGraphicsSoftwareRenderer context(image);
             peer->handlePaint(context);
         },
         "paint", 0x302},
        {"handleBroughtToFront", [&] { peer->handleBroughtToFront(); }, "broughtToFront", 0x303},
        {"handleMovedOrResized",
         [&] {
             // New bounds come first because moved() is called for a change of position.
             peer->setBounds({130, 120, 200, 100}, false);
             peer->handleMovedOrResized();
         },
         "moved", 0x303},
        // Loss first: a window that has the focus does not gain it again.
        {"handleFocusLoss",
         [&] {
             // Focus is taken first so that there is some to lose.
             window->grabKeyboardFocus();
             peer->handleFocusLoss();
         },
         "focusLost", 0x303},
        {"handleFocusGain", [&] { peer->handleFocusGain(); }, "focusGained", 0x303},
        {"handleScreenSizeChange", [&] { peer->handleScreenSizeChange(); }, "parentSizeChanged", 0x303},
        {"handleUserClosingWindow", [&] { peer->handleUserClosingWindow(); }, "userTriedToCloseWindow", 0x303},
    };
    // Without this the window would refuse the keyboard focus that the focus rows need.
    window->setWantsKeyboardFocus(true);
    for (const row &r : rows) {
        SCOPED_TRACE(r.entry);
        // Each row starts empty, so a handler called by an earlier row cannot satisfy this one.
        window->seen.clear();
        r.call();
        bool found = false;
        // Entries of other handlers are passed over, but every call of the row's own handler must
        // have seen the right context. The flag catches the case where it was never called, in
        // which the loop would compare nothing.
        for (const auto &[handler, context] : window->seen)
            if (handler == r.handler) {
                found = true;
                EXPECT_EQ(context, (seen_context{2, r.variant, 0, &engine_object}));
            }
        EXPECT_TRUE(found) << r.handler << " was not called";
        EXPECT_EQ(eventcontext_get(), nullptr);
    }
}

TEST_F(event_context_bridge_test, commands_run_in_a_command_context_without_data)
{
    juce::ApplicationCommandTarget::InvocationInfo info(1);
    {
        // Inside a key press, as a shortcut runs it: the command is the innermost.
        const juce::MessageManager::ScopedEventContext key(juce::EventContextCallback::keyboard, &engine_object);
        // False asks for a direct call, so perform() runs while the key context is still open. It
        // must see 0x100 with a null object, not the key's 0x300 with engine_object.
        EXPECT_TRUE(window->invoke(info, false));
    }
    ASSERT_EQ(window->seen.size(), 1u);
    EXPECT_EQ(window->seen[0].second, (seen_context{2, 0x100, 0, nullptr}));

    // A menu bar's chosen item.
    struct model : juce::MenuBarModel {
        // Stays empty if no item is ever selected, so the comparison below fails in that case as
        // well.
        std::optional<seen_context> seen;
        juce::StringArray getMenuBarNames() override { return {"menu"}; }
        juce::PopupMenu getMenuForIndex(int, const juce::String &) override { return {}; }
        void menuItemSelected(int, int) override { seen = current_context(); }
    } bar_model;
    juce::MenuBarComponent bar(&bar_model);
    bar.handleCommandMessage(7);
    EXPECT_EQ(bar_model.seen, (seen_context{2, 0x100, 0, nullptr}));
    EXPECT_EQ(eventcontext_get(), nullptr);
}

TEST_F(event_context_bridge_test, the_param_setter_gives_each_new_peer_the_windows_object)
{
    char object = 0;
    juce::Component component;
    component.setBounds(10, 10, 50, 50);
    ComponentPeerEventContextParamSetter setter(&component);
    // Set before there is a peer. The setter hands it over when addToDesktop() makes one.
    setter.eventContextParam = &object;
    component.addToDesktop(0);
    ASSERT_NE(component.getPeer(), nullptr);
    EXPECT_EQ(component.getPeer()->getEventContextData(), &object);

    // A new peer gets it again.
    component.removeFromDesktop();
    // Removing the component destroyed the first peer together with its data, so this peer can
    // only have the object from the setter.
    component.addToDesktop(0);
    EXPECT_EQ(component.getPeer()->getEventContextData(), &object);

    // A peer that has lost its component's watcher keeps what it had.
    component.removeFromDesktop();
    EXPECT_EQ(component.getPeer(), nullptr);
    // Called by hand while the component has no peer. There is nothing to set, and the call just
    // has to return.
    setter.componentPeerChanged();
}

TEST_F(event_context_bridge_test, a_deleted_component_leaves_the_setter_harmless)
{
    auto component = std::make_unique<juce::Component>();
    // Outlives the component on purpose. After the reset the setter must answer null for its
    // component instead of keeping a dangling pointer.
    ComponentPeerEventContextParamSetter setter(component.get());
    component.reset();
    setter.componentPeerChanged();
    EXPECT_EQ(setter.getComponent(), nullptr);
}

}
