/*
 * Gives a t_jglbox an X window embedded in a box's view. The jglbox side drives the component
 * through a table of hooks taking void pointers, and the component reports moves, visibility and
 * its own deletion back. Both sides depend on the box pointer: once detach clears it, reports and
 * mouse forwarding stop while the component lives on.
 */
#include "app/platform/glbox_component.h"

#include <cstdint>

GLBoxComponent::GLBoxComponent(t_jglbox *b, t_object *v, juce::Component *viewComponent, juce::Component *boxC)
    : juce::XEmbedComponent(false, false), juce::ComponentMovementWatcher(viewComponent), box(b), view(v),
      boxComponent(boxC)
{
    setOpaque(true);
    setVisible(false);
}

GLBoxComponent::~GLBoxComponent()
{
    if (box)
        jglbox_component_deleted(box, this);
}

void GLBoxComponent::componentMovedOrResized(bool, bool)
{
    if (box)
        jglbox_viewcomponent_moved(box, view, this);
}

void GLBoxComponent::componentVisibilityChanged()
{
    // getComponent() is null once the watched component is deleted; isShowing() also takes hidden
    // parents into account.
    if (box && getComponent())
        jglbox_viewcomponent_visibility(box, view, getComponent()->isShowing());
}

juce::Component *GLBoxComponent::forwardTo(const juce::MouseEvent &e) const
{
    // An event that began in the box component is not sent back to it.
    if (!box || !boxComponent || e.originalComponent == boxComponent)
        return nullptr;
    return boxComponent;
}

#define GLBOX_FORWARD(name)                                                                                            \
    void GLBoxComponent::name(const juce::MouseEvent &e)                                                               \
    {                                                                                                                  \
        if (juce::Component *to = forwardTo(e))                                                                        \
            to->name(e.getEventRelativeTo(to));                                                                        \
    }

GLBOX_FORWARD(mouseMove)
GLBOX_FORWARD(mouseEnter)
GLBOX_FORWARD(mouseExit)
GLBOX_FORWARD(mouseDown)
GLBOX_FORWARD(mouseDrag)
GLBOX_FORWARD(mouseUp)
GLBOX_FORWARD(mouseDoubleClick)

namespace {

void *create(t_jglbox *x, t_object *view, void *viewComponent, void *boxComponent)
{
    // Converted to juce::Component before becoming void, because of() casts back from that type;
    // with several base classes the addresses can differ.
    return static_cast<juce::Component *>(new GLBoxComponent(x, view, static_cast<juce::Component *>(viewComponent),
                                                              static_cast<juce::Component *>(boxComponent)));
}

GLBoxComponent *of(void *component)
{
    // Null, or a component of another class, gives null, which the hooks check for.
    return dynamic_cast<GLBoxComponent *>(static_cast<juce::Component *>(component));
}

void set_visible(void *component, bool visible)
{
    if (GLBoxComponent *c = of(component))
        c->setVisible(visible);
}

void set_bounds(void *component, int x, int y, int width, int height)
{
    if (GLBoxComponent *c = of(component))
        c->setBounds(x, y, width, height);
}

void *native_window(void *component)
{
    GLBoxComponent *c = of(component);
    return c ? reinterpret_cast<void *>(static_cast<std::uintptr_t>(c->getHostWindowID())) : nullptr;
}

void detach(void *component)
{
    if (GLBoxComponent *c = of(component))
        c->box = nullptr;
}

const jglbox_component_hooks s_hooks{create, set_visible, set_bounds, native_window, detach};

// Installed before start-up, so that the class finds them.
const bool s_installed = [] {
    jglbox_set_component_hooks(&s_hooks);
    return true;
}();

}
