#include "app/command_line.h"

#include "core/object/interfaces/logging_support.h"

#include <cstdlib>
#include <cstring>

command_line command_line_parse(int argc, char **argv)
{
    command_line line;
    for (int i = 1; i < argc && line.error.empty(); ++i) {
        const char *word = argv[i];
        if (std::strcmp(word, "--quit-after") == 0) {
            const char *value = i + 1 < argc ? argv[++i] : nullptr;
            char *end = nullptr;
            double ms = value ? std::strtod(value, &end) : -1;
            if (!value || end == value || *end || !(ms >= 0))
                line.error = "--quit-after needs a number of milliseconds";
            else
                line.quit_after = ms;
        } else if (std::strcmp(word, "--log") == 0) {
            // The logger reads the level itself.
            if (i + 1 < argc && logging_is_levelname(argv[i + 1]))
                ++i;
        } else if (std::strcmp(word, "--sms") == 0) {
            line.server = true;
        } else if (std::strncmp(word, "--", 2) == 0) {
            line.error = std::string("unknown option ") + word;
        } else {
            line.files.emplace_back(word);
        }
    }
    return line;
}
