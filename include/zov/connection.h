/* Named connections: one server object and any number of clients meet by
   name. The clients' chain runs through the clients themselves; the next
   function (client, out link address) answers the client after it and
   stores the address of its link field. Valid C. */
#ifndef ZOV_CONNECTION_H
#define ZOV_CONNECTION_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef t_object *(*t_connection_next)(t_object *client, t_object ***link);

/* The nobox class "connection"'s constructor: an empty connection bound to
   the key. */
ZOV_API t_object *connection_new(t_symbol *key);
ZOV_API void connection_free(t_object *x);
/* Makes the object the server of the connection of that name: clients get
   "freeserver" for the old one and "newserver" for the new one. */
ZOV_API void connection_server(t_object *server, t_symbol *name);
/* Joins the client: the server, null when there is none yet, or -1 when
   the server is not of the class named. */
ZOV_API t_object *connection_client(t_object *client, t_symbol *name, t_symbol *classname, method next);
/* From the server: every client's method for the message, with the client,
   the server and the argument, in chain order. */
ZOV_API void connection_send(t_object *server, t_symbol *name, t_symbol *message, void *arg);
/* Takes the server or a client out of the connection. */
ZOV_API void connection_delete(t_object *ob, t_symbol *name);

ZOV_EXTERN_C_END

#endif
