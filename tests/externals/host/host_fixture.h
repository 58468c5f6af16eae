// The host objects as bundles loaded by name, from copies in a folder of
// their own, rendered offline; a host stand-in freed after each test.
#pragma once

#include "externals/framework/kel/device_fixture.h"

#include "support/dova_standin.h"
#include "support/log_files.h"

#include <filesystem>
#include <memory>

namespace zov_test {

class host_objects : public device_test {
protected:
    static void SetUpTestSuite()
    {
        device_test::SetUpTestSuite();
        folder = std::make_unique<temp_folder>();
        copy_delivered_bundles(*folder / "bundles", {"dova.modulate~.zvo", "dova.padra.zvo", "dova.map.zvo"});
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
        device_test::TearDown();
        dova_standin_free(host);
    }

    static inline std::unique_ptr<temp_folder> folder;
    dova_standin *host = nullptr;
};

} // namespace zov_test
