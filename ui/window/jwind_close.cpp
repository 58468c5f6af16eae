// Closing through the owner with the save-changes question, closing every
// window, saving and saving under a new name.
//
// The save dialogs run the event loop, in which any window, its object or
// its owner may go: walks keep weak pointers to the windows and skip the
// ones that went, and a close whose window or owner went ends with -1.
#include "ui/window/jwind.h"
#include "ui/window/least_app_services.h"
#include "ui/window/zov_top_level_window.h"

#include "app/dialogs/alerts.h"
#include "app/dialogs/file_dialogs.h"
#include "app/services/recent_items.h"
#include "core/object/interfaces/dialog_interface.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/fileformat.h"
#include "zov/jpatcher_api.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using weak_window = juce::Component::SafePointer<ZovTopLevelWindow>;

t_symbol *S(const char *name)
{
    return gensym(name);
}

// The toolkit's top-level windows from the last index to the first.
std::vector<weak_window> windows_last_to_first()
{
    // The list is filled before the caller acts on a window, so one that leaves the desktop during
    // the walk shifts no index; its entry turns null instead.
    std::vector<weak_window> out;
    juce::Desktop *desktop = zov_running_desktop();
    // Without a desktop the count is 0 and the loop ends at once; with three components it visits
    // 2, 1, 0.
    for (int i = desktop ? desktop->getNumComponents() : 0; --i >= 0;)
        if (auto *w = dynamic_cast<ZovTopLevelWindow *>(desktop->getComponent(i)))
            out.emplace_back(w);
    return out;
}

// Whether the window object and its owner outlived a dialog.
bool survived(const weak_window &w)
{
    // The tests run from the outside in, because the window object can be reached only through a
    // live component and the owner only through the object. After a dialog, ask this before
    // reading the t_jwind again.
    return w != nullptr && w->getWindowObject() && w->getWindowObject()->owner;
}

// The first attribute that yields a symbol wins, so the order of the list is the order of
// preference. Without one the question shows an empty name.
std::string document_name(t_object *owner)
{
    for (const char *attribute : {"filename", "name", "filetitle", "title"})
        if (t_symbol *s = jwind_owner_sym(owner, attribute))
            return s->s_name;
    return "";
}

bool inside_examples(short folder)
{
    // A missing folder on either side, or a path that cannot be converted, counts as outside the
    // examples, so saving then goes on as for an ordinary folder.
    const short examples = path_examplesfolder();
    if (!examples || !folder)
        return false;
    char mine[MAX_PATH_CHARS] = "";
    char theirs[MAX_PATH_CHARS] = "";
    if (path_toabsolutesystempath(folder, "", mine) != 0 || path_toabsolutesystempath(examples, "", theirs) != 0)
        return false;
    const size_t n = std::strlen(theirs);
    // A matching prefix is not enough; it must end at a folder boundary. With "/a/examples" (n is
    // 11), "/a/examples/x" matches because its character 11 is a slash, and "/a/examples2" does
    // not. The last test covers an examples path that already ends in a slash.
    return n > 0 && std::strncmp(mine, theirs, n) == 0 && (mine[n] == '\0' || mine[n] == '/' || theirs[n - 1] == '/');
}

t_object *current_project()
{
    t_object *project = nullptr;
    zovcore_event_getproject(&project);
    return project;
}

// The walk starts at the patcher itself, so a patcher counts as part of itself. A null patcher
// gives false.
bool patcher_is_or_holds(t_object *patcher, t_object *ancestor)
{
    for (t_object *p = patcher; p; p = jpatcher_get_parentpatcher(p))
        if (p == ancestor)
            return true;
    return false;
}

// Reads x, so it may be called only while the window is known to be alive. The -1 also stops
// jwind_closeall.
long cancel(t_jwind *x)
{
    wind_nocancel_clear();
    if (x->owner)
        object_method(x->owner, S("close_canceled"));
    return -1;
}

// Takes no window, because after a dialog there may be none left to read. The owner therefore gets
// no "close_canceled", also when the window is still there but its save did not succeed.
long end_without_cancel()
{
    wind_nocancel_clear();
    return -1;
}

bool is_device_type(uint32_t type)
{
    // Four characters packed into 32 bits with the first in the highest byte, which makes
    // 0x7A646576.
    return type == ('z' << 24 | 'd' << 16 | 'e' << 8 | 'v');
}

// The owner describes its file types in one of two ways: a filled list, or a default type, a type
// array and a default extension. The result is the owner's answer to "saveto", where 0 means
// saved, or -1 without an owner or when the dialog returns nonzero.
long jwind_saveas(t_jwind *x)
{
    t_object *owner = x->owner;
    if (!owner)
        return -1;
    t_filetypelist list{};
    // The list counts only if it holds at least one entry, since its first entry is read below
    // without another test.
    const bool with_list = object_method(owner, S("getfiletypelist"), &list) == nullptr && list.ftl_count > 0;
    uint32_t deftype = 0;
    short typecount = 0;
    uint32_t *types = nullptr;
    char *defext = nullptr;
    if (!with_list) {
        object_method(owner, S("getdeftype"), &deftype);
        object_method(owner, S("gettypelist"), &typecount, &types);
        object_method(owner, S("getdefext"), &defext);
    }
    bool device = is_device_type(deftype);
    if (with_list) {
        // The first entry alone decides. Its kind tells which union member is valid, and suffixes
        // can be compared as pointers because gensym returns the same symbol for the same text.
        const t_filetype &first = list.ftl_entries[0];
        device = first.ft_kind == FILETYPE_KIND_SUFFIX ? (first.ft_u.ft_suffix == S(".zdev"))
                                                       : is_device_type(first.ft_u.ft_type);
    }
    interface_dialog_setkey(device ? ('z' << 24 | 'd' << 16 | 'e' << 8 | 'v') : ('m' << 24 | 's' << 16 | 'a' << 8 | 'v'));

    char name[MAX_PATH_CHARS] = "";
    short folder = 0;
    bool named = false;
    if (t_symbol *path = jwind_owner_sym(owner, "filepath")) {
        char file[MAX_FILENAME_CHARS] = "";
        if (path_frompathname(path->s_name, &folder, file) == 0) {
            // A document from the examples starts in the user's folder instead, so that the dialog
            // does not propose writing back among the examples.
            saveasdialog_pathset(inside_examples(folder) ? path_userzovfolder() : folder, 0);
            if (*file) {
                // The buffer starts zeroed and its last byte is never written, so the name stays
                // terminated even when it is cut.
                std::strncpy(name, file, sizeof(name) - 1);
                named = true;
            }
        }
    }
    if (!named) {
        t_symbol *n = jwind_owner_sym(owner, "filename");
        if (!n)
            n = jwind_owner_sym(owner, "name");
        std::string proposed = n ? n->s_name : "Untitled";
        const std::string ext = defext ? defext : "";
        char suffix[MAX_FILENAME_CHARS] = "";
        // The default extension is added only to a name without a suffix: "Untitled" with ".abc"
        // becomes "Untitled.abc". With a type list there is no default extension and the name
        // stays as it is.
        bool has_suffix = n && fileformat_suffix(n->s_name, suffix) == 0 && *suffix;
        if (!n || !has_suffix)
            proposed += ext;
        std::strncpy(name, proposed.c_str(), sizeof(name) - 1);
    }

    short result;
    uint32_t chosen_type = deftype;
    t_filetype chosen{};
    if (with_list)
        result = saveasdialog_extended_filetypelist(name, &folder, &chosen, &list);
    else
        result = saveasdialog_extended(name, &folder, &chosen_type, types, typecount);
    long answer = -1;
    // The owner is read afresh, because the one fetched before the dialog may have gone while it
    // ran.
    if (result == 0 && x->owner) {
        recent_add(name, folder, with_list ? chosen.ft_u.ft_type : chosen_type);
        // The folder number is widened to pointer size to travel as an untyped argument, and the
        // returned pointer is read back as a number.
        answer = reinterpret_cast<t_atom_long>(
            object_method(x->owner, S("saveto"), name, reinterpret_cast<void *>(static_cast<t_atom_long>(folder))));
        recent_save();
    }
    // The array filled in by "gettypelist" is ours to free. The dialog still reads it, so it is
    // released afterwards, and no return between the query and this point skips it.
    if (types)
        sysmem_freeptr(types);
    return answer;
}

// Tries the quiet ways of saving in turn and falls back on jwind_saveas whenever the target is
// unknown, not allowed or refused. 0 means saved.
long jwind_save(t_jwind *x)
{
    t_object *owner = x->owner;
    if (!owner)
        return -1;
    // An owner with its own "rawsave" goes first. If it leaves handled at 0, its result is ignored
    // and the ordinary save goes on.
    if (method raw = zgetfn(owner, S("rawsave"))) {
        long handled = 0;
        const long result = fn_cast<long (*)(t_object *, long *)>(raw)(owner, &handled);
        if (handled)
            return result;
    }
    t_object *project = current_project();
    // A read-only device project is sent to the dialog before any path is looked up, so its
    // present file is not written.
    if (project && object_method(project, S("isdevice")) && object_attr_getlong(project, S("readonly")))
        return jwind_saveas(x);
    t_symbol *path = jwind_owner_sym(owner, "filepath");
    bool from_savefilepath = false;
    if (!path) {
        path = jwind_owner_sym(owner, "savefilepath");
        // The flag goes to "saveto" as a third argument, which tells the owner that the path came
        // from the fallback attribute.
        from_savefilepath = path != nullptr;
    }
    if (!path)
        return jwind_saveas(x);
    short folder = 0;
    char file[MAX_FILENAME_CHARS] = "";
    // A path that does not convert may be a name relative to the project, so it is looked up from
    // the project's "pluginvol" folder, and path_resolvefile fills in the folder.
    if (path_frompathname(path->s_name, &folder, file) != 0) {
        if (!project)
            return jwind_saveas(x);
        const short vol = static_cast<short>(object_attr_getlong(project, S("pluginvol")));
        if (!vol)
            return jwind_saveas(x);
        std::strncpy(file, path->s_name, sizeof(file) - 1);
        if (path_resolvefile(file, vol, &folder) != 0)
            return jwind_saveas(x);
    }
    if (inside_examples(folder)) {
        object_warn(&x->ob, "Please save Examples to a new location");
        return jwind_saveas(x);
    }
    // A null answer from "saveto" means success. An empty file name or another answer leads to the
    // dialog, so the user can choose another place.
    if (*file && object_method(owner, S("saveto"), file, reinterpret_cast<void *>(static_cast<t_atom_long>(folder)),
                               reinterpret_cast<void *>(static_cast<t_atom_long>(from_savefilepath ? 1 : 0))) ==
                     nullptr)
        return 0;
    return jwind_saveas(x);
}

bool blocked_by_modal(t_jwind *x)
{
    if (!x->component || !x->component->isCurrentlyBlockedByAnotherModalComponent())
        return false;
    // The modal component is told of the attempt, as if the user had clicked outside it, except
    // for the one with the ID "ModalEditorWindow".
    if (auto *modal = juce::Component::getCurrentlyModalComponent())
        if (modal->getComponentID() != "ModalEditorWindow")
            modal->inputAttemptWhenModal();
    // Counted after the call above, because a modal component may dismiss itself in response; if
    // none is left, the close can go on.
    return juce::Component::getNumCurrentlyModalComponents() > 0;
}

// A menu's close command brings the item's number along; it changes nothing.
long close_typed(t_jwind *x, t_atom_long)
{
    return jwind_close(x);
}

long jwind_closeall(t_jwind *)
{
    // The first pass leaves out windows whose "hasclose" is 0, and the second takes whatever
    // remains from a newly made list. A -1 ends both passes, and windows closed by then stay
    // closed.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto &w : windows_last_to_first()) {
            if (w == nullptr || !w->getWindowObject())
                continue;
            t_jwind *x = w->getWindowObject();
            if (pass == 0 && object_attr_getlong(x, S("hasclose")) == 0)
                continue;
            if (jwind_close(x) == -1)
                return -1;
        }
    return 0;
}

long jwind_save_message(t_jwind *x)
{
    return jwind_save(x);
}

long jwind_saveas_message(t_jwind *x)
{
    return jwind_saveas(x);
}

// The owner's file handed to the "workspace" object, which reveals or opens it.
long workspace_call(t_jwind *x, bool open)
{
    // The helper object is made for this one call and freed below, whether or not the owner has a
    // usable path.
    t_object *workspace = static_cast<t_object *>(object_new(S("nobox"), S("workspace")));
    if (!workspace)
        return 0;
    short folder = 0;
    char file[MAX_FILENAME_CHARS] = "";
    t_symbol *path = jwind_owner_sym(x->owner, "filepath");
    if (path && path_frompathname(path->s_name, &folder, file) == 0) {
        void *vol = reinterpret_cast<void *>(static_cast<t_atom_long>(folder));
        if (open) {
            // The application object is found through the symbol it is bound to, and may be
            // absent, so it is tested before its attribute is read.
            t_object *app = static_cast<t_object *>(S("zov")->s_thing);
            t_symbol *editor = app ? object_attr_getsym(app, S("externaleditor")) : nullptr;
            object_method(workspace, S("open"), vol, file, editor ? editor : S(""));
        } else {
            object_method(workspace, S("revealinfinder"), vol, file);
        }
    }
    object_free(workspace);
    return 0;
}

long jwind_showinfinder(t_jwind *x)
{
    return workspace_call(x, false);
}

long jwind_openexternaleditor(t_jwind *x)
{
    return workspace_call(x, true);
}

} // namespace

void jwind_close_addmethods(t_class *c)
{
    // The casts hide the signatures from the compiler, so argument types and functions must be
    // kept in step by hand: close_typed takes the number announced here.
    class_addmethod(c, fn_cast<method>(close_typed), "close", ATOM_DEFAULT_LONG, 0);
    class_addmethod(c, fn_cast<method>(jwind_closeall), "closeall", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jwind_save_message), "save", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jwind_saveas_message), "saveas", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jwind_showinfinder), "showinfinder", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jwind_openexternaleditor), "openexternaleditor", ATOM_PRIVATE, 0);
}

extern "C" {

// Returns 0 when the window was closed or merely hidden, and -1 when the close did not go through.
// Tests that need no answer from the user come first, then this window's question, then those of
// dependent windows. The closing itself is left to the owner's "close".
long jwind_close(t_jwind *x)
{
    if (!x)
        return -1;
    // Taken before any dialog can run. Without a component this pointer is null from the start, so
    // survived() is false after the standard question.
    const weak_window self(x->component);
    const bool overridden = x->owner && object_method(x->owner, S("refcountoverride")) != nullptr;
    if (blocked_by_modal(x))
        return cancel(x);
    // A window still counted as in use is hidden, with no question about changes, unless the owner
    // overrides the count. The owner's own "hidewindow" takes precedence over hiding the
    // component.
    if (!overridden && x->refcount != 0) {
        if (x->component) {
            if (jwind_owner_has(x->owner, S("hidewindow")))
                object_method(x->owner, S("hidewindow"));
            else
                x->component->makeInvisible();
        }
        wind_nocancel_clear();
        return 0;
    }
    if (x->owner && object_method(x->owner, S("forbidclose")) != nullptr)
        return cancel(x);

    bool skip_dependants = false;
    if (jwind_owner_long(x->owner, "dirty")) {
        const std::string name = document_name(x->owner);
        if (x->component)
            x->component->toFront(true);
        char prompt[1024] = "";
        sprintf_tr(prompt, "Save changes to %s before closing?", name.c_str());
        // The owner may put the question itself. Answer 4 cancels, 2 clears the dirty mark, and 2
        // or 3 skip both the standard question and the dependent windows. Anything else, including
        // an untouched 0, leads to the standard question.
        if (jwind_owner_has(x->owner, S("okclose"))) {
            short answer = 0;
            object_method(x->owner, S("okclose"), prompt, &answer);
            if (answer == 4)
                return cancel(x);
            if (answer == 2)
                object_attr_setlong(x->owner, S("dirty"), 0);
            skip_dependants = answer == 2 || answer == 3;
        }
        if (!skip_dependants) {
            // The prompt is passed as an argument to "%s", so a percent sign in a document name is
            // not taken for a format.
            const long choice = wind_advise(&x->ob, "%s", prompt);
            // Must come before the choice is acted on, since each branch below reads x.
            if (!survived(self))
                return end_without_cancel();
            if (choice == 3)
                return cancel(x);
            if (choice == 2)
                object_attr_setlong(x->owner, S("dirty"), 0);
            if (choice == 1) {
                const long saved = jwind_save(x);
                // Saving can open a dialog of its own, so survival is tested again. A nonzero
                // result means nothing was saved, and closing now would lose the changes.
                if (!survived(self) || saved != 0)
                    return end_without_cancel();
            }
        }
    }
    // Dirty windows that show this patcher or a part of it, after this
    // window's own question.
    t_object *patcher = (!skip_dependants && x->owner) ? patcherview_get_patcher(x->owner) : nullptr;
    if (patcher) {
        for (const auto &w : windows_last_to_first()) {
            if (!survived(w) || w->getWindowObject() == x)
                continue;
            t_jwind *other = w->getWindowObject();
            if (!jwind_owner_long(other->owner, "dirty"))
                continue;
            // The other window's patcher is followed up through its parents, so a second view of
            // this patcher or a view of a subpatcher qualifies, but a view of an enclosing patcher
            // does not.
            if (!patcher_is_or_holds(patcherview_get_patcher(other->owner), patcher))
                continue;
            // The other window goes through the whole procedure with its own question. Its refusal
            // keeps this window open too, and its dialogs may have taken this window away.
            if (jwind_close(other) == -1 || !survived(self))
                return end_without_cancel();
        }
    }
    wind_nocancel_clear();
    // Nothing may read x after this call, because the owner may take the window down in it.
    if (x->owner)
        object_method(x->owner, S("close"));
    return 0;
}

}
