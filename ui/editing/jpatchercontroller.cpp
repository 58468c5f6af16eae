// The editing controller of one patcher: transactions, their names, undo
// and redo from the editor, and the loadbangs held back during edits.
#include "ui/editing/attributes/attribute_edits.h"
#include "ui/editing/controller_messages.h"
#include "ui/editing/controller_objects.h"
#include "ui/editing/controller_testing.h"
#include "ui/editing/paramedits/paramedits.h"
#include "ui/editing/editing_services.h"
#include "ui/editing/undo_records.h"

#include "core/object/messages/dispatch.h"

#include "patcher/documents/jpatcher_save.h"
#include "patcher/documents/localize.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_views.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/loader.h"
#include "zov/registration.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

using zov_editing::controller_cast;

// Set as the last step of jpatchercontroller_initclass, where a non-null value also means that the
// class is already registered.
t_class *s_controller_class = nullptr;
// Null selects the steady clock; controller_set_clock puts another source in its place.
double (*s_clock)() = nullptr;
// How long after a commit a begin may still join that commit. The limit itself is already too
// late.
constexpr double kCoalesceMs = 200.0;

t_jpatchercontroller *cast(t_object *x)
{
    return controller_cast(x);
}

// Looks the key up in the "transactions" table and falls back to the key's own text, so a key
// without a translation still names its transaction.
std::string translated(t_symbol *key)
{
    if (!key)
        return "";
    t_symbol *text = nullptr;
    if (localize_lookupstring(gensym("transactions"), key, &text) == ERR_NONE && text)
        return text->s_name;
    return key->s_name;
}

// Sends the begin or end notice with the view set at that moment. Code that runs in answer may
// free the controller, which is why endtransaction and canceltransaction test the alive flag after
// the end notice.
void announce(t_jpatchercontroller *x, bool begin)
{
    if (!x->patcher)
        return;
    if (begin)
        jpatcher_notifybegintransaction(x->patcher, x->view);
    else
        jpatcher_notifyendtransaction(x->patcher, x->view);
}

void *controller_new_method(t_symbol *, long argc, t_atom *argv)
{
    return jpatchercontroller_new(argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr);
}

// Takes the fields by reference, so the record itself is left with a null pointer and a zero
// count.
void free_saved(long &count, t_atom *&atoms)
{
    sysmem_freeptr(atoms);
    atoms = nullptr;
    count = 0;
}

// The shared flag turns false before anything else is released. Functions further up the call
// stack that hold their own copy of the shared pointer can then see that the controller is gone;
// the delete drops only this record's reference.
void controller_free_method(t_jpatchercontroller *x)
{
    if (x->alive) {
        **x->alive = false;
        delete x->alive;
    }
    if (x->open)
        object_free(x->open);
    if (x->textsnapshot)
        object_free(x->textsnapshot);
    if (x->boxsnapshot)
        object_free(x->boxsnapshot);
    undomanager_free(x->manager);
    free_saved(x->savedboxcount, x->savedboxes);
    free_saved(x->savedlinecount, x->savedlines);
    if (x->pendingloadbang) {
        // Waiting boxes are detached so that none keeps a registration to a freed controller. Null
        // entries are boxes that already ran or were freed.
        for (t_object *b : *x->pendingloadbang)
            if (b)
                object_detach_byptr(x, b);
        delete x->pendingloadbang;
    }
    if (!x->logname->empty()) {
        // The overload with an error code keeps a failed removal, such as a file that is already
        // gone, from throwing out of the free method.
        std::error_code ec;
        std::filesystem::remove(std::string(jpatchercontroller_logfolder()) + *x->logname, ec);
    }
    delete x->logname;
}

// "free" from a box waiting for its loadbang takes it off the list.
void *controller_notify(t_jpatchercontroller *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    // The entry is set to null and not erased, because run_pending_loadbangs may be walking this
    // vector by index at the time. The loop goes on after a match, so a box listed twice is
    // cleared in both places.
    if (msg == _sym_free && x->pendingloadbang)
        for (t_object *&b : *x->pendingloadbang)
            if (b == sender)
                b = nullptr;
    return nullptr;
}

// The direct begin, and its typed form (a symbol).
long begin_direct(t_jpatchercontroller *x, const char *name)
{
    return jpatchercontroller_begintransaction(&x->ob, name);
}

// The typed form drops the result code; a caller that needs it has to use the direct form.
void begin_typed(t_jpatchercontroller *x, t_symbol *name)
{
    jpatchercontroller_begintransaction(&x->ob, name ? name->s_name : "");
}

long end_direct(t_jpatchercontroller *x)
{
    return jpatchercontroller_endtransaction(&x->ob);
}

void end_typed(t_jpatchercontroller *x)
{
    jpatchercontroller_endtransaction(&x->ob);
}

long cancel_direct(t_jpatchercontroller *x, long undo)
{
    return jpatchercontroller_canceltransaction(&x->ob, undo);
}

void cancel_typed(t_jpatchercontroller *x, t_atom_long undo)
{
    jpatchercontroller_canceltransaction(&x->ob, static_cast<long>(undo));
}

long canundo(t_jpatchercontroller *x)
{
    return jpatchercontroller_canundo(&x->ob);
}

long canredo(t_jpatchercontroller *x)
{
    return jpatchercontroller_canredo(&x->ob);
}

const char *topundoname(t_jpatchercontroller *x)
{
    return jpatchercontroller_topundoname(&x->ob);
}

const char *topredoname(t_jpatchercontroller *x)
{
    return jpatchercontroller_topredoname(&x->ob);
}

t_atom_long topserialnumber(t_jpatchercontroller *x)
{
    return jpatchercontroller_topserialnumber(&x->ob);
}

// The front of the deque is the top of the stack, for undo and redo alike.
t_symbol *category_of(std::deque<t_undoable_command *> *s)
{
    return s->empty() ? gensym("") : s->front()->category;
}

t_symbol *topundocategory(t_jpatchercontroller *x)
{
    return category_of(x->manager->undostack);
}

t_symbol *topredocategory(t_jpatchercontroller *x)
{
    return category_of(x->manager->redostack);
}

void undo_method(t_jpatchercontroller *x)
{
    jpatchercontroller_undo(&x->ob);
}

void redo_method(t_jpatchercontroller *x)
{
    jpatchercontroller_redo(&x->ob);
}

void restoreundofromdictionary(t_jpatchercontroller *x, t_dictionary *d)
{
    undomanager_fromdictionary(x->manager, d);
}

// The open command's name, for the parameter records: none when closed.
void *gettransactionname(t_jpatchercontroller *x)
{
    return x->open ? gensym(x->open->name->c_str()) : nullptr;
}

// One body for both attributes, with the counter picked at compile time. "undoing" is also above
// zero while canceltransaction rolls an open command back, not just during an undo.
template <bool Undoing>
t_zov_err counter_get(t_jpatchercontroller *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_FAILED;
    atom_setlong(*av, Undoing ? x->manager->undoing : x->manager->redoing);
    return ERR_NONE;
}

// The counters are the undo manager's: a write from outside changes nothing.
t_zov_err counter_refuse(t_jpatchercontroller *, t_object *, long, t_atom *)
{
    return ERR_FAILED;
}

// The explicit dependency list changes only by loading a patcher: its
// edit messages refuse.
void *refuse_dependency_edit(t_jpatchercontroller *, t_symbol *, long, t_atom *)
{
    return reinterpret_cast<void *>(-1);
}

// Passes the atoms on unchanged once there are at least four of them and a patcher to receive
// them. Refusal is -1 cast to a pointer, success is null.
void *moveboxes_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 4 || !x->patcher)
        return reinterpret_cast<void *>(-1);
    object_method_typed(x->patcher, gensym("moveboxes"), ac, av, nullptr);
    return nullptr;
}

void *sizeboxes_message(t_jpatchercontroller *, t_symbol *, long, t_atom *)
{
    return reinterpret_cast<void *>(-1);
}

void add_list_messages(t_class *c, std::initializer_list<const char *> names, method m)
{
    for (const char *name : names)
        class_addmethod(c, m, name, ATOM_VARARGS, 0);
}

// The three transaction messages are registered twice under the same name: the direct form takes C
// arguments and returns a result, the typed wrapper takes atoms and returns none. A change to one
// signature has to be matched in its registration here.
void register_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(controller_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(begin_direct), "begintransaction", ATOM_PRIVATE, 0);
    class_addtypedwrapper(c, fn_cast<method>(begin_typed), "begintransaction", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(end_direct), "endtransaction", ATOM_PRIVATE, 0);
    class_addtypedwrapper(c, fn_cast<method>(end_typed), "endtransaction", 0);
    class_addmethod(c, fn_cast<method>(cancel_direct), "canceltransaction", ATOM_PRIVATE, 0);
    class_addtypedwrapper(c, fn_cast<method>(cancel_typed), "canceltransaction", ATOM_DEFAULT_LONG, 0);
    class_addmethod(c, fn_cast<method>(canundo), "canundo", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(canredo), "canredo", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(topundoname), "topundoname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(topredoname), "topredoname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(topserialnumber), "topserialnumber", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(topundocategory), "topundocategory", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(topredocategory), "topredocategory", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(undo_method), "undo", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(redo_method), "redo", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(restoreundofromdictionary), "restoreundofromdictionary", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(moveboxes_message), "moveboxes", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(sizeboxes_message), "sizeboxes", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(zov_editing::setboxrect_message), "setboxrect", ATOM_VARARGS, 0);
    zov_editing::register_geometry_messages(c);
    zov_editing::register_zorder_messages(c);
    zov_editing::register_newobject_messages(c);
    zov_editing::register_retype_messages(c);
    zov_editing::register_clipboard_messages(c);
    zov_editing::register_replace_message(c);
    zov_editing::register_duplicate_message(c);
    // The unary plus turns the lambda into a plain function pointer, which fn_cast needs. The
    // previous value that jpatchercontroller_disableoffset returns is dropped in this message
    // form.
    class_addmethod(c, fn_cast<method>(+[](t_jpatchercontroller *x, t_atom_long v) {
                        jpatchercontroller_disableoffset(&x->ob, static_cast<long>(v));
                    }),
                    "disableoffset", ATOM_LONG, 0);
    zov_editing::register_createobject_message(c);
    zov_editing::register_line_messages(c);
    zov_editing::register_connectobjects_method(c);
    zov_editing::register_attribute_messages(c);
    add_list_messages(c, {"adddependency", "setdependency", "removedependency", "restoredependencies"},
                      fn_cast<method>(refuse_dependency_edit));
    zov_editing::register_snapshot_messages(c);
    zov_editing::register_bank_messages(c);
    zov_editing::register_mapping_messages(c);
    zov_editing::register_group_messages(c);
    // Asked by the parameter records.
    class_addmethod(c, fn_cast<method>(gettransactionname), "gettransactionname", ATOM_PRIVATE, 0);
    // Both counters are guarded twice, by the flags that forbid setting and by a setter that
    // fails.
    class_addattr(c, attribute_new("undoing", _sym_long, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET,
                                   fn_cast<method>(counter_get<true>), fn_cast<method>(counter_refuse)));
    class_addattr(c, attribute_new("redoing", _sym_long, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET,
                                   fn_cast<method>(counter_get<false>), fn_cast<method>(counter_refuse)));
}

// Runs the pending loadbangs. A loadbang may free later boxes (their "free"
// clears them from the list) or the patcher with this controller: the walk
// stops then.
void run_pending_loadbangs(t_jpatchercontroller *x)
{
    if (!x->pendingloadbang)
        return;
    std::vector<t_object *> *pending = x->pendingloadbang;
    // A local copy of the shared pointer is needed: the controller's own one is deleted with it,
    // and the flag has to be readable afterwards.
    std::shared_ptr<bool> alive = *x->alive;
    std::vector<t_atom> atoms;
    // Walks by index and reads the size on each pass, because a loadbang may add further boxes and
    // make the vector move its storage. Boxes added during the walk are run in the same walk.
    for (size_t i = 0; i < pending->size(); ++i) {
        t_object *box = (*pending)[i];
        if (!box)
            continue;
        // The box leaves the list before its loadbang runs, so freeing it from there no longer has
        // to reach this entry.
        object_detach_byptr(x, box);
        (*pending)[i] = nullptr;
        atoms.emplace_back();
        atom_setobj(&atoms.back(), box);
        t_object *o = jbox_get_object(box);
        if (o && zgetfn(o, gensym("loadbang")))
            object_method(o, gensym("loadbang"));
        // The free method has already deleted the vector, so neither it nor the controller may be
        // touched from here on.
        if (!*alive)
            return;
    }
    // Cleared before the hub is called, so that a box added from there starts a new list and does
    // not land in the one deleted below.
    x->pendingloadbang = nullptr;
    t_object *top = x->patcher ? jpatcher_get_toppatcher(x->patcher) : nullptr;
    // The hub is asked for only when the top patcher has a "gethub" method; otherwise the boxes
    // just run are not reported.
    t_object *hub = top && zgetfn(top, gensym("gethub")) ? static_cast<t_object *>(object_method(top, gensym("gethub")))
                                                         : nullptr;
    if (hub)
        object_method_typed(hub, gensym("backtodefault_selected"), static_cast<long>(atoms.size()), atoms.data(),
                            nullptr);
    delete pending;
}

}

namespace zov_editing {

// Both the commit time and the later comparison with it come from here, so the two readings share
// one time base unless the clock is changed in between.
double controller_now()
{
    return s_clock ? s_clock() : steadyclock_gettime();
}

void controller_set_clock(double (*now)())
{
    s_clock = now;
}

}

extern "C" {

// Can be called repeatedly: the undo manager's setup is called each time, while the controller
// class is built and registered once.
void jpatchercontroller_initclass(void)
{
    undomanager_initclass();
    if (s_controller_class)
        return;
    t_class *c = class_new("jpatchercontroller", fn_cast<method>(controller_new_method),
                           fn_cast<method>(controller_free_method), sizeof(t_jpatchercontroller), nullptr,
                           ATOM_VARARGS, 0);
    class_obexoffset_set(c, offsetof(t_jpatchercontroller, obex));
    register_messages(c);
    class_register(_sym_nobox, c);
    s_controller_class = c;
}

// Registers the class on demand, so no earlier setup call is needed. The patcher pointer is stored
// as given, and null is accepted; functions that use it test it first.
t_object *jpatchercontroller_new(t_object *patcher)
{
    jpatchercontroller_initclass();
    auto *x = static_cast<t_jpatchercontroller *>(object_alloc(s_controller_class));
    if (!x)
        return nullptr;
    x->patcher = patcher;
    x->manager = undomanager_new(&x->ob);
    // The string and the shared pointer are made with new because the record comes from
    // object_alloc, which runs no C++ constructors. The free method reads the name without a null
    // test, so it has to be set here.
    x->logname = new std::string;
    x->alive = new std::shared_ptr<bool>(std::make_shared<bool>(true));
    return &x->ob;
}

void jpatchercontroller_free(t_object *x)
{
    if (cast(x))
        object_free(x);
}

t_object *jpatchercontroller_getpatcher(t_object *controller)
{
    t_jpatchercontroller *x = cast(controller);
    return x ? x->patcher : nullptr;
}

t_undomanager *jpatchercontroller_getundomanager(t_object *controller)
{
    t_jpatchercontroller *x = cast(controller);
    return x ? x->manager : nullptr;
}

// The command stays the controller's: it is freed or handed to the undo manager when the
// transaction ends, so the pointer must not be kept beyond that.
t_undoable_command *jpatchercontroller_opencommand(t_object *controller)
{
    t_jpatchercontroller *x = cast(controller);
    return x ? x->open : nullptr;
}

// Opens a transaction or goes one level deeper into the open one. A nested begin keeps the outer
// name and leaves the coalesce request standing. The result is -1 only when the object is not a
// controller.
long jpatchercontroller_begintransaction(t_object *controller, const char *name)
{
    t_jpatchercontroller *x = cast(controller);
    if (!x)
        return -1;
    if (x->open) {
        ++x->nesting;
        return 0;
    }
    auto *undo = x->manager->undostack;
    // Joins the last command when that was requested, the names are equal and the commit is
    // recent. After a commit at 1000 ms, a begin at 1150 reopens the command, while one at 1200
    // starts a new one.
    if (x->coalesce && !undo->empty() && name && *undo->front()->name == name
        && zov_editing::controller_now() < x->lastcommit + kCoalesceMs) {
        x->open = undo->front();
        // The reopened command comes off the stack so that it has one owner while open;
        // endtransaction pushes it back with the old and new edits together.
        undo->pop_front();
    } else {
        x->open = undoable_command_new(name);
    }
    // The request is used up here whether or not the commands were joined.
    x->coalesce = 0;
    x->nesting = 1;
    // Nested begins returned above, so loadbangs are suspended once per transaction and not once
    // per level.
    loadbang_suspend();
    announce(x, true);
    return 0;
}

// Only the outermost end commits. Two begins and two ends take the nesting through 1, 2, 1 and 0,
// and the command is pushed at 0. An end without a begin gives -1.
long jpatchercontroller_endtransaction(t_object *controller)
{
    t_jpatchercontroller *x = cast(controller);
    if (!x || x->nesting <= 0)
        return -1;
    if (--x->nesting > 0)
        return 0;
    t_undoable_command *c = x->open;
    // Cleared before the push and the notice, so code reached from them finds no open transaction
    // and may begin its own.
    x->open = nullptr;
    // A command that recorded nothing is freed instead of pushed, which leaves the undo stack, the
    // commit time and the dirty state as they were. A pushed command belongs to the undo manager.
    if (c && !c->dolist->items.empty()) {
        zov_editing::command_free_indexes(c);
        undomanager_pushundoablecommand(x->manager, c);
        x->lastcommit = zov_editing::controller_now();
        if (x->patcher)
            jpatcher_updatedirty(x->patcher);
    } else if (c) {
        object_free(c);
    }
    std::shared_ptr<bool> alive = *x->alive;
    announce(x, false);
    if (*alive)
        jpatchercontroller_endtransaction_loadbang(&x->ob);
    return 0;
}

// Only the outermost cancel acts. With two begins, the first cancel just lowers the nesting to 1
// and ignores its undo argument; the level that brings it to 0 decides what happens to the edits.
long jpatchercontroller_canceltransaction(t_object *controller, long undo)
{
    t_jpatchercontroller *x = cast(controller);
    if (!x || !x->open)
        return -1;
    if (--x->nesting > 0)
        return 0;
    t_undoable_command *c = x->open;
    if (undo) {
        // The raised counter makes wrapper_begin and wrapper_end do nothing while the undo list
        // runs. Otherwise, edits replayed through them would change the nesting of the transaction
        // being cancelled.
        ++x->manager->undoing;
        zov_editing::list_invoke(c->undolist);
        --x->manager->undoing;
    }
    x->open = nullptr;
    x->nesting = 0;
    object_free(c);
    std::shared_ptr<bool> alive = *x->alive;
    announce(x, false);
    if (*alive)
        jpatchercontroller_endtransaction_loadbang(&x->ob);
    return 0;
}

// The temporary string lives until the call returns, so the pointer passed on stays valid for as
// long as it is used.
long jpatchercontroller_begintransaction_localized(t_object *x, t_symbol *key)
{
    return jpatchercontroller_begintransaction(x, translated(key).c_str());
}

long jpatchercontroller_begintransaction_command(t_object *x, t_symbol *command)
{
    t_symbol *label = command ? zov_editing::editing_services_get().command_label(command) : nullptr;
    return jpatchercontroller_begintransaction(x, label ? label->s_name : "");
}

long jpatchercontroller_begintransaction_submenu_command(t_object *x, t_symbol *menu, t_symbol *command)
{
    const auto &services = zov_editing::editing_services_get();
    t_symbol *menulabel = menu ? services.menu_label(menu) : nullptr;
    t_symbol *label = command ? services.command_label(command) : nullptr;
    std::string name = menulabel ? menulabel->s_name : "";
    if (label)
        name += std::string(" ") + label->s_name;
    // The buffer of 2,048 bytes, cut at a whole UTF-8 character.
    constexpr size_t kMax = 2047;
    if (name.size() > kMax) {
        // Steps back while the first byte to be dropped is a UTF-8 continuation byte (10xxxxxx).
        // If a three-byte character starts at 2046, byte 2047 is a continuation, so the cut moves
        // to 2046 and the whole character goes.
        size_t cut = kMax;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return jpatchercontroller_begintransaction(x, name.c_str());
}

// Renames the open command at whatever nesting level it is called. The new name is also the one a
// later begin is compared with when it asks to coalesce.
long jpatchercontroller_renametransaction_localized(t_object *controller, t_symbol *key)
{
    t_jpatchercontroller *x = cast(controller);
    if (!x || !x->open)
        return -1;
    *x->open->name = translated(key);
    return 0;
}

// Stays set until the next outermost begin, which may still decline to join.
void jpatchercontroller_coalesce_next_transaction(t_object *controller)
{
    if (t_jpatchercontroller *x = cast(controller))
        x->coalesce = 1;
}

long jpatchercontroller_insidetransaction(t_object *controller)
{
    t_jpatchercontroller *x = cast(controller);
    return x && x->open ? 1 : 0;
}

// Does nothing during undo and redo, where the edits being replayed already belong to a command.
// wrapper_end makes the same test, so a pair called within one replay stays balanced.
void *jpatchercontroller_wrapper_begin(t_object *controller, t_symbol *key)
{
    t_jpatchercontroller *x = cast(controller);
    if (x && !x->manager->undoing && !x->manager->redoing)
        jpatchercontroller_begintransaction_localized(controller, key);
    return nullptr;
}

void *jpatchercontroller_wrapper_end(t_object *controller, long cancel)
{
    t_jpatchercontroller *x = cast(controller);
    if (!x || x->manager->undoing || x->manager->redoing)
        return nullptr;
    if (!cancel) {
        jpatchercontroller_endtransaction(controller);
        return nullptr;
    }
    if (!x->open)
        return nullptr;
    if (--x->nesting > 0)
        return nullptr;
    // Unlike canceltransaction, this path does not invoke the undo list: the command is dropped
    // and the edits made so far stay in place. It resumes loadbangs without walking the waiting
    // list.
    object_free(x->open);
    x->open = nullptr;
    x->nesting = 0;
    announce(x, false);
    loadbang_resume();
    return nullptr;
}

// The view is used for the notices and for clearing the selection before undo and redo. Null is
// allowed and skips the clearing.
void jpatchercontroller_setpatcherview(t_object *controller, t_object *view)
{
    if (t_jpatchercontroller *x = cast(controller))
        x->view = view;
}

void jpatchercontroller_setkeepnewobjects(t_object *controller, long value)
{
    if (t_jpatchercontroller *x = cast(controller))
        x->keepnewobjects = value;
}

void jpatchercontroller_setautoeditnextbox(t_object *controller)
{
    if (t_jpatchercontroller *x = cast(controller))
        x->autoeditnextbox = 1;
}

// Returns the former value so that a caller can put it back: pass 1, keep the 0 that comes back,
// and pass that 0 when done.
long jpatchercontroller_disableoffset(t_object *controller, long value)
{
    t_jpatchercontroller *x = cast(controller);
    if (!x)
        return 0;
    const long old = x->offsetdisabled;
    x->offsetdisabled = value;
    return old;
}

// Shared path of undo and redo. The result is 0 in all cases and says nothing about whether a step
// was made; canundo and canredo answer that beforehand.
static long undo_or_redo(t_object *controller, bool undo)
{
    t_jpatchercontroller *x = cast(controller);
    if (!x)
        return 0;
    std::shared_ptr<bool> alive = *x->alive;
    loadbang_suspend();
    announce(x, true);
    // Setting both attributes with no atoms empties the selection before the steps run, since
    // those steps may remove the selected boxes or lines.
    if (x->view)
        for (const char *name : {"selectedboxes", "selectedlines"})
            object_attr_setvalueof(x->view, gensym(name), 0, nullptr);
    if (undo)
        undomanager_undo(x->manager);
    else
        undomanager_redo(x->manager);
    // The steps freed the controller, so it cannot be used for the end notice. The suspension does
    // not belong to the controller and still has to be lifted.
    if (!*alive) {
        loadbang_resume();
        return 0;
    }
    announce(x, false);
    jpatchercontroller_endtransaction_loadbang(&x->ob);
    // Tested a second time because the loadbangs just run may have freed the controller too.
    if (*alive && x->patcher)
        jpatcher_updatedirty(x->patcher);
    return 0;
}

long jpatchercontroller_undo(t_object *controller)
{
    return undo_or_redo(controller, true);
}

long jpatchercontroller_redo(t_object *controller)
{
    return undo_or_redo(controller, false);
}

// The order matters: this transaction's suspension is lifted first, and only then do the waiting
// boxes get their loadbang.
void jpatchercontroller_endtransaction_loadbang(t_object *controller)
{
    t_jpatchercontroller *x = cast(controller);
    if (!x)
        return;
    loadbang_resume();
    run_pending_loadbangs(x);
}

void jpatchercontroller_addpendingloadbang(t_object *controller, t_object *box)
{
    t_jpatchercontroller *x = cast(controller);
    if (!x || !box)
        return;
    // The list is made on first use and given up after it has been run, so null means that no box
    // waits. The boxes in it are not owned.
    if (!x->pendingloadbang)
        x->pendingloadbang = new std::vector<t_object *>;
    x->pendingloadbang->push_back(box);
    // Object boxes are not registered on their own: registered here, so
    // that the box's "free" takes it off the list.
    object_attach_byptr_register(x, box, _sym_box);
}

// Looks at committed commands only. An open command is not on the stack, so a first transaction
// still in progress does not count.
long jpatchercontroller_canundo(t_object *controller)
{
    t_jpatchercontroller *x = cast(controller);
    return x && !x->manager->undostack->empty() ? 1 : 0;
}

long jpatchercontroller_canredo(t_object *controller)
{
    t_jpatchercontroller *x = cast(controller);
    return x && !x->manager->redostack->empty() ? 1 : 0;
}

// The text belongs to the command at the top of the stack. Copy it if it must outlive an undo, a
// new transaction or anything else that may free or rename that command.
const char *jpatchercontroller_topundoname(t_object *controller)
{
    t_jpatchercontroller *x = cast(controller);
    return x && !x->manager->undostack->empty() ? x->manager->undostack->front()->name->c_str() : "";
}

const char *jpatchercontroller_topredoname(t_object *controller)
{
    t_jpatchercontroller *x = cast(controller);
    return x && !x->manager->redostack->empty() ? x->manager->redostack->front()->name->c_str() : "";
}

// An object that is not a controller gives 0 here, with no separate error result.
t_atom_long jpatchercontroller_topserialnumber(t_object *controller)
{
    t_jpatchercontroller *x = cast(controller);
    return x ? zov_editing::undomanager_topserial(x->manager) : 0;
}

}
