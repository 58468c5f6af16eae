/*
 * Builds the inside of a text window: a find bar at the top, the editor in the middle and a status
 * line at the bottom. The status line shows the line under the mouse, the line of the caret and
 * the jed's error status, and a click on an error that names a line selects that line. It learns
 * of changes by listening to the editor's mouse events and change messages. The frame owns all
 * three parts and can build them anew, so it has to undo these links before it replaces or
 * destroys anything.
 */
#include "ui/text/jed_frame_component.h"

#include "ui/text/theme_colour.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

namespace {

juce::Font status_font()
{
    t_symbol *name = systemfontsym();
    return juce::Font(name && *name->s_name ? juce::String::fromUTF8(name->s_name) : juce::Font::getDefaultSansSerifFontName(),
                      13.0f, juce::Font::plain);
}

juce::String translated(const char *text)
{
    return juce::String::fromUTF8(str_tr(text));
}

}

// ---- the status line

JedLineComponent::JedLineComponent(t_object *jed, JedTextEditor &textEditor)
    : caretLine(textEditor.getEditor().getCaretPos().getLineNumber()), jed(jed), textEditor(textEditor)
{
}

juce::String JedLineComponent::errorStatus() const
{
    char *status = nullptr;
    if (jed)
        object_method(jed, gensym("geterrorstatus"), &status);
    return status ? juce::String::fromUTF8(status) : juce::String();
}

int JedLineComponent::errorStatusWidth(const juce::String &status) const
{
    const int width = juce::roundToInt(status_font().getStringWidthFloat(status)) + 15;
    return width > getWidth() / 2 ? getWidth() : width;
}

bool JedLineComponent::mouseOverErrorStatus(int x) const
{
    const juce::String status = errorStatus();
    // Only a status that mentions a line can be clicked, and only within the part of the line it
    // is drawn in.
    return status.containsIgnoreCase("line") && x > getWidth() - errorStatusWidth(status);
}

void JedLineComponent::selectErrorStatusLine()
{
    const juce::String status = errorStatus();
    const int at = status.indexOf("line");
    if (at < 0 || at + 5 >= status.length())
        return;
    const juce::String rest = status.substring(at + 5);
    const juce::String digits = rest.initialSectionContainingOnly("0123456789");
    if (digits.isEmpty())
        return;
    object_method(jed, gensym("selectline"), reinterpret_cast<void *>(static_cast<t_ptr_int>(digits.getLargeIntValue())));
}

void JedLineComponent::paint(juce::Graphics &g)
{
    g.fillAll(jed_theme_colour("toolbar_background_active"));
    g.setColour(jed_theme_colour("jed_linenumber_text"));
    const juce::Font font = status_font();
    g.setFont(font);
    juce::String left;
    // Line numbers are kept from 0 and shown from 1; -1 stands for no line and leaves its part
    // out.
    if (mouseLine != -1)
        left << translated("Cursor Line") << ": " << (mouseLine + 1) << "   ";
    if (caretLine != -1)
        left << translated("Insertion Point Line") << ": " << (caretLine + 1);
    g.drawText(left, 10, 0, juce::roundToInt(font.getStringWidthFloat(left)) + 5, getHeight(),
               juce::Justification::left, true);
    const juce::String status = errorStatus();
    if (status.isEmpty())
        return;
    const int width = errorStatusWidth(status);
    g.setFont(overStatus ? font.withStyle(juce::Font::underlined) : font);
    // Drawn 15 narrower than the measured width, which leaves the margin at the right edge.
    g.drawText(status, getWidth() - width, 0, width - 15, getHeight(), juce::Justification::right, true);
}

void JedLineComponent::setCaretLine(int line)
{
    // Called for every move and change message, so it repaints only when the number differs.
    if (line != caretLine) {
        caretLine = line;
        repaint();
    }
}

void JedLineComponent::setMouseLine(int line)
{
    if (line != mouseLine) {
        mouseLine = line;
        repaint();
    }
}

void JedLineComponent::mouseMove(const juce::MouseEvent &e)
{
    JedCodeEditorComponent &editor = textEditor.getEditor();
    // Events come from the editor as well as from this line, and their coordinates belong to the
    // component they came from. They must be told apart before x is compared with the error
    // status.
    if (e.eventComponent == &editor) {
        setMouseLine(editor.getPositionAt(e.x, e.y).getLineNumber());
        return;
    }
    const bool over = mouseOverErrorStatus(e.x);
    if (over != overStatus) {
        overStatus = over;
        repaint();
    }
    setMouseCursor(over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void JedLineComponent::mouseExit(const juce::MouseEvent &)
{
    if (overStatus || mouseLine != -1) {
        overStatus = false;
        mouseLine = -1;
        repaint();
    }
}

void JedLineComponent::mouseUp(const juce::MouseEvent &e)
{
    JedCodeEditorComponent &editor = textEditor.getEditor();
    if (e.eventComponent == &editor) {
        setCaretLine(editor.getCaretPos().getLineNumber());
        return;
    }
    if (e.eventComponent == this && mouseOverErrorStatus(e.x))
        selectErrorStatusLine();
}

void JedLineComponent::changeListenerCallback(juce::ChangeBroadcaster *)
{
    // Covers caret moves made without the mouse, which mouseUp() does not see.
    setCaretLine(textEditor.getEditor().getCaretPos().getLineNumber());
}

// ---- the frame

JedFrameComponent::JedFrameComponent(t_object *jed) : jed(jed) {}

JedFrameComponent::~JedFrameComponent()
{
    detachEditor();
}

// Cuts the links from editor to status line while both still exist; otherwise the editor could
// call a deleted listener. All change listeners are removed, not just the status line.
void JedFrameComponent::detachEditor()
{
    if (!textEditor)
        return;
    JedCodeEditorComponent &editor = textEditor->getEditor();
    editor.removeAllChangeListeners();
    if (statusLine)
        editor.removeMouseListener(statusLine.get());
}

void JedFrameComponent::makeEditorComponents()
{
    detachEditor();
    // The status line goes first, as it holds a reference to the text editor that is replaced two
    // lines below.
    statusLine.reset();
    findBar.reset();
    textEditor = std::make_unique<JedTextEditor>(jed);
    // A text window has nothing that selecting every match could act on.
    findBar = std::make_unique<FindComponent>(false);
    findBar->setFindMaster(jed);
    addAndMakeVisible(textEditor->getAnnotationComponent());
    // Added without being shown, so resized() gives it no height until it is made visible.
    addChildComponent(*findBar);
    statusLine = std::make_unique<JedLineComponent>(jed, *textEditor);
    addAndMakeVisible(*statusLine);
    JedCodeEditorComponent &editor = textEditor->getEditor();
    editor.addMouseListener(statusLine.get(), false);
    editor.addChangeListener(statusLine.get());
}

void JedFrameComponent::resized()
{
    // Each part cuts its strip off the area and the editor gets what is left, so the editor must
    // come last.
    juce::Rectangle<int> area = getLocalBounds();
    if (findBar)
        findBar->setBounds(area.removeFromTop(findBar->isVisible() ? findBarHeight : 0));
    if (statusLine)
        statusLine->setBounds(area.removeFromBottom(statusLineHeight));
    if (textEditor)
        textEditor->getAnnotationComponent().setBounds(area);
}
