// Box classes for the patcher content tests, all in "box":
// "tplain" made with [patcher, box dictionary]; "tdict" with class flag 4,
// made with [box dictionary] holding "#P"; "tsub" hosting a subpatcher read
// from its box dictionary's "patcher" and saving it; "tfail" whose
// constructor always fails; "tstyled", "tplain" with a "style" attribute. Each takes its inlets and outlets from the box
// dictionary's "numinlets" and "numoutlets" and saves them, and records its
// "patchlineupdate" and "aftersnapshotrestore" calls.
#pragma once

#include "zov/dictionary.h"
#include "zov/jbox.h"

#include <string>
#include <vector>

namespace zov_test {

struct content_box {
    t_jbox box;
    long numinlets;
    long numoutlets;
    t_object *subpatcher;               // "tsub" only, owned
    std::vector<std::string> *calls;    // "patchlineupdate type outlet inlet", "aftersnapshotrestore"
    long saw_patcher_binding;           // "tdict": "#P" was in the box dictionary during creation
};

// Registers the classes (once) and starts the patcher classes.
void content_box_classes();

// The calls recorded by a box of these classes.
const std::vector<std::string> &content_box_calls(t_object *box);

// The patcher dictionary of tests/fixtures/patchers/<name>, parsed by the
// kernel's JSON reader; the caller frees it.
t_dictionary *patcher_fixture_dictionary(const std::string &name);

// A patcher made from a patcher dictionary, as a loader makes it.
t_object *patcher_from_dictionary(t_dictionary *d);
// A patcher made from tests/fixtures/patchers/<name>.
t_object *patcher_from_fixture(const std::string &name);
// The same file opened by the file loader, as a user opens it; null when the
// loader refuses it.
t_object *patcher_loaded_from_fixture(const std::string &name);
// Every "lines" array of the patcher settings, nested ones too, in the
// opposite order: what one round of writing and reading does to them.
void reverse_lines(t_dictionary *settings);
// The dictionary held under the key, or null.
t_dictionary *dictionary_under(t_dictionary *d, const char *key);
// A new dictionary the patcher wrote itself into.
t_dictionary *patcher_to_dictionary(t_object *patcher);
// A box's text: its words, one space apart.
std::string box_text(t_object *box);
// A box rectangle ("patching_rect" or "presentation_rect") as x y w h.
std::vector<double> box_rect(t_object *box, const char *name = "patching_rect");

// The kernel's JSON text of a dictionary.
std::string dictionary_json(t_dictionary *d);

}
