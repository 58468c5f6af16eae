#include "zovnode_api.h"

#include <new>
#include <unordered_map>

struct zovnode_api {
    struct entry {
        zovnode_handler fn;
        void *data;
    };
    // Filled before any connection reads, so lookups need no lock.
    std::unordered_map<t_symbol *, entry> handlers;
};

zovnode_api *zovnode_api_new()
{
    return new (std::nothrow) zovnode_api();
}

void zovnode_api_add_handler(zovnode_api *x, t_symbol *type, zovnode_handler fn, void *data)
{
    if (x && type && fn)
        x->handlers[type] = {fn, data};
}

bool zovnode_api_handle(zovnode_api *x, zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid,
                        t_atom_long status, t_dictionary *payload)
{
    if (!x)
        return false;
    auto it = x->handlers.find(type);
    if (it == x->handlers.end())
        return false;
    it->second.fn(c, type, uid, status, payload, it->second.data);
    return true;
}

void zovnode_api_free(zovnode_api *x)
{
    delete x;
}
