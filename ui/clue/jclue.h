// The clue bar's entry points as the lists call them. Until the patcher
// window's clue bar exists they keep the last text written (headless runs
// and tests read it back).
#pragma once

#include "zov/types.h"

#include <string>

extern "C" {

ZOV_API void jclue_writetext(long flag, void *unused, const char *headline, const char *text);
ZOV_API void jclue_writemessage(t_symbol *classname, t_symbol *key);
ZOV_API void jclue_getmessage(t_symbol *classname, t_symbol *key, char **headline, char **text);
ZOV_API void jclue_clear(void);

}

namespace zov_clue {

struct last_clue {
    std::string headline;
    std::string text;
    std::string message_class; // of the last clue message shown
    std::string message_key;
    long flag = 0;
};

// What was written last (cleared by jclue_clear where the clue bar is ours).
const last_clue &last();

}
