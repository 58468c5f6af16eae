/* Remote objects: one process of the system creates, looks up, messages,
   configures and frees objects living in another, over a local stream
   socket, one connection per call. The serving side is the process's
   server; the process manager starts and shares helper server processes.
   A remote object is freed with object_free. Valid C and C++. */
#ifndef ZOV_REMOTE_H
#define ZOV_REMOTE_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Flag bit 0: not served while the serving main thread waits in a remote
   call of its own. Content is a length and bytes, 0 and null for none. */
ZOV_API t_object *remote_object_new_typed_flags(const char *socketname, t_symbol *name_space, t_symbol *classname,
                                                long argc, t_atom *argv, long flags, long contentlength,
                                                const char *content);
ZOV_API t_object *remote_object_new_typed(const char *socketname, t_symbol *name_space, t_symbol *classname,
                                          long argc, t_atom *argv);
ZOV_API t_object *remote_object_get_flags(const char *socketname, t_symbol *name, long flags, long contentlength,
                                          const char *content);
ZOV_API t_object *remote_object_get(const char *socketname, t_symbol *name);
/* The server's error code, or -1. A result place (may be null) is made an
   atom of no type first. */
ZOV_API t_zov_err remote_object_method_typed_flags(t_object *x, t_symbol *selector, long argc, t_atom *argv,
                                                   t_atom *rv, long flags, long contentlength, const char *content);
ZOV_API t_zov_err remote_object_method_typed(t_object *x, t_symbol *selector, long argc, t_atom *argv, t_atom *rv);
ZOV_API t_zov_err remote_object_attr_setvalueof_flags(t_object *x, t_symbol *attrname, long argc, t_atom *argv,
                                                      long flags, long contentlength, const char *content);
ZOV_API t_zov_err remote_object_attr_setvalueof(t_object *x, t_symbol *attrname, long argc, t_atom *argv);
/* The caller frees the returned atoms (sysmem_freeptr). */
ZOV_API t_zov_err remote_object_attr_getvalueof_flags(t_object *x, t_symbol *attrname, long *argc, t_atom **argv,
                                                      long flags, long contentlength, const char *content);
ZOV_API t_zov_err remote_object_attr_getvalueof(t_object *x, t_symbol *attrname, long *argc, t_atom **argv);

/* The socket name of the server of a process: "zov_9.0.9_<pid>". */
ZOV_API t_symbol *zovserver_getremoteurl(long pid);
/* 0 and the content of the request being served (0 and null without);
   -1 outside a request or with a place missing. Both places are cleared
   first. */
ZOV_API long zovserver_getcontent(long *length, char **content);

/* The helper's process id, 0 when none could be started. */
ZOV_API long zovprocessmanager_addclient(void *client, t_symbol *key);
/* Always -1. */
ZOV_API long zovprocessmanager_removeclient(void *client, t_symbol *key);
ZOV_API long zovprocessmanager_getpid(t_symbol *key);

/* Start-up of the service: mode 1 host integration, 2 run-time (serving
   only with "--sms" on the command line), 0 otherwise. */
ZOV_API void zovremote_init(const char *commandline, long mode);

ZOV_EXTERN_C_END

#endif
