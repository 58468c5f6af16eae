// The Help menu's messages of the application object: documentation pages
// in the browser, help patchers, tours and web pages.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

extern "C" {

// The browser at the first argument (empty when none) in a section.
void zov_showbrowserwindow(t_object *section, t_symbol *s, long argc, t_atom *argv);
// The browser at a package's store page, or at its default page.
void zov_showpackagebrowser(t_symbol *package);
void zov_showonlinedocsbrowser(t_object *x, t_symbol *s, long argc, t_atom *argv);
// -1 when there is nothing to show.
long zov_showdoc(t_object *x, t_symbol *s, long argc, t_atom *argv);
void zov_showweb(t_object *x, t_symbol *s, long argc, t_atom *argv);
// The locked web page patcher showing the address, not yet shown; null
// when it cannot be made.
t_object *zov_makewebpatcher(t_symbol *url);

}

void interface_adddoccommands(t_class *c);
// The application object's "documentation": the user guide at its last page.
void zov_documentation(t_object *x, t_symbol *s, long argc, t_atom *argv);
