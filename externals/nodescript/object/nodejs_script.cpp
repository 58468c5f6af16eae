/*
 * Ties a box to one script file: messages entering the box go through a
 * node_child_process_interface to the Node.js child, and what comes back leaves through outlet 0
 * (script values) or outlet 1 (status, stdout and stderr). updatepath builds that interface from
 * the file's full path and replaces it when the file or the watch setting changes. A start asked
 * for before the link is up is kept in the object, and connection_step runs it after "connected".
 * The interface's handlers run on read threads, so they hand output to
 * nodejs_script_schedule_output and set running with an atomic store.
 */
#include "object/nodejs_script.h"

#include "child/node_child_process_interface.h"
#include "manager/node_manager_paths.h"
#include "manager/node_process_manager.h"
#include "object/nodejs_script_output.h"
#include "object/nodejs_script_record.h"
#include "protocol/zovnode_method.h"
#include "protocol/zovnode_stdio_connection.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/fileformat.h"
#include "zov/fileusage.h"
#include "zov/json.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/outlet_atoms.h"
#include "zov/packages.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/textfile.h"
#include "zov/zstring.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

// The package database lives in the application; without it there is no
// package to read.
#pragma weak packages_getpackagepath
// So is the collection of a package's files.
#pragma weak fileusage_addpackage

namespace {

// Used both as the lookup key for the package's folder and as the name shown in the error texts,
// so a change here affects both.
constexpr const char *k_package = "Node for Zov";
// Upper limit of the args and options attributes. Arguments typed after "script start" do not pass
// through these attributes and are not cut to this count.
constexpr long k_max_args = 16;
// Counts the waits of 250 ms in script_start: 30 of them make a blocking start give up after about
// 7.5 seconds.
constexpr int k_blocking_tries = 30;

const char *const k_script_help =
    "Messages with script as the first symbol are used to interact with the\n\t\tnode process manager. These messages "
    "let you start and stop the node process,\n\t\tas well as check on the status of a running process. The second "
    "symbol must be\n\t\tone of [npm, processStatus, reboot, running, status, start, stop]. See the nodejs.script\n"
    "\t\thelpfile for more.";

// Null until nodejs_script_initclass has finished; it serves both as the guard against a second
// registration and as the class script_new allocates from.
t_class *s_class;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Drops a remembered start. It may be called with nothing pending, since delete[] accepts null and
// the fields are reset to the same empty state.
void free_pending(t_nodejs_script *x)
{
    delete[] x->pending_atoms;
    x->pending_atoms = nullptr;
    x->pending_count = 0;
    x->pending = false;
}

// Starts the script if the interface is connected. Otherwise a non-blocking box remembers the
// arguments for connection_step and returns at once, while a blocking box sleeps on the calling
// thread and checks again. argv must not be the array held in pending_atoms, because both the
// connected and the remembering path free that array before they are done with argv.
void script_start(t_nodejs_script *x, long argc, t_atom *argv)
{
    for (int tries = 0;; ++tries) {
        if (x->iface && node_child_process_interface_is_connected(x->iface)) {
            // A start remembered before the connection came up is older than
            // this one: the connection step must not start it afterwards.
            free_pending(x);
            // A script kept in a temporary file is started with watch on, whatever the attribute
            // says; otherwise the attribute's own value is passed.
            const long watch = x->textfile && textfile_usetempfile(x->textfile) ? 1 : static_cast<long>(x->watch);
            if (node_child_process_interface_start(x->iface, static_cast<long>(x->restart), watch, x->node_bin_path,
                                                   x->npm_bin_path, argc, argv, static_cast<long>(x->optc),
                                                   x->options) != 0)
                object_warn(&x->ob, "Error starting nodejsscript script");
            return;
        }
        if (!x->blocking) {
            // The copy is made before the older pending start is dropped, so a failed allocation
            // leaves that older start in place. With no arguments there is nothing to copy and the
            // pointer stays null.
            auto *copy = argc > 0 ? new (std::nothrow) t_atom[static_cast<size_t>(argc)] : nullptr;
            if (argc > 0 && !copy) {
                object_warn(&x->ob, "failed to alloc, argc %ld", argc);
                return;
            }
            free_pending(x);
            if (argc > 0)
                std::memcpy(copy, argv, sizeof(t_atom) * static_cast<size_t>(argc));
            x->pending_atoms = copy;
            x->pending_count = argc;
            // The flag is separate from the array because a start without arguments is also worth
            // remembering: it has a null pointer and a count of 0, yet pending is true.
            x->pending = true;
            return;
        }
        // Checked before the sleep, so the connection is tested 31 times (tries 0 to 30) with 30
        // sleeps between the tests.
        if (tries >= k_blocking_tries) {
            object_warn(&x->ob, "Error starting nodejsscript script");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

// On the main thread once the manager connection is up.
void connection_step(t_nodejs_script *x, t_symbol *, long, t_atom *)
{
    // A remembered start goes before autostart, so the arguments the user typed win over those in
    // the args attribute, and the script is not started twice for one connection.
    if (x->pending) {
        t_atom *atoms = x->pending_atoms;
        const long count = x->pending_count;
        // Ownership moves to the local variables first. script_start calls free_pending on its
        // way, which would otherwise delete the very atoms it is about to read. If the link has
        // dropped again, script_start stores a fresh copy, so deleting the local array afterwards
        // is still right.
        x->pending_atoms = nullptr;
        x->pending_count = 0;
        x->pending = false;
        script_start(x, count, atoms);
        delete[] atoms;
    } else if (x->autostart) {
        // This runs on each "connected" state, so a box with autostart starts its script again
        // after the manager has been relaunched and the link is back.
        script_start(x, static_cast<long>(x->argc), x->args);
    }
}

// ---- handlers, on the connections' read threads ----

void on_state(node_child_process_interface *, t_symbol *state, void *data)
{
    // Other states are ignored. The step is put off with defer_low because this handler is on a
    // read thread, while script_start and the pending fields belong to the main thread.
    if (state == sym("connected"))
        defer_low(data, zovnode_method(connection_step), nullptr, 0, nullptr);
}

void set_running(t_nodejs_script *x, t_atom_long value)
{
    // Written from the read threads, hence the atomic store. It goes to the field directly,
    // because the attribute's own setter discards values.
    __atomic_store_n(&x->running, value, __ATOMIC_RELEASE);
}

// Sends three atoms to outlet 1, for example "npm", "success" and the dictionary. The caller keeps
// its dictionary: the scheduled output works on a clone, and a callback object is called before
// this returns.
void output_type_and_dictionary(t_nodejs_script *x, t_symbol *type, t_symbol *result, t_dictionary *d)
{
    t_atom atoms[3];
    atom_setsym(atoms, type);
    atom_setsym(atoms + 1, result);
    atom_setobj(atoms + 2, d);
    nodejs_script_schedule_output(x, 1, 3, atoms);
}

// Prints a value from the script in the console. Numbers and symbols are turned into text
// directly, dictionaries and arrays are written as JSON, and a payload without "value" or with
// another kind of object is dropped silently.
void post_value(t_nodejs_script *x, t_dictionary *payload)
{
    t_atom value;
    if (dictionary_getatom(payload, sym("value"), &value) != 0)
        return;
    t_symbol *level = nullptr;
    // A missing level counts as "info", which ends in the plain post below, as does a level other
    // than "error" or "warn".
    if (dictionary_getsym(payload, sym("level"), &level) != 0 || !level)
        level = sym("info");
    std::string text;
    switch (atom_gettype(&value)) {
    case ATOM_LONG:
        text = std::to_string(atom_getlong(&value));
        break;
    case ATOM_FLOAT: {
        char buf[64];
        // The %f format gives six decimals, so 0.5 is printed as 0.500000.
        std::snprintf(buf, sizeof buf, "%f", atom_getfloat(&value));
        text = buf;
        break;
    }
    case ATOM_SYMBOL:
        text = atom_getsym(&value)->s_name;
        break;
    case ATOM_OBJECT: {
        t_object *o = static_cast<t_object *>(atom_getobj(&value));
        // A null object gives a null class, which matches neither name and leaves the function
        // before a writer is made.
        t_symbol *cls = o ? object_classname(o) : nullptr;
        if (cls != sym("dictionary") && cls != sym("atomarray"))
            return;
        t_jsonwriter *w = jsonwriter_new();
        t_zov_err err = cls == sym("dictionary")
                            ? jsonwriter_writedictionary(w, reinterpret_cast<t_dictionary *>(o))
                            : jsonwriter_writeatomarray(w, reinterpret_cast<t_atomarray *>(o));
        t_handle h = nullptr;
        if (err == 0)
            err = jsonwriter_getoutput(w, &h);
        if (err != 0 || !h || !*h) {
            jsonwriter_free(w);
            object_bug(&x->ob, "Received invalid JSON to post from node process");
            return;
        }
        // The text is copied into the string before the writer is freed, so the result does not
        // depend on who owns the handle.
        text = *h;
        jsonwriter_free(w);
        break;
    }
    default:
        return;
    }
    // The script's text is passed as an argument to "%s" and not as the format itself, so a
    // percent sign in it is printed as it is.
    if (level == sym("error"))
        object_error(&x->ob, "%s", text.c_str());
    else if (level == sym("warn"))
        object_warn(&x->ob, "%s", text.c_str());
    else
        object_post(&x->ob, "%s", text.c_str());
}

// Sends only the inner "description" dictionary of the payload, not the whole payload. If that key
// is missing or is not a dictionary, an error is printed and nothing goes to the outlet.
void output_description(t_nodejs_script *x, t_symbol *type, t_dictionary *payload, bool name_in_error)
{
    t_object *d = nullptr;
    if (dictionary_getdictionary(payload, sym("description"), &d) == 0 && d) {
        output_type_and_dictionary(x, type, sym("success"), reinterpret_cast<t_dictionary *>(d));
        return;
    }
    if (name_in_error)
        object_error(&x->ob, "%s: expected a dictionary but got something else", type->s_name);
    else
        object_error(&x->ob, "status: expected a dictionary but got something else");
}

// Sorts the child's messages by type: "outlet" carries a script value to outlet 0, "post" goes to
// the console, and the status types go to outlet 1. A type that matches no branch is ignored.
void on_data(node_child_process_interface *, t_symbol *type, t_symbol *, t_atom_long status, t_dictionary *payload,
             void *data)
{
    auto *x = static_cast<t_nodejs_script *>(data);
    if (type == sym("outlet")) {
        t_atom value;
        // A message without a value is still passed on, as an empty list, so that
        // nodejs_script_schedule_output prints its warning about empty output.
        if (dictionary_getatom(payload, sym("value"), &value) == 0)
            nodejs_script_output_value(x, &value);
        else
            nodejs_script_schedule_output(x, 0, 0, nullptr);
    } else if (type == sym("post")) {
        post_value(x, payload);
    } else if (type == sym("processStatus")) {
        output_description(x, type, payload, true);
    } else if (type == sym("status")) {
        output_description(x, type, payload, false);
    } else {
        // These types go out with their payload unchanged. A new type has to be added here to
        // reach the outlet.
        static const char *const passed[] = {"debug_break", "manager", "npm", "loadend", "loadstart", "terminated",
                                             "restarted", "restarting", "start", "stop"};
        for (const char *name : passed) {
            if (type != sym(name))
                continue;
            output_type_and_dictionary(x, type, sym("success"), payload);
            // A "start" sets running only when its status is 74. With another status the message
            // still goes out, but running keeps its old value.
            if (type == sym("start") && status == 74)
                set_running(x, 1);
            else if (type == sym("terminated"))
                set_running(x, 0);
            return;
        }
    }
}

// Sends a piece of output text as two atoms on outlet 1, the stream name and the text as one
// symbol. A stream other than stderr is reported as stdout.
void on_output(node_child_process_interface *, t_symbol *stream, const char *text, long length, void *data)
{
    auto *x = static_cast<t_nodejs_script *>(data);
    t_atom atoms[2];
    atom_setsym(atoms, stream == sym("stderr") ? sym("stderr") : sym("stdout"));
    // The text comes with a length, so it is first copied into a string, which adds the
    // terminating zero gensym needs.
    atom_setsym(atoms + 1, gensym(std::string(text, static_cast<size_t>(length)).c_str()));
    nodejs_script_schedule_output(x, 1, 2, atoms);
}

void on_error(node_child_process_interface *, t_symbol *type, t_symbol *, t_dictionary *error, void *data)
{
    // An error of type "terminated" or "manager" means no script is left to talk to, so running is
    // cleared before the message is sent. Other errors, such as a failed npm call, leave it alone.
    auto *x = static_cast<t_nodejs_script *>(data);
    if (type == sym("terminated") || type == sym("manager"))
        set_running(x, 0);
    // The manager's own errors (a script it gave up restarting) are told
    // in the console too.
    const char *details = nullptr;
    if (type == sym("error") && dictionary_getstring(error, sym("details"), &details) == 0 && details && *details)
        object_error(&x->ob, "%s", details);
    output_type_and_dictionary(x, type, sym("error"), error);
}

// ---- the interface ----

long updatepath(t_nodejs_script *x)
{
    if (!x->textfile)
        return 0;
    // An empty file gets no interface at first, so a new box without text stays idle. Once an
    // interface exists the text is no longer a condition, and emptying the file still rebuilds it.
    const char *text = textfile_gettext(x->textfile);
    if (!x->iface && (!text || !*text))
        return 0;
    t_symbol *name = textfile_getfilename(x->textfile);
    const short folder = textfile_getpath(x->textfile);
    // Returning 0 here is not a failure: a file with no name or folder yet simply has no path, and
    // a later save calls this again. Only a path that cannot be built gives -1, which makes
    // script_new give up.
    if (!name || !folder || !*name->s_name || name == sym("none"))
        return 0;
    char full[MAX_PATH_CHARS];
    char native[MAX_PATH_CHARS];
    if (path_topathname(folder, name->s_name, full) != 0 ||
        path_nameconform(full, native, pathstyle_native, pathform_boot) != 0) {
        object_error(&x->ob, "couldn't generate path");
        return -1;
    }
    // The old interface goes before the new one is made, so that two interfaces do not call the
    // handlers with the same object at once. The new one starts unconnected as far as this object
    // knows, and connection_step runs when it reports "connected".
    node_child_process_interface_free(x->iface);
    x->iface = node_child_process_interface_new(&x->ob, gensym(native), on_state, on_data, on_output, on_error, x);
    return 0;
}

// Looks up the callback object from its two names. The result is kept, not looked up for each
// output, so an object registered later is found only when one of the names is set again.
void resolve_callback(t_nodejs_script *x)
{
    t_object *found = nullptr;
    if (x->callback_object_namespace && x->callback_object_name && *x->callback_object_namespace->s_name &&
        *x->callback_object_name->s_name)
        found = static_cast<t_object *>(object_findregistered(x->callback_object_namespace, x->callback_object_name));
    // nodejs_script_schedule_output loads this pointer with acquire, possibly on a read thread.
    // Storing null when a name is empty or nothing is found sends the output back to the outlets.
    __atomic_store_n(&x->callback_object, found, __ATOMIC_RELEASE);
}

// ---- messages ----

void forward(t_nodejs_script *x, long argc, t_atom *argv)
{
    node_child_process_interface_inlet(x->iface, argc, argv);
}

void script_bang(t_nodejs_script *x)
{
    t_atom a;
    atom_setsym(&a, sym("bang"));
    forward(x, 1, &a);
}

void script_int(t_nodejs_script *x, t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    forward(x, 1, &a);
}

void script_float(t_nodejs_script *x, double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    forward(x, 1, &a);
}

void script_list(t_nodejs_script *x, t_symbol *, long argc, t_atom *argv)
{
    forward(x, argc, argv);
}

void script_anything(t_nodejs_script *x, t_symbol *s, long argc, t_atom *argv)
{
    // The selector is put back in front of its arguments, since the script needs the whole
    // message: "foo 1 2" arrives with two atoms and is forwarded as three.
    auto *atoms = new t_atom[static_cast<size_t>(argc) + 1];
    atom_setsym(atoms, s);
    if (argc > 0)
        std::memcpy(atoms + 1, argv, sizeof(t_atom) * static_cast<size_t>(argc));
    forward(x, argc + 1, atoms);
    delete[] atoms;
}

// Goes straight to the outlet on the calling thread, without the cloning and scheduling of
// nodejs_script_schedule_output. It suits answers to a message that hold only plain atoms.
void output_now(t_nodejs_script *x, int outlet, long argc, t_atom *argv)
{
    outlet_atoms(x->outlets[outlet], static_cast<short>(argc), argv);
}

// Runs the command named by the first atom and gives it the rest: "script start a b" calls
// script_start with the two atoms a and b. Without arguments the command is null, matches nothing
// and prints the help.
void script_script(t_nodejs_script *x, t_symbol *, long argc, t_atom *argv)
{
    t_symbol *sub = argc > 0 ? atom_getsym(argv) : nullptr;
    const long rest = argc > 0 ? argc - 1 : 0;
    t_atom *restv = argc > 0 ? argv + 1 : nullptr;
    if (sub == sym("npm")) {
        node_child_process_interface_npm(x->iface, x->node_bin_path, x->npm_bin_path, rest, restv);
    } else if (sub == sym("processStatus")) {
        // A running process is asked and its answer comes back later through on_data. With no
        // process there would be nobody to reply, so the box itself answers with a dictionary
        // holding running 0.
        if (node_child_process_interface_is_process_running(x->iface)) {
            node_child_process_interface_process_status(x->iface);
            return;
        }
        t_dictionary *d = dictionary_new();
        dictionary_appendlong(d, sym("running"), 0);
        output_type_and_dictionary(x, sym("processStatus"), sym("success"), d);
        // The dictionary can be freed at once, because the output has either cloned it or already
        // finished with it in the callback.
        object_free(d);
    } else if (sub == sym("reboot")) {
        // The manager is shared by the whole process, so a reboot concerns all boxes attached to
        // it and not just this one.
        if (t_object *manager = node_process_manager_singleton())
            node_process_manager_reboot(manager);
    } else if (sub == sym("running")) {
        t_atom atoms[2];
        atom_setsym(atoms, sym("running"));
        // The interface is asked directly; the running attribute is instead set from the messages
        // the child has sent.
        atom_setlong(atoms + 1, node_child_process_interface_is_process_running(x->iface) ? 1 : 0);
        output_now(x, 1, 2, atoms);
    } else if (sub == sym("status")) {
        node_child_process_interface_status(x->iface);
    } else if (sub == sym("start")) {
        script_start(x, rest, restv);
    } else if (sub == sym("stop")) {
        node_child_process_interface_stop(x->iface);
    } else if (sub == sym("open")) {
        if (x->textfile)
            object_method(x->textfile, sym("open"));
    } else {
        object_post(&x->ob, "%s", k_script_help);
    }
}

void script_stdin(t_nodejs_script *x, t_symbol *, long argc, t_atom *argv)
{
    node_child_process_interface_stdin(x->iface, argc, argv);
}

void script_where(t_nodejs_script *x)
{
    t_object *app = static_cast<t_object *>(gensym("zov")->s_thing);
    // Both flags are false when there is no application object, and node_manager_environment then
    // picks its name from two false values.
    const bool islib = app && object_classname(app) && object_attr_getlong(app, sym("islib"));
    const bool isruntime = app && object_classname(app) && object_attr_getlong(app, sym("isruntime"));
    t_atom atoms[2];
    atom_setsym(atoms, sym("where"));
    atom_setsym(atoms + 1, sym(node_manager_environment(islib, isruntime)));
    output_now(x, 0, 2, atoms);
}

void script_api(t_nodejs_script *x)
{
    // The package function is a weak symbol and may be null, which is treated like a package that
    // was not found.
    const short folder = packages_getpackagepath ? packages_getpackagepath(k_package) : 0;
    t_dictionary *info = nullptr;
    if (!folder || dictionary_read("package-info.json", folder, &info) != 0 || !info) {
        object_error(&x->ob, "%s package is not installed. You should install the object from the package manager",
                     k_package);
        return;
    }
    // Each step needs the result of the one before, so the first missing key prints its own error
    // and the browser is not launched. All these paths then meet at the one object_free of info.
    t_object *extra = nullptr;
    t_symbol *url = nullptr;
    if (dictionary_getdictionary(info, sym("package_extra"), &extra) != 0 || !extra)
        object_error(&x->ob, "%s package is missing the package_extra key", k_package);
    else if (dictionary_getsym(reinterpret_cast<t_dictionary *>(extra), sym("api_url"), &url) != 0 || !url)
        object_error(&x->ob, "%s package is missing the api_url key", k_package);
    else if (t_object *app = static_cast<t_object *>(gensym("zov")->s_thing)) {
        t_atom a;
        atom_setsym(&a, url);
        object_method_typed(app, sym("launchbrowser"), 1, &a, nullptr);
    }
    object_free(info);
}

void script_reveal(t_nodejs_script *x)
{
    if (x->textfile)
        object_method(x->textfile, sym("reveal"));
}

void script_dblclick(t_nodejs_script *x)
{
    if (x->textfile)
        object_method(x->textfile, sym("open"));
}

// Reports the files this box depends on: the listed folders of the package, when the application
// offers that function, and then the script file if it has both a name and a folder. A script not
// yet saved is left out.
void script_fileusage(t_nodejs_script *x, void *collector)
{
    t_atom folders[6];
    const char *names[] = {"externals", "help", "init", "misc", "patchers", "source"};
    for (int i = 0; i < 6; ++i)
        atom_setsym(folders + i, sym(names[i]));
    if (fileusage_addpackage) {
        t_atomarray *extras = atomarray_new(6, folders);
        fileusage_addpackage(collector, k_package, reinterpret_cast<t_object *>(extras));
        object_free(extras);
    }
    if (!x->textfile)
        return;
    t_symbol *name = textfile_getfilename(x->textfile);
    const short folder = textfile_getpath(x->textfile);
    if (name && *name->s_name && folder)
        fileusage_addfile(collector, 0, name, folder);
}

// script_new attached this box to the manager, so the manager's notifications arrive here. The
// sender is compared because other objects may notify too, and the running test skips news sent
// while the runtime is down. The reconnect leads back to on_state and connection_step.
void script_notify(t_nodejs_script *x, t_symbol *, t_symbol *, void *sender, void *)
{
    t_object *manager = node_process_manager_singleton();
    if (manager && sender == manager && node_process_manager_isrunning(manager))
        node_child_process_interface_reconnect(x->iface);
}

void script_updatepath(t_nodejs_script *x)
{
    updatepath(x);
}

// Only marks the change; script_edclose does the rebuild and clears the mark. The same flag is
// also set by script_edsave.
void script_okclose(t_nodejs_script *x, t_object *, char *, short *)
{
    x->text_changed = true;
}

short script_edsave(t_nodejs_script *x, t_handle, long, const char *name, short)
{
    t_symbol *current = x->textfile ? textfile_getfilename(x->textfile) : nullptr;
    // Saving under another name means the interface's path is out of date. The rebuild has to wait
    // for script_eddidsave, because the new file is not written yet at this point.
    if (name && current && *current->s_name && std::strcmp(current->s_name, name) != 0)
        x->text_changed = true;
    return 0;
}

void script_eddidsave(t_nodejs_script *x, short path, const char *)
{
    // An ordinary save under the same name leaves the interface alone, so the running script is
    // not cut off from the box. A changed name or a path of 0 rebuilds it.
    if (path == 0 || x->text_changed)
        updatepath(x);
    x->text_changed = false;
    object_notify(x, sym("text_modified"), nullptr);
}

long script_edclose(t_nodejs_script *x, void *, void *)
{
    // Covers a close with the mark still set. After a save, script_eddidsave has cleared it, so
    // the interface is not rebuilt a second time.
    if (x->text_changed)
        updatepath(x);
    x->text_changed = false;
    object_notify(x, sym("text_modified"), nullptr);
    return 0;
}

short script_didread(t_nodejs_script *, t_object *)
{
    return 0;
}

// The editor's save dialog offers ".js" files.
long script_getfiletypelist(t_nodejs_script *, t_filetypelist *list)
{
    if (!list)
        return -1;
    list->ftl_entries[0].ft_kind = FILETYPE_KIND_SUFFIX;
    list->ftl_entries[0].ft_u.ft_suffix = sym(".js");
    list->ftl_count = 1;
    return 0;
}

void script_appendtodictionary(t_nodejs_script *x, t_dictionary *d)
{
    if (x->textfile)
        textfile_appendtodictionary(x->textfile, d);
}

// The text buffer must have room for 512 characters; a longer hint would be cut to fit.
void script_assist(t_nodejs_script *, void *, long io, long index, char *text)
{
    const char *s = io == 1 ? "Use symbol 'script' to launch processes and check status. All other messages "
                              "forwarded to Node"
                    : index == 0 ? "Anything sent using the outlet function in Node"
                                 : "Dump out: stdout and stderr, as well as status updates";
    std::snprintf(text, 512, "%s", s);
}

// ---- attribute setters ----

t_zov_err set_watch(t_nodejs_script *x, void *, long argc, t_atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != ATOM_LONG)
        return 0;
    const t_atom_long v = atom_getlong(argv);
    // Only a real change rebuilds the interface. Setting the same value again, or a value that is
    // not a long, has no effect on a running script.
    if (v != x->watch) {
        x->watch = v;
        updatepath(x);
    }
    return 0;
}

t_zov_err ignore_user_set(t_nodejs_script *, void *, long, t_atom *)
{
    return 0; // reported by the script's replies only
}

t_zov_err set_callback_name(t_nodejs_script *x, void *attr, long argc, t_atom *argv)
{
    // One setter serves both name attributes and tells them apart by the attribute's own name. An
    // empty value stores null, which switches the callback off.
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, sym("getname")));
    t_symbol *value = argc > 0 ? atom_getsym(argv) : nullptr;
    if (name == sym("callback_object_namespace"))
        x->callback_object_namespace = value;
    else
        x->callback_object_name = value;
    resolve_callback(x);
    return 0;
}

// ---- life ----

void *script_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_nodejs_script *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Set before the attributes are read, so that "@restart 0" in the box can still override it.
    x->restart = 1;
    x->outlets[1] = outlet_new(x, nullptr);
    x->outlets[0] = outlet_new(x, nullptr);

    t_symbol *name = nullptr;
    // Only a first argument that is a symbol not starting with '@' names the script. "main.js
    // @watch 1" opens main.js, while "@autostart 1" alone gives no name and the box gets a
    // temporary file.
    if (argc > 0 && atom_gettype(argv) == ATOM_SYMBOL && atom_getsym(argv)->s_name[0] != '@') {
        const char *suffixes[] = {".js", ".mjs"};
        name = textfile_enforcesuffixfromlist(atom_getsym(argv), ".js", 2, suffixes);
    }
    auto *boxdict = static_cast<t_dictionary *>(gensym("#D")->s_thing);
    x->textfile = textfile_new(&x->ob, name, sym(".js"), nullptr, boxdict, name ? 0 : TEXTFILE_FLAG_TEMPFILE);
    if (x->textfile && name) {
        // A folder already known to the text file is used directly; otherwise textfile_read is
        // called with the name and no folder.
        const short folder = textfile_getpath(x->textfile);
        if (folder)
            textfile_readfile(x->textfile, name->s_name, folder);
        else
            textfile_read(x->textfile, name, 0, nullptr);
    }
    attr_args_process(x, argc, argv);
    resolve_callback(x);
    if (updatepath(x) != 0) {
        // Freeing the object runs script_free, which cleans up the text file and the rest, so
        // nothing else has to be undone here.
        object_free(x);
        return nullptr;
    }
    if (t_object *manager = node_process_manager_singleton())
        object_attach_byptr(x, manager);
    return x;
}

// Detaches from the manager first so that no notification asks for a reconnect, then frees the
// interface, whose handlers hold a pointer to this object, and only then the pending atoms and the
// text file.
void script_free(t_nodejs_script *x)
{
    if (t_object *manager = node_process_manager_singleton())
        object_detach_byptr(x, manager);
    node_child_process_interface_free(x->iface);
    x->iface = nullptr;
    free_pending(x);
    if (x->textfile)
        object_free(x->textfile);
    x->textfile = nullptr;
}

// Adds an attribute and its display settings in one call. A null label or style is skipped, and
// the name is read back from the attribute so that it is written in one place only.
t_object *add_attr(t_class *c, t_object *attr, const char *label, const char *style, bool basic, bool save,
                   bool invisible)
{
    class_addattr(c, attr);
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, sym("getname")));
    if (label)
        class_attr_addattr_format(c, name, "label", sym("symbol"), 0, "s", gensym(label));
    if (style)
        class_attr_addattr_parse(c, name, "style", sym("symbol"), 0, style);
    if (basic)
        class_attr_addattr_parse(c, name, "basic", sym("long"), 0, "1");
    if (save)
        class_attr_addattr_parse(c, name, "save", sym("long"), 0, "1");
    if (invisible)
        class_attr_addattr_parse(c, name, "invisible", sym("long"), 0, "1");
    return attr;
}

} // namespace

void nodejs_script_initclass()
{
    if (s_class)
        return;
    // The classes a box relies on come first: script_new looks for the manager and makes a text
    // file as soon as the first box is created.
    node_process_manager_initclass();
    zovnode_stdio_connection_initclass();
    textfile_initclass();
    t_class *c = class_new("nodejs.script", zovnode_method(script_new), zovnode_method(script_free),
                           sizeof(t_nodejs_script), nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(c, offsetof(t_nodejs_script, obex));
    class_addmethod(c, zovnode_method(script_bang), "bang", 0);
    class_addmethod(c, zovnode_method(script_int), "int", ATOM_LONG, 0);
    class_addmethod(c, zovnode_method(script_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, zovnode_method(script_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, zovnode_method(script_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, zovnode_method(script_script), "script", ATOM_VARARGS, 0);
    class_addmethod(c, zovnode_method(script_stdin), "stdin", ATOM_VARARGS, 0);
    class_addmethod(c, zovnode_method(script_where), "where", 0);
    class_addmethod(c, zovnode_method(script_api), "api", 0);
    class_addmethod(c, zovnode_method(script_reveal), "reveal", 0);
    class_addmethod(c, zovnode_method(script_dblclick), "dblclick", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(script_fileusage), "fileusage", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(script_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(script_updatepath), "updatepath", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(script_okclose), "textfile_okclose", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(script_edsave), "textfile_edsave", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(script_eddidsave), "textfile_eddidsave", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(script_edclose), "textfile_edclose", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(script_didread), "textfile_didread", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(script_getfiletypelist), "getfiletypelist", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(script_appendtodictionary), "appendtodictionary", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(script_assist), "assist", ATOM_PRIVATE, 0);
    nodejs_script_output_addmethods(c);

    const long off_args = offsetof(t_nodejs_script, args);
    add_attr(c, attr_offset_new("node_bin_path", sym("symbol"), 0, nullptr, nullptr,
                                offsetof(t_nodejs_script, node_bin_path)),
             "Node Executable", "file", true, true, false);
    add_attr(c, attr_offset_new("npm_bin_path", sym("symbol"), 0, nullptr, nullptr,
                                offsetof(t_nodejs_script, npm_bin_path)),
             "NPM Executable", "file", true, true, false);
    add_attr(c, attr_offset_new("watch", sym("long"), 0, nullptr, zovnode_method(set_watch),
                                offsetof(t_nodejs_script, watch)),
             "Watch Source", "onoff", true, true, false);
    add_attr(c, attr_offset_new("autostart", sym("long"), 0, nullptr, nullptr, offsetof(t_nodejs_script, autostart)),
             "Start automatically", "onoff", true, true, false);
    // Not saved, since it describes the current process and not a setting, and its setter discards
    // what a user writes. Only set_running changes the field.
    add_attr(c, attr_offset_new("running", sym("long"), 0, nullptr, zovnode_method(ignore_user_set),
                                offsetof(t_nodejs_script, running)),
             "Running", "onoff", true, false, false);
    // An array attribute needs two offsets, one for the count and one for the atoms;
    // connection_step reads both fields for an autostart.
    add_attr(c, attr_offset_array_new("args", sym("atom"), k_max_args, 0, nullptr, nullptr,
                                      offsetof(t_nodejs_script, argc), off_args),
             nullptr, nullptr, true, true, false);
    add_attr(c, attr_offset_array_new("options", sym("atom"), k_max_args, 0, nullptr, nullptr,
                                      offsetof(t_nodejs_script, optc), offsetof(t_nodejs_script, options)),
             nullptr, nullptr, true, true, false);
    add_attr(c, attr_offset_new("defer", sym("long"), 0, nullptr, nullptr, offsetof(t_nodejs_script, defer_output)),
             "Defer", "onoff", true, true, false);
    add_attr(c, attr_offset_new("blocking", sym("long"), 0, nullptr, nullptr, offsetof(t_nodejs_script, blocking)),
             nullptr, nullptr, false, false, true);
    add_attr(c, attr_offset_new("restart", sym("long"), 0, nullptr, nullptr, offsetof(t_nodejs_script, restart)),
             "Restart on crash", "onoff", true, true, false);
    add_attr(c, attr_offset_new("callback_method", sym("symbol"), 0, nullptr, nullptr,
                                offsetof(t_nodejs_script, callback_method)),
             nullptr, nullptr, false, false, true);
    add_attr(c, attr_offset_new("callback_object_namespace", sym("symbol"), 0, nullptr,
                                zovnode_method(set_callback_name), offsetof(t_nodejs_script, callback_object_namespace)),
             nullptr, nullptr, false, false, true);
    add_attr(c, attr_offset_new("callback_object_name", sym("symbol"), 0, nullptr, zovnode_method(set_callback_name),
                                offsetof(t_nodejs_script, callback_object_name)),
             nullptr, nullptr, false, false, true);
    add_attr(c, attr_offset_new("textfile", sym("object"), 0, nullptr, zovnode_method(ignore_user_set),
                                offsetof(t_nodejs_script, textfile)),
             nullptr, nullptr, false, false, true);
    class_register(sym("box"), c);
    // Assigned only after the class is complete and registered, since a set value makes later
    // calls return early.
    s_class = c;
}
