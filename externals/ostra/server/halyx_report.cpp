/*
 * Turns notifications from patchers, views and objects into parameter notifications on the state
 * tree. Most of them end in halyx_report_attribute, which drops objects without a node and sends
 * only watched attributes, plus their buddies. New boxes are queued by halyx_view_notified and
 * mirrored later by halyx_flush_pending, while text changes are found by polling. Attribute
 * changes on a patcher are also collected between the begin and end of a transaction and then
 * applied to its boxes.
 */
#include "halyx_report.h"

#include "halyx_mirror.h"
#include "halyx_patchers.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/registration.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/class.h"
#include "zov/hashtab.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool is_watched(halyx_tables *t, t_object *x, t_symbol *attr)
{
    // Watching is per class, so a class without a list watches nothing.
    auto found = t->watched.find(object_classname(x));
    return found != t->watched.end() &&
           std::find(found->second.begin(), found->second.end(), attr) != found->second.end();
}

// A dictionary-valued attribute named PREFIX_dictionary stands for the
// watched parameters PREFIX_KEY, one per key; answers whether any was sent.
bool report_dictionary(halyx_tables *t, t_object *x, t_symbol *attr, int64_t uid)
{
    const char *marker = strstr(attr->s_name, "_dictionary");
    if (!marker)
        return false;
    t_object *value = object_attr_getobj(x, attr);
    if (!value || object_classname(value) != sym("dictionary"))
        return false;
    auto *d = reinterpret_cast<t_dictionary *>(value);
    long count = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &count, &keys) != ERR_NONE)
        return false;
    // For `foo_dictionary` with keys `a` and `b` the prefix is `foo` and the candidates are
    // `foo_a` and `foo_b`; those that are watched are sent.
    std::string prefix(attr->s_name, (size_t)(marker - attr->s_name));
    bool any = false;
    for (long i = 0; i < count; ++i) {
        std::string name = (prefix + "_" + keys[i]->s_name).substr(0, 255);
        if (is_watched(t, x, sym(name.c_str()))) {
            HLXState_NotifyParam(t->state, uid, name.c_str());
            any = true;
        }
    }
    dictionary_freekeys(d, count, keys);
    // False when no key matched, so report_one goes on to try the attribute under its own name.
    return any;
}

void report_one(halyx_tables *t, t_object *x, t_symbol *attr, int64_t uid)
{
    if (report_dictionary(t, x, attr, uid))
        return;
    if (is_watched(t, x, attr))
        HLXState_NotifyParam(t->state, uid, attr->s_name);
}

// The name of the attribute an "attr_modified" notification is about.
t_symbol *modified_name(void *attr)
{
    return attr ? static_cast<t_symbol *>(object_method(attr, sym("getname"))) : nullptr;
}

// The class's own attribute behind a style name, or the name itself.
t_symbol *style_mapped(t_object *x, t_symbol *name)
{
    auto *table = static_cast<hashtab *>(class_extra_lookup(object_class(x), sym("stylemaptab")));
    void *attr = nullptr;
    // Without a table, an entry or a name behind the entry, the style name itself is used.
    if (table && hashtab_lookup(table, name, &attr) == ERR_NONE && attr)
        if (t_symbol *mapped = modified_name(attr))
            return mapped;
    return name;
}

void end_transaction(halyx_tables *t, t_object *patcher, const std::vector<t_symbol *> &names)
{
    for (t_symbol *name : names)
        for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
            t_object *o = jbox_get_object(b);
            t_symbol *cls = o ? object_classname(o) : nullptr;
            if (!o || !t->supported.count(cls) || cls == sym("jpatcher") ||
                object_attr_getsym(o, sym("style")) != sym(""))
                continue;
            // The names come from the patcher, so each is translated per box before the watch list
            // of the box's class is asked.
            t_symbol *mapped = style_mapped(o, name);
            if (is_watched(t, o, mapped))
                halyx_report_attribute(t, o, mapped);
        }
}

} // namespace

void halyx_report_attribute(halyx_tables *t, t_object *x, t_symbol *attr)
{
    int64_t uid = HLXIDForObject(x);
    // Callers may pass null when a profile names no attribute, and objects that were never
    // mirrored have no uid.
    if (uid <= 0 || !attr)
        return;
    // Suppresses the attribute itself for that one object; its buddies below are still sent.
    if (halyx_get_ignore_updates() != x)
        report_one(t, x, attr, uid);
    if (const std::vector<t_symbol *> *buddies = ap_buddy_attrs(&t->profiles, object_classname(x), attr))
        for (t_symbol *buddy : *buddies)
            report_one(t, x, buddy, uid);
}

void halyx_patcher_notified(halyx_tables *t, t_object *patcher, t_symbol *msg, void *data)
{
    if (msg == sym("attr_modified")) {
        t_symbol *name = modified_name(data);
        if (!name)
            return;
        if (is_watched(t, patcher, name))
            halyx_report_attribute(t, patcher, name);
        // Collected whether or not the patcher's own class watches it, because the boxes may watch
        // the attribute behind it. Without an open transaction the name is not kept.
        if (t_symbol *key = halyx_object_findname(patcher)) {
            auto open = t->transactions.find(key);
            if (open != t->transactions.end())
                open->second.push_back(name);
        }
        return;
    }
    // The patcher's view and boxes are walked during the removal, so it is done at this message.
    if (msg == sym("willfree"))
        halyx_remove_patcher_mirror(t, patcher);
}

void halyx_object_notified(halyx_tables *t, t_object *x, t_symbol *msg, void *data)
{
    if (msg == sym("attr_modified")) {
        t_symbol *name = modified_name(data);
        if (name && is_watched(t, x, name))
            halyx_report_attribute(t, x, name);
        return;
    }
    if (msg == sym("free")) {
        // Narrows the removal to named objects of supported classes.
        if (halyx_object_findname(x) && t->supported.count(object_classname(x)))
            HLXRemoveObject(t, x);
        return;
    }
    bool button = msg == sym("button_pressed") || msg == sym("button_activated");
    if (button || msg == sym("modified") || msg == sym("setvalueof")) {
        // The state is 1 only while the report runs, so whatever reads it during the notification
        // sees a press, and it is back at 0 afterwards.
        if (button)
            halyx_set_button_state(x, 1);
        t_symbol *attr = sym("distance");
        if (t_dictionary *profile = ap_halyx_attrs(&t->profiles, object_classname(x))) {
            // A class with a profile takes the attribute from `mod` in place of `distance`; if
            // that leaves null, nothing is reported.
            attr = nullptr;
            dictionary_getsym(profile, sym("mod"), &attr);
        }
        halyx_report_attribute(t, x, attr);
        if (button)
            halyx_set_button_state(x, 0);
        return;
    }
    if (msg == sym("message_pressed"))
        halyx_report_attribute(t, x, sym("value"));
}

// Answers true only when a box was queued, which tells the caller that halyx_flush_pending has
// work to do.
bool halyx_view_notified(halyx_tables *t, t_object *view, t_symbol *msg, t_object *box)
{
    if (msg == sym("attr_modified")) {
        // For this message the last argument is the changed attribute and not a box, so it must be
        // handled before anything treats it as one.
        halyx_object_notified(t, view, msg, box);
        return false;
    }
    if (msg == sym("begintransaction") || msg == sym("endtransaction")) {
        t_object *patcher = patcherview_get_patcher(view);
        t_symbol *key = patcher ? halyx_object_findname(patcher) : nullptr;
        if (!key)
            return false;
        if (msg == sym("begintransaction")) {
            // A second begin without an end starts the collection afresh.
            t->transactions[key].clear();
            return false;
        }
        auto open = t->transactions.find(key);
        if (open == t->transactions.end())
            return false;
        std::vector<t_symbol *> names;
        // Taken out and the entry erased before reporting, so a patcher change that arrives
        // meanwhile is not collected into a finished transaction.
        names.swap(open->second);
        t->transactions.erase(open);
        end_transaction(t, patcher, names);
        return false;
    }
    t_object *o = box ? jbox_get_object(box) : nullptr;
    if (!o)
        return false;
    // The view's patcher, which is the box's.
    t_object *patcher = patcherview_get_patcher(view);
    if (!patcher)
        patcher = jbox_get_patcher(box);
    if (msg == sym("boxnotify_newobject")) {
        t_symbol *cls = object_classname(o);
        if (cls == sym("ostra.frame"))
            halyx_listen_to(t, o);
        if (patcher && t->supported.count(cls) && cls != sym("jpatcher") && !halyx_object_is_added(o)) {
            // Only queued here; the node is created when the queue is flushed.
            t->pending_boxes.push_back(box);
            return true;
        }
        return false;
    }
    if (msg == sym("boxnotify_freeobject")) {
        // Keeps the flush from reaching a box that has been freed.
        t->pending_boxes.erase(std::remove(t->pending_boxes.begin(), t->pending_boxes.end(), box),
                               t->pending_boxes.end());
        return false;
    }
    if (msg == sym("boxnotify_zorder") && halyx_object_is_added(o) && patcher) {
        auto order = t->orders.find(halyx_object_findname(patcher));
        if (order == t->orders.end())
            return false;
        // The patcher already has the new box order, so the name is taken out and put back before
        // the next mirrored box. With A, B, C, D all numbered and C moved before B, removal marks
        // from index 2 and insertion from index 1: C, B and D are reported, A is not.
        halyx_order_remove(order->second, halyx_object_findname(o));
        std::vector<t_object *> behind = halyx_mirrored_after(t, patcher, o);
        t_object *next = behind.empty() ? nullptr : behind.front();
        if (next)
            halyx_order_insert_under(order->second, halyx_object_findname(o), halyx_object_findname(next));
        else
            halyx_order_append(order->second, halyx_object_findname(o));
        // Every member from the first stale position on has moved.
        long from = std::max(order->second->first_stale, 0L);
        const std::vector<t_symbol *> &members = order->second->members;
        // A copy, so the loop below does not depend on the list while notifications go out.
        std::vector<t_symbol *> moved(members.begin() + std::min<long>(from, (long)members.size()), members.end());
        for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
            t_object *other = jbox_get_object(b);
            if (other && std::find(moved.begin(), moved.end(), halyx_object_findname(other)) != moved.end())
                HLXState_NotifyParam(t->state, HLXIDForObject(other), "zorder");
        }
    }
    return false;
}

void halyx_flush_pending(halyx_tables *t)
{
    std::vector<t_object *> boxes;
    // The queue is emptied first, so a box queued during the flush waits for the next one and does
    // not disturb this loop.
    boxes.swap(t->pending_boxes);
    for (t_object *box : boxes) {
        t_object *o = jbox_get_object(box);
        // A scan may have mirrored the object since it was queued.
        if (o && !halyx_object_is_added(o))
            HLXAddObjectWithJbox(t, box);
    }
}

void halyx_text_poll(halyx_tables *t)
{
    std::vector<std::pair<t_symbol *, t_symbol *>> changed;
    for (auto &[name, cached] : t->text_cache) {
        auto *o = static_cast<t_object *>(object_findregistered(sym("box"), name));
        t_object *box = o ? halyx_get_object_jbox(o) : nullptr;
        // The held object's box is asked for its text field; an object without one is taken to be
        // the box itself.
        t_object *field = o ? jbox_get_textfield(box ? box : o) : nullptr;
        if (!field)
            continue;
        char *chars = nullptr;
        long size = 0;
        object_method(field, sym("gettextptr"), &chars, &size);
        // The length is bounded by size, and a null or empty text gives the empty symbol.
        t_symbol *text = sym(chars && size > 0 ? std::string(chars, strnlen(chars, (size_t)size)).c_str() : "");
        // Symbols are unique per text, so comparing pointers compares the texts.
        if (text != cached) {
            cached = text;
            changed.emplace_back(name, text);
        }
    }
    // Reports go out after the walk, so nothing they cause can disturb the cache while it is being
    // iterated.
    for (auto &[name, text] : changed) {
        auto *o = static_cast<t_object *>(object_findregistered(sym("box"), name));
        // A change of text re-sends both rectangles along with the text; those the class does not
        // watch are dropped on the way.
        for (const char *attr : {"patching_rect", "presentation_rect", "textfield"})
            halyx_report_attribute(t, o, sym(attr));
    }
}
