// The colour selector box: a picker with the shared swatches in a patcher;
// its "color" follows the picker and tells the object set by "setpanel".
#include "graphics/colortools/colorselector_box.h"

#include "core/object/messages/dispatch.h"
#include "graphics/colortools/colour_selector.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/jcolor.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ColorSelectorListener;

struct t_colorselector {
    t_jbox box;
    // The view owns the picker: held safely, never deleted twice.
    juce::Component::SafePointer<ColourSelectorWithSwatches> *selector;
    // Made with the first picker and reused for later ones; it outlives each view and is deleted
    // in colorselector_free.
    ColorSelectorListener *listener;
    t_jrgba color;
    // Borrowed: set by "setpanel", told of colour changes, not freed here. Null means nobody is
    // told.
    t_object *panel;
};

class ColorSelectorListener : public juce::ChangeListener {
public:
    explicit ColorSelectorListener(t_colorselector *x) : box(x) {}
    // Sends the picker's colour through the "color" attribute instead of writing the field, so
    // that color_set stores it and the attribute notice reaches colorselector_notify, which tells
    // the panel. The comparison in show_colour stops an equal colour from being set on the picker
    // again.
    void changeListenerCallback(juce::ChangeBroadcaster *source) override
    {
        auto *picker = dynamic_cast<ColourSelectorWithSwatches *>(source);
        if (!picker)
            return;
        const juce::Colour c = picker->opaque_unless_alpha(picker->getCurrentColour());
        t_atom av[4];
        atom_setfloat(av, c.getFloatRed());
        atom_setfloat(av + 1, c.getFloatGreen());
        atom_setfloat(av + 2, c.getFloatBlue());
        atom_setfloat(av + 3, c.getFloatAlpha());
        object_attr_setvalueof(box, gensym("color"), 4, av);
    }
    t_colorselector *box;
};

namespace {

t_class *s_class = nullptr;

ColourSelectorWithSwatches *picker_of(t_colorselector *x)
{
    return x->selector ? x->selector->getComponent() : nullptr;
}

// Without a picker this does nothing; x->color keeps the value and colorselector_newpatcherview
// shows it later. The comparison is made on juce::Colour, which has 8 bits per channel, so a
// change too small to alter those bits leaves the picker alone.
void show_colour(t_colorselector *x)
{
    if (auto *picker = picker_of(x)) {
        juce::Colour c = juce_color_from_jrgba(&x->color);
        if (c != picker->getCurrentColour())
            picker->setCurrentColour(c);
    }
}

// Missing components become 0, alpha included: two atoms 1 and 0.5 give 1, 0.5, 0, 0. Atoms after
// the fourth are ignored.
void take_atoms(t_colorselector *x, long ac, t_atom *av)
{
    double v[4] = {0, 0, 0, 0};
    for (long i = 0; i < 4 && i < ac; ++i)
        v[i] = atom_getfloat(av + i);
    x->color = {v[0], v[1], v[2], v[3]};
    show_colour(x);
}

t_zov_err color_get(t_colorselector *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc))
        return -1;
    jrgba_to_atoms(&x->color, *av);
    *ac = 4;
    return 0;
}

// An empty value keeps the present colour and still counts as success.
t_zov_err color_set(t_colorselector *x, t_object *, long ac, t_atom *av)
{
    if (ac > 0 && av)
        take_atoms(x, ac, av);
    return 0;
}

// Needs all four components, unlike the attribute. The field is written directly, so this function
// raises no attribute notice itself.
void colorselector_list(t_colorselector *x, t_symbol *, long ac, t_atom *av)
{
    if (ac >= 4)
        take_atoms(x, ac, av);
}

void *colorselector_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_colorselector *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->box, 67, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    x->selector = nullptr;
    x->listener = nullptr;
    x->color = {0, 0, 0, 1};
    x->panel = nullptr;
    // The defaults above must be in place first: saved attributes overwrite them, and color_set
    // reaches show_colour, which reads x->selector.
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

void colorselector_free(t_colorselector *x)
{
    jbox_free(&x->box);
    if (x->selector) {
        // The SafePointer reads null once the view has deleted the picker, and deleting null does
        // nothing. A picker still alive must go before the listener below, because it holds a
        // plain pointer to it.
        delete x->selector->getComponent();
        delete x->selector;
        x->selector = nullptr;
    }
    delete x->listener;
    x->listener = nullptr;
}

// A change of the box's own "color" ends here, with or without a panel; other notices go on to
// jbox_notify.
void *colorselector_notify(t_colorselector *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    if (msg == _sym_attr_modified && sender == x) {
        auto *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
        if (name == gensym("color")) {
            if (x->panel)
                object_method(x->panel, gensym("colorchanged"), &x->color);
            return nullptr;
        }
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

void colorselector_view_nothing(t_colorselector *, t_object *) {}

void colorselector_newpatcherview(t_colorselector *x, t_object *view)
{
    auto *picker = new ColourSelectorWithSwatches(31, 4, 7);
    picker->embedded = true;
    picker->setVisible(true);
    // Frees the old SafePointer object, not the picker it points to.
    delete x->selector;
    x->selector = new juce::Component::SafePointer<ColourSelectorWithSwatches>(picker);
    object_method(view, _sym_setcontainedcomponent, x, picker);
    if (!x->listener)
        x->listener = new ColorSelectorListener(x);
    // The stored colour is shown before the listener is added, so that filling a new picker does
    // not come back as a change made by the user.
    show_colour(x);
    picker->addChangeListener(x->listener);
}

// Unhooks the listener and forgets the picker without deleting it, since the view owns it.
// x->color and the listener stay for the next view.
void colorselector_freepatcherview(t_colorselector *x, t_object *)
{
    if (auto *picker = picker_of(x))
        if (x->listener)
            picker->removeChangeListener(x->listener);
    delete x->selector;
    x->selector = nullptr;
}

void colorselector_setpanel(t_colorselector *x, t_object *panel)
{
    x->panel = panel;
}

}

extern "C" {

void colorselector_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("colorselector", fn_cast<method>(colorselector_new), fn_cast<method>(colorselector_free),
                           sizeof(t_colorselector), nullptr, ATOM_VARARGS, 0);
    // Makes colorselector_new receive the box's dictionary, without which it returns null.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(colorselector_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(colorselector_view_nothing), "patcherview_vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(colorselector_view_nothing), "patcherview_invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(colorselector_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(colorselector_freepatcherview), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(colorselector_setpanel), "setpanel", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(colorselector_list), "list", ATOM_VARARGS, 0);
    class_addattr(c, attr_offset_array_new("color", _sym_float64, 4, 0, fn_cast<method>(color_get),
                                           fn_cast<method>(color_set), 0, offsetof(t_colorselector, color)));
    class_attr_addattr_parse(c, gensym("color"), "paint", _sym_long, 0, "1");
    class_register(_sym_box, c);
    s_class = c;
}

}
