// Conversion of path names between their forms and separator styles.
#include "core/path/paths/path_folders.h"
#include "core/object/interfaces/zovdb_interface.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/nametab.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

void path_text::append(const char *p)
{
    append(p, static_cast<unsigned>(std::strlen(p)));
}

namespace {

// Input kinds beyond the form codes.
enum kind {
    // Starts well above the form codes, because path_nameconform keeps forms and these kinds in
    // the same variable k.
    kind_volume = 100,
    kind_root,
    kind_none,
};

struct style_texts {
    char sep;
    const char *root;
    const char *current;
    const char *home;
    const char *volume; // format
};

// Every style other than colon and backslash gets slash texts. The volume "Disk" is written
// "Disk:", "Disk:\" or "Disk:/".
style_texts texts_of(long style)
{
    if (style == pathstyle_colon)
        return {':', "^:", ":", "~:", "%s:"};
    if (style == pathstyle_backslash)
        return {'\\', "\\", ".\\", "~\\", "%s:\\"};
    return {'/', "/", "./", "~/", "%s:/"};
}

long nested_style(long style)
{
    return style == pathstyle_colon || style == pathstyle_backslash ? style : long{pathstyle_slash};
}

bool is_sep(char c)
{
    return c == '/' || c == ':' || c == '\\';
}

void volume_text(const style_texts &t, const char *name, path_text *out)
{
    char buf[2048 + 8];
    std::snprintf(buf, sizeof buf, t.volume, name);
    out->append(buf);
}

struct prefix {
    const char *name;
    long kind;
};

// In the order they are compared.
constexpr prefix s_prefixes[] = {
    {"ORV", pathform_support},      {"Desktop", pathform_desktop},   {"Tempfolder", pathform_tempfolder},
    {"Userzov", pathform_userfolder}, {"ORV_AU", pathform_pluginfo},  {"ORV_VST3", pathform_pluginfo},
    {"ORV_VST", pathform_pluginfo}, {"Package", pathform_package},   {"Project", pathform_project},
    {"Patcher", pathform_patcher},
};

// The whole component must match, with case ignored for the first letter only: "patcher" and
// "Patcher" name the same prefix, "PATCHER" does not, and "ORV" is not taken for "ORV_AU".
bool matches(const char *component, size_t len, const char *name)
{
    return std::strlen(name) == len && len > 0 &&
           std::toupper(static_cast<unsigned char>(component[0])) == std::toupper(static_cast<unsigned char>(name[0])) &&
           std::strncmp(component + 1, name + 1, len - 1) == 0;
}

t_object *current_project()
{
    return zovcore_event_getproject(nullptr);
}

short project_folder()
{
    t_object *project = current_project();
    if (!project)
        return 0;
    return static_cast<short>(reinterpret_cast<t_ptr_int>(object_method(project, gensym("getprojectpath"))));
}

// The folder of the innermost event record's top-level patcher, else 0.
short patcher_folder()
{
    // Walks outwards from the innermost record. Records without an object or a top-level patcher
    // are passed over, but the first patcher found decides, even when it yields 0.
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous) {
        if (!ec->ec_object)
            continue;
        t_object *top = object_top_patcher(ec->ec_object);
        if (!top)
            continue;
        t_atom_long vol = object_attr_getlong(top, gensym("vol"));
        // A positive value is not a folder id, so the "collective" attribute is asked instead.
        // Only a negative result is returned as a folder.
        if (vol > 0)
            vol = object_attr_getlong(top, gensym("collective"));
        return vol < 0 ? static_cast<short>(vol) : 0;
    }
    return 0;
}

// The folder of a named kind, or 0 when it cannot be had.
short folder_of(long k)
{
    switch (k) {
    case pathform_support:
        return path_getsupportpath();
    case pathform_desktop:
        return path_desktopfolder();
    case pathform_home:
        return path_userfolder();
    case pathform_tempfolder:
        return path_tempfolder();
    case pathform_userfolder:
        return path_userzovfolder();
    case pathform_project:
        return project_folder();
    case pathform_patcher:
        return patcher_folder();
    case pathform_relative:
        return path_getapppath();
    // Package and plug-in forms end here as well: their folder depends on a name, which
    // path_nameconform looks up itself.
    default:
        return 0;
    }
}

// The folder's absolute name in the style.
bool folder_name(short id, long style, path_text *out)
{
    char name[MAX_PATH_CHARS];
    if (!id || path_topathname(id, nullptr, name))
        return false;
    if (nested_style(style) == pathstyle_slash) {
        out->append(name);
        return true;
    }
    char styled[MAX_PATH_CHARS];
    // The as-is form only rewrites the start and the separators and asks for no folder, so this
    // call back into path_nameconform cannot go round in circles.
    if (path_nameconform(name, styled, style, pathform_asis))
        return false;
    out->append(styled);
    return true;
}

// True when text lies in the folder named folder: the rest (after the
// folder's name and a separator) is written.
bool inside(const char *text, const char *folder, bool ignore_case, const char **rest)
{
    size_t n = std::strlen(folder);
    while (n > 0 && is_sep(folder[n - 1]))
        --n;
    if ((ignore_case ? strncasecmp(text, folder, n) : std::strncmp(text, folder, n)) != 0)
        return false;
    // A match must end at a separator or at the end of the text. With the folder "Disk:/a", the
    // text "Disk:/a/b" lies inside and leaves "b", while "Disk:/ab" does not.
    if (text[n] && !is_sep(text[n]))
        return false;
    while (is_sep(text[n]))
        ++n;
    *rest = text + n;
    return true;
}

bool ends_with_sep(const path_text &t)
{
    return t.n > 0 && is_sep(t.s[t.n - 1]);
}

// Which input kinds a form refuses, takes through the absolute form first,
// or returns as they are.
enum treatment { refuse, absolute_first, unchanged, convert };

constexpr long kNamed[] = {pathform_relative, pathform_support, pathform_desktop, pathform_home,
                           pathform_tempfolder, pathform_userfolder, pathform_pluginfo, pathform_package,
                           pathform_project, pathform_patcher};

treatment treatment_of(long form, long k)
{
    bool named = false;
    for (long n : kNamed)
        named |= n == k;
    switch (form) {
    case pathform_absolute:
        return k == kind_volume || k == kind_none ? unchanged : convert;
    case pathform_relative:
        return k == kind_root ? absolute_first : k == pathform_relative ? unchanged : named ? refuse : convert;
    case pathform_boot:
        return k == kind_root ? unchanged : named ? absolute_first : convert;
    case pathform_support:
        return k == pathform_relative ? refuse : k == pathform_support ? unchanged
                                               : (named || k == kind_root) ? absolute_first : convert;
    case pathform_userfolder:
        // Of the forms handled from here down, this is the only one that accepts a package name.
        if (k == pathform_package)
            return absolute_first;
        [[fallthrough]];
    default: // desktop, home, tempfolder, pluginfo, project, patcher
        // For the desktop form, "Desktop:/a" stays as it is, "/a" is made absolute first, "~/a" is
        // refused and "Disk:/a" is converted.
        return k == form ? unchanged : k == kind_root ? absolute_first : named ? refuse : convert;
    }
}

// The named folder a form converts into, with the text that stands for it.
bool form_folder(long form, const style_texts &t, path_text *prefix_text, short *id)
{
    const char *name = nullptr;
    switch (form) {
    case pathform_support: name = "ORV"; break;
    case pathform_desktop: name = "Desktop"; break;
    case pathform_tempfolder: name = "Tempfolder"; break;
    case pathform_userfolder: name = "Userzov"; break;
    case pathform_project: name = "Project"; break;
    case pathform_patcher: name = "Patcher"; break;
    // Home has no named prefix like the others, only the style's own text, such as "~/".
    case pathform_home: prefix_text->append(t.home); break;
    default: return false;
    }
    if (name)
        volume_text(t, name, prefix_text);
    *id = folder_of(form);
    return *id != 0;
}

// Empties the result, so a caller that ignores the error does not read old text.
short fail(char *dst)
{
    dst[0] = 0;
    return -1;
}

// The plug-in information files of the preferences folder, one sub-folder
// per kind of plug-in.
struct plug_kind {
    const char *prefix;
    const char *folder;
    const char *suffix;
};

// Both lookups below fall back on index 2 when nothing matches, so the VST entry has to stay in
// that place.
constexpr plug_kind s_plug_kinds[] = {
    {"ORV_AU", "AudioUnits", ".auinfo"},
    {"ORV_VST3", "VST3s", ".vst3info"},
    {"ORV_VST", "VSTs", ".vstinfo"},
};

const plug_kind &plug_kind_of_prefix(const char *component)
{
    for (const plug_kind &k : s_plug_kinds)
        if (matches(component, std::strlen(component), k.prefix))
            return k;
    return s_plug_kinds[2];
}

// The kind whose folder an absolute text names: Audio Unit, else VST3, else VST.
const plug_kind &plug_kind_of_text(const char *text)
{
    for (const plug_kind &k : s_plug_kinds) {
        const size_t n = std::strlen(k.folder);
        // Only a whole path component counts: "/VSTs/x" is a match, "/MyVSTs/x" is not. The search
        // goes on after a false match.
        for (const char *p = std::strstr(text, k.folder); p; p = std::strstr(p + 1, k.folder))
            if (p > text && is_sep(p[-1]) && (!p[n] || is_sep(p[n])))
                return k;
    }
    return s_plug_kinds[2];
}

// The kind's sub-folder of the preferences folder (made when missing), in
// the style, with a final separator; false when either is missing.
bool plug_folder_name(const plug_kind &k, const style_texts &t, long style, path_text *out)
{
    short prefs = 0, sub = 0;
    if (preferences_path(nullptr, 1, &prefs) || !prefs || path_getpath(prefs, k.folder, &sub) || !sub)
        return false;
    if (!folder_name(sub, style, out))
        return false;
    if (!ends_with_sep(*out))
        out->append(t.sep);
    return true;
}

// A final information suffix goes: the name is the plug-in's.
void drop_plug_suffix(path_text *out)
{
    // Only the last dot is looked at: "Comp.v2.vstinfo" becomes "Comp.v2", and a second call
    // leaves that alone. n has to follow the cut, or later appends would land behind it.
    char *dot = std::strrchr(out->s, '.');
    if (dot && (!std::strcmp(dot, ".auinfo") || !std::strcmp(dot, ".vstinfo") || !std::strcmp(dot, ".vst3info"))) {
        *dot = 0;
        out->n = static_cast<unsigned>(dot - out->s);
    }
}

} // namespace

extern "C" {

// Works in three stages. The start of the input is read to find its kind k, and work receives the
// same name in the wanted style. treatment_of then decides from form and k whether to refuse,
// copy, convert or go through the absolute form. The result is normalised and copied to dst, which
// must hold MAX_PATH_CHARS. Returns 0, or -1 with dst emptied, except that null arguments return
// at once.
short path_nameconform(const char *src, char *dst, long style, long form)
{
    if (!src || !dst)
        return -1;
    if (form == pathform_posix && style == pathstyle_native && src[0] == '/') {
        strncpy_zero(dst, src, MAX_PATH_CHARS);
        return 0;
    }
    if (form == pathform_database) {
        interface_zovdb_pathname_conform(src, dst);
        return 0;
    }
    if (form == pathform_posix)
        form = pathform_boot;
    const style_texts t = texts_of(style);
    path_text boot;
    volume_text(t, path_bootname(), &boot);

    // Two input shapes are rewritten before reading.
    path_text input;
    // "../a" becomes "./../a", so that it is read as a relative name and not as a volume called
    // "..".
    if (src[0] == '.' && src[1] == '.' && is_sep(src[2]))
        input.append("./");
    // "/Volumes/Data/x" becomes "Data:/x" in the slash style: name starts at index 9, after the
    // leading separator, the word and its separator.
    if (std::strlen(src) > 8 && std::strncmp(src + 1, "Volumes", 7) == 0) {
        const char *name = src + 9, *end = name;
        while (*end && !is_sep(*end))
            ++end;
        char volume[2048];
        std::snprintf(volume, sizeof volume, "%.*s", static_cast<int>(end - name), name);
        volume_text(t, volume, &input);
        while (is_sep(*end))
            ++end;
        input.append(end);
    } else {
        input.append(src);
    }

    // The input's start.
    const char *p = input.s;
    path_text work;
    long k;
    char component[2048] = "";
    if (p[0] == '.' && (p[1] == '/' || p[1] == '\\')) {
        k = pathform_relative;
        work.append(t.current);
        p += 2;
    } else if (p[0] == ':') {
        k = pathform_relative;
        work.append(t.current);
        p += 1;
    } else if (p[0] == '/' || p[0] == '\\' || p[0] == '^') {
        k = kind_root;
        work.append(t.root);
        // The colon style writes the root as two characters, so "^:a" and "/a" both leave "a".
        p += is_sep(p[1]) ? 2 : 1;
    } else if (p[0] == '~' && (is_sep(p[1]) || !p[1])) {
        k = pathform_home;
        work.append(t.home);
        p += is_sep(p[1]) ? 2 : 1;
    } else if (!p[0]) {
        k = kind_none;
    } else {
        const char *end = p;
        while (*end && !is_sep(*end))
            ++end;
        size_t len = static_cast<size_t>(end - p);
        if (len > 2047)
            len = 2047;
        std::memcpy(component, p, len);
        component[len] = 0;
        p = end;
        // Up to two separators are skipped, because a volume or prefix may end in two, as in
        // "Disk:/a".
        if (is_sep(*p))
            ++p;
        if (is_sep(*p))
            ++p;
        k = kind_volume;
        for (const prefix &pre : s_prefixes) {
            if (matches(component, len, pre.name)) {
                k = pre.kind;
                break;
            }
        }
        // Without an open project or patcher such a name stands for nothing, so it fails in every
        // form that gets here.
        if ((k == pathform_project && !project_folder()) || (k == pathform_patcher && !patcher_folder()))
            return fail(dst);
        volume_text(t, component, &work);
    }
    // Marks where the part after the prefix begins in work. "Disk:/a\b" in the slash style gives 6
    // here, and work becomes "Disk:/a/b" once the separators are replaced.
    const unsigned prefix_length = work.n;
    for (; *p; ++p)
        work.append(is_sep(*p) ? t.sep : *p);

    path_text out;
    if (form == pathform_asis || form == pathform_package || form > pathform_patcher || form < 0) {
        out = work;
    } else {
        treatment what = treatment_of(form, k);
        if (what == refuse)
            return fail(dst);
        // "/a" first becomes a text such as "Disk:/a", which is then converted in a second pass.
        // treatment_of never asks for the absolute form when the kind is kind_volume, so such a
        // text is not sent round again.
        if (what == absolute_first) {
            char absolute[MAX_PATH_CHARS];
            if (path_nameconform(work.s, absolute, nested_style(style), pathform_absolute))
                return fail(dst);
            // The absolute text is read again as a volume name.
            return path_nameconform(absolute, dst, style, form);
        }
        if (what == unchanged) {
            out = work;
            if (form == pathform_pluginfo)
                drop_plug_suffix(&out);
        } else if (form == pathform_absolute) {
            const char *rest = work.s + prefix_length;
            if (k == kind_root) {
                out.append(boot.s);
            } else if (k == pathform_package) {
                // The package's folder, then the rest from the separator after its name.
                const char *end = rest;
                // For "Package:/Foo/x" the name is "Foo" and rest becomes "/x". It keeps its
                // separator, so none is added after the package's folder.
                while (*end && *end != t.sep)
                    ++end;
                char name[2048];
                std::snprintf(name, sizeof name, "%.*s", static_cast<int>(end - rest), rest);
                short id = zovcore_get_interface()->packages_getpackagepath_caseinsensitive(name);
                if (!folder_name(id, style, &out))
                    return fail(dst);
                rest = end;
            } else if (k == pathform_pluginfo) {
                // The plug-in's name made safe as a file name, with its kind's suffix.
                const plug_kind &pk = plug_kind_of_prefix(component);
                if (!plug_folder_name(pk, t, style, &out))
                    return fail(dst);
                if (*rest) {
                    char safe[MAX_PATH_CHARS];
                    path_sanitizeplugname(rest, safe);
                    out.append(safe);
                    out.append(pk.suffix);
                }
                rest = "";
            } else {
                if (!folder_name(folder_of(k), style, &out))
                    return fail(dst);
                if (!ends_with_sep(out))
                    out.append(t.sep);
            }
            out.append(rest);
        } else if (form == pathform_relative) {
            path_text app;
            const char *rest = nullptr;
            // The application folder is compared with case respected, unlike the named folders
            // below. With "Disk:/App" as that folder, "Disk:/App/x" becomes "./x".
            if (!folder_name(path_getapppath(), style, &app) || !inside(work.s, app.s, false, &rest))
                return fail(dst);
            out.append(t.current);
            out.append(rest);
        } else if (form == pathform_boot) {
            // ".." stays inside the volume it starts in, as in the absolute
            // form: normalised here, it could climb out of its /Volumes
            // folder, and a volume named "." or ".." would be no volume.
            path_normalize(work.s, t.sep);
            // path_normalize changed the text in place, so the stored length has to be taken
            // again.
            work.n = static_cast<unsigned>(std::strlen(work.s));
            if (k == kind_volume && (!std::strcmp(component, ".") || !std::strcmp(component, "..")))
                return fail(dst);
            if (k == kind_none) {
                out = work;
            } else if (std::strncmp(work.s, boot.s, boot.n) == 0) {
                // On the boot volume "Disk", "Disk:/a" becomes "/a". Any other volume goes under
                // the Volumes folder, so "Data:/x" becomes "/Volumes/Data/x".
                out.append(t.root);
                out.append(work.s + boot.n);
            } else {
                const char *end = work.s;
                while (*end && !is_sep(*end))
                    ++end;
                out.append(t.root);
                out.append("Volumes");
                out.append(t.sep);
                out.append(work.s, static_cast<unsigned>(end - work.s));
                out.append(t.sep);
                while (is_sep(*end))
                    ++end;
                out.append(end);
            }
        } else if (form == pathform_pluginfo) {
            // The reverse of the absolute case above: the folder in the text gives the kind, the
            // rest is turned back from a file name into the plug-in's name, and the suffix is
            // dropped.
            const plug_kind &pk = plug_kind_of_text(work.s);
            path_text folder;
            const char *rest = nullptr;
            if (!plug_folder_name(pk, t, style, &folder) || !inside(work.s, folder.s, true, &rest))
                return fail(dst);
            volume_text(t, pk.prefix, &out);
            char name[MAX_PATH_CHARS];
            path_desanitizeplugname(rest, name);
            out.append(name);
            drop_plug_suffix(&out);
        } else {
            path_text named, folder;
            short id = 0;
            const char *rest = nullptr;
            // If the desktop folder is "Disk:/home/me/Desktop", the text "Disk:/home/me/Desktop/a"
            // becomes "Desktop:/a". A text outside the folder fails.
            if (!form_folder(form, t, &named, &id) || !folder_name(id, style, &folder) ||
                !inside(work.s, folder.s, true, &rest))
                return fail(dst);
            out = named;
            out.append(rest);
        }
    }
    // Done last, so that dots and separators brought in by the appended rest are handled together
    // with the folder in front of them. out.n is not used after this.
    path_normalize(out.s, t.sep);
    strncpy_zero(dst, out.s, MAX_PATH_CHARS);
    return 0;
}

}
