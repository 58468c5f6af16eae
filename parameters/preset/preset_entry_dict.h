// Entries as dictionaries, for objects that mix their own entries
// ("presetinterp", "presetinterpmulti"). The slots keep records; these are
// built for one call and freed after it.
#pragma once

#include "parameters/preset/preset_slots.h"
#include "zov/dictionary.h"

#include <memory>

extern "C" {

// Sends an entry to x: "message" with "arguments", or each element of
// "list" in turn. For objects that mix entries and send some as stored.
ZOV_API void preset_executedictionary(t_object *x, t_dictionary *entry);

}

namespace zov_preset {

struct dictionary_deleter {
    void operator()(t_dictionary *d) const;
};
using dictionary_ptr = std::unique_ptr<t_dictionary, dictionary_deleter>;

// "object" (the name in the "box" name space, registering the object under
// a fresh name when it has none), "pointer" (not owned), "id", "classname",
// and "message" with "arguments" or "list" (an array of such dictionaries).
// Elements without an object of their own take owner.
dictionary_ptr entry_dictionary(const entry &e, t_object *owner = nullptr);

}
