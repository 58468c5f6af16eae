// The style renamer: a popup with a text field under the palette in which
// the user names a new style or renames the current one.
#include "graphics/formatpalette/formatpalette_internal.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"
#include "zov/tokenizer.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <cstdio>

namespace {

// The object header comes first so that a t_object pointer and a t_renamer pointer can be cast to
// each other. The palette is borrowed and becomes null once the palette forgets the renamer.
// newname is null until the text field reports an edit. No constructor code sets these fields, so
// the null tests rely on object_alloc returning cleared memory.
struct t_renamer {
    t_object ob;
    t_object *label;
    t_object *entry;
    t_formatpalette *palette;
    t_object *patcher;
    t_object *view;
    t_symbol *oldname;
    t_symbol *newname;
};

t_class *s_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Falls back to Arial when the system font is missing or has an empty name, so the attribute text
// never gets an empty font name.
const char *fontname()
{
    t_symbol *s = systemfontsym();
    return s && s->s_name[0] ? s->s_name : "Arial";
}

void *renamer_new()
{
    auto *x = static_cast<t_renamer *>(object_alloc(s_class));
    return x;
}

// Detaches from everything it observes, so that no notification reaches freed memory. The entry
// comes first because it lives in the patcher, which may be freed below.
void renamer_free(t_renamer *x)
{
    if (x->entry)
        object_detach_byptr(x, x->entry);
    if (x->view)
        object_detach_byptr(x, x->view);
    if (x->patcher) {
        object_detach_byptr(x, x->patcher);
        // Without a holder view nobody else frees it.
        if (!x->view)
            object_free(x->patcher);
    }
}

// The popup is gone: tell the palette a new name and go.
void renamer_finish(t_renamer *x)
{
    // Symbols are unique, so comparing pointers compares names. An untouched field (null) or the
    // old name typed again sends nothing.
    if (x->palette && x->newname && x->newname != x->oldname)
        object_method(x->palette, sym("stylerenamed"), x->newname);
    // A newer renamer may already have taken the place, and its pointer must not be cleared.
    if (x->palette && x->palette->renamer == &x->ob)
        x->palette->renamer = nullptr;
    // x is gone after this line, so callers return without touching it again.
    object_free(x);
}

// Three events matter: edits and Enter from the text field, the freeing of the popup view, and the
// view becoming invisible. Enter only hides the view; the change of "visible" then comes back here
// and finishes the renamer, the same path as when the popup is dismissed otherwise.
void renamer_notify(t_renamer *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (sender == x->entry && x->entry) {
        if (msg == sym("searchtext")) {
            x->newname = static_cast<t_symbol *>(data);
        } else if (msg == sym("searchentry_enter")) {
            if (x->view)
                object_attr_setlong(x->view, sym("visible"), 0);
            else
                renamer_finish(x);
        }
        return;
    }
    if (sender == x->view && x->view && msg == _sym_free) {
        // The holder goes, and its patcher with it.
        x->view = nullptr;
        if (x->patcher)
            object_detach_byptr(x, x->patcher);
        x->patcher = nullptr;
        renamer_finish(x);
        return;
    }
    // data is the changed attribute, asked for its name. Becoming visible also arrives here and
    // must not finish the renamer.
    if (sender == x->view && x->view && msg == _sym_attr_modified && data &&
        static_cast<t_symbol *>(object_method(data, _sym_getname)) == sym("visible") &&
        !object_attr_getlong(x->view, sym("visible")))
        renamer_finish(x);
}

// The popup is always 260 wide and starts 4 below the top of r, with the height reduced by the
// same 4. The default height of 30 at y 0 gives y 4 and height 26.
t_object *make_patcher(t_renamer *x, const t_rect &r)
{
    char text[512];
    std::snprintf(text, sizeof text, "@defrect %.6f %.6f %.6f %.6f @presentation 0 @toolbarvisible 0 @noedit 1", r.x,
                  r.y + 4, 260.0, r.height - 4);
    return formatpalette_ownpatcher(&x->ob, text, "formatpalette_renamer_background");
}

t_object *make_view(t_renamer *x)
{
    t_dictionary *d = dictionary_fromtext(
        "@followownerview 1 @autodismiss 1 @bordercolor 0.85 0.85 0.85 1.0 @borderthickness 0 @bordercornersize 0 "
        "@candragbackground 0 @toolbaroffset 0 @animationtime 350 @animationgrowpos 0 @positioninsidetoolbar 0 ");
    if (!d)
        return nullptr;
    // The view is stored by reference only, so freeing the dictionary below does not free the
    // palette's target view.
    dictionary_appendobject_flags(d, sym("ownerview"), x->palette->targetview, CONTAINER_FLAG_REF);
    t_atom av[3];
    atom_setobj(av, x->patcher);
    atom_setsym(av + 1, sym("jpopupholder"));
    atom_setobj(av + 2, d);
    auto *v = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("patcherview"), 3, av));
    object_free(d);
    if (!v)
        return nullptr;
    object_attr_setobj(v, sym("owner"), &x->ob);
    // Attaching is what brings the view's free and visible changes to renamer_notify; without it
    // the renamer would not end with its popup.
    object_attach_byptr_register(x, v, _sym_nobox);
    return v;
}

}

extern "C" {

void renamer_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("renamer", fn_cast<method>(renamer_new), fn_cast<method>(renamer_free), sizeof(t_renamer),
                           nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(renamer_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

// Opens the text field for the first target's style. The rename flag changes only the title;
// either way the style's present name is the starting text.
void formatpalette_renamestyle(t_formatpalette *x, long rename)
{
    t_object *f = formatpalette_firsttarget(x, _sym_style);
    if (!f)
        return;
    renamer_initclass();
    // An open renamer is cut off first, so that only the newest one can report a name to the
    // palette.
    if (x->renamer)
        formatpalette_forgetrenamer(x);
    auto *r = static_cast<t_renamer *>(object_new(_sym_nobox, sym("renamer")));
    if (!r)
        return;
    r->palette = x;
    t_rect at{0, 0, 0, 30};
    if (x->view)
        patcherview_get_rect(x->view, &at);
    else if (x->patcher)
        object_attr_get_rect(x->patcher, sym("defrect"), &at);
    r->patcher = make_patcher(r, at);
    if (r->patcher)
        r->view = make_view(r);
    const char *title = str_tr(rename ? "Rename Style" : "Name New Style");
    if (r->patcher) {
        r->label = newobject_sprintf(r->patcher,
                                     "@zovclass comment @patching_rect %.2f %.2f %.2f %.2f @fontname %s @fontsize 12. "
                                     "@fontface 1 @text %s",
                                     5.0, 3.0, 85.0, 20.0, mayquote(fontname()), quotestring(title));
        if (r->label)
            jcolor_linkcolor(r->label, sym("zovwindow_posttext"), sym("textcolor"));
        r->entry = newobject_sprintf(r->patcher,
                                     "@zovclass searchentry @patching_rect %.2f %.2f %.2f %.2f @deboss 0 @indent 3 "
                                     "@has_history_popup 0 @fontname %s @fontsize 12 @showmagnifier 0",
                                     100.0, 3.0, 150.0, 20.0, mayquote(fontname()));
    }
    t_symbol *cur = object_attr_getsym(f, _sym_style);
    r->oldname = cur ? cur : _sym_nothing;
    if (r->entry) {
        t_atom a;
        // The text is set before attaching, so filling the field cannot come back as an edit by
        // the user.
        atom_setsym(&a, r->oldname);
        object_method_typed(r->entry, sym("setimmediate"), 1, &a, nullptr);
        object_attach_byptr_register(r, r->entry, _sym_box);
    }
    if (r->view)
        object_method(r->view, sym("vis"));
    if (r->entry)
        object_method(r->entry, sym("select"));
    x->renamer = &r->ob;
}

}

void formatpalette_forgetrenamer(t_formatpalette *x)
{
    auto *r = reinterpret_cast<t_renamer *>(x->renamer);
    x->renamer = nullptr;
    if (!r)
        return;
    // With a popup still open the renamer lives on, but without a palette it reports nothing and
    // frees itself when the popup closes.
    r->palette = nullptr;
    // Headless there is no popup to close it later.
    if (!r->view)
        object_free(r);
}
