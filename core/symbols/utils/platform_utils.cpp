/*
 * Copies, moves and deletes files and folders, captures standard output or error into text, and
 * answers a few small platform queries. Copies are built under a temporary name beside the
 * destination and then renamed into place, so copy_or_move and the skipping copy both end in
 * replace_with; a move tries the rename alone first. A capture runs from redirect_open to
 * redirect_close, with the t_redirect holding the stream's real descriptor and the temporary
 * file's name in between. The file functions return 0 for success and a nonzero number for
 * failure.
 */
#include "core/symbols/utils/platform_utils.h"

#include "zov/logging.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/systime.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

// Lives in zero-filled memory from sysmem_newptrclear and is released with sysmem_freeptr; no
// constructor or destructor runs, so the members must stay plain data.
struct redirect {
    int32_t stream;       // 0 standard output, 1 standard error
    char filename[2048];  // the temporary file
    char basename[256];   // ".out"
    short path;           // the temporary folder's path identifier; 0: none
    // -1 has to be set by hand after the zero fill, since 0 is a valid descriptor.
    int saved;            // the stream's own descriptor, kept while captured; -1 when none
    // Borrowed stdout or stderr, which is never closed here.
    FILE *reopened;       // the captured stream
};

namespace {

FILE *stream_file(long stream)
{
    return stream == REDIRECT_STDOUT ? stdout : stream == REDIRECT_STDERR ? stderr : nullptr;
}

std::string temp_folder()
{
    const char *tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// For use once a failure is known: a code whose value is 0 becomes -1, so it can't be taken for
// success.
long error_number(const std::error_code &ec)
{
    return ec.value() ? ec.value() : -1;
}

// A name beside the path that nothing uses yet, for building a replacement
// before it takes the path's place.
fs::path sibling_name(const fs::path &path, const char *what)
{
    // The process id separates processes and the counter separates calls: "/a/b" with "new" gives
    // something like "/a/b.new-41-0". The name stays in the same folder, so a later rename does
    // not cross devices. A dangling link counts as taken, because the link itself is looked at.
    static std::atomic<unsigned> counter{0};
    for (;;) {
        fs::path p = path;
        p += "." + std::string(what) + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(p, ec)))
            return p;
    }
}

// The comparison of spelled-out paths also works when neither exists; equivalent then catches one
// item reached through links. Two hard links to one file count as the same item.
bool same_item(const fs::path &a, const fs::path &b)
{
    std::error_code ec;
    if (fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal())
        return true;
    return fs::equivalent(a, b, ec);
}

bool is_within(const fs::path &inner, const fs::path &outer)
{
    std::error_code ec;
    fs::path i = fs::weakly_canonical(inner, ec), o = fs::weakly_canonical(outer, ec);
    // Compares whole path components, so "/a/b/c" lies within "/a/b" but "/a/bc" does not. A path
    // is within itself.
    auto [end, rest] = std::mismatch(o.begin(), o.end(), i.begin(), i.end());
    return end == o.end();
}

// Copies a file, a link or a whole folder to a path where nothing is yet.
std::error_code copy_item(const fs::path &src, const fs::path &dst)
{
    std::error_code ec;
    // Links are copied as links, not as what they point to.
    fs::copy(src, dst, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    return ec;
}

// Puts the new item in place of dst: replaced only once the new one is complete.
std::error_code replace_with(const fs::path &fresh, const fs::path &dst)
{
    std::error_code ec;
    fs::file_status st = fs::symlink_status(dst, ec);
    // A rename can't put a folder over a file, a file over a folder, or a folder over one that has
    // contents, so the old item is first moved aside.
    if (fs::exists(st) && (fs::is_directory(st) || fs::is_directory(fs::symlink_status(fresh, ec)))) {
        fs::path old = sibling_name(dst, "old");
        fs::rename(dst, old, ec);
        if (ec)
            return ec;
        fs::rename(fresh, dst, ec);
        if (ec) {
            std::error_code ignored;
            // Puts the old item back; the error returned is that of the rename that failed,
            // whatever happens here.
            fs::rename(old, dst, ignored);
            return ec;
        }
        // The new item is already in place, so trouble in deleting the old one is not reported as
        // failure.
        fs::remove_all(old, ec);
        return {};
    }
    // The status calls can leave a not-found error behind for a missing dst, which is no failure
    // here. The rename then replaces a plain file or link in one step.
    ec.clear();
    fs::rename(fresh, dst, ec);
    return ec;
}

// Copy through a sibling, or move with a rename (a copy across devices).
std::error_code copy_or_move(const fs::path &src, const fs::path &dst, bool move)
{
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(src, ec)))
        return ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory);
    if (move) {
        ec = replace_with(src, dst);
        // Success and all other errors end here; only a move between devices goes on to copy and
        // then delete.
        if (ec != std::errc::cross_device_link)
            return ec;
    }
    fs::path fresh = sibling_name(dst, "new");
    if ((ec = copy_item(src, fresh)) || (ec = replace_with(fresh, dst))) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        return ec;
    }
    // The source goes only after the copy has taken its place. An error here is returned although
    // dst is already complete.
    if (move)
        fs::remove_all(src, ec);
    return ec;
}

long copymovefile(const char *src, const char *dst, bool move)
{
    if (!src || !dst)
        return -1;
    fs::path from(src), to(dst);
    // Without this, moving or copying an item onto itself would go through the replacement steps.
    if (same_item(from, to))
        return 0;
    std::error_code ec;
    // replace_with would swap out a whole folder, so one at the destination is refused first. A
    // link to a folder is not refused; the link itself is replaced.
    if (fs::is_directory(fs::symlink_status(to, ec))) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "path: refusing to overwrite folder in %s: %s\n",
                      move ? "move" : "copy", dst);
        return -1;
    }
    ec = copy_or_move(from, to, move);
    return ec ? error_number(ec) : 0;
}

bool skipped(const std::string &below, const std::vector<std::string> &skip)
{
    // Matches text anywhere in the relative path, not whole names: "build" also leaves out
    // "src/rebuild.c". Empty names are passed over, since they would match everything.
    for (const std::string &name : skip)
        if (!name.empty() && below.find(name) != std::string::npos)
            return true;
    return false;
}

std::error_code copy_folder_skipping(const fs::path &src, const fs::path &dst, const std::vector<std::string> &skip)
{
    std::error_code ec;
    fs::create_directory(dst, ec);
    if (ec)
        return ec;
    fs::recursive_directory_iterator it(src, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Folders come before their contents, so the parent of each copied item was already
        // handled under dst.
        fs::path rel = it->path().lexically_relative(src);
        if (skipped(rel.string(), skip)) {
            it.disable_recursion_pending();
            continue;
        }
        fs::path to = dst / rel;
        fs::file_status st = it->symlink_status(ec);
        if (ec)
            break;
        if (fs::is_directory(st))
            fs::create_directory(to, ec);
        else
            fs::copy(it->path(), to, fs::copy_options::copy_symlinks, ec);
    }
    return ec;
}

// Posts each nonempty line by itself, dropping carriage returns: "a\r\n\nb" gives "a" and "b". The
// end of the text also ends a line, so a last one without a newline is not lost. Kind 1 warns, 0
// reports an error, and other values post plainly.
void post_lines(const char *text, void *x, long kind)
{
    std::string line;
    for (const char *p = text;; ++p) {
        if (*p == '\r')
            continue;
        if (*p && *p != '\n') {
            line += *p;
            continue;
        }
        if (!line.empty()) {
            if (kind == 1)
                object_warn(x, "%s", line.c_str());
            else if (kind)
                object_post(x, "%s", line.c_str());
            else
                object_error(x, " %s", line.c_str());
        }
        line.clear();
        if (!*p)
            break;
    }
}

} // namespace

long platform_copyfolder(const std::string &src, const std::string &dst, const std::vector<std::string> &skip,
                         bool move)
{
    std::error_code ec;
    if (!fs::is_directory(fs::status(src, ec)))
        return ec ? error_number(ec) : ENOTDIR;
    if (same_item(src, dst))
        return 0;
    // Copying a folder into itself would never end.
    if (is_within(dst, src))
        return EINVAL;
    // A move takes the whole folder, so the skip names have no effect on it.
    if (move || skip.empty()) {
        ec = copy_or_move(src, dst, move);
        return ec ? error_number(ec) : 0;
    }
    fs::path fresh = sibling_name(dst, "new");
    if ((ec = copy_folder_skipping(src, fresh, skip)) || (ec = replace_with(fresh, dst))) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        return error_number(ec);
    }
    return 0;
}

long platform_deletefolder(const std::string &path)
{
    std::error_code ec;
    // Looks at the link itself, so a dangling link is still found, and a link to a folder is
    // removed without touching that folder.
    if (!fs::exists(fs::symlink_status(path, ec)))
        return 1;
    fs::remove_all(path, ec);
    return ec ? error_number(ec) : 0;
}

long platform_removexattr(const std::string &path, const char *name)
{
    if (!name)
        return -1;
    // The result is ignored: an item without the attribute is an ordinary case, not a failure.
    lremovexattr(path.c_str(), name);
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(path, ec)))
        return 0;
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        lremovexattr(it->path().c_str(), name);
    return 0;
}

std::vector<std::string> platform_bundle_folders(const std::string &image_path)
{
    std::vector<std::string> folders;
    std::string path = image_path.substr(0, 2047);
    // Each pass cuts the path at its last "Contents", so it shortens until none is left:
    // "/x/A/Contents/P/B/Contents/b" gives "/x/A/Contents/P/B", then "/x/A". Without a "Contents"
    // the list is empty.
    for (size_t at = path.rfind("Contents"); at != std::string::npos; at = path.rfind("Contents")) {
        path.erase(at);
        if (!path.empty() && path.back() == '/')
            path.pop_back();
        folders.push_back(path);
    }
    return folders;
}

extern "C" {

// Captures of one stream must be closed in reverse order of opening: a second one saves the first
// one's temporary file as the descriptor to restore. Returns null on failure, with the stream left
// as it was.
t_redirect *redirect_open(long stream)
{
    FILE *f = stream_file(stream);
    if (!f)
        return nullptr;
    auto *r = static_cast<t_redirect *>(sysmem_newptrclear(sizeof(t_redirect)));
    if (!r)
        return nullptr;
    r->stream = static_cast<int32_t>(stream);
    r->saved = -1;
    std::strcpy(r->basename, ".out");
    // The capture is read back and removed by its path at close: a relative
    // folder would name another file once the working folder changed.
    std::error_code ec;
    fs::path folder = fs::absolute(temp_folder(), ec);
    if (ec) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "redirect_open: error getting full path name");
        sysmem_freeptr(r);
        return nullptr;
    }
    std::string name = (folder / (std::string(r->basename) + "XXXXXX")).string();
    // The terminator needs a byte too, so at most 2047 characters fit.
    if (name.size() >= sizeof r->filename) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "redirect_open: failed to get temp filename!");
        sysmem_freeptr(r);
        return nullptr;
    }
    std::strcpy(r->filename, name.c_str());
    // Creates the file and writes its real name over the X's, so r->filename is the name to read
    // and unlink later.
    int fd = mkstemp(r->filename);
    if (fd < 0) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "redirect_open: failed to get temp filename!");
        sysmem_freeptr(r);
        return nullptr;
    }
    // The descriptor is swapped beneath the stream rather than the stream
    // reopened, so the stream keeps its buffering once restored.
    std::fflush(f);
    // Text buffered before the capture has just been flushed to its real destination; this
    // duplicate is the way back to it.
    r->saved = dup(fileno(f));
    if (r->saved < 0) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "redirect_open: error calling dup!");
    } else if (dup2(fd, fileno(f)) < 0) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "redirect_open: freopen failed");
        close(r->saved);
        // Sends this failure through the same cleanup below as a failed dup.
        r->saved = -1;
    }
    // The stream's own descriptor now refers to the file, so this one is no longer needed.
    close(fd);
    if (r->saved < 0) {
        unlink(r->filename);
        sysmem_freeptr(r);
        return nullptr;
    }
    r->reopened = f;
    return r;
}

// Frees r in every case but null. With text null the capture is discarded; otherwise *text is null
// on failure or a zero-terminated handle that the caller must free.
void redirect_close(t_redirect *r, t_handle *text)
{
    if (text)
        *text = nullptr;
    if (!r) {
        object_bug(nullptr, "trying to close NULL redirect");
        return;
    }
    // Must come before the descriptor is restored, or captured text still in the buffer would go
    // to the real stream.
    std::fflush(r->reopened);
    if (dup2(r->saved, fileno(r->reopened)) < 0)
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "redirect_open: dup2 failed!");
    close(r->saved);
    // Clears an error met while writing to the file, so it doesn't cling to the restored stream.
    std::clearerr(r->reopened);
    if (text) {
        FILE *in = std::fopen(r->filename, "rb");
        if (!in) {
            zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "redirect_close: error opening temporary output file");
        } else {
            std::string bytes;
            char buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;)
                bytes.append(buf, n);
            std::fclose(in);
            t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(bytes.size() + 1));
            if (h) {
                std::memcpy(*h, bytes.data(), bytes.size());
                (*h)[bytes.size()] = 0;
            }
            *text = h;
        }
    }
    unlink(r->filename);
    sysmem_freeptr(r);
}

void redirect_close_and_post(t_redirect *r, void *x, long kind)
{
    t_handle text = nullptr;
    redirect_close(r, &text);
    if (!text)
        return;
    post_lines(*text, x, kind);
    sysmem_freehandle(text);
}

long cocoa_utils_copyfile(const char *src, const char *dst)
{
    return copymovefile(src, dst, false);
}

long cocoa_utils_movefile(const char *src, const char *dst)
{
    return copymovefile(src, dst, true);
}

long cocoa_utils_getfirstweekday(void)
{
    return sysdateformat_getfirstweekday();
}

long dova_major_version(t_atom_long *version)
{
    auto h = static_cast<t_handle>(gensym("##DovaVersionString##")->s_thing);
    if (!version || !h || !*h)
        return -1;
    t_ptr_size size = sysmem_handlesize(h);
    const char *text = *h;
    t_atom_long major = 0;
    int digits = 0;
    // Reads at most two digits and stops at the handle's size: "15.2" gives 15, "9.1" gives 9. On
    // failure *version is left alone.
    while (digits < 2 && digits < size && text[digits] >= '0' && text[digits] <= '9')
        major = major * 10 + (text[digits++] - '0');
    // Text that does not begin with a number names no version.
    if (!digits)
        return -1;
    *version = major;
    return 0;
}

// The generator and transform types that zdevtype_to_fourcharcode also knows give 0 here.
long is_processing_zdev_type(uint32_t code)
{
    return code == ZDEV_TYPE_AUDIO || code == ZDEV_TYPE_INSTRUMENT || code == ZDEV_TYPE_MIDI;
}

uint32_t zdevtype_to_fourcharcode(long index)
{
    static const uint32_t codes[] = {ZDEV_TYPE_AUDIO, ZDEV_TYPE_MIDI, ZDEV_TYPE_INSTRUMENT, ZDEV_TYPE_MIDIGENERATOR,
                                     ZDEV_TYPE_MIDITRANSFORM};
    // Indexes count from 1; one outside 1 to 5 gives 0.
    return index >= 1 && index <= 5 ? codes[index - 1] : 0;
}

}
