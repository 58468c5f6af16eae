// Replies from the manager arrive on the manager connection's thread and
// requests from the child on its control connection's thread: the
// interface lock guards the current child, the retired lock the table.
#include "node_child_process_interface.h"

#include "child/node_child_process.h"
#include "manager/node_process_manager.h"
#include "protocol/zovnode_api.h"
#include "protocol/zovnode_protocol_connection.h"

#include "protocol/zovnode_method.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dataobj.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

// Links the owner object to the process manager and to one current child. A start request makes a
// new child current, the manager's reply gives it an id, a pid and a control path, and once its
// connection is up the flush element sends what was queued. A replaced child that has an id waits
// in retired until the manager reports it terminated.
struct node_child_process_interface {
    t_object *owner;
    t_symbol *script;
    node_state_handler state;
    node_data_handler data;
    node_output_handler output;
    node_error_handler error;
    void *userdata;
    zovnode_api *api;
    zovnode_protocol_connection *manager;
    node_child_process *current;
    // Recursive because node_child_process_interface_reconnect calls set_child while holding it.
    // When locks are nested this one is taken first, then queue_lock or retired_lock; keep that
    // order to avoid a deadlock.
    std::recursive_mutex lock;
    // Set at the start of the teardown; bubble and the child callbacks then stop calling the
    // owner's handlers.
    std::atomic<bool> freeing{false};
    std::mutex queue_lock;
    // One inner vector per inlet message, in order of arrival.
    std::vector<std::vector<t_atom>> queue;
    t_qelem *flush;
    std::mutex retired_lock;
    // Keyed by manager id; the entries are owned here.
    std::unordered_map<t_symbol *, node_child_process *> retired;
};

namespace {

using iface = node_child_process_interface;


// The text is allocated by atom_gettext, so it is copied and freed here; a null result becomes an
// empty string.
std::string text_of(long argc, t_atom *argv)
{
    char *text = nullptr;
    long size = 0;
    atom_gettext(argc, argv, &size, &text, 0);
    std::string s = text ? text : "";
    sysmem_freeptr(text);
    return s;
}

// Passes a manager message to the owner. A status of -1 or the type "error" goes to the error
// handler, which gets the nested "error" dictionary and not the whole payload; the rest goes to
// the data handler. An "error" message with status 0 therefore still counts as an error.
void bubble(iface *x, t_symbol *type, t_symbol *uid, t_atom_long status, t_dictionary *payload)
{
    if (x->freeing)
        return;
    if (status != -1 && type != gensym("error")) {
        if (x->data)
            x->data(x, type, uid, status, payload, x->userdata);
        return;
    }
    if (!x->error)
        return;
    t_object *err = nullptr;
    // Without the nested dictionary there is nothing to hand over, so the message ends in a
    // warning.
    if (dictionary_getdictionary(payload, gensym("error"), &err) != 0 || !err) {
        object_warn(x->owner, "Received badly formatted response from node process manager (%s: missing error)",
                    type->s_name);
        return;
    }
    x->error(x, type, uid, reinterpret_cast<t_dictionary *>(err), x->userdata);
}

void missing_id(iface *x, t_symbol *type)
{
    object_warn(x->owner, "Received badly formatted response from node process manager (%s: missing id)",
                type->s_name);
}

t_symbol *id_of(t_dictionary *payload)
{
    t_symbol *id = nullptr;
    return dictionary_getsym(payload, gensym("id"), &id) == 0 ? id : nullptr;
}

// Gives 0 for a missing pid, the same value that means "no process" in the child.
long pid_of(t_dictionary *payload)
{
    t_atom_long pid = 0;
    return dictionary_getlong(payload, gensym("pid"), &pid) == 0 ? static_cast<long>(pid) : 0;
}

// A successful reply's id and pid; false on failure, or with the warning
// when either is missing.
bool id_and_pid(iface *x, t_symbol *type, t_atom_long status, t_dictionary *payload, t_symbol *&id, long &pid)
{
    // A failed reply is not expected to carry an id, so there is no warning; bubble passes the
    // failure on.
    if (status == -1)
        return false;
    id = id_of(payload);
    pid = pid_of(payload);
    if (id && pid)
        return true;
    missing_id(x, type);
    return false;
}

void send_stop(iface *x, t_symbol *id)
{
    t_dictionary *p = dictionary_new();
    dictionary_appendsym(p, gensym("id"), id);
    zovnode_send_control_message(x->manager, gensym("stop"), p);
}

// Makes child current, or leaves none when it is null. The old child is not freed if it has an id,
// since the manager will still name it in "terminated"; passing the child that is already current
// changes nothing.
void set_child(iface *x, node_child_process *child)
{
    std::lock_guard<std::recursive_mutex> hold(x->lock);
    node_child_process *old = x->current;
    if (old && old != child) {
        t_symbol *id = node_child_process_get_id(old);
        if (id) {
            // Read while the old child is untouched; a child that is not ready is retired without
            // a stop request.
            const bool ready = node_child_process_isready(old);
            {
                std::lock_guard<std::mutex> r(x->retired_lock);
                x->retired[id] = old;
            }
            if (ready)
                send_stop(x, id);
        } else {
            node_child_process_free(old); // never started: nothing will name it again
        }
    }
    x->current = child;
}

// The manager's answer to a start request. On success it completes the child that
// node_child_process_interface_start made current; on failure it frees that child. Either way the
// owner hears of it through bubble.
void on_start(zovnode_protocol_connection *, t_symbol *type, t_symbol *uid, t_atom_long status,
              t_dictionary *payload, void *data)
{
    auto *x = static_cast<iface *>(data);
    if (status == -1) {
        std::lock_guard<std::recursive_mutex> hold(x->lock);
        node_child_process_free(x->current);
        x->current = nullptr;
    } else {
        t_symbol *id = id_of(payload);
        const long pid = pid_of(payload);
        t_object *description = nullptr;
        // With a part missing the child stays current but without an id, so it does not count as
        // running, and the next set_child frees it.
        if (!id || !pid || dictionary_getdictionary(payload, gensym("socketDescription"), &description) != 0 ||
            !description) {
            missing_id(x, type);
        } else {
            const char *control = nullptr;
            if (dictionary_getstring(reinterpret_cast<t_dictionary *>(description), gensym("control"), &control) !=
                    0 ||
                !control) {
                object_error(x->owner, "Badly formatted child process description: missing control socket");
            } else {
                // A Windows pipe name loses its nine-character prefix: \\.\pipe\abc becomes abc.
                if (std::strstr(control, "\\\\.\\pipe\\"))
                    control += std::strlen(control) >= 9 ? 9 : 0;
                std::lock_guard<std::recursive_mutex> hold(x->lock);
                // The child may have gone while the reply was on its way.
                if (x->current) {
                    // The id and pid go in first, because node_child_process_connect refuses to
                    // work without them.
                    node_child_process_set_id(x->current, id);
                    node_child_process_set_system_pid(x->current, pid);
                    node_child_process_connect(x->current, gensym(control));
                }
            }
        }
    }
    // Called after the lock is released, so the owner's handler does not run under it, and after
    // the child is updated, so the handler sees the new state.
    bubble(x, type, uid, status, payload);
}

// A missing id brings a warning here, but the message is forwarded all the same.
void on_checked(zovnode_protocol_connection *, t_symbol *type, t_symbol *uid, t_atom_long status,
                t_dictionary *payload, void *data)
{
    auto *x = static_cast<iface *>(data);
    if (status != -1 && !id_of(payload))
        missing_id(x, type);
    bubble(x, type, uid, status, payload);
}

void on_forward(zovnode_protocol_connection *, t_symbol *type, t_symbol *uid, t_atom_long status,
                t_dictionary *payload, void *data)
{
    bubble(static_cast<iface *>(data), type, uid, status, payload);
}

// The manager has started the script again under the same id but a new pid. The child kept its
// control path when on_terminated disconnected it, so it can be reached again there.
void on_restarted(zovnode_protocol_connection *, t_symbol *type, t_symbol *uid, t_atom_long status,
                  t_dictionary *payload, void *data)
{
    auto *x = static_cast<iface *>(data);
    t_symbol *id = nullptr;
    long pid = 0;
    if (id_and_pid(x, type, status, payload, id, pid)) {
        std::lock_guard<std::recursive_mutex> hold(x->lock);
        // A reply about another id, such as a retired child's, must not touch the current one.
        if (x->current && node_child_process_get_id(x->current) == id) {
            node_child_process_set_system_pid(x->current, pid);
            node_child_process_reconnect(x->current);
        }
    }
    bubble(x, type, uid, status, payload);
}

// Unlike on_restarted, takes over the id when it differs and opens no connection.
void on_debug_break(zovnode_protocol_connection *, t_symbol *type, t_symbol *uid, t_atom_long status,
                    t_dictionary *payload, void *data)
{
    auto *x = static_cast<iface *>(data);
    t_symbol *id = nullptr;
    long pid = 0;
    if (id_and_pid(x, type, status, payload, id, pid)) {
        std::lock_guard<std::recursive_mutex> hold(x->lock);
        if (x->current) {
            // Setting an id on a child that already has one is reported as a bug, so an unchanged
            // id is not set again.
            if (node_child_process_get_id(x->current) != id)
                node_child_process_set_id(x->current, id);
            node_child_process_set_system_pid(x->current, pid);
        }
    }
    bubble(x, type, uid, status, payload);
}

// For the current child, "willRestart" decides between keeping it for a coming "restarted" and
// freeing it. For another id, the retired child is looked up and freed.
void on_terminated(zovnode_protocol_connection *, t_symbol *type, t_symbol *uid, t_atom_long status,
                   t_dictionary *payload, void *data)
{
    auto *x = static_cast<iface *>(data);
    t_symbol *id = id_of(payload);
    t_atom_long restart = 0;
    if (!id || dictionary_getlong(payload, gensym("willRestart"), &restart) != 0) {
        missing_id(x, type);
    } else {
        std::lock_guard<std::recursive_mutex> hold(x->lock);
        if (x->current && node_child_process_get_id(x->current) == id) {
            // Drops the control connection but keeps the id and control path that on_restarted
            // needs. Until then the child does not count as running, and inlet messages are
            // refused rather than queued.
            node_child_process_disconnect(x->current);
            if (restart) {
                object_warn(x->owner, "Node child process quit, will restart");
            } else {
                node_child_process_free(x->current);
                x->current = nullptr;
            }
        } else {
            // Taken out of the table under the table's lock and freed after that lock is released.
            // Stays null for an unknown id, which node_child_process_free accepts.
            node_child_process *gone = nullptr;
            {
                std::lock_guard<std::mutex> r(x->retired_lock);
                auto it = x->retired.find(id);
                if (it != x->retired.end()) {
                    gone = it->second;
                    x->retired.erase(it);
                }
            }
            node_child_process_free(gone);
        }
    }
    bubble(x, type, uid, status, payload);
}

void on_manager_data(zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid, t_atom_long status,
                     t_dictionary *payload, void *data)
{
    zovnode_api_handle(static_cast<iface *>(data)->api, c, type, uid, status, payload);
}

// Runs on the manager connection's thread. On a lost connection the order is error handler, then
// dropping the child, then state handler, so the state handler finds no current child. During
// teardown the first two are skipped.
void on_manager_status(zovnode_protocol_connection *, t_symbol *state, void *data)
{
    auto *x = static_cast<iface *>(data);
    if (state == gensym("connected")) {
        if (x->state)
            x->state(x, state, x->userdata);
        return;
    }
    if (state != gensym("disconnected"))
        return;
    if (!x->freeing) {
        if (x->error) {
            t_dictionary *err = dictionary_new();
            dictionary_appendlong(err, gensym("code"), 3);
            dictionary_appendstring(err, gensym("message"),
                                    "Process Manager disconnected. Please restart any running node scripts");
            // No request belongs to this error, so it gets a fresh unique id. The dictionary is
            // freed right after the call; a handler that needs it longer must copy it.
            x->error(x, gensym("manager"), symbol_unique(), err, x->userdata);
            object_free(err);
        }
        set_child(x, nullptr);
    }
    if (x->state)
        x->state(x, state, x->userdata);
}

// The child's callbacks go on to the owner's handlers.
void child_data(node_child_process *, t_symbol *type, t_symbol *uid, t_atom_long status, t_dictionary *payload,
                void *data)
{
    auto *x = static_cast<iface *>(data);
    if (!x->freeing && x->data)
        x->data(x, type, uid, status, payload, x->userdata);
}

void child_output(node_child_process *, t_symbol *stream, const char *text, long length, void *data)
{
    auto *x = static_cast<iface *>(data);
    if (!x->freeing && x->output)
        x->output(x, stream, text, length, x->userdata);
}

// Called on the control connection's thread, so it sets the queue element instead of sending;
// flush_queue then runs on the main thread. "close" is ignored, as the manager reports the end of
// a process itself.
void child_state(node_child_process *, t_symbol *state, void *data)
{
    auto *x = static_cast<iface *>(data);
    if (!x->freeing && state == gensym("connect"))
        qelem_set(x->flush);
}

// A copy of the named dictionary; null (and the warning) when unknown.
t_dictionary *named_copy(iface *x, const t_atom *name)
{
    // A name that is not a symbol is treated like an unknown one, with an empty name in the
    // warning.
    t_symbol *s = atom_gettype(name) == ATOM_SYMBOL ? atom_getsym(name) : nullptr;
    t_dictionary *d = s ? dictobj_findregistered_clone(s) : nullptr;
    if (!d)
        object_warn(x->owner, "nodejsscript: No dictionary for name %s", s ? s->s_name : "");
    return d;
}

// An object atom can hold an object of another class or null; both are refused before the cast to
// t_dictionary.
bool is_dictionary(const t_atom *a)
{
    return atom_gettype(a) == ATOM_OBJECT && atom_getobj(a) &&
           object_classname(atom_getobj(a)) == gensym("dictionary");
}

// Packs one inlet message under "value", in one of three shapes. "dictionary d" sends a copy of
// the dictionary d, a single atom is sent as itself, and everything else, an empty message
// included, becomes an array: "foo 1 2" gives foo, 1, 2.
void send_message(iface *x, node_child_process *child, long argc, t_atom *argv)
{
    t_dictionary *p = dictionary_new();
    const t_symbol *s_dictionary = gensym("dictionary");
    // Tested before the list branch, which would wrap the same two atoms into an array of one
    // dictionary.
    if (argc == 2 && atom_gettype(argv) == ATOM_SYMBOL && atom_getsym(argv) == s_dictionary) {
        if (t_dictionary *d = named_copy(x, argv + 1))
            dictionary_appenddictionary(p, gensym("value"), reinterpret_cast<t_object *>(d));
    } else if (argc == 1) {
        const long type = atom_gettype(argv);
        if (type == ATOM_LONG || type == ATOM_FLOAT || type == ATOM_SYMBOL)
            dictionary_appendatom(p, gensym("value"), argv);
        else if (is_dictionary(argv))
            dictionary_appenddictionary(
                p, gensym("value"),
                reinterpret_cast<t_object *>(dictionary_clone(static_cast<t_dictionary *>(atom_getobj(argv)))));
        else
            object_warn(x->owner, "nodejsscript: Attempting to send incompatible atom type %ld via nodejsscript inlet",
                        type);
    } else {
        std::vector<t_atom> items;
        for (long i = 0; i < argc; ++i) {
            const long type = atom_gettype(argv + i);
            t_atom a;
            // Inside a list the word takes the next symbol as its name: "1 dictionary d 2" gives
            // 1, a copy of d, 2. As the last atom, or before a number, it stays a plain symbol;
            // the i + 1 test also keeps the read inside argv.
            if (type == ATOM_SYMBOL && atom_getsym(argv + i) == s_dictionary && i + 1 < argc &&
                atom_gettype(argv + i + 1) == ATOM_SYMBOL) {
                // The increment steps over the name, so an unknown dictionary drops both atoms and
                // the rest of the list goes on.
                t_dictionary *d = named_copy(x, argv + ++i);
                if (!d)
                    continue;
                atom_setobj(&a, d);
            } else if (type == ATOM_LONG || type == ATOM_FLOAT || type == ATOM_SYMBOL) {
                a = argv[i];
            } else if (is_dictionary(argv + i)) {
                // Cloned because the array below owns its dictionaries, while this one belongs to
                // the sender.
                atom_setobj(&a, dictionary_clone(static_cast<t_dictionary *>(atom_getobj(argv + i))));
            } else {
                object_warn(x->owner,
                            "nodejsscript: Attempting to send incompatible atom type %ld via nodejsscript inlet", type);
                continue;
            }
            items.push_back(a);
        }
        // The array owns the dictionaries it was given.
        t_atomarray *aa = atomarray_new(static_cast<long>(items.size()), items.data());
        atomarray_flags(aa, ATOMARRAY_FLAG_OWNED);
        dictionary_appendatomarray(p, gensym("value"), reinterpret_cast<t_object *>(aa));
    }
    // Hands p over, so it is not freed here. After a warning in the first two branches the message
    // goes out without a "value".
    node_child_process_send(child, gensym("inlet"), p);
}

// Under the interface lock, which every send holds: what was queued goes
// out before anything sent after it.
void send_queued(iface *x)
{
    // Swapped out in one step, so queue_lock is not held while sending.
    std::vector<std::vector<t_atom>> pending;
    {
        std::lock_guard<std::mutex> hold(x->queue_lock);
        pending.swap(x->queue);
    }
    for (auto &m : pending) {
        if (x->current)
            send_message(x, x->current, static_cast<long>(m.size()), m.data());
    }
}

// Called through the flush element after a child connects. The child may be gone or disconnected
// again by then; the messages then stay queued for a later flush or inlet call. A null current
// child counts as not ready.
void flush_queue(iface *x)
{
    std::lock_guard<std::recursive_mutex> hold(x->lock);
    if (node_child_process_isready(x->current))
        send_queued(x);
}

// Requests need a running manager and our connection to it.
bool balk_for_no_process_manager(iface *x)
{
    t_object *m = node_process_manager_singleton();
    if (!m || !node_process_manager_isrunning(m)) {
        object_error(x->owner, "nodejs.script: node process manager not running");
        return true;
    }
    if (!zovnode_protocol_connection_isconnected(x->manager)) {
        object_error(x->owner, "nodejs.script: no connection to node process manager");
        return true;
    }
    return false;
}

// A count of zero or less gives an empty array, so the start request carries "args" and "options"
// in either case.
t_atomarray *array_of(long argc, t_atom *argv)
{
    return atomarray_new(argc > 0 ? argc : 0, argc > 0 ? argv : nullptr);
}

// Asks the manager for its socket path on each call, so a reconnect reaches the manager that
// exists now.
void open_manager(iface *x)
{
    t_object *m = node_process_manager_singleton();
    t_symbol *path = m ? node_process_manager_socketpath(m) : gensym("");
    x->manager = zovnode_protocol_connection_new(path, true, on_manager_status, on_manager_data, x);
    if (x->manager)
        zovnode_protocol_connection_connect(x->manager);
}

} // namespace

node_child_process_interface *node_child_process_interface_new(t_object *owner, t_symbol *script,
                                                               node_state_handler state, node_data_handler data,
                                                               node_output_handler output, node_error_handler error,
                                                               void *userdata)
{
    // The parentheses zero the plain pointers, so there is no current child until a start request.
    auto *x = new (std::nothrow) iface();
    if (!x)
        return nullptr;
    x->owner = owner;
    x->script = script;
    x->state = state;
    x->data = data;
    x->output = output;
    x->error = error;
    x->userdata = userdata;
    x->api = zovnode_api_new();
    for (const char *t : {"error", "npm", "processStatus", "restarting", "status"})
        zovnode_api_add_handler(x->api, gensym(t), on_forward, x);
    for (const char *t : {"stop", "loadstart", "loadend"})
        zovnode_api_add_handler(x->api, gensym(t), on_checked, x);
    zovnode_api_add_handler(x->api, gensym("start"), on_start, x);
    zovnode_api_add_handler(x->api, gensym("terminated"), on_terminated, x);
    zovnode_api_add_handler(x->api, gensym("restarted"), on_restarted, x);
    zovnode_api_add_handler(x->api, gensym("debug_break"), on_debug_break, x);
    // Belongs to this object and serves one child after another; it is made before a child can set
    // it.
    x->flush = qelem_new(x, zovnode_method(flush_queue));
    // Comes last, because messages can arrive on the connection's thread from here on and need the
    // handlers set above.
    open_manager(x);
    return x;
}

// Tears down in the order of use: the manager connection first, since its handlers touch the
// children, then the children, then the flush element that their callbacks set, and the api at the
// end.
void node_child_process_interface_free(node_child_process_interface *x)
{
    if (!x)
        return;
    x->freeing = true;
    // Done before the lock is taken, so a manager callback waiting for that lock can finish.
    zovnode_protocol_connection_free(x->manager);
    x->manager = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(x->lock);
        node_child_process_free(x->current);
        x->current = nullptr;
    }
    {
        std::lock_guard<std::mutex> hold(x->retired_lock);
        for (auto &r : x->retired)
            node_child_process_free(r.second);
        x->retired.clear();
    }
    qelem_free(x->flush);
    zovnode_api_free(x->api);
    delete x;
}

// Sends, queues or refuses a message. It is refused with -1 when there is no running child, queued
// when the child is running but its connection is not up, and sent when it is ready; the last two
// return 0.
long node_child_process_interface_inlet(node_child_process_interface *x, long argc, t_atom *argv)
{
    if (!x)
        return -1;
    // Held up to the queueing below. If the connection comes up just after the ready test,
    // flush_queue has to wait for this lock and then finds the message in the queue.
    std::lock_guard<std::recursive_mutex> hold(x->lock);
    if (!node_child_process_isrunning(x->current)) {
        object_warn(x->owner, "Node script not ready can't handle message %s", text_of(argc, argv).c_str());
        return -1;
    }
    if (node_child_process_isready(x->current)) {
        // Older messages go first; otherwise this one would overtake them while the flush is still
        // due.
        send_queued(x);
        send_message(x, x->current, argc, argv);
        return 0;
    }
    std::lock_guard<std::mutex> q(x->queue_lock);
    // Copies the atoms, since argv belongs to the caller and the message is sent later.
    x->queue.emplace_back(argv, argv + argc);
    return 0;
}

// Returns the result of sending the request, not of the start itself, which reaches the owner
// later through on_start.
long node_child_process_interface_start(node_child_process_interface *x, long restart, long watch,
                                        t_symbol *executable, t_symbol *npm, long argc, t_atom *argv,
                                        long optc, t_atom *optv)
{
    if (balk_for_no_process_manager(x))
        return -1;
    // Made before the request, because its listeners' paths are part of it.
    node_child_process *child = node_child_process_new(x->owner, child_data, child_output, child_state, x);
    if (!child)
        return -1;
    t_dictionary *p = dictionary_new();
    dictionary_appendsym(p, gensym("path"), x->script);
    dictionary_appendlong(p, gensym("watch"), watch ? 1 : 0);
    dictionary_appendlong(p, gensym("restart"), restart ? 1 : 0);
    dictionary_appendatomarray(p, gensym("args"), reinterpret_cast<t_object *>(array_of(argc, argv)));
    dictionary_appendatomarray(p, gensym("options"), reinterpret_cast<t_object *>(array_of(optc, optv)));
    // An unset or empty name is left out of the request; npmPath below is handled alike.
    if (executable && executable->s_name[0])
        dictionary_appendsym(p, gensym("executable"), executable);
    if (npm && npm->s_name[0])
        dictionary_appendsym(p, gensym("npmPath"), npm);
    t_dictionary *outputs = dictionary_new();
    t_symbol *out = node_child_process_stdio_url_get(child, gensym("stdio"));
    t_symbol *err = node_child_process_stdio_url_get(child, gensym("stderr"));
    dictionary_appendsym(outputs, gensym("stdio"), out ? out : gensym(""));
    dictionary_appendsym(outputs, gensym("stderr"), err ? err : gensym(""));
    dictionary_appenddictionary(p, gensym("socketDescription"), reinterpret_cast<t_object *>(outputs));
    // Must come before the request is sent: the reply arrives on another thread, possibly at once,
    // and on_start fills in whichever child is current. This also retires the previous child.
    set_child(x, child);
    return zovnode_send_control_message(x->manager, gensym("start"), p);
}

// Asks the manager to stop the script and returns. The child stays current until "terminated"
// arrives.
long node_child_process_interface_stop(node_child_process_interface *x)
{
    if (balk_for_no_process_manager(x))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(x->lock);
    // Null both without a child and while a start is still unanswered, since the id comes with the
    // reply.
    t_symbol *id = node_child_process_get_id(x->current);
    if (!id) {
        object_warn(x->owner, "Node script not running, can't handle 'script stop'");
        return -1;
    }
    send_stop(x, id);
    return 0;
}

long node_child_process_interface_status(node_child_process_interface *x)
{
    if (balk_for_no_process_manager(x))
        return -1;
    return zovnode_send_control_message(x->manager, gensym("status"), nullptr);
}

// Needs a ready child, whose id goes into the request; node_child_process_interface_status asks
// about no child in particular.
long node_child_process_interface_process_status(node_child_process_interface *x)
{
    std::lock_guard<std::recursive_mutex> hold(x->lock);
    if (!node_child_process_isready(x->current)) {
        object_warn(x->owner, "process status: no ready process");
        return -1;
    }
    t_dictionary *p = dictionary_new();
    dictionary_appendsym(p, gensym("id"), node_child_process_get_id(x->current));
    return zovnode_send_control_message(x->manager, gensym("processStatus"), p);
}

long node_child_process_interface_npm(node_child_process_interface *x, t_symbol *executable, t_symbol *npm,
                                      long argc, t_atom *argv)
{
    if (balk_for_no_process_manager(x))
        return -1;
    std::error_code ec;
    const std::filesystem::path script(x->script ? x->script->s_name : "");
    // npm runs for the script's folder: a/b/main.js gives a/b, and a folder is taken as it is.
    // With ec the test does not throw, and a path that does not exist counts as a file, so its
    // parent is used.
    const std::filesystem::path folder = std::filesystem::is_directory(script, ec) ? script : script.parent_path();
    t_dictionary *p = dictionary_new();
    dictionary_appendsym(p, gensym("path"), gensym(folder.string().c_str()));
    if (executable && executable->s_name[0])
        dictionary_appendsym(p, gensym("executable"), executable);
    if (npm && npm->s_name[0])
        dictionary_appendsym(p, gensym("npmPath"), npm);
    if (argc > 0)
        dictionary_appendatomarray(p, gensym("args"), reinterpret_cast<t_object *>(array_of(argc, argv)));
    return zovnode_send_control_message(x->manager, gensym("npm"), p);
}

// Hands over ownership: the interface frees the child later, at once or after its retirement.
void node_child_process_interface_set_child_process(node_child_process_interface *x, node_child_process *child)
{
    set_child(x, child);
}

long node_child_process_interface_stdin(node_child_process_interface *x, long argc, t_atom *argv)
{
    if (balk_for_no_process_manager(x))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(x->lock);
    if (!node_child_process_isready(x->current)) {
        object_warn(x->owner, "Node script not ready can't handle stdin");
        return -1;
    }
    // The line end completes the line for the script: the atoms 1 2 are sent as "1 2" and a
    // newline.
    const std::string text = text_of(argc, argv) + "\n";
    return node_child_process_stdin(x->current, text.data(), static_cast<long>(text.size()));
}

// Drops the child and the manager connection, then opens a new one. No script is started again
// here.
void node_child_process_interface_reconnect(node_child_process_interface *x)
{
    {
        std::lock_guard<std::recursive_mutex> hold(x->lock);
        // Killed before set_child, which may free the child. The kill zeroes the pid, so set_child
        // finds the child not ready and sends no stop request.
        if (x->current)
            node_child_process_kill(x->current);
        set_child(x, nullptr);
    }
    // Outside the lock, which the manager's callbacks also take.
    zovnode_protocol_connection_free(x->manager);
    open_manager(x);
}

bool node_child_process_interface_is_connected(node_child_process_interface *x)
{
    return x && zovnode_protocol_connection_isconnected(x->manager);
}

bool node_child_process_interface_is_process_running(node_child_process_interface *x)
{
    if (!x)
        return false;
    std::lock_guard<std::recursive_mutex> hold(x->lock);
    // "Running" means ready here: the control connection must be up, which is stricter than
    // node_child_process_isrunning.
    return node_child_process_isready(x->current);
}
