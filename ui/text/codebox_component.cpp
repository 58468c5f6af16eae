/*
 * Paints a caption bar, lays out the editor between two 16-pixel strips and sorts mouse gestures
 * into icon clicks and gestures for the enclosing BoxComponent. A press on the icon is remembered
 * in iconPressed and compiles on release; a press elsewhere sets forwarding, which routes the
 * following drags and the release to the box view. Compiling is a "compile" message to the owner,
 * sent from the icon or from evaluate(). With insideBar set, painting and mouse handling are
 * skipped and the editor takes the full height.
 */
#include "ui/text/codebox_component.h"
#include "ui/text/theme_colour.h"

#include "core/path/files/locatefile.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/drawable_remapper.h"
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/component/patcher_component.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstring>
#include <memory>

namespace {

// Reads an attribute as red, green, blue, alpha in 0 to 1. Each part is clamped before scaling, so
// 0.2 gives 51 and 1.5 gives 255 instead of wrapping in the uint8.
juce::Colour colour_of(t_object *owner, const char *attr)
{
    double rgba[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(owner, gensym(attr), 4, rgba);
    auto byte = [](double d) { return static_cast<juce::uint8>(juce::roundToInt(juce::jlimit(0.0, 1.0, d) * 255)); };
    return juce::Colour(byte(rgba[0]), byte(rgba[1]), byte(rgba[2]), byte(rgba[3]));
}

}

CodeBoxComponent::CodeBoxComponent(t_object *owner, bool showCompileIcon)
    : owner(owner), editor(owner), showCompileIcon(showCompileIcon)
{
    addAndMakeVisible(editor.getAnnotationComponent());
    compileIcon();
    resized();
    getEditor().addJedListener(this);
}

CodeBoxComponent::~CodeBoxComponent()
{
    getEditor().removeJedListener(this);
}

const juce::Drawable *CodeBoxComponent::compileIcon()
{
    // Loaded once, on the first call, and a failure is kept too: a null icon is not looked for
    // again. The constructor calls this so that the file is read before the first paint.
    static std::unique_ptr<juce::Drawable> icon = [] {
        char file[MAX_PATH_CHARS] = "compile.svg";
        short folder = 0;
        uint32_t type = 0;
        char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
        if (locatefile_extended(file, &folder, &type, nullptr, 0) || path_topathname(folder, file, full) ||
            path_nameconform(full, native, pathstyle_native, pathform_boot))
            return std::unique_ptr<juce::Drawable>();
        return juce::Drawable::createFromImageFile(juce::File(juce::String::fromUTF8(native)));
    }();
    return icon.get();
}

void CodeBoxComponent::evaluate()
{
    object_method(owner, gensym("compile"));
}

void CodeBoxComponent::resized()
{
    // At 200 by 100 with a margin of 4, the editor gets x 4, y 16, width 192 and height 68. The
    // jmax calls keep a very small box from producing negative sizes.
    const int w = getWidth(), h = getHeight();
    const int width = juce::jmax(0, w - 2 * margin);
    if (insideBar)
        editor.getAnnotationComponent().setBounds(margin, 0, width, juce::jmax(0, h));
    else
        editor.getAnnotationComponent().setBounds(margin, 16, width, juce::jmax(0, h - 32));
}

void CodeBoxComponent::paint(juce::Graphics &g)
{
    if (insideBar)
        return;
    g.fillAll(colour_of(owner, "bgcolor"));
    t_symbol *caption = static_cast<t_symbol *>(object_method(owner, gensym("getcaption")));
    const juce::String text = juce::String::fromUTF8(str_tr(caption ? caption->s_name : ""));
    juce::Font font(juce::Font::getDefaultMonospacedFontName(), 12.5f, juce::Font::bold);
    const float width = font.getStringWidthFloat(text);
    g.setFont(font);
    g.setColour(colour_of(owner, "textcolor"));
    const float h = font.getHeight();
    // The caption ends 5 pixels from the right edge and is centred on y = 8, the middle of the top
    // strip.
    g.drawText(text, juce::Rectangle<float>(getWidth() - 5.0f - width, 8.0f - h / 2, width, h),
               juce::Justification::centredLeft, false);
    const juce::Drawable *icon = compileIcon();
    if (!showCompileIcon || !icon)
        return;
    DrawableRemapper remap(icon);
    remap.setMapColor(juce::Colours::black, jed_theme_colour(iconHover ? "toolbar_enabled_on" : "toolbar_enabled_off"));
    if (auto copy = remap.createRemappedCopy())
        copy->drawWithin(g, juce::Rectangle<float>(10.0f, getHeight() - 13.6f, 10.2f, 10.2f),
                         juce::RectanglePlacement::centred, 1.0f);
}

bool CodeBoxComponent::inIconArea(juce::Point<float> p) const
{
    // In a box 200 high this accepts y from 186.4 to 200. The bounds must follow the rectangle
    // paint() draws the icon in.
    return inIconColumn(p.x) && p.y >= getHeight() - 13.6f && p.y <= getHeight();
}

juce::Component *CodeBoxComponent::boxView() const
{
    return findParentComponentOfClass<BoxComponent>();
}

void CodeBoxComponent::mouseMove(const juce::MouseEvent &e)
{
    if (insideBar)
        return;
    const bool over = inIconArea(e.position);
    if (over != iconHover) {
        iconHover = over;
        repaint();
    }
}

void CodeBoxComponent::mouseExit(const juce::MouseEvent &)
{
    if (insideBar)
        return;
    iconHover = false;
    repaint();
}

void CodeBoxComponent::mouseDown(const juce::MouseEvent &e)
{
    if (insideBar)
        return;
    // Returning here leaves forwarding false, which is how mouseUp tells an icon press from a
    // gesture for the box.
    if (showCompileIcon && inIconArea(e.position)) {
        iconPressed = true;
        repaint();
        return;
    }
    if (auto *patcher = findParentComponentOfClass<PatcherComponent>())
        patcher->grabKeyboardFocus();
    if (!forwarding)
        if (juce::Component *view = boxView())
            view->mouseDown(e.getEventRelativeTo(view));
    forwarding = true;
}

void CodeBoxComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (insideBar || !forwarding)
        return;
    // Cleared during the call so that a drag coming back to this component stops at the check
    // above; set again afterwards for the next drag.
    forwarding = false;
    if (juce::Component *view = boxView())
        view->mouseDrag(e.getEventRelativeTo(view));
    forwarding = true;
}

void CodeBoxComponent::mouseUp(const juce::MouseEvent &e)
{
    if (insideBar)
        return;
    if (forwarding) {
        if (juce::Component *view = boxView())
            view->mouseUp(e.getEventRelativeTo(view));
        forwarding = false;
        return;
    }
    if (showCompileIcon && inIconColumn(e.position.x)) {
        if (inIconArea(e.position)) {
            // Compiles only if the press also began on the icon; sliding onto it with the button
            // down does nothing.
            if (iconPressed)
                object_method(owner, gensym("compile"));
        } else {
            iconHover = false;
        }
    } else {
        iconHover = false;
    }
    iconPressed = false;
    repaint();
}
