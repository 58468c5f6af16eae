// The stand-in module's entry for zovhost: the host's info view and the
// devices it puts in the patchers it opens, each recorded call written out
// as one line. The module uses the exported object interface only.
#include "support/dova_standin.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<zov_test::dova_standin *> s_devices;
zov_test::dova_infoview *s_info = nullptr;

void write_line(const char *who, const std::string &call)
{
    std::fprintf(stdout, "%s: %s\n", who, call.c_str());
    std::fflush(stdout);
}

void device_line(const std::string &call)
{
    write_line("device", call);
}

void info_line(const std::string &call)
{
    write_line("info", call);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void zovhost_standin_start(int bind_info)
{
    if (bind_info) {
        s_info = zov_test::dova_infoview_bind();
        s_info->echo = info_line;
    }
}

// Kept until the host stops, after it has freed the patchers holding them.
__attribute__((visibility("default"))) void zovhost_standin_add_device(void *patcher)
{
    zov_test::dova_standin *device = zov_test::dova_standin_new(static_cast<t_object *>(patcher));
    device->echo = device_line;
    s_devices.push_back(device);
}

__attribute__((visibility("default"))) void zovhost_standin_stop()
{
    for (zov_test::dova_standin *device : s_devices)
        zov_test::dova_standin_free(device);
    s_devices.clear();
    zov_test::dova_infoview_unbind(s_info);
    s_info = nullptr;
}

}
