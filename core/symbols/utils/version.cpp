// Semantic-version parsing and comparison, and the application's version test.
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <climits>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t kMaxText = 256;
constexpr size_t kMaxPart = 50;
constexpr int kMaxParts = 4;

char *copy_text(std::string_view s)
{
    char *p = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(s.size() + 1)));
    if (p) {
        std::memcpy(p, s.data(), s.size());
        p[s.size()] = 0;
    }
    return p;
}

bool is_digits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Digit strings of any length compare without overflow: leading zeros off,
// then the longer is the larger, then byte order.
int compare_numeric(std::string_view a, std::string_view b)
{
    while (a.size() > 1 && a.front() == '0')
        a.remove_prefix(1);
    while (b.size() > 1 && b.front() == '0')
        b.remove_prefix(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string_view next_identifier(std::string_view &rest, bool &more)
{
    size_t dot = rest.find('.');
    std::string_view id = rest.substr(0, dot);
    more = dot != std::string_view::npos;
    rest = more ? rest.substr(dot + 1) : std::string_view{};
    return id;
}

int compare_identifiers(std::string_view a, std::string_view b)
{
    bool na = is_digits(a), nb = is_digits(b);
    if (na && nb)
        return compare_numeric(a, b);
    if (na != nb)
        return na ? -1 : 1;
    size_t n = a.size() < b.size() ? a.size() : b.size();
    int c = std::memcmp(a.data(), b.data(), n);
    if (c)
        return c < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// 1 when b is the newer, -1 when a is or the two do not compare, else 0.
long versioncmp_parsed(const t_semver &a, const t_semver &b, long flags)
{
    if (a.prerelease && b.prerelease) {
        // Only prereleases of one kind compare: "beta" of "beta.2" must lead b's.
        std::string_view pa(a.prerelease);
        size_t dot = pa.rfind('.');
        std::string_view kind = dot == std::string_view::npos ? pa : pa.substr(0, dot);
        if (std::string_view(b.prerelease).substr(0, kind.size()) != kind)
            return -1;
    } else if (!a.prerelease && (flags & 1) && b.prerelease) {
        return -1;
    }
    return -semver_compare(a, b);
}

} // namespace

extern "C" {

long semver_is_valid(const char *text)
{
    if (!text)
        return 0;
    size_t n = 0;
    for (const char *p = text; *p; ++p, ++n) {
        if (n + 1 >= kMaxText)
            return 0;
        char c = *p;
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                  c == '-' || c == '.';
        if (!ok)
            return 0;
    }
    return 1;
}

long semver_parse_version(const char *text, t_semver *v)
{
    if (!text || !v)
        return -1;
    int32_t parts[kMaxParts] = {0, 0, 0, 0};
    std::string_view rest(text);
    bool more = true;
    for (int i = 0; more; ++i) {
        if (i == kMaxParts)
            return -1;
        std::string_view part = next_identifier(rest, more);
        if (part.size() > kMaxPart)
            return -1;
        long long value = 0;
        for (char c : part) {
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
            if (value > INT32_MAX)
                return -1;
        }
        parts[i] = static_cast<int32_t>(value);
    }
    v->major = parts[0];
    v->minor = parts[1];
    v->patch = parts[2];
    return 0;
}

long semver_parse(const char *text, t_semver *v)
{
    if (!v)
        return -1;
    *v = t_semver{0, 0, 0, nullptr, nullptr};
    if (!semver_is_valid(text))
        return -1;
    std::string_view s(text);
    size_t plus = s.find('+');
    if (plus != std::string_view::npos) {
        if (!(v->metadata = copy_text(s.substr(plus + 1))))
            return -1;
        s = s.substr(0, plus);
    }
    size_t minus = s.find('-');
    if (minus != std::string_view::npos) {
        if (!(v->prerelease = copy_text(s.substr(minus + 1)))) {
            semver_free(v);
            return -1;
        }
        s = s.substr(0, minus);
    }
    char version[kMaxText];
    std::memcpy(version, s.data(), s.size());
    version[s.size()] = 0;
    if (semver_parse_version(version, v) != 0) {
        semver_free(v);
        return -1;
    }
    return 0;
}

long semver_compare_prerelease(t_semver a, t_semver b)
{
    if (!a.prerelease && !b.prerelease)
        return 0;
    if (!a.prerelease || !b.prerelease)
        return a.prerelease ? -1 : 1;
    std::string_view ra(a.prerelease), rb(b.prerelease);
    bool more_a = true, more_b = true;
    while (more_a && more_b) {
        int c = compare_identifiers(next_identifier(ra, more_a), next_identifier(rb, more_b));
        if (c)
            return c;
    }
    if (more_a == more_b)
        return 0;
    return more_a ? 1 : -1;
}

long semver_compare(t_semver a, t_semver b)
{
    if (a.major != b.major)
        return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor)
        return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch)
        return a.patch < b.patch ? -1 : 1;
    return semver_compare_prerelease(a, b);
}

long semver_gte(t_semver a, t_semver b)
{
    return semver_compare(a, b) >= 0;
}

void semver_free(t_semver *v)
{
    if (!v)
        return;
    sysmem_freeptr(v->metadata);
    sysmem_freeptr(v->prerelease);
    v->metadata = nullptr;
    v->prerelease = nullptr;
}

long versioncmp_flags(const char *a, const char *b, long flags)
{
    t_semver va, vb;
    if (semver_parse(a, &va) != 0)
        return 0;
    if (semver_parse(b, &vb) != 0) {
        semver_free(&va);
        return 0;
    }
    long result = versioncmp_parsed(va, vb, flags);
    semver_free(&va);
    semver_free(&vb);
    return result;
}

long versioncmp(const char *a, const char *b)
{
    return versioncmp_flags(a, b, 0);
}

long versioncanparse(const char *text)
{
    t_semver v;
    if (semver_parse(text, &v) != 0)
        return 0;
    semver_free(&v);
    return 1;
}

}
