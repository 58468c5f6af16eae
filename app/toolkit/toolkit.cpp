/*
 * Brings the toolkit's graphical side up and takes it down, keeping what it owns in one static
 * state. Start runs from the logger and JUCE itself through the look-and-feel and fonts to the
 * event callback and tooltips; the running flag is set last. Stop clears the flag first, and
 * withdraws the callback and the look-and-feel from JUCE before deleting them, so that JUCE does
 * not go on using objects already gone.
 */
#include "app/toolkit/toolkit.h"

#include "app/toolkit/event_context_bridge.h"
#include "app/toolkit/font_folders.h"
#include "app/toolkit/juce_logger.h"
#include "app/toolkit/toolkit_stubs.h"
#include "zov/sysmenu.h"
#include "app/ui/zov_look_and_feel.h"
#include "zov/path.h"

#include <memory>

namespace {

// Kept from patcherview_initjuce to patcherview_uninitjuce.
struct toolkit_state {
    std::unique_ptr<ZovLookAndFeel> lookAndFeel;
    std::unique_ptr<PatcherviewEventContextCallback> callback;
    std::unique_ptr<juce::TooltipWindow> tooltips;
    bool running = false;
};

toolkit_state &state()
{
    static toolkit_state s;
    return s;
}

// Characters missing from a face are drawn from this one.
constexpr const char *kFallbackFont = "Droid Sans Fallback";

} // namespace

void patcherview_initjuce()
{
    toolkit_state &s = state();
    ZovJuceLogger::createAndMakeCurrent();
    juce::initialiseJuce_GUI();
    jfont_copy_juce_platform_fontname(nullptr, 0);
    jgraphics_init();

    auto lookAndFeel = std::make_unique<ZovLookAndFeel>();
    lookAndFeel->setMenuColours();
    lookAndFeel->popupMenuItemHeightFactor = 1.5;
    lookAndFeel->popupMenuItemIndent = 0;
    lookAndFeel->popupMenuStyle = 1;
    // The desktop must let go of the old one before it is deleted.
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel.get());
    s.lookAndFeel = std::move(lookAndFeel);
    juce::Font::setFallbackFontName(kFallbackFont);

    short fonts = 0;
    // Zero stands for no folder, and path_getpath gives 0 on success; if either lookup fails, the
    // start goes on without these fonts.
    if (short support = path_appsupport_zovfolder(); support && path_getpath(support, "fonts", &fonts) == 0 && fonts)
        iterateFontsFolder(fonts);

    s.callback = std::make_unique<PatcherviewEventContextCallback>();
    juce::MessageManager::getInstance()->setEventContextCallback(s.callback.get());

    // With no parent the tips are desktop windows of their own; they appear after 700
    // milliseconds.
    s.tooltips = std::make_unique<juce::TooltipWindow>(nullptr, 700);
    s.running = true;
}

void patcherview_uninitjuce()
{
    toolkit_state &s = state();
    // From here zov_set_maxdeferredpaintrects leaves the desktop alone.
    s.running = false;
    s.tooltips.reset();
    // Plain getInstance would create a message manager in the middle of the shutdown if none were
    // left.
    if (auto *manager = juce::MessageManager::getInstanceWithoutCreating())
        manager->setEventContextCallback(nullptr);
    s.callback.reset();
    zov_system_font_clear();
    jgraphics_shutdown();
    sysmenu_shutdown();
    if (s.lookAndFeel) {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        s.lookAndFeel.reset();
    }
    juce::shutdownJuce_GUI();
}

bool patcherview_jucerunning()
{
    return state().running;
}
