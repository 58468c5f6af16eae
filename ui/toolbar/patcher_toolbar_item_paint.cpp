// A toolbar entry's icon: found as a file, recoloured to the theme and the
// entry's state, with a glow, a badge or the view's drawing over it.
#include "ui/toolbar/patcher_toolbar_item_component.h"

#include "app/interface/jmenu_records.h"
#include "app/ui/theme_colour.h"
#include "core/path/files/locatefile.h"
#include "graphics/draw/drawable_remapper.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/toolbar/patcher_toolbar_component.h"
#include "zov/jpatcher_api.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"

#include <cstring>
#include <vector>

namespace {

bool named(const t_symbol *s) { return s && s->s_name[0]; }

// The whole of a file opened through the path system.
std::unique_ptr<juce::Drawable> drawable_from_path_file(const char *name, short folder)
{
    // Both the open and the size query return nonzero on failure. A read that fails or comes up
    // short empties the buffer, so a partial file is never decoded, and the handle is closed on
    // every path once it is open.
    t_filehandle f = nullptr;
    if (path_opensysfile(name, folder, &f, PATH_READ_PERM))
        return {};
    t_ptr_uint length = 0;
    std::vector<char> data;
    if (!sysfile_geteof(f, &length) && length > 0) {
        data.resize(length);
        t_ptr_uint count = length;
        if (sysfile_read(f, &count, data.data()) || count != length)
            data.clear();
    }
    sysfile_close(f);
    return data.empty() ? nullptr : juce::Drawable::createFromImageData(data.data(), data.size());
}

}

std::unique_ptr<juce::Drawable> PatcherToolbarItemComponent::createDrawableForIcon(t_symbol *name)
{
    // The length test guards the copy below: a name must leave room in the buffer for its
    // terminating zero.
    if (!named(name) || std::strlen(name->s_name) >= MAX_PATH_CHARS)
        return {};
    char file[MAX_PATH_CHARS];
    std::strcpy(file, name->s_name);
    short folder = 0, interfaces = 0;
    uint32_t type = 0;
    // The "interfaces" folder is tried first, so an icon there hides one of the same name
    // elsewhere on the search path.
    if (!path_sysnameinpath("interfaces", &interfaces) && interfaces && path_exists(interfaces, file))
        folder = interfaces;
    else if (locatefile_extended(file, &folder, &type, nullptr, 0))
        return {};
    // A negative folder number is turned into a native path and read by JUCE; other folders are
    // read through the path system.
    if (folder < 0) {
        char full[MAX_PATH_CHARS], system[MAX_PATH_CHARS];
        if (path_topathname(folder, file, full) || path_nameconform(full, system, pathstyle_native, pathform_boot))
            return {};
        return juce::Drawable::createFromImageFile(juce::File(juce::String::fromUTF8(system)));
    }
    return drawable_from_path_file(file, folder);
}

juce::Colour PatcherToolbarItemComponent::foregroundColour(bool toggled, bool active) const
{
    juce::Colour colour;
    if (isEnabled()) {
        jcolor_getjucecolor(gensym(toggled ? "toolbar_enabled_on" : "toolbar_enabled_off"), colour);
        if (command && named(command->color)) {
            // Both start as the theme colour, which stays in use for whichever one the lookup
            // leaves unset.
            juce::Colour on = colour, off = colour;
            jcolor_getjucecolors(command->color, on, off);
            colour = toggled ? on : off;
        }
    } else {
        jcolor_getjucecolor(gensym(active ? "toolbar_disabled_active" : "toolbar_disabled_inactive"), colour);
    }
    return colour;
}

void PatcherToolbarItemComponent::paintButtonArea(juce::Graphics &g, int w, int h, bool, bool)
{
    // Only a plain command falls back to its label; a menu or control without an icon paints
    // nothing here.
    if (!icon) {
        if (command && !menu && !control)
            paintNameInButtonArea(g, w, h);
        return;
    }
    bool toggled = getToggleState();
    const juce::Drawable *drawable = icon.get();
    if (toggled && downIcon) {
        drawable = downIcon.get();
        toggled = false; // the down icon shows the state itself
    }
    t_object *view = getActivePatcherview();
    bool badge = false;
    // Flag 0x100 asks for the badge. With 0x8000 as well, it shows only if the view's patcher is a
    // box namespace, so no view means no badge.
    if (command && (command->flags & 0x100)) {
        t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
        badge = !(command->flags & 0x8000) || (patcher && jpatcher_is_box_namespace(patcher));
    }
    const bool active = toolbar && toolbar->isWindowActive();
    juce::Colour background;
    jcolor_getjucecolor(gensym(active ? "toolbar_background_active" : "toolbar_background_inactive"), background);
    const juce::Colour foreground = foregroundColour(toggled, active);

    // Icons are drawn in black and white as placeholders for foreground and background. The
    // remapping works on a copy, so the stored icon keeps its black and white for the next paint
    // in other colours.
    DrawableRemapper remapper(drawable);
    remapper.setMapColor(juce::Colours::black, foreground);
    remapper.setMapColor(juce::Colours::white, background);
    const auto copy = remapper.createRemappedCopy();
    if (!copy)
        return;
    // An entry showing its down icon never glows, because toggled was cleared above.
    if (isEnabled() && toggled && command && (command->flags & 0x80))
        applyGlow(g, *copy, w, h);
    else
        copy->drawWithin(g, getContentCenterArea(w, h), juce::RectanglePlacement::centred, 1.0f);

    if (badge) {
        const float fw = static_cast<float>(w ? w : getWidth()), fh = static_cast<float>(h ? h : getHeight());
        // The triangle points down with its tip on the bottom edge. In a 34 by 34 entry t is 4.5,
        // so the tip is at (17, 34) and the upper side runs from 12.5 to 21.5 at y 29.5; a height
        // of 16 leaves nothing to see.
        const float t = (fh - 16.0f) * 0.25f;
        juce::Path triangle;
        triangle.addTriangle(fw / 2, fh, fw / 2 - t, fh - t, fw / 2 + t, fh - t);
        g.setColour(foreground);
        g.fillPath(triangle);
    }
    // Comes last so that the view's drawing lies over icon and badge. The view gets the address of
    // this call's graphics context, which is valid only while painting.
    if (command && (command->flags & 0x4000) && view)
        object_method(view, gensym("paintovericon"), command->message, reinterpret_cast<void *>(active ? 1 : 0),
                      reinterpret_cast<void *>(isEnabled() ? 1 : 0), &g, reinterpret_cast<void *>(t_ptr_int(w)),
                      reinterpret_cast<void *>(t_ptr_int(h)));
}

// The icon is first rendered into an image at the display's physical resolution, since the effect
// works on pixels. At scale 2 a 34 by 34 entry needs a 68 by 68 image; the 1 pixel minimum keeps
// the image valid for an entry of no size.
void PatcherToolbarItemComponent::applyGlow(juce::Graphics &g, juce::Drawable &drawable, int w, int h)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int width = w ? w : getWidth(), height = h ? h : getHeight();
    const auto square = getContentCenterArea(w, h);
    juce::Image image(juce::Image::ARGB, juce::jmax(1, juce::roundToInt(width * scale)),
                      juce::jmax(1, juce::roundToInt(height * scale)), true);
    {
        juce::Graphics ig(image);
        ig.addTransform(juce::AffineTransform::scale(scale));
        drawable.drawWithin(ig, square, juce::RectanglePlacement::centred, 1.0f);
    }
    // The glow takes the "on" colour without asking for the state, as paintButtonArea comes here
    // only for an enabled, toggled entry.
    juce::Colour colour;
    jcolor_getjucecolor(gensym("toolbar_enabled_on"), colour);
    if (command && named(command->color)) {
        juce::Colour on = colour, off = colour;
        jcolor_getjucecolors(command->color, on, off);
        colour = on;
    }
    if (!glow)
        glow = std::make_unique<juce::GlowEffect>();
    glow->setGlowProperties(3.9f, colour);
    {
        juce::Graphics::ScopedSaveState saved(g);
        // Undoes the display scale, so that one image pixel lands on one physical pixel; the saved
        // state restores the transform before the icon is drawn again.
        g.addTransform(juce::AffineTransform::scale(1.0f / scale));
        glow->applyEffect(image, g, scale, 0.2f);
    }
    // The effect ran at an alpha of 0.2, so the icon is drawn once more at full strength on top of
    // it.
    drawable.drawWithin(g, square, juce::RectanglePlacement::centred, 1.0f);
}

void PatcherToolbarItemComponent::paintNameInButtonArea(juce::Graphics &g, int w, int h)
{
    const bool active = toolbar && toolbar->isWindowActive();
    g.setColour(foregroundColour(getToggleState(), active));
    g.setFont(juce::Font("Lato", 18.0f, juce::Font::bold));
    // The text is decoded before it is cut, so two characters are kept whole even when they take
    // several bytes each. A missing label draws as empty text.
    const auto label = juce::String::fromUTF8(named(command->label) ? command->label->s_name : "").substring(0, 2);
    g.drawFittedText(label, 1, 1, w - 2, h - 2, juce::Justification::centred, 1, 1.0f);
}
