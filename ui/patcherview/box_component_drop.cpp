// A box component takes drags for its box, in its own coordinates, and gives
// its box's hint as its tooltip.
#include "ui/patcherview/box_component.h"

#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/symbol.h"

t_object *BoxComponent::getDragReceiver()
{
    setRecipientComponent(this);
    return box;
}

void *BoxComponent::getDragReference()
{
    return getView();
}

juce::String BoxComponent::getTooltip()
{
    t_symbol *hint = box ? jbox_get_hint(box) : nullptr;
    if (!hint || hint == _sym_nothing || !hint->s_name[0])
        return {};
    return juce::String::fromUTF8(hint->s_name);
}
