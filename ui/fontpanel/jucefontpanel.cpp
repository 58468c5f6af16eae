#include "ui/fontpanel/jucefontpanel.h"

#include "app/platform/cocoa_utils_panels.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/fontpanel/font_panel_colors.h"
#include "ui/fontpanel/font_panel_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/quittask.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cmath>

namespace {

struct t_jucefontpanel {
    t_object ob;
    FontPanelComponent *component;
    t_object *window; // a "jwind" whose owner is the panel
};

t_class *s_class = nullptr;
t_jucefontpanel *s_shared = nullptr;

t_object *app_object()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

t_zov_err windowrect_get(t_jucefontpanel *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc))
        return -1;
    juce::Rectangle<int> r;
    if (x->component) {
        r = x->component->isShowing() ? x->component->getScreenBounds() : x->component->getBounds();
        if (!x->component->isShowing() && r.getPosition().isOrigin())
            r.setPosition(100, 100);
    }
    const double v[] = {double(r.getX()), double(r.getY()), double(r.getWidth()), double(r.getHeight())};
    for (int i = 0; i < 4; ++i)
        atom_setfloat(*av + i, v[i]);
    *ac = 4;
    return 0;
}

t_zov_err windowrect_set(t_jucefontpanel *x, t_object *, long ac, t_atom *av)
{
    if (ac < 4 || !av)
        return -1;
    const double left = std::floor(atom_getfloat(av)), top = std::floor(atom_getfloat(av + 1));
    const double right = std::ceil(atom_getfloat(av) + atom_getfloat(av + 2));
    const double bottom = std::ceil(atom_getfloat(av + 1) + atom_getfloat(av + 3));
    const juce::Rectangle<int> r(int(left), int(top), int(right - left), int(bottom - top));
    if (!x->component)
        return 0;
    // Shown, the window around the panel moves and follows its content's size.
    juce::Component *frame = x->component->getTopLevelComponent();
    if (x->component->isShowing() && frame != x->component) {
        frame->setTopLeftPosition(r.getPosition());
        x->component->setSize(r.getWidth(), r.getHeight());
    } else {
        x->component->setBounds(r);
    }
    return 0;
}

t_zov_err bgcolor_get(t_jucefontpanel *, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc))
        return -1;
    juce::Colour on, off;
    jcolor_getjucecolors(gensym("toolbar_background_active"), on, off);
    t_jrgba c;
    jrgba_from_juce_color(on, &c);
    jrgba_to_atoms(&c, *av);
    *ac = 4;
    return 0;
}

t_zov_err title_get(t_jucefontpanel *, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(1, ac, av, &alloc))
        return -1;
    atom_setsym(*av, gensym("Fonts"));
    *ac = 1;
    return 0;
}

t_zov_err refused(t_jucefontpanel *, t_object *, long, t_atom *)
{
    return -1;
}

void *panel_new()
{
    auto *x = static_cast<t_jucefontpanel *>(object_alloc(s_class));
    if (x) {
        x->component = nullptr;
        x->window = nullptr;
    }
    return x;
}

void panel_free(t_jucefontpanel *x)
{
    if (t_object *app = app_object())
        object_detach_byptr(x, app);
    if (s_shared == x)
        s_shared = nullptr;
    if (x->window)
        object_free(x->window);
    x->window = nullptr;
    delete x->component;
    x->component = nullptr;
}

void panel_getcomponent(t_jucefontpanel *x, FontPanelComponent **out)
{
    if (out)
        *out = x->component;
}

void panel_notify(t_jucefontpanel *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg != _sym_attr_modified || sender != app_object() || !data)
        return;
    if (static_cast<t_symbol *>(object_method(data, _sym_getname)) != gensym("colortheme"))
        return;
    if (x->component) {
        FontPanelColorProvider::get().initColors();
        x->component->initColors();
        x->component->repaint();
    }
}

long panel_updatecommand(t_jucefontpanel *, t_symbol *command)
{
    return command == gensym("close") ? 1 : 0;
}

void initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("jucefontpanel", fn_cast<method>(panel_new), fn_cast<method>(panel_free),
                           sizeof(t_jucefontpanel), nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(panel_getcomponent), "getcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(panel_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(panel_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
    class_addattr(c, attribute_new("windowrect", _sym_float64, 0, fn_cast<method>(windowrect_get),
                                   fn_cast<method>(windowrect_set)));
    class_addattr(c, attribute_new("bgcolor", _sym_float64, 0, fn_cast<method>(bgcolor_get),
                                   fn_cast<method>(refused)));
    class_addattr(c, attribute_new("title", _sym_symbol, 0, fn_cast<method>(title_get), fn_cast<method>(refused)));
    class_attr_addattr_parse(c, gensym("bgcolor"), "paint", _sym_long, 0, "1");
    class_attr_addattr_parse(c, gensym("title"), "paint", _sym_long, 0, "1");
    class_register(gensym("nobox"), c);
    s_class = c;
}

void free_shared(void *)
{
    if (s_shared)
        object_free(s_shared);
}

t_jucefontpanel *shared_instance()
{
    if (!s_shared) {
        initclass();
        s_shared = static_cast<t_jucefontpanel *>(object_new(gensym("nobox"), gensym("jucefontpanel")));
        if (s_shared)
            quittask_install(fn_cast<method>(free_shared), nullptr);
    }
    return s_shared;
}

// Before every show or hide: the component, then the window that floats.
void prepare(t_jucefontpanel *x)
{
    if (!x->component)
        x->component = new FontPanelComponent;
    if (!x->window) {
        object_register(gensym("nobox"), symbol_unique(), x);
        t_atom owner;
        atom_setobj(&owner, x);
        x->window = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jwind"), 1, &owner));
        if (!x->window)
            return;
        object_attr_setchar(x->window, gensym("floating"), 1);
        object_method(x->window, gensym("retain"));
        if (t_object *app = app_object())
            object_attach_byptr_register(x, app, gensym("nobox"));
    }
}

}

extern "C" {

void jucefontpanel_show(long show)
{
    t_jucefontpanel *x = shared_instance();
    if (!x)
        return;
    prepare(x);
    if (x->window)
        object_method(x->window, show ? gensym("vis") : gensym("invis"));
}

bool jucefontpanel_isvisible(void)
{
    t_jucefontpanel *x = shared_instance();
    return x && x->component && x->component->isShowing();
}

void jucefontpanel_setselection(t_symbol *fontname, t_symbol *, long fixedwidthonly, long mixed, double size)
{
    t_jucefontpanel *x = shared_instance();
    if (!x || !x->component)
        return;
    t_symbol *family = nullptr, *style = nullptr;
    jfont_normalizefontname(fontname ? fontname : gensym(""), &family, &style);
    const juce::String shownFamily = (mixed & 1) || !family ? juce::String() : juce::String(family->s_name);
    const juce::String shownStyle = (mixed & 2) || !style ? juce::String() : juce::String(style->s_name);
    x->component->setFixedWidthOnly(fixedwidthonly != 0);
    x->component->handleFontChange(shownFamily, shownStyle, (mixed & 4) ? 0.0f : static_cast<float>(size), false);
}

void jucefontpanel_register(void)
{
    static const cocoa_utils_fontpanel_window window = {
        jucefontpanel_show,
        jucefontpanel_isvisible,
        [](const char *name, const t_jrgba *, long fixedwidthonly, long several, double size) {
            jucefontpanel_setselection(name ? gensym(name) : nullptr, nullptr, fixedwidthonly, several, size);
        },
    };
    cocoa_utils_fontpanel_register(&window);
}

}

namespace zov_fontpanel {

t_object *shared()
{
    return s_shared ? &s_shared->ob : nullptr;
}

FontPanelComponent *component()
{
    return s_shared ? s_shared->component : nullptr;
}

t_object *window()
{
    return s_shared ? s_shared->window : nullptr;
}

}
