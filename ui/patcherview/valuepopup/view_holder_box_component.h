// The box component of a box that shows a view of another patcher: it draws
// nothing itself, lets clicks through to the embedded view (or, with
// "clickthrough", past empty parts of it) and outlines the box.
#pragma once

#include "ui/patcherview/boxes/box_component.h"

class ViewHolderBoxComponent : public BoxComponent {
public:
    ViewHolderBoxComponent(PatcherComponent *owner, t_object *box);
    ~ViewHolderBoxComponent() override;

    using BoxComponent::paint;
    using BoxComponent::paintOverChildren;
    void paint(juce::Graphics &, const juce::AffineTransform &) override {}
    void paintOverChildren(juce::Graphics &g, const juce::AffineTransform &t) override;
    bool doesDisplayPatcherView() const override { return true; }
    void forgetContainedComponent() override { releaseContainedComponent(); }
    bool hitTest(int x, int y) override;

    /** Whether a locked view scrolls the embedded view by a command-shift drag. */
    bool lockedDragScroll() const;
};
