// Relative path text: "." for the folder itself, "./rest" below it, "../"
// steps above it. Written with "/"; read with "/" or "\".
#include "core/path/paths/path_relative.h"

#include "zov/path.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The slash form with the volume name, else the absolute form; "" when
// neither can be had.
std::string slash_form(const char *name)
{
    char conformed[MAX_PATH_CHARS] = "";
    // The absolute form is tried only when the first call fails or leaves an empty text.
    if ((path_nameconform(name, conformed, pathstyle_slash, pathform_boot) != 0 || !conformed[0]) &&
        path_nameconform(name, conformed, pathstyle_slash, pathform_absolute) != 0)
        return "";
    return conformed;
}

// The volume name, read from the absolute form: the slash form shows other
// volumes as folders below "/Volumes".
std::string volume_of(const char *name)
{
    char absolute[MAX_PATH_CHARS] = "";
    if (path_nameconform(name, absolute, pathstyle_slash, pathform_absolute) != 0)
        return "";
    const std::string s = absolute;
    // Without a "/" in the text, find gives npos and the whole text counts as the volume.
    return s.substr(0, s.find('/'));
}

// Folders compare with a final "/", so that "/A" is the parent of "/A/B".
void mark_folder(std::string &s)
{
    if (s.empty() || s.back() == '/')
        return;
    short path = 0;
    char file[MAX_PATH_CHARS] = "";
    // An empty file means the whole text resolved to a folder. A file, or a name that does not
    // exist yet, comes back in file and gets no mark.
    if (path_frompotentialpathname(s.c_str(), &path, file) == 0 && !file[0])
        s += '/';
}

bool copy_out(const std::string &s, char *out)
{
    // The terminator needs a byte too, so a text of exactly MAX_PATH_CHARS is refused; out is then
    // left as it was.
    if (s.size() >= MAX_PATH_CHARS)
        return false;
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

// The number of leading up-steps of the text and what follows them; false
// for a separator that has no step form.
bool split_steps(const char *text, int *steps, std::string *rest)
{
    *steps = 0;
    rest->clear();
    // A bare ".." has no separator, so without this test it would be taken for an item's name
    // further down.
    if (!std::strcmp(text, "..")) {
        *steps = 1;
        return true;
    }
    if (!std::strcmp(text, "."))
        return true;
    const char sep = path_getseparator(text);
    if (!sep) {
        *rest = text;
        return true;
    }
    if (sep != '/' && sep != '\\')
        return false;
    const char here[] = {'.', sep, 0};
    const char up[] = {'.', '.', sep, 0};
    const char *p = text;
    // One leading "./" is skipped before the steps are counted: "../../a/b" gives 2 steps and
    // "a/b", "./a" gives none and "a".
    if (!std::strncmp(p, here, 2))
        p += 2;
    while (!std::strncmp(p, up, 3)) {
        ++*steps;
        p += 3;
    }
    *rest = p;
    // split_full and the creating loop know only "/", so the rest is rewritten to it.
    if (sep == '\\')
        for (char &c : *rest)
            if (c == '\\')
                c = '/';
    return true;
}

short split_full(short folder, const std::string &rest, char *name, short *path)
{
    char full[MAX_PATH_CHARS] = "";
    if (path_topathname(folder, "", full) != 0)
        return -1;
    std::string joined = full;
    if (joined.empty() || joined.back() != '/')
        joined += '/';
    joined += rest;
    // With nothing to add, the final slash goes: "/a/b/" becomes "/a/b". It stays for "/" alone
    // and after a colon, where it is part of the root's name.
    if (rest.empty() && joined.size() > 1 && joined[joined.size() - 2] != ':')
        joined.pop_back();
    return path_frompathname(joined.c_str(), path, name);
}

} // namespace

extern "C" {

short path_torelativepath(short path, const char *fullname, char *relative)
{
    if (!relative)
        return -1;
    // Cleared first, so that failures leave an empty text, except for the other-volume case below.
    relative[0] = 0;
    char folder[MAX_PATH_CHARS] = "";
    if (!path || !fullname || path_topathname(path, "", folder) != 0)
        return -1;
    std::string base = slash_form(folder), target = slash_form(fullname);
    if (base.empty() || target.empty())
        return -1;
    if (volume_of(folder) != volume_of(fullname)) {
        copy_out(fullname, relative);
        return -1;
    }
    mark_folder(base);
    mark_folder(target);
    // The shared part may end only just after a "/": "/a/bc/" and "/a/bd/" share "/a/", not
    // "/a/b".
    size_t common = 0;
    for (size_t i = 0; i < base.size() && i < target.size() && base[i] == target[i]; ++i)
        if (base[i] == '/')
            common = i + 1;
    if (base == target)
        common = base.size();
    std::string out;
    const std::string rest = target.substr(common);
    if (base == target) {
        out = ".";
    } else if (common == base.size()) {
        out = "./" + rest;
    } else {
        // Each slash left in the base is one folder to climb: from "/a/b/c/" to "/a/d/x.txt",
        // "b/c/" remains and the result is "../../d/x.txt".
        for (size_t i = common; i < base.size(); ++i)
            if (base[i] == '/')
                out += "../";
        out += rest;
    }
    // Drops the slash that mark_folder put on a target folder; "../" becomes "..", which
    // split_steps reads as one step.
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return copy_out(out, relative) ? 0 : -1;
}

short path_fromrelativepath(short path, const char *relative, char *name, short *outpath, short create)
{
    if (!relative || !relative[0] || !name || !outpath)
        return -1;
    // Name is emptied before relative is read, so the two must not share a buffer.
    name[0] = 0;
    *outpath = 0;
    int steps = 0;
    std::string rest;
    if (!split_steps(relative, &steps, &rest))
        return -1;
    short folder = path;
    for (int k = 0; k < steps; ++k) {
        char own[MAX_PATH_CHARS] = "";
        short parent = 0;
        if (path_getname(folder, own, &parent) != 0)
            return -1;
        // A folder that is its own parent is the top. One more step from there is accepted only as
        // the last one, and leads to "/".
        if (parent != folder) {
            folder = parent;
            continue;
        }
        char file[MAX_PATH_CHARS] = "";
        if (k < steps - 1 || path_frompathname("/", &folder, file) != 0)
            return -1;
    }
    short err = split_full(folder, rest, name, outpath);
    if (err == 0 || !create)
        return err;
    // Only what follows the steps is made, one folder inside the other.
    const short reached = folder;
    size_t from = 0;
    // For "a/b" this makes "a", then "b" inside it, so the last part becomes a folder too. Empty
    // parts from doubled or final slashes are skipped.
    while (from < rest.size()) {
        const size_t slash = rest.find('/', from);
        const std::string part = rest.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        from = slash == std::string::npos ? rest.size() : slash + 1;
        if (part.empty())
            continue;
        short made = 0;
        // A failure only ends the loop; the lookup after it decides the result.
        if (path_createfolder(folder, part.c_str(), &made) != 0)
            break;
        folder = made;
    }
    // The lookup starts from the folder the steps reached, because folder has moved down while
    // rest still holds the full text.
    return split_full(reached, rest, name, outpath);
}

}
