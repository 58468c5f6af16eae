// The engine record of a framework object keeps T on T's alignment, also
// where T asks more than the allocator gives; every inlet a class declares
// is an inlet of its box, whatever the kind of class, and tells the object
// its number.
#include "externals/framework/kel/device_fixture.h"

#include "min.h"

#include "zov/inlet.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

struct alignas(64) wide {
    double lanes[8];
};

TEST(min_wrapper, places_the_instance_on_its_alignment_inside_the_record)
{
    using record = orv::min::minwrap<wide>;
    // Every 16-byte-aligned start an allocator may hand out.
    void *block = std::aligned_alloc(64, sizeof(record) + 64);
    ASSERT_NE(block, nullptr);
    for (uintptr_t shift = 0; shift < 64; shift += 16) {
        auto *r = reinterpret_cast<record *>(static_cast<char *>(block) + shift);
        auto *storage = reinterpret_cast<char *>(r->storage);
        auto *instance = reinterpret_cast<char *>(r->obj());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(instance) % 64, 0u) << shift;
        EXPECT_GE(instance, storage) << shift;
        EXPECT_LE(instance + sizeof(wide), storage + sizeof(r->storage)) << shift;
    }
    std::free(block);
}

class min_wrapper_inlets : public zov_test::device_test {
protected:
    void SetUp() override
    {
        zov_test::search_path_set({zov_test::min_fixtures()});
        open(48000, 64);
    }
    long cords_into(t_object *b)
    {
        long n = 0;
        for (t_object *c = jpatcher_get_firstline(p.patcher()); c; c = jpatchline_get_nextline(c))
            n += jpatchline_get_box2(c) == b;
        return n;
    }
};

TEST_F(min_wrapper_inlets, every_declared_inlet_takes_a_cord_and_tells_the_object_its_number)
{
    const struct {
        const char *text;
        long inlets;
        std::vector<std::string> posted; // by numbers 10, 11, ... into inlets 0, 1, ...
    } rows[] = {
        {"zovtest.min.ui", 3, {"number 0 10", "number 1 11", "number 2 12"}}, // a box
        {"zovtest.min.sampleop~", 3, {}},                                      // audio: 2 signals, a number
        {"zovtest.min.ports", 1, {}},                                          // plain
    };
    for (const auto &r : rows) {
        t_object *b = box(r.text), *from = box("zovtest.min.ports");
        ASSERT_NE(b, nullptr) << r.text;
        t_object *x = object_of(b);
        EXPECT_EQ(jbox_numinlets(reinterpret_cast<t_jbox *>(b)), r.inlets) << r.text;
        EXPECT_EQ(inlet_count(x), r.inlets) << r.text;
        zov_test::console_capture console;
        for (long k = 0; k < r.inlets; ++k)
            connect(from, 0, b, k);
        EXPECT_EQ(cords_into(b), r.inlets) << r.text;
        EXPECT_EQ(console.texts(), std::vector<std::string>{}) << r.text;
        for (long k = 0; k < r.inlets; ++k)
            send_float(x, k, 10.0 + static_cast<double>(k));
        EXPECT_EQ(console.texts(), r.posted) << r.text;
    }
    // The audio class's number inlet sets its gain; its signal inlets don't.
    t_object *op = object_of(box("zovtest.min.sampleop~"));
    for (long k : {0L, 1L, 2L, 1L})
        send_float(op, k, 0.25 * static_cast<double>(k + 1));
    EXPECT_EQ(object_attr_getfloat(op, gensym("gain")), 0.75);
}

} // namespace
