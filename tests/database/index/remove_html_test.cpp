#include "database/index/remove_html.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string plain(const std::string &html)
{
    std::string out(html.size() + 1, '?');
    remove_html(html.c_str(), out.data());
    return out.c_str();
}

TEST(remove_html, the_six_rules_and_white_space)
{
    struct row {
        const char *html, *text;
    } cases[] = {
        {"  lead\n\t and   runs ", "lead and runs "},
        // 1: a heading with a class keeps its text.
        {"<h3 class=\"x\">Title</h3> body", "Title body"},
        // 2: open-help links go with their content.
        {"see <a class=\"open_help\">the help</a> now", "see now"},
        {"<a class=\"other\">kept</a>", "kept"},
        // 3: spans naming messages, arguments and attributes keep their text.
        {"<span class=\"messagename\">bang</span>!", "bang!"},
        {"<span class=\"objectarg\">n</span><span class=\"attrname\">size</span>", "nsize"},
        {"a<span class=\"note\">gone</span>b", "ab"},
        // 4: tables go whole.
        {"x<table><tr><td>1</td></tr></table>y", "xy"},
        // 5: other tags, and html in any case, drop only the tag.
        {"<p>para</p><HTML>z</HTML>", "paraz"},
        // 6: heading-like elements go whole.
        {"<h1>Big</h1>after<hr>rule</hr>", "after"},
        {"<head><title>t</title></head>text", "text"},
        // No closing name: only the opening tag is dropped.
        {"<h2>open", "open"},
        {"<table>rest", "rest"},
        {"unterminated <h1", "unterminated "},
        {"", ""},
    };
    for (const row &c : cases)
        EXPECT_EQ(plain(c.html), c.text) << c.html;
    // A tag name too long for a name drops only its opening tag.
    const std::string name = "h" + std::string(70, 'x');
    EXPECT_EQ(plain("<" + name + ">long</" + name + ">"), "long");
}

} // namespace
