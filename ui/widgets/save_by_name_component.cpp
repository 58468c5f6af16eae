/*
 * Runs a strip with two phases: entry of a name, then a short outcome that fades away. setOwner
 * comes before activate(true), because the first text and the toolbar item to sit beside are asked
 * from the owner. Return, Escape and focus loss end the entry through activate(false), which
 * starts a timer. The timer, a click on the link or the pointer leaving then leads to fadeOut,
 * which tells the owner "cleanup" and drops it.
 */
#include "ui/widgets/save_by_name_component.h"
#include "ui/text/system_font.h"

#include "app/ui/theme_colour.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

namespace {

constexpr int k_fade_ms = 400;

juce::Colour theme(const char *name)
{
    // Transparent black is the answer if the lookup leaves the colour untouched.
    juce::Colour c(0x00000000);
    jcolor_getjucecolor(gensym(name), c);
    return c;
}

juce::String owner_string(t_object *owner, const char *message)
{
    // A missing owner and a null answer both end as an empty string.
    const auto *text = owner ? static_cast<const char *>(object_method(owner, gensym(message))) : nullptr;
    return text ? juce::String::fromUTF8(text) : juce::String();
}

}

SaveByNameComponent::SaveByNameComponent(PatcherFrameComponent &frame) : frame(frame)
{
    nameField = std::make_unique<ClearableTextEditor>(false);
    nameField->setHasMagnifyingGlass(false);
    nameField->setHasClearButton(true);
    addAndMakeVisible(*nameField);
    nameField->getEditor().addListener(this);
    link = std::make_unique<juce::HyperlinkButton>(String_tr("View in Browser"), juce::URL());
    link->setFont(juce::Font(zov_ui::system_font_face(), 14.0f, juce::Font::bold), false,
                  juce::Justification::centredLeft);
    link->setColour(juce::HyperlinkButton::textColourId, theme("favicolor"));
    link->changeWidthToFitText();
    link->addListener(this);
    addChildComponent(*link);
    // Listening to itself with nested children included lets hovering cover the name field and the
    // link too.
    addMouseListener(this, true);
}

SaveByNameComponent::~SaveByNameComponent()
{
    stopTimer();
    frame.removeComponentListener(this);
    // fadeOut clears owner after its own "cleanup", so this one is sent only if the strip goes
    // without having faded.
    if (owner)
        object_method(owner, gensym("cleanup"));
    removeMouseListener(this);
    link.reset();
    nameField.reset();
}

void SaveByNameComponent::setOwner(t_object *o)
{
    owner = o;
    // The count stays 1 without an owner, which keeps the link hidden later.
    long n = 1;
    if (owner)
        object_method(owner, gensym("getcount"), &n);
    count = n;
}

void SaveByNameComponent::layout()
{
    t_symbol *cmd = nullptr;
    if (owner)
        object_method(owner, gensym("getcmd"), &cmd);
    // Without an owner, a command or a toolbar item the bounds stay as they were.
    juce::Component *item = cmd ? frame.getToolbarItemForCommand(cmd) : nullptr;
    if (!item)
        return;
    const auto button = item->getScreenBounds();
    // The point joins the item's right edge with the frame's bottom less one item height, both on
    // the screen, and is then converted to the frame's coordinates.
    const auto inFrame = frame.getLocalPoint(
        nullptr, juce::Point<int>(button.getRight(), frame.getScreenY() + frame.getHeight() - button.getHeight()));
    int x = inFrame.x;
    // Keeps the right end inside: in a frame 800 wide, an item ending at 600 would reach 910, so x
    // becomes 490.
    if (x + width > frame.getWidth())
        x = frame.getWidth() - width;
    setBounds(x, inFrame.y, width, button.getHeight());
}

void SaveByNameComponent::resized()
{
    textX = 18;
    // At the usual width of 310, t is 103 and the field gets 189, ending 18 before the right edge.
    const int w = getWidth(), h = getHeight(), t = w / 3;
    // Hidden children are not placed, so activate calls resized() again after switching them.
    if (nameField->isVisible())
        nameField->setBounds(t, 6, w - t - 18, h - 12);
    if (link->isVisible())
        link->setBounds(t + 50, 6, w - t - 18, h - 12);
}

juce::String SaveByNameComponent::getPhaseText() const
{
    if (!resultPhase)
        return owner_string(owner, "savebynamedescriptionstring");
    if (cancelled)
        return String_tr("Save cancelled");
    return owner_string(owner, "savebynamesuccessstring");
}

void SaveByNameComponent::paint(juce::Graphics &g)
{
    g.fillAll(theme("toolbar_overlay_background"));
    g.setColour(theme("zovwindow_posttext"));
    g.setFont(juce::Font(zov_ui::system_font_face(), 14.0f, juce::Font::plain));
    g.drawText(getPhaseText(), textX, 0, 100, getHeight(), juce::Justification::centredLeft, true);
}

void SaveByNameComponent::activate(bool show)
{
    // A timer still running from an earlier outcome would otherwise fade the strip during the new
    // entry.
    stopTimer();
    if (show) {
        setAlpha(1.0f);
        frame.addAndMakeVisible(this);
        nameField->setBackgroundColour(theme("toolbar_searchbar_background"));
        nameField->setTextColour(theme("toolbar_searchbar_text"));
        nameField->setHighlightBackgroundColour(theme("toolbar_searchbar_hilite"));
        char *text = nullptr;
        if (owner)
            object_method(owner, gensym("gettext"), &text);
        getNameField().setText(juce::String::fromUTF8(text ? text : ""), juce::dontSendNotification);
        // Set quietly: the clear button follows the new text here.
        nameField->setHasClearButton(true);
        layout();
        nameField->setVisible(true);
        link->setVisible(false);
        resized();
        getNameField().selectAll();
        if (getNameField().isShowing())
            getNameField().grabKeyboardFocus();
        // hovering is left alone, since it follows the pointer and not the phase.
        resultPhase = committed = cancelled = expired = false;
        frame.addComponentListener(this);
        repaint();
        return;
    }
    frame.removeComponentListener(this);
    // Hiding a focused field can bring a focus loss into left(), so the handlers here set
    // committed or cancelled before they call activate(false).
    nameField->setVisible(false);
    // A cancelled entry shows its outcome for one second, any other for three.
    startTimer(cancelled ? 1000 : 3000);
    resultPhase = true;
    if (count > 1 && !cancelled) {
        link->setVisible(true);
        resized();
    }
    repaint();
    if (owner)
        object_method(owner, gensym("disappeartime"),
                      reinterpret_cast<void *>(static_cast<t_ptr_int>(juce::Time::currentTimeMillis())));
}

void SaveByNameComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    if (owner)
        object_method(owner, gensym("savebynamereturnkey"), getNameField().getText().toRawUTF8());
    // Set before activate, so the focus loss that follows is not taken for a cancel.
    committed = true;
    activate(false);
}

void SaveByNameComponent::textEditorEscapeKeyPressed(juce::TextEditor &)
{
    left();
}

void SaveByNameComponent::textEditorFocusLost(juce::TextEditor &)
{
    left();
}

// Escape or focus loss: after Return the save stands.
void SaveByNameComponent::left()
{
    // The owner hears of this even after Return; only the change of phase below is skipped then.
    if (owner)
        object_method(owner, gensym("savebynamefocuslost"), getNameField().getText().toRawUTF8());
    if (committed || cancelled)
        return;
    cancelled = true;
    activate(false);
}

void SaveByNameComponent::fadeOut()
{
    stopTimer();
    juce::Desktop::getInstance().getAnimator().fadeOut(this, k_fade_ms);
    if (t_object *o = owner) {
        // Cleared before the call, so this owner gets no second "cleanup" from a nested call or
        // from the destructor.
        owner = nullptr;
        object_method(o, gensym("cleanup"));
    }
}

void SaveByNameComponent::timerCallback()
{
    // JUCE timers repeat until stopped, and this one is meant to fire once.
    stopTimer();
    if (hovering) {
        // The fade waits while the pointer is over the strip; mouseExit makes up for it.
        expired = true;
        return;
    }
    fadeOut();
}

void SaveByNameComponent::mouseEnter(const juce::MouseEvent &)
{
    hovering = true;
}

void SaveByNameComponent::mouseExit(const juce::MouseEvent &e)
{
    // Moving onto a child is no leaving.
    if (getLocalBounds().contains(e.getEventRelativeTo(this).getPosition()))
        return;
    hovering = false;
    if (expired)
        fadeOut();
}

void SaveByNameComponent::buttonClicked(juce::Button *)
{
    // Must come before fadeOut, which drops the owner.
    if (owner)
        object_method(owner, gensym("editclicked"));
    fadeOut();
}

void SaveByNameComponent::componentMovedOrResized(juce::Component &, bool, bool)
{
    layout();
}
