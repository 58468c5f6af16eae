/*
 * Builds and lays out a search bar whose edits, keys and clicks become named messages to a master
 * object. Plain events pass through tellMaster, while a press on a result label calls the master's
 * method with a screen position. The master answers through the setters, which update text or
 * enablement without sending a message back. Without a master, actions are dropped. Layout happens
 * in resized, which also runs whenever a result text changes, because the labels are as wide as
 * their text.
 */
#include "ui/window/find_component.h"

#include "app/ui/theme_colour.h"
#include "app/ui/zov_look_and_feel.h"
#include "core/object/messages/dispatch.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

namespace {

juce::Colour themed(const char *name)
{
    juce::Colour c(0x00000000);
    jcolor_getjucecolor(gensym(name), c);
    return c;
}

juce::Font system_font(int style)
{
    t_symbol *name = systemfontsym();
    // Without a system font symbol the typeface name is empty; the size stays 14 either way.
    return juce::Font(name ? juce::String(juce::CharPointer_UTF8(name->s_name)) : juce::String(), 14.0f, style);
}

}

FindComponentLabel::FindComponentLabel(const juce::String &name, const juce::String &text, FindComponent &bar)
    : juce::Label(name, text), bar(bar)
{
    setFont(system_font(juce::Font::plain));
    setColour(juce::Label::textColourId, themed("zovwindow_posttext"));
}

void FindComponentLabel::changeWidthToFitText(int height)
{
    // The height goes in first because the width depends on it: text 40 pixels wide at height 20
    // gives 40 + 20 + 6 = 66.
    if (height >= 0)
        setSize(std::max(1, getWidth()), height);
    setSize(getFont().getStringWidth(getText()) + getHeight() + 6, getHeight());
}

void FindComponentLabel::mouseDown(const juce::MouseEvent &)
{
    bar.findComponentLabelClicked(this);
}

FindComponent::FindComponent(bool selectAllVisible)
{
    searchField = std::make_unique<ClearableTextEditor>(false);
    const juce::Colour text = themed("toolbar_searchbar_text");
    searchField->setBackgroundColour(themed("toolbar_searchbar_background"));
    searchField->setTextColour(text);
    searchField->setMagnifyingGlassColour(text);
    searchField->setHighlightBackgroundColour(themed("toolbar_searchbar_hilite"));
    searchField->setEmptyTextColour(themed("toolbar_searchbar_emptytext"));
    searchField->setHasClearButton(true);
    searchField->setHasMagnifyingGlass(false);
    juce::TextEditor &editor = searchField->getEditor();
    // Fully transparent, so that the background set on the surrounding field shows through the
    // editor.
    editor.setColour(juce::TextEditor::backgroundColourId, text.withAlpha(0.0f));
    editor.setColour(juce::TextEditor::highlightedTextColourId, text);
    editor.setColour(juce::CaretComponent::caretColourId, text);
    editor.addListener(this);
    editor.setIndents(5, 1);
    searchField->addClearableTextEditorListener(this);

    auto button = [&](const char *label) {
        auto b = std::make_unique<UnderlinedButton>(String_tr(label));
        b->setColour(juce::HyperlinkButton::textColourId, text);
        b->addListener(this);
        return b;
    };
    selectAllButton = button("Select All");
    prevButton = button("Prev");
    nextButton = button("Next");

    doneButton = std::make_unique<CloseButton>(String_tr("Done"), nullptr);
    doneButton->addListener(this);

    result1 = std::make_unique<FindComponentLabel>(String_tr("TopResults"), juce::String(), *this);
    result2 = std::make_unique<FindComponentLabel>(String_tr("SubpatcherResults"), juce::String(), *this);
    // Adds the underline to the flags the label's font already has.
    result2->setFont(result2->getFont().withStyle(result2->getFont().getStyleFlags() | juce::Font::underlined));

    addAndMakeVisible(*result1);
    addAndMakeVisible(*result2);
    addAndMakeVisible(*searchField);
    // The button exists even when not shown, since the layout and the enablement both use it
    // unconditionally.
    if (selectAllVisible)
        addAndMakeVisible(*selectAllButton);
    selectAllShown = selectAllVisible;
    addAndMakeVisible(*prevButton);
    addAndMakeVisible(*nextButton);
    addAndMakeVisible(*doneButton);
    // Nothing to step through until the master reports matches.
    setFindEnablement(false);
    // Comes last: the size change runs resized, which touches all the buttons and labels made
    // above.
    setSize(getWidth(), barHeight);
}

FindComponent::~FindComponent()
{
    // The editor is a member and is destroyed only after this body, so it must stop pointing at
    // the bar first.
    searchField->getEditor().removeListener(this);
}

void FindComponent::setSelectAllVisible(bool visible)
{
    if (visible == selectAllShown)
        return;
    // No new layout is needed, because resized places the button and counts its width whether or
    // not it is shown.
    selectAllShown = visible;
    if (visible)
        addAndMakeVisible(*selectAllButton);
    else
        removeChildComponent(selectAllButton.get());
}

void FindComponent::activateFind(bool activate)
{
    if (!activate)
        return;
    juce::TextEditor &editor = searchField->getEditor();
    // The text is selected even while the bar is hidden, but the toolkit expects a component to be
    // on screen before it takes the focus.
    editor.selectAll();
    if (editor.isShowing())
        editor.grabKeyboardFocus();
}

juce::String FindComponent::getFindText() const
{
    return searchField->getEditor().getText();
}

void FindComponent::setFindText(const juce::String &text)
{
    // The false suppresses the change notice, so text set by the master does not come back to it
    // as "findtextchanged".
    searchField->getEditor().setText(text, false);
}

void FindComponent::setFindResult1Text(const juce::String &text)
{
    result1->setText(text, juce::dontSendNotification);
    resized();
}

void FindComponent::setFindResult2Text(const juce::String &text)
{
    result2->setText(text, juce::dontSendNotification);
    resized();
}

void FindComponent::setFindEnablement(bool enabled)
{
    for (UnderlinedButton *b : {selectAllButton.get(), nextButton.get(), prevButton.get()})
        b->setEnabled(enabled);
}

void FindComponent::tellMaster(const char *message) const
{
    if (master)
        object_method(master, gensym(message));
}

// The master opens its menu just below the label, so it is handed the
// label's screen position rather than sent a plain message.
void FindComponent::findComponentLabelClicked(FindComponentLabel *label)
{
    // Labels other than the bar's own two are ignored.
    if (!master || (label != result1.get() && label != result2.get()))
        return;
    const char *name = label == result1.get() ? "findresults1clicked" : "findresults2clicked";
    using located = void (*)(t_object *, double, double);
    // The method is looked up and called with its exact signature so that the coordinates travel
    // as doubles. A master without the method ignores the press. A label at screen y 100 and 20
    // high passes 120, its lower edge.
    if (method m = zgetfn(master, gensym(name))) {
        const juce::Rectangle<int> r = label->getScreenBounds();
        fn_cast<located>(m)(master, r.getX(), r.getBottom());
    }
}

void FindComponent::paint(juce::Graphics &g)
{
    // The background comes from this look and feel alone; under another one nothing is drawn here.
    auto *laf = dynamic_cast<ZovLookAndFeel *>(&getLookAndFeel());
    if (!laf)
        return;
    auto *window = findParentComponentOfClass<juce::TopLevelWindow>();
    const bool active = window && window->isActiveWindow();
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(getLocalBounds());
    laf->paintBarBackground(g, getWidth(), getHeight(), active, false);
}

void FindComponent::resized()
{
    // Widths are settled first, then positions, since each position depends on the widths to its
    // left or right.
    const int W = getWidth(), H = getHeight();
    for (UnderlinedButton *b : {selectAllButton.get(), nextButton.get(), prevButton.get()}) {
        b->setFont(system_font(juce::Font::bold), false, juce::Justification::centredLeft);
        b->setSize(b->getWidth(), H - 6);
        b->changeWidthToFitText();
    }
    doneButton->setSize(13, 13);
    // The select-all width counts while it is hidden, so the field keeps its width.
    const int R = W - (selectAllButton->getWidth() + nextButton->getWidth() + prevButton->getWidth() + 13);
    // R is what remains beside the buttons. At 700 the field gets 660 / 3 = 220; at 792 it gets
    // 250, so it meets the upper limit without a jump. From 340 downwards it stays at 100.
    const int fieldWidth = R > 792 ? 250 : std::max(100, (R - 40) / 3);
    result1->changeWidthToFitText(H - 6);
    result2->changeWidthToFitText(H - 6);

    doneButton->setTopLeftPosition(W - 5 - 13, H / 2 - 13 / 2);
    searchField->setBounds(5, 3, fieldWidth, H - 6);
    const int sa = selectAllButton->getWidth(), pw = prevButton->getWidth();
    selectAllButton->setTopLeftPosition(fieldWidth + 10, 3);
    // Each button starts 5 pixels after the one before. With a field of 250, a select-all of 80
    // and a prev of 40, they start at 260, 345 and 390.
    prevButton->setTopLeftPosition(fieldWidth + sa + 15, 3);
    nextButton->setTopLeftPosition(fieldWidth + sa + pw + 20, 3);
    result2->setTopLeftPosition(W - 5 - result2->getWidth(), 2);
    // Placed against the second label's left edge, so that one has to be positioned first.
    result1->setTopLeftPosition(result2->getX() - result1->getWidth(), 2);
}

void FindComponent::textEditorTextChanged(juce::TextEditor &)
{
    tellMaster("findtextchanged");
}

void FindComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    tellMaster("findreturnkeypressed");
}

void FindComponent::textEditorEscapeKeyPressed(juce::TextEditor &)
{
    // Escape sends the same message as the done button, so the master cannot tell the two apart.
    tellMaster("finddoneclicked");
}

void FindComponent::buttonClicked(juce::Button *button)
{
    // Buttons are told apart by address, so a translated label has no effect on the message sent.
    if (button == doneButton.get())
        tellMaster("finddoneclicked");
    else if (button == selectAllButton.get())
        tellMaster("findselectallclicked");
    else if (button == nextButton.get())
        tellMaster("findnextclicked");
    else if (button == prevButton.get())
        tellMaster("findprevclicked");
}
