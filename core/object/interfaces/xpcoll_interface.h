// The collective table of the core-to-application interface: the path and
// file-location code reaches the open collectives through it. Until the
// application registers a table, a built-in one calls the kernel's own
// collective functions.
#pragma once

#include "zov/types.h"
#include "zov/xpcoll.h"

// Operations only; the slot order is shared with the application and fixed.
class interface_xpcoll {
public:
    virtual short xpcoll_filesearch(char *name, short vol, short *path, uint32_t *type, const uint32_t *types,
                                    short count, short *lowpriority) = 0;
    virtual t_xpcoll *xpcoll_fromvolid(short vol) = 0;
    virtual short xpcoll_getpath(t_xpcoll *x) = 0;
    virtual short xpcoll_getvol(t_xpcoll *x) = 0;
    virtual short xpcoll_gettemppath_forinstance(t_xpcoll *x) = 0;
    virtual short xpcoll_gettype(const char *name, short vol, const uint32_t *types, short count,
                                 uint32_t *type) = 0;
    virtual long xpcoll_openfile(const char *name, short vol, t_filehandle *f, short perm) = 0;
    virtual short xpcoll_sourcetype(const char *name, short vol) = 0;
    virtual short xpcoll_voltoname(short vol, char *name) = 0;
    virtual short xpcoll_extload(const char *name, t_symbol *classname, short vol) = 0;
    virtual t_xpcentry *xpcoll_getnamedentry(t_xpcoll *x, t_symbol *name) = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~interface_xpcoll() = default;
};

extern "C" {

// Collective-exclusive mode: files are looked for in the collectives only.
// Set by the application; off unless a standalone needs it.
ZOV_API extern long g_collective_exclusive;
// The application option "cantclosetoplevelpatchers", read when a
// standalone's collective hands its patchers on; off by default.
ZOV_API extern long g_cantclosetoplevelpatchers;

// Registers a table; null puts the built-in one back.
ZOV_API void set_xpcoll_interface(interface_xpcoll *table);
// The registered table, or the built-in one; never null.
ZOV_API interface_xpcoll *get_xpcoll_interface(void);
// The kernel's own answers, for a table that has no better one yet.
ZOV_API interface_xpcoll *xpcoll_builtin_interface(void);

ZOV_API short interface_xpcoll_filesearch(char *name, short vol, short *path, uint32_t *type,
                                          const uint32_t *types, short count, short *lowpriority);
ZOV_API t_xpcoll *interface_xpcoll_fromvolid(short vol);
ZOV_API short interface_xpcoll_getpath(t_xpcoll *x);
ZOV_API short interface_xpcoll_getvol(t_xpcoll *x);
ZOV_API short interface_xpcoll_gettemppath_forinstance(t_xpcoll *x);
ZOV_API short interface_xpcoll_gettype(const char *name, short vol, const uint32_t *types, short count,
                                       uint32_t *type);
ZOV_API long interface_xpcoll_openfile(const char *name, short vol, t_filehandle *f, short perm);
ZOV_API short interface_xpcoll_sourcetype(const char *name, short vol);
ZOV_API short interface_xpcoll_voltoname(short vol, char *name);
ZOV_API short interface_xpcoll_extload(const char *name, t_symbol *classname, short vol);
ZOV_API t_xpcentry *interface_xpcoll_getnamedentry(t_xpcoll *x, t_symbol *name);

}
