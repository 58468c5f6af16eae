// Runs the program on a patcher that starts the offline driver into a file
// and quits it once the file holds enough: the run lasts as long as the
// rendering takes, where a time given to --quit-after leaves a loaded
// machine's file short.
#pragma once

#include "support/program_run.h"
#include "support/program_until.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace zov_test {

// Where play_until_frames keeps the program's standard error: a memory
// or leak report ends the program with status 1, and says why only there.
inline std::string errors_file(const std::string &out)
{
    return out + ".stderr";
}

// The program with the arguments in the folder cwd, standard output into
// out and standard error into errors_file(out), until the 2-channel float
// file wav holds at least frames frames; then SIGTERM. The exit status, or
// -1 when it did not start, the file did not fill or the program did not end.
inline int play_until_frames(const std::vector<std::string> &args, const std::string &cwd, const std::string &out,
                             const std::string &wav, long frames)
{
    // Past the header, however many chunks it has.
    const auto enough = static_cast<std::uintmax_t>(frames) * 2 * sizeof(float) + 4096;
    return finish_program_once(start_program(args, cwd, out, errors_file(out)), [&] {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(wav, ec);
        return !ec && size >= enough;
    });
}

} // namespace zov_test
