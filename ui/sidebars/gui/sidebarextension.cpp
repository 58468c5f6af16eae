/*
 * Gives each box object one drawer tab in the patcher that contains it, keyed by the cmd symbol. A
 * bang claims the command in the patcher, registers it with the patcher view and adds the toolbar
 * button; open then builds the content patcher and its views on demand, and int opens or closes
 * the tab. The notify method drops pointers as the objects behind them are freed, so the next open
 * rebuilds what is gone. Freeing the box undoes the steps in a fixed order: drawer tab, button,
 * views, content.
 */
#include "ui/sidebars/gui/sidebarextension.h"

#include "browsers/window/barextension.h"
#include "core/object/messages/dispatch.h"
#include "ui/patcherview/patcherview_internal.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

t_class *s_class = nullptr;

constexpr t_rect k_content_rect{0, 0, 400, 400};

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_symbol *right_toolbar()
{
    return S("right_patcher");
}

// Asks the object's own "#P" entry first, then falls back to whatever is bound to the symbol "#P"
// at that moment. A result that object_valid refuses becomes null, so users of x->patcher have to
// test it.
t_object *containing_patcher(t_object *x)
{
    t_object *patcher = nullptr;
    if (object_obex_lookup(x, S("#P"), &patcher) != ERR_NONE || !patcher)
        patcher = static_cast<t_object *>(S("#P")->s_thing);
    return patcher && object_valid(patcher) ? patcher : nullptr;
}

// Moves the attachment from the object now in the slot to another one. The old object is detached
// first, since its pointer is lost once the slot is overwritten; passing null only detaches and
// clears.
void watch(t_sidebarextension *x, t_object **slot, t_object *object)
{
    if (*slot)
        object_detach_byptr(x, *slot);
    *slot = object;
    if (object)
        object_attach_byptr_register(x, object, _sym_nobox);
}

// Detaches and clears the slot before the free, so that the view's own free message does not come
// back to notify while the slot still points to it.
void free_view(t_sidebarextension *x, t_object **slot)
{
    t_object *v = *slot;
    watch(x, slot, nullptr);
    if (v)
        object_free(v);
}

void load_content(t_sidebarextension *x)
{
    barextension_load(x->content, x->name, x->attrcount, x->attrs, x->scrollbars);
}

void *sidebarextension_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_sidebarextension *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    for (t_symbol **s : {&x->name, &x->label, &x->toolbaricon, &x->cmd, &x->before})
        *s = _sym_nothing;
    x->patcher = containing_patcher(&x->ob);
    x->spaceafter = 1;
    x->buttonmade = 0;
    x->scrollbars = 0;
    x->spacermade = 0;
    barextension_initattrs(&x->attrcount, &x->attrs);
    x->width = 0;
    // Cleared before the attribute arguments are processed, because the name setter tests content.
    // A name given in the box text is thus only stored, and loaded at the first opening.
    x->content = x->view = x->ownerview = x->hostpatcher = x->retainedview = nullptr;
    attr_args_process(x, argc, argv);
    object_register_unique(_sym_box, symbol_unique(), x);
    return x;
}

void sidebarextension_free(t_sidebarextension *x)
{
    // The owner view closes the tab while the view and the content still exist; only then is the
    // pointer to it dropped.
    if (x->ownerview)
        object_method(x->ownerview, S("closepatcherdrawer"), x->cmd);
    watch(x, &x->ownerview, nullptr);
    if (x->patcher && x->buttonmade)
        barextension_deletefromtoolbar(x->patcher, right_toolbar(), x->cmd, x->spacermade);
    // The views go before the patcher they show.
    free_view(x, &x->view);
    if (x->retainedview)
        object_free(x->retainedview);
    x->retainedview = nullptr;
    // Detached first, so the content's free message does not reach this half-freed object. If the
    // patcher's entry for cmd is this object, barextension_delete receives the content along with
    // the entry; otherwise another object may hold the command, and only the content is freed.
    t_object *content = x->content;
    if (content)
        object_detach_byptr(x, content);
    x->content = nullptr;
    if (x->patcher && barextension_lookup(x->patcher, x->cmd) == &x->ob)
        barextension_delete(x->patcher, x->cmd, &x->ob, content);
    else if (content)
        object_free(content);
    barextension_freeattrs(x->attrcount, x->attrs);
    object_unregister(x);
}

void sidebarextension_bang(t_sidebarextension *x)
{
    // The store call stands last because it claims the command: without a patcher or a cmd nothing
    // is claimed, and when the claim is refused the toolbar is not touched.
    if (!x->patcher || x->cmd == _sym_nothing || !barextension_store(x->patcher, x->cmd, &x->ob))
        return;
    patcherview_detail::patcherview_addcommand_dynamic(
        fn_cast<method>(patcherview_detail::patcherview_extensionsidebar),
        fn_cast<method>(patcherview_detail::patcherview_extensionsidebar_enable), x->cmd);
    t_symbol *before = x->before != _sym_nothing ? x->before : S("showsidebarsearch");
    x->spacermade = barextension_maketoolbaritem(&x->ob, x->patcher, x->cmd, x->toolbaricon, x->label,
                                                 right_toolbar(), before, S("sidebarblues"), x->spaceafter);
    x->buttonmade = 1;
}

// Returns the drawer view and makes whatever is missing on the way. While a view is alive, another
// call answers that same view. If the view cannot be made the answer is null, but the content
// patcher stays for the next try.
void *sidebarextension_open(t_sidebarextension *x, t_object *view, t_symbol *)
{
    if (x->view)
        return x->view;
    if (view) {
        watch(x, &x->ownerview, view);
        x->hostpatcher = object_attr_getobj(view, S("patcher"));
    }
    if (!x->content) {
        x->content = barextension_makepatcher(&x->ob, &k_content_rect);
        if (!x->content)
            return nullptr;
        load_content(x);
    }
    x->view = barextension_createpatcherview(&x->ob, x->content);
    if (!x->view)
        return nullptr;
    // A width of 0 means none was asked for, and the drawer keeps the one it has.
    if (x->width != 0 && x->ownerview)
        object_attr_setlong(x->ownerview, S("drawerwidth"), static_cast<t_atom_long>(x->width));
    if (!x->retainedview)
        x->retainedview = barextension_makeretainedpatcherview(x->content);
    object_method(x->view, _sym_vis);
    return x->view;
}

// Closing frees nothing here: a view that is still alive is what the next open returns.
void sidebarextension_close(t_sidebarextension *)
{
}

// Any nonzero number opens the tab and 0 closes it. Until a bang has made the button, the number
// is ignored.
void sidebarextension_int(t_sidebarextension *x, long n)
{
    if (x->patcher && x->buttonmade)
        barextension_setopen(x->patcher, x->ownerview, x->cmd, n != 0);
}

void sidebarextension_notify(t_sidebarextension *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg != _sym_free || !sender)
        return;
    if (sender == x->ownerview) {
        x->ownerview = nullptr;
        x->hostpatcher = nullptr;
        // The drawer view borrowed the owner's window: it goes now, while
        // the window still exists, and is made again at the next opening.
        free_view(x, &x->view);
        return;
    }
    if (sender == x->view)
        x->view = nullptr;
    if (sender == x->content) {
        // Its views are no longer ours to free.
        watch(x, &x->view, nullptr);
        // With content null, the next open builds a new patcher and new views.
        x->content = x->retainedview = nullptr;
    }
}

t_zov_err name_set(t_sidebarextension *x, t_object *, long ac, t_atom *av)
{
    x->name = ac && av && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : _sym_nothing;
    // Before the first opening there is nothing to reload, and the stored name waits for open.
    if (x->content)
        load_content(x);
    return ERR_NONE;
}

t_zov_err attrs_get(t_sidebarextension *x, t_object *, long *ac, t_atom **av)
{
    barextension_getattrs(x->attrcount, x->attrs, ac, av);
    return ERR_NONE;
}

t_zov_err attrs_set(t_sidebarextension *x, t_object *, long ac, t_atom *av)
{
    barextension_setattrs(ac, av, &x->attrcount, &x->attrs);
    return ERR_NONE;
}

void add_attr(t_class *c, const char *name, t_symbol *type, long offset, method setter = nullptr)
{
    class_addattr(c, attr_offset_new(name, type, 0, nullptr, setter, offset));
}

}

extern "C" void sidebarextension_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("sidebarextension", fn_cast<method>(sidebarextension_new),
                           fn_cast<method>(sidebarextension_free), sizeof(t_sidebarextension), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(sidebarextension_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(sidebarextension_open), "open", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(sidebarextension_close), "close", 0);
    class_addmethod(c, fn_cast<method>(sidebarextension_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(sidebarextension_notify), "notify", ATOM_PRIVATE, 0);
    // Of these offset attributes only name has a setter. The others are just stored, so a changed
    // width or scrollbars counts from the next time the code reads it.
    add_attr(c, "name", _sym_symbol, offsetof(t_sidebarextension, name), fn_cast<method>(name_set));
    add_attr(c, "label", _sym_symbol, offsetof(t_sidebarextension, label));
    add_attr(c, "toolbaricon", _sym_symbol, offsetof(t_sidebarextension, toolbaricon));
    add_attr(c, "cmd", _sym_symbol, offsetof(t_sidebarextension, cmd));
    add_attr(c, "before", _sym_symbol, offsetof(t_sidebarextension, before));
    add_attr(c, "spaceafter", S("char"), offsetof(t_sidebarextension, spaceafter));
    add_attr(c, "scrollbars", S("char"), offsetof(t_sidebarextension, scrollbars));
    add_attr(c, "width", _sym_float64, offsetof(t_sidebarextension, width));
    // The value is an array with a separate count, which a single offset cannot describe, hence
    // the getter and setter pair.
    class_addattr(c, attribute_new("attrs", _sym_symbol, 0, fn_cast<method>(attrs_get), fn_cast<method>(attrs_set)));
    class_register(_sym_box, c);
    s_class = c;
}
