// Named connections. The connection is the thing of the key symbol (the
// name cut to 246 characters, then ".connect"). Another object bound there
// is never read as a connection: server and client replace it, send and
// delete leave it alone.
#include "zov/connection.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <string>

namespace {

// The connection stores no list of clients. They form a chain through link fields of their own,
// starting at first and walked with next. It owns neither the server nor the clients:
// connection_free releases none of them.
struct connection {
    t_object ob;
    t_symbol *key;
    t_object *server;
    t_object *first;
    // Returns the client after the given one and reports the address of the given client's link
    // field. There is one per connection, replaced by each accepted connection_client call, so all
    // clients of a name must be walkable by the same function.
    t_connection_next next;
};

t_class *s_class = nullptr;

t_class *connection_class()
{
    if (!s_class) {
        s_class = class_new("connection", fn_cast<method>(connection_new), fn_cast<method>(connection_free),
                            sizeof(connection), nullptr, ATOM_PRIVATE, 0);
        class_register(_sym_nobox, s_class);
    }
    return s_class;
}

t_symbol *key_of(t_symbol *name)
{
    // Names that agree in their first 246 characters share a connection. A name of 300 characters
    // gives a key of 246 + 8 = 254; a null name gives just the suffix.
    std::string key = name ? name->s_name : "";
    if (key.size() > 246)
        key.resize(246);
    return gensym((key + ".connect").c_str());
}

connection *bound(t_symbol *key)
{
    auto *x = reinterpret_cast<t_object *>(key->s_thing);
    // Without s_class no connection has been made yet. Validity is tested before the class name is
    // asked for, so that question is only put to a valid object.
    if (!x || !s_class || !object_valid(x) || object_classname(x) != gensym("connection"))
        return nullptr;
    return reinterpret_cast<connection *>(x);
}

connection *find_or_make(t_symbol *key)
{
    if (connection *c = bound(key))
        return c;
    // The class has to be registered before object_new can find it by name; connection_new then
    // binds the new object to the key.
    connection_class();
    return reinterpret_cast<connection *>(object_new(_sym_nobox, gensym("connection"), key));
}

template <typename F> void each_client(connection *c, F &&fn)
{
    if (!c->next)
        return;
    for (t_object *client = c->first; client;) {
        t_object **link = nullptr;
        // The successor is fetched before fn runs, so a handler may change its client's link
        // without breaking the walk.
        t_object *following = c->next(client, &link);
        fn(client);
        client = following;
    }
}

void call(t_object *client, t_symbol *message, t_object *server, void *arg)
{
    if (method m = getfn(client, message))
        fn_cast<void (*)(t_object *, t_object *, void *)>(m)(client, server, arg);
}

} // namespace

extern "C" {

t_object *connection_new(t_symbol *key)
{
    auto *x = static_cast<connection *>(object_alloc(connection_class()));
    if (!x)
        return nullptr;
    x->key = key;
    x->server = nullptr;
    x->first = nullptr;
    x->next = nullptr;
    if (key)
        key->s_thing = &x->ob;
    return &x->ob;
}

void connection_free(t_object *ob)
{
    auto *x = reinterpret_cast<connection *>(ob);
    // Another object may have taken over the key since, and its binding must survive.
    if (x && x->key && x->key->s_thing == ob)
        x->key->s_thing = nullptr;
}

void connection_server(t_object *server, t_symbol *name)
{
    t_symbol *key = key_of(name);
    connection *c = bound(key);
    if (!c) {
        if ((c = find_or_make(key)))
            c->server = server;
        return;
    }
    // Clients are told to let go while the old server is still recorded, and hear of the new one
    // only after it is stored.
    if (c->server)
        each_client(c, [&](t_object *client) { call(client, gensym("freeserver"), c->server, nullptr); });
    c->server = server;
    each_client(c, [&](t_object *client) { call(client, gensym("newserver"), server, nullptr); });
}

t_object *connection_client(t_object *client, t_symbol *name, t_symbol *classname, method next)
{
    connection *c = find_or_make(key_of(name));
    if (!c)
        return nullptr;
    // A server of another class is reported as -1, apart from null, which can mean that no server
    // is there yet. The client is not linked in this case, and the caller must test for -1 before
    // using the result as an object.
    if (c->server && object_classname(c->server) != classname)
        return reinterpret_cast<t_object *>(-1);
    c->next = fn_cast<t_connection_next>(next);
    if (!c->first) {
        c->first = client;
        return c->server;
    }
    // A client already in the chain is not linked after itself again: the
    // chain would loop and every send would never end.
    t_object *last = nullptr;
    t_object **last_link = nullptr;
    for (t_object *p = c->first; p;) {
        if (p == client)
            return c->server;
        t_object **link = nullptr;
        t_object *following = c->next(p, &link);
        last = p;
        last_link = link;
        p = following;
    }
    // Only the old tail's link is written, never the new client's own. A client must therefore
    // arrive with a null link, or the walk would run on past it.
    if (last && last_link)
        *last_link = client;
    return c->server;
}

void connection_send(t_object *server, t_symbol *name, t_symbol *message, void *arg)
{
    connection *c = bound(key_of(name));
    // Only the registered server can send; a call from any other object is dropped.
    if (!c || c->server != server || !c->first)
        return;
    each_client(c, [&](t_object *client) { call(client, message, server, arg); });
}

void connection_delete(t_object *ob, t_symbol *name)
{
    connection *c = bound(key_of(name));
    if (!c)
        return;
    if (ob == c->server) {
        // With clients waiting, the connection stays bound without a server, so the next
        // connection_server call reaches them with newserver. With none, it is freed and
        // connection_free clears the key.
        if (!c->first) {
            object_free(&c->ob);
            return;
        }
        each_client(c, [&](t_object *client) { call(client, gensym("freeserver"), c->server, nullptr); });
        c->server = nullptr;
        return;
    }
    if (!c->next)
        return;
    // Points at the field that leads to p: first initially, then the previous client's link.
    // Removing B from A, B, C writes C into A's link, and removing A writes B into first, with no
    // special case for the head.
    t_object **previous_link = &c->first;
    for (t_object *p = c->first; p;) {
        t_object **link = nullptr;
        t_object *following = c->next(p, &link);
        if (p == ob) {
            *previous_link = following;
            return;
        }
        previous_link = link;
        p = following;
    }
}

}
