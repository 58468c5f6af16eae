// The drop-target base of the components that take drags. As yet it takes
// none: every interest question answers no, and no event reaches a receiver.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DragRecipient : public juce::DragAndDropTarget,
                      public juce::FileDragAndDropTarget,
                      public juce::TextDragAndDropTarget,
                      public juce::Timer {
public:
    /** Events use the coordinates of the component (may be null). */
    explicit DragRecipient(juce::Component *recipient) noexcept : recipientComponent(recipient) {}
    ~DragRecipient() override = default;

    void setRecipientComponent(juce::Component *c) noexcept { recipientComponent = c; }

    bool isInterestedInDragSource(const SourceDetails &) override { return false; }
    void itemDragEnter(const SourceDetails &) override {}
    void itemDragMove(const SourceDetails &) override {}
    void itemDragExit(const SourceDetails &) override {}
    void itemDropped(const SourceDetails &) override {}

    /** The object that would receive the drag messages. */
    virtual t_object *getDragReceiver() = 0;
    /** The second argument of every drag message. */
    virtual void *getDragReference() = 0;

    bool isInterestedInFileDrag(const juce::StringArray &) override { return false; }
    void fileDragEnter(const juce::StringArray &, int, int) override {}
    void fileDragMove(const juce::StringArray &, int, int) override {}
    void fileDragExit(const juce::StringArray &) override {}
    void filesDropped(const juce::StringArray &, int, int) override {}

    bool isInterestedInTextDrag(const juce::String &) override { return false; }
    void textDragEnter(const juce::String &, int, int) override {}
    void textDragMove(const juce::String &, int, int) override {}
    void textDragExit(const juce::String &) override {}
    void textDropped(const juce::String &, int, int) override {}

    void timerCallback() override {}

protected:
    t_object *receiver = nullptr;
    void *reference = nullptr;
    juce::Component *recipientComponent;
};
