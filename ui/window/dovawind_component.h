// The components a device window shows in the host: the common part paints
// the view's background and tells the view when it gains or loses the
// keyboard focus; the window variant is a child window of a native window,
// the view variant a component inside a native view.
#pragma once

#include "ui/window/dovawind.h"

#include "app/toolkit/event_context_bridge.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DovaDeviceComponent : public juce::Component {
public:
    explicit DovaDeviceComponent(t_dovawind *record);

    /** Fills with the owner's "bgcolor", always opaque. */
    void paint(juce::Graphics &g) override;
    /** Sends the owner "activate" with whether the focus is inside. */
    void focusOfChildComponentChanged(FocusChangeType type) override;

    /** Attaches to the host's native window or view and shows the content. */
    virtual void makeVisible(void *nativeParent) = 0;
    virtual void makeInvisible() = 0;
    /** Places the component and the content by the record's device rectangles. */
    virtual void updateDeviceRects() = 0;
    virtual void setDeviceRects(int x, int y, int width, int height, int visibleX, int visibleY, int visibleWidth,
                                int visibleHeight) = 0;
    /** Hands the keyboard focus back to the host. */
    virtual void UnselectDevice() = 0;

    /** The owner forgets the component when it is freed. */
    void forgetOwner() noexcept { owner = nullptr; }

protected:
    /** The owner's "getcomponent" answer, or null. */
    juce::Component *askContent() const;
    /** Sets the owner's zoom to the scale factor; false when the device
        rectangles are not a whole set of eight. */
    bool takeDeviceRects() const;

    t_dovawind *record;
    t_object *owner;
    juce::Component::SafePointer<juce::Component> content;
    ComponentPeerEventContextParamSetter eventContext;
};

class DovaDeviceWindowComponent : public DovaDeviceComponent {
public:
    explicit DovaDeviceWindowComponent(t_dovawind *record);
    ~DovaDeviceWindowComponent() override;

    void makeVisible(void *nativeWindow) override;
    void makeInvisible() override;
    void updateDeviceRects() override;
    void setDeviceRects(int x, int y, int width, int height, int, int, int, int) override;
    void UnselectDevice() override;
};

class DovaDeviceViewComponent : public DovaDeviceComponent {
public:
    explicit DovaDeviceViewComponent(t_dovawind *record);
    ~DovaDeviceViewComponent() override;

    void makeVisible(void *nativeView) override;
    void makeInvisible() override;
    void updateDeviceRects() override;
    void setDeviceRects(int, int, int width, int height, int, int, int, int) override;
    void UnselectDevice() override {}
};

/** The window variant's bounds for device rectangles r: the visible part of
    the device, left and top truncated, right and bottom raised, in the
    32-bit range. */
juce::Rectangle<int> dovawind_visible_bounds(const t_atom_long r[8]) noexcept;
