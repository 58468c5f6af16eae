// Removing boxes, replacing them by a description, and entering new text
// into a box (which may make it another object), each recorded so that
// undo brings the old boxes back with their cords.
#include "ui/editing/controller_objects.h"
#include "ui/editing/controller_util.h"
#include "ui/editing/editing_view_services.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/atombuf.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/msg_stack.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/zstring.h"
#include "zov/sysmem.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zov_editing;

// The message handlers resolve references to boxes, then change them by messages sent to the
// patcher or to the box itself. While neither undo nor redo runs, they also file invocations in
// the open transaction: the do list repeats the edit, the undo list brings back what was there.
// Old state therefore has to be saved before the edit and new state after it. Typing spans two
// calls: jpatchercontroller_beginentertext takes snapshots of the box, and a later entertext
// copies the fitting one into the undo list. The C entry points for removing, entering and
// replacing pack their arguments as atoms and run the same handlers.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

void *removeobjects_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !x->patcher)
        return result_of(-1);
    // A leading long is the refresh flag and not a box: "0 b1 b2" removes two boxes without
    // refreshing their saved form. Left out, it counts as 1.
    long refresh = 1;
    if (atom_gettype(av) == ATOM_LONG) {
        refresh = static_cast<long>(atom_getlong(av));
        ++av;
        --ac;
    }
    const std::vector<t_object *> boxes = resolved_objects(x, ac, av);
    // The key names the transaction and starts the error text, so it follows the number of boxes
    // found, not the number of atoms given.
    const char *key = boxes.size() == 1 ? "removeobject" : "removeobjects";
    // All boxes are checked before anything changes. One object still on the message stack keeps
    // the whole set in place, and as no transaction has begun yet, the early return has nothing to
    // close.
    for (t_object *b : boxes) {
        t_object *o = jbox_get_object(b);
        if (o && msg_stack_contains_object(o)) {
            object_error(o, "%s: object in use by debugger", key);
            return nullptr;
        }
    }
    if (boxes.empty())
        return nullptr;
    std::vector<t_atom> atoms = object_atoms(boxes);
    const long n = static_cast<long>(atoms.size());
    const bool record = recording(x);
    if (record)
        jpatchercontroller_begintransaction_localized(&x->ob, sym(key));
    // The view lets go of its groups while the atoms still point to living boxes, and inside the
    // transaction.
    if (x->view)
        editing_view_services_get().patcherview_freegroup_withboxes(x->view, n, atoms.data());
    if (record)
        record_do(x, jpatchercontroller_create_removeobjects_invocation(&x->ob, -1, n, atoms.data()));
    long result = 0;
    if (t_undoable_command *current = x->manager->current) {
        // Undone or redone: the opposite list re-creates them as they are now.
        if (refresh)
            jpatchercontroller_refreshboxes(&x->ob, current,
                                            x->manager->undoing ? current->dolist : current->undolist, 0x10, n,
                                            atoms.data());
        result = static_cast<long>(
            reinterpret_cast<t_ptr_int>(typedmess(x->patcher, sym("remove"), static_cast<short>(n), atoms.data())));
    } else if (!x->open
               || jpatchercontroller_saveboxes(&x->ob, nullptr, x->open->undolist, 0x10, n, atoms.data()) == 0) {
        // Reached with no open command, or once the boxes have been saved with result 0. If saving
        // fails the boxes stay in the patcher, because their removal could not be undone, and the
        // result stays 0.
        result = static_cast<long>(
            reinterpret_cast<t_ptr_int>(typedmess(x->patcher, sym("remove"), static_cast<short>(n), atoms.data())));
    }
    if (record)
        jpatchercontroller_endtransaction(&x->ob);
    return result_of(result);
}

void *replace_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    long flags = 0;
    if (ac > 0 && atom_gettype(av) == ATOM_LONG) {
        // A lone long is only the flags; with no dictionary after it there is nothing to replace
        // by.
        if (ac == 1)
            return result_of(-1);
        flags = static_cast<long>(atom_getlong(av));
        ++av;
        --ac;
    }
    if (ac < 1 || atom_gettype(av) != ATOM_OBJECT || !x->patcher)
        return result_of(-1);
    auto *d = static_cast<t_dictionary *>(atom_getobj(av));
    // The class name is compared before the pointer is used as a dictionary, since the atom may
    // hold an object of another class.
    if (object_classname(d) != sym("dictionary"))
        return result_of(-1);
    const std::vector<t_object *> boxes = resolved_objects(x, ac - 1, av + 1);
    std::vector<t_atom> atoms = object_atoms(boxes);
    const long n = static_cast<long>(atoms.size());
    // No transaction is begun here. Without one already open the boxes are still replaced, but
    // nothing is recorded.
    if (recording(x) && x->open) {
        // The redo atoms have the layout this handler reads: flags, dictionary, boxes. Two boxes
        // make four atoms.
        std::vector<t_atom> redo(1);
        atom_setlong(redo.data(), flags);
        redo.emplace_back();
        // The record gets its own dictionary, so it does not depend on how long the caller keeps
        // the one passed in.
        atom_setobj(&redo.back(), dictionary_clone(d));
        for (const t_atom &m : recorded_references(x, n, atoms.data()))
            redo.push_back(m);
        record_do(x, invocation_new(&x->ob, sym("replace"), static_cast<long>(redo.size()), redo.data()));
        // Box groups are left alone until the group edits exist.
        jpatchercontroller_saveboxes(&x->ob, nullptr, x->open->undolist, flags, n, atoms.data());
        // Built before the replacement is sent, while the pointers in the atoms still lead to the
        // old boxes.
        record_removal_first(x, jpatchercontroller_create_removeobjects_invocation(&x->ob, 0, n, atoms.data()));
    }
    // The log has to enclose the send, and the new boxes are processed before it ends, because the
    // log is what tells them from the boxes already there.
    jpatcher_beginlognewobjects(x->patcher);
    // The patcher's own "replace" takes the dictionary first and no flags, unlike the controller's
    // message of the same name.
    std::vector<t_atom> sent(1);
    atom_setobj(sent.data(), d);
    sent.insert(sent.end(), atoms.begin(), atoms.end());
    const long result = static_cast<long>(reinterpret_cast<t_ptr_int>(
        typedmess(x->patcher, sym("replace"), static_cast<short>(sent.size()), sent.data())));
    // The extra bit is added for this call only; the redo record keeps the flags as they came in.
    jpatchercontroller_processnewobjects(&x->ob, x->view, flags | 0x200);
    jpatcher_endlognewobjects(x->patcher);
    return result_of(result);
}

// The box's text as a string object, in the "entertext" or "settext" form.
t_invocation *text_invocation(t_jpatchercontroller *x, t_object *box, t_symbol *message, long fitwidth,
                              long retokenize)
{
    t_object *field = jbox_get_textfield(box);
    char *text = nullptr;
    // The field is asked for the method first. A box with no field, or a field without "getptr",
    // is recorded with empty text.
    if (field && zgetfn(field, sym("getptr")))
        text = static_cast<char *>(object_method(field, sym("getptr")));
    // The order is the one entertext_message and settext_message read: box, width flag, text. The
    // fourth atom is added only for retokenizing, and settext_message takes its absence as 0.
    std::vector<t_atom> av(3);
    av[0] = moniker_atom(x, box);
    atom_setlong(&av[1], fitwidth);
    atom_setobj(&av[2], string_new(text ? text : ""));
    if (retokenize) {
        av.emplace_back();
        atom_setlong(&av.back(), 1);
    }
    return invocation_new(&x->ob, message, static_cast<long>(av.size()), av.data());
}

// Text is recorded with a width flag of 0, so replaying it does not fit the box again. The size
// has to come back from these two rectangles, filed in the same list.
void save_rects(t_jpatchercontroller *x, t_invocation_list *list, t_object *box)
{
    t_atom ref;
    atom_setobj(&ref, box);
    for (const char *name : {"patching_rect", "presentation_rect"})
        jpatchercontroller_dosaveboxrects(&x->ob, list, sym(name), 1, &ref);
}

// Null means that the atom holds no text: entertext_message then leaves the box's text alone,
// while settext_message fails. The pointer belongs to the symbol or string, so it is good only as
// long as that lives.
const char *text_of(t_atom *a)
{
    if (atom_gettype(a) == ATOM_SYMBOL)
        return atom_getsym(a)->s_name;
    if (atom_gettype(a) == ATOM_OBJECT && atom_getobj(a))
        return string_getptr(static_cast<t_string *>(atom_getobj(a)));
    return nullptr;
}

void *entertext_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    t_object *box = ac >= 2 ? resolve_ref(x, av) : nullptr;
    if (!box)
        return result_of(-1);
    const long fitwidth = static_cast<long>(atom_getlong(av + 1));
    const char *text = ac >= 3 ? text_of(av + 2) : nullptr;
    const bool record = recording(x);
    bool opened = false;
    // Logging starts before "settext" and "enter", so that objects made by either are counted.
    // From here on each path that records must reach jpatcher_endlognewobjects.
    if (record)
        jpatcher_beginlognewobjects(x->patcher);
    if (text)
        object_method(box, sym("settext"), text);
    // An open transaction is joined. The flag remembers whether this call began its own, as only
    // then may it end it.
    if (record && !x->open) {
        jpatchercontroller_begintransaction_localized(&x->ob, sym("typing"));
        opened = true;
    }
    // "enter" may put a new box with the same id in this one's place.
    t_atom moniker = moniker_atom(x, box);
    if (zgetfn(box, sym("enter")))
        object_method(box, sym("enter"));
    // The earlier pointer may be stale after "enter", so the box is looked up again. If nothing
    // answers the moniker, nothing is recorded, but the log and transaction are still closed.
    box = resolve_ref(x, &moniker);
    if (box && fitwidth)
        jpatchercontroller_dofixwidth(box, x->view);
    if (record && x->open && box) {
        t_atom ref;
        atom_setobj(&ref, box);
        auto &undo = x->open->undolist->items;
        // New objects in the log mean that the text made another object, so whole boxes are
        // recorded. Otherwise the text and rectangles are enough.
        if (jpatcher_getnewobjectssize(x->patcher) > 0) {
            record_do(x, jpatchercontroller_create_removeobjects_invocation(&x->ob, -1, 1, &ref));
            jpatchercontroller_saveboxes(&x->ob, nullptr, x->open->dolist, 0x10, 1, &ref);
            // Going backwards while pushing to the front keeps the snapshot's order: A, B, C is
            // pushed as C, B, A and reads A, B, C again. Clones are filed because the snapshot
            // keeps its own invocations and is freed separately.
            if (x->boxsnapshot)
                for (auto it = x->boxsnapshot->undolist->items.rbegin(); it != x->boxsnapshot->undolist->items.rend();
                     ++it)
                    undo.push_front(invocation_clone(*it));
            // Filed after the clones, as the new box may carry the old one's id and has to be gone
            // before the old one is re-created.
            record_removal_first(x, jpatchercontroller_create_removeobjects_invocation(&x->ob, -1, 1, &ref));
        } else {
            record_do(x, text_invocation(x, box, sym("entertext"), 0, 0));
            save_rects(x, x->open->dolist, box);
            if (x->textsnapshot)
                for (auto it = x->textsnapshot->undolist->items.rbegin();
                     it != x->textsnapshot->undolist->items.rend(); ++it)
                    undo.push_front(invocation_clone(*it));
        }
    }
    // The moniker was made for this call alone. Freeing it before the early return covers the
    // recording and the replaying path alike.
    object_free(atom_getobj(&moniker));
    if (!record)
        return nullptr;
    if (opened)
        jpatchercontroller_endtransaction(&x->ob);
    return result_of(jpatcher_endlognewobjects(x->patcher));
}

void *settext_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    t_object *box = ac >= 3 ? resolve_ref(x, av) : nullptr;
    const char *text = box ? text_of(av + 2) : nullptr;
    if (!text)
        return result_of(-1);
    const long fitwidth = static_cast<long>(atom_getlong(av + 1));
    const long retokenize = ac >= 4 ? static_cast<long>(atom_getlong(av + 3)) : 0;
    // Unlike entertext_message, this one opens no transaction and records only into one that is
    // already open.
    const bool record = recording(x) && x->open;
    if (record) {
        // The same call is made again after the change. It records whatever the field holds at
        // that moment, so this one must come before "settext" and the other after it.
        jpatchercontroller_savetext(&x->ob, x->open->undolist, av, 0, retokenize);
        if (fitwidth)
            save_rects(x, x->open->undolist, box);
    }
    object_method(box, sym("settext"), text);
    if (fitwidth)
        jpatchercontroller_dofixwidth(box, x->view);
    // Setting the field does not by itself rebuild the object's atoms, so on request the text is
    // parsed into its buffer too. Objects without "getbinbuf" are passed over.
    if (retokenize) {
        t_object *o = jbox_get_object(box);
        t_atombuf *buf = o && zgetfn(o, sym("getbinbuf")) ? static_cast<t_atombuf *>(object_method(o, sym("getbinbuf")))
                                                          : nullptr;
        if (buf) {
            const size_t len = std::strlen(text);
            // The handle holds the characters without a closing zero, so the length goes along
            // with it: "abc" makes three bytes.
            t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(len));
            if (h) {
                std::memcpy(*h, text, len);
                atombuf_text_flags(&buf, h, static_cast<long>(len), 3);
                sysmem_freehandle(h);
            }
        }
    }
    if (record) {
        jpatchercontroller_savetext(&x->ob, x->open->dolist, av, 0, retokenize);
        if (fitwidth)
            save_rects(x, x->open->dolist, box);
    }
    return nullptr;
}

}

namespace zov_editing {

// Recorded invocations carry these names, so a message renamed here must be renamed where it is
// recorded too.
void register_retype_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(removeobjects_message), "removeobjects", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(entertext_message), "entertext", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(settext_message), "settext", ATOM_VARARGS, 0);
}

void register_replace_message(t_class *c)
{
    class_addmethod(c, fn_cast<method>(replace_message), "replace", ATOM_VARARGS, 0);
}

}

extern "C" {

long jpatchercontroller_removeobjects(t_object *controller, long count, t_atom *boxes)
{
    t_jpatchercontroller *x = controller_cast(controller);
    if (!x)
        return -1;
    return static_cast<long>(
        reinterpret_cast<t_ptr_int>(removeobjects_message(x, sym("removeobjects"), count, boxes)));
}

long jpatchercontroller_savetext(t_object *controller, t_invocation_list *list, t_atom *ref, long entertext,
                                 long retokenize)
{
    t_jpatchercontroller *x = controller_cast(controller);
    t_object *box = x ? resolve_ref(x, ref) : nullptr;
    if (!box || !list)
        return -1;
    // The width flag is recorded as 0; callers that need the size back save the rectangles as
    // well.
    t_invocation *inv = text_invocation(x, box, sym(entertext ? "entertext" : "settext"), 0, retokenize);
    if (!inv)
        return -1;
    zov_editing::list_place(x, list, inv);
    return 0;
}

long jpatchercontroller_beginentertext(t_object *controller, t_atom *ref)
{
    t_jpatchercontroller *x = controller_cast(controller);
    t_object *box = x ? resolve_ref(x, ref) : nullptr;
    if (!box)
        return -1;
    // Snapshots left from an earlier edit are freed first, so at most one of each kind is held.
    for (t_undoable_command **snap : {&x->boxsnapshot, &x->textsnapshot})
        if (*snap) {
            object_free(*snap);
            *snap = nullptr;
        }
    t_atom a;
    atom_setobj(&a, box);
    // Both kinds are taken because only "enter" will show whether the box stays the same object or
    // is replaced.
    x->boxsnapshot = undoable_command_new("savebox");
    jpatchercontroller_saveboxes(controller, x->boxsnapshot, x->boxsnapshot->undolist, 0x10, 1, &a);
    x->textsnapshot = undoable_command_new("savetext");
    jpatchercontroller_savetext(controller, x->textsnapshot->undolist, &a, 1, 0);
    save_rects(x, x->textsnapshot->undolist, box);
    return -1;
}

long jpatchercontroller_entertext(t_object *controller, t_atom *ref, long fitwidth, const char *text)
{
    t_jpatchercontroller *x = controller_cast(controller);
    if (!x || !resolve_ref(x, ref))
        return -1;
    t_atom av[3];
    av[0] = *ref;
    atom_setlong(av + 1, fitwidth);
    // Null text leaves the third atom out, so the handler keeps what the box holds. An empty text
    // is still sent and clears it.
    t_string *s = text ? string_new(text) : nullptr;
    if (s)
        atom_setobj(av + 2, s);
    eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, x->patcher);
    const long result = static_cast<long>(
        reinterpret_cast<t_ptr_int>(entertext_message(x, sym("entertext"), s ? 3 : 2, av)));
    eventcontext_end();
    // Freed only after the handler is done reading it. The undo records make strings of their own
    // from the field.
    if (s)
        object_free(s);
    return result;
}

long jpatchercontroller_replaceboxes(t_object *controller, t_dictionary *d, long count, t_atom *boxes, long flags)
{
    t_jpatchercontroller *x = controller_cast(controller);
    if (!x || !d)
        return -1;
    std::vector<t_atom> av(2);
    // The flags are sent even when 0, so the dictionary is the second atom whatever their value.
    atom_setlong(av.data(), flags);
    atom_setobj(&av[1], d);
    av.insert(av.end(), boxes, boxes + count);
    return static_cast<long>(reinterpret_cast<t_ptr_int>(
        replace_message(x, sym("replace"), static_cast<long>(av.size()), av.data())));
}

}
