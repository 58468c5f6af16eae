// The host objects as bundles loaded by name, from copies in a folder of
// their own, rendered offline; a host stand-in freed after each test.
#pragma once

#include "externals/framework/kel/device_fixture.h"

#include "support/dova_standin.h"
#include "support/log_files.h"
#include "support/port_recorder.h"

#include "zov/jbox.h"
#include "zov/outlet.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zov_test {

class host_objects : public device_test {
protected:
    static void SetUpTestSuite()
    {
        device_test::SetUpTestSuite();
        folder = std::make_unique<temp_folder>();
        copy_delivered_bundles(*folder / "bundles", {"dova.modulate~.zvo", "dova.scope~.zvo", "dova.adsrui.zvo", "dova.padra.zvo", "dova.map.zvo", "dova.routing.zvo", "dova.miditool.in.zvo",
                                                     "dova.miditool.out.zvo"});
    }
    static void TearDownTestSuite() { folder.reset(); }
    void SetUp() override
    {
        device_test::SetUp();
        search_path_set({*folder / "bundles"});
        zovaudio_stop();
        open(48000, 64);
    }
    void TearDown() override
    {
        // Recorders unhooked and kept boxes freed before the host goes.
        for (const hooked &h : recorders) {
            outlet_rm(outlet_nth(h.object, h.outlet), h.port);
            object_free(h.port);
        }
        for (t_object *b : kept)
            object_free(b);
        device_test::TearDown();
        dova_standin_free(host);
    }

    // A box freed at the end of the test.
    t_object *kept_box(const std::string &text)
    {
        t_object *b = box(text);
        if (b)
            kept.push_back(b);
        return b;
    }
    // A kept box freed by the test itself, no more at the end.
    void free_kept(t_object *b)
    {
        kept.erase(std::remove(kept.begin(), kept.end(), b), kept.end());
        object_free(b);
    }
    // Outlets 0..count-1 of o recorded as "NAME.k ..." in g_port_log.
    void record_outlets(t_object *o, const std::string &name, long count)
    {
        for (long k = 0; k < count; ++k) {
            names.push_back(name + "." + std::to_string(k));
            port_ob *port = port_new(names.back().c_str(), PORT_ALL);
            EXPECT_EQ(outlet_add(outlet_nth(o, k), port), 0);
            recorders.push_back({o, k, port});
        }
    }
    // The requests the host got from the client whose box path is path, as
    // "selector text", or "KEY selector text" from its sub-client KEY.
    std::vector<std::string> requests_from(const std::string &path) const
    {
        std::vector<std::string> out;
        const std::string prefix = "api_handlemessage " + path + " ";
        for (const std::string &c : host->calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c.substr(prefix.size()));
        return out;
    }
    static std::string boxpath_of(t_object *b) { return jbox_get_boxpath(reinterpret_cast<t_jbox *>(b))->s_name; }
    static bool has(const std::vector<std::string> &v, const std::string &item)
    {
        return std::find(v.begin(), v.end(), item) != v.end();
    }

    static inline std::unique_ptr<temp_folder> folder;
    dova_standin *host = nullptr;

private:
    struct hooked {
        t_object *object;
        long outlet;
        port_ob *port;
    };
    std::vector<hooked> recorders;
    std::vector<t_object *> kept;
    std::deque<std::string> names; // the recorders keep pointers into these
};

} // namespace zov_test
