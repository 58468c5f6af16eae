// The drop-target base of the patcher, box and grid components. It turns
// the toolkit's drags (from inside the program, files and text from other
// programs) into the one drag object and the drag messages its receiver
// answers: "acceptsdrag", "couldacceptdrag", "dragenter", "dragmove",
// "dragexit", "dragdrop" and "dragfail".
#pragma once

#include "zov/atom.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DragRecipient : public juce::DragAndDropTarget,
                      public juce::FileDragAndDropTarget,
                      public juce::TextDragAndDropTarget,
                      public juce::Timer {
public:
    /** Events use the coordinates of the component (may be null). */
    explicit DragRecipient(juce::Component *recipient = nullptr) noexcept : recipientComponent(recipient) {}
    ~DragRecipient() override = default;

    void setRecipientComponent(juce::Component *c) noexcept { recipientComponent = c; }

    bool isInterestedInDragSource(const SourceDetails &details) override;
    void itemDragEnter(const SourceDetails &details) override;
    void itemDragMove(const SourceDetails &details) override;
    void itemDragExit(const SourceDetails &details) override;
    void itemDropped(const SourceDetails &details) override;

    /** The object that receives the drag messages (asked until non-null). */
    virtual t_object *getDragReceiver() = 0;
    /** The second argument of every drag message. */
    virtual void *getDragReference() = 0;

    bool isInterestedInFileDrag(const juce::StringArray &files) override;
    void fileDragEnter(const juce::StringArray &files, int x, int y) override;
    void fileDragMove(const juce::StringArray &files, int x, int y) override;
    void fileDragExit(const juce::StringArray &files) override;
    void filesDropped(const juce::StringArray &files, int x, int y) override;

    bool isInterestedInTextDrag(const juce::String &text) override;
    void textDragEnter(const juce::String &text, int x, int y) override;
    void textDragMove(const juce::String &text, int x, int y) override;
    void textDragExit(const juce::String &text) override;
    void textDropped(const juce::String &text, int x, int y) override;

    /** Re-offers the hovered drag at the mouse's position. */
    void timerCallback() override;

    /** The drag a description names, or null; fills the receiver and reference. */
    t_object *getDrag(const juce::String &description);
    /** Sends "dragmove" and renews the offer when the receiver asks. */
    void dragMoveInternal(t_object *drag, juce::WeakReference<juce::Component> source, int x, int y);
    /** The string form of the drag that a dropped text makes. */
    static juce::String interpretText(const juce::String &text);

protected:
    /** The screen point of a drop position; the patcher component's drops
        arrive in canvas units. */
    virtual juce::Point<int> dropPointToScreen(juce::Point<int> p) const
    {
        return recipientComponent ? recipientComponent->localPointToGlobal(p) : p;
    }

    t_object *receiver = nullptr;
    void *reference = nullptr;
    juce::Component *recipientComponent;
    t_object *hoveredDrag = nullptr;
    juce::WeakReference<juce::Component> hoverSource;

private:
    bool fillReceiver();
    /** The keyed drag of a file list, with its items built when new. */
    t_object *fileDrag(const juce::StringArray &files);
    void startHover(t_object *drag, juce::Component *source);
};

/** The drag keyed by the file list's content; `key` and `isnew` may be null. */
t_object *getFileDrag(const juce::StringArray &files, t_symbol **key, char *isnew);
/** The paths as file-name symbols (composed form, slash style); the caller
    frees the array. An empty list gives none. */
void makeFilenames(const juce::StringArray &files, long *count, t_atom **names);
