/*
 * Acts as the owner object behind a save-by-name popup: the frame receives it on creation, and
 * methods registered by name supply the proposed text, the command, the labels and the reaction to
 * the Return key. The cleanup method ends its life by resetting the command's state, asking the
 * view for a command update and freeing the object. Two values outlive a popup: the serial in the
 * next proposed name and the time of the last disappearance, which holds back a quick reopening.
 */
#include "browsers/favoritesave.h"

#include "core/object/messages/dispatch.h"
#include "ui/editing/snippets/patcher_snippets.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace {

struct favoritesave {
    t_object ob;
    t_object *view;
    t_symbol *command;
    long count;
    t_atom *items;
    t_atom_long snippetid;
};

t_class *s_favoritesave_class = nullptr;
long s_serial = 1;
// Measured against juce::Time::currentTimeMillis(), so it must be in milliseconds on that clock.
// The initial 0 lies so far back that it blocks nothing.
long long s_disappeared = 0;
constexpr long long k_reopen_ms = 1000;

// Gives null while the last popup is too recent: one gone at 5000 refuses a click at 5600, but a
// click at 6000 passes, as 1000 is not below the limit.
void *favoritesave_new(t_object *view, PatcherFrameComponent *frame, t_symbol *command, long count, t_atom *items)
{
    // A click that closed the last popup must not open the next one.
    if (juce::Time::currentTimeMillis() - s_disappeared < k_reopen_ms)
        return nullptr;
    auto *x = static_cast<favoritesave *>(object_alloc(s_favoritesave_class));
    if (!x)
        return nullptr;
    x->view = view;
    x->command = command;
    x->count = count;
    // Only the pointer is kept and favoritesave_gettext reads through it later, so the array must
    // stay valid as long as the popup.
    x->items = items;
    x->snippetid = -1;
    // Comes after all fields are set, because the frame may call back into the object from here
    // on.
    if (frame)
        frame->showSaveByName(&x->ob);
    return x;
}

void favoritesave_free(favoritesave *)
{
}

void favoritesave_gettext(favoritesave *x, const char **text)
{
    // Static so that the pointer handed out stays valid after the return; the next call, from
    // whichever popup, overwrites it.
    static char name[512];
    t_object *first = x->count > 0 && x->items ? static_cast<t_object *>(atom_getobj(x->items)) : nullptr;
    t_object *ob = first ? jbox_get_object(first) : nullptr;
    // Prefers the class of the object inside the first box, then that of the box itself, then an
    // empty name. A class "dial" with serial 7 gives "snippet-dial007"; three digits are the
    // minimum, so serial 1000 is written in full.
    t_symbol *classname = ob ? object_classname(ob) : first ? object_classname(first) : gensym("");
    std::snprintf(name, sizeof name, "snippet-%s%.3ld", classname ? classname->s_name : "", s_serial);
    if (text)
        *text = name;
}

void favoritesave_getcmd(favoritesave *x, t_symbol **cmd)
{
    if (cmd)
        *cmd = x->command;
}

void favoritesave_getcount(favoritesave *x, long *n)
{
    if (n)
        *n = x->count;
}

const char *favoritesave_description(favoritesave *)
{
    return str_tr("Save Snippet");
}

const char *favoritesave_success(favoritesave *)
{
    return str_tr("Snippet Saved!");
}

// The typed text is not passed: the snippet saving names the file.
void favoritesave_returnkey(favoritesave *x, const char *)
{
    patcherview_savesnippetwithname(x->view, nullptr);
    ++s_serial;
}

void favoritesave_focuslost(favoritesave *, const char *)
{
}

void favoritesave_editclicked(favoritesave *x)
{
    if (x->snippetid != -1)
        snippet_showbrowserforid(x->snippetid);
}

void favoritesave_disappeartime(favoritesave *, t_ptr_int when)
{
    s_disappeared = static_cast<long long>(when);
}

void favoritesave_cleanup(favoritesave *x)
{
    if (x->command)
        jmenu_command_setstate(x->command, 0);
    if (x->view)
        object_method(x->view, gensym("commandupdate"));
    // Goes last, since the command and view are read from x above; the caller must not use x
    // afterwards.
    object_free(x);
}

void favoritesave_notify(favoritesave *, t_symbol *, t_symbol *, void *, void *)
{
}

}

namespace zov_browsers {

long favoritesave_serial()
{
    return s_serial;
}

void favoritesave_reset(long serial, long long disappeared)
{
    s_serial = serial;
    s_disappeared = disappeared;
}

}

extern "C" void favoritesave_initclass(void)
{
    if (s_favoritesave_class)
        return;
    t_class *c = class_new("favoritesave", fn_cast<method>(favoritesave_new), fn_cast<method>(favoritesave_free),
                           sizeof(favoritesave), nullptr, ATOM_PRIVATE, 0);
    const struct {
        method fn;
        const char *name;
    } methods[] = {
        {fn_cast<method>(favoritesave_gettext), "gettext"},
        {fn_cast<method>(favoritesave_getcmd), "getcmd"},
        {fn_cast<method>(favoritesave_getcount), "getcount"},
        {fn_cast<method>(favoritesave_description), "savebynamedescriptionstring"},
        {fn_cast<method>(favoritesave_success), "savebynamesuccessstring"},
        {fn_cast<method>(favoritesave_returnkey), "savebynamereturnkey"},
        {fn_cast<method>(favoritesave_focuslost), "savebynamefocuslost"},
        {fn_cast<method>(favoritesave_editclicked), "editclicked"},
        {fn_cast<method>(favoritesave_disappeartime), "disappeartime"},
        {fn_cast<method>(favoritesave_cleanup), "cleanup"},
        {fn_cast<method>(favoritesave_notify), "notify"},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_favoritesave_class = c;
}
