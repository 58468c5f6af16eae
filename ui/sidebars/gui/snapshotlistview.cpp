/*
 * Puts the snapshot list into a box: attribute setters store what the side bar sends and refresh
 * the component, and the command methods hand the user's actions to the owner under the owner's
 * own message names. The component is made when a view is created for the box and may be absent,
 * so code outside that step tests for it first. The selectedsnapshot pair converts between
 * snapshot numbers and list rows. Freeing the box cuts the component's link back to it before the
 * box's memory goes.
 */
#include "ui/sidebars/gui/snapshotlistview.h"
#include "ui/sidebars/gui/snapshotlist_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstddef>

namespace {

t_class *s_class = nullptr;

// Used both to set up the class and to make each box, so the two calls agree.
constexpr long k_box_flags = 67;

t_symbol *S(const char *s)
{
    return gensym(s);
}

void repaint(t_snapshotlistview *x)
{
    if (x->component)
        x->component->repaint();
}

void refresh(t_snapshotlistview *x)
{
    if (x->component)
        x->component->refresh();
}

// Each action goes to the side bar, which carries it out.
template <const char *Message>
void forward(t_snapshotlistview *x)
{
    if (x->owner)
        object_method(x->owner, S(Message));
    repaint(x);
}

// Named arrays, because a string literal cannot be a template argument. One instance of forward
// per message gives each command its own function, which it needs since a method is called with
// the box alone and not with the name it was called by.
constexpr char k_doubleclicked[] = "doubleclicked";
constexpr char k_delete[] = "deleteselectedsnapshot";
constexpr char k_capture[] = "snapshotwindowsnapshot";
constexpr char k_add[] = "snapshotwindowaddsnapshot";
constexpr char k_rename[] = "snapshotwindoweditsnapshot";
constexpr char k_embed[] = "snapshotwindowtoggleembedsnapshot";

void set_focused(t_snapshotlistview *x, char focused)
{
    // Stored before the two redraws are asked for, so that both see the new state.
    x->focused = focused;
    jbox_redraw(&x->box);
    repaint(x);
}

void snapshotlistview_focusgained(t_snapshotlistview *x)
{
    set_focused(x, 1);
}

void snapshotlistview_focuslost(t_snapshotlistview *x)
{
    set_focused(x, 0);
}

// Accepts the view messages without acting: hiding or showing the view leaves the component in
// place.
void snapshotlistview_nothing(t_snapshotlistview *) {}

void snapshotlistview_newpatcherview(t_snapshotlistview *x, t_object *view)
{
    auto *c = new snapshotlistviewComponent(x);
    // Stored before the last step, because refresh reaches the component through this field and
    // does nothing while it is null.
    x->component = c;
    c->setVisible(true);
    if (view)
        object_method(view, _sym_setcontainedcomponent, x, c);
    refresh(x);
}

t_zov_err refobject_set(t_snapshotlistview *x, t_object *, long ac, t_atom *av)
{
    if (!ac || !av)
        return ERR_FAILED;
    // A null object is a valid value: the side bar sends it when there is nothing to list, and the
    // refresh then brings the list into line.
    x->refobject = static_cast<t_object *>(atom_getobj(av));
    refresh(x);
    return ERR_NONE;
}

t_zov_err rowtoedit_set(t_snapshotlistview *x, t_object *, long ac, t_atom *av)
{
    if (!ac || !av)
        return ERR_FAILED;
    // -1 means that no row is being renamed. The side bar reads this back to avoid replacing the
    // list during a rename.
    x->rowtoedit = atom_getlong(av);
    refresh(x);
    return ERR_NONE;
}

t_zov_err selectedsnapshot_get(t_snapshotlistview *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    // Stays -1 with no component, no selected row or the header selected. Only the header is
    // filtered out: with three snapshots, the "New..." row is reported as 3.
    long row = -1;
    if (x->component) {
        SnapshotListBox &list = x->component->getList();
        void *section = nullptr;
        int r = 0;
        bool header = false;
        if (list.getSelectedRow() >= 0) {
            list.rowToSectionAndRow(list.getSelectedRow(), section, r, header);
            row = header ? -1 : r;
        }
    }
    atom_setlong(*av, row);
    *ac = 1;
    return ERR_NONE;
}

// Row 0 of the list is the section's header.
t_zov_err selectedsnapshot_set(t_snapshotlistview *x, t_object *, long ac, t_atom *av)
{
    if (!ac || !av)
        return ERR_FAILED;
    // The selection lives in the list alone, so without a component the value is dropped, not kept
    // for later.
    if (!x->component)
        return ERR_NONE;
    SnapshotListBox &list = x->component->getList();
    // Setting 2 selects list row 3, which the getter reports as 2 again.
    list.selectRow(static_cast<int>(atom_getlong(av)) + 1, false, true);
    list.fixSelection();
    x->component->repaint();
    return ERR_NONE;
}

// Any theme change lands here through the linked colours.
t_zov_err dummycolor_set(t_snapshotlistview *x, t_object *, long ac, t_atom *av)
{
    // Fewer than four values leave the stored colour as it was, but the list is still updated
    // below, since the model takes its colours from the theme and not from this field.
    if (ac >= 4 && av) {
        x->dummycolor.red = atom_getfloat(av);
        x->dummycolor.green = atom_getfloat(av + 1);
        x->dummycolor.blue = atom_getfloat(av + 2);
        x->dummycolor.alpha = atom_getfloat(av + 3);
    }
    if (x->component) {
        x->component->getModel().updateLabelColours();
        // Must come before the list's repaint, which would otherwise draw the old icons.
        x->component->getModel().createIcons();
        x->component->getList().repaint();
    }
    return ERR_NONE;
}

void *snapshotlistview_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_snapshotlistview *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Cleared before jbox_new, because object_free on the failure path runs snapshotlistview_free,
    // which follows this pointer unless it is null.
    x->component = nullptr;
    if (jbox_new(&x->box, k_box_flags, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    // The defaults go in before attr_dictionary_process, which overwrites them with the attributes
    // that the dictionary holds. Set after it, they would wipe out those values.
    x->fontname = S("");
    x->scrollpos = 0;
    x->refobject = x->owner = nullptr;
    x->rowtoedit = x->draggedrow = x->insertionindex = x->lastselectedrow = -1;
    x->focused = 0;
    attr_dictionary_process(x, d);
    for (const char *id : {"inspector_texteditor_background", "zovwindow_posttext", "inspector_selection"})
        jcolor_linkcolor(&x->box.b_ob, S(id), S("dummycolor"));
    jbox_ready(&x->box);
    return x;
}

void snapshotlistview_free(t_snapshotlistview *x)
{
    // The view deletes the component; it must not reach this box after now.
    if (x->component)
        x->component->forgetBox();
    // Cleared before jbox_free, so that a message reaching the box during that call skips the
    // component.
    x->component = nullptr;
    jbox_free(&x->box);
}

void add_long(t_class *c, const char *name, size_t offset, method set)
{
    class_addattr(c, attr_offset_new(name, _sym_long, 0, nullptr, set, static_cast<long>(offset)));
}

}

extern "C" {

void snapshotlistview_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("snapshotlistview", fn_cast<method>(snapshotlistview_new),
                           fn_cast<method>(snapshotlistview_free), sizeof(t_snapshotlistview), nullptr, ATOM_VARARGS,
                           0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, k_box_flags);
    // The quoted name is what the box answers to and the template argument is what the owner
    // receives. They may differ: "addsnapshot" goes on as "snapshotwindowaddsnapshot".
    class_addmethod(c, fn_cast<method>(forward<k_doubleclicked>), "doubleclicked", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(forward<k_delete>), "deleteselectedsnapshot", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(forward<k_capture>), "snapshotselected", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(forward<k_add>), "addsnapshot", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(forward<k_rename>), "renameselectedsnapshot", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(forward<k_embed>), "toggleembedsnapshot", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotlistview_focusgained), "focusgained", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotlistview_focuslost), "focuslost", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbox_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotlistview_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotlistview_nothing), "patcherview_vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotlistview_nothing), "patcherview_invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotlistview_nothing), "freepatcherview", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("fontname", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_snapshotlistview, fontname))));
    class_addattr(c, attr_offset_new("scrollpos", _sym_float64, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_snapshotlistview, scrollpos))));
    class_addattr(c, attr_offset_new("refobject", _sym_object, 0, nullptr, fn_cast<method>(refobject_set),
                                     static_cast<long>(offsetof(t_snapshotlistview, refobject))));
    class_addattr(c, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_snapshotlistview, owner))));
    add_long(c, "rowtoedit", offsetof(t_snapshotlistview, rowtoedit), fn_cast<method>(rowtoedit_set));
    // With no setter of their own, these three are stored without the refresh that rowtoedit
    // causes.
    add_long(c, "draggedrow", offsetof(t_snapshotlistview, draggedrow), nullptr);
    add_long(c, "insertionindex", offsetof(t_snapshotlistview, insertionindex), nullptr);
    add_long(c, "lastselectedrow", offsetof(t_snapshotlistview, lastselectedrow), nullptr);
    // Exposes the struct as four doubles in a row, so t_jrgba must keep that layout.
    class_addattr(c, attr_offset_array_new("dummycolor", _sym_float64, 4, 0, nullptr, fn_cast<method>(dummycolor_set),
                                           0, static_cast<long>(offsetof(t_snapshotlistview, dummycolor))));
    class_attr_addattr_parse(c, S("dummycolor"), "paint", _sym_long, 0, "1");
    class_addattr(c, attr_offset_new("focused", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_snapshotlistview, focused))));
    // Has no field behind it, hence no offset: both accessors work on the list's live selection.
    class_addattr(c, attribute_new("selectedsnapshot", _sym_long, 0, fn_cast<method>(selectedsnapshot_get),
                                   fn_cast<method>(selectedsnapshot_set)));
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 100. 100.");
    class_register(_sym_box, c);
    s_class = c;
}

}
