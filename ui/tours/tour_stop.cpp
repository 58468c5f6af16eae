// Loading and leaving a tour's stops, and the masks and buttons a stop holds.
#include "ui/tours/tourguide.h"
#include "ui/tours/tourholder.h"

#include "app/interface/jmenu_records.h"
#include "app/interface/jtoolbar.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/loader.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstdio>

namespace {

// Folds null into the empty symbol, so callers need a single comparison.
t_symbol *named_or_empty(t_symbol *s)
{
    return s ? s : _sym_nothing;
}

// The last box of the patcher whose subpatcher is called name.
t_object *find_subpatcher(t_object *patcher, t_symbol *name)
{
    // Searches the direct boxes only, not nested subpatchers, and accepts either the name or the
    // title. A later match replaces an earlier one.
    t_object *found = nullptr;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
        t_object *o = jbox_get_object(b);
        // Objects that do not answer "subpatcher" are passed over before the call that relies on
        // it.
        if (!o || !zgetfn(o, gensym("subpatcher")))
            continue;
        long index = 0;
        auto *sub = static_cast<t_object *>(object_subpatcher(o, &index, nullptr));
        if (sub && (jpatcher_get_name(sub) == name || jpatcher_get_title(sub) == name))
            found = sub;
    }
    return found;
}

PatcherFrameComponent *tour_frame(t_tourguide *x)
{
    // The view writes the frame through the pointer passed; without a view it stays null.
    void *frame = nullptr;
    if (x->tourView)
        object_method(x->tourView, gensym("getframecomponent"), &frame);
    return static_cast<PatcherFrameComponent *>(frame);
}

// The toolbar entry's place in the tour window's frame.
bool toolbar_rect(t_tourguide *x, t_symbol *command, t_rect &r)
{
    PatcherFrameComponent *frame = tour_frame(x);
    juce::Component *entry = frame ? frame->getToolbarItemForCommand(command) : nullptr;
    if (!entry)
        return false;
    // Subtracting the frame's position makes the rectangle relative to the frame: an entry at
    // screen x 510 in a frame at 500 gets 10.
    const auto b = entry->getScreenBounds() - frame->getScreenPosition();
    // An entry without width counts as not found, and r is left as it was.
    if (b.getWidth() == 0)
        return false;
    r = {double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
    return true;
}

// Records a box that holds a tourmask. A mask that names a command takes the place of that toolbar
// entry, and one that names none takes its own box's place in the stop view. The rectangle and the
// mask are appended together, so equal indices in the two lists belong together, which
// tourguide_updatemasks relies on.
void tourguide_addmask(t_tourguide *x, t_object *box)
{
    t_object *mask = jbox_get_object(box);
    if (!mask || object_classname(mask) != gensym("tourmask"))
        return;
    t_symbol *command = named_or_empty(object_attr_getsym(mask, gensym("command")));
    t_rect r{};
    if (command != _sym_nothing) {
        // A command without a usable toolbar entry drops the mask altogether, its command
        // included.
        if (!toolbar_rect(x, command, r))
            return;
        // Made on first need, so a null set means that no mask names a command.
        if (!x->maskCommands)
            x->maskCommands = new std::set<t_symbol *>;
        x->maskCommands->insert(command);
        if (t_jcontrol *control = jcontrol_lookup(command)) {
            // The control's enabler, or below it the menu's default command, joins the set along
            // with the command itself.
            if (control->enabler && control->enabler != _sym_nothing)
                x->maskCommands->insert(control->enabler);
        } else if (t_jmenu *menu = jmenu_lookup(command)) {
            if (menu->defaultcommand)
                x->maskCommands->insert(menu->defaultcommand);
        }
    } else {
        if (!x->stopView || jbox_get_rect_for_view(box, x->stopView, &r) != ERR_NONE)
            return;
        // Moves the rectangle from the stop view by the origin that tourguide_loadpatcher read
        // from the holder, so the offset must be known before masks are added.
        r.x += x->offsetX;
        r.y += x->offsetY;
    }
    x->maskRects->push_back(r);
    x->masks->push_back(mask);
    object_attach_byptr_register(x, mask, _sym_box);
}

void tourguide_addbutton(t_tourguide *x, t_object *box)
{
    t_object *button = jbox_get_object(box);
    if (!button || object_classname(button) != gensym("tourbutton"))
        return;
    object_attach_byptr_register(x, button, _sym_box);
    t_symbol *identifier = object_attr_getsym(button, gensym("identifier"));
    // Takes the command from what follows the prefix: "pv_play" adds "play", while "pv_" alone
    // adds nothing.
    if (identifier && std::strncmp(identifier->s_name, "pv_", 3) == 0 && identifier->s_name[3])
        x->buttonCommands->insert(gensym(identifier->s_name + 3));
}

void clear_masks(t_tourguide *x)
{
    // Detaches while the list still names the masks. In tourguide_unloadstop this comes before the
    // loaded patcher is freed.
    for (t_object *mask : *x->masks)
        object_detach_byptr(x, mask);
    x->masks->clear();
    x->maskRects->clear();
    delete x->maskCommands;
    x->maskCommands = nullptr;
}

}

void tourguide_setupmasks(t_tourguide *x)
{
    // Starts from empty lists, so a repeated call does not add the masks twice.
    clear_masks(x);
    x->buttonCommands->clear();
    if (!x->stopPatcher)
        return;
    for (t_object *b = jpatcher_get_firstobject(x->stopPatcher); b; b = jbox_get_nextobject(b))
        tourguide_addmask(x, b);
    for (t_object *b = jpatcher_get_firstobject(x->stopPatcher); b; b = jbox_get_nextobject(b))
        tourguide_addbutton(x, b);
    tourguide_updatemasks(x);
}

void tourguide_updatemasks(t_tourguide *x)
{
    // Only masks that name a command are measured again, as toolbar entries can move within the
    // frame. If an entry cannot be found now, its mask keeps the last rectangle.
    for (size_t i = 0; i < x->masks->size() && i < x->maskRects->size(); ++i) {
        t_symbol *command = named_or_empty(object_attr_getsym((*x->masks)[i], gensym("command")));
        t_rect r{};
        if (command != _sym_nothing && toolbar_rect(x, command, r))
            (*x->maskRects)[i] = r;
    }
    if (x->holder)
        tourholder_repaint(x->holder);
}

// Loads the file, picks the patcher to show as the stop, makes a view of it and then builds the
// masks. Returning early, for an empty name, a file not found or a failed load, leaves the current
// stop fields untouched, though the listeners are already cleared.
void tourguide_loadpatcher(t_tourguide *x, t_symbol *file, t_symbol *subpatcher, long transparent, long lockedit)
{
    x->listeners->clear();
    char name[2048];
    std::snprintf(name, sizeof name, "%s", file ? file->s_name : "");
    short path = 0;
    uint32_t type = 0;
    if (!name[0] || locatefile_extended(name, &path, &type, nullptr, 0) != 0)
        return;
    // The symbol points to this guide just for the duration of the load, so that objects being
    // loaded can find it there. The former value is put back before the result is tested, so a
    // failed load restores it too.
    t_symbol *binding = tourguide_sym();
    void *before = binding->s_thing;
    binding->s_thing = &x->ob;
    auto *loaded = static_cast<t_object *>(fileload(name, path));
    binding->s_thing = static_cast<t_object *>(before);
    if (!loaded)
        return;
    // A subpatcher that is named but not found falls back to the whole loaded patcher.
    t_object *stop = loaded;
    if (subpatcher && subpatcher != _sym_nothing)
        if (t_object *sub = find_subpatcher(loaded, subpatcher))
            stop = sub;

    if (x->tourPatcher) {
        t_jrgba colour = x->bgcolor;
        // For a transparent stop, its own locked colour goes to the tour patcher behind it and the
        // stop is made clear. The colour must be read before it is overwritten.
        if (transparent) {
            jpatcher_get_locked_bgcolor(stop, &colour);
            const t_jrgba clear{0, 0, 0, 0};
            object_attr_setjrgba(stop, gensym("locked_bgcolor"), &clear);
        }
        object_attr_setjrgba(x->tourPatcher, gensym("locked_bgcolor"), &colour);
        object_attr_setjrgba(x->tourPatcher, gensym("editing_bgcolor"), &colour);
    }
    object_obex_storeflags(stop, binding, &x->ob, CONTAINER_FLAG_REF);

    // The stop may be a subpatcher inside the loaded patcher, so both are kept: one to show, the
    // other to free.
    x->stopPatcher = stop;
    x->loadedPatcher = loaded;
    object_attr_setlong(stop, _sym_noedit, lockedit);
    if (x->tourView) {
        object_attr_setlong(x->tourView, gensym("overridelockedcommandenable"), 1);
        t_dictionary *args = dictionary_new();
        dictionary_appendobject_flags(args, gensym("ownerview"), x->tourView, CONTAINER_FLAG_REF);
        t_atom av[3];
        atom_setobj(av, stop);
        atom_setsym(av + 1, gensym("tourholder"));
        atom_setobj(av + 2, args);
        x->stopView = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 3, av));
        object_free(args);
    }
    if (x->stopView) {
        object_attr_setobj(x->stopView, _sym_owner, &x->ob);
        x->holder = static_cast<t_object *>(object_method(x->stopView, gensym("getholder")));
        if (x->holder) {
            object_method(x->holder, gensym("setguide"), x);
            // The offsets are fetched before tourguide_setupmasks runs, because it adds them to
            // each mask placed by its box.
            t_rect r{};
            object_method(x->holder, gensym("getpatcherrect"), &r);
            x->offsetX = r.x;
            x->offsetY = r.y;
        }
    }
    tourguide_setupmasks(x);
    if (x->stopView)
        object_attach_byptr_register(x, x->stopView, _sym_nobox);
}

void tourguide_unloadstop(t_tourguide *x)
{
    // The view is detached while its pointer is still at hand.
    if (x->stopView)
        object_detach_byptr(x, x->stopView);
    clear_masks(x);
    x->buttonCommands->clear();
    x->listeners->clear();
    // The pointer is copied and the fields cleared before the free, so code that runs during it
    // finds no stop in the guide. The loaded patcher is freed rather than the stop, which may be
    // only a part of it.
    t_object *loaded = x->loadedPatcher;
    x->loadedPatcher = x->stopPatcher = x->stopView = x->holder = nullptr;
    x->offsetX = x->offsetY = 0;
    if (loaded)
        object_free(loaded);
}
