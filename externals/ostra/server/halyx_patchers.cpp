/*
 * Decides what is mirrored and when. The first frame in a patcher creates the patcher's node,
 * order list and view at once and defers the scan of its boxes; the last frame to go takes the
 * mirror down. A scan can be repeated: it adds missing nodes and missing parameters and leaves the
 * rest. Client data lives in the same tables under client_lock, keyed by the uid written as
 * decimal text.
 */
#include "halyx_patchers.h"

#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"

#include <jansson.h>

#include <cstdlib>

namespace {

bool s_grid_checked = false;
bool s_grid_compatible = true;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

void add_node(halyx_tables *t, t_object *x, t_object *parent)
{
    halyx_listen_to(t, x);
    // Parameters hang under the node's uid, so they are added only once the node exists.
    if (HLXCreateNodeForObject(t, x, parent) == 0)
        HLXAddParametersForObject(t, x);
}

void add_first_view(halyx_tables *t, t_object *patcher)
{
    // The patcher must already have its node, or creating the view under it fails.
    t_object *view = jpatcher_get_firstview(patcher);
    if (view && !halyx_object_is_added(view))
        add_node(t, view, patcher);
}

// Deferred: the patcher's last frame may have gone, and the patcher with
// it, before the scan runs; only a patcher still framed is scanned.
void scan_routine(t_object *, t_symbol *, short ac, t_atom *av)
{
    halyx_tables *t = halyx_tables_get();
    if (!t || ac < 1)
        return;
    auto *patcher = static_cast<t_object *>(atom_getobj(av));
    // The pointer serves only as a key here; the patcher itself is not touched before the table
    // confirms it.
    if (t->patcher_counts.count(patcher))
        halyx_scan_patcher(t, patcher);
}

long frame_count(halyx_tables *t, t_object *patcher)
{
    auto found = t->patcher_counts.find(patcher);
    return found == t->patcher_counts.end() ? 0 : found->second;
}

} // namespace

void halyx_ostra_frame_init(halyx_tables *t, t_object *frame)
{
    if (t_object *patcher = halyx_patcher_of(frame))
        add_first_view(t, patcher);
}

void halyx_patcher_increment(halyx_tables *t, t_object *patcher)
{
    // Later frames in the same patcher only raise the counts.
    if (frame_count(t, patcher) == 0) {
        add_node(t, patcher, nullptr);
        t_symbol *name = halyx_object_name(patcher);
        // The list has to exist before the deferred scan, since boxes added to a patcher without
        // one are not ordered.
        if (!t->orders.count(name))
            t->orders[name] = halyx_order_new();
        add_first_view(t, patcher);
        // A patcher that is activated again already carries the attribute.
        if (!object_attr_get(patcher, sym("halyx_dsp_status"))) {
            object_addattr_parse(patcher, "halyx_dsp_status", sym("long"), 768, "0");
        }
        t_atom a;
        atom_setobj(&a, patcher);
        defer_low(t->listener, reinterpret_cast<method>(reinterpret_cast<void (*)()>(scan_routine)),
                  sym("halyx_scan"), 1, &a);
    }
    // Raised before the deferred scan runs, which looks for the patcher in this table.
    ++t->patcher_counts[patcher];
    ++t->session_count;
}

void halyx_patcher_decrement(halyx_tables *t, t_object *patcher)
{
    long count = frame_count(t, patcher);
    // With two frames the count drops to 1 and the mirror stays; with one the mirror goes while
    // the count still stands at 1.
    if (count == 1)
        halyx_remove_patcher_mirror(t, patcher);
    --t->session_count;
    if (count <= 1)
        t->patcher_counts.erase(patcher);
    else
        t->patcher_counts[patcher] = count - 1;
}

void halyx_remove_patcher_mirror(halyx_tables *t, t_object *patcher)
{
    // Dropped first, so removing the boxes below finds no list and spends no time on reordering.
    auto order = t->orders.find(halyx_object_findname(patcher));
    if (order != t->orders.end()) {
        halyx_order_free(order->second);
        t->orders.erase(order);
    }
    if (t_object *view = jpatcher_get_firstview(patcher); view && halyx_object_is_added(view))
        HLXRemoveObject(t, view);
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
        t_object *o = jbox_get_object(b);
        if (!o)
            continue;
        // A subpatcher that holds frames of its own is mirrored in its own right and stays.
        if (halyx_object_is_added(o) && (object_classname(o) != sym("jpatcher") || frame_count(t, o) < 1))
            HLXRemoveObject(t, o);
        if (object_classname(o) == sym("ostra.frame"))
            halyx_stop_listening(t, o);
    }
    // Comes after its view and boxes, so children leave the tree before their parent. The test
    // also lets this run when nothing was mirrored.
    if (halyx_object_is_added(patcher))
        HLXRemoveObject(t, patcher);
}

void halyx_scan_patcher(halyx_tables *t, t_object *patcher)
{
    // An existing node may still lack parameters, because the client can add watched attributes
    // after the node was made.
    if (halyx_object_is_added(patcher))
        HLXAddParametersForObject(t, patcher);
    else
        add_node(t, patcher, nullptr);
    if (t_object *view = jpatcher_get_firstview(patcher)) {
        if (!halyx_object_is_added(view))
            add_node(t, view, patcher);
        else
            HLXAddParametersForObject(t, view);
    }
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
        t_object *o = jbox_get_object(b);
        if (!o)
            continue;
        t_symbol *cls = object_classname(o);
        if (t->supported.count(cls) && cls != sym("jpatcher")) {
            HLXAddObjectWithJbox(t, b);
            // Does the work for boxes mirrored earlier, where HLXAddObjectWithJbox creates no
            // node; for a new one the parameters already exist and are skipped.
            HLXAddParametersForObject(t, o);
        }
        if (cls == sym("ostra.frame"))
            halyx_listen_to(t, o);
    }
}

void HLXAddObjectWithJbox(halyx_tables *t, t_object *box)
{
    t_object *o = jbox_get_object(box);
    if (!o)
        return;
    if (object_classname(o) == sym("dova.grid") && !s_grid_checked) {
        s_grid_checked = true;
        s_grid_compatible = object_attr_get(o, sym("touchy")) != nullptr;
        if (!s_grid_compatible) {
            object_warn(t->listener, "This version of dova.grid is not fully compatible with Ostra.");
            object_warn(t->listener, "Please update to Zov 6.1.4 or higher");
            return;
        }
    }
    t_object *patcher = halyx_patcher_of(o);
    // An object already in the tree skips node creation but still passes the box handling at the
    // end.
    if (!halyx_object_is_added(o) && patcher) {
        if (HLXCreateNodeForObject(t, o, patcher) == 0) {
            t_dictionary *profile = ap_halyx_attrs(&t->profiles, object_classname(o));
            t_atom_long motion = 0, text = 0;
            if (profile) {
                dictionary_getlong(profile, sym("motion"), &motion);
                dictionary_getlong(profile, sym("text"), &text);
            }
            if (motion) {
                // The protocol thread may be walking the list in halyx_motion_set.
                std::lock_guard<std::mutex> hold(t->motion_lock);
                t->motion.push_back(o);
            }
            // The entry makes halyx_text_poll visit this object until HLXRemoveObject erases it.
            if (text)
                t->text_cache[halyx_object_name(o)] = sym("");
            HLXAddParametersForObject(t, o);
        }
    }
    // Here the box is an object separate from the one it holds, so it is listened to as well. The
    // map, keyed by the held object's name, lets HLXRemoveObject stop that.
    if (object_classname(box) == sym("newobj")) {
        halyx_listen_to(t, box);
        t->box_map[halyx_object_name(o)] = box;
    }
}

void halyx_set_supported_objects(halyx_tables *t, const char *json)
{
    json_error_t error;
    json_t *root = json ? json_loads(json, 0, &error) : nullptr;
    // Null or unparsable text leaves root null, which fails this test; the active patchers are
    // scanned all the same. Classes and attributes are only added, so an earlier call's entries
    // remain.
    if (json_is_object(root)) {
        const char *cls;
        json_t *attrs;
        json_object_foreach(root, cls, attrs) {
            // A class whose value is not an array is skipped whole, and below an array item that
            // is not a string is skipped alone. For example, {"slider": ["size", 3]} supports
            // slider and watches `size`.
            if (!json_is_array(attrs))
                continue;
            halyx_add_supported_class(t, sym(cls));
            size_t i;
            json_t *attr;
            json_array_foreach(attrs, i, attr) {
                if (json_is_string(attr))
                    halyx_watch_attribute(t, sym(cls), sym(json_string_value(attr)));
            }
        }
    }
    if (root)
        json_decref(root);
    // Collected first, so that no scan runs inside the walk over patcher_counts.
    std::vector<t_object *> active;
    for (auto &[patcher, count] : t->patcher_counts)
        if (count > 0)
            active.push_back(patcher);
    for (t_object *patcher : active)
        halyx_scan_patcher(t, patcher);
}

void halyx_set_client_param(halyx_tables *t, int64_t uid, int64_t connection, t_symbol *key, t_symbol *value)
{
    // Read before the value is stored, as afterwards a name would be found either way. The first
    // name is announced as added, later ones as changed.
    bool had_name = key == sym("name") && halyx_get_client_data(uid, key);
    halyx_set_client_data(uid, key, value);
    if (key == sym("name") && t->listener) {
        t_atom data[2];
        atom_setlong(&data[0], uid);
        atom_setsym(&data[1], value);
        object_notify(t->listener, sym(had_name ? "halyx_client_data_changed" : "halyx_client_data_added"), data);
    }
    // The connection number travels in the pointer argument itself; a listener must convert it
    // back and not dereference it.
    if (key == sym("halyx_orientation") && t->listener)
        object_notify(t->listener, sym("halyx_orientation"), reinterpret_cast<void *>(connection));
}

void halyx_remove_client(halyx_tables *t, int64_t uid)
{
    char text[32];
    // Client data is keyed by text: uid 42 is stored under "42", and halyx_clients parses it back.
    snprintf(text, sizeof text, "%lld", (long long)uid);
    std::lock_guard<std::mutex> hold(t->client_lock);
    t->client_data.erase(sym(text));
}

std::vector<std::pair<int64_t, t_symbol *>> halyx_clients(halyx_tables *t)
{
    std::vector<std::pair<int64_t, t_symbol *>> out;
    std::lock_guard<std::mutex> hold(t->client_lock);
    for (auto &[key, data] : t->client_data) {
        auto name = data.find(sym("name"));
        // A client that has sent other values but no name yet is left out.
        if (name != data.end())
            out.emplace_back(strtoll(key->s_name, nullptr, 10), name->second);
    }
    return out;
}
