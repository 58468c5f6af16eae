// A box component takes drags for its box, in its own coordinates.
#include "ui/patcherview/box_component.h"

t_object *BoxComponent::getDragReceiver()
{
    setRecipientComponent(this);
    return box;
}

void *BoxComponent::getDragReference()
{
    return view;
}
