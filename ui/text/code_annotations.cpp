/*
 * Lays a mark over each annotated line of a code editor and draws it. The component owns the
 * editor and the annotations, and each annotation listens to that same editor, so a scroll or font
 * change that the editor reports when it paints leads back to updateComponents, which moves, shows
 * or hides the button and the band. A click on the button flips its expanded flag, which the band
 * reads when it paints. Marks described by a dictionary take the same path through addAnnotation.
 */
#include "ui/text/code_annotations.h"

#include "ui/text/theme_colour.h"
#include "zov/dictionary.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>

namespace {

// Each tab becomes the spaces up to the next tab stop.
juce::String convertTabs(juce::String text, int tabSize)
{
    // Tabs go from left to right, so i is already a column of the expanded text. With tabSize 4,
    // "a\tb" has its tab at 1 and gets 3 spaces, putting b at column 4; a tab at column 4 would
    // get all 4. tabSize must be above zero, as it is a divisor.
    for (int i = text.indexOfChar('\t'); i >= 0; i = text.indexOfChar('\t')) {
        const int spaces = tabSize - (i % tabSize);
        text = text.substring(0, i) + juce::String::repeatedString(" ", spaces) + text.substring(i + 1);
    }
    return text;
}

}

// ---- the annotation component

JedCodeAnnotationComponent::JedCodeAnnotationComponent(juce::CodeDocument &document, juce::CodeTokeniser *tokeniser)
    : editor(document, tokeniser)
{
    addAndMakeVisible(editor);
    editor.addJedListener(this);
}

JedCodeAnnotationComponent::~JedCodeAnnotationComponent()
{
    // Each annotation's destructor unregisters from the editor, so the list is emptied while the
    // editor still exists.
    clearAnnotations();
    editor.removeJedListener(this);
}

JedCodeAnnotation *JedCodeAnnotationComponent::addAnnotation(JedCodeAnnotation::AnnotationType kind,
                                                             const juce::String &message, int line, int column)
{
    // The array owns the annotation; the returned pointer holds until clearAnnotations or the end
    // of this component.
    auto *a = annotations.add(new JedCodeAnnotation(*this, kind, message, line, column));
    // Both parts are added hidden and in front of the editor; updateComponents decides whether
    // they show.
    addChildComponent(a->button);
    addChildComponent(a->lineView);
    a->updateComponents();
    return a;
}

void JedCodeAnnotationComponent::clearAnnotations()
{
    while (!annotations.isEmpty())
        annotations.remove(annotations.size() - 1);
}

void JedCodeAnnotationComponent::resized()
{
    editor.setBounds(getLocalBounds());
    // The marks take their places from the editor's bounds, so these must be set first.
    for (JedCodeAnnotation *a : annotations)
        a->updateComponents();
}

void JedCodeAnnotationComponent::codeEditorFontChanged()
{
    resized();
    repaint();
}

// ---- one annotation

JedCodeAnnotation::JedCodeAnnotation(JedCodeAnnotationComponent &owner, AnnotationType kind,
                                     const juce::String &message, int line, int column)
    : annotationComponent(owner), kind(kind), message(message), line(line), column(column)
{
    owner.getEditor().addJedListener(this);
}

JedCodeAnnotation::~JedCodeAnnotation()
{
    annotationComponent.getEditor().removeJedListener(this);
}

void JedCodeAnnotation::setDescription(const juce::String &text)
{
    description = text;
    hasDescription = 1;
    updateComponents();
}

void JedCodeAnnotation::updateComponents()
{
    JedCodeEditorComponent &editor = annotationComponent.getEditor();
    const int first = editor.getFirstLineOnScreen();
    const int last = std::min(first + editor.getNumLinesOnScreen() + 1, editor.getDocument().getNumLines());
    if (!(first < line && line <= last)) {
        button.setVisible(false);
        lineView.setVisible(false);
        return;
    }
    // Character bounds are relative to the editor; adding its position turns them into this
    // component's coordinates.
    const juce::Rectangle<int> c =
        editor.getCharacterBounds(juce::CodeDocument::Position(editor.getDocument(), line - 1, 0)) +
        editor.getPosition();
    lineView.setBounds(c.getX(), c.getY(), editor.getRight() - c.getX(), c.getHeight());
    button.setBounds(4, c.getY(), editor.getLineHeight(), c.getHeight());
    button.setVisible(true);
    lineView.setVisible(true);
    // The bounds may be the same as before while the text has changed, as after setDescription, so
    // both are repainted explicitly.
    button.repaint();
    lineView.repaint();
}

// ---- drawing

void JedCodeAnnotationButtonComponent::paint(juce::Graphics &g)
{
    const juce::Font &font = annotation.annotationComponent.getEditor().getFont();
    g.setFont(font);
    g.setColour(jed_theme_colour("zovwindow_errorbackground"));
    g.fillEllipse(getLocalBounds().toFloat().reduced(1.0f));
    g.setColour(jed_theme_colour("zovwindow_errortext"));
    const int x = juce::roundToInt(getWidth() / 2.0 - font.getStringWidthFloat("!") / 2.0);
    g.drawSingleLineText("!", x, static_cast<int>(font.getAscent()) + 1);
}

void JedCodeAnnotationButtonComponent::mouseUp(const juce::MouseEvent &e)
{
    // A press that is released outside the button changes nothing.
    if (e.eventComponent != this || !getLocalBounds().contains(e.getPosition()))
        return;
    expanded = !expanded;
    annotation.lineView.repaint();
}

void JedCodeAnnotationLineComponent::paint(juce::Graphics &g)
{
    if (!annotation.button.expanded)
        return;
    JedCodeEditorComponent &editor = annotation.annotationComponent.getEditor();
    const juce::String text = annotation.hasDescription ? annotation.description : annotation.message;
    const juce::String code =
        editor.getDocument().getLine(annotation.line - 1).trimCharactersAtEnd("\r\n");
    // The text starts two columns and 4 pixels after the code, measured with its tabs expanded.
    // For a tab and "x = 1;" at tab size 4 that is 10 columns; at a character width of 8, x is 8 *
    // 12 + 4 = 100.
    const int expanded = convertTabs(code, editor.getTabSize()).length();
    const int x = juce::roundToInt(editor.getCharWidth() * (expanded + 2)) + 4;
    const int w = getWidth() - x;
    if (annotation.hasDescription || w > 0) {
        g.setColour(jed_theme_colour("zovwindow_posttext"));
        g.setFont(editor.getFont());
        g.drawFittedText(text, x, 0, w, getHeight(), juce::Justification::right, 1, 0.85f);
    }
    const float h = static_cast<float>(getHeight());
    // The shading is painted over the text, which shows through because the colours are
    // translucent. The cast picks the overload that takes alpha from 0 to 255 instead of the one
    // from 0 to 1.
    juce::ColourGradient shade(juce::Colours::white.withAlpha(static_cast<juce::uint8>(204)), 0.0f, 0.0f,
                               juce::Colour::fromRGBA(46, 46, 46, 25), 0.0f, h, false);
    shade.addColour(0.48, juce::Colour::fromRGBA(193, 193, 193, 38));
    shade.addColour(0.52, juce::Colour::fromRGBA(46, 46, 46, 25));
    g.setGradientFill(shade);
    g.fillRect(getLocalBounds());
    g.setColour(juce::Colour(229, 229, 229));
    g.drawHorizontalLine(0, 0.0f, static_cast<float>(getWidth()));
    g.setColour(juce::Colour(209, 209, 209));
    g.drawHorizontalLine(getHeight() - 1, 0.0f, static_cast<float>(getWidth()));
}

// ---- from a dictionary

JedCodeAnnotation *annotation_component_add_annotation_to_editor(JedCodeAnnotationComponent *component,
                                                                 t_dictionary *d)
{
    if (!component)
        return nullptr;
    t_symbol *type = gensym("");
    t_atom_long line = 1, col = -1;
    const char *msg = nullptr, *description = nullptr;
    if (d) {
        dictionary_getsym(d, gensym("type"), &type);
        dictionary_getlong(d, gensym("line"), &line);
        dictionary_getlong(d, gensym("col"), &col);
        dictionary_getstring(d, gensym("msg"), &msg);
        dictionary_getstring(d, gensym("description"), &description);
    }
    // A type other than "warning", or none, counts as an error.
    const auto kind = type == gensym("warning") ? JedCodeAnnotation::warning : JedCodeAnnotation::error;
    JedCodeAnnotation *a = component->addAnnotation(kind, juce::String::fromUTF8(msg ? msg : ""),
                                                    static_cast<int>(line), static_cast<int>(col));
    // An empty description is passed over, so the band keeps showing the message.
    if (description && *description)
        a->setDescription(juce::String::fromUTF8(description));
    return a;
}
