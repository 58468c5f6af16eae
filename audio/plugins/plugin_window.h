// The top-level window of a hosted plug-in's editor, which may float above
// the document windows, and the wrapper messages that open, re-float and
// close it.
#pragma once

#include "audio/plugins/jpluginwrapper_record.h"

#include <juce_audio_processors/juce_audio_processors.h>

class PluginWindow : public juce::DocumentWindow {
public:
    /** Shows the editor (owned from here on) at 100, 100 in 400 x 300. */
    PluginWindow(juce::AudioProcessorEditor *editor, t_object *owner, const juce::String &title, bool floating);
    ~PluginWindow() override;

    /** Makes the owner the application's active window. */
    void activeWindowStatusChanged() override;
    /** The document window's flags, with the floating bit when it floats. */
    int getDesktopWindowStyleFlags() const override;
    /** Tells the owner ("notifyclose"), then deletes the window. */
    void closeButtonPressed() override;

    // Set by the wrapper as it closes the window: no last activation.
    bool closing = false;
    const bool floating;

private:
    // The editor's own constrainer, applied inside the window's borders
    // (the toolkit has no bordered constrainer of its own in this version).
    class DecoratorConstrainer : public juce::ComponentBoundsConstrainer {
    public:
        explicit DecoratorConstrainer(PluginWindow &window) noexcept : window(window) {}
        /** The content editor's constrainer, or null. */
        juce::ComponentBoundsConstrainer *getWrappedConstrainer() const;
        /** The content border plus the native frame. */
        juce::BorderSize<int> getAdditionalBorder() const;
        void checkBounds(juce::Rectangle<int> &bounds, const juce::Rectangle<int> &previous,
                         const juce::Rectangle<int> &limits, bool top, bool left, bool bottom,
                         bool right) override;

    private:
        PluginWindow &window;
    };

    t_object *owner;
    DecoratorConstrainer constrainer;
};

// The style bit that makes a window a floating panel.
constexpr int k_pluginwindow_floating = 0x100000;

extern "C" {
long jpluginwrapper_openeditor(t_jpluginwrapper *x, long ignored, long left, long top, long floating,
                               long tofront);
void jpluginwrapper_floateditor(t_jpluginwrapper *x, long floating);
void jpluginwrapper_closeeditor(t_jpluginwrapper *x);
void jpluginwrapper_close(t_jpluginwrapper *x, t_symbol *s, long ac, t_atom *av);
void jpluginwrapper_notifyclose(t_jpluginwrapper *x);
long jpluginwrapper_canclose(t_jpluginwrapper *x);
void jpluginwrapper_getcomponent(t_jpluginwrapper *x, juce::Component **component);
t_zov_err jpluginwrapper_attr_getwindowrect(t_jpluginwrapper *x, t_object *attr, long *ac, t_atom **av);
t_zov_err jpluginwrapper_attr_setwindowrect(t_jpluginwrapper *x, t_object *attr, long ac, t_atom *av);
}
