// Inserting objects and messages at a point of a patcher view: the box
// dictionary made from the text and the point, created through the
// patcher's editing controller with the placement flags of a new box.
#include "ui/patcherview/patcherview_internal.h"

#include "app/prefs/preferences.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jinput.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <cmath>
#include <cstring>

namespace patcherview_detail {

namespace {

// Where the mouse was at the previous insertion.
int s_lastmouse_x = 0, s_lastmouse_y = 0;

// Clearing the edit box ends typing that is in progress. The insertion functions call it before
// they make a box, so the old box stops being edited first. Without a component there is nothing
// to end.
void end_editing(view *x)
{
    if (PatcherComponent *c = component(x))
        c->setEditBox(nullptr);
}

// The answer is never null: an empty list, a null pointer or a leading number such as 440 gives
// the empty symbol. Callers can therefore read s_name without a check.
t_symbol *first_symbol(long ac, t_atom *av)
{
    return ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : S("");
}

}

// Called once per insertion, since the call itself stores the mouse position. A second call
// without a mouse move would see an unchanged position and add 0x20.
long patcherview_insertflags(view *x)
{
    long flags = 0x859;
    // The preference is only read once the preferences class exists. Bit 0x400 is the whole
    // difference between 0x859 and 0xC59, and it needs the preference, a patching view and shift
    // held down together.
    const bool mechanics = preferences_class() && preferences_getlong("patchingmechanics");
    if (mechanics && !x->presentation && (jkeyboard_getcurrentmodifiers() & eShiftKey))
        flags = 0xC59;
    int mx = 0, my = 0;
    jmouse_getposition_global(&mx, &my);
    // The mouse has not moved since the last insertion, in this view or another, as one pair of
    // coordinates serves them all. 0x859 then becomes 0x879, and 0xC59 becomes 0xC79.
    if (mx == s_lastmouse_x && my == s_lastmouse_y)
        flags |= 0x20;
    s_lastmouse_x = mx;
    s_lastmouse_y = my;
    return flags;
}

// Creates one box from its dictionary. The caller keeps ownership of the dictionary and frees it
// on success and on the silent return alike. Nothing is returned: a caller that wants the new box
// asks for it through jpatcher_getnewobjects, as the text and message insertions do.
void patcherview_doinsert(view *x, t_dictionary *box)
{
    t_object *controller = x->patcher ? jpatcher_get_controller(x->patcher) : nullptr;
    if (!controller || !box)
        return;
    // The controller receives a dictionary holding the box under the key "box", passed as a single
    // object atom.
    t_dictionary *wrapper = dictionary_new();
    dictionary_appenddictionary(wrapper, S("box"), reinterpret_cast<t_object *>(box));
    t_atom a;
    atom_setobj(&a, wrapper);
    // The view is set on the controller only around the creating call and cleared right after it,
    // so a later use of the controller does not find this view still set.
    jpatchercontroller_setpatcherview(controller, &x->ob);
    jpatchercontroller_setautoeditnextbox(controller);
    jpatchercontroller_newobjects(controller, patcherview_insertflags(x), 1, &a);
    jpatchercontroller_setpatcherview(controller, nullptr);
    // The box dictionary stays the caller's.
    dictionary_chuckentry(wrapper, S("box"));
    // Only the wrapper goes here. With the box entry still in it, the free would take the caller's
    // dictionary too, and the caller frees that itself.
    object_free(wrapper);
}

// A "newobj" box at the point, inserted as any box is, opened for typing
// with the given text; the completion list waits for the box text field.
t_object *patcherview_inserttextobj_autocomplete(view *x, long ac, t_atom *av, t_pt pt, long)
{
    end_editing(x);
    t_object *controller = x->patcher ? jpatcher_get_controller(x->patcher) : nullptr;
    if (!controller)
        return nullptr;
    // The position is written into the text with two decimals: a point at 100.456, 20 becomes
    // "100.46 20.00".
    t_dictionary *d = dictionary_sprintf("@patching_position %.2f %.2f @zovclass newobj @orderfront 1", pt.x, pt.y);
    if (!d)
        return nullptr;
    // Keeping is switched on before the insertion so that the new box can be fetched afterwards,
    // and switched off again below once it has been read.
    jpatchercontroller_setkeepnewobjects(controller, 1);
    patcherview_doinsert(x, d);
    object_free(d);
    long count = 0;
    t_atom *made = nullptr;
    t_object *first = nullptr;
    if (jpatcher_getnewobjects(x->patcher, &count, &made) == 0 && count > 0) {
        first = static_cast<t_object *>(atom_getobj(made));
        // Typing can only start when this view has made a component for the box. Without one the
        // box is still returned, just not opened.
        if (PatcherComponent *c = component(x); c && c->getBoxComponent(first)) {
            // Only the first symbol of the list becomes the starting text. A list that starts with
            // a number opens the box empty.
            c->beginEditBox(first, first_symbol(ac, av)->s_name);
            object_attr_touch(&x->ob, S("editbox"));
        }
    }
    sysmem_freeptr(made);
    jpatchercontroller_setkeepnewobjects(controller, 0);
    jpatcher_endlognewobjects(x->patcher);
    return first;
}

// Turns the atoms into box text, the text into a dictionary, and inserts that. An empty list, or
// text that yields no dictionary, inserts nothing, though typing in another box has ended by then.
void patcherview_insertobj_withdictionary(view *x, long ac, t_atom *av, t_pt pt, t_dictionary *extra)
{
    end_editing(x);
    if (ac <= 0 || !av)
        return;
    // A zero size and a null pointer ask atom_gettext to allocate the buffer, which is why it is
    // freed at the end whether or not the text gave a dictionary.
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(ac, av, &size, &text, 0) != ERR_NONE || !text)
        return;
    if (t_dictionary *d = dictionary_fromboxtext(text)) {
        // A position given in the text itself wins; the point is only the fallback.
        if (!dictionary_hasentry(d, S("patching_position"))) {
            t_atom p[2];
            atom_setfloat(p, pt.x);
            atom_setfloat(p + 1, pt.y);
            dictionary_appendatoms(d, S("patching_position"), 2, p);
        }
        if (extra)
            dictionary_merge_to_existing(extra, d);
        patcherview_doinsert(x, d);
        object_free(d);
    }
    sysmem_freeptr(text);
}

// Chooses between two ways in. A user interface class such as "message" is made complete from its
// text and arguments; other names, known or not, open a "newobj" box for typing.
void patcherview_insertobjectat(view *x, long ac, t_atom *av, t_pt pt)
{
    end_editing(x);
    // With integer coordinates on, the point is rounded before either path uses it. Halves go away
    // from zero, so 10.5 becomes 11 and -2.5 becomes -3.
    if (x->patcher && object_attr_getlong(x->patcher, S("integercoordinates"))) {
        pt.x = std::round(pt.x);
        pt.y = std::round(pt.y);
    }
    t_symbol *name = first_symbol(ac, av);
    t_class *c = *name->s_name ? class_findbyname(_sym_box, name) : nullptr;
    // "newobj" is excluded by name so that it reaches the typing path below even if its class
    // counts as a user interface one.
    if (c && class_is_ui(c) && name != S("newobj")) {
        patcherview_insertobj_withdictionary(x, ac, av, pt, nullptr);
        return;
    }
    t_atom empty;
    atom_setsym(&empty, S(""));
    // For "newobj" the box opens with empty text, as the class name is not something the user
    // wants to find typed in it. Other names are handed on as the starting text.
    patcherview_inserttextobj_autocomplete(x, 1, name == S("newobj") ? &empty : av, pt, 0);
}

// The text goes to the box the insertion made: when it made none, no other box loses its text.
void patcherview_insertmessageat(view *x, long, t_atom *av, t_pt pt)
{
    t_object *controller = x->patcher ? jpatcher_get_controller(x->patcher) : nullptr;
    if (!controller)
        return;
    t_atom message;
    atom_setsym(&message, S("message"));
    jpatchercontroller_setkeepnewobjects(controller, 1);
    // Logging starts before the insertion, so that the list read back afterwards holds what this
    // insertion made.
    jpatcher_beginlognewobjects(x->patcher);
    patcherview_insertobjectat(x, 1, &message, pt);
    long count = 0;
    t_atom *made = nullptr;
    t_object *box = nullptr;
    if (jpatcher_getnewobjects(x->patcher, &count, &made) == 0 && count > 0)
        box = static_cast<t_object *>(atom_getobj(made));
    sysmem_freeptr(made);
    jpatchercontroller_setkeepnewobjects(controller, 0);
    jpatcher_endlognewobjects(x->patcher);
    // The class is checked before the text is set, so a box of another kind is left as it was
    // made.
    if (!box || object_classname(box) != S("message") || !av)
        return;
    t_object *o = jbox_get_object(box);
    if (!o)
        return;
    t_symbol *text = atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : nullptr;
    // A symbol with a space is split into atoms: "1 2 foo" reaches "set" as three arguments. A
    // single word, or a first atom that is a number, goes as it is in the other branch. Only the
    // first atom of the list is used.
    if (text && std::strchr(text->s_name, ' ')) {
        long n = 0;
        t_atom *parsed = nullptr;
        if (atom_setparse(&n, &parsed, text->s_name) == ERR_NONE)
            object_method_typed(o, S("set"), n, parsed, nullptr);
        sysmem_freeptr(parsed);
    } else {
        object_method_typed(o, S("set"), 1, av, nullptr);
    }
}

}
