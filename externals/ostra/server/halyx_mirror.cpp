/*
 * Keeps the shared state tree in step with a patcher's objects: an object is registered in the
 * tables by name, gets a node and then parameter nodes, and loses them again on removal.
 * HLXCreateNodeForObject comes first and stores the uid; HLXAddParametersForObject then hangs
 * `zorder` and the class's watched attributes under that uid. The table entry is the shared
 * record: its uid decides whether an object counts as added, and its params map keeps a parameter
 * from being created twice. A parent must be added before its children.
 */
#include "halyx_mirror.h"

#include "hlx_log.h"
#include "zov/attr.h"
#include "zov/post.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/registration.h"

#include <algorithm>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Looks up by registered name and creates nothing: null without tables, without a name or without
// an entry.
halyx_object_entry *entry_of(halyx_tables *t, t_object *x)
{
    t_symbol *name = halyx_object_findname(x);
    if (!t || !name)
        return nullptr;
    auto found = t->objects.find(name);
    return found == t->objects.end() ? nullptr : &found->second;
}

bool is_supported(halyx_tables *t, t_object *x)
{
    return t->supported.count(object_classname(x)) != 0;
}

// Puts `x` into its patcher's order list before the next added, supported
// box behind it, and re-sends the `zorder` of every box that moved.
void order_insert(halyx_tables *t, t_object *patcher, t_object *x)
{
    auto order = t->orders.find(halyx_object_findname(patcher));
    t_symbol *name = halyx_object_findname(x);
    // A patcher without an order list has nothing to maintain, and a name already listed keeps its
    // place.
    if (order == t->orders.end() || halyx_order_contains(order->second, name))
        return;
    // With added boxes A and B around x (A, x, B), this holds B alone: x goes in before B and only
    // B is re-sent, since A keeps its index.
    std::vector<t_object *> behind = halyx_mirrored_after(t, patcher, x);
    if (behind.empty())
        halyx_order_append(order->second, name);
    else
        halyx_order_insert_under(order->second, name, halyx_object_findname(behind.front()));
    for (t_object *o : behind)
        HLXState_NotifyParam(t->state, HLXIDForObject(o), "zorder");
}

void parameter_accessors(halyx_tables *t, t_object *x, t_symbol *attr, ap_accessors *out)
{
    // Accessors the profile holds for this class and attribute replace the generic ones as a whole
    // set.
    if (const ap_accessors *special = ap_getset_cbs(&t->profiles, object_classname(x), attr)) {
        *out = *special;
        return;
    }
    out->count = &AttrGetArgc;
    out->values = &AttrGetArgv;
    out->set = &AttrSetArgs;
}

long profile_long(halyx_tables *t, t_object *x, const char *key)
{
    t_dictionary *d = ap_halyx_attrs(&t->profiles, object_classname(x));
    // Stays 0 when the class has no profile, so a missing flag reads as off.
    t_atom_long value = 0;
    if (d)
        dictionary_getlong(d, sym(key), &value);
    return (long)value;
}

} // namespace

std::vector<t_object *> halyx_mirrored_after(halyx_tables *t, t_object *patcher, t_object *x)
{
    std::vector<t_object *> behind;
    bool after = false;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
        t_object *o = jbox_get_object(b);
        if (!o)
            continue;
        // Collecting starts after x, which is itself left out; the result is empty when x comes
        // last or is not in this patcher.
        if (o == x)
            after = true;
        else if (after && halyx_object_is_added(o) && is_supported(t, o))
            behind.push_back(o);
    }
    return behind;
}

t_symbol *halyx_node_classname(t_object *x)
{
    t_symbol *cls = object_classname(x);
    // Only the reported name changes: the supported, watched and profile lookups go by
    // object_classname, so they still see "number".
    if (cls == sym("number") && object_attr_getlong(x, sym("format")) == 6)
        return sym("flonum");
    return cls;
}

int64_t HLXIDForObject(t_object *x)
{
    halyx_object_entry *e = entry_of(halyx_tables_get(), x);
    // An entry exists before its node does, so a uid that is not positive counts as absent. Zero
    // is never answered here, which leaves it free to mean the root as a parent.
    return e && e->uid > 0 ? e->uid : -1;
}

bool halyx_object_is_added(t_object *x)
{
    return HLXIDForObject(x) > 0;
}

bool halyx_add_supported_class(halyx_tables *t, t_symbol *cls)
{
    // The insertion itself tells whether the class is new, so its profile is loaded once.
    if (!t->supported.insert(cls).second)
        return false;
    ap_load_classname(&t->profiles, cls);
    return true;
}

void halyx_watch_attribute(halyx_tables *t, t_symbol *cls, t_symbol *attr)
{
    std::vector<t_symbol *> &names = t->watched[cls];
    if (std::find(names.begin(), names.end(), attr) == names.end())
        names.push_back(attr);
}

int HLXCreateNodeForObject(halyx_tables *t, t_object *x, t_object *parent)
{
    t_symbol *cls = halyx_node_classname(x);
    if (halyx_object_is_added(x))
        object_error(t->listener, "Halyx: Trying to add object with classname: %s, but that object has already been added",
                     cls->s_name);
    int64_t parent_uid = 0;
    if (parent) {
        parent_uid = HLXIDForObject(parent);
        if (parent_uid < 0) {
            object_error(t->listener,
                         "Halyx: Trying to add object with classname: %s, but the parent of that object has not yet been added",
                         cls->s_name);
            return -1;
        }
    }
    t_symbol *name = halyx_object_name(x);
    if (object_attr_get(x, sym("parameter_enable")))
        object_attr_setlong(x, sym("parameter_enable"), 1);
    // The entry is made before the node and gets its uid only after the tree has answered;
    // HLXIDForObject relies on that uid.
    if (t->objects.count(name)) {
        object_error(t->listener, "Halyx: Trying to register object %p, which has already been registered", x);
    } else {
        t->objects[name];
        halyx_listen_to(t, x);
    }
    // A patcherview also hangs under the patcher but is not one of its boxes, so it takes no place
    // in the order list.
    if (parent && object_classname(parent) == sym("jpatcher") && object_classname(x) != sym("patcherview"))
        order_insert(t, parent, x);

    int64_t uid = 0;
    if (HLXState_CreateObject(t->state, parent_uid, cls->s_name, nullptr, x, &uid) != 0)
        return -1;
    auto found = t->objects.find(name);
    if (found == t->objects.end()) {
        object_error(t->listener, "Halyx: Can't set UID for unregistered object %p", x);
        return -1;
    }
    found->second.uid = uid;
    HLXError_Log(3, "Added to Halyx server %s, with classname %s and uid %ld", "", cls->s_name, (long)uid);
    return 0;
}

void HLXCreateNodeForParameter(halyx_tables *t, t_object *x, t_symbol *attr, int flags)
{
    int64_t owner = HLXIDForObject(x);
    if (owner < 0)
        return;
    // May be null: the parameter is still created then, for instance through profile accessors,
    // but gets no sub-parameters.
    t_object *attr_object = object_attr_get(x, attr);
    ap_accessors a;
    parameter_accessors(t, x, attr, &a);
    int64_t uid = 0;
    if (HLXState_CreateParameter(t->state, owner, nullptr, attr->s_name, a.count, a.values, a.set, flags, attr_object,
                                 &uid) != 0)
        return;
    halyx_object_entry *e = entry_of(t, x);
    if (!e) {
        object_error(t->listener, "Halyx: Can't set attr UID for unregistered object %p", x);
        return;
    }
    // HLXAddParametersForObject tests this map, so a repeated scan does not create the parameter
    // again.
    e->params[attr] = uid;
    if (!attr_object)
        return;
    // These hang under the parameter's own uid, have no setter, and are not recorded in the entry.
    for (const char *sub : {"style", "enumvals"}) {
        if (object_attr_get(attr_object, sym(sub))) {
            int64_t child = 0;
            HLXState_CreateParameter(t->state, uid, nullptr, sub, &AttrGetArgc, &AttrGetArgv, nullptr, 0,
                                     object_attr_get(attr_object, sym(sub)), &child);
        }
    }
}

void HLXAddParametersForObject(halyx_tables *t, t_object *x)
{
    halyx_object_entry *e = entry_of(t, x);
    if (!e || e->uid <= 0)
        return;
    t_symbol *cls = object_classname(x);
    bool container = cls == sym("jpatcher") || cls == sym("patcherview");
    // Patchers and their views have no place in a box order, so they get no `zorder`.
    if (!container && !e->params.count(sym("zorder")))
        HLXCreateNodeForParameter(t, x, sym("zorder"), HLX_PARAM_ORDERED);
    auto watched = t->watched.find(cls);
    if (watched == t->watched.end())
        return;
    for (t_symbol *attr : watched->second) {
        if (entry_of(t, x)->params.count(attr))
            continue;
        // Exact class and attribute pairs are tested first, then names that count for every class,
        // then the profile: `rawsend` of a kslider gives 3, `value` of any class gives 1.
        int flags;
        if (cls == sym("ostra.frame") && attr == sym("ostra_focus"))
            flags = 2;
        else if (cls == sym("kslider") && attr == sym("rawsend"))
            flags = 3;
        else if (attr == sym("moved_touch") || attr == sym("value") || attr == sym("distance"))
            flags = 1;
        else
            flags = (int)ap_halyx_class_attr_flags(&t->profiles, cls, attr);
        HLXCreateNodeForParameter(t, x, attr, flags);
    }
}

void HLXRemoveObject(halyx_tables *t, t_object *x)
{
    if (!halyx_object_is_added(x)) {
        object_error(t->listener, "Halyx: Tried to remove object %p, but that object was never added (had no uid)", x);
        return;
    }
    // Kept in a local because the order list, box map and text cache are all keyed by it, the last
    // one used after the entry is gone.
    t_symbol *name = halyx_object_findname(x);
    if (object_classname(x) != sym("jpatcher")) {
        if (t_object *patcher = halyx_patcher_of(x)) {
            auto order = t->orders.find(halyx_object_findname(patcher));
            // halyx_remove_patcher_mirror drops the whole list beforehand, in which case there is
            // nothing to take the name out of.
            if (order != t->orders.end())
                halyx_order_remove(order->second, name);
        }
    }
    auto box = t->box_map.find(name);
    if (box != t->box_map.end()) {
        halyx_stop_listening(t, box->second);
        t->box_map.erase(box);
    }
    // The uid is read from the entry, so the node has to go before the entry is erased.
    HLXState_RemoveNode(t->state, t->objects[name].uid);
    halyx_stop_listening(t, x);
    t->objects.erase(name);
    if (profile_long(t, x, "motion")) {
        // halyx_motion_set walks this list on a protocol thread; once the lock is released no
        // further message is scheduled for x.
        std::lock_guard<std::mutex> hold(t->motion_lock);
        t->motion.erase(std::remove(t->motion.begin(), t->motion.end(), x), t->motion.end());
    }
    if (profile_long(t, x, "text"))
        t->text_cache.erase(name);
}
