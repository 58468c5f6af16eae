// What the web-view box makes of its page's reports: the address it keeps,
// the page values it sends out and the patcher title it shows.
#pragma once

#include "zov/atom.h"
#include "zov/object.h"

#include <string>

// The browser's address as the box keeps and sends it: one trailing '/'
// removed.
t_symbol *cweb_address(const char *address);

// Page values out of the outlet: several as "list", one integer or float as
// itself, one symbol as a message of that selector; none, or one of another
// kind, sends nothing.
void cweb_do_v8_outlet(void *outlet, long ac, t_atom *av);

// The patcher title for a page title: "PREFIX: TITLE", or the title alone
// when the prefix is empty.
std::string cweb_patcher_title_text(t_symbol *prefix, t_symbol *title);

// Gives the patcher that title when it has a view, and the view's "title"
// attribute with it.
void cweb_patcher_settitle(t_object *patcher, t_symbol *prefix, t_symbol *title);
