#include "database/index/remove_html.h"

#include "zov/charset.h"

#include <cstring>
#include <initializer_list>
#include <strings.h>

namespace {

bool space(char c)
{
    return charset_isspace(static_cast<unsigned char>(c)) != 0;
}

// Past the next ">" (or the end).
const char *past_tag(const char *p)
{
    const char *end = std::strchr(p, '>');
    return end ? end + 1 : p + std::strlen(p);
}

// Past the closing tag of the element whose opening tag starts at p: the
// first name preceded by "/" after it, then its ">"; only the opening tag
// when none follows.
const char *past_element(const char *p, const char *name, size_t n)
{
    for (const char *q = p + 1; (q = std::strchr(q, '/')); ++q)
        if (std::strncmp(q + 1, name, n) == 0)
            return past_tag(q + 1 + n);
    return past_tag(p);
}

bool begins(const char *p, const char *prefix)
{
    return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// Where the text goes on after the tag at p ("<").
const char *skip_markup(const char *p)
{
    if (begins(p, "<h3 class=\""))
        return past_tag(p);
    if (begins(p, "<a class=\"open_help\">"))
        return past_element(p, "a", 1);
    if (begins(p, "<span")) {
        for (const char *kept : {"<span class=\"messagename\"", "<span class=\"objectarg\"", "<span class=\"attrname\""})
            if (begins(p, kept))
                return past_tag(p);
        return past_element(p, "span", 4);
    }
    if (begins(p, "<table"))
        return past_element(p, "table", 5);
    if (p[1] != 'h' || strncasecmp(p + 1, "html", 4) == 0)
        return past_tag(p);
    // A heading-like element: its name up to white space or ">". A name too
    // long for a tag name drops only its opening tag.
    size_t n = 0;
    while (p[1 + n] && !space(p[1 + n]) && p[1 + n] != '>')
        ++n;
    if (n >= 64)
        return past_tag(p);
    return past_element(p, p + 1, n);
}

} // namespace

extern "C" {

void remove_html(const char *html, char *out)
{
    if (!out)
        return;
    size_t o = 0;
    bool blank = true; // drops white space at the very beginning
    for (const char *p = html ? html : ""; *p;) {
        if (*p == '<') {
            p = skip_markup(p);
            continue;
        }
        if (space(*p)) {
            if (!blank)
                out[o++] = ' ';
            blank = true;
        } else {
            out[o++] = *p;
            blank = false;
        }
        ++p;
    }
    out[o] = 0;
}

}
