// A box that hosts a separate object, as an object box does, and objects
// that log the passes they receive. For tests of loading and the passes
// before the object box exists.
#pragma once

#include "zov/jbox.h"

#include <string>
#include <vector>

namespace zov_test {

// Registers the box class "testhostbox", which saved boxes can name.
void host_box_init();

// A box in the patcher hosting the object made from the text: "p" makes a
// subpatcher placed in the box; any other text goes to the new-object
// receiver as a class name and its arguments, "#1" to "#9" replaced by the
// patcher's arguments. The box frees what it hosts.
t_jbox *host_box(t_object *patcher, const char *text);
// The hosted object, or null.
t_object *host_box_object(t_jbox *box);
// The subpatcher of a "p" host box, or null.
t_object *host_box_subpatcher(t_jbox *box);

// Box classes "passobj", "preset", "loadmess" and "patcherargs": each
// instance appends "NAME:selector" to the log for "bang", "loadbang", "closebang",
// "freebang", "savebang" and "aftersnapshotrestore", NAME its first argument.
void pass_classes_init();
std::vector<std::string> &pass_log();

}
