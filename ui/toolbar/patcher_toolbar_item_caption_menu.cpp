// The context menu of a toolbar entry's caption: the entries its control
// object offers. Documentation topics join it once the topic index exists.
#include "ui/toolbar/patcher_toolbar_item_component.h"

#include "graphics/draw/draw_records.h"
#include "zov/atom.h"
#include "zov/jpopupmenu.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// The symbol a caption menu is for: the command's message, else the item's
// id, else the control's.
t_symbol *caption_symbol(const t_jcommand *command, const t_jtoolbaritem *item, const t_jcontrol *control)
{
    if (command && command->message)
        return command->message;
    if (item && item->name && item->name->s_name[0])
        return item->name;
    return control ? control->id : nullptr;
}

}

bool PatcherToolbarItemComponent::hasCaptionMenu() const
{
    return controlObject && zgetfn(controlObject, gensym("enumcaptionmenu"));
}

t_jpopupmenu *PatcherToolbarItemComponent::getCaptionMenu(t_symbol **symbol)
{
    t_symbol *s = caption_symbol(command, item, control);
    if (!s)
        return nullptr;
    t_jpopupmenu *popup = jpopupmenu_create();
    jpopupmenu_setstandardstyle(popup, 1, 0, 11);
    jpopupmenu_setheadercolor(popup, zov_draw::jrgba_from_colour(juce::Colours::orange));
    bool added = false;
    if (hasCaptionMenu()) {
        long count = 0;
        t_atom *atoms = nullptr;
        object_method(controlObject, gensym("enumcaptionmenu"), s, &count, &atoms);
        if (count > 0 && atoms) {
            jpopupmenu_addheader(popup, getCaption().toRawUTF8());
            for (long i = 0; i < count; ++i) {
                t_symbol *entry = atom_getsym(atoms + i);
                const char *text = entry && entry->s_name ? entry->s_name : "";
                // A leading "-" marks an entry shown but not chosen.
                const bool disabled = text[0] == '-';
                jpopupmenu_additem(popup, 1000 + static_cast<int>(i), disabled ? text + 1 : text, nullptr, 0,
                                   disabled, nullptr);
            }
            added = true;
        }
        if (atoms)
            sysmem_freeptr(atoms);
    }
    if (!added) {
        jpopupmenu_destroy(popup);
        return nullptr;
    }
    if (symbol)
        *symbol = s;
    return popup;
}

void PatcherToolbarItemComponent::showCaptionMenu()
{
    if (!caption)
        return;
    t_symbol *symbol = nullptr;
    t_jpopupmenu *popup = getCaptionMenu(&symbol);
    if (!popup)
        return;
    juce::Component::SafePointer<PatcherToolbarItemComponent> self(this);
    juce::Component::SafePointer<ToolbarCaptionComponent> shown(caption.get());
    caption->setMenuShowing(true);
    const auto r = caption->getScreenBounds();
    const t_rect above{static_cast<double>(r.getX()), static_cast<double>(r.getY()),
                       static_cast<double>(r.getWidth()), static_cast<double>(r.getHeight())};
    const int chosen = jpopupmenu_popup_aboverect(popup, above, 0);
    jpopupmenu_destroy(popup);
    if (shown)
        shown->setMenuShowing(false);
    // Ids below 1000 name documentation topics, which have no index here yet.
    if (chosen >= 1000 && self && controlObject)
        object_method(controlObject, gensym("captionmenu"), reinterpret_cast<void *>(t_ptr_int(chosen - 1000)));
}
