#include "ui/patcherview/patcher_component.h"

PatcherComponent::PatcherComponent() : boxComponents(hashtab_new(0))
{
    // The table holds components, not objects: never free its values.
    hashtab_flags(boxComponents, CONTAINER_FLAG_DATA);
}

PatcherComponent::~PatcherComponent()
{
    hashtab_chuck(boxComponents);
}

void PatcherComponent::addBoxComponent(BoxComponent *component)
{
    hashtab_store(boxComponents, reinterpret_cast<t_symbol *>(component->box), component);
}

void PatcherComponent::removeBoxComponent(BoxComponent *component)
{
    hashtab_chuckkey(boxComponents, reinterpret_cast<t_symbol *>(component->box));
}

BoxComponent *PatcherComponent::getBoxComponent(t_object *box) const
{
    void *value = nullptr;
    if (!box || hashtab_lookup(boxComponents, reinterpret_cast<t_symbol *>(box), &value) != ERR_NONE)
        return nullptr;
    return static_cast<BoxComponent *>(value);
}
