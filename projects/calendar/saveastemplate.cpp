/*
 * Runs the message side of a popup that saves the owner view's patcher as a template.
 * saveastemplatewindow_new takes over a finished patcher, stores the window under its owner view
 * and adds it to the root view's click screen. Notices then collect the typed name and the default
 * flag, and a mouse release on the save button hands both to templates_savepatcher. Closing goes
 * through window_free, which undoes the registration and frees the patcher.
 */
#include "projects/calendar/saveastemplate.h"

#include "app/object/templates.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <map>

namespace {

struct t_saveastemplatewindow {
    t_object ob;
    t_object *patcher; // owned
    t_object *view;
    t_object *ownerview;
    t_object *savebutton;
    t_object *defaultcontrol;
    t_symbol *templatename;
    long makedefault;
    char freeing;
};

t_class *s_class = nullptr;
// Owner view -> its window.
std::map<t_object *, t_saveastemplatewindow *> s_saveastemplatewindow_instances;

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_object *root_of(t_object *view)
{
    t_object *root = nullptr;
    if (view)
        object_method(view, S("rootpatcherview"), &root);
    return root;
}

void window_free(t_saveastemplatewindow *x)
{
    // Keeps a click message that arrives while the patcher is being freed from freeing the window
    // again.
    x->freeing = 1;
    if (t_object *root = root_of(x->ownerview))
        object_method(root, S("removeclickscreen"), &x->ob);
    s_saveastemplatewindow_instances.erase(x->ownerview);
    if (t_object *p = x->patcher) {
        x->patcher = nullptr;
        object_free(p);
    }
}

void window_notify(t_saveastemplatewindow *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == S("searchtext") && data) {
        x->templatename = static_cast<t_symbol *>(data);
    } else if (msg == S("modified") && x->defaultcontrol) {
        long ac = 0;
        t_atom *av = nullptr;
        t_object *o = jbox_get_object(x->defaultcontrol);
        // The value is asked of the object inside the box, or of the box itself when it holds
        // none. An error or an empty value keeps the former makedefault.
        if (object_getvalueof(o ? o : x->defaultcontrol, &ac, &av) == ERR_NONE && ac > 0)
            x->makedefault = static_cast<long>(atom_getlong(av));
        // av went in null, so object_getvalueof allocated the atoms and they are freed here.
        sysmem_freeptr(av);
    }
}

void window_clickinscreen(t_saveastemplatewindow *x)
{
    if (!x->freeing)
        object_free(x);
}

// box may be the button's box or the object inside it. Any release passed here closes the window,
// but only one on the button saves, and it does so first because the name and the flag live in x.
void window_clickscreen_mouseup(t_saveastemplatewindow *x, t_object *box)
{
    if (box && (box == x->savebutton || box == jbox_get_object(x->savebutton))) {
        t_object *patcher = x->ownerview ? object_attr_getobj(x->ownerview, S("patcher")) : nullptr;
        templates_savepatcher(patcher, x->templatename, x->makedefault);
        if (x->ownerview)
            object_method(x->ownerview, S("commandupdate"));
    }
    if (!x->freeing)
        object_free(x);
}

} // namespace

extern "C" void saveastemplatewindow_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("saveastemplatewindow", nullptr, fn_cast<method>(window_free),
                           sizeof(t_saveastemplatewindow), nullptr, 0);
    class_addmethod(c, fn_cast<method>(window_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(window_clickinscreen), "clickinscreen", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(window_clickscreen_mouseup), "clickscreen_mouseup", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_class = c;
}

t_object *saveastemplatewindow_new(t_object *ownerview, t_object *patcher, t_object *view, t_object *savebutton,
                                   t_object *defaultcontrol)
{
    saveastemplatewindow_initclass();
    auto *x = static_cast<t_saveastemplatewindow *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->patcher = patcher;
    x->view = view;
    x->ownerview = ownerview;
    x->savebutton = savebutton;
    x->defaultcontrol = defaultcontrol;
    // The empty symbol instead of null, so that saving before anything is typed still passes a
    // symbol.
    x->templatename = S("");
    x->makedefault = 0;
    x->freeing = 0;
    s_saveastemplatewindow_instances[ownerview] = x;
    if (t_object *root = root_of(ownerview))
        object_method(root, S("addclickscreen"), &x->ob, reinterpret_cast<void *>(1));
    return &x->ob;
}

t_object *saveastemplatewindow_of(t_object *ownerview)
{
    auto it = s_saveastemplatewindow_instances.find(ownerview);
    return it == s_saveastemplatewindow_instances.end() ? nullptr : &it->second->ob;
}
