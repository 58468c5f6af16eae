// dova.map: click-to-map. In mapping mode the object observes the host
// view's selected parameter; the next parameter the user selects becomes
// the mapped one, output as path, id and name, its range and default kept.
// One object is in mapping mode at a time; strict mode refuses parameters
// of the object's own device; at load the object asks for the parameter it
// was bound to. All host work runs on the main thread.
#include "dova_api.h"
#include "dova_client.h"

#include "zov/atom.h"
#include "zov/atombuf.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What a reply is awaited for, per parameter record.
enum : int32_t { kNone = 0, kPath, kObserver, kMinimum, kMaximum, kDefault, kName };
// How replies are read.
enum : int32_t { kIdle = 0, kMapping, kDevicePath, kBoundId };

// The chain of requests in take_path fills a record field by field. state says which property a
// value belongs to, because take_property is handed the value alone. An id of 0 means no parameter
// is held. path and pathlen change together: a null path goes with length 0.
struct param_record {
    int32_t state;
    t_atom_long id;
    t_symbol *name;
    double minimum;
    double maximum;
    double default_value;
    t_atom *path; // owned
    t_atom_long pathlen;
};

// viewid doubles as the mode flag: start_mapping gets it from the host, stop_mapping sets it back
// to 0, and the bang, int and attribute code test it. kind picks how map_reply treats an answer.
// record is the current parameter, and backup is the one held before mapping began, kept so that a
// cancel can bring it back.
struct t_dova_map {
    t_object ob;
    void *obex;
    dova_client client;
    void *outlets[5]; // path, id, name, mapping 1/0, dumpout
    t_atom_long persistence;
    t_atom_long lastid;
    char strict;
    char mapping; // the attribute's storage; read from the view id
    t_atom_long viewid;
    int32_t kind;
    param_record record;
    param_record backup;
    char loading;
    t_atombuf *devicepath;
    t_qelem *finish;
    // Id waiting for finish_mapping, or -1 when there is none.
    t_atom_long pending;
};

t_class *s_class;
// Every dova.map, not owned: starting mapping mode in one stops the others.
std::vector<t_dova_map *> *s_maps;
// By position: not the top-level patcher's device, attached, and ready.
const dova_check_rules kRules{false, true, true};

// The detour through void (*)() lets functions of different signatures share one pointer type. The
// pointer must still be called with the arguments the function really takes, so the type given at
// registration has to match.
template <class F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Frees the path, so on entry path must be null or a buffer this record owns.
void record_clear(param_record &r)
{
    r.state = kNone;
    r.id = 0;
    r.name = gensym("");
    r.minimum = 0;
    r.maximum = 1;
    if (r.path)
        sysmem_freeptr(r.path);
    r.path = nullptr;
    r.pathlen = 0;
}

// Replaces the path with a private copy of av. The old buffer is freed before the copy, so av must
// not point into r.path. With an empty input or a failed allocation the record is left with no
// path and length 0, which output_record accepts.
void record_setpath(param_record &r, long ac, const t_atom *av)
{
    if (r.path)
        sysmem_freeptr(r.path);
    r.path = nullptr;
    r.pathlen = 0;
    if (ac <= 0)
        return;
    r.path = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<size_t>(ac)));
    if (!r.path)
        return;
    std::memcpy(r.path, av, sizeof(t_atom) * static_cast<size_t>(ac));
    r.pathlen = ac;
}

void record_copy(param_record &to, const param_record &from)
{
    if (&to == &from)
        return;
    // The struct assignment also copies the path pointer. Putting the old pointer back makes
    // record_setpath free the target's own buffer and then copy the source's atoms; otherwise both
    // records would own one buffer and it would be freed twice.
    t_atom *path = to.path;
    to = from;
    to.path = path;
    record_setpath(to, static_cast<long>(from.pathlen), from.path);
}

void request(t_dova_map *x, const char *selector, const char *text)
{
    dova_client_request(x->client, kRules, selector, text);
}

void request_id(t_dova_map *x, const char *selector, t_atom_long id)
{
    request(x, selector, std::to_string(id).c_str());
}

// The device check; the first time it takes the box path it asks for the
// parameter bound before (the load query) or releases the client's path.
bool map_check(t_dova_map *x, bool load_query)
{
    const bool had_path = x->client.boxpath != nullptr;
    if (!dova_client_check(x->client, kRules))
        return false;
    // This branch runs once per box path, when the check has just filled it in. kind must be
    // kBoundId before the request, so that map_reply takes the obj_id answer as the parameter
    // bound earlier.
    if (!had_path) {
        if (load_query && x->kind == kIdle) {
            x->kind = kBoundId;
            request(x, "obj_get_id", "");
        } else {
            request(x, "path_set_path", "");
            request(x, "obj_set_id", "0");
        }
    }
    return true;
}

void send_mapping(t_dova_map *x, t_atom_long on)
{
    outlet_int(x->outlets[3], on);
}

// Setting the property makes the host report the parameter that is already selected. While state
// is kObserver, handle_mapping ignores that nonzero id; callers set kNone afterwards, and from
// then on a reported id counts as the user's choice.
void observe_view(t_dova_map *x)
{
    x->record.state = kObserver;
    request_id(x, "obs_set_id", x->viewid);
    request(x, "obs_set_prop", "selected_parameter");
}

// Outside mapping mode this does nothing, so callers need no test of their own.
void stop_mapping(t_dova_map *x)
{
    if (x->viewid == 0)
        return;
    request(x, "path_set_path", "");
    request(x, "obs_set_id", "0");
    x->viewid = 0;
    x->kind = kIdle;
    // A backup still present here means no new parameter was picked, so the old one returns.
    // handle_mapping clears the backup on a pick, which is why the stop in take_path leaves the
    // new record alone.
    if (x->backup.id != 0) {
        record_copy(x->record, x->backup);
        record_clear(x->backup);
        x->lastid = x->record.id;
    }
    send_mapping(x, 0);
    object_attr_touch(x, gensym("mapping"));
}

void start_mapping(t_dova_map *x, bool quiet)
{
    if (x->viewid != 0)
        return;
    // The list holds this object too, but its viewid is 0 at this point, so stop_mapping returns
    // at once for it.
    if (s_maps)
        for (t_dova_map *other : *s_maps)
            if (map_check(other, false))
                stop_mapping(other);
    if (x->record.id != 0)
        record_copy(x->backup, x->record);
    // The device path is fetched once and kept for the strict test. kind has to be kDevicePath
    // meanwhile, or the answer would be taken for a mapped parameter. The test after the request
    // relies on the replies having been handled by the time request returns.
    if (!x->devicepath) {
        x->kind = kDevicePath;
        request(x, "path_set_path", "this_device");
        if (!x->devicepath)
            object_error(&x->ob, "could not acquire device path, strict mode inactive");
    }
    x->kind = kMapping;
    record_clear(x->record);
    x->record.state = kPath;
    // The path_curr_id answer to this request fills viewid, which the next line reads. If it stays
    // 0, the object is not in mapping mode and 0 goes out instead of 1.
    request(x, "path_set_path", "dova_set view");
    // A quiet start, used by map_resend, sets up reply handling without watching the selection or
    // reporting 1.
    if (x->viewid != 0 && !quiet)
        observe_view(x);
    x->record.state = kNone;
    object_attr_touch(x, gensym("mapping"));
    if (!quiet)
        send_mapping(x, x->viewid != 0 ? 1 : 0);
}

// Sends from right to left, name, id, then path, so the leftmost outlet fires when the other two
// values have already arrived downstream.
void output_record(t_dova_map *x)
{
    const param_record &r = x->record;
    outlet_anything(x->outlets[2], r.name ? r.name : gensym(""), 0, nullptr);
    t_atom id;
    atom_setlong(&id, r.id);
    outlet_anything(x->outlets[1], gensym("id"), 1, &id);
    if (r.pathlen < 1)
        return;
    // A leading symbol becomes the message name. A path of seven atoms that starts with dova_set
    // goes out as the message dova_set with six arguments.
    if (atom_gettype(r.path) == ATOM_SYMBOL)
        outlet_anything(x->outlets[0], atom_getsym(r.path), static_cast<short>(r.pathlen - 1), r.path + 1);
    else
        outlet_list(x->outlets[0], nullptr, static_cast<short>(r.pathlen), r.path);
}

// Runs from the qelem after a selection, or directly from map_reply for the parameter bound at
// load. pending is emptied first, so one id is handled once.
void finish_mapping(t_dova_map *x)
{
    if (x->pending < 0)
        return;
    const t_atom_long id = x->pending;
    x->pending = -1;
    request_id(x, "obj_set_id", id);
    x->record.id = id;
    // The answer runs take_path, which sets record.id to 0 when strict mode refuses the parameter.
    // The test below then leaves lastid at the last accepted one.
    request(x, "obj_get_path", "");
    x->record.state = kNone;
    if (x->record.id != 0)
        x->lastid = x->record.id;
}

// The parameter's path is in: unless it is one of the object's own device
// in strict mode, read its range, default and name, and output it.
void take_path(t_dova_map *x, long ac, t_atom *av)
{
    if (x->strict && x->devicepath) {
        const long n = static_cast<long>(atombuf_count(x->devicepath));
        // A parameter of this device has the device's path plus two more atoms. With a device path
        // of 5 atoms, a path of 7 whose first 5 are equal is refused, while one of 7 that differs
        // in any of those 5 is accepted.
        bool own = ac == n + 2;
        for (long i = 0; own && i < n; ++i)
            own = atom_equal(av + i, x->devicepath->a_argv + i) != 0;
        if (own) {
            x->record.id = 0;
            // After a refusal the object stays in mapping mode and watches the selection again.
            if (x->viewid != 0)
                observe_view(x);
            x->record.state = kNone;
            return;
        }
    }
    record_setpath(x->record, ac, av);
    static const struct {
        int32_t state;
        const char *property;
    } reads[] = {{kMinimum, "min"}, {kMaximum, "zez"}, {kDefault, "default_value"}, {kName, "name"}};
    // state must be set before each request, as it alone tells take_property where the value goes.
    // The reads come before stop_mapping, which sets kind to kIdle and so would make map_reply
    // drop their answers.
    for (const auto &r : reads) {
        x->record.state = r.state;
        request(x, "obj_get", r.property);
    }
    stop_mapping(x);
    output_record(x);
    // Bound last, because the object's id is part of what the host is asked to hold for the
    // finished mapping.
    request_id(x, "obj_set_id", x->record.id);
}

void take_property(t_dova_map *x, t_atom *av)
{
    switch (x->record.state) {
    case kMinimum: x->record.minimum = atom_getfloat(av); break;
    case kMaximum: x->record.maximum = atom_getfloat(av); break;
    case kDefault: x->record.default_value = atom_getfloat(av); break;
    case kName: x->record.name = atom_getsym(av); break;
    default: break;
    }
}

void handle_mapping(t_dova_map *x, t_symbol *s, long ac, t_atom *av)
{
    if (s == gensym("path_curr_id")) {
        x->viewid = atom_getlong(av);
    } else if (s == gensym("obs_id_val")) {
        const t_atom_long id = atom_getlong(av);
        // A selection that goes empty before the qelem has run withdraws the waiting id.
        if (id == 0) {
            x->pending = -1;
            qelem_unset(x->finish);
        } else if (x->record.state != kObserver) {
            if (x->backup.id != 0)
                record_clear(x->backup);
            // The work is left to the qelem, so this reply handler returns before finish_mapping
            // sends its own requests. A second selection before it runs replaces the first.
            x->pending = id;
            qelem_set(x->finish);
        }
    } else if (s == gensym("obj_path")) {
        take_path(x, ac, av);
    } else if (s == gensym("obj_prop_val")) {
        take_property(x, av);
    }
}

void map_reply(t_dova_map *x, t_symbol *, long ac, t_atom *av)
{
    dova_client_take_reply(ac, av, [x](t_symbol *s, long n, t_atom *a, const char *) {
        // The handlers read the first atom without a test, so empty replies stop here.
        if (n < 1)
            return;
        switch (x->kind) {
        case kMapping: handle_mapping(x, s, n, a); break;
        case kDevicePath:
            if (s == gensym("path_curr_id")) {
                request_id(x, "obj_set_id", atom_getlong(a));
                request(x, "obj_get_path", "");
            } else if (s == gensym("obj_path")) {
                if (x->devicepath)
                    atombuf_free(x->devicepath);
                x->devicepath = atombuf_new(n, a);
                request(x, "obj_set_id", "0");
            }
            break;
        case kBoundId:
            if (s == gensym("obj_id")) {
                const t_atom_long id = atom_getlong(a);
                // A parameter bound earlier goes through the same steps as a fresh pick, but
                // without the qelem. viewid is 0 here, so the stop_mapping in take_path does
                // nothing and no mapping 0 is sent.
                if (id != 0) {
                    x->kind = kMapping;
                    x->record.id = id;
                    x->pending = id;
                    finish_mapping(x);
                } else {
                    x->kind = kIdle;
                    record_clear(x->record);
                }
            }
            break;
        default: break;
        }
    });
}

t_atom_long map_sendmessage(t_dova_map *x, const char *selector, const char *text)
{
    return dova_client_defer_reply(&x->ob, as_method(map_reply), selector, text);
}

void map_bang_do(t_dova_map *x)
{
    if (!map_check(x, false))
        return;
    if (x->viewid != 0)
        stop_mapping(x);
    else
        start_mapping(x, false);
}

void map_int_do(t_dova_map *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !map_check(x, false))
        return;
    if (atom_getlong(av) != 0)
        start_mapping(x, false);
    else
        stop_mapping(x);
}

void map_cancel_do(t_dova_map *x)
{
    if (map_check(x, false))
        stop_mapping(x);
}

void map_unmap_do(t_dova_map *x)
{
    if (map_check(x, false)) {
        const t_atom_long id = x->record.id;
        stop_mapping(x);
        request(x, "obj_set_id", "0");
        record_clear(x->record);
        // Nothing is sent when no parameter was held on entry. Otherwise the outlets fire in the
        // same right-to-left order as in output_record.
        if (id != 0) {
            outlet_anything(x->outlets[2], gensym("<none>"), 0, nullptr);
            t_atom zero;
            atom_setlong(&zero, 0);
            outlet_anything(x->outlets[1], gensym("id"), 1, &zero);
            outlet_anything(x->outlets[0], gensym("<none>"), 0, nullptr);
        }
    }
    x->viewid = 0;
    object_attr_touch(x, gensym("mapping"));
}

void map_bang(t_dova_map *x)
{
    defer(x, as_method(map_bang_do), nullptr, 0, nullptr);
}

void map_int(t_dova_map *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    defer(x, as_method(map_int_do), nullptr, 1, &a);
}

void map_cancel(t_dova_map *x)
{
    defer(x, as_method(map_cancel_do), nullptr, 0, nullptr);
}

void map_unmap(t_dova_map *x)
{
    defer(x, as_method(map_unmap_do), nullptr, 0, nullptr);
}

void send_value(t_dova_map *x, const char *selector, long ac, t_atom *av)
{
    outlet_anything(x->outlets[4], gensym(selector), static_cast<short>(ac), av);
}

void map_getrange(t_dova_map *x)
{
    // The check can start the load query, but its result is not needed: the range comes from the
    // record as last read, and nothing goes out while id is 0.
    map_check(x, true);
    if (x->record.id == 0)
        return;
    t_atom av[2];
    atom_setfloat(av, x->record.minimum);
    atom_setfloat(av + 1, x->record.maximum);
    send_value(x, "range", 2, av);
}

void map_getdefault(t_dova_map *x)
{
    map_check(x, true);
    if (x->record.id == 0)
        return;
    t_atom a;
    atom_setfloat(&a, x->record.default_value);
    send_value(x, "default", 1, &a);
}

void map_resend(t_dova_map *x)
{
    // With persistence on, or with nothing accepted so far, there is nothing to look up again.
    if (x->lastid == 0 || x->persistence != 0)
        return;
    stop_mapping(x);
    // Mapping mode is entered so that the obj_path answer reaches take_path, which reads the
    // properties afresh and outputs the record.
    start_mapping(x, true);
    request_id(x, "obj_set_id", x->lastid);
    x->record.id = x->lastid;
    request(x, "obj_get_path", "");
    x->record.state = kNone;
    if (x->record.id != 0) {
        request(x, "path_set_path", "");
        request(x, "obj_set_id", "0");
    }
}

t_zov_err map_notify(t_dova_map *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (!sender || sender != x->client.device)
        return ERR_NONE;
    // The device pointer must be dropped when the device goes away, before later code can call it.
    if (msg == gensym("free"))
        dova_client_forget(x->client);
    else if (msg == gensym("resend_DovaAPI_ids"))
        defer(x, as_method(map_resend), nullptr, 0, nullptr);
    else if (msg == gensym("deviceready") || msg == gensym("deviceready_nobang"))
        map_check(x, true);
    return ERR_NONE;
}

void map_assist(t_dova_map *, void *, long kind, long i, char *text)
{
    static const char *outlets[] = {"path", "id", "name", "mapping 1/0", "dumpout"};
    if (kind == 1 && i == 0)
        std::strcpy(text, "bang, int, messages in");
    else if (kind == 2 && i >= 0 && i < 5)
        std::strcpy(text, outlets[i]);
}

t_zov_err get_mapping(t_dova_map *x, t_object *, long *ac, t_atom **av)
{
    if (dova_answer_one(ac, av) != ERR_NONE)
        return ERR_FAILED;
    atom_setlong(*av, x->viewid != 0 ? 1 : 0);
    return ERR_NONE;
}

t_zov_err set_mapping(t_dova_map *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1)
        return ERR_NONE;
    // An attribute typed in the box is set from map_new, before the object is listed in s_maps or
    // has checked its device, so the request is refused with a warning.
    if (x->loading) {
        object_warn(&x->ob, "cannot start mapping during object load");
        return ERR_NONE;
    }
    t_atom a;
    atom_setlong(&a, atom_getlong(av));
    defer(x, as_method(map_int_do), nullptr, 1, &a);
    return ERR_NONE;
}

void *map_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_dova_map *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->client.owner = &x->ob;
    // Outlets are created from right to left, so the rightmost one, dumpout, comes first.
    x->outlets[4] = outlet_new(x, nullptr);
    object_obex_store(x, gensym("dumpout"), static_cast<t_object *>(x->outlets[4]));
    for (int i = 3; i >= 0; --i)
        x->outlets[i] = outlet_new(x, nullptr);
    x->finish = qelem_new(x, as_method(finish_mapping));
    x->pending = -1;
    long available = 1;
    // Filled in before attr_args_process, so a persistence attribute typed in the box replaces
    // this default.
    set_persistent_mapping_availability(&x->ob, &available);
    x->persistence = available;
    record_clear(x->record);
    record_clear(x->backup);
    x->loading = 1;
    attr_args_process(x, ac, av);
    x->loading = 0;
    if (!s_maps)
        s_maps = new std::vector<t_dova_map *>;
    s_maps->push_back(x);
    map_check(x, true);
    return x;
}

void map_free(t_dova_map *x)
{
    x->client.freeing = true;
    if (s_maps) {
        // Taken off the list before anything is torn down, so that start_mapping in another object
        // cannot reach this one. The last object deletes the list and map_new makes it again.
        s_maps->erase(std::remove(s_maps->begin(), s_maps->end(), x), s_maps->end());
        if (s_maps->empty()) {
            delete s_maps;
            s_maps = nullptr;
        }
    }
    stop_mapping(x);
    if (x->devicepath)
        atombuf_free(x->devicepath);
    x->devicepath = nullptr;
    request(x, "path_set_path", "");
    request(x, "obj_set_id", "0");
    request(x, "free", "");
    // The requests above need the device, so it is forgotten after them. The qelem is then freed
    // before the records that finish_mapping would use.
    dova_client_forget(x->client);
    if (x->finish)
        qelem_free(x->finish);
    record_clear(x->record);
    record_clear(x->backup);
}

// Both values are parsed as text, so a label of several words needs its own inner quotes to stay
// one symbol.
void add_onoff(const char *name, const char *label)
{
    t_symbol *a = gensym(name);
    class_attr_addattr_parse(s_class, a, "style", gensym("symbol"), 0, "onoff");
    class_attr_addattr_parse(s_class, a, "label", gensym("symbol"), 0, label);
}

} // namespace

extern "C" ZOV_API void ext_main(void *)
{
    s_class = class_new("dova.map", as_method(map_new), as_method(map_free), sizeof(t_dova_map), nullptr,
                        ATOM_VARARGS, 0);
    class_obexoffset_set(s_class, offsetof(t_dova_map, obex));
    class_addmethod(s_class, as_method(map_bang), "bang", 0);
    class_addmethod(s_class, as_method(map_int), "int", ATOM_LONG, 0);
    class_addmethod(s_class, as_method(map_cancel), "cancel", 0);
    class_addmethod(s_class, as_method(map_unmap), "unmap", 0);
    class_addmethod(s_class, as_method(map_getrange), "getrange", 0);
    class_addmethod(s_class, as_method(map_getdefault), "getdefault", 0);
    class_addmethod(s_class, as_method(map_sendmessage), "api_sendmessage", ATOM_PRIVATE, 0);
    class_addmethod(s_class, as_method(map_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(s_class, as_method(object_obex_dumpout), "dumpout", ATOM_PRIVATE, 0);
    class_addmethod(s_class, as_method(map_assist), "assist", ATOM_PRIVATE, 0);
    t_symbol *chr = gensym("char");
    class_addattr(s_class, attr_offset_new("mapping", chr, 0, as_method(get_mapping), as_method(set_mapping),
                                           offsetof(t_dova_map, mapping)));
    add_onoff("mapping", "\"Mapping Mode Enabled (listening)\"");
    // Without accessors this attribute reads and writes the strict field directly, and take_path
    // sees a change at the next selection.
    class_addattr(s_class, attr_offset_new("strict", chr, 0, nullptr, nullptr, offsetof(t_dova_map, strict)));
    add_onoff("strict", "\"Disallow Mapping to This Device\"");
    dova_client_add_persistence(s_class, offsetof(t_dova_map, persistence));
    class_register(gensym("box"), s_class);
}
