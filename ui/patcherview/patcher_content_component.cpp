/*
 * Serves as the drawing surface and the event relay of a patcher component. It keeps nothing but a
 * reference to that component, which must outlive it, and asks it for the patcher, the lock state
 * and the band rectangle whenever it paints. JUCE calls paint before the children and
 * paintOverChildren after them, which puts the background below the layers and the band above.
 * Mouse and key events are passed on unchanged, and for keys the owner's answer decides whether
 * the key counts as used.
 */
#include "ui/patcherview/patcher_content_component.h"
#include "ui/patcherview/patcher_component.h"

#include "graphics/draw/jgraphics_juce.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/sysmem.h"
#include "zov/jpatcher_api.h"
#include "zov/symbol.h"

PatcherContentComponent::PatcherContentComponent(PatcherComponent &o) : owner(o)
{
    // An opaque component promises JUCE to cover its whole area, since nothing behind it is
    // repainted; the background colour therefore has to be solid.
    setOpaque(true);
    setWantsKeyboardFocus(true);
    setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
}

juce::Colour PatcherContentComponent::getBackgroundColour() const
{
    t_jrgba c{1, 1, 1, 1};
    t_object *patcher = owner.patcher;
    if (patcher) {
        // A patcher without the colour of that state keeps white.
        const bool locked = owner.getLocked();
        long ac = 0;
        t_atom *av = nullptr;
        t_symbol *name = gensym(locked ? "locked_bgcolor" : "editing_bgcolor");
        // Fewer than three atoms cannot make a colour, so white stays.
        if (object_attr_getvalueof(patcher, name, &ac, &av) == ERR_NONE && ac >= 3)
            c = t_jrgba{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), ac > 3 ? atom_getfloat(av + 3) : 1.0};
        // The array was allocated by the getter, as av went in null, and is released even when its
        // values were not used.
        if (av)
            sysmem_freeptr(av);
    }
    // Any alpha read above is dropped here to keep the promise of opacity.
    return juce_color_from_jrgba(&c).withAlpha(1.0f);
}

void PatcherContentComponent::paint(juce::Graphics &g)
{
    g.fillAll(getBackgroundColour());
}

void PatcherContentComponent::resized()
{
    // With every child at the local bounds, a point in a layer has the same coordinates in the
    // content.
    for (int i = 0; i < getNumChildComponents(); ++i)
        getChildComponent(i)->setBounds(getLocalBounds());
}

void PatcherContentComponent::paintOverChildren(juce::Graphics &g)
{
    if (!owner.isRubberBandActive())
        return;
    const juce::Rectangle<int> band = owner.getRubberBandRect();
    g.setColour(juce::Colours::white);
    g.drawRect(band, 1);
    g.setColour(patchercomponent_statics().box_selectioncolor);
    // The fill also covers the outline, so how much white remains depends on the alpha of the
    // selection colour.
    g.fillRect(band);
}

void PatcherContentComponent::mouseEnter(const juce::MouseEvent &e)
{
    owner.mouseEnter(e);
}

void PatcherContentComponent::mouseExit(const juce::MouseEvent &e)
{
    owner.mouseExit(e);
}

void PatcherContentComponent::mouseDown(const juce::MouseEvent &e)
{
    owner.mouseDown(e);
}

void PatcherContentComponent::mouseDrag(const juce::MouseEvent &e)
{
    owner.mouseDrag(e);
}

void PatcherContentComponent::mouseUp(const juce::MouseEvent &e)
{
    owner.mouseUp(e);
}

void PatcherContentComponent::mouseMove(const juce::MouseEvent &e)
{
    owner.mouseMove(e);
}

void PatcherContentComponent::mouseDoubleClick(const juce::MouseEvent &e)
{
    owner.mouseDoubleClick(e);
}

void PatcherContentComponent::mouseMagnify(const juce::MouseEvent &e, float scale)
{
    owner.mouseMagnify(e, scale);
}

bool PatcherContentComponent::keyPressed(const juce::KeyPress &key)
{
    return owner.keyPressedFromContentComponent(key);
}

bool PatcherContentComponent::keyStateChanged(bool isKeyDown)
{
    return owner.keyStateChangedFromContentComponent(isKeyDown);
}
