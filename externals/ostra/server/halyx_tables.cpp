/*
 * Keeps the process's one set of tables and the lookups on it. Objects are found by the symbol
 * they are registered under, so most calls first turn a pointer into its name and then search a
 * map. Before halyx_tables_create and after halyx_tables_free the getters answer null or 0 and the
 * setters for button states and client data do nothing.
 */
#include "halyx_tables.h"

#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstdio>
#include <memory>

namespace {
std::unique_ptr<halyx_tables> s_tables;
// One mark per thread: a change applied on one thread does not silence reports made on another.
thread_local t_object *s_ignore = nullptr;

// Uid 42 becomes the symbol "42". Equal text gives the same symbol, so the pointer serves as the
// map key; 32 characters hold the longest value, 20 characters and the zero.
t_symbol *client_key(long long uid)
{
    char text[32];
    snprintf(text, sizeof text, "%lld", uid);
    return gensym(text);
}
} // namespace

halyx_tables *halyx_tables_create()
{
    if (!s_tables)
        s_tables = std::make_unique<halyx_tables>();
    return s_tables.get();
}

halyx_tables *halyx_tables_get()
{
    return s_tables.get();
}

// The order lists are owned through plain pointers, which the map would not free, so they go
// before the tables themselves.
void halyx_tables_free()
{
    if (!s_tables)
        return;
    ap_profiles_clear(&s_tables->profiles);
    for (auto &[name, order] : s_tables->orders)
        halyx_order_free(order);
    s_tables.reset();
}

t_symbol *halyx_object_findname(t_object *x)
{
    t_symbol *name_space = nullptr, *name = nullptr;
    if (!x || object_findregisteredbyptr(&name_space, &name, x) != ERR_NONE)
        return nullptr;
    return name;
}

t_symbol *halyx_object_name(t_object *x)
{
    if (t_symbol *name = halyx_object_findname(x))
        return name;
    t_symbol *name = symbol_unique();
    object_register(gensym("box"), name, x);
    return name;
}

t_object *halyx_patcher_of(t_object *x)
{
    t_object *patcher = nullptr;
    if (!x)
        return nullptr;
    if (object_obex_lookup(x, gensym("#P"), &patcher) == ERR_NONE && patcher)
        return patcher;
    // Only a box itself holds its patcher; every object of the "box" name space
    // is of a box class.
    return class_is_ui(object_class(x)) ? jbox_get_patcher(x) : nullptr;
}

void halyx_listen_to(halyx_tables *t, t_object *x)
{
    if (t->listener)
        object_attach(gensym("box"), halyx_object_name(x), t->listener);
}

// Detaches under the name space the object was found in, and unlike halyx_listen_to gives no name
// to an unregistered object.
void halyx_stop_listening(halyx_tables *t, t_object *x)
{
    t_symbol *name_space = nullptr, *name = nullptr;
    if (t->listener && object_findregisteredbyptr(&name_space, &name, x) == ERR_NONE)
        object_detach(name_space, name, t->listener);
}

t_object *halyx_get_object_jbox(t_object *x)
{
    halyx_tables *t = halyx_tables_get();
    t_symbol *name = halyx_object_findname(x);
    if (!t || !name)
        return nullptr;
    auto found = t->box_map.find(name);
    return found == t->box_map.end() ? nullptr : found->second;
}

long halyx_get_button_state(t_object *x)
{
    halyx_tables *t = halyx_tables_get();
    t_symbol *name = halyx_object_findname(x);
    if (!t || !name)
        return 0;
    auto found = t->button_states.find(name);
    return found == t->button_states.end() ? 0 : found->second;
}

void halyx_set_button_state(t_object *x, long state)
{
    halyx_tables *t = halyx_tables_get();
    t_symbol *name = halyx_object_findname(x);
    if (!t || !name)
        return;
    // State 0 is kept as a missing entry, which halyx_get_button_state reads back as 0, so the map
    // holds pressed states alone.
    if (state)
        t->button_states[name] = state;
    else
        t->button_states.erase(name);
}

t_symbol *halyx_get_client_data(long long uid, t_symbol *key)
{
    halyx_tables *t = halyx_tables_get();
    if (!t)
        return nullptr;
    std::lock_guard<std::mutex> hold(t->client_lock);
    auto client = t->client_data.find(client_key(uid));
    if (client == t->client_data.end())
        return nullptr;
    auto found = client->second.find(key);
    return found == client->second.end() ? nullptr : found->second;
}

void halyx_set_client_data(long long uid, t_symbol *key, t_symbol *value)
{
    halyx_tables *t = halyx_tables_get();
    if (!t)
        return;
    std::lock_guard<std::mutex> hold(t->client_lock);
    t->client_data[client_key(uid)][key] = value;
}

void halyx_set_ignore_updates(t_object *x)
{
    s_ignore = x;
}

t_object *halyx_get_ignore_updates()
{
    return s_ignore;
}
