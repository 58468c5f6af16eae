#include "ui/magnifier/magnifier.h"
#include "ui/magnifier/patcher_magnifier_component.h"

#include "core/object/messages/dispatch.h"
#include "ui/window/zov_top_level_window.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/quittask.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstddef>

namespace {

t_class *s_magnifier_class = nullptr;
t_magnifier *s_instance = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Attached to the view it holds, so that the view's notices reach it.
void set_view(t_magnifier *x, t_object *&slot, long ac, t_atom *av)
{
    auto *view = ac > 0 && av ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    if (view == slot)
        return;
    if (slot)
        object_detach_byptr(x, slot);
    slot = view;
    if (slot)
        object_attach_byptr(x, slot);
}

t_zov_err magnifier_attrsetpatcherview(t_magnifier *x, t_object *, long ac, t_atom *av)
{
    set_view(x, x->patcherview, ac, av);
    return ERR_NONE;
}

t_zov_err magnifier_attrsetfloatingpatcherview(t_magnifier *x, t_object *, long ac, t_atom *av)
{
    set_view(x, x->floatingpatcherview, ac, av);
    return ERR_NONE;
}

void magnifier_notify(t_magnifier *x, t_symbol *, t_symbol *message, void *sender, void *data)
{
    auto *view = static_cast<t_object *>(sender);
    if (!x->component || !view || (view != x->patcherview && view != x->floatingpatcherview))
        return;
    const bool magnified = view == x->patcherview;
    if (message == S("attr_modified") && data) {
        auto *name = static_cast<t_symbol *>(object_method(data, S("getname")));
        if (!name)
            return;
        if (name == S("visible") && magnified)
            x->component->releaseLens();
        else
            x->component->synchronizeAttr(name, magnified);
    } else if (message == S("free")) {
        // The lens view going is only forgotten: freeing it again would crash.
        if (magnified)
            x->component->releaseLens();
        else
            x->component->forgetLensView(view);
    }
}

void *magnifier_alloc()
{
    auto *x = static_cast<t_magnifier *>(object_alloc(s_magnifier_class));
    if (!x)
        return nullptr;
    x->patcherview = x->floatingpatcherview = nullptr;
    x->component = new PatcherMagnifierComponent(&x->ob);
    return x;
}

void magnifier_quit(void *)
{
    magnifier_shutdown();
}

}

void magnifier_initclass()
{
    if (s_magnifier_class)
        return;
    t_class *c = class_new("magnifier", fn_cast<method>(magnifier_alloc), fn_cast<method>(magnifier_free),
                           sizeof(t_magnifier), nullptr, 0);
    class_addmethod(c, fn_cast<method>(magnifier_notify), "notify", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("patcherview", _sym_object, 0, nullptr, fn_cast<method>(magnifier_attrsetpatcherview),
                                     static_cast<long>(offsetof(t_magnifier, patcherview))));
    class_addattr(c, attr_offset_new("floatingpatcherview", _sym_object, 0, nullptr,
                                     fn_cast<method>(magnifier_attrsetfloatingpatcherview),
                                     static_cast<long>(offsetof(t_magnifier, floatingpatcherview))));
    class_register(S("nobox"), c);
    s_magnifier_class = c;
    PatcherMagnifierComponent::lastPosition = {};
    quittask_install(fn_cast<method>(magnifier_quit), nullptr);
}

t_magnifier *magnifier_new()
{
    magnifier_initclass();
    return static_cast<t_magnifier *>(magnifier_alloc());
}

void magnifier_free(t_magnifier *x)
{
    if (!x)
        return;
    delete x->component;
    x->component = nullptr;
    if (x == s_instance)
        s_instance = nullptr;
}

t_magnifier *magnifier_instance()
{
    return s_instance;
}

void magnifier_shutdown()
{
    if (t_magnifier *x = s_instance) {
        s_instance = nullptr;
        object_free(&x->ob);
    }
}

extern "C" void magnifier_toggle(void)
{
    // Headless, or before the toolkit runs, there is no window to show.
    if (!zov_running_desktop())
        return;
    if (!s_instance)
        s_instance = magnifier_new();
    if (s_instance && s_instance->component)
        s_instance->component->toggle();
}
