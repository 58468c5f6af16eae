/*
 * Puts a transparent juce::TextEditor on a rounded background that the component paints itself,
 * with room at the sides for a magnifying glass and a clear button. The component listens to its
 * inner editor, and each change of the text decides whether the button is shown. A press and
 * release on the button empties the editor with a change notice, so the button disappears by the
 * same path as when the user deletes the text. The side strips are worked out in resized(), so the
 * glass and the button should be switched on before the component gets its size.
 */
#include "ui/widgets/clearable_text_editor.h"

#include "app/ui/theme_colour.h"
#include "app/ui/unfocused_text_editor.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <algorithm>
#include <cmath>

namespace {

// Width kept free at a side for the glass or the button.
constexpr int k_strip = 18;

}

ClearableTextEditor::ClearableTextEditor(bool unfocused)
{
    // A password character of zero means that the text is shown as typed.
    if (unfocused)
        editor = std::make_unique<UnfocusedTextEditor>(juce::String(), juce::juce_wchar(0));
    else
        editor = std::make_unique<juce::TextEditor>(juce::String(), juce::juce_wchar(0));
    focusColour = juce::Colours::transparentBlack;
    jcolor_getjucecolor(gensym("standardappletexthilite"), focusColour);
    // Lets the rounded background from paint() show through behind the text.
    editor->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor->setColour(juce::TextEditor::highlightColourId, focusColour);
    editor->addListener(this);
    editor->setPopupMenuEnabled(false);
    editor->setIndents(5, 3);
    t_symbol *font = systemfontsym();
    editor->setFont(juce::Font(font ? juce::String(juce::CharPointer_UTF8(font->s_name)) : juce::String(), 14.0f,
                               juce::Font::plain));
    addAndMakeVisible(*editor);
}

ClearableTextEditor::~ClearableTextEditor()
{
    // The editor is destroyed after this body, as a member, so it must not keep a pointer to this
    // listener.
    editor->removeListener(this);
}

void ClearableTextEditor::setTextColour(juce::Colour colour)
{
    editor->setColour(juce::TextEditor::textColourId, colour);
    editor->setColour(juce::TextEditor::highlightedTextColourId, colour);
    editor->setColour(juce::CaretComponent::caretColourId, colour);
    editor->setColour(juce::TextEditor::backgroundColourId, colour.withAlpha(0.0f));
}

// The editor takes the placeholder's text and colour together, so both are kept here and the two
// setters may be called in either order.
void ClearableTextEditor::setEmptyTextColour(juce::Colour colour)
{
    emptyTextColour = colour;
    editor->setTextToShowWhenEmpty(emptyText, emptyTextColour);
}

void ClearableTextEditor::setEmptyText(const juce::String &text)
{
    emptyText = text;
    editor->setTextToShowWhenEmpty(emptyText, emptyTextColour);
}

void ClearableTextEditor::setHighlightBackgroundColour(juce::Colour colour)
{
    focusColour = colour;
    editor->setColour(juce::TextEditor::highlightColourId, colour);
}

void ClearableTextEditor::setHasClearButton(bool on)
{
    hasClearButton = on;
    // Worked out here because textEditorTextChanged ignores changes while the button is off, which
    // may have left the state stale.
    clearButtonShown = on && editor->getTotalNumChars() > 0;
    repaint();
}

// Matches the disc drawn in paint(): at 200 by 24 it is the 12 by 12 square at 182, 6.
juce::Rectangle<int> ClearableTextEditor::getClearArea() const
{
    const int w = getWidth(), h = getHeight();
    return {w - 18, h / 2 - 6, 12, 12};
}

// The glass gets its strip first, and the editor's width cannot go below zero: at a width of 30
// the glass takes 18, the button 12 and the editor 0.
void ClearableTextEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    const int glass = hasMagnifyingGlass ? std::min(w, k_strip) : 0;
    const int clear = hasClearButton ? std::min(w - glass, k_strip) : 0;
    editor->setBounds(glass, 0, w - glass - clear, h);
}

void ClearableTextEditor::mouseDown(const juce::MouseEvent &e)
{
    clearButtonDown = getClearArea().contains(e.getPosition());
    if (clearButtonDown)
        repaint();
}

void ClearableTextEditor::mouseUp(const juce::MouseEvent &e)
{
    // A release outside the area cancels the click. The true argument sends the change notice,
    // through which this component and other listeners learn that the field is empty.
    if (clearButtonDown && getClearArea().contains(e.getPosition()))
        editor->setText({}, true);
    // repaint() only marks the area, so the later paint already sees the button as released.
    if (clearButtonDown)
        repaint();
    clearButtonDown = false;
}

void ClearableTextEditor::paint(juce::Graphics &g)
{
    const int w = getWidth(), h = getHeight();
    const juce::Rectangle<float> r(2.0f, 2.0f, float(w - 4), float(h - 4));
    // Two fifths of the shorter side, rounded: 10 for a height of 24.
    const float corner = float(std::min(std::lround(0.4 * h), std::lround(0.4 * w)));
    g.setColour(backgroundColour);
    g.fillRoundedRectangle(r, corner);
    if (editor->hasKeyboardFocus(false)) {
        g.setColour(focusColour);
        g.drawRoundedRectangle(r, corner, 2.5f);
    }
    if (hasMagnifyingGlass) {
        const int y0 = h / 2 - 6;
        g.setColour(magnifyingGlassColour);
        g.drawEllipse(7.0f, float(y0 + 1), 8.0f, 8.0f, 2.0f);
        g.drawLine(14.0f, float(y0 + 8), 18.0f, float(y0 + 12), 2.0f);
    }
    if (hasClearButton && clearButtonShown) {
        g.setColour(clearButtonDown ? magnifyingGlassColour.darker(0.4f) : magnifyingGlassColour);
        g.fillEllipse(float(w - 18), float(h / 2 - 6), 12.0f, 12.0f);
        const float cx = float(w - 12), cy = float(h / 2);
        // Drawn in the background colour, the cross looks cut out of the disc.
        g.setColour(backgroundColour);
        g.drawLine(cx - 3, cy - 3, cx + 3, cy + 3, 1.0f);
        g.drawLine(cx - 3, cy + 3, cx + 3, cy - 3, 1.0f);
    }
}

void ClearableTextEditor::textEditorTextChanged(juce::TextEditor &)
{
    if (!hasClearButton)
        return;
    const bool shown = editor->getTotalNumChars() > 0;
    // Repaints when the text turns empty or stops being empty, not at every keystroke.
    if (shown != clearButtonShown) {
        clearButtonShown = shown;
        repaint();
    }
}
