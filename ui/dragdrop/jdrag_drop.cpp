// Carrying out a drop (the default action, or one picked from a menu) and
// making boxes from it at the drop point, inside one undoable transaction.
#include "ui/dragdrop/jdrag.h"
#include "ui/dragdrop/jdrag_record.h"

#include "app/platform/input_state.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/menu/jpopupmenu_records.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <string>

namespace {

using namespace zov_dragdrop;

// Turns a finished drop into messages and new boxes. jdrag_process_drop stores the drop point,
// settles on one action, by default the first, and sends its message to the receiver once or once
// per item. The create functions take the same drag and read back what that step left in the
// record: the drop point, the optional box to place by and the selectDropped flag. The newobj and
// message variants only build a dictionary and hand it to jdrag_createobject_flags, which works
// out the position and talks to the patcher's controller.
constexpr int k_swatch_size = 10;

// The label with the name in place of its first "%s"; nothing else is read.
juce::String menu_text(const char *label, const char *name)
{
    std::string text = label ? label : "";
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return juce::String::fromUTF8(text.c_str());
}

// The current colour of a colour action's target attribute; transparent when
// it cannot be read.
juce::Image swatch(const t_dropaction *a)
{
    juce::Image image(juce::Image::ARGB, k_swatch_size, k_swatch_size, true);
    // Only a colour action carries an attribute name in its argument, so the cast below is valid
    // for that message alone; other actions get the blank image.
    if (a->message != gensym("drag_applycolor") || !a->target || !a->argument)
        return image;
    t_jrgba colour{};
    if (object_attr_getjrgba(a->target, static_cast<t_symbol *>(a->argument), &colour) != ERR_NONE)
        return image;
    image.clear(image.getBounds(), juce_color_from_jrgba(&colour));
    return image;
}

// The index the user picks, -1 when the menu is dismissed.
long choose(t_jdrag *x, long count)
{
    DarkStylePopupMenu menu(11, nullptr);
    const char *name = item_name(jdrag_getobject(&x->ob, 0))->s_name;
    for (long i = 0; i < count; ++i) {
        const t_dropaction *a = drag_action(x, i);
        // Ids start at 1 because JUCE reports a dismissed menu as 0. Picking the second entry
        // gives 2 and so index 1, while a dismissal gives -1.
        menu.addItem(static_cast<int>(i + 1), menu_text(a->label, name), true, false, swatch(a));
    }
    const juce::Rectangle<int> at(x->globalPoint[0], x->globalPoint[1], 0, 0);
    const int chosen = menu.showMenu(juce::PopupMenu::Options().withTargetScreenArea(at));
    // The closed menu's window would go later, after the look it draws with;
    // the modal manager lets it go now. Its updater is a private base.
    auto &pending = (juce::AsyncUpdater &)*juce::ModalComponentManager::getInstance();
    pending.handleUpdateNowIfNeeded();
    return chosen - 1;
}

// Runs the action for one index. The flag starts at 1 on each run, and the drag's first object may
// overwrite it through the pointer it is sent. This has to come before the receiver's message,
// since a box created while handling that message reads the flag in jdrag_createobject_flags.
void run(t_jdrag *x, const t_dropaction *a, t_object *receiver, t_object *view, long index)
{
    x->selectDropped = 1;
    t_object *first = jdrag_getobject(&x->ob, 0);
    if (first && my_object_getmethod(first, _sym_selectdropped))
        object_method(first, _sym_selectdropped, &x->selectDropped);
    if (receiver && a->message && my_object_getmethod(receiver, a->message))
        object_method(receiver, a->message, &x->ob, reinterpret_cast<void *>(index), view, a->argument);
}

// Halves away from zero, as integer coordinates are kept.
double integral(double v)
{
    // 2.5 becomes 3 and -2.5 becomes -3.
    return std::round(v);
}

// Counts as on when no application object is bound to the symbol.
long autofixwidth_on()
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    return app ? object_attr_getlong(app, _sym_autofixwidth) : 1;
}

}

extern "C" {

void jdrag_process_drop(t_object *drag, t_object *receiver, t_object *view, t_symbol *, void *, double px, double py)
{
    t_jdrag *x = drag_cast(drag);
    if (!x)
        return;
    const long count = jdrag_actioncount(drag);
    // Halves go up here, not away from zero: 10.5 is stored as 11 and -2.5 as -2.
    x->dropLocation[0] = static_cast<int>(std::floor(px + 0.5));
    x->dropLocation[1] = static_cast<int>(std::floor(py + 0.5));
    bool menu = false;
    if (OptionKeyDown()) {
        juce::Process::makeForegroundProcess();
        // With the option key down the menu opens even if forcemenu is off, but a single action
        // still runs without asking.
        menu = count >= 2;
    } else {
        menu = count >= 2 && x->forcemenu;
    }
    const long chosen = menu ? choose(x, count) : 0;
    const t_dropaction *a = drag_action(x, chosen);
    if (!a)
        return;
    // The action list may change while a run goes; keep what is needed.
    const t_dropaction action = *a;
    // The item count is read once, before the first run. Three items with perItem set give runs
    // with index 0, 1 and 2; otherwise there is a single run with index 0.
    const long runs = action.perItem ? jdrag_itemcount(drag) : 1;
    for (long i = 0; i < runs; ++i)
        run(x, &action, receiver, view, i);
}

// Creates one box from the dictionary, which stays the caller's to free. Returns null without a
// drag or dictionary, or when the controller creates nothing.
t_object *jdrag_createobject_flags(t_object *drag, t_object *view, t_dictionary *d, long index, long flags)
{
    t_jdrag *x = drag_cast(drag);
    if (!x || !d)
        return nullptr;
    // Boxes of one drop cascade by 25 in both directions: with a drop point of 100, 80, index 2
    // lands at 150, 130.
    const double offset = static_cast<double>(index) * 25;
    double px = x->dropLocation[0] + offset;
    double py = x->dropLocation[1] + offset;
    // The placing box serves one creation only. The pointer is resolved first, then the weak
    // reference is freed and cleared, so the next box falls back to the drop point.
    t_object *by = x->boxLocation ? weakptr_get(x->boxLocation) : nullptr;
    object_free(x->boxLocation);
    x->boxLocation = nullptr;
    t_rect r{};
    if (by && jbox_get_rect_for_view(by, view, &r) == ERR_NONE) {
        px = r.x + offset;
        // A box at 200, 120 puts index 0 at 200, 80.
        py = r.y + offset - 40;
        flags |= 0x21;
    } else {
        flags |= 0x1;
    }
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    jpatchercontroller_setpatcherview(controller, view);
    // A dictionary that brings its own patching_rect keeps it, and the position worked out above
    // is then not used.
    if (!dictionary_hasentry(d, gensym("patching_rect"))) {
        if (patcher && object_attr_getlong(patcher, gensym("integercoordinates"))) {
            px = integral(px);
            py = integral(py);
        }
        t_atom at[2];
        atom_setfloat(at, px);
        atom_setfloat(at + 1, py);
        dictionary_appendatoms(d, gensym("patching_position"), 2, at);
    }
    if (x->selectDropped)
        flags |= 0x810;
    jpatchercontroller_begintransaction_localized(controller, gensym("insertobject"));
    t_object *made = jpatchercontroller_createobject(controller, d, flags);
    // The view is set on the controller only around the creation, so it is cleared again before
    // the item is told.
    jpatchercontroller_setpatcherview(controller, nullptr);
    t_object *item = made ? jdrag_getobject(drag, index) : nullptr;
    // Sent before the transaction ends, so that what the item changes through the patcher in reply
    // can belong to the same undo step as the new box.
    if (item && my_object_getmethod(item, gensym("dragobjectcreated")))
        object_method(item, gensym("dragobjectcreated"), made);
    jpatchercontroller_endtransaction(controller);
    return made;
}

t_object *jdrag_createobject(t_object *drag, t_object *view, t_dictionary *d, long index)
{
    return jdrag_createobject_flags(drag, view, d, index, 0);
}

t_object *jdrag_createnewobj(t_object *drag, t_object *view, const char *classname, const char *args, long index)
{
    t_dictionary *d = dictionary_sprintf("@zovclass newobj");
    if (!d)
        return nullptr;
    const std::string name = classname ? classname : "";
    const std::string text = name + " " + (args ? args : "");
    dictionary_appendstring(d, _sym_text, text.c_str());
    // The flag follows the autofixwidth setting, but a class that has a defaultvisibility method
    // drops it again below.
    long flags = autofixwidth_on() ? 0x8 : 0;
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    t_symbol *space = patcher ? object_attr_getsym(patcher, gensym("classnamespace")) : nullptr;
    // The class is looked up in the patcher's own namespace, or among the ordinary boxes when
    // there is no patcher or it names none.
    if (!space || space == _sym_nothing)
        space = _sym_box;
    t_class *c = class_findbyname(space, gensym(name.c_str()));
    if (c && class_method(c, gensym("defaultvisibility")))
        flags = 0;
    t_object *made = jdrag_createobject_flags(drag, view, d, index, flags);
    object_free(d);
    return made;
}

t_object *jdrag_createmessage(t_object *drag, t_object *view, t_symbol *selector, long ac, t_atom *av, long index)
{
    t_dictionary *d = dictionary_sprintf("@zovclass message");
    if (!d)
        return nullptr;
    std::string text = selector ? selector->s_name : "";
    text += ' ';
    long size = 0;
    char *atoms = nullptr;
    // With a null buffer and size 0, atom_gettext allocates the text, which is why it is freed
    // below. Selector "set" with atoms 1 and 2 gives "set 1 2".
    if (ac > 0 && av && atom_gettext(ac, av, &size, &atoms, 64) == ERR_NONE && atoms)
        text += atoms;
    sysmem_freeptr(atoms);
    dictionary_appendstring(d, _sym_text, text.c_str());
    t_object *made = jdrag_createobject_flags(drag, view, d, index, 0);
    object_free(d);
    return made;
}

}
