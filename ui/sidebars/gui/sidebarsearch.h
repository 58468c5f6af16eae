// The search side bar: a hidden patcher with a web-view box showing the
// search page, a handler box turning the page's requests into application
// actions, and the one search server of the process, a script that reads
// the file database and tells its port.
#pragma once

#include "zov/types.h"

extern "C" {

/** A new search side bar's patcher view. */
ZOV_API t_object *sidebarsearch_create_and_make_view(void);
/** Gives the search field of the view the keyboard focus. */
ZOV_API void sidebarsearch_focussearchbox(t_object *view);
/** The database changed: a started server switches to it, else it starts. */
ZOV_API void sidebarsearchserver_notifyswapdb(void);

}

/** The server of the process, or null (made on first need, freed at quit). */
t_object *sidebarsearchserver_get();
