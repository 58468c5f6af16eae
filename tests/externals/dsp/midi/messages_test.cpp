/*
 * Checks each alternative's index in the extended message variant against a fixed table, and then
 * the number of alternatives.
 */
#include "externals/dsp/midi/messages.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace kelmara::midi;

// Blocks dispatch on the alternative's position: the order is the interface.
TEST(ExtendedMessages, the_variant_keeps_its_order)
{
    struct Case {
        Message message;
        std::size_t index;
    } cases[] = {
        {NoteOn{60, 100.f, 1000}, 0}, {NoteOff{60, 64.f, 1000}, 1}, {ControlChange{-2, 0.f}, 2},
        {PerNoteControlChange{-1, 3.f, 1000}, 3}, {RealtimeStart{}, 4}, {RealtimeContinue{}, 5},
        {RealtimeStop{}, 6}, {RealtimeClock{}, 7}, {RealtimeReset{}, 8},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.message.index(), c.index);
    // Catches an alternative appended at the end, which would leave the indices above unchanged.
    EXPECT_EQ(std::variant_size_v<Message>, 9u);
}
