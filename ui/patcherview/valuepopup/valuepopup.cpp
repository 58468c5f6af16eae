/*
 * Produces the text of a box's value and keeps a bubble showing it up to date. The constructor
 * attaches the object to the box, whose "modified" notices set a queue element; when that runs,
 * the text is built again and handed to the bubble. The creator of the bubble asks for the first
 * text itself, through the same function. Each text is a sysmem block that the caller frees.
 */
#include "ui/patcherview/valuepopup/valuepopup.h"

#include "app/ui/bubble_component.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Holds the box, the object inside it and the bubble as plain pointers and frees none of them;
// only the qelem is its own.
struct valuepopup {
    t_object ob;
    t_object *box;
    t_object *object;
    MyBubbleMessageComponent *bubble;
    t_qelem *qelem;
};

t_class *s_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

char *copy_text(const std::string &s)
{
    auto *out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(s.size() + 1)));
    if (out)
        std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

// A null or empty label adds nothing, not even the space: "Gain" and "0.5" give "Gain 0.5", an
// empty label gives "0.5".
std::string labelled(t_symbol *label, const char *text)
{
    if (!label || !*label->s_name)
        return text;
    return std::string(label->s_name) + " " + text;
}

// Entry for object_new_typed: the first atom carries the box and the second the bubble, in that
// order. Fewer than two atoms make no object.
void *new_untyped(t_symbol *, long argc, t_atom *argv)
{
    if (argc < 2 || !argv)
        return nullptr;
    return valuepopup_new(static_cast<t_object *>(atom_getobj(argv)),
                          static_cast<MyBubbleMessageComponent *>(atom_getobj(argv + 1)));
}

}

extern "C" {

void valuepopup_initclass(void)
{
    if (s_class)
        return;
    S("tostring");
    S("valuepopuplabel");
    t_class *c = class_new("valuepopup", fn_cast<method>(new_untyped), fn_cast<method>(valuepopup_free),
                           sizeof(valuepopup), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(valuepopup_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(valuepopup_gettext), "gettext", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

void *valuepopup_new(t_object *box, MyBubbleMessageComponent *bubble)
{
    valuepopup_initclass();
    if (!box)
        return nullptr;
    auto *x = static_cast<valuepopup *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->box = box;
    x->object = jbox_get_object(box);
    x->bubble = bubble;
    x->qelem = qelem_new(x, fn_cast<method>(valuepopup_doupdate));
    // Attaching comes last, so that a notice from the box finds the fields and the qelem in place.
    object_attach_byptr_register(x, box, _sym_box);
    return x;
}

void valuepopup_free(t_object *o)
{
    auto *x = reinterpret_cast<valuepopup *>(o);
    // Detaching comes first, so that no notice from the box can set the qelem while it is being
    // freed.
    object_detach_byptr(x, x->box);
    if (x->qelem)
        qelem_free(x->qelem);
    x->qelem = nullptr;
}

t_zov_err valuepopup_notify(t_object *o, t_symbol *, t_symbol *msg, void *, void *)
{
    auto *x = reinterpret_cast<valuepopup *>(o);
    // Changes in a row make one update.
    if (msg == S("modified") && x->qelem)
        qelem_set(x->qelem);
    return 0;
}

t_symbol *valuepopup_getlabel(t_object *box)
{
    if (!box)
        return nullptr;
    // The attribute picks which other attribute serves as label: 2 takes the box's "varname",
    // while 0 or a number above 4 gives no label.
    switch (object_attr_getchar(box, S("valuepopuplabel"))) {
    case 1:
        return object_attr_getsym(box, S("hint"));
    case 2:
        return object_attr_getsym(box, S("varname"));
    case 3:
        return object_attr_getsym(box, S("_parameter_longname"));
    case 4:
        return object_attr_getsym(box, S("_parameter_shortname"));
    default:
        return nullptr;
    }
}

void valuepopup_gettext(t_object *o, char **text)
{
    auto *x = reinterpret_cast<valuepopup *>(o);
    *text = nullptr;
    t_object *object = x->object;
    if (!object)
        return;
    t_symbol *label = valuepopup_getlabel(x->box);
    // An object with a "tostring" method is asked for its text only that way: if it leaves the
    // buffer empty, *text stays null and the value is not tried. The text is limited to 4095 bytes
    // and a terminator.
    if (method m = zgetfn(object, S("tostring"))) {
        char buffer[4096];
        buffer[0] = 0;
        fn_cast<void (*)(t_object *, char *, long)>(m)(object, buffer, sizeof buffer);
        buffer[sizeof buffer - 1] = 0;
        if (*buffer)
            *text = copy_text(labelled(label, buffer));
        return;
    }
    long ac = 0;
    t_atom *av = nullptr;
    if (object_getvalueof(object, &ac, &av) != ERR_NONE || !ac || !av) {
        sysmem_freeptr(av);
        return;
    }
    long size = 0;
    char *converted = nullptr;
    atom_gettext(ac, av, &size, &converted, 0x80);
    sysmem_freeptr(av);
    if (!converted)
        return;
    // With a label the joined text is a new block and the converted one is freed; without one the
    // converted block itself passes to the caller.
    if (label && *label->s_name) {
        *text = copy_text(labelled(label, converted));
        sysmem_freeptr(converted);
    } else {
        *text = converted;
    }
}

void valuepopup_doupdate(t_object *o)
{
    auto *x = reinterpret_cast<valuepopup *>(o);
    char *text = nullptr;
    valuepopup_gettext(o, &text);
    // When the value gives no text, the bubble keeps what it showed before.
    if (!text)
        return;
    if (x->bubble)
        x->bubble->setText(juce::String::fromUTF8(text));
    sysmem_freeptr(text);
}

}
