// The shared colour window. The guard keeps a colour the program sets from
// being reported back, and a change from being passed on twice while the
// receiver reacts.
#include "app/platform/cocoa_utils_panels.h"

#include "graphics/colortools/colour_selector.h"

#include "zov/dispatch.h"
#include "zov/symbol.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace {

// The program's own picker with the shared swatches; alpha per switch.
constexpr int kSelectorFlags = 31;

class ColourPanelWindow;
ColourPanelWindow *s_panel = nullptr;

// Made once; the toolkit's shut-down deletes it.
class ColourPanelWindow : public juce::DocumentWindow, public juce::ChangeListener, public juce::DeletedAtShutdown {
public:
    ColourPanelWindow()
        : juce::DocumentWindow("Colors", juce::Colours::lightgrey, juce::DocumentWindow::closeButton, false)
    {
        // Set off the desktop: on it, the title bar makes a new native window
        // and maps it before the panel is ready to show.
        setUsingNativeTitleBar(true);
        addToDesktop();
        setAlpha(false);
    }
    ~ColourPanelWindow() override
    {
        clearContentComponent();
        if (s_panel == this)
            s_panel = nullptr;
    }

    void setAlpha(bool alpha)
    {
        if (selector && withAlpha == alpha)
            return;
        withAlpha = alpha;
        const juce::Colour keep = selector ? selector->getCurrentColour() : juce::Colours::white;
        if (selector)
            selector->removeChangeListener(this);
        selector = new ColourSelectorWithSwatches(alpha ? kSelectorFlags : kSelectorFlags & ~1, 4, 7);
        selector->embedded = true; // the window is moved by its title bar, not its content
        selector->setCurrentColour(keep);
        selector->addChangeListener(this);
        setContentOwned(selector, true);
    }

    void setColour(juce::Colour c)
    {
        guard = true;
        // Quietly: a change message would arrive later, past the guard.
        selector->setCurrentColour(c);
        guard = false;
    }

    void changeListenerCallback(juce::ChangeBroadcaster *) override
    {
        if (guard || !receiver)
            return;
        const juce::Colour c = selector->getCurrentColour();
        t_jrgba rgba{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
        guard = true;
        object_method(receiver, gensym("colorchanged"), &rgba);
        guard = false;
    }

    void closeButtonPressed() override
    {
        setVisible(false);
        if (receiver)
            object_method(receiver, gensym("panelclosing"));
    }

    ColourSelectorWithSwatches *selector = nullptr; // owned as the content
    t_object *receiver = nullptr;
    bool guard = false;
    bool withAlpha = false;
};

juce::Colour colour_of(const t_jrgba *c)
{
    return juce::Colour::fromFloatRGBA(static_cast<float>(c->red), static_cast<float>(c->green),
                                       static_cast<float>(c->blue), static_cast<float>(c->alpha));
}

}

void cocoa_utils_colorpanel_init(t_object *receiver)
{
    if (!s_panel)
        s_panel = new ColourPanelWindow;
    s_panel->receiver = receiver;
}

void cocoa_utils_colorpanel_show(const t_jrgba *colour, long alpha)
{
    ColourPanelWindow *p = s_panel;
    if (!p)
        return;
    p->setAlpha(alpha != 0);
    if (colour)
        p->setColour(colour_of(colour));
    p->centreWithSize(p->getWidth() > 0 ? p->getWidth() : 300, p->getHeight() > 0 ? p->getHeight() : 400);
    p->setVisible(true);
    p->toFront(true);
}

void cocoa_utils_colorpanel_setcolor(const t_jrgba *colour)
{
    ColourPanelWindow *p = s_panel;
    if (!p || p->guard || !colour)
        return;
    p->setColour(colour_of(colour));
}

bool cocoa_utils_colorpanel_isshowing()
{
    return s_panel && s_panel->isVisible();
}

juce::Component *cocoa_utils_colorpanel_window()
{
    return s_panel;
}
