/*
 * Turns patchers into JSON text, writes that text to files and keeps track of whether a patcher
 * differs from its saved state. jpatcher_saveto is the centre: it settles which patcher is saved,
 * gets the text from jpatcher_dosavetohandle or from a frozen device's project, replaces the file
 * and then updates name, dirty state, snapshots and project. The "write" and "writeas" messages
 * queue their work, which goes to the patcher's first view if it has one. Dirty state joins a flag
 * with an undo position and takes in nested patchers.
 */
#include "patcher/documents/jpatcher_save.h"

#include "patcher/documents/patcher_passes.h"

#include "core/object/interfaces/jpatcher_interface.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/paths/path_replacefile.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "patcher/record/jpatcher_snapshot.h"
#include "ui/editing/undo_records.h"
#include "parameters/snapshotlist.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/dictionary.h"
#include "zov/eventcontext.h"
#include "zov/filewatcher.h"
#include "zov/json.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/xpcoll.h"

#include <cstdio>
#include <cstdint>
#include <cstring>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The runtime program outside the host saves nothing.
bool saving_absent()
{
    const unsigned int flags = zov_target_flags_get();
    // The runtime flag alone gives true; together with the ZFD flag it gives false.
    return (flags & ZOV_TARGET_RUNTIME) && !(flags & ZOV_TARGET_ZFD);
}

// An application setting answered by the object bound to "zov"; 0 without one.
long s_sortdictionary = 0;

// Marks a save as in progress for as long as the scope lives, so code called during it can find
// the event context.
struct event_scope {
    explicit event_scope(t_object *patcher)
        : begun_(eventcontext_begin(EVENTCONTEXT_CLASS_SAVE, 0, 0, patcher) != nullptr)
    {
    }
    ~event_scope()
    {
        // Ends just a context that this scope began; otherwise it would close one that belongs to
        // an outer event.
        if (begun_)
            eventcontext_end();
    }
    event_scope(const event_scope &) = delete;
    event_scope &operator=(const event_scope &) = delete;

private:
    bool begun_;
};

// Step 1 of a save: the patcher that holds the file a subpatcher lives in.
t_jpatcher *file_holder(t_jpatcher *x)
{
    // Climbs through the owning boxes until a patcher has a path. Without one the answer is the
    // outermost patcher reached, and the bound of 4096 steps ends the climb even if the chain
    // loops.
    for (int guard = 0; guard < 4096 && !x->p_path; ++guard) {
        t_jpatcher *up = jpatcher_cast(x->p_box ? jbox_get_patcher(x->p_box) : nullptr);
        if (!up || up == x)
            break;
        x = up;
    }
    return x;
}

// Changed since the save: its own flag, or an undo position away from the
// saved one.
bool own_dirty(t_jpatcher *p)
{
    // With a saved serial number of 12 and the top at 15 the patcher is dirty; back at 12 it is
    // clean again, provided p_dirty is 0.
    return p->p_dirty || (p->p_controller && jpatchercontroller_topserialnumber(p->p_controller)
                                                 != p->p_savedserialnumber);
}

bool any_dirty(t_jpatcher *x)
{
    if (own_dirty(x))
        return true;
    // The patcher's own state was tested first, which spares the walk when it is dirty already.
    // The callback adds each nested result into found.
    bool found = false;
    jpatcher_each_nested(
        x, [](t_jpatcher *p, void *arg) { *static_cast<bool *>(arg) |= own_dirty(p); }, &found);
    return found;
}

// The saved state is the current one: the log keeps nothing more.
void clean_one(t_jpatcher *p)
{
    // Both halves have to be reset, since own_dirty reports either one. Without a controller there
    // is no undo position and the flag is enough.
    p->p_dirty = 0;
    if (!p->p_controller)
        return;
    p->p_savedserialnumber = jpatchercontroller_topserialnumber(p->p_controller);
    zov_editing::undomanager_requestlogupdate(jpatchercontroller_getundomanager(p->p_controller));
}

void clean_all(t_jpatcher *x)
{
    clean_one(x);
    jpatcher_each_nested(x, [](t_jpatcher *p, void *) { clean_one(p); }, nullptr);
}

t_zov_err get_dirty(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    // A patcher that cannot be saved, or that belongs to a collective, reads as 0 whatever has
    // changed in it.
    return jbox_answer_long(ac, av, x->p_cansave && !x->p_collective && any_dirty(x) ? 1 : 0);
}

t_zov_err set_dirty(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    // Setting marks this patcher alone, and any_dirty finds it from above. Clearing has to reach
    // the nested patchers too, or one of them would keep the attribute at 1. A call without
    // arguments clears.
    const bool on = ac > 0 && atom_getlong(av) != 0;
    if (on)
        x->p_dirty = 1;
    else
        clean_all(x);
    jpatcher_updatedirty(&x->p_ob);
    return ERR_NONE;
}

// Step 8: a saved file joins the search path as a single file once.
void add_to_searchpath(t_jpatcher *x, t_symbol *name, short path, t_symbol *type)
{
    t_object *project = nullptr;
    if (!g_jpatcher_savesingletons || type == sym("zSnp") || zovcore_event_getproject(&project))
        return;
    char full[MAX_PATH_CHARS];
    if (path_topathname(path, name->s_name, full) != 0)
        return;
    // Asked before path_addfile, which would itself make the answer true. The notice is shown just
    // for a file that was not known before.
    const bool known = path_file_inpreferences(full) != 0;
    if (path_addfile(full) != 0 || known)
        return;
    char text[MAX_PATH_CHARS + 256];
    std::snprintf(text, sizeof text, "%s %s.", name->s_name, str_tr("added to the search path"));
    jpatcher_error_obtrusive(&x->p_ob, nullptr, text, str_tr("Click to modify this setting"),
                             "zov:savesingletonspref", sym("savesingletons_noshow"));
}

// The device kind names the container writer takes.
const char *device_kind(uint32_t code)
{
    switch (code) {
    case 0x69696969: return "instrument";               // 'iiii'
    case 0x6d6d6d6d: return "midi";                     // 'mmmm'
    case 0x6e616767: return "notealgorithm_generator";  // 'nagg'
    case 0x6e617474: return "notealgorithm_transformation"; // 'natt'
    default: return "audio";
    }
}

// Step 9: the application rewraps the file just written as a device file.
void wrap_device(t_jpatcher *x, t_symbol *name, short path)
{
    auto *app = static_cast<t_object *>(sym("zov")->s_thing);
    // Without a project, or without a live object bound to "zov", the file stays as it was
    // written.
    if (!x->p_project || !app || !object_valid(app))
        return;
    const auto code = static_cast<uint32_t>(
        reinterpret_cast<t_ptr_uint>(object_method(x->p_project, sym("getzdevtype"))));
    t_symbol *text = object_attr_getsym(x->p_project, sym("browsertext"));
    t_atom av[4];
    atom_setsym(av, sym(device_kind(code)));
    atom_setsym(av + 1, name);
    atom_setlong(av + 2, path);
    long ac = 3;
    // The message has three atoms, kind, name and path, and gains a fourth when the project has a
    // browser text. The array has room for exactly these four.
    if (text && text->s_name[0])
        atom_setsym(av + ac++, text);
    object_method_typed(app, sym("makezdev"), ac, av, nullptr);
}

// Step 5 for a frozen device: the project builds the text; its error stops the save.
t_zov_err frozen_text(t_jpatcher *x, t_handle *h)
{
    object_post(&x->p_ob, "freezing device...");
    // A missing project, or one that does not answer "buildtohandle", is an error: the save does
    // not fall back to the ordinary patcher text.
    if (!x->p_project || !zgetfn(x->p_project, sym("buildtohandle")))
        return ERR_FAILED;
    const auto err = reinterpret_cast<t_ptr_int>(object_method(x->p_project, sym("buildtohandle"), h,
                                                               reinterpret_cast<void *>(1), nullptr));
    if (err)
        return err;
    object_post(&x->p_ob, "freeze complete");
    return ERR_NONE;
}

// Step 15: a project the patcher owns learns where it now lives.
void tell_project(t_jpatcher *x, short path)
{
    if (!x->p_ownsproject || !x->p_project)
        return;
    object_attr_setlong(x->p_project, sym("pluginvol"), path);
    // A patcher in a collective reports the collective's volume, another its own path. p_path is
    // read at this moment, which is why jpatcher_saveto calls this after jpatcher_filename.
    const short vol = x->p_collective ? xpcoll_getvol(reinterpret_cast<t_xpcoll *>(x->p_collective)) : x->p_path;
    object_obex_storelong(x, sym("vol"), vol);
    object_method(x->p_project, sym("parentpatcher_changed"), x);
}

// Step 13: the snapshots now belong to the patcher under its new name.
void rewrite_snapshot_origin(t_jpatcher *x)
{
    t_object *list = jpatcher_get_snapshotlist(&x->p_ob);
    // An empty name falls back to the title. If that is empty too, the snapshots keep the origin
    // they have.
    t_symbol *origin = x->p_name && x->p_name->s_name[0] ? x->p_name : x->p_title;
    if (list && origin && origin->s_name[0])
        snapshotlist_rewriteorigin(list, origin);
}

// The bytes of a JSON text handle, without its terminator.
size_t text_size(t_handle h)
{
    const auto size = static_cast<size_t>(sysmem_handlesize(h));
    // Drops one closing zero byte if there is one: a handle holding {} and its terminator has 3
    // bytes and gives 2. An empty handle gives 0.
    return size > 0 && (*h)[size - 1] == 0 ? size - 1 : size;
}

void deferred_write(t_object *patcher, t_symbol *, short, t_atom *)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    // The first view takes over the save if there is one. Without a view the known file path is
    // split into folder and name, and a patcher that has no file yet is left unsaved.
    if (t_object *view = static_cast<t_object *>(linklist_getindex(x->p_views, 0))) {
        object_method(view, sym("rawwindsave"));
        return;
    }
    t_symbol *full = jpatcher_getfilepath(patcher);
    if (!full || !full->s_name[0])
        return;
    char name[MAX_PATH_CHARS] = {0};
    short path = 0;
    if (path_frompathname(full->s_name, &path, name) != 0 || !name[0])
        return;
    jpatcher_saveto(patcher, nullptr, sym(name), path, 0);
}

void deferred_writeas(t_object *patcher, t_symbol *, short, t_atom *)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    // Without a view nothing happens, as no new name is at hand.
    if (t_object *view = static_cast<t_object *>(linklist_getindex(x->p_views, 0)))
        object_method(view, sym("rawwindsaveas"));
}

t_zov_err saveto_method(t_object *patcher, t_object *view, t_symbol *name, long path, long flags)
{
    // Message arguments arrive as long, so the path is narrowed to short here.
    return jpatcher_saveto(patcher, view, name, static_cast<short>(path), flags);
}

}

extern "C" {

char g_jpatcher_savesingletons = 0;

void jpatcher_save_setsortdictionary(long on)
{
    s_sortdictionary = on != 0;
}

t_zov_err jpatcher_dosavetohandle(t_object *patcher, t_handle *h)
{
    // Cleared first, so a caller never reads an old handle. An object that is no patcher also
    // gives ERR_NONE, so it is the handle that tells whether there is text.
    if (h)
        *h = nullptr;
    if (!jpatcher_cast(patcher) || !h)
        return ERR_NONE;
    event_scope scope(patcher);
    // Runs before the dictionary is filled, so what the patcher's objects change in answer to it
    // still gets into the text.
    jpatcher_savebang(patcher);
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(patcher, d);
    if (s_sortdictionary)
        jpatcher_sortdictionary(d);
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writedictionary(w, d);
    jsonwriter_getoutput(w, h);
    // Hands the output over to the caller; freeing the writer below then leaves the handle intact.
    jsonwriter_detachoutput(w, 1);
    object_free(w);
    object_free(d);
    return ERR_NONE;
}

t_zov_err jpatcher_savetohandle(t_object *patcher, t_handle *h)
{
    if (saving_absent()) {
        if (h)
            *h = nullptr;
        return ERR_NONE;
    }
    return jpatcher_dosavetohandle(patcher, h);
}

t_zov_err jpatcher_savedovadevicetohandle(t_object *patcher, t_handle *h)
{
    return jpatcher_savetohandle(patcher, h);
}

// The dictionary writer marks no box by the view saved from: the view is
// not recorded.
t_zov_err jpatcher_saveto(t_object *patcher, t_object *, t_symbol *name, short path, long flags)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !name || !name->s_name[0])
        return ERR_FAILED;
    // Bit 0 of flags lets the save of a subpatcher without a file move up to the patcher that
    // holds it. The pointer is then set again, so the rest of the save acts on that one.
    if ((flags & 1) && !x->p_path)
        x = file_holder(x);
    patcher = &x->p_ob;

    // A saver object is offered the finished text first. If it reports the save as handled, no
    // file is written here and name and dirty state stay as they are; otherwise the text is built
    // anew below.
    if (x->p_saver) {
        t_handle h = nullptr;
        jpatcher_dosavetohandle(patcher, &h);
        long handled = 0;
        object_method(x->p_saver, sym("goandsave"), patcher, h, &handled);
        sysmem_freehandle(h);
        if (handled)
            return ERR_NONE;
    }
    // Symbols are unique, so comparing pointers compares names. Folder and name must both match:
    // saving a.pat from folder 3 into folder 5 is not the same file. Worked out now, because
    // jpatcher_filename changes these fields later.
    const bool same = x->p_filename && x->p_filename->s_name[0] && x->p_path && x->p_filename == name &&
                      x->p_path == path;
    t_symbol *type = jpatcher_getfiletype(patcher);

    const bool device = type == sym("zdev");
    // Holds the target folder just while the text is built, and is set back to 0 on the error path
    // as well.
    x->p_dependencycache = path;
    t_handle h = nullptr;
    if (device && jpatcher_has_extension(patcher, "frozen")) {
        if (t_zov_err err = frozen_text(x, &h)) {
            x->p_dependencycache = 0;
            return err;
        }
    } else {
        jpatcher_dosavetohandle(patcher, &h);
    }
    x->p_dependencycache = 0;

    // The patcher's own write would otherwise look to its watcher like a change from outside. The
    // watcher starts again after the write, even a failed one.
    if (same)
        jpatcher_stopfilewatcher(patcher);
    // A device's frozen data is written whole; a text without its terminator.
    const size_t size = !h ? 0 : device ? static_cast<size_t>(sysmem_handlesize(h)) : text_size(h);
    short err = h ? path_writefile_replacing(path, name->s_name, *h, size) : -1;
    if (err)
        object_error(patcher, "jpatcher_saveto: error %d writing %s", err, name->s_name);
    else
        add_to_searchpath(x, name, path, type);
    if (device)
        wrap_device(x, name, path);
    if (same)
        jpatcher_startfilewatcher(patcher);
    sysmem_freehandle(h);
    // A failed write stops here, before the name, the dirty state and the snapshot origin are
    // touched.
    if (err)
        return err;

    x->p_oldformat = 0;
    // A subpatcher written to another file is treated as a copy: it keeps its name and its dirty
    // state. A top patcher, an edited abstraction, or a save over the same file takes on the name
    // and becomes clean.
    const bool keeps_identity = !x->p_editedabstraction && jpatcher_parent(x) && !same;
    if (!keeps_identity) {
        jpatcher_filename(patcher, name, path);
        // Goes through set_dirty, so the nested patchers are cleaned and the patchers up to the
        // file holder are notified.
        object_attr_setlong(x, sym("dirty"), 0);
        interface_jpatcher_cleardependencylist(patcher);
    }
    if (!same)
        rewrite_snapshot_origin(x);
    else if (x->p_filewatcher)
        filewatcherclient_notifyotherclients(x->p_filewatcher);
    x->p_loadedfilename = sym("");
    tell_project(x, path);
    return ERR_NONE;
}

void jpatcher_write(t_object *patcher)
{
    // The save is put off with defer_low, so it runs later from the main thread's queue and not
    // inside the caller; this returns before anything is written.
    if (!saving_absent())
        defer_low(patcher, fn_cast<method>(deferred_write), nullptr, 0, nullptr);
}

void jpatcher_writeas(t_object *patcher)
{
    if (!saving_absent())
        defer_low(patcher, fn_cast<method>(deferred_writeas), nullptr, 0, nullptr);
}

void jpatcher_dirty(t_object *patcher)
{
    // Set through the attribute and not the field, so that set_dirty also sends the notifications.
    object_attr_setlong(patcher, sym("dirty"), 1);
}

void jpatcher_clean(t_object *patcher)
{
    object_attr_setlong(patcher, sym("dirty"), 0);
}

void jpatcher_updatedirty(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    for (int guard = 0; x && guard < 4096; ++guard) {
        // Notifies before testing the path, so the patcher that holds the file hears of it as
        // well. For a subpatcher two levels down that makes three notifications, and a missing
        // parent ends the walk.
        jpatcher_patchernotify(&x->p_ob, sym("dirty"));
        if (x->p_path)
            break;
        t_jpatcher *up = jpatcher_cast(jpatcher_parent(x));
        if (up == x)
            break;
        x = up;
    }
}

t_atom_long jpatcher_getsavedserialnumber(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    return x ? x->p_savedserialnumber : 0;
}

void jpatcher_setsavedserialnumber(t_object *patcher, t_atom_long serial)
{
    if (t_jpatcher *x = jpatcher_cast(patcher))
        x->p_savedserialnumber = serial;
}

void jpatcher_dirtyattr_init(t_class *c)
{
    class_addattr(c, attribute_new("dirty", _sym_char, 0, fn_cast<method>(get_dirty), fn_cast<method>(set_dirty)));
}

void jpatcher_savemethods_init(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jpatcher_dirty), "dirty", 0);
    class_addmethod(c, fn_cast<method>(jpatcher_clean), "clean", 0);
    class_addmethod(c, fn_cast<method>(jpatcher_write), "write", 0);
    class_addmethod(c, fn_cast<method>(jpatcher_writeas), "writeas", 0);
    // In the runtime "saveto" is not added at all, whereas "write", "writeas" and "savetohandle"
    // exist there and test saving_absent when called.
    if (!saving_absent())
        class_addmethod(c, fn_cast<method>(saveto_method), "saveto", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_savetohandle), "savetohandle", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_savedovadevicetohandle), "savedovadevicetohandle", ATOM_PRIVATE, 0);
}

}
