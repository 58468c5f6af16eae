// A least stand-in for the host program's device, for tests of the
// host-integration objects: a device object of class "zfd_device" and its
// plug-in interface, stored in a device patcher the way the host stores
// them. It records every call it receives and answers requests from a
// script, synchronously inside the request on the calling thread. Built on
// the exported object interface alone.
#pragma once

#include "zov/parameter.h"
#include "zov/types.h"

#include <map>
#include <string>
#include <vector>

namespace zov_test {

struct dova_reply {
    std::string selector;
    std::string text; // host API text
};

struct dova_standin {
    t_object *device = nullptr;       // class "zfd_device", under ##plugdevice##
    t_object *pluginterface = nullptr; // under ##pluginterface##
    t_object *patcher = nullptr;
    // Every call, as "selector arguments" (a request: "api_handlemessage
    // <identity> <selector> <text>"; an object argument as its class name).
    std::vector<std::string> calls;
    // Answers to requests by "selector argument-text", else by "selector".
    // path_set_path is always answered with "path_curr_id" and the id
    // scripted under "path_set_path <path>" (text of the reply), "1" by
    // default; mod_set_id with "register_timeable_error" and timeable_error.
    std::map<std::string, std::vector<dova_reply>> script;
    long timeable_error = 0;
    // What the clients answered to each api_sendmessage: 0 taken, -1 refused.
    std::vector<long> answers;
    // The plug-in interface's automation output, both for the hub and the
    // audio thread; and the schedule time its buffer gives.
    std::vector<t_param_automation_event> records;
    double schedule_time = 0;
    // Also given each recorded call as it comes (a host writing them out).
    void (*echo)(const std::string &call) = nullptr;
};

// Registers the classes (once) and makes a stand-in in the patcher, not
// ready. Freed with dova_standin_free, which leaves the patcher's entries.
dova_standin *dova_standin_new(t_object *patcher);
void dova_standin_free(dova_standin *x);
void dova_standin_set_ready(dova_standin *x, long ready);
// A notification to the attached clients: "free", "resend_DovaAPI_ids",
// "deviceready", "deviceready_nobang".
void dova_standin_notify(dova_standin *x, const char *message);
// Calls api_sendmessage on the client named by identity (a box path, or
// "boxpath KEY" for the object under KEY in that client's table); -2 when
// no client answers to it.
long dova_standin_send(dova_standin *x, const std::string &identity, const std::string &selector,
                       const std::string &text);
// The stand-in of a device object, or null.
dova_standin *dova_standin_of(t_object *device);

// The host's info view, the receiver bound to "zfd_kernel": records
// "showhelptext TITLE|BODY|DEVICE|TOPLEVEL" and "clearhelptext DEVICE"
// (DEVICE: the device's class name, or "none").
struct dova_infoview {
    t_object *receiver = nullptr;
    std::vector<std::string> calls;
    void (*echo)(const std::string &call) = nullptr;
};

// Binds a new receiver to "zfd_kernel"; unbind takes it away and frees it.
dova_infoview *dova_infoview_bind();
void dova_infoview_unbind(dova_infoview *x);

} // namespace zov_test
