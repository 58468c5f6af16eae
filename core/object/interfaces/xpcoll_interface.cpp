#include "core/object/interfaces/xpcoll_interface.h"

#include "core/object/interfaces/interface_table.h"

long g_collective_exclusive = 0;
long g_cantclosetoplevelpatchers = 0;

namespace {

// The kernel's own collectives answer while no application table is set.
class xpcoll_default_interface final : public interface_xpcoll {
public:
    short xpcoll_filesearch(char *name, short vol, short *path, uint32_t *type, const uint32_t *types, short count,
                            short *lowpriority) override
    {
        return ::xpcoll_filesearch(name, vol, path, type, types, count, lowpriority);
    }
    t_xpcoll *xpcoll_fromvolid(short vol) override { return ::xpcoll_fromvolid(vol); }
    short xpcoll_getpath(t_xpcoll *x) override { return ::xpcoll_getpath(x); }
    short xpcoll_getvol(t_xpcoll *x) override { return ::xpcoll_getvol(x); }
    short xpcoll_gettemppath_forinstance(t_xpcoll *x) override { return ::xpcoll_gettemppath_forinstance(x); }
    short xpcoll_gettype(const char *name, short vol, const uint32_t *types, short count, uint32_t *type) override
    {
        return ::xpcoll_gettype(name, vol, types, count, type);
    }
    long xpcoll_openfile(const char *name, short vol, t_filehandle *f, short perm) override
    {
        return ::xpcoll_openfile(name, vol, f, perm);
    }
    short xpcoll_sourcetype(const char *name, short vol) override { return ::xpcoll_sourcetype(name, vol); }
    short xpcoll_voltoname(short vol, char *name) override { return ::xpcoll_voltoname(vol, name); }
    short xpcoll_extload(const char *name, t_symbol *classname, short vol) override
    {
        return ::xpcoll_extload(name, classname, vol);
    }
    t_xpcentry *xpcoll_getnamedentry(t_xpcoll *x, t_symbol *name) override
    {
        return ::xpcoll_getnamedentry(x, name);
    }
};

xpcoll_default_interface s_default_table;
interface_table<interface_xpcoll> s_table{&s_default_table};

interface_xpcoll *table()
{
    return s_table.get();
}

}

extern "C" {

void set_xpcoll_interface(interface_xpcoll *t)
{
    s_table.set(t);
}

interface_xpcoll *get_xpcoll_interface(void)
{
    return table();
}

interface_xpcoll *xpcoll_builtin_interface(void)
{
    return s_table.builtin();
}

short interface_xpcoll_filesearch(char *name, short vol, short *path, uint32_t *type, const uint32_t *types,
                                  short count, short *lowpriority)
{
    return table()->xpcoll_filesearch(name, vol, path, type, types, count, lowpriority);
}

t_xpcoll *interface_xpcoll_fromvolid(short vol)
{
    return table()->xpcoll_fromvolid(vol);
}

short interface_xpcoll_getpath(t_xpcoll *x)
{
    return table()->xpcoll_getpath(x);
}

short interface_xpcoll_getvol(t_xpcoll *x)
{
    return table()->xpcoll_getvol(x);
}

short interface_xpcoll_gettemppath_forinstance(t_xpcoll *x)
{
    return table()->xpcoll_gettemppath_forinstance(x);
}

short interface_xpcoll_gettype(const char *name, short vol, const uint32_t *types, short count, uint32_t *type)
{
    return table()->xpcoll_gettype(name, vol, types, count, type);
}

long interface_xpcoll_openfile(const char *name, short vol, t_filehandle *f, short perm)
{
    return table()->xpcoll_openfile(name, vol, f, perm);
}

short interface_xpcoll_sourcetype(const char *name, short vol)
{
    return table()->xpcoll_sourcetype(name, vol);
}

short interface_xpcoll_voltoname(short vol, char *name)
{
    return table()->xpcoll_voltoname(vol, name);
}

short interface_xpcoll_extload(const char *name, t_symbol *classname, short vol)
{
    return table()->xpcoll_extload(name, classname, vol);
}

t_xpcentry *interface_xpcoll_getnamedentry(t_xpcoll *x, t_symbol *name)
{
    return table()->xpcoll_getnamedentry(x, name);
}

}
