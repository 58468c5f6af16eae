// The colour cell's swatch, and colours dragged out of it and onto it.
#include "ui/dataview/gui/cells/colour_cell.h"

#include "graphics/draw/jgraphics_juce.h"
#include "patcher/styles/dynamiccolor.h"
#include "ui/dataview/gui/data_view_component.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/attr.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/jgraphics_atoms.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// Looks the name up at each call, so a changed theme shows at the next paint; black is the
// starting value.
juce::Colour theme(const char *name)
{
    t_jrgba c{0, 0, 0, 1};
    jcolor_getcolor(gensym(name), &c, nullptr);
    return juce_color_from_jrgba(&c);
}

// The drag's description is text, from which the drag object is found again; callers test the
// result for null.
t_object *drag_of(const juce::DragAndDropTarget::SourceDetails &details)
{
    return jdrag_fromstring(details.description.toString().toRawUTF8());
}

// The item's "color" attribute, when it holds one.
bool dropped_colour(t_object *item, t_jrgba &c)
{
    long ac = 0;
    t_atom *av = nullptr;
    const bool has = object_attr_getvalueof(item, gensym("color"), &ac, &av) == ERR_NONE && ac >= 3;
    if (has)
        atomstojrgba(ac, av, &c);
    // The attribute's atoms belong to the caller, so they are freed even when there were too few
    // for a colour.
    if (av)
        sysmem_freeptr(av);
    return has;
}

}

void ColorCustomComponent::paint(juce::Graphics &g)
{
    setState(); // the value is read at every paint
    // Leaves 4 pixels on each side up to a width of 180: a cell 100 wide gets 92, and at 188 both
    // branches meet.
    const float w = getWidth() < 188 ? static_cast<float>(getWidth() - 8) : 180.0f;
    const float h = static_cast<float>(getHeight() - 6);
    const juce::Rectangle<float> swatch(4, 3, w, h);
    // Half the height as radius makes the ends full half circles.
    const float radius = 0.5f * h;
    const t_jrgba shown = shownColour();
    const juce::Colour c = juce_color_from_jrgba(&shown);
    if (fillMode) {
        juce::FillType type;
        jgraphics_filltype_from_fillspec(&fill, swatch.getX(), swatch.getY(), swatch.getWidth(), swatch.getHeight(),
                                         type);
        g.setFillType(type);
    } else if (shown.alpha != 1.0) {
        // Over black and over white, split on the diagonal.
        const float cx = 4 + 0.5f * w, cy = 3 + 0.5f * h;
        // The two points lie very close together, so the blend looks like an edge running from
        // bottom left to top right. With w 180 and h 20 the centre is (94, 13) and the points are
        // (93.8, 11.2) and (94.2, 14.8).
        g.setGradientFill(juce::ColourGradient(juce::Colours::black.overlaidWith(c), cx - 0.01f * h, cy - 0.01f * w,
                                               juce::Colours::white.overlaidWith(c), cx + 0.01f * h, cy + 0.01f * w,
                                               false));
    } else {
        g.setColour(juce::Colours::white.overlaidWith(c));
    }
    g.fillRoundedRectangle(swatch, radius);
    // A disabled cell fades its border and text, while the swatch keeps its true colour.
    const float alpha = isEnabled() ? 1.0f : 0.5f;
    // A drag over the cell takes precedence over an open popup; either one also doubles the line
    // width.
    const char *border = dragHover ? "patcher_box_selection" : popupOpen ? "text_editingcolor" : "zovwindow_posttext";
    g.setColour(theme(border).withAlpha(alpha));
    g.drawRoundedRectangle(swatch, radius, dragHover || popupOpen ? 2.0f : 1.0f);
    if (colourMode == 2 && dynamicOn) {
        const juce::Font cellFont = owner->getCellFont();
        g.setFont(cellFont.withHeight(0.93f * cellFont.getHeight()).boldened());
        // Light text on a dark colour and dark text on a light one, judged by the colour shown.
        const juce::Colour text = c.getPerceivedBrightness() < 0.6f ? juce::Colours::white.darker(0.15f)
                                                                    : juce::Colours::black.brighter(0.25f);
        g.setColour(text.withAlpha(alpha));
        // Falls back from the readable name to the plain name, and then to no text.
        t_symbol *label = dynamicHumanName ? dynamicHumanName : dynamicName;
        g.drawText(juce::String::fromUTF8(label ? label->s_name : ""), juce::Rectangle<float>(10, 3, w - 12, h),
                   juce::Justification::centredLeft, true);
    }
    paintSeparator(g);
}

juce::Image ColorCustomComponent::createColorBox() const
{
    // At least one pixel, because an image needs a size above zero.
    const int side = juce::jmax(1, getHeight());
    juce::Image image(juce::Image::ARGB, side, side, true);
    juce::Graphics g(image);
    const t_jrgba shown = shownColour();
    g.fillAll(juce_color_from_jrgba(&shown));
    g.setColour(juce::Colours::black);
    g.drawRect(0, 0, side, side, 1);
    return image;
}

void ColorCustomComponent::mouseDown(const juce::MouseEvent &)
{
    // With a column menu open, the press is treated as a click outside it.
    if (owner->isColumnMenuShowing())
        inputAttemptWhenModal();
}

void ColorCustomComponent::mouseDrag(const juce::MouseEvent &e)
{
    // A fill has no colour to carry.
    if (!e.mouseWasDraggedSinceMouseDown() || fillMode || dragStarted)
        return;
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (!container)
        return;
    juce::Image image = createColorBox();
    image.multiplyAllAlphas(0.9f);
    // Negative, so the image hangs from the pointer as the cell does: at (30, 8) in the cell its
    // corner lies 30 left of and 8 above the pointer.
    const juce::Point<int> offset(-e.x, -e.y);
    const t_jrgba shown = shownColour();
    // The text carries both the theme name with its on flag and the colour shown, so the receiver
    // can use either.
    const char *description = jdrag_color_tostring(options, colourMode == 2, dynamicName, dynamicOn, shown.red,
                                                   shown.green, shown.blue, shown.alpha);
    // Set before the drag starts, so further moves of the same press do not start another.
    dragStarted = true;
    container->startDragging(juce::String::fromUTF8(description ? description : ""), this,
                             juce::ScaledImage(image, 1.0), true, &offset);
}

void ColorCustomComponent::mouseUp(const juce::MouseEvent &e)
{
    if (!isEnabled())
        return;
    dragStarted = false;
    // The end of a drag is not a click and must not open the popup.
    if (e.mouseWasDraggedSinceMouseDown())
        return;
    if (owner->isColumnMenuShowing()) {
        inputAttemptWhenModal();
        return;
    }
    // The click report may lead to the cell being deleted, so it is checked before the popup is
    // opened.
    juce::Component::SafePointer<ColorCustomComponent> alive(this);
    notifyClicked();
    if (alive)
        popUpColourSelector();
}

bool ColorCustomComponent::isInterestedInDragSource(const SourceDetails &details)
{
    t_object *drag = drag_of(details);
    if (!drag)
        return false;
    // Actions left on the drag are cleared before its roles are matched. Both roles count as
    // interesting, though itemDropped takes a value only from a colour.
    jdrag_clearactions(drag);
    return jdrag_matchdragrole(drag, gensym("attribute"), 0) || jdrag_matchdragrole(drag, gensym("color"), 0);
}

void ColorCustomComponent::itemDragEnter(const SourceDetails &)
{
    dragHover = true;
    repaint();
}

void ColorCustomComponent::itemDragExit(const SourceDetails &)
{
    dragHover = false;
    repaint();
}

void ColorCustomComponent::itemDropped(const SourceDetails &details)
{
    t_object *drag = drag_of(details);
    // An attribute drag only shows where it would go.
    if (drag && !jdrag_matchdragrole(drag, gensym("attribute"), 0) && jdrag_matchdragrole(drag, gensym("color"), 0)) {
        t_object *item = jdrag_getobject(drag, 0);
        t_jrgba c{0, 0, 0, 1};
        // An item without a colour gives nothing to take.
        if (item && dropped_colour(item, c)) {
            // An item in dynamic mode brings its own name and on flag; its colour is looked up
            // here so that the swatch can show it.
            if (object_attr_getlong(item, gensym("dynamic_mode"))) {
                dynamicName = object_attr_getsym(item, gensym("dynamic_name"));
                dynamicHumanName = dynamiccolor_colorname_to_humanname(dynamicName);
                dynamicOn = object_attr_getlong(item, gensym("dynamic_on")) != 0;
                jcolor_getcolor(dynamicName, &dynamicColour, nullptr);
            }
            // If the popup already has a change open, the drop joins it; ending it here would
            // close that change too early.
            const bool opened = !changeOpen;
            if (opened)
                beginChange();
            // The name and on flag reach the client only if this cell is in mode 2, because a drop
            // does not alter colourMode.
            handleColorChange(c, dynamicOn, dynamicName);
            if (opened)
                endChange();
        }
    }
    // Cleared whether or not anything was taken, so the highlight goes away after a refused drop
    // too.
    dragHover = false;
    repaint();
}
