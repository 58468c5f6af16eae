// Copy, cut, paste, duplicate and paste-replace through the controller:
// boxes with the cords among them go to the clipboard as a patcher
// dictionary and come back as new boxes, each paste one undo step. Repeated
// pastes cascade by 15 units.
#include "ui/editing/controller_objects.h"
#include "ui/editing/controller_util.h"
#include "ui/editing/editing_services.h"
#include "ui/editing/editing_view_services.h"

#include "core/object/interfaces/input_state_interface.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/documents/jpatcher_legacy.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/documents/loadbang_queue.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/jboxgroup.h"
#include "zov/clipboard.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <vector>

namespace {

using namespace zov_editing;

// Moves boxes between a patcher and the clipboard, and copies them in place. Copying and
// duplicating both build their dictionary in jpatchercontroller_copytodictionary; duplicating and
// pasting patcher data both end in jpatchercontroller_pastefromdictionary, so duplicating leaves
// the clipboard alone. The controller's pasteoffset carries the cascade from one paste to the
// next, and offsetdisabled tells the inner paste calls that the caller has already set the
// patcher's offset. Transactions nest, with the outermost one spanning the whole command.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

constexpr double kCascade = 15;

// The patcher's clipboard context and a clipboard object for one use; the
// object is null when there is no clipboard class.
class clipboard_use {
public:
    // The context must begin before the clipboard object is made, and the destructor undoes the
    // two in reverse order. Callers keep the object in an inner block so that it is gone before
    // they end their transaction.
    explicit clipboard_use(t_object *patcher) : patcher_(patcher)
    {
        editing_clipboard_context_get().begin(patcher_);
        clipboard_ = static_cast<t_object *>(object_new(_sym_nobox, sym("clipboard")));
    }
    ~clipboard_use()
    {
        if (clipboard_)
            object_free(clipboard_);
        editing_clipboard_context_get().end(patcher_);
    }
    // A copy would free the clipboard object and end the context a second time.
    clipboard_use(const clipboard_use &) = delete;
    clipboard_use &operator=(const clipboard_use &) = delete;

    t_object *get() const { return clipboard_; }
    // Also false without a clipboard object, so callers need no check of their own.
    bool has(long types) const
    {
        return clipboard_ && object_method(clipboard_, sym("hasdatatype"), reinterpret_cast<void *>(types));
    }
    // A dictionary the caller frees, or null.
    t_dictionary *dictionary() const
    {
        t_dictionary *d = nullptr;
        // A non-null result from todictionary is an error code; zero means d was filled in.
        if (!clipboard_ || object_method(clipboard_, sym("todictionary"), &d) != nullptr)
            return nullptr;
        return d;
    }

private:
    t_object *patcher_;
    t_object *clipboard_ = nullptr;
};

long as_long(void *v)
{
    return static_cast<long>(reinterpret_cast<t_ptr_int>(v));
}

// Shared by paste and pasteat. The result stays -1 when the clipboard holds neither kind of data
// or reading it fails.
long paste_flags(t_jpatchercontroller *x, long flags)
{
    jpatchercontroller_begintransaction_command(&x->ob, sym("paste"));
    long result = -1;
    bool made = false;
    {
        clipboard_use clip(x->patcher);
        made = clip.get() != nullptr;
        // Patcher JSON is preferred, and text is looked at only when there is no JSON. JSON that
        // cannot be read does not fall back to text.
        if (clip.has(CLIPBOARD_PATCHER_JSON)) {
            if (t_dictionary *d = clip.dictionary()) {
                result = jpatchercontroller_pastefromdictionary(&x->ob, d, flags);
                object_free(d);
            }
        } else if (clip.has(CLIPBOARD_PATCHER_TEXT)) {
            t_binbuf *b = binbuf_new();
            long header = 0;
            if (b && object_method(clip.get(), sym("tobinbuf"), b, &header) == nullptr)
                result = jpatchercontroller_pastefrombinbuf(&x->ob, b, header, flags);
            if (b)
                object_free(b);
        }
    }
    // Pasted subpatchers queued themselves for a loadbang no load will
    // send; left queued, the next drain would bang them out of the blue.
    loadbang_clearqueue();
    // Even an empty paste moves the next one on.
    if (made) {
        // The step is added after the paste, so the current one used the old offset. After a copy,
        // pastes land at 15, 30 and 45; after a cut, at 0, 15 and 30.
        x->pasteoffset_x += kCascade;
        x->pasteoffset_y += kCascade;
    }
    jpatchercontroller_endtransaction(&x->ob);
    return result;
}

// Registered under two names; the symbol it was called by decides whether the data is compressed.
void *copy_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av)
{
    return result_of(jpatchercontroller_copyboxes(&x->ob, ac, av, s == sym("copycompressed")));
}

void *cut_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    return result_of(jpatchercontroller_cutboxes(&x->ob, ac, av));
}

// The optional argument holds the paste flags; without it they are 0, not the 0x53 of
// jpatchercontroller_paste.
void *paste_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    return result_of(paste_flags(x, ac > 0 ? static_cast<long>(atom_getlong(av)) : 0));
}

void *duplicate_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    return result_of(jpatchercontroller_duplicateboxes(&x->ob, ac, av));
}

// The view's paste at the mouse: a canvas point (x, y).
void *pasteat_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 2)
        return result_of(-1);
    return result_of(jpatchercontroller_pasteat(&x->ob, atom_getfloat(av), atom_getfloat(av + 1)));
}

// The atoms name the boxes to replace. The clipboard is read once as a dictionary, and the cascade
// does not move.
void *pastereplace_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    jpatchercontroller_begintransaction_command(&x->ob, sym("pastereplace"));
    long result = -1;
    {
        clipboard_use clip(x->patcher);
        if (t_dictionary *d = clip.dictionary()) {
            result = jpatchercontroller_replaceboxes(&x->ob, d, ac, av, 0x12);
            object_free(d);
        }
    }
    jpatchercontroller_endtransaction(&x->ob);
    return result_of(result);
}

}

namespace zov_editing {

void register_clipboard_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(copy_message), "copy", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(copy_message), "copycompressed", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(cut_message), "cut", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(paste_message), "paste", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(pasteat_message), "pasteat", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(pastereplace_message), "pastereplace", ATOM_VARARGS, 0);
}

void register_duplicate_message(t_class *c)
{
    class_addmethod(c, fn_cast<method>(duplicate_message), "duplicate", ATOM_VARARGS, 0);
}

}

extern "C" {

// On success the caller owns *out and must free it. It is set to null first, so it is null on any
// later failure, including when no box resolves.
long jpatchercontroller_copytodictionary(t_object *controller, long count, t_atom *boxes, t_dictionary **out)
{
    t_jpatchercontroller *x = controller_cast(controller);
    if (!out)
        return -1;
    *out = nullptr;
    std::vector<t_object *> found = x ? resolved_objects(x, count, boxes) : std::vector<t_object *>{};
    if (found.empty())
        return -1;
    std::vector<t_atom> atoms = object_atoms(found);
    const long n = static_cast<long>(atoms.size());
    t_dictionary *d = dictionary_new();
    if (!d)
        return -1;
    jpatcher_appendboxestodictionary(x->patcher, d, n, atoms.data());
    long nlines = 0;
    t_atom *lines = nullptr;
    // Only cords whose two ends are both among the copied boxes are asked for, so none in the
    // dictionary points at a box left behind.
    if (jpatcher_getfullyconnectedlines(x->patcher, n, atoms.data(), &nlines, &lines) == 0 && nlines > 0)
        jpatcher_appendlinestodictionary(x->patcher, d, nlines, lines);
    sysmem_freeptr(lines);
    // Groups are taken from the view, so a controller without one copies boxes and cords only.
    if (x->view)
        editing_view_services_get().patcherview_appendgroupstodictionary(x->view, n, atoms.data(), d);
    *out = d;
    return 0;
}

long jpatchercontroller_copyboxes(t_object *controller, long count, t_atom *boxes, long compressed)
{
    t_jpatchercontroller *x = controller_cast(controller);
    if (!x || !x->patcher)
        return -1;
    // A new copy restarts the cascade, so its first paste lands 15 units off the originals instead
    // of on top of them.
    x->pasteoffset_x = x->pasteoffset_y = kCascade;
    t_dictionary *d = nullptr;
    if (jpatchercontroller_copytodictionary(controller, count, boxes, &d) != 0)
        return -1;
    // The version, styles and namespace are added here rather than in
    // jpatchercontroller_copytodictionary, and before the dictionary is handed to the clipboard.
    jpatcher_appendappversiontodictionary(d);
    jpatcher_relevant_boxstyles_appendtodictionary(x->patcher, count, boxes, d);
    jpatcher_appendclassnamespacetodictionary(x->patcher, d);
    long result = -1;
    {
        clipboard_use clip(x->patcher);
        if (clip.get())
            result = compressed ? as_long(object_method(clip.get(), sym("fromdictionary_compress"), d,
                                                        reinterpret_cast<void *>(1)))
                                : as_long(object_method(clip.get(), sym("fromdictionary"), d));
    }
    object_free(d);
    return result;
}

long jpatchercontroller_cutboxes(t_object *controller, long count, t_atom *boxes)
{
    t_jpatchercontroller *x = controller_cast(controller);
    if (!x)
        return -1;
    // The boxes are gone before the copy is done with their atoms.
    std::vector<t_object *> found = resolved_objects(x, count, boxes);
    // The same resolved atoms serve the copy and the removal, so both act on the same boxes.
    std::vector<t_atom> atoms = object_atoms(found);
    jpatchercontroller_begintransaction_command(controller, sym("cut"));
    const long result =
        jpatchercontroller_copyboxes(controller, static_cast<long>(atoms.size()), atoms.data(), 0);
    // Boxes are removed only after the copy succeeded; otherwise they stay in the patcher. The
    // offset is reset after the copy, which set it to 15, so the first paste puts them back where
    // they were.
    if (result == 0) {
        x->pasteoffset_x = x->pasteoffset_y = 0;
        jpatchercontroller_removeobjects(controller, static_cast<long>(atoms.size()), atoms.data());
    }
    jpatchercontroller_endtransaction(controller);
    return result;
}

long jpatchercontroller_paste(t_object *controller)
{
    t_jpatchercontroller *x = controller_cast(controller);
    return x ? paste_flags(x, 0x53) : -1;
}

long jpatchercontroller_pasteat(t_object *controller, double px, double py)
{
    t_jpatchercontroller *x = controller_cast(controller);
    if (!x || !x->patcher)
        return -1;
    jpatcher_setoffset(x->patcher, px, py);
    const long disabled = x->offsetdisabled;
    // Keeps the inner paste from replacing the point with the cascade offset. The former value is
    // put back because a caller may have set it already. paste_flags still moves the cascade on.
    x->offsetdisabled = 1;
    const long result = paste_flags(x, 0x17);
    x->offsetdisabled = disabled;
    jpatcher_setoffset(x->patcher, 0, 0);
    return result;
}

long jpatchercontroller_pastefrombinbuf(t_object *controller, void *binbuf, long, long flags)
{
    t_jpatchercontroller *x = controller_cast(controller);
    if (!x || !x->patcher || !binbuf)
        return -1;
    jpatchercontroller_begintransaction(controller, "pastefrombinbuf");
    // The offset shifts new boxes while they are made and is cleared at the end. With
    // offsetdisabled both steps are left to the caller.
    if (!x->offsetdisabled)
        jpatcher_setoffset(x->patcher, x->pasteoffset_x, x->pasteoffset_y);
    jpatcher_beginlognewobjects(x->patcher);
    const long result = jpatcher_pastefrombinbuf(x->patcher, static_cast<t_binbuf *>(binbuf), 1);
    jpatchercontroller_processnewobjects(controller, x->view, flags);
    jpatcher_endlognewobjects(x->patcher);
    jpatchercontroller_endtransaction(controller);
    if (!x->offsetdisabled)
        jpatcher_setoffset(x->patcher, 0, 0);
    return result;
}

// The dictionary stays the caller's. New boxes and new groups are logged while the paste runs, and
// each log is processed before it is ended.
long jpatchercontroller_pastefromdictionary(t_object *controller, t_dictionary *d, long flags)
{
    t_jpatchercontroller *x = controller_cast(controller);
    if (!x || !x->patcher || !d)
        return -1;
    jpatchercontroller_begintransaction(controller, "pastefromdictionary");
    if (!x->offsetdisabled)
        jpatcher_setoffset(x->patcher, x->pasteoffset_x, x->pasteoffset_y);
    // With 0x400 the selection is saved before the paste can change it. free_saved_selection runs
    // at the end whether or not this bit was set.
    if (flags & 0x400)
        save_view_selection(x);
    // Boxes may sit in a "group" subdictionary or directly in d; both forms are accepted.
    t_dictionary *group = jpatcher_subdictionary(d, sym("group"));
    jpatcher_beginlognewobjects(x->patcher);
    jboxgroup_beginlognewgroups();
    const long result = jpatcher_pastefromdictionary(x->patcher, group ? group : d);
    jpatchercontroller_processnewobjects(controller, x->view, flags);
    // Reads the group log, so it has to come before jboxgroup_endlognewgroups. It also runs inside
    // the transaction, which makes the groups part of the same step.
    jpatchercontroller_processnewgroups(controller);
    jboxgroup_endlognewgroups();
    jpatcher_endlognewobjects(x->patcher);
    jpatchercontroller_endtransaction(controller);
    free_saved_selection(x);
    if (!x->offsetdisabled)
        jpatcher_setoffset(x->patcher, 0, 0);
    return result;
}

long jpatchercontroller_duplicateboxes(t_object *controller, long count, t_atom *boxes)
{
    t_jpatchercontroller *x = controller_cast(controller);
    if (!x || !x->patcher)
        return -1;
    jpatchercontroller_begintransaction_command(controller, sym("dup"));
    t_dictionary *d = nullptr;
    long result = -1;
    if (jpatchercontroller_copytodictionary(controller, count, boxes, &d) == 0) {
        const long disabled = x->offsetdisabled;
        x->offsetdisabled = 1;
        // The copy lands a fixed 15 units away whatever the cascade has reached. If a caller had
        // already disabled offsets, its own offset is kept.
        if (!disabled)
            jpatcher_setoffset(x->patcher, kCascade, kCascade);
        jpatcher_appendappversiontodictionary(d);
        // Shift counts only with exactly one resolved box and the patchingmechanics preference on.
        // The flags then become 0x413, which is 0x13 with the 0x400 that saves the selection.
        const bool shifted = interface_ShiftKeyDown() && resolved_objects(x, count, boxes).size() == 1
                             && editing_services_get().preference("patchingmechanics");
        result = jpatchercontroller_pastefromdictionary(controller, d, shifted ? 0x413 : 0x13);
        jpatcher_setoffset(x->patcher, 0, 0);
        x->offsetdisabled = disabled;
        object_free(d);
    }
    jpatchercontroller_endtransaction(controller);
    return result;
}

// The groups a paste made become part of its undo step, after the boxes.
long jpatchercontroller_processnewgroups(t_object *controller)
{
    t_jpatchercontroller *x = controller_cast(controller);
    const long n = jboxgroup_loggedgroupscount();
    // When nothing is being recorded or no group was made, no empty transaction is opened.
    if (!x || n <= 0 || !recording(x))
        return 0;
    jpatchercontroller_begintransaction_localized(controller, sym("boxgroup_create_wrapper"));
    for (long i = 0; i < n; ++i) {
        long count = 0;
        t_atom *boxes = nullptr;
        if (jboxgroup_boxes_forloggedgroup(i, &count, &boxes) == 0)
            jpatchercontroller_jboxgroup_newcreateinvocations(controller, count, boxes);
        // The list is allocated anew for each group, so it is released on every pass, also when
        // the lookup failed.
        sysmem_freeptr(boxes);
    }
    jpatchercontroller_endtransaction(controller);
    return 0;
}

}
