/*
 * Gives a patcher window an extra bar with a toolbar item and a command to open it. A bang stores
 * the object with its patcher and makes the item; topbarextension_createview later finds the
 * stored object again and builds the bar's patcher on first use, keeping it for further views.
 * Freeing takes the item, the bar and the stored entry away again, but only if the bang had
 * succeeded. Views are watched, so their pointers are cleared when they are freed.
 */
#include "ui/toolbar/items/topbarextension.h"

#include "browsers/window/barextension.h"
#include "core/object/messages/dispatch.h"
#include "ui/patcherview/patcherview_internal.h"
#include "ui/window/patcher_frame_component.h"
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

// The key under which the object is stored, looked up and deleted; all three must use the same
// one.
t_symbol *kind() { return gensym("transportbar"); }
t_symbol *top_toolbar() { return gensym("top_patcher"); }

// The object's own link is tried first, then whatever the symbol currently points to. The result
// is checked for validity before use; with null, bang and int do nothing.
t_object *containing_patcher(t_object *x)
{
    t_object *patcher = nullptr;
    if (object_obex_lookup(x, gensym("#P"), &patcher) != ERR_NONE || !patcher)
        patcher = static_cast<t_object *>(gensym("#P")->s_thing);
    return patcher && object_valid(patcher) ? patcher : nullptr;
}

// Detaches from the slot's old object before storing and attaching to the new one, so a slot never
// holds two attachments; null just empties it.
void watch(t_topbarextension *x, t_object **slot, t_object *object)
{
    if (*slot)
        object_detach_byptr(x, *slot);
    *slot = object;
    if (object)
        object_attach_byptr_register(x, object, _sym_nobox);
}

void *topbar_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_topbarextension *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Symbol fields start as the empty symbol rather than null, which is what topbar_bang compares
    // against to see whether one was given.
    for (t_symbol **s : {&x->name, &x->label, &x->toolbaricon, &x->cmd, &x->before})
        *s = _sym_nothing;
    x->spaceafter = 1;
    x->scrollbars = 0;
    x->height = 0;
    x->patcher = containing_patcher(&x->ob);
    x->madeItem = x->stored = 0;
    x->barPatcher = x->barView = x->retainedView = x->frameView = x->framePatcher = nullptr;
    // Runs after the defaults above, so attributes in the arguments override them.
    attr_args_process(x, argc, argv);
    object_register_unique(_sym_box, symbol_unique(), x);
    return x;
}

void topbar_free(t_topbarextension *x)
{
    watch(x, &x->barView, nullptr);
    // Kept in a local because watch empties the slot, while the frame is still needed below to
    // hide the bar.
    t_object *frameView = x->frameView;
    watch(x, &x->frameView, nullptr);
    if (x->patcher && x->stored) {
        barextension_deletefromtoolbar(x->patcher, top_toolbar(), x->cmd, x->madeItem);
        if (frameView) {
            auto *frame = reinterpret_cast<PatcherFrameComponent *>(object_attr_getobj(frameView, gensym("patcherframe")));
            if (frame && frame->isTransportBarVisible())
                frame->setTransportBarVisible(false);
        }
        // The field is emptied before the bar is deleted, so code reached during the deletion
        // can't pick it up from the object.
        t_object *bar = x->barPatcher;
        x->barPatcher = nullptr;
        if (bar)
            object_detach_byptr(x, bar);
        barextension_delete(x->patcher, kind(), &x->ob, bar);
    }
    object_unregister(x);
}

// Takes effect once: it does nothing without a patcher, after an earlier success, or when the
// store call refuses. A refused bang leaves stored at 0, so it can be tried again.
void topbar_bang(t_topbarextension *x)
{
    if (!x->patcher || x->stored || !barextension_store(x->patcher, kind(), &x->ob))
        return;
    x->stored = 1;
    // A command is added only when cmd was given.
    if (x->cmd != _sym_nothing)
        patcherview_detail::patcherview_addcommand_dynamic(
            fn_cast<method>(patcherview_detail::patcherview_transportbar),
            fn_cast<method>(patcherview_detail::patcherview_transportbar_enable), x->cmd);
    t_symbol *before = x->before != _sym_nothing ? x->before : gensym("formatpalette");
    // The result is remembered because topbar_free hands it back when the toolbar entry is
    // deleted.
    x->madeItem = static_cast<char>(barextension_maketoolbaritem(&x->ob, x->patcher, x->cmd, x->toolbaricon,
                                                                 x->label, top_toolbar(), before, nullptr,
                                                                 x->spaceafter));
}

// Nonzero opens the bar and 0 closes it; the number is ignored until a bang has succeeded.
void topbar_int(t_topbarextension *x, long n)
{
    if (x->patcher && x->stored)
        barextension_setopen(x->patcher, x->frameView, x->cmd, n != 0);
}

void topbar_notify(t_topbarextension *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg != _sym_free)
        return;
    // The two slots are tested separately, so a sender held in both is cleared from both.
    if (sender == x->barView && x->barView)
        x->barView = nullptr;
    if (sender == x->frameView && x->frameView)
        x->frameView = nullptr;
}

// Reads empty and ignores what is written: saved argument lists carry it.
t_zov_err topbar_attrs_get(t_topbarextension *, void *, long *ac, t_atom **av)
{
    *ac = 0;
    (void)av;
    return ERR_NONE;
}

t_zov_err topbar_attrs_set(t_topbarextension *, void *, long, t_atom *)
{
    return ERR_NONE;
}

// No accessor functions are given, so these attributes rest on the field's offset alone.
void add_symbol_attr(t_class *c, const char *name, long offset)
{
    class_addattr(c, attr_offset_new(name, _sym_symbol, 0, nullptr, nullptr, offset));
}

}

// Returns null when the view has no patcher, when nothing suitable is stored for it, or when the
// bar's patcher can't be made.
extern "C" t_object *topbarextension_createview(t_object *view)
{
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    if (!patcher)
        return nullptr;
    t_object *found = barextension_lookup(patcher, kind());
    // The lookup returns a plain object, so its class is checked before the cast below.
    if (!found || object_classname(found) != gensym("topbarextension"))
        return nullptr;
    auto *x = reinterpret_cast<t_topbarextension *>(found);
    watch(x, &x->frameView, view);
    x->framePatcher = patcher;
    // Built and loaded once, then reused for later views. A height of 0 stands for the default; a
    // height of 40 is used as it is.
    if (!x->barPatcher) {
        const t_rect rect{0, 0, 2500, x->height == 0 ? k_topbar_defaultheight : x->height};
        x->barPatcher = barextension_makepatcher(&x->ob, &rect);
        if (x->barPatcher)
            barextension_load(x->barPatcher, x->name, 0, nullptr, x->scrollbars);
    }
    if (!x->barPatcher)
        return nullptr;
    // The bar view is replaced on each call, while the retained view is made once and kept. If no
    // view could be made, watch only lets go of the old one and null is returned.
    watch(x, &x->barView, barextension_createpatcherview(&x->ob, x->barPatcher));
    if (!x->retainedView)
        x->retainedView = barextension_makeretainedpatcherview(x->barPatcher);
    if (x->barView)
        object_method(x->barView, gensym("vis"));
    return x->barView;
}

extern "C" void topbarextension_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("topbarextension", fn_cast<method>(topbar_new), fn_cast<method>(topbar_free),
                           sizeof(t_topbarextension), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(topbar_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(topbar_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(topbar_notify), "notify", ATOM_PRIVATE, 0);
    add_symbol_attr(c, "name", offsetof(t_topbarextension, name));
    add_symbol_attr(c, "label", offsetof(t_topbarextension, label));
    add_symbol_attr(c, "toolbaricon", offsetof(t_topbarextension, toolbaricon));
    add_symbol_attr(c, "cmd", offsetof(t_topbarextension, cmd));
    add_symbol_attr(c, "before", offsetof(t_topbarextension, before));
    class_addattr(c, attr_offset_new("spaceafter", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(t_topbarextension, spaceafter)));
    class_addattr(c, attr_offset_new("scrollbars", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(t_topbarextension, scrollbars)));
    class_addattr(c, attr_offset_new("height", _sym_float64, 0, nullptr, nullptr,
                                     offsetof(t_topbarextension, height)));
    class_addattr(c, attribute_new("attrs", _sym_atom, 0, fn_cast<method>(topbar_attrs_get),
                                   fn_cast<method>(topbar_attrs_set)));
    class_register(_sym_box, c);
    // Set last, so the guard at the top stops repeat calls only once the class is complete.
    s_class = c;
}
