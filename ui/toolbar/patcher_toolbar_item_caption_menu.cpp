// The context menu of a toolbar entry's caption: the links of the
// documentation topics it names (ids 1 to 999), then the entries its
// control object offers (ids from 1000).
#include "ui/toolbar/patcher_toolbar_item_component.h"

#include "database/docs/topics.h"

#include "graphics/draw/draw_records.h"
#include "zov/atom.h"
#include "zov/jpopupmenu.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/dictionary.h"
#include "zov/sysmem.h"

// The topics come with the application library, which some programs leave out.
#pragma weak topics_forcommand
#pragma weak topics_enumerate_forcommand
#pragma weak topics_itemchosen_forcommand

namespace {

// The topics' links as items 1 to 999 under a header; whether any was added.
bool add_topic_items(t_jpopupmenu *popup, t_symbol *s)
{
    long count = 0;
    t_atom *links = nullptr;
    // A weak function that was not linked in has a null address, so it is tested before the call.
    if (!topics_enumerate_forcommand || topics_enumerate_forcommand(s, &count, &links) != 0 || !count || !links)
        return false;
    jpopupmenu_addheader(popup, "Documentation");
    bool added = false;
    // The bound keeps the ids at 999 or below, clear of the control's entries from 1000.
    for (long i = 0; i < count && i < 999; ++i) {
        auto *link = reinterpret_cast<t_dictionary *>(atom_getobj(links + i));
        t_symbol *title = nullptr;
        const char *text = nullptr;
        if (link && dictionary_getsym(link, gensym("title"), &title) == 0 && title)
            text = title->s_name;
        else if (link)
            dictionary_getstring(link, gensym("title"), &text);
        // A link without a title is skipped but still uses up its id. If the first of two links
        // has none, the second keeps id 2, and showCaptionMenu passes on index 1, its place in the
        // list.
        if (!text)
            continue;
        jpopupmenu_additem(popup, 1 + static_cast<int>(i), text, nullptr, 0, 0, nullptr);
        added = true;
    }
    sysmem_freeptr(links);
    return added;
}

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

// Asks whether the control's class answers the message at all, so that getCaptionMenu sends it
// only where it is understood.
bool PatcherToolbarItemComponent::hasCaptionMenu() const
{
    return controlObject && zgetfn(controlObject, gensym("enumcaptionmenu"));
}

// Answers without building a menu. It can be true while getCaptionMenu still returns null, for
// instance when the control lists no entries.
bool PatcherToolbarItemComponent::captionOffersMenu() const
{
    t_symbol *s = caption_symbol(command, item, control);
    return (s && topics_forcommand && topics_forcommand(s)) || hasCaptionMenu();
}

// The caller owns the returned menu and must destroy it. Null means there is nothing to show, and
// then symbol is left unwritten.
t_jpopupmenu *PatcherToolbarItemComponent::getCaptionMenu(t_symbol **symbol)
{
    t_symbol *s = caption_symbol(command, item, control);
    if (!s)
        return nullptr;
    t_jpopupmenu *popup = jpopupmenu_create();
    jpopupmenu_setstandardstyle(popup, 1, 0, 11);
    jpopupmenu_setheadercolor(popup, zov_draw::jrgba_from_colour(juce::Colours::orange));
    bool added = add_topic_items(popup, s);
    if (hasCaptionMenu()) {
        long count = 0;
        t_atom *atoms = nullptr;
        // The control fills in the count and an array that is freed below, even when the count is
        // zero.
        object_method(controlObject, gensym("enumcaptionmenu"), s, &count, &atoms);
        if (count > 0 && atoms) {
            jpopupmenu_addheader(popup, getCaption().toRawUTF8());
            for (long i = 0; i < count; ++i) {
                t_symbol *entry = atom_getsym(atoms + i);
                const char *text = entry && entry->s_name ? entry->s_name : "";
                // A leading "-" marks an entry shown but not chosen.
                const bool disabled = text[0] == '-';
                // The text "-Tuning" is shown as "Tuning" and disabled. Disabled entries use up
                // ids too, so an id less 1000 is the index in the control's own list.
                jpopupmenu_additem(popup, 1000 + static_cast<int>(i), disabled ? text + 1 : text, nullptr, 0,
                                   disabled, nullptr);
            }
            added = true;
        }
        if (atoms)
            sysmem_freeptr(atoms);
    }
    // A menu without a single entry is destroyed here, since the caller gets no pointer to do it
    // with.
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
    // The popup waits for the choice, and meanwhile the entry or its caption may be deleted. The
    // two pointers turn null on their own, so they are tested afterwards in place of this and
    // caption.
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
    // Uses only locals, so a topic still opens when the entry has gone in the meantime.
    if (chosen >= 1 && chosen < 1000 && topics_itemchosen_forcommand)
        topics_itemchosen_forcommand(symbol, chosen - 1);
    // self is tested before controlObject because reading the member needs a living entry. Id 1002
    // reaches the control as index 2.
    if (chosen >= 1000 && self && controlObject)
        object_method(controlObject, gensym("captionmenu"), reinterpret_cast<void *>(t_ptr_int(chosen - 1000)));
}
