/*
 * Finds the host's device object through the owner's patcher, sends it text requests under the
 * client's box path, and carries replies over to a deferred handler. A request first runs the
 * check, which fills in the device and box path kept in the shared dova_client, so later requests
 * skip the lookups. A reply travels as two string objects that the deferring side creates and the
 * taking side frees, so a handler has to take each reply exactly once. Forgetting the device makes
 * the next check search again, unless the client is being freed.
 */
#include "dova_client.h"

#include "dova_api.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <string>

namespace {

// Accepts a null object, so lookups can be chained without a test between them.
t_object *lookup(t_object *x, const char *key)
{
    t_object *found = nullptr;
    if (!x || object_obex_lookup(x, gensym(key), &found) != ERR_NONE)
        return nullptr;
    return found;
}

void take_boxpath(dova_client &c)
{
    // The first path found is kept, even after the device is forgotten.
    if (c.boxpath)
        return;
    if (t_object *box = lookup(c.owner, "#B"))
        c.boxpath = jbox_get_boxpath(reinterpret_cast<t_jbox *>(box));
}

} // namespace

bool dova_client_check(dova_client &c, const dova_check_rules &rules)
{
    // With both in hand, the rules are not consulted again, and "ready" is not asked a second
    // time.
    if (c.device && c.boxpath)
        return true;
    if (c.freeing)
        return false;
    if (!c.device) {
        t_object *patcher = lookup(c.owner, "#P");
        if (patcher && rules.top_level)
            patcher = jpatcher_get_toppatcher(patcher);
        t_object *device = lookup(patcher, "##plugdevice##");
        if (!device)
            return false;
        // Stored before the ready test below: a device that is not ready yet is kept, and the next
        // check neither searches nor attaches again.
        c.device = device;
        if (rules.attach)
            object_attach_byptr_register(c.owner, device, gensym("nobox"));
    }
    if (rules.require_ready && !object_attr_getlong(c.device, gensym("ready")))
        return false;
    take_boxpath(c);
    return c.boxpath != nullptr;
}

void dova_client_request(dova_client &c, const dova_check_rules &rules, const char *selector, const char *text,
                         const char *subkey)
{
    if (!dova_client_check(c, rules))
        return;
    t_string *argument = string_new(text ? text : "");
    if (!argument)
        return;
    std::string identity = c.boxpath->s_name;
    // With the path p and the key k the identity is "p k".
    if (subkey)
        identity += std::string(" ") + subkey;
    t_atom av[3], rv;
    atom_setsym(av, gensym(identity.c_str()));
    atom_setsym(av + 1, gensym(selector ? selector : ""));
    atom_setobj(av + 2, argument);
    object_method_typed(c.device, gensym("api_handlemessage"), 3, av, &rv);
    // The argument belongs to this function, so it is released once the call has returned.
    object_free(argument);
}

void dova_client_forget(dova_client &c)
{
    if (c.device)
        object_detach_byptr(c.owner, c.device);
    c.device = nullptr;
}

t_atom_long dova_client_defer_reply(t_object *owner, method handler, const char *selector, const char *text)
{
    if (!selector)
        return -1;
    char *converted = dova_api_restring_fromdova(text ? text : "");
    if (!converted)
        return -1;
    t_atom av[2];
    // Either string may come out null; the taking side tests each one separately.
    atom_setobj(av, string_new(selector));
    atom_setobj(av + 1, string_new(converted));
    sysmem_freeptr(converted);
    defer(owner, handler, nullptr, 2, av);
    return 0;
}

void dova_client_take_reply(
    long ac, t_atom *av, const std::function<void(t_symbol *selector, long ac, t_atom *av, const char *text)> &act)
{
    if (ac < 2 || !av)
        return;
    auto *selector = static_cast<t_string *>(atom_getobj(av));
    auto *text = static_cast<t_string *>(atom_getobj(av + 1));
    if (selector && text) {
        long parsed_count = 0;
        t_atom *parsed = nullptr;
        atom_setparse(&parsed_count, &parsed, string_getptr(text));
        act(gensym(string_getptr(selector)), parsed_count, parsed, string_getptr(text));
        // The parsed atoms live only during act, which must copy what it wants to keep.
        if (parsed)
            sysmem_freeptr(parsed);
    }
    // Each string is freed on its own, so one is still released when the other is missing.
    if (selector)
        object_free(selector);
    if (text)
        object_free(text);
}

void dova_client_add_persistence(t_class *c, std::size_t offset)
{
    t_symbol *name = gensym("_persistence"), *lng = gensym("long");
    class_addattr(c, attr_offset_new("_persistence", lng, 0, nullptr, nullptr, static_cast<long>(offset)));
    class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, "onoff");
    // The escaped quotes keep the label together as one atom when the text is parsed.
    class_attr_addattr_parse(c, name, "label", gensym("symbol"), 0, "\"Use Persistent Mapping\"");
    for (const char *flag : {"hidefromquickref", "undocumented", "nofreeze", "dragdisabled", "save"})
        class_attr_addattr_parse(c, name, flag, lng, 0, "1");
}

t_zov_err dova_answer_one(long *ac, t_atom **av)
{
    if (!*av || *ac < 1) {
        *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av)
            return ERR_FAILED;
    }
    *ac = 1;
    return ERR_NONE;
}
