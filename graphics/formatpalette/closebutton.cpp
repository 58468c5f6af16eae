/*
 * Defines the "closebutton" box class, which shows a CloseButton component in a patcher view and
 * turns a click message into a notification. closebutton_initclass must run first, since
 * closebutton_new allocates from the class it stores. The component is not made with the box but
 * when a view announces itself, and that view then owns it.
 */
#include "graphics/formatpalette/palette_boxes.h"

#include "graphics/rectbar/rgba_attr.h"
#include "ui/widgets/close_button.h"
#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstddef>

namespace {

// box has to stay first, because the box functions treat a pointer to this struct as a pointer to
// its t_jbox.
struct t_closebutton {
    t_jbox box;
    CloseButton *component; // the last view's; the view owns it
    t_jrgba bgcolor;
    t_jrgba color;
};

t_class *s_class = nullptr;

void *closebutton_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_closebutton *>(zov_uiboxes::box_alloc(s_class, 67, argc, argv));
    if (!x)
        return nullptr;
    x->component = nullptr;
    // The colours are set before box_finish receives the creation arguments, so these defaults
    // cannot overwrite anything it sets.
    jcolor_getcolor(gensym("toolbar_enabled_off"), &x->bgcolor, nullptr);
    jcolor_getcolor(gensym("toolbar_background_active"), &x->color, nullptr);
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void closebutton_free(t_closebutton *x)
{
    jbox_free(&x->box);
}

// The button covers the box in the view, which owns it.
void closebutton_newpatcherview(t_closebutton *x, t_object *view)
{
    if (!view)
        return;
    // Starts null, so a view that does not answer counts as having no holder.
    void *holder = nullptr;
    object_method(view, gensym("boxcomponent"), x, &holder);
    if (!holder)
        return; // nothing would own the component
    auto *button = new CloseButton({}, std::make_unique<CloseButtonBoxListener>(x));
    button->setVisible(true);
    object_method(view, gensym("setcontainedcomponent"), x, button);
    // A later view replaces this pointer; the earlier button stays with its own view.
    x->component = button;
}

// Accepts three view messages that need no work, as the view looks after the component.
void closebutton_viewchange(t_closebutton *, t_object *) {}

void closebutton_click(t_closebutton *x)
{
    object_notify(x, gensym("mousedown"), nullptr);
}

}

extern "C" void closebutton_initclass(void)
{
    // Makes repeated calls harmless: the class is built and registered once.
    if (s_class)
        return;
    t_class *c = class_new("closebutton", fn_cast<method>(closebutton_new), fn_cast<method>(closebutton_free),
                           sizeof(t_closebutton), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(closebutton_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    for (const char *name : {"patcherview_vis", "patcherview_invis", "freepatcherview"})
        class_addmethod(c, fn_cast<method>(closebutton_viewchange), name, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(closebutton_click), "click", 0);
    // New boxes default to 13 by 13 units at the origin.
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 13. 13.");
    zov_boxattr::add_rgba(c, "bgcolor", offsetof(t_closebutton, bgcolor));
    zov_boxattr::add_rgba(c, "color", offsetof(t_closebutton, color));
    class_register(_sym_box, c);
    s_class = c;
}
