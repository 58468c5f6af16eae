/*
 * Pins the memory layout of t_mouseevent and checks the functions that read it. Offsets and total
 * size are compared first, then each getter is run on a record whose scalar fields all hold
 * different values, so a getter that reads the wrong one shows up. The last test covers a zeroed
 * touch record and a null event.
 */
#include "zov/mouseevent.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(mouseevent_test, the_record_keeps_its_exported_layout)
{
    EXPECT_EQ(offsetof(t_mouseevent, type), 0u);
    EXPECT_EQ(offsetof(t_mouseevent, index), 8u);
    EXPECT_EQ(offsetof(t_mouseevent, position), 16u);
    EXPECT_EQ(offsetof(t_mouseevent, modifiers), 32u);
    EXPECT_EQ(offsetof(t_mouseevent, pressure), 40u);
    EXPECT_EQ(offsetof(t_mouseevent, tiltY), 72u);
    EXPECT_EQ(offsetof(t_mouseevent, screenposition), 80u);
    EXPECT_EQ(offsetof(t_mouseevent, contactrect), 96u);
    // contactrect takes the last 32 bytes, 96 to 127, so a field added behind it would change this
    // size.
    EXPECT_EQ(sizeof(t_mouseevent), 128u);
}

TEST(mouseevent_test, each_accessor_reads_its_field)
{
    t_mouseevent e{};
    e.type = MOUSEEVENT_TYPE_PEN;
    // Bit 40 lies outside 32 bits, so an index narrowed to 32 bits on the way would come back as
    // 0.
    e.index = 1LL << 40;
    e.position = {3.5, -2};
    // Two separate bits, 2 + 16, which must come back together as 18.
    e.modifiers = 2 | 16;
    e.pressure = 0.75;
    e.orientation = 0.5;
    e.rotation = 90;
    e.tiltX = -0.25;
    e.tiltY = 0.125;
    e.screenposition = {800, 600};
    e.contactrect = {1, 2, 3, 4};

    EXPECT_EQ(mouseevent_gettype(&e), 3);
    EXPECT_EQ(mouseevent_getindex(&e), 1LL << 40);
    EXPECT_EQ(mouseevent_getposition(&e).x, 3.5);
    EXPECT_EQ(mouseevent_getposition(&e).y, -2);
    EXPECT_EQ(mouseevent_getmodifiers(&e), 18);
    EXPECT_EQ(mouseevent_getpressure(&e), 0.75);
    EXPECT_EQ(mouseevent_getorientation(&e), 0.5);
    EXPECT_EQ(mouseevent_getrotation(&e), 90);
    EXPECT_EQ(mouseevent_gettiltX(&e), -0.25);
    EXPECT_EQ(mouseevent_gettiltY(&e), 0.125);
    EXPECT_EQ(mouseevent_getscreenposition(&e).x, 800);
    EXPECT_EQ(mouseevent_getscreenposition(&e).y, 600);
    const t_rect r = mouseevent_getcontactrect(&e);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 2);
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.height, 4);
}

TEST(mouseevent_test, a_touch_without_contact_size_and_a_missing_event_read_as_zeros)
{
    t_mouseevent touch{};
    touch.type = MOUSEEVENT_TYPE_TOUCH;
    touch.index = 2;
    // Both cases must give the same empty rectangle; the casts give the list one element type.
    for (const t_mouseevent *e : {static_cast<const t_mouseevent *>(&touch), static_cast<const t_mouseevent *>(nullptr)}) {
        const t_rect r = mouseevent_getcontactrect(e);
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.width, 0);
        EXPECT_EQ(r.height, 0);
    }
    EXPECT_EQ(mouseevent_gettype(&touch), 2);
    EXPECT_EQ(mouseevent_gettype(nullptr), 0);
    EXPECT_EQ(mouseevent_getindex(nullptr), 0);
    EXPECT_EQ(mouseevent_getpressure(nullptr), 0);
}

}
