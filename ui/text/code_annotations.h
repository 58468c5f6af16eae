// Error and warning marks over a code editor's lines: a round "!" button at
// the left and a band over the line that shows the message.
#pragma once

#include "ui/text/code_editor_component.h"
#include "zov/dictionary.h"

class JedCodeAnnotationComponent;
class JedCodeAnnotation;

class JedCodeAnnotationButtonComponent : public juce::Component
{
public:
    explicit JedCodeAnnotationButtonComponent(JedCodeAnnotation &annotation) : annotation(annotation) {}
    /** Whether the line band shows the message; on at first. */
    bool expanded = true;
    void paint(juce::Graphics &g) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    JedCodeAnnotation &annotation;
};

class JedCodeAnnotationLineComponent : public juce::Component
{
public:
    explicit JedCodeAnnotationLineComponent(JedCodeAnnotation &annotation) : annotation(annotation) {}
    void paint(juce::Graphics &g) override;
    /** Clicks go through to the editor. */
    bool hitTest(int, int) override { return false; }

private:
    JedCodeAnnotation &annotation;
};

class JedCodeAnnotation : public JedCodeEditorComponent::JedListener
{
public:
    enum AnnotationType { error = 0, warning = 1 };

    JedCodeAnnotation(JedCodeAnnotationComponent &owner, AnnotationType kind, const juce::String &message, int line,
                      int column);
    ~JedCodeAnnotation() override;

    /** Shows button and band over the line while it is on screen, hides them otherwise. */
    void updateComponents();
    void setDescription(const juce::String &text);

    void codeEditorFirstLineChanged() override { updateComponents(); }
    void codeEditorFontChanged() override { updateComponents(); }

    JedCodeAnnotationComponent &annotationComponent;
    JedCodeAnnotationButtonComponent button{*this};
    JedCodeAnnotationLineComponent lineView{*this};
    AnnotationType kind;
    juce::String message;
    juce::String description;
    char hasDescription = 0;
    int line;   // 1-based
    int column; // -1 when not given
};

class JedCodeAnnotationComponent : public juce::Component, public JedCodeEditorComponent::JedListener
{
public:
    JedCodeAnnotationComponent(juce::CodeDocument &document, juce::CodeTokeniser *tokeniser);
    ~JedCodeAnnotationComponent() override;

    /** A new annotation, laid out over its line. */
    JedCodeAnnotation *addAnnotation(JedCodeAnnotation::AnnotationType kind, const juce::String &message, int line,
                                     int column);
    /** Removes every annotation. */
    void clearAnnotations();

    JedCodeEditorComponent &getEditor() noexcept { return editor; }
    int getNumAnnotations() const noexcept { return annotations.size(); }
    JedCodeAnnotation *getAnnotation(int i) const noexcept { return annotations[i]; }

    void resized() override;
    void codeEditorFontChanged() override;

private:
    JedCodeEditorComponent editor;
    juce::OwnedArray<JedCodeAnnotation> annotations;
};

// Adds the annotation a dictionary describes ("type", "line", "col", "msg", "description").
JedCodeAnnotation *annotation_component_add_annotation_to_editor(JedCodeAnnotationComponent *component,
                                                                 t_dictionary *d);
