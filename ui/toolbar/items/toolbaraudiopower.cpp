#include "ui/toolbar/items/toolbaraudiopower.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/toolbar/toolbar_icon.h"
#include "ui/toolbar/toolbar_mixer.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

t_class *s_class = nullptr;

void *audiopower_new(PatcherToolbarItemComponent *owner, t_jcontrol *control)
{
    auto *x = static_cast<t_toolbaraudiopower *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->control = control;
    x->component = nullptr;
    x->mixerOwner = nullptr;
    // The preferences window's patcher gets an output to switch.
    const auto *toolbar = owner ? owner->getToolbar() : nullptr;
    if (toolbar && toolbar->getToolbarId() == gensym("preferenceswindow_group"))
        if (t_object *view = owner->getActivePatcherview())
            if (t_object *patcher = patcherview_get_patcher(view))
                newobject_sprintf(patcher, "@zovclass newobj @text dac~ @hidden 1");
    return x;
}

// The holder deletes the component before freeing the object.
void audiopower_free(t_toolbaraudiopower *x)
{
    if (x->mixerOwner)
        object_detach_byptr(x, x->mixerOwner);
}

void audiopower_createcomponent(t_toolbaraudiopower *x, juce::Component **out)
{
    x->component = new ToolbarAudioPowerComponent(x->owner, x, x->control);
    *out = x->component;
}

void audiopower_notify(t_toolbaraudiopower *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (sender != x->mixerOwner || !x->mixerOwner)
        return;
    if (msg == _sym_free) {
        x->mixerOwner = nullptr;
        return;
    }
    t_symbol *attr = data && msg == _sym_attr_modified ? static_cast<t_symbol *>(object_method(data, _sym_getname))
                                                       : nullptr;
    if (attr == gensym("started") && x->component)
        x->component->repaint();
}

}

t_object *toolbaraudiopower_mixerowner(t_toolbaraudiopower *x)
{
    if (!x->mixerOwner && x->owner)
        if (t_object *view = x->owner->getActivePatcherview())
            if ((x->mixerOwner = toolbar_mixer_owner(view)))
                object_attach_byptr_register(x, x->mixerOwner, _sym_nobox);
    return x->mixerOwner;
}

ToolbarAudioPowerComponent::ToolbarAudioPowerComponent(PatcherToolbarItemComponent *item, t_toolbaraudiopower *object,
                                                       t_jcontrol *control)
    : ToolbarControlComponent(item, &object->ob, control), owner(object)
{
    jsvg_load_drawable(gensym("audiopower.svg"), &icon);
}

bool ToolbarAudioPowerComponent::isLocal() const
{
    return toolbar_audio_is_local(item ? item->getActivePatcherview() : nullptr, toolbaraudiopower_mixerowner(owner));
}

juce::Colour ToolbarAudioPowerComponent::foreground() const
{
    juce::Colour c(0x00000000);
    if (!isEnabled()) {
        jcolor_getjucecolor(
            gensym(isToolbarWindowActive() ? "toolbar_disabled_active" : "toolbar_disabled_inactive"), c);
        return c;
    }
    t_object *mixer = toolbaraudiopower_mixerowner(owner);
    if (mixer && object_attr_getlong(mixer, gensym("started"))) {
        jcolor_getjucecolor(gensym(isLocal() ? "local_audiocolor" : "audiocolor"), c);
        return c;
    }
    juce::Colour on;
    getEnabledColors(on, c);
    return c;
}

void ToolbarAudioPowerComponent::mouseDown(const juce::MouseEvent &e)
{
    if (e.mods.isPopupMenu() || e.mods.isAltDown() || !isEnabled())
        return;
    t_object *mixer = toolbaraudiopower_mixerowner(owner);
    if (!mixer)
        return;
    t_atom on;
    atom_setlong(&on, object_attr_getlong(mixer, gensym("started")) ? 0 : 1);
    object_handlecommand(mixer, gensym("audiopower"), 1, &on, nullptr);
    repaint();
}

void ToolbarAudioPowerComponent::paint(juce::Graphics &g)
{
    const auto area = item ? item->getContentCenterArea(getWidth(), getHeight())
                           : getLocalBounds().toFloat().withSizeKeepingCentre(16, 16);
    toolbar_paint_icon(g, icon, foreground(), isToolbarWindowActive(), area);
}

extern "C" void toolbaraudiopower_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("toolbaraudiopower", fn_cast<method>(audiopower_new), fn_cast<method>(audiopower_free),
                           sizeof(t_toolbaraudiopower), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(audiopower_createcomponent), "createcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(audiopower_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}
