// The undo and redo stacks of one editing controller, their dictionary
// form and the crash-recovery log that holds the unsaved commands.
#include "ui/editing/undo_records.h"

#include "core/object/messages/dispatch.h"

#include "core/path/paths/path_replacefile.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "ui/editing/editing_services.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jpatcher_api.h"
#include "zov/json.h"
#include "zov/path.h"
#include "zov/qelem.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace {

// Keeps an undo and a redo stack and moves a command between them as it is undone or redone; a
// push stamps a rising serial and empties the redo stack. Push, undo and redo request a log
// update, which the qelem runs later through logwriter_task. That writes the commands between the
// patcher's saved serial and the current top, or deletes the log when there are none.
// undomanager_loadfromlogfile reads a log back and replays it over the saved document. The
// controller's logname ties a patcher to its file in the recovery folder.
t_class *s_manager_class = nullptr;
constexpr uint32_t kFileTypeJSON = 0x4A534F4E; // 'JSON'
// One switch for all managers, on at start. While it is 0, log updates are neither requested nor
// written and no log is loaded; a log file already there stays.
long s_crashrecovery = 1;

using stack = std::deque<t_undoable_command *>;

// Swaps the commands out before freeing them, so that code run by a free finds an empty stack and
// not pointers to freed commands.
void free_stack(stack *s)
{
    stack items;
    items.swap(*s);
    for (t_undoable_command *c : items)
        object_free(c);
}

void manager_free_method(t_undomanager *x)
{
    // The qelem goes first, because its task reads both stacks, which are deleted below.
    if (x->logwriter)
        qelem_free(static_cast<t_qelem *>(x->logwriter));
    free_stack(x->undostack);
    free_stack(x->redostack);
    delete x->undostack;
    delete x->redostack;
}

void logwriter_task(t_undomanager *x)
{
    undomanager_doupdatelogfile(x);
}

// Null when the owner is not a jpatchercontroller, so callers test the answer before they touch
// its patcher or logname.
t_jpatchercontroller *owner_of(t_undomanager *x)
{
    return x ? zov_editing::controller_cast(x->owner) : nullptr;
}

// Without a patcher the saved serial counts as 0, so commands from 1 up to the top are taken as
// unsaved.
t_atom_long saved_serial(t_undomanager *x)
{
    t_object *p = zov_editing::owner_patcher(x);
    return p ? jpatcher_getsavedserialnumber(p) : 0;
}

// The dictionary form of one command, under the same keys that write_stack prints; a key changed
// here must change there too, as read_stack reads both forms.
t_atom command_atom(t_undoable_command *c)
{
    static t_symbol *const name = gensym("name"), *const serial = gensym("serialnumber"),
                           *const doinv = gensym("do_invocations"), *const undoinv = gensym("undo_invocations");
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, name, c->name->c_str());
    dictionary_appendlong(d, serial, c->serial);
    undoable_command_appendlisttodictionary(c->dolist, doinv, d);
    undoable_command_appendlisttodictionary(c->undolist, undoinv, d);
    t_atom a;
    atom_setobj(&a, d);
    return a;
}

// The commands of the stack to write: all, or those between the saved and
// the current state.
std::vector<t_undoable_command *> commands_to_save(t_undomanager *x, const stack &s, bool whole)
{
    std::vector<t_undoable_command *> out;
    const t_atom_long saved = saved_serial(x), top = zov_editing::undomanager_topserial(x);
    // The range leaves out lo and includes hi. With saved 3 and top 5, commands 4 and 5 are chosen
    // from the undo stack. After undoing past a save, saved 5 and top 3 choose 4 and 5 again, now
    // from the redo stack. Min and max let one test serve both directions.
    const t_atom_long lo = std::min(saved, top), hi = std::max(saved, top);
    for (t_undoable_command *c : s)
        if (whole || (c->serial > lo && c->serial <= hi))
            out.push_back(c);
    return out;
}

// Keeps the order, so the first element is the stack's top; read_stack relies on that when it
// appends.
void append_stack(t_dictionary *d, const char *key, const std::vector<t_undoable_command *> &commands)
{
    std::vector<t_atom> atoms;
    for (t_undoable_command *c : commands)
        atoms.push_back(command_atom(c));
    t_atomarray *arr = atomarray_newflags(static_cast<long>(atoms.size()), atoms.data(), ATOMARRAY_FLAG_OWNED);
    dictionary_appendatomarray(d, gensym(key), reinterpret_cast<t_object *>(arr));
}

// Takes the value as an atomarray or as plain atoms; a missing key adds nothing. Elements that are
// no dictionary, or that do not yield a command, are passed over and the rest is still read.
// push_back keeps the written order, so the first element becomes the top again.
void read_stack(t_undomanager *x, t_dictionary *undo, const char *key, stack *into)
{
    long ac = 0;
    t_atom *av = nullptr;
    t_object *arr = nullptr;
    if (dictionary_getatomarray(undo, gensym(key), &arr) == ERR_NONE && arr)
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(arr), &ac, &av);
    else if (dictionary_getatoms(undo, gensym(key), &ac, &av) != ERR_NONE)
        ac = 0;
    for (long i = 0; i < ac; ++i) {
        if (atom_gettype(av + i) != ATOM_OBJECT || object_classname(atom_getobj(av + i)) != gensym("dictionary"))
            continue;
        t_undoable_command *c =
            undoable_command_new_fromdictionary(static_cast<t_dictionary *>(atom_getobj(av + i)), x->owner);
        if (!c)
            continue;
        into->push_back(c);
        // Later commits never reuse a serial that the stacks hold.
        x->lastserial = std::max(x->lastserial, c->serial);
    }
}

short log_folder_path()
{
    short path = 0;
    char file[MAX_FILENAME_CHARS] = "";
    // A failure answers 0, which jpatchercontroller_createlogfile takes as having no folder.
    if (path_frompathname(jpatchercontroller_logfolder(), &path, file) != 0)
        return 0;
    return path;
}

std::string log_path(const std::string &name)
{
    return std::string(jpatchercontroller_logfolder()) + name;
}

void notify_workspace(t_jpatchercontroller *c)
{
    if (c && c->patcher && zgetfn(c->patcher, gensym("notifyzovworkspacechange")))
        object_method(c->patcher, gensym("notifyzovworkspacechange"));
}

// A removal error is ignored and the name is cleared all the same, so the next update with unsaved
// commands starts a new file. The patcher is notified because its workspace entry names the log.
void delete_log(t_jpatchercontroller *c)
{
    std::error_code ec;
    std::filesystem::remove(log_path(*c->logname), ec);
    c->logname->clear();
    notify_workspace(c);
}

// Moving a run of commands reverses it: 4, 5 with 4 on top arrives in an empty stack as 5, 4 with
// 5 on top. The replay relies on this to run them in the right order. The source must not be
// empty.
void move_top(stack *from, stack *to)
{
    to->push_front(from->front());
    from->pop_front();
}

// Keeps lastserial above s, so that a later push cannot repeat it. With s and lastserial both 7 it
// becomes 8, and the next push takes 9.
void raise_last(t_undomanager *x, t_atom_long s)
{
    if (s >= x->lastserial)
        x->lastserial = s + 1;
}

// The log's JSON text, written straight from the commands: the same form
// as the dictionary form, without building it.
void write_list(t_jsonwriter *w, const t_invocation_list *list)
{
    // Only message and arguments are written. Target and box are pointers that mean nothing in
    // another run; on reading, undoable_command_new_fromdictionary is given the manager's owner
    // instead.
    jsonwriter_write(w, "[");
    bool first = true;
    for (t_invocation *inv : list->items) {
        // The comma goes in front of each item but the first, since JSON allows none after the
        // last.
        jsonwriter_write(w, first ? "{\"message\":" : ",{\"message\":");
        first = false;
        jsonwriter_writestring(w, inv->message ? inv->message->s_name : "");
        jsonwriter_write(w, ",\"arguments\":[");
        for (long i = 0; i < inv->count; ++i) {
            if (i)
                jsonwriter_write(w, ",");
            jsonwriter_writeatom(w, inv->atoms + i);
        }
        jsonwriter_write(w, "]}");
    }
    jsonwriter_write(w, "]");
}

void write_stack(t_jsonwriter *w, const char *key, const std::vector<t_undoable_command *> &commands)
{
    // An empty stack gets no key at all. Otherwise the leading comma is right, because write_log
    // has put savedserialnumber in front.
    if (commands.empty())
        return;
    jsonwriter_write(w, ",");
    jsonwriter_writestring(w, key);
    jsonwriter_write(w, ":[");
    bool first = true;
    for (t_undoable_command *c : commands) {
        jsonwriter_write(w, first ? "{\"name\":" : ",{\"name\":");
        first = false;
        jsonwriter_writestring(w, c->name->c_str());
        char serial[48];
        std::snprintf(serial, sizeof serial, ",\"serialnumber\":%lld,\"do_invocations\":",
                      static_cast<long long>(c->serial));
        jsonwriter_write(w, serial);
        write_list(w, c->dolist);
        jsonwriter_write(w, ",\"undo_invocations\":");
        write_list(w, c->undolist);
        jsonwriter_write(w, "}");
    }
    jsonwriter_write(w, "]");
}

// The number written is the manager's base serial, not the patcher's saved one: it is what
// undomanager_topserial answers once the undo stack is empty, and undomanager_fromdictionary
// restores it as such.
void write_log(t_jsonwriter *w, t_atom_long base, const std::vector<t_undoable_command *> &undo,
               const std::vector<t_undoable_command *> &redo)
{
    char head[64];
    std::snprintf(head, sizeof head, "{\"undo\":{\"savedserialnumber\":%lld", static_cast<long long>(base));
    jsonwriter_write(w, head);
    write_stack(w, "undostack", undo);
    write_stack(w, "redostack", redo);
    jsonwriter_write(w, "}}\n");
}

long append_dictionary(t_undomanager *x, t_dictionary *d, bool whole)
{
    if (!x || !d)
        return -1;
    const auto undo = commands_to_save(x, *x->undostack, whole);
    const auto redo = commands_to_save(x, *x->redostack, whole);
    // With nothing to write, d stays untouched and the answer is -1, so no empty "undo" entry
    // arises.
    if (undo.empty() && redo.empty())
        return -1;
    t_dictionary *u = dictionary_new();
    dictionary_appendlong(u, gensym("savedserialnumber"), x->baseserial);
    if (!undo.empty())
        append_stack(u, "undostack", undo);
    if (!redo.empty())
        append_stack(u, "redostack", redo);
    dictionary_appenddictionary(d, gensym("undo"), reinterpret_cast<t_object *>(u));
    return 0;
}

}

namespace zov_editing {

void undomanager_requestlogupdate(t_undomanager *x)
{
    // This only marks the work as due; the file is written when the qelem runs, not within the
    // edit that asked.
    if (x && x->logwriter && s_crashrecovery)
        qelem_set(static_cast<t_qelem *>(x->logwriter));
}

// The serial that stands for the current state: that of the last command still done, or the base
// serial when none is left. It falls on undo and rises on redo, and comparing it with the
// patcher's saved serial tells which commands are unsaved.
t_atom_long undomanager_topserial(t_undomanager *x)
{
    if (!x)
        return 0;
    return x->undostack->empty() ? x->baseserial : x->undostack->front()->serial;
}

t_object *owner_patcher(t_undomanager *x)
{
    t_jpatchercontroller *c = owner_of(x);
    return c ? c->patcher : nullptr;
}

}

extern "C" {

void undomanager_setcrashrecovery(long value)
{
    s_crashrecovery = value ? 1 : 0;
}

long undomanager_getcrashrecovery(void)
{
    return s_crashrecovery;
}

// undomanager_new calls this each time, so no separate setup is needed; the class pointer stops a
// second registration.
void undomanager_initclass(void)
{
    invocation_initclass();
    undoable_command_initclass();
    if (s_manager_class)
        return;
    t_class *c = class_new("undomanager", nullptr, fn_cast<method>(manager_free_method), sizeof(t_undomanager),
                           nullptr, 0);
    class_register(_sym_nobox, c);
    s_manager_class = c;
}

t_undomanager *undomanager_new(t_object *owner)
{
    undomanager_initclass();
    auto *x = static_cast<t_undomanager *>(object_alloc(s_manager_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->undostack = new stack;
    x->redostack = new stack;
    // A push raises lastserial before using it, so the first command gets 1 and 0 stands for the
    // state before any command.
    x->lastserial = x->baseserial = 0;
    x->current = nullptr;
    x->undoing = x->redoing = x->replaying = 0;
    x->logwriter = qelem_new(x, fn_cast<method>(logwriter_task));
    return x;
}

void undomanager_free(t_undomanager *x)
{
    if (x)
        object_free(x);
}

long undomanager_undoing(t_undomanager *x)
{
    return x ? x->undoing : 0;
}

long undomanager_redoing(t_undomanager *x)
{
    return x ? x->redoing : 0;
}

void undomanager_pushundoablecommand(t_undomanager *x, t_undoable_command *command)
{
    if (!x || !command)
        return;
    // From here on the stack owns the command and frees it.
    command->serial = ++x->lastserial;
    x->undostack->push_front(command);
    // The undone commands were recorded against a state that the new edit has replaced, so they
    // can no longer be redone.
    free_stack(x->redostack);
    zov_editing::undomanager_requestlogupdate(x);
}

long undomanager_undo(t_undomanager *x)
{
    if (!x || x->undostack->empty())
        return -1;
    // While its invocations run, the command is on neither stack and is reached through current. A
    // push made meanwhile empties the redo stack and so cannot free it.
    t_undoable_command *c = x->undostack->front();
    x->undostack->pop_front();
    // Raised for the whole run, so that code reached by the invocations can ask
    // undomanager_undoing and tell this from an ordinary edit.
    ++x->undoing;
    x->current = c;
    zov_editing::list_invoke(c->undolist);
    x->current = nullptr;
    --x->undoing;
    x->redostack->push_front(c);
    zov_editing::undomanager_requestlogupdate(x);
    return 0;
}

// The mirror of undo: it runs the do list and puts the command back under its old serial. Undoing
// 5 and redoing it therefore brings the top serial back to 5, which still matches a save made
// there.
long undomanager_redo(t_undomanager *x)
{
    if (!x || x->redostack->empty())
        return -1;
    t_undoable_command *c = x->redostack->front();
    x->redostack->pop_front();
    ++x->redoing;
    x->current = c;
    zov_editing::list_invoke(c->dolist);
    x->current = nullptr;
    --x->redoing;
    x->undostack->push_front(c);
    zov_editing::undomanager_requestlogupdate(x);
    return 0;
}

long undomanager_appendtodictionary(t_undomanager *x, t_dictionary *d, long whole)
{
    return append_dictionary(x, d, whole != 0);
}

long undomanager_fromdictionary(t_undomanager *x, t_dictionary *d)
{
    t_object *undo = nullptr;
    // Tested before the stacks are emptied, so a dictionary without an "undo" entry leaves the
    // manager as it was.
    if (!x || !d || dictionary_getdictionary(d, gensym("undo"), &undo) != ERR_NONE || !undo)
        return -1;
    auto *u = reinterpret_cast<t_dictionary *>(undo);
    t_atom_long saved = 0;
    dictionary_getlong(u, gensym("savedserialnumber"), &saved);
    // Both start at the stored base, and read_stack then raises lastserial to the highest serial
    // it loads. Base 3 with commands 4 and 5 ends with lastserial 5, and the next push gets 6.
    x->baseserial = x->lastserial = saved;
    free_stack(x->undostack);
    free_stack(x->redostack);
    read_stack(x, u, "undostack", x->undostack);
    read_stack(x, u, "redostack", x->redostack);
    return 0;
}

void undomanager_doupdatelogfile(t_undomanager *x)
{
    t_jpatchercontroller *c = owner_of(x);
    if (!c || !s_crashrecovery)
        return;
    const auto undo = commands_to_save(x, *x->undostack, false);
    const auto redo = commands_to_save(x, *x->redostack, false);
    // The current state is the saved one, and a log left behind would bring back commands that no
    // longer apply.
    if (undo.empty() && redo.empty()) {
        if (!c->logname->empty())
            delete_log(c);
        return;
    }
    // The file is created at the first need. If that fails the name stays empty and this update is
    // dropped; a later request tries again.
    if (c->logname->empty())
        jpatchercontroller_createlogfile(&c->ob);
    if (c->logname->empty())
        return;
    t_jsonwriter *writer = jsonwriter_new();
    if (!writer)
        return;
    write_log(writer, x->baseserial, undo, redo);
    t_handle json = nullptr;
    if (jsonwriter_getoutput(writer, &json) == ERR_NONE && json) {
        const char *text = *json;
        // Beside the old log, then renamed over it: a crash meanwhile
        // leaves the old log whole.
        path_writefile_replacing(log_folder_path(), c->logname->c_str(), text, std::strlen(text));
    }
    object_free(writer);
}

void undomanager_loadfromlogfile(t_undomanager *x)
{
    t_jpatchercontroller *c = owner_of(x);
    if (!c || !s_crashrecovery)
        return;
    x->replaying = 1;
    t_dictionary *d = nullptr;
    // Loads only into empty stacks, because undomanager_fromdictionary frees what they hold. The
    // order of the tests matters: the file is read only if there is a name, and d is used only
    // once it is set.
    if (!c->logname->empty() && x->undostack->empty() && x->redostack->empty()
        && dictionary_read(c->logname->c_str(), log_folder_path(), &d) == ERR_NONE && d
        && undomanager_fromdictionary(x, d) == 0) {
        const t_atom_long saved = saved_serial(x);
        long moved = 0;
        t_atom_long oldest = 0;
        // The document is in its saved state, so commands undone past the save must be undone
        // again. With saved 5 and a redo stack of 4, 5, both move over and 5 comes to lie on top;
        // the two undos below then take back 5 and 4. oldest ends as 4, which makes the base
        // serial 3.
        while (!x->redostack->empty()) {
            const t_atom_long s = x->redostack->front()->serial;
            raise_last(x, s);
            if (s > saved)
                break;
            oldest = moved == 0 ? s : std::min(oldest, s);
            move_top(x->redostack, x->undostack);
            ++moved;
        }
        // Noted now, because the loop below counts moved down to 0.
        const bool undone_past_save = moved > 0;
        for (; moved > 0; --moved)
            undomanager_undo(x);
        // Commands made after the save must be run on the document. With saved 3 and an undo stack
        // of 5, 4, both move to the redo stack, where 4 comes to lie on top; the two redos below
        // run 4, then 5, and put them back on the undo stack.
        while (!x->undostack->empty()) {
            const t_atom_long s = x->undostack->front()->serial;
            raise_last(x, s);
            if (s <= saved)
                break;
            move_top(x->undostack, x->redostack);
            ++moved;
        }
        for (; moved > 0; --moved)
            undomanager_redo(x);
        // Undone past the save, the restored state lies below it; else the
        // empty undo stack stands for the saved state.
        if (undone_past_save)
            x->baseserial = oldest - 1;
        else if (x->baseserial == 0 && saved > 0)
            x->baseserial = saved;
    }
    // d can be set even when the rest of the test above failed, so it is freed outside that block.
    if (d)
        object_free(d);
    x->replaying = 0;
}

const char *jpatchercontroller_logfolder(void)
{
    // Static because its characters are returned. Each call assigns it anew, so callers copy the
    // text or finish with it before calling again.
    static std::string folder;
    std::string f;
    if (const char *o = std::getenv("ZOV_RECOVERY_FOLDER"); o && *o)
        f = o;
    else if (const char *s = std::getenv("XDG_STATE_HOME"); s && s[0] == '/')
        f = std::string(s) + "/Zov/Recovery";
    else
        f = std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.local/state/Zov/Recovery";
    // Callers append a bare file name, so the folder must end in a slash: "/tmp/rec" and
    // "/tmp/rec//" both become "/tmp/rec/".
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    std::error_code ec;
    // An error is not reported here; a folder that could not be made shows when a log is to be
    // created in it.
    std::filesystem::create_directories(f, ec);
    folder = f + "/";
    return folder.c_str();
}

void jpatchercontroller_createlogfile(t_object *controller)
{
    t_jpatchercontroller *c = zov_editing::controller_cast(controller);
    if (!c || !c->logname->empty())
        return;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "stack-%d-%.2d-%.2d_%.2d-%.2d-%.2d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    const char *folder = jpatchercontroller_logfolder();
    std::string name = std::string(stamp) + ".log";
    // Logs begun within the same second share a stamp. If the plain name exists, the stamp with
    // [1] is tried, then [2], and so on.
    for (int n = 1; std::filesystem::exists(std::string(folder) + name); ++n)
        name = std::string(stamp) + "[" + std::to_string(n) + "].log";
    short path = log_folder_path();
    t_filehandle fh = nullptr;
    // Creating the empty file claims the name before the first write. logname is set only once
    // this has worked, so a failure leaves the controller without a log.
    if (!path || path_createsysfile(name.c_str(), path, kFileTypeJSON, &fh) != 0)
        return;
    sysfile_close(fh);
    *c->logname = name;
    notify_workspace(c);
}

t_symbol *jpatchercontroller_getlogfilename(t_object *controller)
{
    t_jpatchercontroller *c = zov_editing::controller_cast(controller);
    return gensym(c ? c->logname->c_str() : "");
}

long jpatchercontroller_setlogfilename(t_object *controller, t_symbol *name)
{
    t_jpatchercontroller *c = zov_editing::controller_cast(controller);
    if (!c || !name)
        return -1;
    const std::string n = name->s_name;
    // The name is joined to the recovery folder, so a slash or a dot name would lead out of it.
    // Together with the test for an existing regular file below, a refused name leaves the
    // controller's present one in place.
    if (n.empty() || n.size() > 511 || n.find('/') != std::string::npos || n == "." || n == "..")
        return -1;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(log_path(n), ec))
        return -1;
    *c->logname = n;
    return 0;
}

void jpatcher_notifyloadfinished_fun(t_object *patcher)
{
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    // Equal serials mean that the replay left the patcher in its saved state, so there is nothing
    // to announce. Outside a restore the message is not shown either.
    if (!controller || jpatchercontroller_topserialnumber(controller) == jpatcher_getsavedserialnumber(patcher)
        || !zov_editing::editing_services_get().restoring())
        return;
    t_object *view = jpatcher_get_firstview(patcher);
    // A patcher with no view, or with a hidden one, is sent "vis" before the message about it goes
    // out.
    if (!view || !object_attr_getlong(view, gensym("visible")))
        object_method(patcher, gensym("vis"));
    jpatcher_error_obtrusive(patcher, nullptr, "Unsaved changes were restored! Revert or undo to rollback.",
                             nullptr, nullptr, gensym("unsaved_noshow"));
}

}
