// The fixture of the small control objects' tests: the kernel and every
// small class, and the recorders emptied before each case.
#pragma once

#include "objects/control/common/small_objects.h"
#include "tests/objects/control/box_support.h"

#include <mutex>
#include <string>
#include <vector>

namespace zov_test {

using strings = std::vector<std::string>;

class small_object_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        static std::once_flag once;
        std::call_once(once, [] {
            absval_initclass();
            accum_initclass();
            active_initclass();
            bag_initclass();
            bangbang_initclass();
            change_initclass();
            grab_initclass();
            integer_initclass();
            stripnote_initclass();
        });
    }
    void SetUp() override { box_object::take(); }
};

// The text "assist" gives for inlet (kind 1) or outlet (kind 2) index.
inline std::string assist_of(const box_object &x, long kind, long index)
{
    char text[512] = "";
    object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(kind),
                  reinterpret_cast<void *>(index), text);
    return text;
}

}
