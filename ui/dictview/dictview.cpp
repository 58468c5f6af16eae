// The "dict.view" box: its messages, attributes and the rebuild request.
#include "ui/dictview/dictview.h"
#include "ui/dictview/dictview_component.h"

#include "core/object/messages/dispatch.h"
#include "patcher/styles/style_attr.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstddef>

namespace {

// Null until dictview_initclass has finished; it also serves as the mark that the class exists.
t_class *s_class = nullptr;

constexpr long kBoxFlags = 67;
constexpr long kClassFlags = 0x10000004;

// Runs fn on every view's component. fn is a plain function pointer, so the lambdas passed here
// can't capture and receive their values through argc and argv.
void each_view(t_dictview *x, void (*fn)(DictionaryViewComponent *, long, t_atom *), long argc, t_atom *argv)
{
    // A copy: a rebuild may not change the table, but a view may go meanwhile.
    const auto views = *x->views;
    // An entry whose component is already gone gives null and is skipped.
    for (const auto &entry : views)
        if (DictionaryViewComponent *c = entry.second.getComponent())
            fn(c, argc, argv);
}

// The task behind the refresh qelem: rebuilds the tree in each view.
void dictview_dorefresh(t_dictview *x)
{
    each_view(x, [](DictionaryViewComponent *c, long, t_atom *) { c->regenerateTree(); }, 0, nullptr);
}

// Binds the box to a registered dictionary by name. The new one is retained before the old one is
// released, so naming the current dictionary again can't destroy it in between. An unknown name
// posts an error and keeps the present binding.
void dictview_dictionary(t_dictview *x, t_symbol *name)
{
    t_dictionary *d = name ? dictobj_findregistered_retain(name) : nullptr;
    if (!d) {
        object_error(x, "no dictionary named %s", name ? name->s_name : "");
        return;
    }
    // Pointer and name change together under the mutex, so a reader that takes it never sees one
    // without the other. Detaching and releasing happen after the unlock.
    systhread_mutex_lock(x->mutex);
    t_dictionary *old = x->dictionary;
    x->dictionary = d;
    x->name = name;
    systhread_mutex_unlock(x->mutex);
    if (old && old != d)
        object_detach_byptr(x, old);
    // When old and d are the same, the lookup above has added a second reference; this release
    // drops the earlier one, so exactly one is held afterwards.
    if (old)
        dictobj_release(old);
    object_attach_byptr_register(x, d, _sym_box);
    // The rebuild is only requested here and is done by dictview_dorefresh.
    qelem_set(x->refresh);
}

// Takes a dictionary object instead of a name; null and objects of other classes are ignored.
void dictview_setdictionary(t_dictview *x, t_object *o)
{
    auto *d = reinterpret_cast<t_dictionary *>(o);
    if (!d || object_classname(d) != gensym("dictionary"))
        return;
    t_symbol *name = dictobj_namefromptr(d);
    // Binding works by name, so a dictionary without one is registered first. The null symbol asks
    // for a generated name, and the returned pointer replaces d.
    if (!name) {
        name = nullptr;
        d = dictobj_register(d, &name);
        if (!d)
            return;
    }
    dictview_dictionary(x, name);
}

// Looks the stored name up again, so a different dictionary now registered under it is picked up
// as well. Does nothing before a name has been set.
void dictview_bang(t_dictview *x)
{
    t_symbol *name = dictview_name(x);
    if (name && name != _sym_nothing)
        dictview_dictionary(x, name);
}

// Serves both messages. "expandall" becomes an expansion to level 10000. "expand" with a symbol
// opens that key, or passes false when a second argument is 0; with a number it goes to that
// level, and with no argument to level 0.
void dictview_doexpand(t_dictview *x, t_symbol *s, long argc, t_atom *argv)
{
    if (s == gensym("expandall")) {
        t_atom level;
        atom_setlong(&level, 10000);
        each_view(x, [](DictionaryViewComponent *c, long, t_atom *a) { c->expandToLevel(atom_getlong(a)); }, 1,
                  &level);
        return;
    }
    each_view(
        x,
        [](DictionaryViewComponent *c, long ac, t_atom *av) {
            if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL)
                c->expandKey(atom_getsym(av)->s_name, ac < 2 || atom_getlong(av + 1) != 0);
            else
                c->expandToLevel(ac > 0 ? atom_getlong(av) : 0);
        },
        argc, argv);
}

// The trees are not touched in the message call itself but in dictview_doexpand, run through
// defer_low. The selector s goes along because it is what tells the two messages apart.
void dictview_expand(t_dictview *x, t_symbol *s, long argc, t_atom *argv)
{
    defer_low(x, fn_cast<method>(dictview_doexpand), s, static_cast<short>(argc), argv);
}

// A modified notice from the bound dictionary binds it again, which also requests the rebuild. All
// other notices go on to the box's standard handler.
void *dictview_notify(t_dictview *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    if (msg == _sym_modified && sender && sender == x->dictionary) {
        dictview_bang(x);
        return nullptr;
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

// Makes one component for each patcher view and hands it to that view. The table is keyed by the
// view, so dictview_freepatcherview can find the entry again.
void dictview_newpatcherview(t_dictview *x, t_object *pv)
{
    auto *c = new DictionaryViewComponent(x);
    c->setVisible(true);
    if (pv)
        object_method(pv, _sym_setcontainedcomponent, x, c);
    (*x->views)[pv] = c;
}

// Once the entry is gone, later rebuilds and expansions pass this view by.
void dictview_freepatcherview(t_dictview *x, t_object *pv)
{
    x->views->erase(pv);
}

// Answers the mouse, paint and visibility messages without doing anything.
void dictview_nothing(t_dictview *) {}

// Creates the box from the dictionary among its arguments; without one, or when allocation fails,
// no object is made.
void *dictview_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_dictview *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    const t_zov_err made = jbox_new(&x->box, kBoxFlags, argc, argv);
    x->box.b_firstin = &x->box.b_ob;
    // The view table, qelem and mutex have to exist before the attributes are applied and the box
    // is announced as ready, because the message handlers use them without checking.
    x->views = new dictview_views;
    x->dictionary = nullptr;
    x->name = _sym_nothing;
    x->refresh = qelem_new(x, fn_cast<method>(dictview_dorefresh));
    systhread_mutex_new(&x->mutex, 0);
    attr_dictionary_process(x, d);
    if (made == ERR_NONE)
        jbox_ready(&x->box);
    return x;
}

void dictview_free(t_dictview *x)
{
    delete x->views;
    x->views = nullptr;
    systhread_mutex_free(x->mutex);
    qelem_free(x->refresh);
    jbox_free(&x->box);
    // Ends the attachment and gives back the reference that dictview_dictionary took.
    if (x->dictionary) {
        object_detach_byptr(x, x->dictionary);
        dictobj_release(x->dictionary);
    }
}

// Adds one colour attribute stored as four doubles from offset on, so the field there must be an
// array of four. It is saved with the box, repaints it on change and takes part in styles;
// stylemap may be null when no style colour of another name applies.
void add_colour(t_class *c, const char *name, size_t offset, const char *label, const char *preview,
                const char *stylemap)
{
    t_symbol *s = gensym(name);
    class_addattr(c, attr_offset_array_new(name, _sym_float64, 4, 0, nullptr, fn_cast<method>(jgraphics_attr_setrgba),
                                           0, static_cast<long>(offset)));
    class_attr_addattr_parse(c, s, "save", _sym_long, 0, "1");
    class_attr_addattr_parse(c, s, "paint", _sym_long, 0, "1");
    class_attr_addattr_parse(c, s, "style", _sym_symbol, 0, "rgba");
    class_attr_addattr_format(c, s, "label", _sym_symbol, 0, "s", gensym(str_tr(label)));
    class_attr_addattr_parse(c, s, "preview", _sym_symbol, 0, preview);
    class_attr_addattr_parse(c, s, "introduced", _sym_symbol, 0, "7.0.0");
    class_attr_setstyle(c, s);
    if (stylemap)
        class_attr_stylemap(c, s, gensym(stylemap));
}

}

// Reads the name under the mutex that guards its replacement. Before any binding this is
// _sym_nothing, so callers have to test for that as well as for null.
t_symbol *dictview_name(t_dictview *x)
{
    systhread_mutex_lock(x->mutex);
    t_symbol *name = x->name;
    systhread_mutex_unlock(x->mutex);
    return name;
}

extern "C" {

// Registers the class once; later calls return at once because s_class is set.
void dictview_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("dict.view", fn_cast<method>(dictview_new), fn_cast<method>(dictview_free),
                           sizeof(t_dictview), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= kClassFlags;
    jbox_initclass(c, kBoxFlags);
    class_addmethod(c, fn_cast<method>(dictview_dictionary), "dictionary", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(dictview_setdictionary), "setdictionary", ATOM_OBJECT, 0);
    class_addmethod(c, fn_cast<method>(dictview_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(dictview_expand), "expand", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(dictview_expand), "expandall", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(dictview_nothing), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dictview_nothing), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dictview_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dictview_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dictview_freepatcherview), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dictview_nothing), "patcherview_vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dictview_nothing), "patcherview_invis", ATOM_PRIVATE, 0);
    add_colour(c, "bgcolor", offsetof(t_dictview, bgcolor), "Background Color", "rect_fill", nullptr);
    add_colour(c, "stripecolor", offsetof(t_dictview, stripecolor), "Background Color 2", "rect_fill",
               "elementcolor");
    add_colour(c, "textcolor", offsetof(t_dictview, textcolor), "Text Color", "text_letter", "textcolor_inverse");
    class_addstyleattr(c);
    class_attr_addattr_parse(c, _sym_style, "introduced", _sym_symbol, 0, "7.0.0");
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 100. 100.");
    class_register(_sym_box, c);
    // Objects can also be created under this second name.
    class_alias(c, gensym("dictionaryview"));
    s_class = c;
    dvwindow_initclass();
}

}
