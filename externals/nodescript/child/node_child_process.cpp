/*
 * Ties one script process to its owner through a control connection for messages and two listeners
 * for output lines. Incoming control messages go through a handler table: dictionary requests are
 * answered here, while post and outlet reach the data callback. An id and a pid must be set before
 * connecting, and the control path is kept so that a restarted process can be reached again. The
 * lock guards the control connection and its path; id and pid are atomics, read and written
 * without it in places.
 */
#include "node_child_process.h"

#include "manager/node_manager_paths.h"
#include "protocol/zovnode_api.h"

#include "zov/dataobj.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysprocess.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>

// The lock is recursive because node_child_process_isready holds it while calling
// node_child_process_isrunning. A null id or a pid of 0 means not yet set, and userdata is handed
// back unchanged to the three callbacks.
struct node_child_process {
    t_object *owner;
    node_child_data_fn data;
    node_child_output_fn output;
    node_child_state_fn state;
    void *userdata;
    zovnode_api *api;
    zovnode_protocol_connection *control;
    t_symbol *control_path;
    zovnode_stdio_connection *stdio;
    zovnode_stdio_connection *stderr_;
    std::atomic<t_symbol *> id{nullptr};
    std::atomic<long> pid{0};
    std::recursive_mutex lock; // around the control connection
};

namespace {

void respond(zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid, t_atom_long status, t_dictionary *p)
{
    zovnode_send_response_message(c, type, uid, status, p);
}

// Answers with status -1, where the successful answers below carry 74.
void fail(zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid, const std::string &details)
{
    t_dictionary *p = dictionary_new();
    dictionary_appendlong(p, gensym("code"), 16);
    dictionary_appendstring(p, gensym("details"), details.c_str());
    respond(c, type, uid, -1, p);
}

// The named dictionary, held; null (and the failure answered) when the
// request names none or an unknown one.
t_dictionary *named(zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid, t_dictionary *payload)
{
    t_symbol *name = nullptr;
    if (dictionary_getsym(payload, gensym("name"), &name) != 0 || !name) {
        fail(c, type, uid, std::string(type->s_name) + ": missing dictionary name");
        return nullptr;
    }
    // The retain keeps the dictionary alive while it is read or changed, so a caller that gets a
    // non-null result must release it once.
    t_dictionary *d = dictobj_findregistered_retain(name);
    if (!d)
        fail(c, type, uid, std::string(type->s_name) + ": no such dictionary " + name->s_name);
    return d;
}

void answer_content(zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid, t_dictionary *d)
{
    t_dictionary *p = dictionary_new();
    // A clone is appended, so the registered dictionary itself does not become part of the
    // response payload.
    dictionary_appenddictionary(p, gensym("content"), reinterpret_cast<t_object *>(dictionary_clone(d)));
    respond(c, type, uid, 74, p);
}

void on_getdict(zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid, t_atom_long, t_dictionary *payload,
                void *)
{
    t_dictionary *d = named(c, type, uid, payload);
    if (!d)
        return;
    answer_content(c, type, uid, d);
    dictobj_release(d);
}

// Answers with the dictionary's content after the change. A request without "content" changes
// nothing and is answered like getDict.
void on_setdict(zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid, t_atom_long, t_dictionary *payload,
                void *)
{
    t_dictionary *d = named(c, type, uid, payload);
    if (!d)
        return;
    t_object *content = nullptr;
    if (dictionary_getdictionary(payload, gensym("content"), &content) == 0 && content) {
        // Stays 0 when the request has no "merge", which means replace. With a dictionary of a =
        // 1, b = 2 and a content of b = 3, merging leaves a = 1, b = 3, and replacing leaves b = 3
        // alone.
        t_atom_long merge = 0;
        dictionary_getlong(payload, gensym("merge"), &merge);
        if (merge) {
            dictionary_merge_to_existing(reinterpret_cast<t_dictionary *>(content), d);
        } else {
            // Cleared first so that keys missing from the new content do not survive.
            dictionary_clear(d);
            dictionary_clone_to_existing(reinterpret_cast<t_dictionary *>(content), d);
        }
        // Sent after the change, so whoever is notified reads the new content.
        object_notify(d, gensym("modified"), nullptr);
    }
    answer_content(c, type, uid, d);
    dictobj_release(d);
}

// Serves both post and outlet; the callback tells them apart by type. The child gets its answer
// after the callback has returned, and also when no callback is set.
void on_forward(zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid, t_atom_long status,
                t_dictionary *payload, void *data)
{
    auto *x = static_cast<node_child_process *>(data);
    if (x->data)
        x->data(x, type, uid, status, payload, x->userdata);
    respond(c, type, uid, 74, nullptr);
}

// Registered for "inlet", the type the interface sends to the child; one coming back is taken
// without an answer or a callback.
void on_ignore(zovnode_protocol_connection *, t_symbol *, t_symbol *, t_atom_long, t_dictionary *, void *) {}

void on_control_data(zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid, t_atom_long status,
                     t_dictionary *payload, void *data)
{
    zovnode_api_handle(static_cast<node_child_process *>(data)->api, c, type, uid, status, payload);
}

// Renames the connection's states for the owner: "connected" becomes "connect" and "disconnected"
// becomes "close". Other states are not passed on.
void on_control_status(zovnode_protocol_connection *, t_symbol *state, void *data)
{
    auto *x = static_cast<node_child_process *>(data);
    if (!x->state)
        return;
    if (state == gensym("connected"))
        x->state(x, gensym("connect"), x->userdata);
    else if (state == gensym("disconnected"))
        x->state(x, gensym("close"), x->userdata);
}

// Both listeners share this callback, so the stream is told by comparing the listener with
// stderr_.
void on_line(zovnode_stdio_connection *listener, const char *text, long length, void *data)
{
    auto *x = static_cast<node_child_process *>(data);
    if (x->output)
        x->output(x, gensym(listener == x->stderr_ ? "stderr" : "stdout"), text, length, x->userdata);
}

void on_listener_status(zovnode_stdio_connection *, t_symbol *, void *) {}

// With an empty path the listener is still returned, but not listening.
zovnode_stdio_connection *listen_on(node_child_process *x, const char *suffix)
{
    const std::string path = node_manager_socket_path(node_manager_socket_folder(std::getenv("TMPDIR")), suffix);
    zovnode_stdio_connection *l = zovnode_stdio_connection_new(on_listener_status, on_line, x);
    if (l && !path.empty())
        zovnode_stdio_connection_listen(l, gensym(path.c_str()));
    return l;
}

// Replaces the control connection, freeing the old one first. The caller holds the lock and has
// set control_path; control is null afterwards if no connection could be made.
void open_control(node_child_process *x)
{
    if (x->control)
        zovnode_protocol_connection_free(x->control);
    x->control = zovnode_protocol_connection_new(x->control_path, false, on_control_status, on_control_data, x);
    if (x->control)
        zovnode_protocol_connection_connect(x->control);
}

} // namespace

node_child_process *node_child_process_new(t_object *owner, node_child_data_fn data, node_child_output_fn output,
                                           node_child_state_fn state, void *userdata)
{
    // The parentheses zero the plain pointers, so control and control_path start out null, which
    // later calls test for.
    auto *x = new (std::nothrow) node_child_process();
    if (!x)
        return nullptr;
    x->owner = owner;
    x->data = data;
    x->output = output;
    x->state = state;
    x->userdata = userdata;
    x->api = zovnode_api_new();
    zovnode_api_add_handler(x->api, gensym("inlet"), on_ignore, x);
    zovnode_api_add_handler(x->api, gensym("getDict"), on_getdict, x);
    zovnode_api_add_handler(x->api, gensym("setDict"), on_setdict, x);
    zovnode_api_add_handler(x->api, gensym("post"), on_forward, x);
    zovnode_api_add_handler(x->api, gensym("outlet"), on_forward, x);
    // The listeners are made here, before there is a process, because the start request has to
    // name their paths.
    x->stdio = listen_on(x, "_stdio");
    x->stderr_ = listen_on(x, "_stderr");
    return x;
}

long node_child_process_connect(node_child_process *x, t_symbol *control)
{
    // Both values must come first: node_child_process_isrunning reports false without them, even
    // with a connection open.
    if (!x->id) {
        object_error(x->owner, "Can't connect a child process without setting its process manager ID");
        return -1;
    }
    if (!x->pid) {
        object_error(x->owner, "Can't connect a child process without setting its PID");
        return -1;
    }
    std::lock_guard<std::recursive_mutex> hold(x->lock);
    // Stored before opening, so node_child_process_reconnect can use it again even if this attempt
    // fails.
    x->control_path = control;
    open_control(x);
    if (!x->control) {
        object_error(x->owner, "Failed to create connection to node child process");
        return -1;
    }
    return 0;
}

// Leaves id, pid and control_path in place, which is what makes a later reconnect possible.
void node_child_process_disconnect(node_child_process *x)
{
    std::lock_guard<std::recursive_mutex> hold(x->lock);
    zovnode_protocol_connection_free(x->control);
    x->control = nullptr;
}

void node_child_process_reconnect(node_child_process *x)
{
    std::lock_guard<std::recursive_mutex> hold(x->lock);
    // Does nothing until a first connect has stored a path.
    if (x->control_path)
        open_control(x);
}

void node_child_process_set_id(node_child_process *x, t_symbol *id)
{
    // A second id is reported but still takes effect.
    if (x->id)
        object_bug(x->owner, "Trying to set the process_id for a child process, but it already has one");
    x->id = id;
}

// Accepts a null child and gives null, so callers can ask without checking for a current child.
t_symbol *node_child_process_get_id(node_child_process *x)
{
    return x ? x->id.load() : nullptr;
}

void node_child_process_set_system_pid(node_child_process *x, long pid)
{
    x->pid = pid;
}

// True once id, control connection and pid exist, even if the connection is not up yet;
// node_child_process_isready adds that last condition. Messages are queued by the interface in
// between.
bool node_child_process_isrunning(node_child_process *x)
{
    if (!x)
        return false;
    std::lock_guard<std::recursive_mutex> hold(x->lock);
    return x->id && x->control && x->pid;
}

bool node_child_process_isready(node_child_process *x)
{
    if (!x)
        return false;
    // Held over both tests, so the control connection cannot be freed between them.
    std::lock_guard<std::recursive_mutex> hold(x->lock);
    return node_child_process_isrunning(x) && zovnode_protocol_connection_isconnected(x->control);
}

void node_child_process_kill(node_child_process *x)
{
    // Taking the pid and zeroing it is one step, so two calls at once kill the process at most
    // once. Afterwards node_child_process_isrunning is false.
    const long pid = x->pid.exchange(0);
    if (pid)
        sysprocess_kill(static_cast<int32_t>(pid));
}

// Input goes out over the same connection that delivers the stdout lines, so that link must be up
// as well as the control connection. The text is sent as given; a line end is up to the caller.
long node_child_process_stdin(node_child_process *x, const char *text, long length)
{
    if (!node_child_process_isready(x)) {
        object_warn(x->owner, "Can't send data to stdin: no ready process");
        return -1;
    }
    if (!x->stdio) {
        object_warn(x->owner, "Can't send data to stdin: no stdin connection");
        return -1;
    }
    if (!zovnode_stdio_connection_isconnected(x->stdio)) {
        object_warn(x->owner, "Can't send data to stdin: stdin IPC connection disconnected");
        return -1;
    }
    return zovnode_stdio_send_data(x->stdio, text, length);
}

t_symbol *node_child_process_stdio_url_get(node_child_process *x, t_symbol *stream)
{
    // Symbols are unique per string, so comparing pointers compares the names.
    if (stream == gensym("stdio") && x->stdio)
        return zovnode_stdio_connection_url_get(x->stdio);
    if (stream == gensym("stderr") && x->stderr_)
        return zovnode_stdio_connection_url_get(x->stderr_);
    return nullptr;
}

// Takes over the payload, which is freed here when there is no connection; the caller must not use
// it afterwards.
long node_child_process_send(node_child_process *x, t_symbol *type, t_dictionary *payload)
{
    std::lock_guard<std::recursive_mutex> hold(x->lock);
    if (!x->control) {
        if (payload)
            object_free(payload);
        return -1;
    }
    return zovnode_send_control_message(x->control, type, payload);
}

// Releases this side without killing the process; that is node_child_process_kill. The control
// connection goes first because its callbacks use x and the api freed below.
void node_child_process_free(node_child_process *x)
{
    if (!x)
        return;
    node_child_process_disconnect(x);
    zovnode_stdio_connection_free(x->stdio);
    zovnode_stdio_connection_free(x->stderr_);
    zovnode_api_free(x->api);
    delete x;
}
