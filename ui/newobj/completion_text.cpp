// Where the caret stands in a typed object text, and the text a chosen
// class name makes of it. Only the space character separates words here.
#include "ui/newobj/completion.h"

#include "zov/sysmem.h"

#include <cstring>

namespace {

// Both entry points step over leading spaces with this, so the first word is the class name even
// in an indented text; at the terminator it stops.
const char *skip_spaces(const char *text)
{
    while (*text == ' ')
        ++text;
    return text;
}

}

extern "C" {

long jnewobj_tokenmode(t_jbox *, const char *text, long caret, const char **start)
{
    if (!text)
        return 0;
    const char *rest = skip_spaces(text);
    if (start)
        *start = rest;
    const char *space = std::strchr(rest, ' ');
    // The caret counts from the start of text, leading spaces included, so the space is measured
    // from there too: in "  metro 500" it is at 7, and caret 3 gives 0.
    if (!space || caret < space - text)
        return 0;
    for (const char *word = skip_spaces(space); *word; word = skip_spaces(word)) {
        if (*word == '@')
            return 2;
        while (*word && *word != ' ')
            ++word;
    }
    return 1;
}

long jnewobj_replacenametext(t_jbox *, t_symbol *name, const char *text, long, char **newtext, long *selstart,
                             long *selend)
{
    const char *chosen = name ? name->s_name : "";
    size_t length = std::strlen(chosen);
    // Keeps the space in front, so "metro 500" with "cycle~" becomes "cycle~ 500": 6 + 4 bytes and
    // the terminator.
    const char *arguments = text ? std::strchr(skip_spaces(text), ' ') : nullptr;
    if (!arguments)
        arguments = "";
    size_t rest = std::strlen(arguments);
    if (newtext) {
        auto *made = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(length + rest + 1)));
        if (made) {
            std::memcpy(made, chosen, length);
            std::memcpy(made + length, arguments, rest + 1);
        }
        *newtext = made;
    }
    if (selstart)
        *selstart = static_cast<long>(length);
    if (selend)
        *selend = static_cast<long>(length);
    return static_cast<long>(length);
}

}
