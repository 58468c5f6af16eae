// Package downloads for the package manager's pages. Each job installs its
// entries one after another, each on a background worker: an address is
// downloaded into the temporary folder by the URL object and unpacked
// there; a file is unpacked where it is. The pages name the addresses, so
// the URL object fetches only https (certificate checked) and loopback
// http, and a file name taken from an address or a "Location:" header must
// be one plain name. A redirection not followed starts a new job, at most
// ten times in a row.
#include "database/docs/package_download.h"

#include "database/packages/packages.h"
#include "database/packages/packages_install.h"
#include "core/object/messages/dispatch.h"
#include "platform/url/zovurl.h"
#include "platform/zip/zovzlib.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/backgroundtask.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Marks a job whose download has not ended; install_address waits as long as status holds it.
constexpr long k_running = -999;
constexpr long k_started = 100;
constexpr int k_max_restarts = 10;
constexpr size_t k_max_location = 2047;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// One request's run through its entries, handled by one task at a time. The worker reads the
// current entry, the URL object's callback writes the status, and entry_done moves index on
// between tasks, which is why status alone is atomic. Once queued, the job is deleted by
// entry_done.
struct install_job {
    int kind = 0; // 0 addresses, 1 files
    std::string id;
    std::vector<std::string> entries; // empty: not a string object, skipped
    size_t index = 0;
    std::atomic<long> status{k_running};
    int restarts = 0; // redirections not followed that led here
};

struct selfupdate_job {
    t_dictionary *request; // a copy, completed and sent on failure
};

t_object *pman()
{
    return static_cast<t_object *>(sym("##nesvara_pman##")->s_thing);
}

void send_to_pman(const char *message, t_dictionary *d)
{
    if (t_object *server = pman()) {
        t_atom a;
        atom_setobj(&a, d);
        object_method_typed(server, sym(message), 1, &a, nullptr);
    }
}

// With id "p1" and an address entry, the pages get status 100 (k_started) at the start and the
// result at the end, both under the same id and entry. Without a package manager no dictionary is
// made.
void report(const install_job &job, const std::string &entry, long status)
{
    if (!pman())
        return;
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    dictionary_appendsym(d, sym("id"), sym(job.id.c_str()));
    dictionary_appendsym(d, sym(job.kind == 0 ? "url" : "file"), sym(entry.c_str()));
    dictionary_appendlong(d, sym("status"), status);
    send_to_pman("package_install_from_zov", d);
    object_free(d);
}

// One name inside a folder: not empty, not "." or "..", no separators.
bool plain_name(const std::string &name)
{
    // Backslash and colon are refused on every platform along with the slash, so "a\b" and "c:x"
    // do not pass either.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
           name.size() < MAX_FILENAME_CHARS;
}

// The last component of an address, cut at its first '?' and then at its
// first '#'.
std::string download_name(const std::string &address)
{
    char last[MAX_PATH_CHARS] = "";
    // An address too long for the buffer gives an empty name; plain_name refuses that in
    // start_download, so the entry fails.
    if (address.size() >= MAX_PATH_CHARS)
        return {};
    path_lastname(address.c_str(), last);
    std::string name = last;
    // Without a '?' or '#', find returns npos and the name stays whole; "pkg.zip?v=2#top" becomes
    // "pkg.zip".
    name = name.substr(0, name.find('?'));
    return name.substr(0, name.find('#'));
}

std::string posix_folder(short folder)
{
    char name[MAX_PATH_CHARS] = "", posix[MAX_PATH_CHARS] = "";
    if (!folder || path_topathname(folder, "", name) != 0 ||
        path_nameconform(name, posix, pathstyle_native, pathform_posix) != 0)
        return {};
    return posix;
}

std::string text_of(t_dictionary *d, const char *key)
{
    const char *t = d ? packages_record_text(d, key) : nullptr;
    return t ? t : "";
}

std::vector<std::string> entries_of(t_atomarray *list)
{
    std::vector<std::string> out;
    long n = 0;
    t_atom *av = nullptr;
    if (!list || atomarray_getatoms(list, &n, &av) != 0)
        return out;
    for (long i = 0; i < n; ++i) {
        t_object *o = atom_gettype(av + i) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(av + i)) : nullptr;
        const char *s = o && object_classname(o) == sym("string") ? string_getptr(reinterpret_cast<t_string *>(o))
                                                                   : nullptr;
        // Non-strings become empty entries instead of being left out, so a list of them still
        // starts a job, which passes over each.
        out.emplace_back(s ? s : "");
    }
    return out;
}

t_atomarray *list_of(t_dictionary *d, const char *key)
{
    t_object *o = nullptr;
    if (!d || !dictionary_hasentry(d, sym(key)) || dictionary_getatomarray(d, sym(key), &o) != 0)
        return nullptr;
    return reinterpret_cast<t_atomarray *>(o);
}

long start_job(t_dictionary *request, int restarts);

// Called by the URL object on its thread when an address's download ended.
void download_done(t_object *url, t_dictionary *result, void *value)
{
    auto *job = static_cast<install_job *>(value);
    long status = -1;
    t_atom_long answer = 0;
    if (result && dictionary_getlong(result, sym("status"), &answer) == ERR_NONE) {
        if (answer == 200) {
            const short temp = path_tempfolder();
            std::string downloaded = download_name(text_of(result, "filename_out"));
            std::string final_name;
            const std::string header = text_of(result, "header");
            // The last redirection named the archive's final address.
            if (const size_t at = header.rfind("Location: "); at != std::string::npos) {
                // 10 is the length of "Location: "; the address runs from there to the end of the
                // line. If its last component is pkg.zip, the downloaded file is renamed to that,
                // unless it has the name already.
                std::string address = header.substr(at + 10, k_max_location);
                address = address.substr(0, address.find_first_of("\r\n"));
                final_name = download_name(address);
            }
            if (temp && plain_name(downloaded) && path_exists(temp, downloaded.c_str())) {
                // Unpacking goes by the final name. If that name is not plain or the rename fails,
                // clearing downloaded skips the unpacking and leaves the status at -1.
                if (!final_name.empty() && final_name != downloaded) {
                    if (plain_name(final_name) && path_renamefile(downloaded.c_str(), temp, final_name.c_str()) == 0)
                        downloaded = final_name;
                    else
                        downloaded.clear();
                }
                if (!downloaded.empty())
                    status = packages_unpack(temp, downloaded.c_str(), 1, 1);
            }
        } else if (result) {
            const std::string redirect = text_of(result, "redirect_url");
            // A job with restarts 0 starts one with 1, and so on; the one with 10 starts no more.
            // The new job runs on its own under the same id, while this one still ends with -1.
            if (!redirect.empty() && job->restarts < k_max_restarts) {
                t_dictionary *again = dictionary_new();
                dictionary_appendsym(again, sym("id"), sym(job->id.c_str()));
                dictionary_appendsym(again, sym("url"), sym(redirect.c_str()));
                start_job(again, job->restarts + 1);
                object_free(again);
            }
        }
    }
    // Must be the last use of job: the waiting worker may now go on, and entry_done can then
    // delete it.
    job->status.store(status);
    // The URL object is still running this callback, so its free is queued.
    defer_low(url, fn_cast<method>(object_free), nullptr, 0, nullptr);
}

// True means the request has been handed over and the status is left to download_done; false means
// nothing was sent and the caller must set it.
bool start_download(install_job *job, const std::string &address)
{
    zovurl_initclass();
    t_atom one;
    atom_setlong(&one, 1);
    auto *url = static_cast<t_object *>(object_new_typed(sym("box"), sym("zovurl"), 1, &one));
    if (!url)
        return false;
    const short temp = path_tempfolder();

    const std::string name = download_name(address);
    char full[MAX_PATH_CHARS] = "";
    if (!temp || !plain_name(name) || path_topotentialname(temp, name.c_str(), full, 0) != 0) {
        object_free(url);
        return false;
    }
    // An old file of this name would pass for the new download, since download_done goes by
    // whether the file exists.
    if (path_exists(temp, name.c_str()))
        path_deletefile(name.c_str(), temp);
    t_dictionary *request = dictionary_new();
    if (!request) {
        object_error(nullptr, "unable to create request dictionary for installpackage");
        object_free(url);
        return false;
    }
    dictionary_appendsym(request, sym("http_method"), sym("get"));
    dictionary_appendsym(request, sym("url"), sym(address.c_str()));
    dictionary_appendsym(request, sym("filename_out"), sym(full));
    dictionary_appendlong(request, sym("followlocation"), 1);
    // job is passed as a bare pointer; it stays alive because install_address does not return
    // before the status changes.
    object_method(url, sym("set_dictionary"), request, fn_cast<void *>(&download_done), job);
    object_free(request);
    return true;
}

// Turns the URL object's callback into a blocking step: the worker sends the request, then looks
// at the status every 10 ms until download_done or a failed start has set it. This is what keeps
// the entries one after another.
void install_address(t_object *, install_job *job, t_backgroundtask *)
{
    const std::string &entry = job->entries[job->index];
    if (entry.empty())
        return;
    // The job is used for each entry in turn, so the last result must be cleared or the wait would
    // end at once.
    job->status.store(k_running);
    report(*job, entry, k_started);
    if (!start_download(job, entry))
        job->status.store(-1);
    while (job->status.load() == k_running)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    report(*job, entry, job->status.load());
}

// Needs no waiting, as the unpacking call gives its result directly. A path that is too long or
// does not resolve to a file name is reported as -1.
void install_file(t_object *, install_job *job, t_backgroundtask *)
{
    const std::string &entry = job->entries[job->index];
    if (entry.empty())
        return;
    report(*job, entry, k_started);
    short folder = 0;
    char name[MAX_PATH_CHARS] = "";
    long status = -1;
    if (entry.size() < MAX_PATH_CHARS && path_frompathname(entry.c_str(), &folder, name) == 0 && name[0])
        status = packages_unpack(folder, name, 1, 1);
    job->status.store(status);
    report(*job, entry, status);
}

method installer_of(const install_job *job)
{
    return job->kind == 0 ? fn_cast<method>(&install_address) : fn_cast<method>(&install_file);
}

// On the main thread after each entry: the next one, or the job's end.
void entry_done(t_object *, install_job *job, t_backgroundtask *)
{
    // index moves on before the test, so with 3 entries tasks run for 0, 1 and 2 and the job is
    // deleted after the third. It is also deleted when the next task cannot be queued, and the
    // remaining entries are then not reported.
    if (++job->index < job->entries.size() &&
        backgroundtask_execute(nullptr, job, installer_of(job), fn_cast<method>(&entry_done), nullptr,
                              BACKGROUNDTASK_FLAG_MAINTHREAD) == 0)
        return;
    delete job;
}

// Takes the first usable one of "url", "urls" and "files" and ignores the rest. 0 means the first
// task is queued, not that anything is installed; results go out through report. -1 means no id,
// no entries or no task.
long start_job(t_dictionary *request, int restarts)
{
    const std::string id = text_of(request, "id");
    if (!request || id.empty())
        return -1;
    const std::string single = text_of(request, "url");
    auto job = std::make_unique<install_job>();
    job->id = id.substr(0, 255);
    job->restarts = restarts;
    if (!single.empty()) {
        job->kind = 0;
        job->entries = {single};
        // The pages see the address as a list, as they would have sent it.
        if (!dictionary_hasentry(request, sym("urls"))) {
            t_atom a;
            atom_setobj(&a, string_new(single.c_str()));
            dictionary_appendatomarray(request, sym("urls"),
                                       reinterpret_cast<t_object *>(atomarray_new(1, &a)));
        }
    } else if (t_atomarray *urls = list_of(request, "urls")) {
        job->kind = 0;
        job->entries = entries_of(urls);
    } else if (t_atomarray *files = list_of(request, "files")) {
        job->kind = 1;
        job->entries = entries_of(files);
    } else {
        return -1;
    }
    if (job->entries.empty())
        return -1;
    // Until the task is queued the unique_ptr owns the job and frees it on failure; afterwards
    // entry_done does. The job may already be running before release, which does not read it.
    install_job *queued = job.get();
    if (backgroundtask_execute(nullptr, queued, installer_of(queued), fn_cast<method>(&entry_done), nullptr,
                              BACKGROUNDTASK_FLAG_MAINTHREAD) != 0)
        return -1;
    job.release();
    return 0;
}

// The package manager's own pages: Updates/9.0.9/unibrowser/package in the
// preferences folder, made when missing.
fs::path selfupdate_folder()
{
    short prefs = 0;
    if (preferences_path("", 1, &prefs) != 0 || !prefs)
        return {};
    const std::string base = posix_folder(prefs);
    if (base.empty())
        return {};
    const fs::path folder = fs::path(base) / "Updates" / "9.0.9" / "unibrowser" / "package";
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Tests the folder itself and not the result of create_directories, which is false when the
    // folder already exists.
    return fs::is_directory(folder, ec) ? folder : fs::path();
}

void selfupdate_failed(selfupdate_job *job)
{
    packages_record_setlong(job->request, "status", -1);
    send_to_pman("packagemanager_selfupdate_from_zov", job->request);
}

// Replaces the pages with what the archive held; false when nothing was
// replaced.
bool replace_pages(const fs::path &folder)
{
    // Unpacks beside the pages first, so an archive that cannot be unpacked leaves the old pages
    // in place. Then the old entries are removed and the new ones moved up from update_temp.
    const fs::path archive = folder / "update.zip", temp = folder / "update_temp";
    std::error_code ec;
    // create_directory returns false for a folder that exists, so one left by an earlier run has
    // to go first.
    fs::remove_all(temp, ec);
    if (!fs::create_directory(temp, ec))
        return false;
    zovzlib_initclass();
    auto *zip = static_cast<t_object *>(object_new(sym("nobox"), sym("zovzlib")));
    if (!zip) {
        fs::remove_all(temp, ec);
        return false;
    }
    const long failed = reinterpret_cast<t_ptr_int>(
        object_method(zip, sym("unzip"), archive.string().c_str(), temp.string().c_str()));
    object_free(zip);
    if (failed) {
        fs::remove_all(temp, ec);
        return false;
    }
    // Paths are collected before anything is removed, since changing a folder while iterating over
    // it leaves open what the iterator sees. The archive and the temporary folder are not old
    // pages and stay out of the list.
    std::vector<fs::path> old;
    for (const fs::directory_entry &e : fs::directory_iterator(folder, ec))
        if (e.path().filename() != "update_temp" && e.path().filename() != "update.zip")
            old.push_back(e.path());
    for (const fs::path &p : old)
        fs::remove_all(p, ec);
    std::vector<fs::path> fresh;
    for (const fs::directory_entry &e : fs::directory_iterator(temp, ec))
        fresh.push_back(e.path());
    for (const fs::path &p : fresh)
        fs::rename(p, folder / p.filename(), ec);
    fs::remove_all(temp, ec);
    return true;
}

void selfupdate_done(t_object *url, t_dictionary *result, void *value)
{
    auto *job = static_cast<selfupdate_job *>(value);
    t_atom_long status = 0;
    const fs::path folder = selfupdate_folder();
    // The tests run left to right, so the pages are touched only after a 200 answer and with a
    // folder at hand.
    const bool replaced = result && dictionary_getlong(result, sym("status"), &status) == ERR_NONE &&
                          status == 200 && !folder.empty() && replace_pages(folder);
    packages_checkforupdates();
    if (!replaced)
        selfupdate_failed(job);
    // No browser window is made in this system, so none is replaced.
    object_free(job->request);
    delete job;
    defer_low(url, fn_cast<method>(object_free), nullptr, 0, nullptr);
}

} // namespace

extern "C" {

long package_download_install(t_dictionary *request)
{
    return start_job(request, 0);
}

long package_download_selfupdate(t_dictionary *request)
{
    const std::string id = text_of(request, "id"), address = text_of(request, "url");
    if (!request || id.empty() || address.empty())
        return -1;
    zovurl_initclass();
    t_atom one;
    atom_setlong(&one, 1);
    auto *url = static_cast<t_object *>(object_new_typed(sym("box"), sym("zovurl"), 1, &one));
    if (!url)
        return -1;
    const fs::path folder = selfupdate_folder();
    if (folder.empty()) {
        object_free(url);
        return -1;
    }
    std::error_code ec;
    // Removes an earlier archive, so that the unpacking cannot take it for this download.
    fs::remove(folder / "update.zip", ec);
    t_dictionary *d = dictionary_new();
    if (!d) {
        object_error(nullptr, "unable to create request dictionary for selfupdate");
        object_free(url);
        return -1;
    }
    dictionary_appendsym(d, sym("http_method"), sym("get"));
    dictionary_appendsym(d, sym("url"), sym(address.c_str()));
    dictionary_appendsym(d, sym("filename_out"), sym((folder / "update.zip").string().c_str()));
    // The answer may come when the caller's dictionary is gone, so the job keeps its own copy,
    // which selfupdate_done sends back on failure and then frees.
    auto *job = new selfupdate_job{dictionary_new()};
    dictionary_copyunique(job->request, request);
    object_method(url, sym("set_dictionary"), d, fn_cast<void *>(&selfupdate_done), job);
    object_free(d);
    return 0;
}

}
