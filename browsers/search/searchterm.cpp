/*
 * Turns search text into a tree of terms and groups, and supplies the string helpers that the
 * search code builds its SQL values with. The tokenizer walks the text once, holding a key and
 * operator flags until the next word or group takes them. An opening parenthesis makes a new group
 * the current list; the closing one returns to the parent and dissolves a group with fewer than
 * two members. A token owns its key and its value, while its parent is only a back pointer. The
 * caller frees the returned list.
 */
#include "browsers/search/searchterm.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

t_class *s_class = nullptr;

// Buffers of the tokenizer: longer words and keys are cut, the rest skipped.
constexpr size_t k_word_max = 2047;
constexpr size_t k_key_max = 255;
// Groups nest at most this deep: deeper parentheses are read as blanks, so
// that every statement stays within what SQLite's parser takes.
constexpr long k_depth_max = 16;

void searchterm_token_free(searchterm_token *x)
{
    freestring(x->key);
    // The value is a list in a group and a string in a term, so the token type must not change
    // after creation.
    if (x->tokentype == SEARCHTERM_GROUP)
        object_free(x->value);
    else
        freestring(static_cast<char *>(x->value));
    x->key = nullptr;
    x->value = nullptr;
}

bool is_blank(char c)
{
    // The cast is needed because isspace is undefined for negative char values.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// "%[^(): ]:%s": a run without '(', ')', ':' or a space, a colon, then a
// non-blank somewhere after it; answers the run's length (0: no key).
size_t key_length(const char *p)
{
    size_t n = 0;
    while (p[n] && p[n] != '(' && p[n] != ')' && p[n] != ':' && p[n] != ' ')
        ++n;
    if (n == 0 || p[n] != ':')
        return 0;
    // "kind:patcher" and "kind: patcher" both give 4. "kind:" at the end of the text gives 0 and
    // is then read as an ordinary word.
    for (const char *q = p + n + 1; *q; ++q)
        if (!is_blank(*q))
            return n;
    return 0;
}

// "AND", "OR" or "NOT" before a blank, the end or "(": the flag, else 0.
long operator_flag(const char *p, size_t *length)
{
    static const struct {
        const char *word;
        long flag;
    } ops[] = {{"AND", SEARCHTERM_AND}, {"OR", SEARCHTERM_OR}, {"NOT", SEARCHTERM_NOT}};
    for (const auto &op : ops) {
        const size_t n = std::strlen(op.word);
        // The character after the word decides: ORDER is no operator, as a D follows OR, but
        // NOT(a) is one.
        if (std::strncmp(p, op.word, n) == 0 && (p[n] == 0 || p[n] == '(' || is_blank(p[n]))) {
            *length = n;
            return op.flag;
        }
    }
    return 0;
}

// The group is null at the top level, and depth counts the groups from there down to the current
// one. Key and flags are pending until a word or a group uses them.
struct tokenizer {
    linklist *top = nullptr;
    searchterm_token *group = nullptr;
    long depth = 0;
    long ignored = 0; // opened past the depth limit, not yet closed
    std::string key;
    bool has_key = false;
    long flags = 0;

    linklist *current() const { return group ? static_cast<linklist *>(group->value) : top; }
    linklist *list_of(searchterm_token *g) const { return g ? static_cast<linklist *>(g->value) : top; }

    // A group of one member or none gives way to its member.
    void close()
    {
        searchterm_token *g = group;
        searchterm_token *parent = g->parent;
        linklist *members = static_cast<linklist *>(g->value);
        linklist *outer = list_of(parent);
        if (linklist_getsize(members) <= 1) {
            auto *sole = static_cast<searchterm_token *>(linklist_getindex(members, 0));
            if (sole) {
                // Takes the member out without freeing it; otherwise it would go down with the
                // group below.
                linklist_chuckindex(members, 0);
                sole->parent = parent;
                // Flags before the parenthesis replace the member's own, so NOT (a) becomes a with
                // NOT. A group without flags leaves them as they are.
                if (g->flags)
                    sole->flags = g->flags;
                // A key inside the group wins over the one outside. kind:(patcher) becomes
                // kind:patcher, but kind:(tag:x) stays tag:x. The string moves to the member, and
                // the null keeps the group from freeing it.
                if (!sole->key && g->key) {
                    sole->key = g->key;
                    g->key = nullptr;
                }
                linklist_substitute(outer, g, sole);
                object_free(g);
            } else {
                linklist_deleteobject(outer, g);
            }
        }
        // Uses the parent saved at the top, as the group may be gone by now.
        group = parent;
        --depth;
    }

    void clear_pending()
    {
        key.clear();
        has_key = false;
        flags = 0;
    }

    // Operators add up, as in AND NOT x, but a term carries just one: NOT goes before AND, and AND
    // before OR. A group gets the combined flags instead.
    long word_flag() const
    {
        if (flags & SEARCHTERM_NOT)
            return SEARCHTERM_NOT;
        if (flags & SEARCHTERM_AND)
            return SEARCHTERM_AND;
        return flags & SEARCHTERM_OR;
    }
};

}

extern "C" {

void searchterm_token_initclass(void)
{
    // Registers the class once; later calls return at once, so creating any token can call this
    // first.
    if (s_class)
        return;
    t_class *c = class_new("searchterm_token", nullptr, fn_cast<method>(searchterm_token_free),
                           sizeof(searchterm_token), nullptr, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

searchterm_token *searchterm_token_new(t_searchterm_tokentype tokentype, searchterm_token *parent, const char *key,
                                       const char *value, long flags)
{
    // An empty term is refused, so "" in quotes adds nothing to the list. Groups pass no value and
    // get an empty list.
    if (tokentype == SEARCHTERM_TERM && (!value || !*value))
        return nullptr;
    searchterm_token_initclass();
    auto *x = static_cast<searchterm_token *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->tokentype = tokentype;
    x->parent = parent;
    x->key = key ? newstr(key) : nullptr;
    x->value = tokentype == SEARCHTERM_GROUP ? static_cast<void *>(linklist_new()) : newstr(value);
    x->flags = flags;
    return x;
}

linklist *unibrowser_search_searchstring_to_tokenlist(const char *text)
{
    tokenizer t;
    t.top = linklist_new();
    // Null text gives an empty list rather than null, so callers can always ask for its size.
    if (!text)
        return t.top;
    const char *p = text;
    while (*p) {
        while (*p && is_blank(*p))
            ++p;
        if (!*p)
            break;
        size_t n = 0;
        // Only one key can be pending: in a:b:c the key is a and the word is b:c.
        if (!t.has_key && (n = key_length(p)) != 0) {
            t.key.assign(p, std::min(n, k_key_max));
            t.has_key = true;
            // Steps over the full key and its colon, even when the stored key was cut.
            p += n + 1;
            continue;
        }
        if (long flag = operator_flag(p, &n)) {
            t.flags |= flag;
            p += n;
            continue;
        }
        if (*p == '(' && t.depth >= k_depth_max) {
            // Counted so that its closing parenthesis is swallowed as well. Otherwise the ")" of
            // the 17th level would close the 16th group too early.
            ++t.ignored;
            ++p;
            continue;
        }
        if (*p == ')' && t.ignored > 0) {
            --t.ignored;
            ++p;
            continue;
        }
        if (*p == '(') {
            searchterm_token *g =
                searchterm_token_new(SEARCHTERM_GROUP, t.group, t.has_key ? t.key.c_str() : nullptr, nullptr, t.flags);
            // Appended before the group becomes current, since current() must still answer the
            // outer list. The key and flags now belong to the group and are cleared so that its
            // first member does not inherit them.
            linklist_append(t.current(), g);
            t.clear_pending();
            t.group = g;
            ++t.depth;
            ++p;
            continue;
        }
        if (*p == ')') {
            // A closing parenthesis without an open group is skipped.
            if (t.depth > 0)
                t.close();
            ++p;
            continue;
        }
        const char *start = p;
        const bool quoted = *p == '"';
        if (quoted) {
            start = ++p;
            // An unclosed quote takes in the rest of the text.
            while (*p && *p != '"')
                ++p;
        } else {
            while (*p && !is_blank(*p) && *p != '(' && *p != ')')
                ++p;
        }
        const std::string word(start, std::min(static_cast<size_t>(p - start), k_word_max));
        if (quoted && *p == '"')
            ++p;
        if (searchterm_token *term = searchterm_token_new(SEARCHTERM_TERM, t.group,
                                                          t.has_key ? t.key.c_str() : nullptr, word.c_str(),
                                                          t.word_flag()))
            linklist_append(t.current(), term);
        // Cleared even when no term was made, so the key of an empty quoted value does not pass to
        // the next word.
        t.clear_pending();
    }
    // Groups still open at the end are closed from the inside out, so the dissolving rule holds
    // for them too.
    while (t.depth > 0)
        t.close();
    return t.top;
}

}

const char *searchterm_word(const searchterm_token *t)
{
    return t && t->tokentype == SEARCHTERM_TERM ? static_cast<const char *>(t->value) : nullptr;
}

linklist *searchterm_members(const searchterm_token *t)
{
    return t && t->tokentype == SEARCHTERM_GROUP ? static_cast<linklist *>(t->value) : nullptr;
}

// The copied vector lets callers change the list while they go through the tokens. The tokens
// still belong to the list.
std::vector<searchterm_token *> searchterm_items(linklist *list)
{
    std::vector<searchterm_token *> out;
    if (!list)
        return out;
    const t_atom_long n = linklist_getsize(list);
    for (t_atom_long i = 0; i < n; ++i)
        if (void *item = linklist_getindex(list, i))
            out.push_back(static_cast<searchterm_token *>(item));
    return out;
}

// A null key asks for a token without one. The token itself must not be null.
bool searchterm_key_is(const searchterm_token *t, const char *key)
{
    if (!key)
        return !t->key;
    return t->key && std::strcmp(t->key, key) == 0;
}

std::string escape_forlike(const std::string &text)
{
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        // The backslash is escaped too, since it is the escape character of the LIKE: 50%_a
        // becomes 50\%\_a.
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// Each end is handled separately, so a half-typed "osc loses its single quote. The second test
// keeps a lone quote from being removed twice.
std::string unquote(const std::string &text)
{
    size_t b = 0, e = text.size();
    if (b < e && (text[b] == '"' || text[b] == '\''))
        ++b;
    if (b < e && (text[e - 1] == '"' || text[e - 1] == '\''))
        --e;
    return text.substr(b, e - b);
}

std::string trim(const std::string &text)
{
    size_t b = 0, e = text.size();
    while (b < e && is_blank(text[b]))
        ++b;
    while (e > b && is_blank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

std::string lowercase(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> split(const std::string &text, const std::string &separator)
{
    // An empty separator would be found at every position without moving on, so the text is
    // returned whole.
    if (separator.empty())
        return {text};
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t next = text.find(separator, at);
        const size_t end = next == std::string::npos ? text.size() : next;
        // Empty pieces are dropped: "a,,b" split at the comma gives a and b.
        if (end > at)
            out.push_back(text.substr(at, end - at));
        if (next == std::string::npos)
            break;
        at = next + separator.size();
    }
    return out;
}
