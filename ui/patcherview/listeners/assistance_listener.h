#pragma once

#include "ui/patcherview/component/patcher_component_listener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class MyBubbleMessageComponent;

/** An invisible child of the patcher component owning the assistance bubble
    of the inlet or outlet under the pointer. */
class AssistanceComponent : public juce::Component {
public:
    explicit AssistanceComponent(PatcherComponent *owner) : owner(owner) {}
    /** Fades the bubble out; with "assistance" off the clue is cleared too. */
    ~AssistanceComponent() override;
    /** The bubble at the port under the pointer, or the clue with "assistance" off. */
    void show();
    MyBubbleMessageComponent *getBubble() const;

private:
    PatcherComponent *owner;
    juce::Component::SafePointer<juce::Component> bubble;
};

/** Shows, after a short delay, the assistance of the port under the pointer,
    and a box's annotation while the pointer rests inside the box. */
class AssistancePatcherComponentListener : public PatcherComponentListener,
                                           public juce::Timer,
                                           public juce::MouseListener {
public:
    ~AssistancePatcherComponentListener() override;

    void mouseEnterOutletArea(PatcherComponent *, BoxComponent *box, int index) override;
    void mouseExitOutletArea(PatcherComponent *, BoxComponent *box, int index) override;
    void mouseEnterInletArea(PatcherComponent *, BoxComponent *box, int index) override;
    void mouseExitInletArea(PatcherComponent *, BoxComponent *box, int index) override;
    void mouseConnectBegin(PatcherComponent *) override { owner.reset(); }
    void mouseConnectEnd(PatcherComponent *) override { owner.reset(); }
    void mouseEnterBox(PatcherComponent *, BoxComponent *box) override;
    void mouseExitBox(PatcherComponent *, BoxComponent *box) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void timerCallback() override;
    void makeAssistanceComponent(PatcherComponent *pc);

    AssistanceComponent *getAssistance() const noexcept { return owner.get(); }

private:
    void enterArea(PatcherComponent *pc, BoxComponent *box, uint32_t window);
    void exitArea(bool inlet);

    std::unique_ptr<AssistanceComponent> owner;
    juce::Component::SafePointer<PatcherComponent> timerFor;
    juce::Component::SafePointer<BoxComponent> lastBox;
    uint32_t lastEntry = 0;
    bool inArea = false;
    juce::Component::SafePointer<BoxComponent> listenedBox;
};
