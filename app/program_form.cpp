/*
 * Picks headless as soon as either flag appears among the arguments, and calls display only when
 * neither does.
 */
#include "app/program_form.h"

#include <cstring>

program_form program_form_pick(int argc, char **argv, bool (*display)())
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--quit-after") == 0 || std::strcmp(argv[i], "--sms") == 0)
            return program_form::headless;
    return display() ? program_form::shell : program_form::headless;
}
