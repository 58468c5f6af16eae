// The documentation browser's bridge: the one "unibrowser_communicator",
// through which the page servers reach the application by calling its
// methods by name. It opens and removes files, hands out reference XML and
// HTML, the pages' translation and package information, enables, removes
// and packs packages, and opens help and documents. Replies go back as
// return values or as messages to a configuration's page server. Page
// requests are outside input: file paths of package requests stay inside
// their folder (the package content services refuse the rest).
#include "database/docs/unibrowser_communicator.h"

#include "database/docs/package_download.h"
#include "database/index/zovdb_user.h"

#include "app/interface/doc_commands.h"
#include "app/interface/open_files.h"
#include "app/object/translation.h"
#include "app/platform/relaunch.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "database/packages/packages.h"
#include "database/packages/packages_content.h"
#include "database/packages/packages_install.h"
#include "ui/editing/snippets/patcher_snippets.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/charset.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/external.h"
#include "zov/jed.h"
#include "zov/jgraphics.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/refpage.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Images are read by the drawing library, which some programs leave out.
#pragma weak jgraphics_image_surface_create_from_file
#pragma weak jgraphics_write_image_surface_to_filedata
#pragma weak jgraphics_surface_destroy

namespace {

// Takes calls made by method name for the documentation pages and hands them to the services that
// do the work. The file methods find a request dictionary in their arguments, mark or extend it
// and send it back through reply. Direct methods take C arguments and answer with a return value,
// a new dictionary, an output pointer or entries added to the request.
// unibrowser_communicator_initclass chooses the methods by the program's target flags and binds
// the single object to its symbol; unibrowser_communicator_shutdown unbinds and frees it.
t_class *s_class = nullptr;
t_object *s_bridge = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_dictionary *dict_arg(long ac, t_atom *av)
{
    // An atom can hold any object, so the class is tested before the cast. Anything but a
    // dictionary as first argument gives null, which the callers take as no request.
    if (ac < 1 || !av || atom_gettype(av) != ATOM_OBJECT || !atom_getobj(av) ||
        object_classname(atom_getobj(av)) != sym("dictionary"))
        return nullptr;
    return reinterpret_cast<t_dictionary *>(atom_getobj(av));
}

const char *text(t_dictionary *d, const char *key)
{
    return packages_record_text(d, key);
}

// The page server a reply goes to: "file" and "pman" name theirs, anything
// else (or an unbound one) the documentation's.
t_object *reply_server(t_dictionary *request)
{
    const char *type = text(request, "browsertype");
    t_symbol *receive = sym("##nesvara_docs##");
    if (type && !std::strcmp(type, "file"))
        receive = sym("##nesvara_file##");
    else if (type && !std::strcmp(type, "pman"))
        receive = sym("##nesvara_pman##");
    // A "pman" request is answered by the documentation's server when its own is not bound. The
    // result is null when that one is unbound as well.
    if (!receive->s_thing)
        receive = sym("##nesvara_docs##");
    return static_cast<t_object *>(receive->s_thing);
}

void reply(t_object *server, const char *message, t_dictionary *request)
{
    // Without a server the answer is dropped. The request itself is sent, not a copy, so the page
    // gets its own entries back with the marks set on them.
    if (!server)
        return;
    t_atom a;
    atom_setobj(&a, request);
    object_method_typed(server, sym(message), 1, &a, nullptr);
}

// The folder a request's "path" names, or 0.
short folder_of(const char *pathname, char *rest = nullptr)
{
    short folder = 0;
    char file[MAX_PATH_CHARS] = "";
    if (!pathname || path_frompathname(pathname, &folder, file) != 0)
        return 0;
    // file holds what path_frompathname did not resolve as a folder. A caller that passes rest,
    // with room for MAX_PATH_CHARS, gets that part and must deal with it; without rest such a path
    // counts as no folder.
    if (rest)
        std::strcpy(rest, file);
    else if (file[0])
        return 0;
    return folder;
}

t_atomarray *list_of(t_dictionary *d, const char *key)
{
    t_object *o = nullptr;
    // The list stays the property of the dictionary: callers read it and do not free it.
    if (!d || dictionary_getatomarray(d, sym(key), &o) != 0)
        return nullptr;
    return reinterpret_cast<t_atomarray *>(o);
}

// Runs fn on the dictionaries of the list in order and skips other atoms. The atoms are the list's
// own, so fn may change an entry but must not add to the list or remove from it.
template <typename Fn>
void each_entry(t_atomarray *list, Fn fn)
{
    long n = 0;
    t_atom *av = nullptr;
    if (!list || atomarray_getatoms(list, &n, &av) != 0)
        return;
    for (long i = 0; i < n; ++i)
        if (atom_gettype(av + i) == ATOM_OBJECT && atom_getobj(av + i) &&
            object_classname(atom_getobj(av + i)) == sym("dictionary"))
            fn(reinterpret_cast<t_dictionary *>(atom_getobj(av + i)));
}

void set_long(t_dictionary *d, const char *key, t_atom_long v)
{
    packages_record_setlong(d, key, v);
}

// Message methods.
void bridge_snippet(t_object *x, t_symbol *s, long ac, t_atom *av)
{
    // One function serves all the snippet messages, so the message name s must be passed on: it
    // alone tells which action is asked for.
    snippet_action_frombrowser(x, s, ac, av);
}

std::string escaped(const std::string &xml)
{
    std::string out;
    // Twice the size is the most that can be needed, when each character gets a backslash.
    out.reserve(xml.size() * 2 + 1);
    for (char c : xml) {
        // Backslashes and double quotes get a backslash in front, other characters pass unchanged:
        // id="a" becomes id=\"a\".
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

std::string read_whole(const char *name, short folder)
{
    t_filehandle f = nullptr;
    // A file that cannot be opened gives an empty string, just as an empty file does; the callers
    // take both as nothing to send.
    if (path_opensysfile(name, folder, &f, PATH_READ_PERM) != 0 || !f)
        return {};
    t_ptr_uint size = 0;
    sysfile_geteof(f, &size);
    std::string data(size, '\0');
    if (size)
        sysfile_read(f, &size, data.data());
    // sysfile_read sets size to the bytes really read, so after a short read no zero bytes remain
    // at the end.
    data.resize(size);
    sysfile_close(f);
    return data;
}

void *bridge_refxmlforobject(t_object *, t_symbol *, long ac, t_atom *av)
{
    // A dictionary is returned in every case; a page or picture that was not found shows only as a
    // missing "xml" or "image" entry.
    t_dictionary *d = dictionary_new();
    t_symbol *objname = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : nullptr;
    t_symbol *refname = objname ? object_refpage_objname2objname(objname) : nullptr;
    if (!refname)
        return d;
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s.zovref.xml", refname->s_name);
    short folder = 0;
    uint32_t type = 0;
    // folder receives the place where the page was found; both the reading and the search for the
    // picture start from it.
    if (locatefile_extended(name, &folder, &type, nullptr, 0) != 0)
        return d;
    const std::string xml = read_whole(name, folder);
    if (!xml.empty())
        dictionary_appendstring(d, sym("xml"), escaped(xml).c_str());
    char picture[MAX_PATH_CHARS];
    std::snprintf(picture, sizeof picture, "%s.png", refname->s_name);
    short images = 0, at = 0;
    // The "images" folder beside the reference page is tried first, so its picture wins over one
    // of the same name elsewhere. at stays 0 when neither search finds one.
    if (path_getpath(folder, "images", &images) == 0 && images && path_exists(images, picture))
        at = images;
    else if (locatefile_extended(picture, &at, &type, nullptr, 0) != 0)
        at = 0;
    // A weak function that was not linked has a null address, so each is tested before it is
    // called; without them the reply simply has no "image".
    if (at && jgraphics_image_surface_create_from_file && jgraphics_write_image_surface_to_filedata) {
        if (t_jsurface *s = jgraphics_image_surface_create_from_file(picture, at)) {
            void *data = nullptr;
            long size = 0;
            jgraphics_write_image_surface_to_filedata(s, 0, &data, &size);
            char *encoded = nullptr;
            int32_t length = 0;
            if (data && size > 0 &&
                b64_encode_nonl(static_cast<const char *>(data), static_cast<int32_t>(size), &encoded, &length) == 0 &&
                encoded && length > 0)
                dictionary_appendstring(d, sym("image"), encoded);
            // Both buffers were made for this method and are freed whether or not the encoding
            // worked.
            if (encoded)
                sysmem_freeptr(encoded);
            if (data)
                sysmem_freeptr(data);
            if (jgraphics_surface_destroy)
                jgraphics_surface_destroy(s);
        }
    }
    return d;
}

void *bridge_htmlforxmldoc(t_object *, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL)
        return nullptr;
    return unibrowser_communicator_dohtmlforxmldoc(atom_getsym(av)->s_name);
}

void bridge_openfiles(t_object *, t_symbol *, long ac, t_atom *av)
{
    t_dictionary *request = dict_arg(ac, av);
    t_atomarray *files = list_of(request, "filelist");
    // The server is looked up before the files are touched: when no page server can be answered,
    // nothing is opened.
    t_object *server = files ? reply_server(request) : nullptr;
    if (!server)
        return;
    uint32_t types[TYPELIST_MAXTYPES];
    short ntypes = 0;
    typelist_make(types, 1 | 4 | 8 | 64, &ntypes);
    each_entry(files, [&](t_dictionary *entry) {
        const char *filename = text(entry, "filename");
        if (!filename)
            return;
        char name[MAX_PATH_CHARS];
        // A local copy, because locatefile_extended takes a name that it may rewrite.
        std::snprintf(name, 512, "%s", filename);
        short folder = 0;
        // An entry with a path is looked for in that folder alone, so a file of the same name
        // elsewhere is not opened in its place. Without a path the search path decides.
        if (const char *path = text(entry, "path")) {
            folder = folder_of(path);
            if (!folder || !path_exists(folder, name))
                return;
        } else {
            uint32_t found = 0;
            if (locatefile_extended(name, &folder, &found, nullptr, 0) != 0)
                return;
        }
        t_fileinfo info {};
        // Type 0 remains when the file information cannot be had. It never counts as a document,
        // so such a file goes to the text editor.
        uint32_t type = 0;
        if (path_extendedfileinfo(name, folder, &info, types, ntypes, 0) == 0)
            type = info.type;
        bool document = false;
        for (short i = 0; i < ntypes; ++i)
            document = document || (type && types[i] == type);
        if (document) {
            if (auto *o = static_cast<t_object *>(menuload_doload(name, folder, type, 0)))
                object_method(o, sym("vis"));
            set_long(entry, "opened", 1);
        } else if (jed_openfile(name, folder) == 0) {
            set_long(entry, "opened", 1);
        }
    });
    reply(server, "opened_files", request);
}

void bridge_removefiles(t_object *, t_symbol *, long ac, t_atom *av)
{
    auto *server = static_cast<t_object *>(sym("##nesvara_file##")->s_thing);
    t_dictionary *request = dict_arg(ac, av);
    t_atomarray *files = list_of(request, "filelist");
    // Only the file browser's own server is answered, without the fallback of reply_server; while
    // it is unbound no file is removed.
    if (!server || !files)
        return;
    each_entry(files, [&](t_dictionary *entry) {
        const char *filename = text(entry, "filename");
        const char *path = text(entry, "path");
        if (!filename || !path)
            return;
        char full[MAX_PATH_CHARS];
        std::snprintf(full, sizeof full, "%s/%s", path, filename);
        // A file that could not be removed gets no mark, so the page tells the two kinds apart by
        // "removed".
        if (path_removefile(full) == 0)
            set_long(entry, "removed", 1);
    });
    reply(server, "removed_files", request);
}

// The index keeps folders conformed, without a final "/": a page's native
// folder path finds its row too (the stored form stays as it is).
std::string stored_folder(const char *path)
{
    char conformed[MAX_PATH_CHARS];
    // A path that cannot be conformed is used as it came, so the lookup still has something to
    // compare.
    if (path_nameconform(path, conformed, 0, 10) != 0 || !conformed[0])
        return path;
    std::string out = conformed;
    // The size test keeps the root: "/a/b/" becomes "/a/b", while "/" stays "/".
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

void bridge_tagfiles(t_object *, t_symbol *, long ac, t_atom *av)
{
    t_dictionary *request = dict_arg(ac, av);
    const char *tags = text(request, "tags");
    t_atomarray *files = list_of(request, "filelist");
    if (!tags || !files)
        return;
    // Copies: the reply gives the page its own entries back.
    t_atomarray *conformed = atomarray_new(0, nullptr);
    // Remembers the copies so that each can be freed after the call, apart from the array that
    // lists them.
    std::vector<t_dictionary *> copies;
    each_entry(files, [&](t_dictionary *entry) {
        const char *filename = text(entry, "filename");
        const char *path = text(entry, "path");
        if (!filename || !path)
            return;
        t_dictionary *copy = dictionary_new();
        dictionary_appendstring(copy, sym("filename"), filename);
        dictionary_appendstring(copy, sym("path"), stored_folder(path).c_str());
        t_atom a;
        atom_setobj(&a, copy);
        atomarray_appendatom(conformed, &a);
        copies.push_back(copy);
    });
    char *result = nullptr;
    const long err = zovdb_user_tags_set(conformed, tags, &result);
    for (t_dictionary *copy : copies)
        object_free(copy);
    object_free(conformed);
    // The reply goes out on failure too, with "tagged" 0. "tags" is replaced by the index's text
    // only when the call succeeded and gave one.
    set_long(request, "tagged", err == 0 ? 1 : 0);
    if (err == 0 && result)
        dictionary_appendstring(request, sym("tags"), result);
    sysmem_freeptr(result);
    reply(reply_server(request), "tagged_files", request);
}

// Direct methods.
long bridge_gettranslation(t_object *, t_dictionary *d)
{
    char name[MAX_PATH_CHARS] = "";
    short folder = 0;
    if (!d || translation_getbrowsertranslation(name, &folder) != 0 || !folder)
        return -1;
    const std::string translation = read_whole(name, folder);
    // An empty translation counts as none and gives -1, the same as a file that could not be found
    // or read.
    if (translation.empty())
        return -1;
    dictionary_appendstring(d, sym("translation"), translation.c_str());
    return 0;
}

t_dictionary *bridge_getpackageinfo(t_object *)
{
    t_dictionary *d = dictionary_new();
    // The clone passes to d, which owns what is appended to it. Without package information the
    // page gets an empty dictionary, not null.
    if (t_dictionary *local = packages_cloneinfo(0))
        dictionary_appenddictionary(d, sym("local"), reinterpret_cast<t_object *>(local));
    return d;
}

t_dictionary *bridge_getpackageinfo_ind(t_object *, t_symbol *name)
{
    t_dictionary *record = name ? packages_getpackageinfo(name) : nullptr;
    if (!record)
        return nullptr;
    t_dictionary *d = dictionary_new();
    // A clone is appended because d frees its entries with itself, and the record still belongs to
    // the packages.
    dictionary_appenddictionary(d, sym("local"), reinterpret_cast<t_object *>(dictionary_clone(record)));
    return d;
}

void enable_deferred(t_object *, t_symbol *name, short ac, t_atom *av)
{
    packages_enablepackage(name, ac > 0 ? static_cast<long>(atom_getlong(av)) : 0);
}

void bridge_enablepackage(t_object *x, t_symbol *name, long flag)
{
    if (!name)
        return;
    t_atom a;
    atom_setlong(&a, flag ? 1 : 0);
    // The package is enabled or disabled on the main thread, whichever thread the call came from.
    // The flag is reduced to 0 or 1 and travels as an atom, the form a deferred function takes.
    defer(x, fn_cast<method>(enable_deferred), name, 1, &a);
}

long bridge_removepackage(t_object *, t_symbol *name)
{
    return packages_removepackage(name);
}

void relaunch_deferred(t_object *, t_symbol *, short, t_atom *)
{
    cocoa_utils_relaunchzov();
}

long bridge_relaunchzov(t_object *x)
{
    // On the main thread the caller gets the real result. From another thread the relaunch is only
    // queued, and 0 says no more than that.
    if (systhread_ismainthread())
        return cocoa_utils_relaunchzov();
    defer(x, fn_cast<method>(relaunch_deferred), nullptr, 0, nullptr);
    return 0;
}

t_dictionary *info_of_folder(t_dictionary *request, short *folder_out)
{
    char rest[MAX_PATH_CHARS] = "";
    short folder = folder_of(text(request, "path"), rest);
    if (!folder)
        return nullptr;
    // A leftover name must resolve to a folder below the one found, otherwise the request fails.
    if (rest[0]) {
        // A name part that is itself a folder.
        short sub = 0;
        if (path_getpath(folder, rest, &sub) != 0 || !sub)
            return nullptr;
        folder = sub;
    }
    // Set as soon as the folder is known; from here on a dictionary is returned, and the caller
    // owns it.
    if (folder_out)
        *folder_out = folder;
    t_dictionary *info = nullptr;
    if (path_exists(folder, "package-info.json"))
        dictionary_read("package-info.json", folder, &info);
    // A missing or unreadable package-info.json gives a default record named after the folder. Its
    // version 0.0.0 begins with a digit, as bridge_package_packfolder requires.
    if (!info) {
        char leaf[MAX_PATH_CHARS] = "";
        short parent = 0;
        path_getname(folder, leaf, &parent);
        info = dictionary_new();
        dictionary_appendstring(info, sym("name"), leaf);
        dictionary_appendstring(info, sym("author"), "<unknown>");
        dictionary_appendstring(info, sym("description"), "<none>");
        dictionary_appendstring(info, sym("version"), "0.0.0");
    }
    return info;
}

void set_filelist(t_dictionary *info, short folder)
{
    // The old entry is removed first, so when no list can be made the info has none, rather than
    // one that may not match the folder.
    dictionary_deleteentry(info, sym("filelist"));
    if (t_dictionary *files = packages_generatefilelist(folder))
        dictionary_appenddictionary(info, sym("filelist"), reinterpret_cast<t_object *>(files));
}

long bridge_package_getinfoforfolder(t_object *, t_dictionary *request)
{
    short folder = 0;
    t_dictionary *info = request ? info_of_folder(request, &folder) : nullptr;
    if (!info)
        return -1;
    set_filelist(info, folder);
    // An "info" sent along by the page is replaced. The request takes over the new one, so it is
    // not freed here.
    dictionary_deleteentry(request, sym("info"));
    dictionary_appenddictionary(request, sym("info"), reinterpret_cast<t_object *>(info));
    return 0;
}

t_dictionary *request_info(t_dictionary *request)
{
    t_object *o = nullptr;
    // The info stays part of the request and must not be freed by the caller.
    if (!request || dictionary_getdictionary(request, sym("info"), &o) != 0 || !o)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

short request_folder(t_dictionary *request)
{
    char rest[MAX_PATH_CHARS] = "";
    short folder = folder_of(text(request, "path"), rest);
    // Resolves a leftover name the way info_of_folder does. A page reads info through that
    // function and writes it through this one, so a change to one belongs in the other, or the two
    // would disagree on the folder.
    if (folder && rest[0]) {
        short sub = 0;
        folder = path_getpath(folder, rest, &sub) == 0 ? sub : 0;
    }
    return folder;
}

long bridge_package_setinfoforfolder(t_object *, t_dictionary *request)
{
    t_dictionary *info = request_info(request);
    const short folder = request_folder(request);
    if (!info || !folder)
        return -1;
    // The file list is made anew from the folder, so the one the page sent is not what gets
    // written.
    set_filelist(info, folder);
    return dictionary_write(info, "package-info.json", folder);
}

long bridge_package_packfolder(t_object *, t_dictionary *request)
{
    t_dictionary *info = request_info(request);
    const short folder = request_folder(request);
    const char *name = text(info, "name");
    const char *version = text(info, "version");
    // The version must begin with a digit: "1.2.0" goes on to semver_parse, "v1.2.0" is refused.
    if (!info || !folder || !name || !version || !(version[0] >= '0' && version[0] <= '9'))
        return -1;
    t_semver v {};
    if (semver_parse(version, &v) != 0)
        return -1;
    char archive[512];
    // Name "a/b" with version 1.2.3-beta gives "a/b_1_2_3-beta.zovpack", and the loop below turns
    // it into "a_b_1_2_3-beta.zovpack". The replacement runs on the finished text, so it covers
    // the prerelease part as well as the name.
    if (v.prerelease && v.prerelease[0])
        std::snprintf(archive, sizeof archive, "%s_%d_%d_%d-%s.zovpack", name, v.major, v.minor, v.patch,
                      v.prerelease);
    else
        std::snprintf(archive, sizeof archive, "%s_%d_%d_%d.zovpack", name, v.major, v.minor, v.patch);
    // Freed only now, because v.prerelease belongs to v and was still needed for the archive's
    // name.
    semver_free(&v);
    // The archive is one file on the desktop, whatever the name holds.
    for (char *c = archive; *c; ++c)
        if (*c == '/' || *c == '\\' || *c == ':')
            *c = '_';
    // Any failure of packages_pack becomes -1, the same answer as for a bad request.
    return packages_pack(folder, archive, path_desktopfolder()) == 0 ? 0 : -1;
}

long bridge_package_setdomain(t_object *, t_dictionary *request)
{
    const char *name = text(request, "name");
    t_atom_long domain = 0;
    // Domain 0 is a value like any other, so a missing "domain" is told by the result of the
    // lookup, not by the number.
    if (!name || !request || dictionary_getlong(request, sym("domain"), &domain) != 0)
        return -1;
    return packages_setactivedomain(sym(name), static_cast<long>(domain));
}

long bridge_package_openhomepatcher(t_object *, t_dictionary *request)
{
    const char *name = text(request, "name");
    if (!name)
        return -1;
    packages_openhomepatcher(sym(name));
    return 0;
}

void bridge_package_openinfilebrowser(t_object *, t_symbol *search)
{
    char query[1024];
    const char *s = search ? search->s_name : "";
    // Room for the worst case of three characters a byte: a search of 10 bytes gets 31.
    std::string encoded(3 * std::strlen(s) + 1, '\0');
    charset_urlencode(s, encoded.data());
    // c_str() ends the text at its first zero byte, which leaves out the unused rest of the
    // buffer.
    std::snprintf(query, sizeof query, "#search/%s", encoded.c_str());
    t_atom args[2];
    atom_setsym(args, sym(query));
    atom_setsym(args + 1, sym("file"));
    // The "unibrowser" class registered for this name yields null, so usually there is nothing to
    // free; an object made by another class would be.
    if (auto *browser = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("unibrowser"), 2, args)))
        object_free(browser);
}

long bridge_package_ismodified(t_object *, t_symbol *name)
{
    return packages_ismodified(name);
}

long bridge_package_geticon(t_object *, t_symbol *name, char **out)
{
    return packages_geticon(name, out);
}

long bridge_package_getlicensefile(t_object *, t_symbol *name, char **out)
{
    return packages_getlicensefile(name, out);
}

long bridge_package_getreadme(t_object *, t_symbol *name, char **out)
{
    return packages_getreadme(name, out);
}

long bridge_package_readfile(t_object *, t_dictionary *request)
{
    return packages_readfile(request);
}

long bridge_package_writefile(t_object *, t_dictionary *request)
{
    return packages_writefile(request);
}

long bridge_getfiletypes(t_object *, t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != 0 || !keys || !n)
        return -1;
    // The keys are file suffixes in an array of their own, so entries of d can be deleted and
    // added again during the walk.
    for (long i = 0; i < n; ++i) {
        const uint32_t type = fileformat_suffixtotype(keys[i]);
        t_symbol *typesym = nullptr;
        fileformat_filetypetosym(type, &typesym);
        t_symbol *kind = nullptr;
        // A suffix without a kind name keeps the value the page sent; the others are overwritten
        // with the kind.
        if (filekind_suffixtokindname(keys[i], typesym, &kind) == 0 && kind && kind->s_name[0]) {
            dictionary_deleteentry(d, keys[i]);
            dictionary_appendsym(d, keys[i], kind);
        }
    }
    dictionary_freekeys(d, n, keys);
    return 0;
}

long bridge_installpackage(t_object *, t_dictionary *request)
{
    return package_download_install(request);
}

long bridge_packagemanager_selfupdate(t_object *, t_dictionary *request)
{
    return package_download_selfupdate(request);
}

void bridge_openhelp(t_object *, t_symbol *classname, t_symbol *name_space)
{
    auto *zov = static_cast<t_object *>(sym("zov")->s_thing);
    // A call without a namespace passes the empty symbol on, not null.
    if (zov && classname)
        object_method(zov, sym("openhelp"), classname, name_space ? name_space : sym(""));
}

void bridge_showdoc(t_object *, t_symbol *, long ac, t_atom *av)
{
    auto *zov = static_cast<t_object *>(sym("zov")->s_thing);
    // The arguments go on unchanged, so the application object decides what they mean; until it is
    // bound to "zov" the call does nothing.
    if (zov)
        object_method_typed(zov, sym("showdoc"), ac, av, nullptr);
}

} // namespace

extern "C" {

void unibrowser_communicator_initclass(void)
{
    const long flags = zov_target_flags_get();
    // Either editor flag is enough for the bridge itself; other targets get neither the class nor
    // the object.
    if (s_class || !(flags & (ZOV_TARGET_EDITOR | ZOV_TARGET_EDITOR_NODB)))
        return;
    t_class *c = class_new("unibrowser_communicator", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    for (const char *snippet : {"snippet_edit", "snippet_open", "snippet_copy", "snippet_duplicate", "snippet_delete"})
        class_addmethod(c, fn_cast<method>(bridge_snippet), snippet, ATOM_VARARGS, 0);
    struct row {
        const char *name;
        method fn;
    };
    // These are called with a symbol, a count and atoms, so a function added here must take
    // exactly those after the object.
    const row messages[] = {
        {"refxmlforobject", fn_cast<method>(bridge_refxmlforobject)},
        {"htmlforxmldoc", fn_cast<method>(bridge_htmlforxmldoc)},
        {"openfiles", fn_cast<method>(bridge_openfiles)},
        {"removefiles", fn_cast<method>(bridge_removefiles)},
        {"showdoc", fn_cast<method>(bridge_showdoc)},
    };
    for (const row &r : messages)
        class_addmethod(c, r.fn, r.name, ATOM_VARARGS, 0);
    // These are registered without argument types, so nothing checks a call: the signature of each
    // function must match what its caller passes.
    const row direct[] = {
        {"gettranslation", fn_cast<method>(bridge_gettranslation)},
        {"packages:getpackageinfo", fn_cast<method>(bridge_getpackageinfo)},
        {"packages:getpackageinfo_ind", fn_cast<method>(bridge_getpackageinfo_ind)},
        {"packages:enablepackage", fn_cast<method>(bridge_enablepackage)},
        {"packages:removepackage", fn_cast<method>(bridge_removepackage)},
        {"relaunchzov", fn_cast<method>(bridge_relaunchzov)},
        {"package_getinfoforfolder", fn_cast<method>(bridge_package_getinfoforfolder)},
        {"package_setinfoforfolder", fn_cast<method>(bridge_package_setinfoforfolder)},
        {"package_packfolder", fn_cast<method>(bridge_package_packfolder)},
        {"package_setdomain", fn_cast<method>(bridge_package_setdomain)},
        {"package_openhomepatcher", fn_cast<method>(bridge_package_openhomepatcher)},
        {"package_openinfilebrowser", fn_cast<method>(bridge_package_openinfilebrowser)},
        {"package_ismodified", fn_cast<method>(bridge_package_ismodified)},
        {"package_geticon", fn_cast<method>(bridge_package_geticon)},
        {"package_getlicensefile", fn_cast<method>(bridge_package_getlicensefile)},
        {"package_getreadme", fn_cast<method>(bridge_package_getreadme)},
        {"packagemanager_getfiletypes", fn_cast<method>(bridge_getfiletypes)},
        {"package_readfile", fn_cast<method>(bridge_package_readfile)},
        {"package_writefile", fn_cast<method>(bridge_package_writefile)},
        {"packagemanager_selfupdate", fn_cast<method>(bridge_packagemanager_selfupdate)},
    };
    // The package services need the packages and the database: the editor
    // with its database only.
    const bool packages = (flags & ZOV_TARGET_EDITOR) && !(flags & ZOV_TARGET_EDITOR_NODB);
    // The name decides. One that starts with "package" is registered only with the packages, the
    // others always. The nine characters "packages:" only serve this test and are cut off, so
    // "packages:removepackage" is called as "removepackage", while "package_readfile" keeps its
    // whole name.
    for (const row &r : direct)
        if (const bool service = !std::strncmp(r.name, "package", 7); packages || !service)
            class_addmethod(c, r.fn, std::strncmp(r.name, "packages:", 9) ? r.name : r.name + 9, ATOM_PRIVATE, 0);
    // These names do not start with "package", so in a table above they would be registered
    // without the database too.
    if (packages) {
        class_addmethod(c, fn_cast<method>(bridge_installpackage), "installpackage", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(bridge_tagfiles), "tagfiles", ATOM_VARARGS, 0);
    }
    class_addmethod(c, fn_cast<method>(bridge_openhelp), "openhelp", ATOM_SYMBOL, ATOM_DEFAULT_SYMBOL, 0);
    class_register(sym("nobox"), c);
    // s_class also marks the setup as done: a second call returns at the top and makes no second
    // bridge.
    s_class = c;
    s_bridge = static_cast<t_object *>(object_alloc(c));
    sym("unibrowser_communicator")->s_thing = s_bridge;
}

void unibrowser_communicator_shutdown(void)
{
    // Unbound before it is freed, so that a lookup through the symbol cannot reach a freed object.
    sym("unibrowser_communicator")->s_thing = nullptr;
    if (s_bridge)
        object_free(s_bridge);
    s_bridge = nullptr;
}

}
