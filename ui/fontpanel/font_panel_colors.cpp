/*
 * Looks up four theme colours by name and keeps them in one shared provider, which the constructor
 * fills and initColors() refreshes on demand.
 */
#include "ui/fontpanel/font_panel_colors.h"

#include "graphics/draw/jgraphics_juce.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"

namespace {

FontPanelColorProvider *s_provider = nullptr;

juce::Colour theme(const char *name)
{
    t_jrgba on{0, 0, 0, 1}, off{0, 0, 0, 1};
    jcolor_getcolor(gensym(name), &on, &off);
    return juce_color_from_jrgba(&on);
}

}

FontPanelColorProvider &FontPanelColorProvider::get()
{
    if (!s_provider)
        s_provider = new FontPanelColorProvider;
    return *s_provider;
}

FontPanelColorProvider::FontPanelColorProvider()
{
    initColors();
}

FontPanelColorProvider::~FontPanelColorProvider()
{
    // Clears the shared pointer so that a later get() makes a new provider instead of returning a
    // deleted one.
    s_provider = nullptr;
}

void FontPanelColorProvider::initColors()
{
    background = theme("toolbar_background_active");
    labelBackground = theme("refbar_stripe2");
    text = theme("zovwindow_posttext");
    selection = theme("inspector_selectedrow");
}
