// The text editor window's content: the find bar at the top, the annotated
// code editor and, at the bottom, the status line.
#pragma once

#include "ui/text/code_editor.h"
#include "ui/window/find_component.h"
#include "zov/types.h"

#include <memory>

// The lines under the mouse and of the caret, and the owner's error status,
// whose line a click selects.
class JedLineComponent : public juce::Component, public juce::ChangeListener
{
public:
    JedLineComponent(t_object *jed, JedTextEditor &textEditor);

    /** 0-based line under the mouse in the editor, -1 when none. */
    int mouseLine = -1;
    /** 0-based line of the caret. */
    int caretLine = 0;
    /** The mouse is over a clickable error status. */
    bool overStatus = false;

    /** The error status the jed answers, empty when none. */
    juce::String errorStatus() const;
    /** The status's width in the status font plus 15, or the whole width past half of it. */
    int errorStatusWidth(const juce::String &status) const;
    bool mouseOverErrorStatus(int x) const;
    /** Sends "selectline" for the number 5 characters after the status's first "line". */
    void selectErrorStatusLine();

    void paint(juce::Graphics &g) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void changeListenerCallback(juce::ChangeBroadcaster *) override;

private:
    void setCaretLine(int line);
    void setMouseLine(int line);

    t_object *jed;
    JedTextEditor &textEditor;
};

class JedFrameComponent : public juce::Component
{
public:
    static constexpr int findBarHeight = 26;
    static constexpr int statusLineHeight = 20;

    explicit JedFrameComponent(t_object *jed);
    ~JedFrameComponent() override;

    /** A new editor (with a new document and the jed's current syntax), find bar and status line. */
    void makeEditorComponents();
    /** Stops the status line following the editor before the editor changes. */
    void detachEditor();

    void resized() override;

    JedTextEditor *getTextEditor() const noexcept { return textEditor.get(); }
    FindComponent *getFindBar() const noexcept { return findBar.get(); }
    JedLineComponent *getStatusLine() const noexcept { return statusLine.get(); }

private:
    t_object *jed;
    // The status line goes first: it follows the editor.
    std::unique_ptr<JedTextEditor> textEditor;
    std::unique_ptr<FindComponent> findBar;
    std::unique_ptr<JedLineComponent> statusLine;
};
