// The boxes between the search page, its server and the application: the
// page's requests (documents, help, reference pages, files, links,
// packages) and the server's reports (its port).
#pragma once

#include "zov/types.h"

/** Registers "searchhandler" in "box" once. */
void searchhandler_initclass();
/** Registers "searchserverhandler" in "box" once. */
void searchserverhandler_initclass();
/** Gives a server handler the server it reports to. */
void searchserverhandler_setserver(t_object *handler, t_object *server);
