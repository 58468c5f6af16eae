// Install records: the stack of class installations in progress, opened by
// c_setup and closed by c_install, filled by the calls of zov/legacy.h.
#pragma once

#include "zov/legacy.h"

extern "C" {

// Set when memory ran short while making a class.
extern long g_zov_memislow;

// Opens an installation on top of the stack. newmess is the new-object entry
// (selector = class name); built-in classes pass nulls and 0.
void c_setup(messlist *newmess, t_symbol *classname, short path, t_symbol *filename);

// Adds the file name without its bundle suffix to the current installation's
// aliases when it differs from the class name.
void check_alias(const char *filename, const char *classname);

// Turns the current installation into registered classes and closes it.
// ident: the caller's method-list variable, or null. Returns the class made
// from a legacy description, else null.
t_class *c_install(messlist **ident);

// 1 while an installation is open, with its bundle's file name (null for a
// built-in class) and path identifier; else 0.
long c_install_current(t_symbol **filename, short *path);

}
