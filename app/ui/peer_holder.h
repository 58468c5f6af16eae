// A component that behaves as if it were on the desktop but is drawn inside
// its owner: placing it on the desktop makes no native window.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Overriding createNewPeer is what keeps addToDesktop from opening a native window. The owner is
// held by reference and must outlive the holder.
class PeerHolderComp : public juce::Component {
public:
    explicit PeerHolderComp(juce::Component &owner) : owner(owner) {}

    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
    juce::ComponentPeer *createNewPeer(int styleFlags, void *nativeWindowToAttachTo) override;

    juce::Component &owner; // makes and owns the holder
};

/** The holder's peer: everything answered from its host, the owner. */
class ClippedToPathPeer : public juce::ComponentPeer {
public:
    // The base class gets the holder as its component, while positions, hit tests and repaints go
    // to the host.
    ClippedToPathPeer(juce::Component &holder, int styleFlags, juce::Component &host)
        : juce::ComponentPeer(holder, styleFlags), host(host)
    {
    }

    void *getNativeHandle() const override { return nullptr; }
    // There is no window to show, move or name, so these setters do nothing.
    void setVisible(bool) override {}
    void setTitle(const juce::String &) override {}
    void setBounds(const juce::Rectangle<int> &, bool) override {}
    juce::Rectangle<int> getBounds() const override { return host.getScreenBounds(); }
    // A local point is read as a point in the owner, so the holder is taken to share the owner's
    // origin. With the owner at screen 100, 50, the point 10, 10 becomes 110, 60.
    juce::Point<float> localToGlobal(juce::Point<float> p) override { return host.localPointToGlobal(p); }
    juce::Point<float> globalToLocal(juce::Point<float> p) override { return host.getLocalPoint(nullptr, p); }
    void setMinimised(bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen(bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon(const juce::Image &) override {}
    bool contains(juce::Point<int> p, bool) const override { return host.hitTest(p.x, p.y); }
    juce::ComponentPeer::OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    // JUCE recreates a peer that answers false here; true keeps this one.
    bool setAlwaysOnTop(bool) override { return true; }
    void toFront(bool) override {}
    void toBehind(juce::ComponentPeer *) override {}
    bool isFocused() const override;
    void grabFocus() override;
    // The owner draws the holder, so marking its area is enough to refresh both.
    void repaint(const juce::Rectangle<int> &area) override { host.repaint(area); }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha(float) override {}
    juce::StringArray getAvailableRenderingEngines() override;
    // Adds no scale beyond what the owner's window applies.
    double getPlatformScaleFactor() const noexcept override { return 1.0; }

private:
    void textInputRequired(juce::Point<int> p, juce::TextInputTarget &target) override;

public:

    juce::Component &host;
};
