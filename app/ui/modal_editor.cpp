/*
 * Asks for a text in a modal window and hands back the edited result. modal_editor_window_run
 * builds the window on the stack and blocks in its modal loop; the window creates the component
 * that holds the editor and buttons. A button, or a key that triggers one, ends the loop with 1 or
 * 0, and only then is the editor read. Meanwhile the window watches its opener and moves along
 * with it.
 */
#include "app/ui/modal_editor.h"

#include "app/ui/theme_colour.h"
#include "app/ui/zov_look_and_feel.h"

namespace {

// Distance right of and below the opener's top-left corner, used at opening and each time the
// opener moves.
constexpr int kOffset = 25;

}

// Runs while the window is still being constructed, so it only keeps the window's address and
// calls nothing on it.
ModalEditorComponent::ModalEditorComponent(ModalEditorWindow &w, const juce::String &text, const juce::String &prompt,
                                           bool returnConfirms)
    : window(&w)
{
    editor = std::make_unique<juce::TextEditor>();
    editor->setMultiLine(true, true);
    editor->setFont(zov_system_font(14.0f));
    editor->setColour(juce::TextEditor::backgroundColourId, theme_colour("jed_background"));
    const juce::Colour text_colour = theme_colour("jed_defaulttext");
    // Selected text keeps the normal colour, so a selection shows by its background alone.
    editor->setColour(juce::TextEditor::textColourId, text_colour);
    editor->setColour(juce::TextEditor::highlightedTextColourId, text_colour);
    editor->setColour(juce::TextEditor::highlightColourId, theme_colour("jed_hilite"));
    // Every caret of this look-and-feel takes it.
    getLookAndFeel().setColour(juce::CaretComponent::caretColourId, text_colour);
    editor->setText(text, true);
    // With returnConfirms set, Return inserts no line break and reaches textEditorReturnKeyPressed
    // instead. Without it, that callback is not made.
    editor->setReturnKeyStartsNewLine(!returnConfirms);
    editor->setIndents(1, 1);
    editor->setBorder(juce::BorderSize<int>(1));
    editor->setScrollbarsShown(true);
    editor->addListener(this);
    addAndMakeVisible(*editor);

    okButton = std::make_unique<juce::TextButton>(String_tr("OK"));
    // buttonClicked tells the buttons apart by this name, so both places must use the same
    // translated string.
    okButton->setName(String_tr("OK"));
    cancelButton = std::make_unique<juce::TextButton>(String_tr("Cancel"));
    cancelButton->setName(String_tr("Cancel"));
    for (juce::TextButton *b : {okButton.get(), cancelButton.get()}) {
        b->addListener(this);
        addAndMakeVisible(*b);
    }

    promptLabel = std::make_unique<juce::Label>("prompt", prompt);
    promptLabel->setColour(juce::Label::textColourId, theme_colour("toolbar_enabled_off"));
    addAndMakeVisible(*promptLabel);
}

void ModalEditorComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    // In an area of 418 by 260 the editor covers x 21 to 396 and y 44 to 213. OK starts at 344 and
    // Cancel at 285, each 51 wide, which leaves a gap of 8 between them.
    editor->setBounds(21, 44, W - 43, H - 91);
    okButton->setBounds(W - 74, H - 36, 51, 18);
    cancelButton->setBounds(W - 133, H - 36, 51, 18);
    promptLabel->setBounds(21, 17, promptLabel->getFont().getStringWidth(promptLabel->getText()) + 7, 18);
}

void ModalEditorComponent::paint(juce::Graphics &g)
{
    g.fillAll(theme_colour("projectwindow_background"));
}

// The window moves by its background.
void ModalEditorComponent::mouseDown(const juce::MouseEvent &)
{
    // Drag offsets count from the press, so the position at the press is their base. Starting at
    // 100, offsets 5 and then 8 give 105 and 108; adding to the current position would give 113.
    dragStartX = window->getX();
    dragStartY = window->getY();
}

void ModalEditorComponent::mouseDrag(const juce::MouseEvent &e)
{
    const juce::Point<int> offset = e.getOffsetFromDragStart();
    window->setTopLeftPosition(dragStartX + offset.x, dragStartY + offset.y);
}

void ModalEditorComponent::buttonClicked(juce::Button *button)
{
    if (button->getName() == String_tr("OK"))
        window->exitModalState(1);
    else if (button->getName() == String_tr("Cancel"))
        window->exitModalState(0);
}

void ModalEditorComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    // Goes through the button, so the keyboard and the mouse end the loop by the same path. The
    // click is posted, not run inside this callback.
    okButton->triggerClick();
}

void ModalEditorComponent::textEditorEscapeKeyPressed(juce::TextEditor &)
{
    cancelButton->triggerClick();
}

ModalEditorWindow::ModalEditorWindow(juce::Component *opener, const juce::String &text, const juce::String &prompt,
                                     bool returnConfirms)
    : juce::ResizableWindow("", juce::Colours::white, true), juce::ComponentMovementWatcher(opener), owner(opener)
{
    content = new ModalEditorComponent(*this, text, prompt, returnConfirms);
    // The window takes ownership and deletes the content. False stops it from sizing itself to the
    // content, as setBounds below decides the size.
    setContentOwned(content, false);
    setWantsKeyboardFocus(false);
    setResizable(true, true);

    const juce::Point<int> p = opener ? opener->getScreenPosition() : juce::Point<int>();
    const auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(p);
    const juce::Rectangle<int> area = display ? display->userArea : juce::Rectangle<int>();
    int x = p.x + kOffset, y = p.y + kOffset;
    // Pulls the window back from the right and bottom edges. With the area ending at 1920 and the
    // opener at 1600, 1625 + 418 is too far, so x becomes 1502.
    if (x + windowWidth > area.getRight())
        x = area.getRight() - windowWidth;
    if (y + windowHeight > area.getBottom())
        y = area.getBottom() - windowHeight;
    setBounds(x, y, windowWidth, windowHeight);
}

void ModalEditorWindow::getEditorText(juce::String &text) const
{
    text = content->editor->getText();
}

void ModalEditorWindow::componentMovedOrResized(bool moved, bool)
{
    // A mere resize of the opener changes nothing. A move puts the window back at the fixed
    // offset, dropping any position the user dragged it to.
    if (!moved || !owner)
        return;
    setTopLeftPosition(owner->getScreenPosition() + juce::Point<int>(kOffset, kOffset));
    toFront(true);
}

void ModalEditorWindow::paint(juce::Graphics &g)
{
    g.fillAll(theme_colour("projectwindow_background"));
}

long modal_editor_window_run(juce::Component *boxcomponent, const std::string &text, const std::string &title,
                             long flag, std::string &edited)
{
    ModalEditorWindow window(boxcomponent, juce::String::fromUTF8(text.c_str()), juce::String::fromUTF8(title.c_str()),
                             (flag & 1) != 0);
    // Closing a patcher window passes this one by its identifier.
    window.setComponentID("ModalEditorWindow");
    window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window.setVisible(true);
    // Blocks while messages go on being dispatched. The text must be fetched before this function
    // returns, since the window and its editor end with it.
    const int result = window.runModalLoop();
    // On Cancel, `edited` keeps whatever the caller had in it.
    if (result == 0)
        return 0;
    juce::String now;
    window.getEditorText(now);
    edited = now.toStdString();
    return 1;
}
