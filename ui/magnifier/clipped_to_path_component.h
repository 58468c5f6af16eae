// A component that shows a content component through an outline: the
// content sits in a holder placed on the desktop (as a peer drawn by this
// component), so it keeps taking the mouse as if shown directly.
#pragma once

#include "app/ui/peer_holder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ClippedToPathComponent : public juce::Component {
public:
    ClippedToPathComponent();
    ~ClippedToPathComponent() override;

    /** Shows the component (not owned) in the holder; null shows nothing. */
    void setContentComponent(juce::Component *component);
    juce::Component *getContentComponent() const noexcept { return content; }
    void setClippingPath(const juce::Path &path);
    /** Whether it is the content or the holder (the magnifier skips its own windows). */
    bool isComponentContentComponentOrHolderComponent(const juce::Component *component) const;

    bool hitTest(int x, int y) override;
    void paint(juce::Graphics &g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;

private:
    void forward(const juce::MouseEvent &e);

    std::unique_ptr<PeerHolderComp> holder;
    juce::Component *content = nullptr;
    juce::Path clippingPath;
    juce::ComponentPeer *holderPeer = nullptr;
};
