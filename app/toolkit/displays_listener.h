// Logs the attached displays, at start and whenever they change.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Told of display changes by the display list (displays_addChangeListener);
    logs the displays and records them in the support information. */
class ZovDisplaysChangeListener : public juce::ChangeListener {
public:
    /** Leaves the display list. */
    ~ZovDisplaysChangeListener() override;

    /** Logs the toolkit's displays and stores them under "displays" in the
        support information, when it is bound. */
    static void updateDisplayInfo();
    /** The same for the given displays. */
    static void updateDisplayInfo(const juce::Array<juce::Displays::Display> &displays);

    void changeListenerCallback(juce::ChangeBroadcaster *source) override;
};

/** The display list: tells its listeners when the toolkit's displays have
    changed. JUCE itself refreshes them on Linux only for scale changes, so
    the list watches the X server's screen changes while it has listeners. */
void displays_addChangeListener(juce::ChangeListener *listener);
void displays_removeChangeListener(juce::ChangeListener *listener);
