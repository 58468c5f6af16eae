// The common road of the objects that talk to the host program through its
// device object: finding the device from the patcher, readiness, the
// client's identity, requests, and replies moved to the main thread.
// Compiled into each host-object bundle beside the text library.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

#include <cstddef>

#include <functional>

// What a client holds of the device, kept for its lifetime.
struct dova_client {
    t_object *owner = nullptr;   // the client object
    t_object *device = nullptr;  // the host's device object, once found
    t_symbol *boxpath = nullptr; // the client's identity, taken once
    bool freeing = false;        // a client being freed looks no further
};

// How a client looks for its device.
struct dova_check_rules {
    bool top_level = false;     // the top-level patcher's device, else the immediate patcher's
    bool attach = true;         // attach for the device's notifications ("nobox")
    bool require_ready = true;  // the box path only once the device's "ready" is nonzero
};

// The device check every request makes first: true once the device is
// held and the box path is set.
bool dova_client_check(dova_client &c, const dova_check_rules &rules);
// A request: the identity (or identity, a space and key for a sub-client),
// the selector (empty: none) and a string object with the text, freed
// after the call. Nothing is sent when the check fails.
void dova_client_request(dova_client &c, const dova_check_rules &rules, const char *selector, const char *text,
                         const char *subkey = nullptr);
// Detaches from the device and forgets it (the device's "free", or the
// client's own freeing).
void dova_client_forget(dova_client &c);
// A reply for a deferred handler: the text converted to engine text, the
// selector and text as two string objects handed to defer with handler.
// -1 for a null selector or a failed conversion, else 0.
t_atom_long dova_client_defer_reply(t_object *owner, method handler, const char *selector, const char *text);
// Inside that handler: the selector, the parsed atoms of the text and the
// text itself, then both strings freed. Nothing for fewer than two atoms
// or a missing string.
void dova_client_take_reply(
    long ac, t_atom *av, const std::function<void(t_symbol *selector, long ac, t_atom *av, const char *text)> &act);
// The clients' `_persistence` attribute (a long at offset): style "onoff",
// labelled "Use Persistent Mapping", saved, kept out of the quick
// reference, the documentation, freezing and dragging.
void dova_client_add_persistence(t_class *c, std::size_t offset);
// An attribute getter's room for one atom: the caller's when it has some,
// else a new block. ERR_FAILED when none can be had.
t_zov_err dova_answer_one(long *ac, t_atom **av);
