// The application object's links out of the program: web pages in the
// desktop's browser, reference pages, project downloads, and files shown in
// the desktop's file browser.
#include "app/object/zov_file_lookup.h"
#include "app/object/zov_handlers.h"
#include "app/object/zov_link_messages.h"
#include "app/platform/desktop_opener.h"
#include "app/platform/workspace.h"
#include "app/services/recent_items.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

// Unpacks a downloaded project archive and opens it, when projects are
// linked in.
#pragma weak project_unpack

namespace {

// Sends requests out of the program: web pages and revealed files go to the desktop, reference
// pages go back to the application object as "showdoc", and project archives are downloaded and
// then unpacked. Browser and reference requests run at once on the main thread and are queued from
// others. A project download checks its URL, stores the archive name in s_projectfile, and starts
// the shared URL object. Its completion checks the result and moves to the main thread, where the
// stored name is read again.
constexpr size_t k_max_url = 2047;
constexpr size_t k_max_file = 511;

// Made by the first zov_openurl and reused by later ones; if making it fails it stays null and the
// next call tries again.
t_object *s_urlobject = nullptr;
// The archive the running download writes, for its completion.
std::string s_projectfile;

// Web addresses only: the opener would also run programs named by local
// files (desktop entries) and read a leading "-" as its own option.
bool is_web_address(const char *url)
{
    return !strncasecmp(url, "http://", 7) || !strncasecmp(url, "https://", 8);
}

void launch_now(t_object *, t_symbol *, short argc, t_atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    const char *url = atom_getsym(argv)->s_name;
    // An address that is not http or https gets EINVAL without reaching the opener, and is
    // reported like a failure of the opener itself.
    if (int err = is_web_address(url) ? desktop_open_error(url) : EINVAL)
        error("Zov could not launch URL. err = %d", err);
}

void htmlref_now(t_object *x, t_symbol *, short argc, t_atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    t_symbol *object = atom_getsym(argv);
    char name[MAX_PATH_CHARS], full[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s.zovref.xml", object->s_name);
    short path = 0;
    uint32_t type = 0;
    // "cycle" is looked up as "cycle.zovref.xml" on the search path. The second call turns the
    // result into an absolute path, which is what "showdoc" receives.
    if (locatefile_extended(name, &path, &type, nullptr, 0) || path_topathname(path, name, full)) {
        error("Zov could not locate %s.zovref.xml", object->s_name);
        error("Please make sure that the xml object ");
        error("reference is in the Zov search path.");
        return;
    }
    t_atom a;
    atom_setsym(&a, gensym(full));
    typedmess(x, gensym("showdoc"), 1, &a);
}

// Now on the main thread, else through its low-priority queue.
void on_main_low(t_object *x, void (*fn)(t_object *, t_symbol *, short, t_atom *), long argc, t_atom *argv)
{
    // Checked before queueing, so a useless request takes no place in the queue. Only the first
    // atom is passed on; further arguments are dropped.
    if (argc < 1 || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    if (systhread_ismainthread())
        fn(x, nullptr, 1, argv);
    else
        defer_low(x, fn_cast<method>(fn), nullptr, 1, argv);
}

// The last segment of a URL or a name, unless it cannot be a file name in
// the temporary folder.
bool archive_name(const std::string &text, std::string *name)
{
    const size_t slash = text.rfind('/');
    std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    if (last.empty() || last == "." || last == ".." || last.size() > k_max_file)
        return false;
    *name = last;
    return true;
}

void reveal_in(short folder, const char *name)
{
    workspace_reveal(folder, name);
}

} // namespace

void zov_launchbrowser(t_object *x, t_symbol *, long argc, t_atom *argv)
{
    on_main_low(x, launch_now, argc, argv);
}

void zov_launch_browser(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    zov_launchbrowser(x, s, argc, argv);
}

void zov_htmlref(t_object *x, t_symbol *, long argc, t_atom *argv)
{
    on_main_low(x, htmlref_now, argc, argv);
}

void zov_html_ref(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    zov_htmlref(x, s, argc, argv);
}

// Runs on the main thread only. The weak project_unpack is not tested here, because
// zov_urlcompletion_project has done so before calling or queueing this.
static void unpack_project(t_object *, t_symbol *, short, t_atom *)
{
    project_unpack(s_projectfile.c_str(), path_tempfolder());
}

void zov_openurl(const char *url, const char *filename, zov_urlcompletion completion)
{
    zovurl_initclass();
    if (!s_urlobject)
        s_urlobject = static_cast<t_object *>(object_new(_sym_box, gensym("zovurl")));
    if (!s_urlobject)
        return;
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    dictionary_appendsym(d, gensym("http_method"), gensym("get"));
    dictionary_appendsym(d, gensym("url"), gensym(url));
    char out[MAX_PATH_CHARS];
    // If no path can be built in the temporary folder, the request is still sent, but without
    // "filename_out".
    if (path_topotentialname(path_tempfolder(), filename, out, 0) == 0)
        dictionary_appendsym(d, gensym("filename_out"), gensym(out));
    dictionary_appendlong(d, gensym("overwrite_output_file"), 1);
    // The file name travels with the request as the value handed to the completion.
    object_method(s_urlobject, gensym("set_dictionary"), d, fn_cast<void *>(completion), gensym(filename));
    // The URL object takes what it needs while it is told.
    object_free(d);
}

void zov_urlcompletion_project(t_object *, t_dictionary *result, void *)
{
    t_symbol *status_key = gensym("status"), *body_key = gensym("body");
    if (!result || !dictionary_hasentry(result, status_key) || !dictionary_hasentry(result, body_key))
        return;
    t_atom_long status = 0;
    dictionary_getlong(result, status_key, &status);
    // 304 is HTTP's "not modified" and counts as success beside 200; a 404, for example, is
    // reported and nothing is unpacked.
    if (status != 200 && status != 304) {
        error("url: status reponse %ld", static_cast<long>(status));
        return;
    }
    // A missing entry leaves the length at 0, so it is treated like an empty download and ends
    // without a message.
    double length = 0;
    dictionary_getfloat(result, gensym("content_length_download"), &length);
    if (length == 0 || !project_unpack)
        return;
    // The download ends on the URL object's thread; opening the project is
    // the main thread's.
    if (systhread_ismainthread())
        unpack_project(nullptr, nullptr, 0, nullptr);
    else
        defer_low(nullptr, fn_cast<method>(unpack_project), nullptr, 0, nullptr);
}

// Accepts the URL either whole in the first argument or in pieces over several. Whatever the form,
// it must yield an archive name before a download starts.
void zov_openprojecturl(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != ATOM_SYMBOL || !std::strstr(atom_getsym(argv)->s_name, "http")) {
        error("openprojecturl: malformed URL");
        return;
    }
    std::string url = atom_getsym(argv)->s_name;
    std::string file;
    bool named = false;
    // A slash in the first argument means the URL is whole: its last segment names the archive and
    // further arguments are ignored.
    if (url.find('/') != std::string::npos) {
        named = true;
        if (!archive_name(url, &file)) {
            error("openprojecturl: malformed URL");
            return;
        }
    } else {
        for (long i = 1; i < argc; ++i) {
            char buf[MAX_PATH_CHARS];
            char *text = buf;
            // Set anew for every piece, since atom_gettext gets its address and may change it.
            long size = sizeof buf;
            if (atom_gettext(1, argv + i, &size, &text, 0) != ERR_NONE)
                continue;
            // Pieces are joined with single slashes: "demo" and "a.zovzip" add "/demo/a.zovzip".
            // The piece containing ".zovzip" names the archive, the last one if there are several,
            // and later pieces still lengthen the URL.
            url += "/";
            url += text;
            if (std::strstr(text, ".zovzip")) {
                if (!archive_name(text, &file)) {
                    error("openprojecturl: malformed URL");
                    return;
                }
                named = true;
            }
        }
    }
    // The length is checked after joining, so one test covers both forms; named is still false if
    // no piece contained ".zovzip".
    if (!named || url.size() > k_max_url) {
        error("openprojecturl: malformed URL");
        return;
    }
    // Must be stored before the download starts, because the completion may come on another thread
    // and leads to unpack_project, which reads it.
    s_projectfile = file;
    zov_openurl(url.c_str(), file.c_str(), zov_urlcompletion_project);
}

void zov_reveal(t_object *x, t_symbol *text)
{
    char file[MAX_PATH_CHARS];
    short folder = 0;
    // The text may be a bare file name on the search path; the desktop is given the folder and
    // file name that the lookup yields.
    if (!zov_locate_anywhere(text->s_name, &folder, file)) {
        object_warn(x, "Could not locate file at path %s", text->s_name);
        return;
    }
    reveal_in(folder, file);
}

void zov_reveal_resources(t_object *, t_symbol *, long, t_atom *)
{
    char name[MAX_PATH_CHARS] = "";
    short parent = 0;
    // Splits the support folder into its parent and its own name, so the folder itself is shown as
    // an entry of its parent. The name starts empty, so one left unfilled is caught too.
    if (path_getname(path_getsupportpath(), name, &parent) || !name[0])
        return;
    reveal_in(parent, name);
}
