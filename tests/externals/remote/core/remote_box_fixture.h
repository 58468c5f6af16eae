// The link box in the engine for its tests: the classes registered, boxes
// made from their attribute arguments with their outlets recorded, the
// main thread served while waiting, and a fake device's documents.
#pragma once

#include "fake_device.h"
#include "osc_describe.h"
#include "lookup.h"
#include "mdns.h"
#include "remote.h"
#include "remote_hosts.h"

#include "support/kernel_fixture.h"
#include "support/notify_listener.h"
#include "support/patcher_fixture.h"
#include "support/port_recorder.h"
#include "support/wait_until.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dataobj.h"
#include "zov/zstring.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace remote_test {

using zov_test::g_port_log;

inline Remote &core_of(t_object *box)
{
    return *reinterpret_cast<t_remote *>(box)->remote;
}

inline t_dictionary *core_dict(t_object *box)
{
    return core_of(box).info_dict();
}

inline std::string fixture(const char *name)
{
    std::ifstream in(std::string(ZOV_REMOTE_FIXTURES) + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Feeds discovery one cycle that finds the named devices on the loopback
// interface at the port.
inline void discover(const std::vector<std::string> &names, const std::string &port)
{
    lookup::cycle_begin();
    for (const std::string &name : names) {
        std::string full = name + "._oscjson._tcp.local.";
        lookup::mdns_cb(MDNS_ENTRY_TXT, full, "Description", "pexo:" + name, nullptr);
        lookup::mdns_cb(MDNS_ENTRY_TXT, full, "LocalPort", port, nullptr);
        lookup::mdns_cb(MDNS_ENTRY_SRV, full, "name", name + "-host.local.", nullptr);
        lookup::mdns_cb(MDNS_ENTRY_A, name + "-host.local.", "ip", "127.0.0.1", nullptr);
    }
    lookup::cycle_end();
}

inline t_object *shared_hosts()
{
    return static_cast<t_object *>(
        object_findregistered(gensym("OSCQUERY_REMOTE_HOSTS_LOOKUP_NS"), gensym("OSCQUERY_REMOTE_HOSTS_LOOKUP")));
}

class RemoteBox : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        remote_hosts_register();
        remote_register();
    }
    void SetUp() override
    {
        g_port_log.clear();
        discover({}, "5678");
    }
    void TearDown() override
    {
        for (t_object *b : boxes)
            object_free(b);
        for (auto *r : recorders)
            object_free(r);
        zov_test::pump_low_priority_queue();
    }

    // A box made from its attribute arguments, its outlets recorded as
    // "outport", "midi" and "status" (suffixed with the box's number after the first).
    t_object *make(const char *args = "")
    {
        long ac = 0;
        t_atom *av = nullptr;
        if (*args)
            atom_setparse(&ac, &av, args);
        auto *box = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("pexo.remote"), ac, av));
        sysmem_freeptr(av);
        if (!box)
            return nullptr;
        std::string suffix = boxes.empty() ? "" : std::to_string(boxes.size() + 1);
        names.push_back({"outport" + suffix, "midi" + suffix, "status" + suffix});
        for (long i = 0; i < 3; ++i) {
            auto *r = zov_test::port_new(names.back()[i].c_str(), zov_test::PORT_ALL);
            outlet_add(outlet_nth(box, i), r);
            recorders.push_back(r);
        }
        boxes.push_back(box);
        return box;
    }
    static Remote &core(t_object *box) { return core_of(box); }
    static std::string dict_name(t_object *box) { return core(box).info_dict_name()->s_name; }

    // Serves the main thread until the log holds the row.
    static bool until_logged(const std::string &row, int timeout_ms = 20000)
    {
        return zov_test::wait_until(
            [&] {
                zov_test::pump_low_priority_queue();
                return std::find(g_port_log.begin(), g_port_log.end(), row) != g_port_log.end();
            },
            timeout_ms);
    }

    std::vector<t_object *> boxes;
    std::vector<zov_test::port_ob *> recorders;
    std::vector<std::vector<std::string>> names;
};

// The names held in one of the instance dictionary's lists.
inline std::vector<std::string> dict_list(t_object *box, const char *key)
{
    t_object *array = nullptr;
    std::vector<std::string> names;
    if (dictionary_getatomarray(core_dict(box), gensym(key), &array) != 0)
        return {"missing"};
    auto *a = reinterpret_cast<t_atomarray *>(array);
    for (t_atom_long i = 0; i < atomarray_getsize(a); ++i) {
        t_atom atom;
        atomarray_getindex(a, i, &atom);
        names.push_back(string_getptr(static_cast<t_string *>(atom_getobj(&atom))));
    }
    return names;
}

inline void serve_documents(fake::Device &device)
{
    device.documents["/pexo/inst/0"] = fixture("instance.json");
    device.documents["/pexo/patchers"] = fixture("patchers.json");
    device.documents["/pexo/inst/control/sets/"] = fixture("sets.json");
}

// Sets an attribute to atoms parsed from the text.
inline void set(t_object *box, const char *attr, const char *values)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, values);
    object_attr_setvalueof(box, gensym(attr), ac, av);
    sysmem_freeptr(av);
}

} // namespace remote_test
