/*
 * Turns property-list XML into a tree of plist_value in one forward pass and answers look-ups on
 * that tree. plist_parse_xml runs a parser over the text; document checks the plist root, and
 * value recurses through arrays and dictionaries, writing straight into the caller's tree. The
 * parser's methods share one cursor, pos_, which only moves forward, so they must be called in the
 * order of the text. A failing method records a message and returns false, its callers pass that
 * up, and plist_parse_xml then empties the half-built tree.
 */
#include "platform/bundle/plist.h"

#include <cstdint>
#include <cstring>

namespace {

// Deeper nesting than any information dictionary needs is refused, so that
// hostile text cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// One element's markup as read_tag leaves it; closing and empty are never both set in a tag that
// read_tag accepted.
struct tag {
    std::string name;
    bool closing = false;
    bool empty = false; // <name/>
};

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// ASCII only; the '/' of an empty element is not a name character, so "<true/>" yields the name
// "true".
bool is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
           c == '-' || c == '.';
}

// The caller must have ruled out surrogates and values above 0x10ffff. For example, 0x20ac takes
// the three-byte branch and gives e2 82 ac.
void append_utf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

class parser {
public:
    explicit parser(std::string_view text) : s_(text) {}

    bool document(plist_value *out)
    {
        skip_misc();
        tag root;
        if (!read_tag(root))
            return false;
        if (root.closing || root.name != "plist")
            return fail("the document is not a property list");
        // An empty root, written "<plist/>" or "<plist></plist>", is accepted and leaves *out with
        // kind none.
        if (!root.empty) {
            skip_misc();
            tag t;
            if (!read_tag(t))
                return false;
            if (!t.closing) {
                if (!value(t, out, 0))
                    return false;
                skip_misc();
                // Reuses t, so the check below sees the closing tag whether or not a value came
                // before it.
                if (!read_tag(t))
                    return false;
            }
            if (!t.closing || t.name != "plist")
                return fail("a property list holds one value");
        }
        skip_misc();
        if (pos_ != s_.size())
            return fail("text after the property list");
        return true;
    }

    const std::string &error() const { return error_; }

private:
    // Keeps the first message only, since that one is nearest the cause. It always returns false,
    // so callers can write "return fail(...)".
    bool fail(const char *what)
    {
        if (error_.empty())
            error_ = std::string(what) + " (at byte " + std::to_string(pos_) + ")";
        return false;
    }

    // pos_ must not exceed the text's length, because substr throws beyond it; equal to the length
    // is fine and compares against an empty view.
    bool starts_with(std::string_view prefix) const { return s_.substr(pos_).starts_with(prefix); }

    // Moves past the next occurrence of the marker, or to the end of the text when there is none.
    bool skip_past(std::string_view end)
    {
        size_t at = s_.find(end, pos_);
        if (at == std::string_view::npos) {
            pos_ = s_.size();
            return false;
        }
        pos_ = at + end.size();
        return true;
    }

    // Whitespace, comments, processing instructions and the document type.
    void skip_misc()
    {
        for (;;) {
            while (pos_ < s_.size() && is_space(s_[pos_]))
                ++pos_;
            if (starts_with("<!--")) {
                skip_past("-->");
            } else if (starts_with("<?")) {
                skip_past("?>");
            } else if (starts_with("<!DOCTYPE")) {
                // An internal subset in brackets may itself contain '>', so it is skipped first; a
                // '[' after the first '>' belongs to later text and is ignored.
                size_t bracket = s_.find('[', pos_), close = s_.find('>', pos_);
                if (bracket != std::string_view::npos && bracket < close)
                    skip_past("]");
                skip_past(">");
            } else {
                return;
            }
        }
    }

    // Expects pos_ on '<' and leaves it after the matching '>'. It skips no leading whitespace;
    // callers that allow some call skip_misc first.
    bool read_tag(tag &t)
    {
        if (pos_ >= s_.size() || s_[pos_] != '<')
            return fail("an element was expected");
        ++pos_;
        t = tag{};
        if (pos_ < s_.size() && s_[pos_] == '/') {
            t.closing = true;
            ++pos_;
        }
        size_t start = pos_;
        while (pos_ < s_.size() && is_name_char(s_[pos_]))
            ++pos_;
        if (pos_ == start)
            return fail("an element has no name");
        t.name = s_.substr(start, pos_ - start);
        // Attributes (the root's version) are passed over.
        char quote = 0;
        for (; pos_ < s_.size(); ++pos_) {
            char c = s_[pos_];
            // Inside quotes a '>' is part of the attribute's value and does not end the tag.
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                // Only a slash directly before '>' marks an empty element; in <a b="/"> the
                // character before '>' is the quote.
                t.empty = pos_ > start && s_[pos_ - 1] == '/';
                ++pos_;
                if (t.closing && t.empty)
                    return fail("a closing element cannot be empty");
                return true;
            }
        }
        return fail("an element is not closed");
    }

    // Called with pos_ on '&'. For "&#x41;" the semicolon is 5 bytes on, the name is "#x41", and
    // the digits give 4 * 16 + 1 = 65, appended as 'A'.
    bool entity(std::string &out)
    {
        size_t semi = s_.find(';', pos_);
        // The limit keeps a stray '&' from taking a semicolon far away as its end; the longest
        // ordinary form, "&#x10FFFF;", has a distance of 9.
        if (semi == std::string_view::npos || semi - pos_ > 12)
            return fail("a character reference is not closed");
        std::string_view name = s_.substr(pos_ + 1, semi - pos_ - 1);
        pos_ = semi + 1;
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty())
                return fail("an empty character reference");
            uint32_t cp = 0;
            for (char c : digits) {
                int d = (c >= '0' && c <= '9')                    ? c - '0'
                        : hex && (c >= 'a' && c <= 'f')           ? c - 'a' + 10
                        : hex && (c >= 'A' && c <= 'F')           ? c - 'A' + 10
                                                                  : -1;
                if (d < 0)
                    return fail("a bad character reference");
                cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
                // Checked after every digit, so cp is at most 0x10ffff before the next
                // multiplication and cannot overflow 32 bits.
                if (cp > 0x10ffff)
                    return fail("a character reference beyond Unicode");
            }
            // Zero and the surrogate range are not characters that UTF-8 text may carry.
            if (cp == 0 || (cp >= 0xd800 && cp <= 0xdfff))
                return fail("a bad character reference");
            append_utf8(out, cp);
        } else {
            return fail("an unknown entity");
        }
        return true;
    }

    // Character data up to the next element, entities replaced; comments and
    // CDATA sections may be mixed in.
    bool text(std::string &out)
    {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '<') {
                if (starts_with("<!--")) {
                    if (!skip_past("-->"))
                        return fail("a comment is not closed");
                    continue;
                }
                if (starts_with("<![CDATA[")) {
                    // Nine is the length of "<![CDATA[". After skip_past, pos_ lies behind the
                    // three bytes of "]]>", so a section at 0 holding "ab" has start 9, pos_ 14
                    // and length 14 - 3 - 9 = 2.
                    size_t start = pos_ + 9;
                    if (!skip_past("]]>"))
                        return fail("a CDATA section is not closed");
                    out.append(s_.substr(start, pos_ - 3 - start));
                    continue;
                }
                // Stops on the '<' without consuming it, for expect_close to read.
                return true;
            }
            if (c == '&') {
                if (!entity(out))
                    return false;
                continue;
            }
            out += c;
            ++pos_;
        }
        return fail("the text ends inside an element");
    }

    bool expect_close(const std::string &name)
    {
        tag t;
        if (!read_tag(t))
            return false;
        if (!t.closing || t.name != name)
            return fail("an element is closed by another");
        return true;
    }

    // Keeps the characters exactly as written, surrounding whitespace included, and does not check
    // that a number or date is well formed; converting is up to the reader of the value.
    bool scalar(const tag &open, plist_value *v, plist_value::kind_t kind)
    {
        v->kind = kind;
        if (open.empty)
            return true;
        return text(v->text) && expect_close(open.name);
    }

    // Between the elements of a dictionary or an array only whitespace and
    // comments may stand.
    bool next_tag(tag &t)
    {
        skip_misc();
        return read_tag(t);
    }

    // Fills *v from an element whose opening tag is already read, and consumes its closing tag
    // too. The root value has depth 0, so depths 0 to 63 are accepted and 64 is refused.
    bool value(const tag &open, plist_value *v, int depth)
    {
        if (depth >= kMaxDepth)
            return fail("the property list is nested too deeply");
        const std::string &n = open.name;
        if (n == "string")
            return scalar(open, v, plist_value::string);
        if (n == "integer")
            return scalar(open, v, plist_value::integer);
        if (n == "real")
            return scalar(open, v, plist_value::real);
        if (n == "date")
            return scalar(open, v, plist_value::date);
        if (n == "data")
            return scalar(open, v, plist_value::data);
        if (n == "true" || n == "false") {
            v->kind = plist_value::boolean;
            v->flag = n == "true";
            // Nothing may stand between the two tags: "<true></true>" passes, but a space between
            // them fails.
            return open.empty || expect_close(n);
        }
        if (n == "array") {
            v->kind = plist_value::array;
            if (open.empty)
                return true;
            for (;;) {
                tag t;
                if (!next_tag(t))
                    return false;
                if (t.closing)
                    return t.name == n ? true : fail("an element is closed by another");
                v->items.emplace_back();
                // The pointer into items stays valid during the call, because the recursion grows
                // only the child's own vectors.
                if (!value(t, &v->items.back(), depth + 1))
                    return false;
            }
        }
        if (n == "dict") {
            v->kind = plist_value::dict;
            if (open.empty)
                return true;
            for (;;) {
                tag t;
                if (!next_tag(t))
                    return false;
                if (t.closing)
                    return t.name == n ? true : fail("an element is closed by another");
                if (t.name != "key")
                    return fail("a dictionary entry has no key");
                std::string key;
                // "<key/>" is accepted as an empty key.
                if (!t.empty && !(text(key) && expect_close("key")))
                    return false;
                tag vt;
                if (!next_tag(vt))
                    return false;
                if (vt.closing)
                    return fail("a key has no value");
                // Appended without looking for an earlier entry of the same key; find settles
                // duplicates.
                v->entries.emplace_back(std::move(key), plist_value{});
                if (!value(vt, &v->entries.back().second, depth + 1))
                    return false;
            }
        }
        return fail("an unknown element");
    }

    // A view, not a copy: the text must outlive the parser.
    std::string_view s_;
    size_t pos_ = 0;
    std::string error_;
};

}

const plist_value *plist_value::find(std::string_view key) const
{
    if (kind != dict)
        return nullptr;
    // Searches from the back so that the last of several equal keys wins. The result points into
    // entries and is good only while this value lives unchanged.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->first == key)
            return &it->second;
    return nullptr;
}

// An entry of another kind gives null, even an integer or a date, which also keep text.
const std::string *plist_value::find_string(std::string_view key) const
{
    const plist_value *v = find(key);
    return v && v->kind == string ? &v->text : nullptr;
}

// A null out fails at once and leaves *error alone; success does not touch *error either.
bool plist_parse_xml(std::string_view text, plist_value *out, std::string *error)
{
    if (!out)
        return false;
    *out = plist_value{};
    parser p(text);
    if (p.document(out))
        return true;
    *out = plist_value{};
    if (error)
        *error = p.error();
    return false;
}
