// What the package manager page and the export compiler ask of a package's
// content: its home patcher, licence, readme and icon, files read and
// written on the page's behalf, the list of its files, and the compiler's
// targets and folders. Nothing is posted: failures answer -1 (or -2).
#include "database/packages/packages.h"
#include "database/packages/packages_content.h"
#include "database/packages/packages_relpath.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>
#include <string>

// Images are decoded and encoded by the drawing library, which some
// programs leave out.
#pragma weak jgraphics_image_surface_create_from_file
#pragma weak jgraphics_write_image_surface_to_filedata
#pragma weak jgraphics_surface_destroy

namespace {

// Answers requests about one package's content by turning a package name or path into a folder
// number and resolving files beneath it. Requests from the page arrive as dictionaries: the read
// path takes "name" or "path" plus "filepath", and puts text or base64 data back into the same
// dictionary, while the write path takes "data" from it. The folder helpers use 0 for "no folder",
// so their calls can be chained and tested once at the end. The last functions walk the registry
// for the export compiler, which reaches them through function pointers stored in named symbols.
constexpr uint32_t k_folder_type = 0x666f6c64; // 'fold'
constexpr size_t k_text_max = 2048;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

short package_folder(t_symbol *name)
{
    // PACKAGE_NOFOLDER is folded into 0 here, so callers in this file test a single value for a
    // missing folder.
    if (!name)
        return 0;
    const short folder = packages_getpackagepath(name->s_name);
    return folder == PACKAGE_NOFOLDER ? 0 : folder;
}

// A parent of 0 gives 0 again, so nested calls such as the one for "pexo" and then "targets" need
// no test between the steps.
short subfolder(short parent, const char *name)
{
    short found = 0;
    if (!parent || path_getpath(parent, name, &found) != 0)
        return 0;
    return found;
}

// The old entry is deleted first, so a value of another type under the same key cannot remain
// beside the new one.
void set_text(t_dictionary *d, const char *key, const char *value)
{
    dictionary_deleteentry(d, sym(key));
    dictionary_appendstring(d, sym(key), value);
}

void set_long(t_dictionary *d, const char *key, t_atom_long v)
{
    packages_record_setlong(d, key, v);
}

// The file's text read with line endings and encoding converted, in a new
// block with its terminating zero; null when it cannot be read.
char *read_text(const char *file, short folder)
{
    t_filehandle f = nullptr;
    if (path_opensysfile(file, folder, &f, PATH_READ_PERM) != 0 || !f)
        return nullptr;
    t_handle h = sysmem_newhandle(0);
    char *out = nullptr;
    if (h && sysfile_readtextfile(f, h, 0, 0x201) == 0) {
        // The block is one byte larger than the text and starts zeroed, which supplies the
        // terminator. An empty file therefore gives an empty string, not null, and the two results
        // mean different things to the callers.
        const t_ptr_size size = sysmem_handlesize(h);
        out = static_cast<char *>(sysmem_newptrclear(size + 1));
        if (out && size)
            std::memcpy(out, *h, size);
    }
    if (h)
        sysmem_freehandle(h);
    sysfile_close(f);
    return out;
}

// The folder a request names: its package's, else its "path"; 0 for none.
short request_folder(t_dictionary *d)
{
    // A "name" decides alone: when it names no known package the answer is 0, and "path" is not
    // tried.
    if (const char *name = packages_record_text(d, "name"))
        return package_folder(sym(name));
    if (const char *path = packages_record_text(d, "path")) {
        short folder = 0;
        char file[MAX_PATH_CHARS];
        // A remaining file part means the path names a file and not a folder, so the request is
        // refused.
        if (path_frompathname(path, &folder, file) == 0 && !file[0])
            return folder;
    }
    return 0;
}

bool has_separator(const char *s)
{
    return std::strpbrk(s, "/\\") != nullptr;
}

// A page's file path names a file inside the folder: one that leaves it
// is refused.
bool locate(short folder, const char *filepath, char *file, short *where, bool create)
{
    if (!path_relative_stays_inside(filepath))
        return false;
    // A bare name needs no path resolution, just a length that fits. The callers pass buffers of
    // MAX_PATH_CHARS for the result.
    if (!has_separator(filepath)) {
        if (std::strlen(filepath) >= MAX_FILENAME_CHARS)
            return false;
        std::strcpy(file, filepath);
        *where = folder;
        return true;
    }
    // When writing, the file itself may not exist yet, so just the folder part is resolved and the
    // last part is copied as it stands. For "a/b/c.txt", head is "a/b/" and file becomes "c.txt".
    if (create) {
        const char *last = std::strrchr(filepath, '/');
        const char *back = std::strrchr(filepath, '\\');
        // Both kinds of separator can occur in one path, and the later one wins: "a/b\c.txt"
        // splits before "c.txt". At least one of the two pointers is set, because has_separator
        // returned true above.
        if (!last || (back && back > last))
            last = back;
        const std::string head(filepath, static_cast<size_t>(last - filepath + 1));
        char ignored[MAX_PATH_CHARS];
        if (path_fromrelativepath(folder, head.c_str(), ignored, where, 1) != 0 || !*where ||
            std::strlen(last + 1) >= MAX_FILENAME_CHARS)
            return false;
        std::strcpy(file, last + 1);
        return true;
    }
    return path_fromrelativepath(folder, filepath, file, where, 0) == 0 && *where;
}

// Loads an image and encodes it again in the given format, then as base64 without line breaks. The
// decoded flag tells two null results apart: false means no image was loaded, true means that
// encoding it gave nothing. The returned block belongs to the caller.
char *surface_base64(const char *file, short folder, long format, bool *decoded)
{
    *decoded = false;
    // These functions are weak symbols, so their addresses are null in a program linked without
    // the drawing library. Calling them untested would crash there.
    if (!jgraphics_image_surface_create_from_file || !jgraphics_write_image_surface_to_filedata)
        return nullptr;
    t_jsurface *s = jgraphics_image_surface_create_from_file(file, folder);
    if (!s)
        return nullptr;
    *decoded = true;
    void *data = nullptr;
    long size = 0;
    jgraphics_write_image_surface_to_filedata(s, format, &data, &size);
    if (jgraphics_surface_destroy)
        jgraphics_surface_destroy(s);
    char *text = nullptr;
    int32_t length = 0;
    if (data && size > 0)
        b64_encode_nonl(static_cast<const char *>(data), static_cast<int32_t>(size), &text, &length);
    if (data)
        sysmem_freeptr(data);
    return text;
}

// Applied to folders during the listing, not to files: ".git" is skipped with everything below it,
// while a file called ".env" is still listed.
bool filtered_name(const char *name)
{
    return name[0] == '.' || !std::strcmp(name, "node_modules");
}

// Fits the signature that defer_low calls; just the package name is passed on.
void home_deferred(t_object *, t_symbol *name, short, t_atom *)
{
    packages_openhomepatcher_deferred(name);
}

} // namespace

extern "C" {

void packages_openhomepatcher(t_symbol *name)
{
    if (!name)
        return;
    // The class is set up before its global object is asked for, since that object is the receiver
    // of the deferred call.
    packages_initclass();
    defer_low(packages_globalobj(), fn_cast<method>(home_deferred), name, 0, nullptr);
}

// Does nothing when the record, its "homepatcher" or its "vol" is missing; a null record is
// accepted because the record readers answer null or the default for it. The patcher may lie in
// any sub-folder, as the search from the package folder is recursive.
void packages_openhomepatcher_deferred(t_symbol *name)
{
    t_dictionary *r = packages_getpackageinfo(name);
    const char *home = packages_record_text(r, "homepatcher");
    t_atom_long vol = packages_record_long(r, "vol", 0);
    if (!home || !*home || !vol || std::strlen(home) >= MAX_FILENAME_CHARS)
        return;
    char file[MAX_PATH_CHARS];
    // The resolver takes a writable buffer, so it works on a copy and the record's own text is
    // left alone.
    std::strcpy(file, home);
    short where = 0;
    if (path_resolvefile_recursive(file, static_cast<short>(vol), &where) != 0)
        return;
    if (t_object *patcher = static_cast<t_object *>(fileload(file, where)))
        object_method(patcher, sym("vis"));
}

long packages_gettextfile(t_symbol *name, const char **names, char **text)
{
    if (!text)
        return -1;
    *text = nullptr;
    const short folder = package_folder(name);
    if (!folder || !names)
        return -1;
    // The order of the names is their priority, and the list must end in a null. A file that is
    // found but cannot be read does not end the search; the next name is tried.
    for (const char **n = names; *n; ++n) {
        char file[MAX_PATH_CHARS];
        std::snprintf(file, sizeof file, "%s", *n);
        short where = 0;
        if (path_resolvefile(file, folder, &where) != 0)
            continue;
        if ((*text = read_text(file, where)))
            return 0;
    }
    return -1;
}

long packages_getlicensefile(t_symbol *name, char **text)
{
    static const char *names[] = {"license.txt", "license.md", nullptr};
    return packages_gettextfile(name, names, text);
}

long packages_getreadme(t_symbol *name, char **text)
{
    static const char *names[] = {"readme.txt", "readme.md", nullptr};
    return packages_gettextfile(name, names, text);
}

long packages_geticon(t_symbol *name, char **text)
{
    if (!text)
        return -1;
    *text = nullptr;
    const short folder = package_folder(name);
    if (!folder || !path_exists(folder, "icon.png"))
        return -1;
    bool decoded = false;
    *text = surface_base64("icon.png", folder, 0, &decoded);
    return *text ? 0 : -1;
}

// The result goes back into the request itself: "data", "mediatype", "charset" and "base64", where
// 1 marks base64 and 0 plain text. Images pass through surface_base64 and other files through
// read_text.
long packages_readfile(t_dictionary *d)
{
    const short folder = d ? request_folder(d) : 0;
    const char *filepath = packages_record_text(d, "filepath");
    if (!folder || !filepath)
        return -1;
    char file[MAX_PATH_CHARS];
    short where = 0;
    if (!locate(folder, filepath, file, &where, false) || !path_exists(where, file))
        return -1;
    set_text(d, "charset", "utf-8");
    const char *mediatype = packages_record_text(d, "mediatype");
    const bool jpeg = std::strstr(file, ".jpg") || std::strstr(file, ".jpeg");
    // JPEG names are written back as JPEG and other images as PNG, whatever they were. A request
    // for "anim.gif" with the mediatype "image/gif" thus returns PNG data, and its mediatype
    // becomes "image/png".
    if (jpeg || std::strstr(file, ".png") || (mediatype && std::strstr(mediatype, "image"))) {
        bool decoded = false;
        char *data = surface_base64(file, where, jpeg ? 1 : 0, &decoded);
        // No image could be loaded, which the caller sees as -2; an image that loaded but could
        // not be encoded gives -1 below.
        if (!decoded)
            return -2;
        if (!data)
            return -1;
        set_text(d, "data", data);
        sysmem_freeptr(data);
        set_text(d, "mediatype", jpeg ? "image/jpeg" : "image/png");
        set_long(d, "base64", 1);
        return 0;
    }
    // This first opening exists for the return code: a file that cannot be opened answers -2,
    // while a failure in read_text, which opens the file again, answers -1.
    t_filehandle f = nullptr;
    if (path_opensysfile(file, where, &f, PATH_READ_PERM) != 0 || !f)
        return -2;
    sysfile_close(f);
    char *data = read_text(file, where);
    if (!data)
        return -1;
    set_text(d, "data", data);
    sysmem_freeptr(data);
    set_text(d, "mediatype", "text/plain");
    set_long(d, "base64", 0);
    return 0;
}

// The target is located with create set, so its file need not exist. The return value stays -1
// until a write succeeds, which makes empty data answer -1 as well.
long packages_writefile(t_dictionary *d)
{
    const char *data = packages_record_text(d, "data");
    if (!data)
        return -1;
    const short folder = request_folder(d);
    const char *filepath = packages_record_text(d, "filepath");
    if (!folder || !filepath)
        return -1;
    char file[MAX_PATH_CHARS];
    short where = 0;
    if (!locate(folder, filepath, file, &where, true))
        return -1;
    t_filehandle f = nullptr;
    // Creating comes first; when that fails, for instance because the file is already there, the
    // existing file is opened for writing.
    if ((path_createsysfile(file, where, 0, &f) != 0 || !f) &&
        (path_opensysfile(file, where, &f, PATH_WRITE_PERM) != 0 || !f))
        return -1;
    long r = -1;
    const size_t length = std::strlen(data);
    if (packages_record_long(d, "base64", 0)) {
        char *bytes = nullptr;
        int32_t count = 0;
        if (length && b64_unencode_nonl(data, static_cast<int32_t>(length), &bytes, &count) == 0 && bytes &&
            count > 0) {
            t_ptr_uint n = static_cast<t_ptr_uint>(count);
            r = sysfile_write(f, &n, bytes) == 0 ? 0 : -1;
        }
        if (bytes)
            sysmem_freeptr(bytes);
    } else if (length) {
        t_ptr_uint n = length;
        r = sysfile_write(f, &n, data) == 0 ? 0 : -1;
    }
    sysfile_close(f);
    return r;
}

// Appends one symbol per file, with its path relative to the starting folder. The prefix carries
// the path so far: folder "lib" is entered with "lib/", so its file "a.js" is listed as
// "lib/a.js". A folder that cannot be opened adds nothing.
void packages_generatefilelist_recursive(short folder, t_atomarray *list, const char *prefix)
{
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (path_foldernextfile(state, &type, name, 0)) {
        // Texts are cut to 2,048 bytes with their zero.
        std::string text = std::string(prefix) + name;
        if (type == k_folder_type) {
            if (filtered_name(name))
                continue;
            const short sub = subfolder(folder, name);
            text = (text + "/").substr(0, k_text_max - 1);
            if (sub)
                packages_generatefilelist_recursive(sub, list, text.c_str());
            continue;
        }
        text = text.substr(0, k_text_max - 1);
        t_atom a;
        atom_setsym(&a, sym(text.c_str()));
        atomarray_appendatom(list, &a);
    }
    path_closefolder(state);
}

// Gives a new dictionary that the caller must free, or null when no sub-folder holds a file.
// Sub-folders without files get no entry.
t_dictionary *packages_generatefilelist(short folder)
{
    if (!folder)
        return nullptr;
    t_dictionary *d = dictionary_new();
    for (const char **n = packages_getsearchpaths(); *n; ++n) {
        const short sub = subfolder(folder, *n);
        if (!sub)
            continue;
        t_atomarray *list = atomarray_new(0, nullptr);
        packages_generatefilelist_recursive(sub, list, "");
        // Appending hands the array over to the dictionary, so it is freed here just in the other
        // case.
        if (atomarray_getsize(list) > 0)
            dictionary_appendatomarray(d, sym(*n), reinterpret_cast<t_object *>(list));
        else
            object_free(list);
    }
    if (dictionary_getentrycount(d) == 0) {
        object_free(d);
        return nullptr;
    }
    return d;
}

// Calls back once for each folder inside "pexo/targets" of the registered packages whose
// "package_extra" has a "pexo" entry with "hastargets" set. The path lives in a local buffer that
// the next round reuses, so the callback must copy it to keep it.
void packages_registerpexotargets(const char *version, void (*callback)(const char *path))
{
    t_dictionary *registry = packages_registry();
    if (!version || !callback || !registry)
        return;
    t_semver v {};
    // The callback's interface is tied to major version 1: "1.4.0" goes on, "2.0.0" or unparsable
    // text returns without a call.
    if (semver_parse(version, &v) != 0 || v.major != 1) {
        semver_free(&v);
        return;
    }
    semver_free(&v);
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(registry, &n, &keys) != 0 || !keys)
        return;
    for (long i = 0; i < n; ++i) {
        t_object *o = nullptr;
        dictionary_getdictionary(registry, keys[i], &o);
        auto *r = reinterpret_cast<t_dictionary *>(o);
        t_object *extra = nullptr, *pexo = nullptr;
        if (!r || dictionary_getdictionary(r, sym("package_extra"), &extra) != 0 || !extra ||
            dictionary_getdictionary(reinterpret_cast<t_dictionary *>(extra), sym("pexo"), &pexo) != 0 || !pexo ||
            !packages_record_long(reinterpret_cast<t_dictionary *>(pexo), "hastargets", 0))
            continue;
        const short targets = subfolder(subfolder(package_folder(keys[i]), "pexo"), "targets");
        t_folderstate *state = targets ? path_openfolder(targets) : nullptr;
        char name[MAX_PATH_CHARS];
        uint32_t type = 0;
        while (state && path_foldernextfile(state, &type, name, 0)) {
            char out[MAX_PATH_CHARS];
            if (type == k_folder_type && path_toabsoluteplatformpath(targets, name, out, 0) == 0)
                callback(out);
        }
        if (state)
            path_closefolder(state);
    }
    dictionary_freekeys(registry, n, keys);
}

// Gathers the "pexo" folders of the registered packages and hands them over as serialized text of
// a dictionary with the key "pexo_package_folders". The array may be empty, and the receiver is
// still called.
void packages_requestpexopaths(void)
{
    t_dictionary *registry = packages_registry();
    t_symbol *bound = sym("##pexo_setpreferences##");
    if (!registry || !bound->s_thing)
        return;
    // The symbol holds a plain function pointer, not an object, so it must be called with exactly
    // this signature and never sent a message.
    auto setpreferences = reinterpret_cast<void (*)(const char *)>(bound->s_thing);
    t_atomarray *folders = atomarray_new(0, nullptr);
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(registry, &n, &keys) == 0 && keys) {
        for (long i = 0; i < n; ++i) {
            const short pexo = subfolder(package_folder(keys[i]), "pexo");
            char out[MAX_PATH_CHARS];
            if (pexo && path_toabsolutesystempath(pexo, "", out) == 0) {
                t_atom a;
                atom_setsym(&a, sym(out));
                atomarray_appendatom(folders, &a);
            }
        }
        dictionary_freekeys(registry, n, keys);
    }
    t_dictionary *d = dictionary_new();
    // The dictionary takes the array over, so freeing the dictionary at the end is enough for
    // both.
    dictionary_appendatomarray(d, sym("pexo_package_folders"), reinterpret_cast<t_object *>(folders));
    t_handle h = nullptr;
    if (dictionary_serializeblob(d, &h) == 0 && h) {
        sysmem_lockhandle(h, 1);
        // The writer's handle need not end in a zero.
        const std::string text(*h, ::strnlen(*h, sysmem_handlesize(h)));
        setpreferences(text.c_str());
        sysmem_lockhandle(h, 0);
        sysmem_freehandle(h);
    }
    object_free(d);
}

// Whoever reads these symbols must cast them back to the functions' exact signatures, so changing
// a parameter list here also means changing the code that calls through them.
void packages_bindpexohooks(void)
{
    sym("##packages_registerpexotargets##")->s_thing = reinterpret_cast<t_object *>(packages_registerpexotargets);
    sym("##packages_requestpexopaths##")->s_thing = reinterpret_cast<t_object *>(packages_requestpexopaths);
}

}
