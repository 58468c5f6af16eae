#include "halyx_report.h"

#include "halyx_mirror.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"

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
    return any;
}

void report_one(halyx_tables *t, t_object *x, t_symbol *attr, int64_t uid)
{
    if (report_dictionary(t, x, attr, uid))
        return;
    if (is_watched(t, x, attr))
        HLXState_NotifyParam(t->state, uid, attr->s_name);
}

} // namespace

void halyx_report_attribute(halyx_tables *t, t_object *x, t_symbol *attr)
{
    int64_t uid = HLXIDForObject(x);
    if (uid <= 0 || !attr)
        return;
    if (halyx_get_ignore_updates() != x)
        report_one(t, x, attr, uid);
    if (const std::vector<t_symbol *> *buddies = ap_buddy_attrs(&t->profiles, object_classname(x), attr))
        for (t_symbol *buddy : *buddies)
            report_one(t, x, buddy, uid);
}

void halyx_object_notified(halyx_tables *t, t_object *x, t_symbol *msg, void *data)
{
    if (msg == sym("attr_modified") && data) {
        auto *name = static_cast<t_symbol *>(object_method(data, sym("getname")));
        if (name && is_watched(t, x, name))
            halyx_report_attribute(t, x, name);
        return;
    }
    if (msg == sym("free")) {
        if (halyx_object_findname(x) && t->supported.count(object_classname(x)))
            HLXRemoveObject(t, x);
        return;
    }
    bool button = msg == sym("button_pressed") || msg == sym("button_activated");
    if (button || msg == sym("modified") || msg == sym("setvalueof")) {
        if (button)
            halyx_set_button_state(x, 1);
        t_symbol *attr = sym("distance");
        if (t_dictionary *profile = ap_halyx_attrs(&t->profiles, object_classname(x))) {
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
