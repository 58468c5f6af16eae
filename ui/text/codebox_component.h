// One code box's view in one patcher view: a caption bar, the annotated code
// editor and a compile icon at the bottom left.
#pragma once

#include "ui/text/code_editor.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CodeBoxComponent : public juce::Component, public JedCodeEditorComponent::JedListener
{
public:
    CodeBoxComponent(t_object *owner, bool showCompileIcon);
    ~CodeBoxComponent() override;

    /** Command-Return in the editor compiles. */
    void evaluate() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override;

    JedTextEditor &getTextEditor() noexcept { return editor; }
    JedCodeEditorComponent &getEditor() noexcept { return editor.getEditor(); }

    /** The area of the icon that compiles, in this component's coordinates. */
    bool inIconArea(juce::Point<float> p) const;
    static bool inIconColumn(float x) { return x >= 10.0f && x <= 23.0f; }

    t_object *owner; // the code box, not owned
    JedTextEditor editor;
    int margin = 4;
    bool iconHover = false;
    bool iconPressed = false;
    bool insideBar = false;
    bool forwarding = false; // a gesture is being passed to the box view
    bool showCompileIcon;

private:
    juce::Component *boxView() const;
    // Shared by every code box; null when "compile.svg" is missing or unreadable.
    static const juce::Drawable *compileIcon();
};
