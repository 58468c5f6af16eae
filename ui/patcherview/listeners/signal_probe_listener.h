#pragma once

#include "app/ui/bubble_component.h"
#include "ui/patcherview/component/patcher_component_listener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PatchlineComponent;

/** The signal of each channel of a probed cord, drawn by the audio engine's
    visualizers (nothing when they are not bound), 16 channels a page. */
class SignalBubbleComponent : public MyBubbleContentComponent, public juce::KeyListener {
public:
    explicit SignalBubbleComponent(long channelCount);

    void getContentSize(int &width, int &height) override;
    void paintContent(juce::Graphics &g, int width, int height) override;
    /** Space and the arrows page through the channels and the visualizers. */
    bool keyPressed(const juce::KeyPress &key, juce::Component *) override;
    /** Selects what the next paints show. */
    void activate() const;

    int getFirstChannel() const noexcept { return first; }
    int getChannelsShown() const noexcept { return shown; }
    int getLineHeight() const noexcept { return lineHeight; }
    /** The visualizer in use (from "visualizer_index" at first). */
    static int visualizer();

    static int m_visualizer;

private:
    static void setVisualizer(int index);

    const int contentWidth = 100;
    juce::Font font;
    int lineHeight;
    int shown, count, first = 0;
    long visualizers;
};

/** The signal bubble over signal cords ("probeenable"), the cord kind's own
    probe for other cords, and the channel badge of locked views. */
class SignalProbePatcherComponentListener : public PatcherComponentListener, public juce::Timer {
public:
    explicit SignalProbePatcherComponentListener(PatcherComponent *owner) noexcept : owner(owner) {}
    ~SignalProbePatcherComponentListener() override;

    void mouseEnterLine(PatcherComponent *, juce::Component *cord) override;
    void mouseEnterLineLocked(PatcherComponent *pc, juce::Component *cord) override { mouseEnterLine(pc, cord); }
    void mouseExitLine(PatcherComponent *, juce::Component *) override;
    void mouseExitLineLocked(PatcherComponent *pc, juce::Component *cord) override { mouseExitLine(pc, cord); }
    void freeingLine(PatcherComponent *, juce::Component *going) override;
    void timerCallback() override;

    SignalBubbleComponent *getBubble() const noexcept { return bubble.get(); }
    PatchlineComponent *getProbed() const;

    PatcherComponent *owner;

private:
    void lockedBadge(PatcherComponent *pc, PatchlineComponent *cord) const;

    std::unique_ptr<SignalBubbleComponent> bubble;
    juce::Component::SafePointer<juce::Component> probed;
    bool otherProbe = false;
    juce::Component::SafePointer<juce::Component> keySource;
};
