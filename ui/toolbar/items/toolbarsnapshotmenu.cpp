/*
 * Ties a patcher box to a pop-up menu component whose entries come from a separate snapshot-list
 * object. The box attaches to its view and to the list; a change in the list refills the menu, and
 * a pick travels back from the component to the box as an "itemselected" message, which the box
 * turns into a request to the list. Box and component point at each other and either may go first,
 * so each clears the other's pointer as it goes. The class must be registered before a box is
 * made, because allocation uses the registered class.
 */
#include "ui/toolbar/items/toolbarsnapshotmenu.h"
#include "ui/text/system_font.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

namespace {

t_class *s_class = nullptr;

long answer_long(t_object *x, const char *message, long arg = 0)
{
    return static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(x, gensym(message), arg)));
}

// Copies names and indices from the list into the menu, so an entry's value is the snapshot's
// index. Runs for a new view, a newly set list and a list that reports a change.
void fill(t_toolbarsnapshotmenu *x)
{
    t_object *list = x->snapshotObject;
    if (!list)
        return;
    object_method(list, gensym("updatefilesnapshots"));
    ToolbarSnapshotMenuComponent *menu = x->component;
    if (!menu)
        return;
    const long count = answer_long(list, "getnumsnapshots");
    const long current = answer_long(list, "getcurrentsnapshot");
    menu->items.clear();
    menu->selected = -1;
    // A snapshot without a name still gets a blank entry, which keeps row and index in step.
    for (long i = 0; i < count && i < k_snapshotmenu_maxitems; ++i) {
        auto *name = static_cast<t_symbol *>(object_method(list, gensym("getsnapshotname"), i));
        menu->items.emplace_back(name ? name->s_name : "", static_cast<double>(i));
    }
    // The current snapshot is matched by value; when none matches, selected stays -1.
    for (size_t i = 0; i < menu->items.size(); ++i)
        if (menu->items[i].value == static_cast<double>(current)) {
            menu->selected = static_cast<long>(i);
            break;
        }
    menu->repaint();
    // Added after the search, so it can't be taken for the current snapshot. Three snapshots give
    // the values 0, 1, 2 and -99.
    menu->items.emplace_back(String_tr("New...").toStdString(), static_cast<double>(k_snapshotmenu_new));
}

// Keeps a slot and its attachment in step: the old object is detached before the new one is
// stored. Passing null just lets go.
void watch(t_toolbarsnapshotmenu *x, t_object **slot, t_object *object)
{
    if (*slot)
        object_detach_byptr(x, *slot);
    *slot = object;
    if (object)
        object_attach_byptr_register(x, object, _sym_nobox);
}

void *snapshotmenu_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_toolbarsnapshotmenu *>(zov_uiboxes::box_alloc(s_class, 67, argc, argv));
    if (!x)
        return nullptr;
    // These defaults come before box_finish, which is handed the creation arguments; set later,
    // they would overwrite whatever that call stored.
    x->component = nullptr;
    x->view = nullptr;
    x->visible = 1;
    x->snapshotObject = nullptr;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

// Both attachments go while the box is still whole; jbox_free comes last because the steps before
// it still use the box.
void snapshotmenu_free(t_toolbarsnapshotmenu *x)
{
    watch(x, &x->view, nullptr);
    watch(x, &x->snapshotObject, nullptr);
    // The view owns the menu and may keep it a while.
    if (x->component)
        x->component->forgetBox();
    jbox_free(&x->box);
}

void snapshotmenu_newpatcherview(t_toolbarsnapshotmenu *x, t_object *view)
{
    auto *menu = new ToolbarSnapshotMenuComponent(x, view);
    menu->setAlwaysOnTop(true);
    menu->setVisible(true);
    object_method(view, _sym_setcontainedcomponent, x, menu);
    // The box knows one menu at a time. An earlier one loses its link to the box before the
    // pointer moves on.
    if (x->component)
        x->component->forgetBox();
    x->component = menu;
    fill(x);
}

// The view is held from here until patcherview_invis, and both setvisible and list changes act on
// the menu just while it is held.
void snapshotmenu_patcherview_vis(t_toolbarsnapshotmenu *x, t_object *view)
{
    watch(x, &x->view, view);
}

void snapshotmenu_patcherview_invis(t_toolbarsnapshotmenu *x, t_object *)
{
    watch(x, &x->view, nullptr);
}

void snapshotmenu_nothing(t_toolbarsnapshotmenu *, t_object *) {}

t_zov_err snapshotmenu_setvisible(t_toolbarsnapshotmenu *x, void *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    x->visible = atom_getlong(av) != 0;
    if (x->view && x->component)
        x->component->setVisible(x->visible != 0);
    return ERR_NONE;
}

// An empty argument or an atom that isn't an object clears the slot.
t_zov_err snapshotmenu_setsnapshotobject(t_toolbarsnapshotmenu *x, void *, long ac, t_atom *av)
{
    t_object *object = ac > 0 && av && atom_gettype(av) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    watch(x, &x->snapshotObject, object);
    fill(x);
    return ERR_NONE;
}

// A freed object's pointer is simply cleared, without a detach. The null tests keep a null sender
// from matching an empty slot, and every message still goes on to jbox_notify.
void *snapshotmenu_notify(t_toolbarsnapshotmenu *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    if (msg == gensym("snapshotlistchanged") && sender == x->snapshotObject && x->view && x->component)
        fill(x);
    else if (msg == _sym_free && sender == x->view && x->view)
        x->view = nullptr;
    else if (msg == _sym_free && sender == x->snapshotObject && x->snapshotObject)
        x->snapshotObject = nullptr;
    return jbox_notify(&x->box, s, msg, sender, data);
}

void snapshotmenu_itemselected(t_toolbarsnapshotmenu *x, long value)
{
    t_object *list = x->snapshotObject;
    if (!list)
        return;
    t_atom av[2];
    if (value == k_snapshotmenu_new) {
        auto *name = static_cast<t_symbol *>(
            object_method(list, gensym("proposename"), answer_long(list, "getcurrentsnapshot")));
        // The count is also the next free index: with snapshots 0 to 2 present, the new one is
        // added at 3.
        atom_setlong(av, answer_long(list, "getnumsnapshots"));
        atom_setsym(av + 1, name ? name : _sym_nothing);
        // The context is ended only if it was begun, so the two calls stay paired.
        const bool begun = eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, &x->box.b_ob) != nullptr;
        object_method_typed(list, gensym("addsnapshot"), 2, av, nullptr);
        if (begun)
            eventcontext_end();
    } else if (value >= 0 && value < k_snapshotmenu_maxitems) {
        atom_setlong(av, value);
        object_method_typed(list, gensym("restore"), 1, av, nullptr);
    }
}

}

ToolbarSnapshotMenuComponent::ToolbarSnapshotMenuComponent(t_toolbarsnapshotmenu *box, t_object *view) : box(box)
{
    host = this;
    this->view = view;
    arrowStyle = 2;
    textX = 1;
    fontHeight = juce::Font(zov_ui::system_font_face(), 13.0f, juce::Font::bold).getHeight();
}

// A menu that has been replaced must not wipe the pointer to its successor, hence the comparison
// with this.
ToolbarSnapshotMenuComponent::~ToolbarSnapshotMenuComponent()
{
    if (box && box->component == this)
        box->component = nullptr;
}

void ToolbarSnapshotMenuComponent::mouseDown(const juce::MouseEvent &e)
{
    mouseDownMenu(e, true);
}

// Sends the entry's value, not its row, to the box; after forgetBox the pick is dropped.
void ToolbarSnapshotMenuComponent::itemSelected()
{
    if (!box)
        return;
    const bool chosen = selected >= 0 && selected < static_cast<long>(items.size());
    const long value = chosen ? static_cast<long>(items[static_cast<size_t>(selected)].value) : 0;
    object_method_long(&box->box.b_ob, gensym("itemselected"), value, nullptr);
}

extern "C" void toolbarsnapshotmenu_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("toolbarsnapshotmenu", fn_cast<method>(snapshotmenu_new), fn_cast<method>(snapshotmenu_free),
                           sizeof(t_toolbarsnapshotmenu), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(snapshotmenu_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotmenu_patcherview_vis), "patcherview_vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotmenu_patcherview_invis), "patcherview_invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotmenu_nothing), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotmenu_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotmenu_itemselected), "itemselected", ATOM_LONG, 0);
    class_addattr(c, attr_offset_new("visible", gensym("char"), 0, nullptr, fn_cast<method>(snapshotmenu_setvisible),
                                     static_cast<long>(offsetof(t_toolbarsnapshotmenu, visible))));
    // Writes go through the setter, so the attachment and the entries follow the field.
    class_addattr(c, attr_offset_new("snapshotobject", _sym_object, 0, nullptr,
                                     fn_cast<method>(snapshotmenu_setsnapshotobject),
                                     static_cast<long>(offsetof(t_toolbarsnapshotmenu, snapshotObject))));
    class_attr_addattr_parse(c, gensym("patching_rect"), "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_register(_sym_box, c);
    s_class = c;
}
