// Owners, a host device and a plug interface for the parameter tests.
#pragma once

#include "zov/jbox.h"
#include "zov/parameter.h"
#include "zov/types.h"

struct t_param_object;

#include <map>
#include <string>
#include <vector>

namespace zov_test {

// A box class "paramtestbox" ("box", the parameter flag set): its "float"
// keeps the value and reports it through the parameter; its "setvalueof"
// keeps the value, logs it and sends it out of its outlet.
struct param_test_box {
    t_object ob;
    void *obex;
    void *outlet;
    double value;
    std::vector<double> *sent; // each value setvalueof took
    std::vector<bool> *on_main; // whether setvalueof ran on the main thread, each time
    long selfset;              // while set, setvalueof also reports the value again
    int inside;                // setvalueof calls running now
    int overlapped;            // set when two ran at once
};

void param_test_box_init();
// The box class "paramloadbox": a "paramtestbox" that turns its parameter
// mode on when it is made and sets its type from its argument (0 float,
// 1 int, 2 enum, 3 blob, 4 file; float without one), as saved boxes load.
void param_load_box_init();
// An owner in a host box of the patcher, with its parameter mode on.
param_test_box *param_owner(t_object *patcher, t_jbox **box = nullptr);
// The owner's record.
::t_param_object *param_record(param_test_box *owner);

// A host device of class "dovaowner" ("nobox"): logs each message it gets
// as "name word word ..." and answers from a table by name (0 by default).
struct param_device {
    t_object ob;
    t_object *patcher; // attribute "patcher"
    std::vector<std::string> *log;
    std::map<std::string, t_atom_long> *answers;
    // "getparamvalue_typemanual" answers these floats by host index (no
    // float for an index not listed).
    std::map<t_atom_long, double> *manual;
};

// A plug interface ("plugcontext" 1) whose automation output keeps every
// event it is given; it refuses events while refuse is set.
struct param_plug_interface {
    t_object ob;
    long plugcontext;
    t_object *output;
    std::vector<t_param_automation_event> *events;
    long refuse;
};

// Both stored in the patcher's extension (##plugdevice## and
// ##pluginterface##), the device naming the patcher. Free them with
// param_host_free after the patcher's hub is gone.
struct param_host {
    param_device *device;
    param_plug_interface *plug;
};
param_host param_host_new(t_object *patcher, bool with_interface = true);
void param_host_free(param_host &host);

// A remote or modulator object ("paramtestremote" in a host box) listed in
// the patcher's "_remote_hash" or "_modulate_hash": attributes "lastindex"
// and "normalized"; logs "index N" and "relink".
struct param_remote {
    t_object ob;
    void *obex;
    t_atom_long lastindex;
    t_atom_long normalized;
    std::vector<std::string> *log;
};
param_remote *param_remote_new(t_object *patcher, bool modulator, t_atom_long lastindex, t_jbox **box = nullptr);

}
