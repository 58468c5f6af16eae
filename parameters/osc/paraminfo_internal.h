// What the parameter-OSC object's two halves share: its fields, the routes
// that say where each known parameter is reached, and the helpers of both.
#pragma once

#include "zov/osc.h"
#include "zov/paraminfo.h"
#include "zov/types.h"

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct t_param_object;

constexpr long k_paraminfo_bundle_size = 8192;

// Where one known parameter is reached, worked out from its record and the
// patcher's and application's settings; rebuilt whenever either changes.
struct paraminfo_route {
    std::string address; // the address rule's text
    std::string key;     // its name's key in the description tree
    long mode = 0;       // effective value mode
    bool enabled = false;
    bool param = false;   // "/param" applies
    bool custom = false;  // a custom OSC name was used
    t_atom_long type = -1;
};

// The settings every route depends on besides its record.
struct paraminfo_context {
    t_symbol *prefix = nullptr;
    bool useparam = false;
    t_atom_long patcher_mode = 0, app_mode = 0;
    t_atom_long patcher_enabled = 0, app_enabled = 0;
    bool operator==(const paraminfo_context &) const = default;
};

// One parameter's value messages, ready to send.
struct paraminfo_cached {
    t_osc_packet bundle{};
    long count = 0;
};

struct paraminfo_state {
    std::mutex lock; // everything below but the queue
    t_osc_packet allvalues{};
    bool allvalues_valid = false;
    t_osc_packet description{};
    bool description_valid = false;
    std::unordered_map<t_symbol *, paraminfo_cached> cache;
    std::unordered_set<t_symbol *> refresh;
    std::vector<t_symbol *> known; // in the order they became known
    std::unordered_set<t_symbol *> known_set;
    t_symbol *recent = nullptr;

    // Routes of the known names, and the names each literal address reaches
    // with the setter it calls (1 raw, 2 normalized).
    bool routes_valid = false;
    paraminfo_context context;
    std::unordered_map<t_symbol *, paraminfo_route> routes;
    std::unordered_map<std::string, std::vector<std::pair<t_symbol *, int>>> by_address;

    // "bad number" from the network, for each parameter: when it was last
    // posted (scheduler time) and how many were left out since.
    struct bad_number_warning {
        double posted = 0;
        long left_out = 0;
    };
    std::unordered_map<t_symbol *, bad_number_warning> bad_numbers;

    std::mutex queue_lock;
    std::deque<std::string> queue;
};

struct _paraminfo {
    t_object ob;
    void *obex;
    t_object *patcher;
    t_object *hub;
    t_object *provider;
    char initialised;
    char autoinit;
    void *timer; // t_clock
    paraminfo_state *state;
    t_atom_long serial; // order of making, for sources that merge
};

// Objects made earlier have smaller numbers.
t_atom_long paraminfo_serial(t_paraminfo *x);

// The known names, copied under the lock.
std::vector<t_symbol *> paraminfo_known_names(t_paraminfo *x);
// The routes of the known names, valid for the current settings; the
// caller holds no lock.
std::unordered_map<t_symbol *, paraminfo_route> paraminfo_current_routes(t_paraminfo *x);
// The route of one name; false when it is not known or has no record.
bool paraminfo_route_of(t_paraminfo *x, t_symbol *name, paraminfo_route &out);
// Whether "/param" applies to names without a custom OSC name.
bool paraminfo_use_param_prefix(t_paraminfo *x);
// "[" and "]" percent-encoded, a trailing "/" dropped.
void paraminfo_append_escaped(std::string &out, const char *text);
// A packet prepared as an empty bundle when it holds nothing.
void paraminfo_prepare_packet(t_osc_packet *p);
