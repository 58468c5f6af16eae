// Runs the program on a patcher that starts the offline driver into a file
// and quits it once the file holds enough: the run lasts as long as the
// rendering takes, where a time given to --quit-after leaves a loaded
// machine's file short.
#pragma once

#include "support/program_run.h"
#include "support/wait_until.h"

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace zov_test {

// The program with the arguments in the folder cwd, standard output into
// out, until the 2-channel float file wav holds at least frames frames;
// then SIGTERM. The exit status, or -1 when it did not start, the file did
// not fill or the program did not end.
inline int play_until_frames(const std::vector<std::string> &args, const std::string &cwd, const std::string &out,
                             const std::string &wav, long frames)
{
    using namespace std::chrono_literals;
    const pid_t pid = start_program(args, cwd, out);
    if (pid <= 0)
        return -1;
    // Past the header, however many chunks it has.
    const auto enough = static_cast<std::uintmax_t>(frames) * 2 * sizeof(float) + 4096;
    const auto full = [&] {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(wav, ec);
        return !ec && size >= enough;
    };
    const bool filled = wait_for_blocked_signals(pid, {SIGTERM}, 60s) && wait_until(full, 120000, 20);
    kill(pid, SIGTERM);
    const int status = finish_program(pid, 60s);
    return filled ? status : -1;
}

} // namespace zov_test
