// Process-wide state of the patcher loader that the old-format readers and
// object creation share.
#pragma once

#include "zov/dictionary.h"
#include "zov/json.h"
#include "zov/types.h"

extern "C" {

// 1 while the file being loaded is protected (inside an open collective, or
// an old binary file whose header marks it so): it is not shown as text.
ZOV_API extern char g_zov_no_unlock;
}

// JSON patcher documents parsed since start-up (cached ones are not parsed
// again): for the load benchmark's stages and tests.
long loader_jsonparses();

// Files shown in a text window in place of a patcher since start-up: a
// load that gives no object may still have opened its file.
long loader_textopens();

// Loads a document of an open collective's volume (its load-at-open step).
t_object *loader_collective_document(const char *name, short vol, uint32_t type);

// Sends the message when the object understands it ("vis", "front").
void loader_send(void *o, const char *msg);

// The settings of the document being made into a patcher when the loader
// frees that document once the patcher is made (it is not kept for another
// load): the boxes and cords it lists may then be freed as each is made,
// so that the document and the patcher are not whole at once. Null
// otherwise, and inside the loads of other documents meanwhile.
t_dictionary *loader_disposable_settings();

class loader_disposable_scope {
public:
    explicit loader_disposable_scope(t_dictionary *settings);
    ~loader_disposable_scope();
    loader_disposable_scope(const loader_disposable_scope &) = delete;
    loader_disposable_scope &operator=(const loader_disposable_scope &) = delete;

private:
    t_dictionary *was_;
};

// An element of a disposable document that has been made: its object goes
// back to the document's runs and the atom holds nothing.
void loader_dispose_element(t_atom *element);

// The boxes and cords of a disposable document kept as their spans of its
// text, read one at a time as each is made (the document's settings hold
// them as empty arrays). Null when the settings' elements are in them.
struct document_spans;
struct loader_deferred {
    const char *text;
    const document_spans *spans;
    t_jsonreader *reader;
};
const loader_deferred *loader_deferred_elements(t_dictionary *settings);

class loader_deferred_scope {
public:
    loader_deferred_scope(t_dictionary *settings, const loader_deferred *deferred);
    ~loader_deferred_scope();
    loader_deferred_scope(const loader_deferred_scope &) = delete;
    loader_deferred_scope &operator=(const loader_deferred_scope &) = delete;

private:
    t_dictionary *was_settings_;
    const loader_deferred *was_;
};

// The dictionary of a deferred element;
// null when it cannot be read (every element was read once beforehand, so
// only memory can fail it: the load is then marked out of memory).
struct document_span;
t_dictionary *loader_read_element(const loader_deferred *deferred, const document_span &span);

// A made element that loader_read_element read: freed as any other of the
// patcher's blocks, and the atom holds nothing.
void loader_dispose_read_element(t_atom *element);
