// Text operations on path names. Separators are '/', ':' and '\'.
#include "core/path/paths/path_folders.h"

#include "core/path/files/locatefile.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The longest component path_normalize keeps; the rest of a longer one is dropped.
constexpr size_t kComponentMax = 511;

bool is_sep(char c)
{
    return c == '/' || c == ':' || c == '\\';
}

// Cuts the text to MAX_PATH_CHARS - 1 characters and a zero, so out must have room for
// MAX_PATH_CHARS. The text is already a string of its own, which lets callers pass the buffer it
// was read from.
void copy_out(char *out, const std::string &s)
{
    std::snprintf(out, MAX_PATH_CHARS, "%s", s.c_str());
}

// Looks for "." or ".." between two separators or as the last component. A leading "./a" or "../a"
// has neither, so path_normalize leaves such names as they are.
bool needs_normalizing(const char *name, char sep)
{
    const char dotdot[] = {sep, '.', '.', sep, 0};
    const char dot[] = {sep, '.', sep, 0};
    if (std::strstr(name, dotdot) || std::strstr(name, dot))
        return true;
    const char *last = std::strrchr(name, sep);
    last = last ? last + 1 : name;
    return !std::strcmp(last, ".") || !std::strcmp(last, "..");
}

// Calls fn(name) for each folder of the list, re-finding the last one
// printed from the head at every step, so that a list changed meanwhile
// ends the walk instead of leading it astray.
template <class Fn> void each_in_list(t_pathlink *list, Fn &&fn)
{
    short last = 0;
    bool first = true;
    for (;;) {
        t_pathlink *l = list;
        if (!first) {
            while (l && l->l_path != last)
                l = l->l_next;
            if (!l)
                return;
            l = l->l_next;
        }
        if (!l)
            return;
        first = false;
        last = l->l_path;
        char name[MAX_PATH_CHARS];
        if (path_topathname(last, nullptr, name) == 0)
            fn(name);
    }
}

} // namespace

extern "C" {

// Returns 1 when the name has a separator. The flag stays 0 only when the first separator is a '/'
// further inside the name: "a/b" gives 1 with flag 0, while "/a", "./a", ":a" and "a:b" give 1
// with flag 1. A null name gives 0 for both.
short path_namehasseparators(const char *name, char *flag)
{
    char f = 0;
    short result = 0;
    if (name) {
        if (name[0] == ':' || (name[0] == '.' && (name[1] == '/' || name[1] == '\\'))) {
            result = 1;
            f = 1;
        } else {
            for (const char *p = name; *p; ++p) {
                if (!is_sep(*p))
                    continue;
                result = 1;
                f = (*p == '/' && p != name) ? 0 : 1;
                break;
            }
        }
    }
    if (flag)
        *flag = f;
    return result;
}

// The prefix length tells the caller how much to skip: 1 for ":a", 2 for "./a". Names such as
// "a/b" or "../a" carry no such prefix and give 0.
short path_nameisrelative(const char *name, short *prefixlength)
{
    short len = 0;
    if (name && name[0] == ':')
        len = 1;
    else if (name && name[0] == '.' && (name[1] == '/' || name[1] == '\\'))
        len = 2;
    if (prefixlength)
        *prefixlength = len;
    return len ? 1 : 0;
}

void path_namefrompathname(const char *pathname, char *name)
{
    if (!pathname || !name)
        return;
    const char *last = nullptr;
    // The scan begins at the second character, so a leading separator does not split: "/a" comes
    // back whole, "x/y" gives "y". A trailing separator does count, so "x/" gives an empty name.
    for (const char *p = pathname + (*pathname ? 1 : 0); *p; ++p)
        if (is_sep(*p))
            last = p;
    copy_out(name, last ? last + 1 : pathname);
}

void path_finalseparator(char *pathname, long style)
{
    if (!pathname)
        return;
    size_t n = std::strlen(pathname);
    // A separator of any style is accepted as final, whatever style was asked for.
    if (n && is_sep(pathname[n - 1]))
        return;
    // Two bytes are needed, the separator and the zero. Without that room the name stays
    // unchanged.
    if (n + 1 >= MAX_PATH_CHARS)
        return;
    pathname[n] = style == pathstyle_backslash ? '\\' : style == pathstyle_colon ? ':' : '/';
    pathname[n + 1] = 0;
}

// Splits at the last separator that is not the final character. "a/b/" gives the folder "a" and
// the file "b"; a single name such as "abc/" goes to foldername as "abc", with an empty filename.
short path_splitnames(const char *pathname, char *foldername, char *filename)
{
    if (!pathname)
        return -1;
    std::string p = pathname;
    size_t n = p.size();
    size_t sep = std::string::npos;
    // The bound i + 1 < n leaves out the last character, which is why a trailing separator never
    // becomes the split point.
    for (size_t i = 0; i + 1 < n; ++i)
        if (is_sep(p[i]))
            sep = i;
    auto trim = [](std::string s) {
        if (!s.empty() && is_sep(s.back()))
            s.pop_back();
        return s;
    };
    if (sep == std::string::npos) {
        if (foldername)
            copy_out(foldername, trim(p));
        if (filename)
            filename[0] = 0;
        return 0;
    }
    if (foldername)
        copy_out(foldername, p.substr(0, sep));
    if (filename)
        copy_out(filename, trim(p.substr(sep + 1)));
    return 0;
}

// Finds the split as path_splitnames does, but a name without one is itself the result: "a/b/"
// gives "b" and "abc" gives "abc". A null pathname gives an empty name.
void path_lastname(const char *pathname, char *name)
{
    if (!name)
        return;
    std::string p = pathname ? pathname : "";
    size_t sep = std::string::npos;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (is_sep(p[i]))
            sep = i;
    std::string last = sep == std::string::npos ? p : p.substr(sep + 1);
    if (!last.empty() && is_sep(last.back()))
        last.pop_back();
    copy_out(name, last);
}

// The first '/' or ':' decides. After a colon the next character is looked at: "Disk:/a" is slash
// style, "C:\a" backslash style and "Disk:a" colon style. Without either character the result is
// -1.
long path_getstyle(const char *pathname)
{
    if (!pathname)
        return -1;
    for (const char *p = pathname; *p; ++p) {
        if (*p == '/')
            return pathstyle_slash;
        if (*p == ':')
            return p[1] == '/' ? pathstyle_slash : p[1] == '\\' ? pathstyle_backslash : pathstyle_colon;
    }
    return -1;
}

// The first separator decides, except that a colon directly before a '/' belongs to a volume name,
// so "Disk:/a" gives '/'.
char path_getseparator(const char *pathname)
{
    if (!pathname)
        return 0;
    for (const char *p = pathname; *p; ++p) {
        if (*p == '/' || *p == '\\')
            return *p;
        if (*p == ':')
            return p[1] == '/' ? '/' : ':';
    }
    return 0;
}

// A leading separator is the root: it stays as a first component that ".."
// never removes, so "/a/../b" is "/b", not the relative "b".
void path_normalize(char *pathname, char separator)
{
    // Most of the clean-up below, such as joining repeated separators, therefore happens only to
    // names that have a "." or ".." to remove; "/a//b" is left alone.
    if (!pathname || !needs_normalizing(pathname, separator))
        return;
    std::vector<std::string> parts;
    const char *p = pathname;
    bool rooted = *p == separator;
    if (rooted)
        parts.emplace_back();
    while (*p) {
        while (*p == separator)
            ++p;
        if (!*p)
            break;
        const char *end = std::strchr(p, separator);
        size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        parts.emplace_back(p, len < kComponentMax ? len : kComponentMax);
        // Moves on by the full length, not the shortened one, so the end of an overlong component
        // is not read as a further component.
        p += len;
    }
    std::vector<std::string> kept;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i == 0) {
            kept.push_back(parts[i]);
            continue;
        }
        if (parts[i] == ".")
            continue;
        // Takes back the component kept before it: "/a/b/../c" has the parts "", "a", "b", "..",
        // "c" and keeps "", "a", "c", which gives "/a/c".
        if (parts[i] == "..") {
            if (kept.size() < 2)
                break;
            kept.pop_back();
            continue;
        }
        kept.push_back(parts[i]);
    }
    std::string out;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i)
            out += separator;
        out += kept[i];
    }
    // The root alone is an empty string after joining; adding the separator turns "/a/.." into
    // "/".
    if (kept.size() == 1)
        out += separator;
    copy_out(pathname, out);
}

// The fragment or query is set aside before the file search, since it is no part of the file name,
// and is put back at the end: "my file.html#top" is searched as "my file.html" and ends in
// "my%20file.html#top". Spaces are the only characters encoded.
short path_tourl(const char *name, char *url)
{
    if (!name || !url)
        return -1;
    std::string n = name, kept;
    size_t cut = n.find('#');
    if (cut == std::string::npos)
        cut = n.find('?');
    if (cut != std::string::npos) {
        kept = n.substr(cut);
        n.resize(cut);
    }
    char found[MAX_PATH_CHARS];
    copy_out(found, n);
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(found, &path, &type, nullptr, 0))
        return -1;
    char full[MAX_PATH_CHARS], boot[MAX_PATH_CHARS];
    if (path_topathname(path, found, full) || path_nameconform(full, boot, pathstyle_slash, pathform_boot))
        return -1;
    std::string out = "file://";
    for (const char *p = boot; *p; ++p) {
        if (*p == ' ')
            out += "%20";
        else
            out += *p;
    }
    out += kept;
    copy_out(url, out);
    return 0;
}

// The boot volume is the root itself: "Disk:/x" is "/x"; other volumes
// are under /Volumes.
short path_toabsolutesystempath(short path, const char *name, char *out)
{
    char potential[MAX_PATH_CHARS];
    if (!out)
        return -1;
    if (short err = path_topotentialname(path, name, potential, 0))
        return err;
    const char *colon = std::strchr(potential, ':');
    const char *slash = std::strchr(potential, '/');
    std::string result;
    // A colon names a volume only when it comes before the first slash; in "/a:b" it is an
    // ordinary character of the name.
    if (colon && (!slash || colon < slash)) {
        std::string volume(potential, static_cast<size_t>(colon - potential));
        const char *rest = colon + 1;
        if (volume == path_bootname())
            result = *rest == '/' ? rest : std::string("/") + rest;
        else
            result = "/Volumes/" + volume + (*rest == '/' ? "" : "/") + rest;
    } else {
        result = potential;
    }
    // At most 511 characters and a zero are written, so 512 bytes are the room this function needs
    // in out.
    std::snprintf(out, 512, "%s", result.c_str());
    return 0;
}

short path_toabsoluteplatformpath(short path, const char *name, char *out, short potential)
{
    char full[MAX_PATH_CHARS];
    if (!out)
        return -1;
    short err = potential ? path_topotentialname(path, name, full, 0) : path_topathname(path, name, full);
    if (err)
        return err;
    return path_nameconform(full, out, pathstyle_native, pathform_boot);
}

// Replaces the separators by their decimal character codes, 47, 58 and 92, so that the name can
// stand as one path component. Each replaced character grows to five, and copy_out cuts a result
// that becomes too long.
void path_sanitizeplugname(const char *name, char *out)
{
    if (!out)
        return;
    std::string r;
    for (const char *p = name ? name : ""; *p; ++p) {
        if (*p == '/')
            r += "&#47;";
        else if (*p == ':')
            r += "&#58;";
        else if (*p == '\\')
            r += "&#92;";
        else
            r += *p;
    }
    copy_out(out, r);
}

// The counterpart of path_sanitizeplugname: "a&#47;b" becomes "a/b". It takes any decimal code,
// not just the three that function writes; an '&' without "#" and a digit behind it is copied as
// it is.
void path_desanitizeplugname(const char *name, char *out)
{
    if (!out)
        return;
    std::string r;
    for (const char *p = name ? name : ""; *p;) {
        if (p[0] == '&' && p[1] == '#' && p[2] >= '0' && p[2] <= '9') {
            r += static_cast<char>(std::strtol(p + 2, nullptr, 10) & 0xff);
            const char *semi = std::strchr(p, ';');
            // Continues after the semicolon; if there is none, the rest of the text is passed over
            // and the loop ends.
            p = semi ? semi + 1 : p + std::strlen(p);
            continue;
        }
        r += *p++;
    }
    copy_out(out, r);
}

void path_printlist(t_pathlink *list)
{
    each_in_list(list, [](const char *name) { post(" %s", name); });
}

// One path name per line, in list order. The handle is handed to the caller; null means that it
// could not be made.
t_handle path_tobuffer(t_pathlink *list)
{
    t_handle h = sysmem_newhandle(0);
    if (!h)
        return nullptr;
    each_in_list(list, [h](const char *name) {
        sysmem_appendtextptrtohand(name, h);
        sysmem_appendtextptrtohand("\n", h);
    });
    // The text calls keep the handle zero-terminated; an empty list needs its zero.
    t_ptr_size n = sysmem_handlesize(h);
    if (n == 0 || (*h)[n - 1] != 0) {
        char zero = 0;
        sysmem_ptrandhand(&zero, h, 1);
    }
    return h;
}

void path_test(t_symbol *s)
{
    char name[MAX_PATH_CHARS];
    short result = path_topathname(0, s ? s->s_name : "", name);
    post("result is %d", result);
    if (result == 0)
        post("filename is %s and vol is %d", name, 0);
}

}

extern "C" void path_printnamed(const char *name)
{
    short path = 0;
    char full[MAX_PATH_CHARS];
    // Each test guards the next, so a null name, an unknown name and a folder without a path name
    // all print the same placeholder.
    if (name && path_sysnameinpath(name, &path) == 0 && path_topathname(path, nullptr, full) == 0)
        post(" %s", full);
    else
        post(" <no named path>");
}
