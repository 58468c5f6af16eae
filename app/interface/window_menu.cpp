/*
 * Keeps the menus in step with the windows: it lists the open windows in a menu, brings the chosen
 * one to the front and enables commands to suit the current window. interface_listwindows rebuilds
 * the shared window list through interface_addwindow, sorts it and makes one menu item per entry;
 * the item carries the window's owner, which interface_selectwindow_fromcmd reads back from the
 * command id. The enabling side starts from interface_setmenus_default, which also clears the
 * flags that keep snippet menus from being invalidated again. An edit menu override replaces the
 * per-window enabling while it is on.
 */
#include "app/interface/window_menu.h"

#include "app/interface/interface_hooks.h"
#include "app/interface/jmenu_records.h"
#include "app/interface/neighbour_stubs.h"
#include "core/object/interfaces/zov_core_init.h"
#include "core/object/messages/dispatch.h"
#include "ui/menu/jm_menu.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/external.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmenu.h"
#include "zov/utils.h"
#include "zov/weakptr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// While set, interface_setmenus_forwindow goes no further than the defaults, which then keep the
// edit commands enabled.
bool s_editmenuoverride = false;
// The snippet context menus whose paste-from items are current.
bool s_built[4] = {};
// The two tables are read with the same index, and s_built with them: an entry added to one needs
// its partner in the others, and the loop's bound of 4 has to follow.
const char *const kSnippetMenus[4] = {"patchercontextmenu_box", "patchercontextmenu_dsp.tarn",
                                      "patchercontextmenu_vdr.tarn", "patchercontextmenu_pexo"};
const char *const kSnippetCommands[4] = {"pastefrom_box", "pastefrom_dsp.tarn", "pastefrom_vdr.tarn",
                                         "pastefrom_pexo"};

t_class *s_windowitem_class = nullptr;

// One listed window owner, held weakly: a window may close while its
// Window menu item still shows.
struct t_windowitem {
    t_object ob;
    t_weakptr *owner;
    t_symbol *title;
};

std::vector<t_windowitem *> s_windowlist;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_object *application()
{
    return static_cast<t_object *>(sym("zov")->s_thing);
}

t_object *app_attr(const char *name)
{
    t_object *app = application();
    return app ? object_attr_getobj(app, sym(name)) : nullptr;
}

void windowitem_free(t_windowitem *x)
{
    // Frees the weak pointer, not the window it refers to. object_free on an item comes here
    // through the class.
    if (x->owner)
        object_free(x->owner);
    x->owner = nullptr;
}

void free_windowlist()
{
    for (t_windowitem *w : s_windowlist)
        object_free(w);
    s_windowlist.clear();
}

// A missing, null or empty title gives "<untitled>", so the result can be compared and shown
// without further tests.
t_symbol *owner_title(t_object *owner)
{
    t_symbol *title = object_attr_get(owner, _sym_title) ? object_attr_getsym(owner, _sym_title) : nullptr;
    return title && title->s_name[0] ? title : sym("<untitled>");
}

long add_window_cb(t_object *owner, void *)
{
    interface_addwindow(owner);
    return 0;
}

// The window's answer to a message taking an out argument.
t_object *ask_out(t_object *x, const char *message)
{
    t_object *out = nullptr;
    if (x && zgetfn(x, sym(message)))
        object_method(x, sym(message), &out);
    return out;
}

t_object *ask(t_object *x, const char *message)
{
    if (!x || !zgetfn(x, sym(message)))
        return nullptr;
    return static_cast<t_object *>(object_method(x, sym(message)));
}

// Passes the item's native index to whatever object is bound to the "menubar" symbol; without an
// item or such an object nothing is sent.
void tell_menubar(t_jmenuitem *item)
{
    auto *menubar = static_cast<t_object *>(sym("menubar")->s_thing);
    if (!item || !menubar)
        return;
    t_atom rv;
    object_method_long(menubar, sym("windowmenuindex"), item->nativeindex, &rv);
}

void set_release_notes_text()
{
    char text[600];
    std::snprintf(text, sizeof text, str_tr("Zov %s Release Notes"), zov_core_version_text());
    jmenu_command_settext(sym("doctesting"), sym(text));
    // The command is checked while some object is bound to the probe's receive symbol.
    jmenu_command_setstate(sym("showmatrixprobe"), sym("__vdr_matrix_probe_receive")->s_thing ? 1 : 0);
}

}

t_windowitem *windowitem_new(t_object *window, t_atom_long)
{
    // The class is made on first use, so no start-up call has to come before the first item.
    if (!s_windowitem_class) {
        s_windowitem_class = class_new("windowitem", nullptr, fn_cast<method>(windowitem_free),
                                       sizeof(t_windowitem), nullptr, 0, 0);
        class_register(_sym_nobox, s_windowitem_class);
    }
    auto *x = static_cast<t_windowitem *>(object_alloc(s_windowitem_class));
    if (!x)
        return nullptr;
    x->owner = weakptr_new(window);
    // The title is taken once, here. A window renamed later keeps its old text and place in the
    // list until the list is rebuilt.
    x->title = owner_title(window);
    return x;
}

long windowitem_comparetitles(const t_windowitem *a, const t_windowitem *b)
{
    // Compares bytes, so capitals sort before small letters: "Zebra" comes before "apple".
    return std::strcmp(a->title->s_name, b->title->s_name);
}

void interface_enumerate(t_windowitem *item, t_jmenu *menu, t_jcommand *command)
{
    // The window may have closed since it was listed; its weak pointer then gives null and no item
    // is made.
    t_object *owner = weakptr_get(item->owner);
    if (!owner)
        return;
    // One byte more than the limit of 512, for the terminator that jmenu_cuttext writes after the
    // text.
    char text[513];
    jmenu_cuttext(item->title->s_name, text, 512);
    t_jmenuitem *made = nullptr;
    jmenu_addenum2(menu, command, text, &made);
    jmenuitem_setdataobject(made, owner);
}

t_zov_err interface_process(t_atom_long id, t_object *window)
{
    const t_zov_err err = jmenu_process(id, window);
    // The bar is refreshed after the command has run, whether it succeeded or not, and the
    // command's own error is what is returned.
    sysmenu_update();
    return err;
}

extern "C" {

t_object *interface_gettopwindow(void)
{
    return app_attr("activewindow");
}

t_object *interface_gettopnonfloatingwindow(void)
{
    return app_attr("activenonfloatingwindow");
}

void interface_setmenus_default(void)
{
    // Both targets are disabled before the override enables its six commands. In the other order,
    // a command with one of these targets would be switched off again.
    jmenu_command_enableall_fortarget(sym("owner"), 0);
    jmenu_command_enableall_fortarget(sym("window"), 0);
    if (s_editmenuoverride)
        for (const char *name : {"cut", "copy", "paste", "undo", "redo", "selectall"})
            jmenu_command_enable(sym(name), 1);
    interface_clearbuiltflags();
}

void interface_clearbuiltflags(void)
{
    std::fill(std::begin(s_built), std::end(s_built), false);
}

void interface_setmenus_forwindow(t_object *window, t_jm *native)
{
    if (s_editmenuoverride) {
        interface_setmenus_default();
        return;
    }
    // A target window reported by the menu layer takes precedence over the one passed in.
    if (t_object *running = jmenu_gettargetwind())
        window = running;
    t_jmenu *menu = nullptr;
    // A native menu with no record behind it ends the call before any command is changed. A null
    // native menu is allowed: the commands are set and the menu update is skipped.
    if (native && !(menu = jmenu_native_owner(native)))
        return;
    t_object *assoc = nullptr;
    if (window) {
        if (object_classname(window) == sym("jwind"))
            jmenu_command_enableall_fortarget(sym("window"), 1);
        else
            interface_setmenus_default();
        assoc = ask(window, "getassoc");
        long canclose = 0;
        // An object bound to "closetarget" decides alone whether Close is enabled; the window's
        // own "canclose" is asked when there is none. A window that doesn't answer it can't be
        // closed from the menu.
        if (auto *closer = static_cast<t_object *>(sym("closetarget")->s_thing))
            canclose = zgetfn(closer, sym("enableclose")) &&
                       object_method(closer, sym("enableclose"), window) != nullptr;
        else
            canclose = ask(window, "canclose") != nullptr;
        jmenu_command_enable(sym("close"), canclose);
        // A window record is an object.
        jmenu_command_enable(sym("selectwindow"), window != reinterpret_cast<t_object *>(jwind_gettopwindow()));
    } else {
        interface_setmenus_default();
    }
    if (menu) {
        // The menu is updated after the commands have been enabled or disabled above, so that it
        // works from their new state.
        jmenu_update(menu, assoc);
        if (menu->id == sym("windowmenu") || menu->id == sym("windowsubmenu"))
            jmenu_command_invalidate(sym("window"), nullptr, nullptr);
    }
    set_release_notes_text();
}

void interface_update_enuerated_menus(t_jmenu *menu)
{
    if (!menu)
        return;
    for (int i = 0; i < 4; ++i)
        if (menu->id == sym(kSnippetMenus[i]) && !s_built[i]) {
            // Marks the menu as current, so further calls leave its paste-from items alone until
            // interface_clearbuiltflags runs.
            s_built[i] = true;
            jmenu_command_invalidate(sym(kSnippetCommands[i]), nullptr, application());
        }
}

// Both attributes must be non-zero for a window to be listed. ERR_NONE comes back in either case,
// so the result doesn't tell whether an entry was added.
t_zov_err interface_addwindow(t_object *owner)
{
    if (owner && object_attr_getlong(owner, sym("listwindow")) && object_attr_getlong(owner, sym("visible")))
        if (t_windowitem *w = windowitem_new(owner, 0))
            s_windowlist.push_back(w);
    return ERR_NONE;
}

void interface_listwindows(t_jmenu *menu, t_jcommand *command)
{
    // The old entries go first because the "iterate" callback below appends to the same list;
    // otherwise each window would be listed again on every rebuild.
    free_windowlist();
    jmenu_clearenums(menu, command);
    // Front to back through the window class's "iterate", when there is one.
    if (t_class *jwind = class_getifloaded(_sym_nobox, sym("jwind")))
        if (messlist *m = class_fastmess(jwind, sym("iterate")); m && m->m_fun)
            fn_cast<void *(*)(method, void *)>(m->m_fun)(fn_cast<method>(add_window_cb), nullptr);
    // Being stable, the sort leaves windows with equal titles, such as several untitled ones, in
    // the order in which they were found.
    std::stable_sort(s_windowlist.begin(), s_windowlist.end(),
                     [](const t_windowitem *a, const t_windowitem *b) { return windowitem_comparetitles(a, b) < 0; });
    // Without a menu the list is still rebuilt, but no items are made.
    if (menu)
        for (t_windowitem *w : s_windowlist)
            interface_enumerate(w, menu, command);
}

void interface_selectwindow_fromcmd(t_atom_long id)
{
    t_jmenuitem *item = jmenuitem_fromid(id);
    // The item's data is the owner that interface_enumerate stored; the window itself is then
    // asked for with "getwind".
    auto *owner = reinterpret_cast<t_object *>(jmenuitem_getdata(item));
    if (!owner)
        return;
    t_object *window = ask_out(owner, "getwind");
    if (!window)
        return;
    if (zgetfn(window, sym("bringtofront")))
        object_method(window, sym("bringtofront"));
    // Sent after the window has been told to come forward, and also when it has no "bringtofront"
    // method.
    tell_menubar(item);
}

void interface_menubar_process(t_atom_long id)
{
    tell_menubar(jmenuitem_fromid(id));
}

void interface_editmenuoverride_enable(long flag)
{
    s_editmenuoverride = flag != 0;
}
}
