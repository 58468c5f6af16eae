// The "filepreferences" object: its window (a locked patcher with one
// "fpviewer"), the rows' refresh and the window's commands.
#include "ui/inspector/gui/filepreferences/filepreferences.h"
#include "ui/inspector/gui/tables/table_window.h"

#include "app/platform/workspace.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Shows search path slots in a window and carries out the commands that add, remove, list and
// reveal them. filepreferences_new makes the object without a window; filepreferences_doshow
// builds the patcher and viewer when there is no patcher, then updatepaths brings the rows into
// line with the slots. With an owner object the slots are changed through messages to it; without
// one, through the path preferences. Rows carry slot numbers counted from 1, so a selection
// translates directly into slots. Once the patcher is freed, fp_notify clears the window pointers
// and the next show builds a new window.
t_class *s_class = nullptr;
// The preferences object of the window without an owner, or null. It is a plain pointer that
// fp_free clears when that object goes away.
t_object *s_global = nullptr;
// Gives the window its place and size; the viewer takes the same width and height from 0, 0 and so
// fills it.
const t_rect s_rect{200, 100, 585, 380};

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_fpviewer *viewer_of(t_filepreferences *x)
{
    return reinterpret_cast<t_fpviewer *>(x->viewer);
}

// Null while there is no window, which is what lets the commands below run on an object that has
// not been shown.
t_jdataview *grid_of(t_filepreferences *x)
{
    return x->viewer ? viewer_of(x)->dv : nullptr;
}

// Builds the window and its viewer and attaches to both. If the viewer fails, the patcher stays in
// place with a null viewer, a state grid_of and the commands allow for.
void makepatcher(t_filepreferences *x)
{
    x->patcher = table_window::make_patcher(s_rect, x->title->s_name, "filepreferenceswindow");
    if (!x->patcher)
        return;
    // Attaching makes the patcher's notifications arrive in fp_notify, which is how a closed
    // window is noticed.
    table_window::attach(&x->ob, x->patcher);
    x->viewer = newobject_sprintf(x->patcher,
                                  "@zovclass fpviewer @patching_rect %.6f %.6f %.6f %.6f @fontname %s \t\t@fontsize "
                                  "14. @rowheight 22.",
                                  0.0, 0.0, s_rect.width, s_rect.height, table_window::word(systemfontname()).c_str());
    if (!x->viewer) {
        error("could not make fpviewer");
        return;
    }
    // The link back is set before the data view is built, so it is already there while the viewer
    // sets up its grid.
    viewer_of(x)->owner = &x->ob;
    fp_gui::fpviewer_makedataview(viewer_of(x));
    table_window::attach(&x->ob, x->viewer);
}

void *fp_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_filepreferences *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->patcher = nullptr;
    x->viewer = nullptr;
    // An owner is taken just from an object atom; any other first argument counts as having none.
    x->owner = argc > 0 && atom_gettype(argv) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    x->title = S(str_tr("File Preferences"));
    x->showincludeincollective = 0;
    return x;
}

// The viewer is detached but not freed here, because it lives inside the patcher and goes with it.
void fp_free(t_filepreferences *x)
{
    if (s_global == &x->ob)
        s_global = nullptr;
    t_object *patcher = x->patcher;
    if (x->viewer)
        object_detach_byptr(x, x->viewer);
    // The fields are cleared and the patcher detached before it is freed, so its "free" notice
    // does not come back to fp_notify on a half-destroyed object.
    x->viewer = nullptr;
    x->patcher = nullptr;
    if (patcher) {
        object_detach_byptr(x, patcher);
        object_free(patcher);
    }
}

// Handles the window going away by itself. The preferences object survives: it sends "wclose" to
// its own listeners, detaches and clears both pointers. Notices from other senders, the viewer
// included, are ignored.
void *fp_notify(t_filepreferences *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg == _sym_free && sender && sender == x->patcher) {
        object_notify(x, S("wclose"), nullptr);
        object_detach_byptr(x, x->patcher);
        if (x->viewer)
            object_detach_byptr(x, x->viewer);
        x->patcher = nullptr;
        x->viewer = nullptr;
    }
    return nullptr;
}

// Asks the window's first view to check its commands again, which leads back to fp_updatecommand;
// without a window it does nothing.
void refreshcommands(t_filepreferences *x)
{
    if (t_object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr)
        object_method(view, S("commandupdate"));
}

// The selected slots, in the grid's order.
std::vector<long> selected_slots(t_filepreferences *x)
{
    std::vector<long> slots;
    t_jdataview *dv = grid_of(x);
    const long n = dv ? jdataview_selectedrowcount(dv) : 0;
    t_rowref *rows = n ? jdataview_getselectedrows(dv) : nullptr;
    for (long i = 0; rows && i < n; ++i)
        slots.push_back(static_cast<long>(reinterpret_cast<t_atom_long>(rows[i])));
    // The row array was allocated for this call, so it is released here after the slot numbers are
    // copied out.
    sysmem_freeptr(rows);
    return slots;
}

// The result says whether the command is enabled, and handled says whether it is known here. The
// two are separate: "removepath" with nothing selected is handled but disabled, while an unknown
// name is neither.
long fp_updatecommand(t_filepreferences *x, t_symbol *cmd, long *handled)
{
    if (handled)
        *handled = 1;
    if (cmd == S("addpath"))
        return 1;
    if (cmd == S("removepath")) {
        const std::vector<long> slots = selected_slots(x);
        // The first selected slot decides. Read-only slots further down the selection do not
        // disable the command; fp_removepath skips them one by one.
        return x->viewer && !slots.empty() && !fp_gui::slot_readonly(x->owner, slots.front()) ? 1 : 0;
    }
    if (cmd == S("listpaths"))
        return fp_gui::slot_count(x->owner) != 0 ? 1 : 0;
    if (cmd == S("revealinfinder"))
        return x->viewer && !selected_slots(x).empty() ? 1 : 0;
    if (handled)
        *handled = 0;
    return 0;
}

// Adds an empty slot after the last one: with three slots the new one is number 4. An owner is
// asked by message and the grid is updated at once; without an owner the slot goes into the
// preferences, named "userpath_4" in this example.
void fp_addpath(t_filepreferences *x)
{
    const long n = fp_gui::slot_count(x->owner);
    if (x->owner) {
        object_method(x->owner, S("pathslot_addslot"), reinterpret_cast<void *>(static_cast<t_atom_long>(n + 1)),
                      nullptr, reinterpret_cast<void *>(1), nullptr);
        if (x->patcher)
            fp_gui::updatepaths(x);
        return;
    }
    char label[64];
    std::snprintf(label, sizeof label, "userpath_%ld", n + 1);
    path_setprefstring(1, static_cast<short>(n + 1), fp_gui::none(), FP_RECURSIVE, S(label), 1);
}

// From the highest selected slot down: an owner renumbers the slots after
// each removal, so ascending order would hit the slot after the chosen one.
void fp_removepath(t_filepreferences *x)
{
    // Read once before the loop, so "last slot" below means the last one at the time of the
    // command.
    const long n = fp_gui::slot_count(x->owner);
    std::vector<long> slots = selected_slots(x);
    // Sorting through reverse iterators leaves the largest number first. With slots 2 and 3
    // chosen, 3 goes first and 2 keeps its number.
    std::sort(slots.rbegin(), slots.rend());
    for (long slot : slots) {
        if (fp_gui::slot_readonly(x->owner, slot))
            continue;
        if (x->owner) {
            object_method(x->owner, S("pathslot_removeslot"), reinterpret_cast<void *>(static_cast<t_atom_long>(slot)));
            if (x->patcher)
                fp_gui::updatepaths(x);
            continue;
        }
        // Path, name and flags are read before the preference is overwritten, since they are
        // needed afterwards.
        t_symbol *path = fp_gui::slot_path(nullptr, slot);
        t_symbol *label = fp_gui::slot_name(nullptr, slot);
        const long flags = fp_gui::slot_flags(nullptr, slot);
        if (path != fp_gui::none())
            path_removenamed(0, path->s_name);
        t_rowref rr = reinterpret_cast<t_rowref>(static_cast<t_atom_long>(slot));
        // The last slot loses its row and its preference is blanked. A slot in the middle becomes
        // empty but keeps its name and flags, so the slots after it keep their numbers. With five
        // slots and 2 and 5 chosen, row 5 disappears and row 2 stays as an empty slot.
        if (slot == n) {
            if (t_jdataview *dv = grid_of(x))
                jdataview_deleterow(dv, rr);
            path_setprefstring(1, static_cast<short>(slot), fp_gui::none(), 0, fp_gui::none(), 1);
        } else {
            path_setprefstring(1, static_cast<short>(slot), fp_gui::none(), flags, label, 1);
            if (t_jdataview *dv = grid_of(x))
                jdataview_redrawrow(dv, rr);
        }
    }
}

// Opens a text window with the paths, taken from the owner or from the global search list. In both
// cases the handle is released here, whether or not the editor could be made.
void fp_listpaths(t_filepreferences *x)
{
    t_handle text = x->owner ? static_cast<t_handle>(object_method(x->owner, S("pathslot_listpaths")))
                             : path_tobuffer(path_searchlist);
    if (!text)
        return;
    if (auto *jed = static_cast<t_object *>(object_new(_sym_nobox, S("jed")))) {
        object_method(jed, S("settext"), *text, S("utf-8"));
        object_attr_setsym(jed, S("title"), S(str_tr("Path List")));
    }
    sysmem_freehandle(text);
}

// Works through the whole selection. Empty slots are passed over, and so are paths that
// path_frompathname can't resolve, for which it returns something other than 0.
void fp_revealinfinder(t_filepreferences *x)
{
    for (long slot : selected_slots(x)) {
        t_symbol *path = fp_gui::slot_path(x->owner, slot);
        if (path == fp_gui::none())
            continue;
        short folder = 0;
        char name[MAX_FILENAME_CHARS] = "";
        if (path_frompathname(path->s_name, &folder, name) == 0)
            workspace_reveal(folder, name);
    }
}

}

namespace fp_gui {

void set_global(t_object *x)
{
    s_global = x;
}

t_object *global()
{
    return s_global;
}

t_rect window_rect()
{
    return s_rect;
}

// Compares the slot count n with the row count r and does the least needed. With r = 3 and n = 5
// it adds rows 4 and 5; with r = 5 and n = 3 it deletes those two; with equal counts it redraws
// each row, as the contents may have changed. This relies on rows being numbered 1 to r without
// gaps.
void updatepaths(t_filepreferences *x)
{
    t_jdataview *dv = grid_of(x);
    if (!dv)
        return;
    const long n = slot_count(x->owner);
    const long r = jdataview_getnumrows(dv);
    if (r < n) {
        for (long slot = r + 1; slot <= n; ++slot)
            fpviewer_addrow(viewer_of(x), slot);
    } else if (r > n) {
        // Collected first and deleted in one call, so the grid changes once.
        std::vector<t_rowref> surplus;
        for (long slot = n + 1; slot <= r; ++slot)
            surplus.push_back(reinterpret_cast<t_rowref>(static_cast<t_atom_long>(slot)));
        jdataview_deleterows(dv, static_cast<long>(surplus.size()), surplus.data());
    } else {
        for (long slot = 1; slot <= n; ++slot)
            jdataview_redrawrow(dv, reinterpret_cast<t_rowref>(static_cast<t_atom_long>(slot)));
    }
}

}

extern "C" {

// Does its work once. The viewer's class is set up first, because makepatcher creates an
// "fpviewer" by name.
void filepreferences_initclass(void)
{
    if (s_class)
        return;
    fp_gui::fpviewer_initclass();
    for (const char *name : {"path", "name", "slot", "<none>", "recursive", "includeincollective"})
        gensym(name);
    t_class *c = class_new("filepreferences", fn_cast<method>(fp_new), fn_cast<method>(fp_free),
                           sizeof(t_filepreferences), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(fp_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(fp_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refreshcommands), "refreshcommands", 0);
    class_addmethod(c, fn_cast<method>(fp_addpath), "addpath", 0);
    class_addmethod(c, fn_cast<method>(fp_removepath), "removepath", 0);
    class_addmethod(c, fn_cast<method>(fp_listpaths), "listpaths", 0);
    class_addmethod(c, fn_cast<method>(fp_revealinfinder), "revealinfinder", 0);
    // These attributes are read and written straight at their offset in the struct, with no
    // accessor functions, so setting one does not refresh an open window.
    class_addattr(c, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_filepreferences, owner))));
    class_addattr(c, attr_offset_new("title", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_filepreferences, title))));
    class_addattr(c, attr_offset_new("showincludeincollective", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_filepreferences, showincludeincollective))));
    class_register(_sym_nobox, c);
    s_class = c;
}

// Calls fp_new directly with the owner wrapped in an atom. The class must exist by then, since
// fp_new allocates from it. For a null owner the count is 0, so the atom is not looked at.
t_object *filepreferences_new(t_object *owner)
{
    filepreferences_initclass();
    t_atom a;
    atom_setobj(&a, owner);
    return static_cast<t_object *>(fp_new(nullptr, owner ? 1 : 0, &a));
}

// Shows the window, building it when needed, so repeated calls reuse an open one. The rows are
// updated on each call, and a null object is ignored.
void filepreferences_doshow(t_object *o)
{
    auto *x = reinterpret_cast<t_filepreferences *>(o);
    if (!x)
        return;
    // The window without a slot owner is the global search path's.
    if (!x->owner)
        s_global = &x->ob;
    if (!x->patcher)
        makepatcher(x);
    // Tested again because makepatcher can fail and leave the pointer null.
    if (!x->patcher)
        return;
    object_method(x->patcher, _sym_vis);
    t_object *view = jpatcher_get_firstview(x->patcher);
    // Names this object as the view's owner before the command update below, which needs to find
    // its way back to fp_updatecommand.
    if (view)
        object_attr_setobj(view, S("owner"), &x->ob);
    fp_gui::updatepaths(x);
    if (view)
        object_method(view, S("commandupdate"));
}

// Refreshes the window of the global search path after the paths change. Windows with an owner are
// not reached from here, and with no such window open the call does nothing.
void filepreferences_update(void)
{
    auto *x = reinterpret_cast<t_filepreferences *>(s_global);
    if (x && x->patcher)
        fp_gui::updatepaths(x);
}

}
