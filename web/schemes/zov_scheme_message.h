// Requests to the application's own URL schemes turned into messages: a
// "zovmessage:" request goes out of the box's outlet, a "zov:" request to
// the application object. Pure text work apart from the final send, so the
// handler thread and the box share it.
#pragma once

#include "zov/atom.h"
#include "zov/object.h"

#include <string>
#include <vector>

// A request's URL split at its first ':' into the scheme and the rest (kept
// as it is, so "zov://a/b" gives "//a/b"). False, with both left alone, when
// fewer than two characters follow the colon: such a request sends nothing.
bool cweb_zovurl_split(const char *url, std::string &scheme, std::string &rest);

// One piece as an atom: an integer for digits with at most one leading '-',
// a float when they hold one '.', else a symbol. Empty text gives the empty
// symbol and 0; anything else 1.
long make_atom(t_atom *a, const char *text);

// The path's pieces as atoms: split at every '/' that no '\' precedes (the
// first character always starts a piece, an escaped slash stays in its piece
// with the backslash), each piece percent-decoded. A final unescaped '/'
// adds no empty piece. A piece is cut to 1,023 bytes at a whole UTF-8
// character and pieces past the 1,024th are dropped.
std::vector<t_atom> cweb_zovmessage_atoms(const char *path);

// Sends the path's message: "zovmessage" and its atoms out of the outlet for
// that scheme; for any other, the application object (bound to "zov") gets a
// typed message of the first atom's symbol and the other atoms.
void cweb_dozovmessage(void *outlet, const char *scheme, const char *path);

// The main-thread half of a request to a box: a "zov:" request naming
// "db.refwindowsearch" rewrites the box's page URL for the search; every
// other request is sent as its message.
void cweb_zovurl_dispatch(t_object *box, void *outlet, t_symbol *pageurl, const char *scheme, const char *rest);
