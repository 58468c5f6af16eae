// The echo object's own copies of the noise and wobble tables, and the
// pointing of a block's two players at them. The players never own them: a
// new set comes with each new block and outlives it.
#pragma once

#include "externals/dsp/blocks/echo/echo.h"

#include <array>
#include <cstddef>

namespace orv::kel::echo {

struct EchoBuffers {
    using Buffer = kelmara::blocks::echo::EchoBufferPlayer::Buffer;

    std::array<Buffer, 5> noise;
    std::array<Buffer, 4> wobble;

    /// Every table at rate; a block, when given, plays them from their start.
    EchoBuffers(kelmara::blocks::echo::Echo *block, float rate)
        : noise{make_noise(0, rate), make_noise(1, rate), make_noise(2, rate), make_noise(3, rate),
                make_noise(4, rate)},
          wobble{make_wobble(0, rate), make_wobble(1, rate), make_wobble(2, rate), make_wobble(3, rate)}
    {
        if (!block)
            return;
        point(block->noisePlayer, noise);
        point(block->wobblePlayer, wobble);
    }
    EchoBuffers(const EchoBuffers &) = delete;
    EchoBuffers &operator=(const EchoBuffers &) = delete;

private:
    static Buffer make_noise(std::size_t i, float rate) { return Buffer(kelmara::blocks::echo::noiseTable(i), rate); }
    static Buffer make_wobble(std::size_t i, float rate)
    {
        return Buffer(kelmara::blocks::echo::wobbleTable(i), rate);
    }

    template <typename Player, std::size_t N> static void point(Player &player, const std::array<Buffer, N> &buffers)
    {
        for (std::size_t i = 0; i < N; ++i) {
            player.slots[i].buffer = &buffers[i];
            player.slots[i].increment = buffers[i].sampleRate / player.slots[i].sampleRate;
            player.slots[i].position = 0;
        }
    }
};

} // namespace orv::kel::echo
