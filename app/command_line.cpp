/*
 * Walks argv once from left to right, stopping at the first error. Words the program keeps for
 * itself are noted by index in own, so argv itself is left unchanged.
 */
#include "app/command_line.h"

#include "core/object/interfaces/logging_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Both numbers must be present: "-psn_0_1234" matches, while "-psn_0" yields one number and is
// then taken as a file.
bool launcher_serial(const char *word)
{
    long a = 0, b = 0;
    return std::sscanf(word, "-psn_%ld_%ld", &a, &b) == 2;
}

}

command_line command_line_parse(int argc, char **argv)
{
    command_line line;
    for (int i = 1; i < argc && line.error.empty(); ++i) {
        const char *word = argv[i];
        if (std::strcmp(word, "--quit-after") == 0) {
            line.own.push_back(i);
            const char *value = i + 1 < argc ? argv[++i] : nullptr;
            char *end = nullptr;
            double ms = value ? std::strtod(value, &end) : -1;
            // strtod must use up the whole word: "250" gives 250, but "250ms" stops at "m" and is
            // refused. Writing the test as !(ms >= 0) also refuses NaN, which ms < 0 would let
            // through.
            if (!value || end == value || *end || !(ms >= 0))
                line.error = "--quit-after needs a number of milliseconds";
            else
                line.quit_after = ms;
            if (value)
                line.own.push_back(i);
        } else if (std::strcmp(word, "--log") == 0) {
            // The logger reads the level itself.
            line.own.push_back(i);
            // A next word that is no level is left for the following pass, where it can still be a
            // file.
            if (i + 1 < argc && logging_is_levelname(argv[i + 1]))
                line.own.push_back(++i);
        } else if (std::strcmp(word, "--sms") == 0) {
            line.server = true;
        } else if (std::strcmp(word, "--nocef") == 0) {
            line.nocef = true;
        } else if (std::strcmp(word, "--zfd") == 0 || std::strncmp(word, "orvzov://", 9) == 0) {
            break;
        } else if (std::strncmp(word, "--", 2) == 0) {
            line.error = std::string("unknown option ") + word;
        } else if (!launcher_serial(word)) {
            line.files.emplace_back(word);
        }
    }
    return line;
}

void command_line_usage(const std::string &error)
{
    std::fprintf(stderr, "zov: %s\nusage: zov [--quit-after MS] [--log [LEVEL]] [--nocef] FILE...\n", error.c_str());
}
