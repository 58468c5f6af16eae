// The OSC address-pattern matcher: depth first over a fixed stack of
// (pattern, address) positions, so it allocates nothing and a hostile
// pattern ends with an error instead of unbounded work.
#include "zov/osc.h"

#include <cstring>
#include <utility>

namespace {

constexpr int k_max_states = 100;

struct state {
    int p;
    int a;
};

// Position of the "/" or zero that ends the level containing i.
int level_end(const char *s, int i)
{
    while (s[i] && s[i] != '/')
        ++i;
    return i;
}

int past(const char *s, int i, const char *set)
{
    while (s[i] && std::strchr(set, s[i]))
        ++i;
    return i;
}

// The "]" closing the class opened at p within its level, or -1. A "]"
// first in the class (after "[" or "[!") is a member.
int class_end(const char *pat, int p)
{
    int i = p + 1;
    if (pat[i] == '!')
        ++i;
    if (pat[i] == ']')
        ++i;
    for (; pat[i] && pat[i] != '/'; ++i)
        if (pat[i] == ']')
            return i;
    return -1;
}

bool class_matches(const char *pat, int p, int end, char y)
{
    int i = p + 1;
    const bool negated = pat[i] == '!';
    if (negated)
        ++i;
    bool found = false;
    while (i < end) {
        if (pat[i + 1] == '-' && i + 2 < end) {
            auto lo = static_cast<signed char>(pat[i]);
            auto hi = static_cast<signed char>(pat[i + 2]);
            if (lo > hi)
                std::swap(lo, hi);
            found = found || (static_cast<signed char>(y) >= lo && static_cast<signed char>(y) <= hi);
            i += 3;
        } else {
            found = found || pat[i] == y;
            ++i;
        }
    }
    return found != negated;
}

// The "}" closing the alternatives opened at p within its level, or -1.
int brace_end(const char *pat, int p)
{
    for (int i = p + 1; pat[i] && pat[i] != '/'; ++i)
        if (pat[i] == '}')
            return i;
    return -1;
}

// Where the element that ends just before p begins, scanning its level
// from the start; -1 when no element ends there.
int element_start(const char *pat, int p)
{
    int i = p;
    while (i > 0 && pat[i - 1] != '/')
        --i;
    while (i < p) {
        int next = i + 1;
        if (pat[i] == '[') {
            int e = class_end(pat, i);
            next = e < 0 ? i + 1 : e + 1;
        } else if (pat[i] == '{') {
            int e = brace_end(pat, i);
            next = e < 0 ? i + 1 : e + 1;
        } else if (pat[i] == '*') {
            next = past(pat, i, "*");
        }
        if (next == p)
            return i;
        i = next;
    }
    return -1;
}

class matcher {
public:
    matcher(const char *pattern, const char *address) : pat_(pattern), adr_(address) { stack_[n_++] = {0, 0}; }

    long run(int *pp, int *ap)
    {
        while (n_ > 0) {
            const state s = stack_[n_ - 1];
            *pp = s.p;
            *ap = s.a;
            const char x = pat_[s.p];
            const char y = adr_[s.a];
            long r = -1;
            if (y == '/')
                r = at_slash(s, x);
            else if (y == '*' && s.a > 0 && adr_[s.a - 1] == '/' && (adr_[s.a + 1] == '/' || !adr_[s.a + 1]))
                replace(level_end(pat_, s.p), s.a + 1); // a level that is "*" takes any one pattern level
            else if (!y)
                r = at_end(s, pp);
            else
                r = at_character(s, x, y);
            if (r >= 0)
                return r;
        }
        return OSC_MATCH_NONE;
    }

private:
    void drop() { --n_; }
    void replace(int p, int a) { stack_[n_ - 1] = {p, a}; }
    bool push(int p, int a)
    {
        if (n_ >= k_max_states)
            return false;
        stack_[n_++] = {p, a};
        return true;
    }

    long at_slash(state s, char x)
    {
        switch (x) {
        case '\0': return OSC_MATCH_PATTERN_COMPLETE;
        case '*': replace(past(pat_, s.p, "*"), s.a); return -1;
        case '/':
            if (pat_[s.p + 1] == '/')
                return descend(s);
            replace(s.p + 1, s.a + 1);
            return -1;
        case '#': return repeat(s, false);
        default: drop(); return -1;
        }
    }

    long at_end(state s, int *pp)
    {
        const int p = past(pat_, s.p, "*#");
        *pp = p;
        if (!pat_[p])
            return OSC_MATCH_FULL;
        if (pat_[p] == '/')
            return OSC_MATCH_ADDRESS_COMPLETE;
        drop();
        return -1;
    }

    long at_character(state s, char x, char y)
    {
        switch (x) {
        case '\0': drop(); return -1;
        case '*': {
            // "#" repeats nothing more after a "*".
            const int p = past(pat_, s.p, "*#");
            const int end = level_end(adr_, s.a);
            if (!pat_[p] || pat_[p] == '/') {
                replace(p, end);
                return -1;
            }
            // Matching nothing is tried first, then one character more on
            // each retreat.
            drop();
            for (int a = end - 1; a >= s.a; --a)
                if (!push(p, a))
                    return OSC_MATCH_ERR_STACK;
            return -1;
        }
        case '/':
            if (pat_[s.p + 1] == '/')
                return descend(s);
            drop();
            return -1;
        case '?': replace(s.p + 1, s.a + 1); return -1;
        case '[': {
            const int e = class_end(pat_, s.p);
            if (e < 0)
                return OSC_MATCH_ERR_OPEN_BRACKET;
            if (class_matches(pat_, s.p, e, y))
                replace(e + 1, s.a + 1);
            else
                drop();
            return -1;
        }
        case ']': return OSC_MATCH_ERR_CLOSE_BRACKET;
        case '{': {
            const int e = brace_end(pat_, s.p);
            if (e < 0)
                return OSC_MATCH_ERR_OPEN_BRACE;
            drop();
            for (int i = s.p + 1; i <= e;) {
                const int j = i + static_cast<int>(std::strcspn(pat_ + i, ",}"));
                const auto len = static_cast<size_t>(j - i);
                if (std::strncmp(adr_ + s.a, pat_ + i, len) == 0 && !push(e + 1, s.a + static_cast<int>(len)))
                    return OSC_MATCH_ERR_STACK;
                i = j + 1;
            }
            return -1;
        }
        case '}': return OSC_MATCH_ERR_CLOSE_BRACE;
        case '#': return repeat(s, true);
        default:
            if (x == y)
                replace(s.p + 1, s.a + 1);
            else
                drop();
            return -1;
        }
    }

    // "//" at p: one or more whole address levels, the deepest tried first.
    long descend(state s)
    {
        drop();
        if (!adr_[s.a + 1])
            return -1;
        for (int a = s.a + 1; adr_[a]; ++a)
            if (adr_[a] == '/' && !push(s.p + 2, a + 1))
                return OSC_MATCH_ERR_STACK;
        return -1;
    }

    // "#" after an element repeats it: the element is tried again at this
    // address position first, else matching goes on after the "#". So an
    // element followed by "#" matches one or more times.
    long repeat(state s, bool may_retry)
    {
        if (pat_[s.p - 1] == '/')
            return OSC_MATCH_ERR_HASH;
        replace(s.p + 1, s.a);
        const int start = element_start(pat_, s.p);
        if (may_retry && start >= 0 && pat_[start] != '*' && pat_[start] != '#' && !push(start, s.a))
            return OSC_MATCH_ERR_STACK;
        return -1;
    }

    const char *pat_;
    const char *adr_;
    state stack_[k_max_states];
    int n_ = 0;
};

} // namespace

extern "C" long osc_match_pattern(const char *pattern, const char *address, int *pattern_offset,
                                  int *address_offset)
{
    if (!pattern || !address || pattern[0] == '#')
        return OSC_MATCH_NONE;
    int pp = 0;
    int ap = 0;
    matcher m(pattern, address);
    const long r = m.run(&pp, &ap);
    if (pattern_offset)
        *pattern_offset = pp;
    if (address_offset)
        *address_offset = ap;
    return r;
}
