// The least clue bar: the last text and message are kept. The application
// may bring its own clue bar; these give way to it (weak definitions).
#include "ui/clue/jclue.h"

#include "zov/symbol.h"

namespace {

zov_clue::last_clue s_last;

}

const zov_clue::last_clue &zov_clue::last()
{
    return s_last;
}

extern "C" {

__attribute__((weak)) void jclue_writetext(long flag, void *, const char *headline, const char *text)
{
    s_last.headline = headline ? headline : "";
    s_last.text = text ? text : "";
    s_last.flag = flag;
}

__attribute__((weak)) void jclue_writemessage(t_symbol *classname, t_symbol *key)
{
    s_last.message_class = classname ? classname->s_name : "";
    s_last.message_key = key ? key->s_name : "";
}

// No clue messages are stored yet: nothing is found.
__attribute__((weak)) void jclue_getmessage(t_symbol *, t_symbol *, char **headline, char **text)
{
    if (headline)
        *headline = nullptr;
    if (text)
        *text = nullptr;
}

__attribute__((weak)) void jclue_clear(void)
{
    s_last = {};
}

}
