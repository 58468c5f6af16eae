// The combex reverbs and the velvet noise generator as bundles loaded by
// name, from copies beside the distortion devices (their reference pages
// are written there), rendered offline.
#pragma once

#include "externals/devices/distortion_fixture.h"

#include <string>
#include <vector>

namespace zov_test {

class combex_devices : public distortion_devices {
protected:
    static void SetUpTestSuite()
    {
        // The base comes first because it sets up the folder that the copies below go into. This
        // function hides the base's static one of the same name, so it has to be called by hand.
        distortion_devices::SetUpTestSuite();
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        const std::string from = std::string(build ? build : ".") + "/app/bin/externals/";
        // Each bundle is a directory, hence the recursive copy. Without an overwrite option the
        // copy throws on a file that is already there.
        for (const char *b : {"kel.dsp.darkhall~.zvo", "kel.dsp.quartz~.zvo", "kel.dsp.shimmer~.zvo",
                              "kel.dsp.tides~.zvo", "kel.dsp.prism~.zvo", "kel.dsp.velvetnoise~.zvo"})
            fs::copy(from + b, fs::path(*folder / "bundles") / b, fs::copy_options::recursive);
    }

public:
    // Public so that tables outside the fixture, such as the list of reverbs, can use the type.
    struct attribute_row {
        const char *name;
        const char *title;
        double value;
    };

protected:
    // Each attribute's default and label.
    static void expect_attributes(t_object *device, const std::vector<attribute_row> &rows, const char *what)
    {
        // A missing attribute ends this function but not the calling test, so the rows after it go
        // unchecked while the test still fails.
        for (const auto &r : rows) {
            EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.value) << what << " " << r.name;
            t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(r.name)));
            ASSERT_NE(a, nullptr) << what << " " << r.name;
            EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, r.title) << what << " " << r.name;
        }
    }
    static void expect_inlets(t_object *device, const std::vector<std::string> &inlets, const char *what)
    {
        // The count is checked as well as the names, so an extra inlet at the end is noticed.
        EXPECT_EQ(inlet_count(device), static_cast<long>(inlets.size())) << what;
        for (size_t i = 0; i < inlets.size(); ++i)
            EXPECT_EQ(assist(device, 1, static_cast<long>(i)), inlets[i]) << what << " " << i;
    }
    static std::string reference_page(const std::string &name)
    {
        return read_file(*folder / ("docs/" + name + ".zovref.xml"));
    }
};

} // namespace zov_test
