/*
 * Runs a GET request through the curl table and follows redirections itself, one fetch_once for
 * each hop. Every address, the first and each redirection's target, passes url_transfer_allowed
 * before it is fetched. Curl hands the answer to the write callbacks, which fill a file or the
 * result's strings through a sink. A body meant for a file is written to a ".part" name and
 * renamed at the end.
 */
#include "platform/url/url_transfer.h"

#include "platform/url/url_library.h"

#include <cstdio>
#include <memory>
#include <strings.h>

namespace {

constexpr long k_connect_seconds = 15;
// A transfer slower than one byte a second for this long is dropped.
constexpr long k_stall_seconds = 30;

// Answers one part of the address as libcurl's own parser reads it, or an empty string when it
// does not parse or lacks that part. Text before an "@" is therefore not mistaken for the host.
std::string part_of(const url_calls &curl, const std::string &url, CURLUPart which)
{
    CURLU *u = curl.url();
    if (!u)
        return {};
    std::string out;
    char *value = nullptr;
    if (curl.url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK && curl.url_get(u, which, &value, 0) == CURLUE_OK &&
        value)
        out = value;
    if (value)
        curl.free(value);
    curl.url_cleanup(u);
    return out;
}

// Where the callbacks put one answer. It owns nothing: url_transfer_run opens and closes the file,
// and the strings belong to its result. A set file takes precedence over body.
struct sink {
    std::FILE *file = nullptr;
    std::string *body = nullptr;
    std::string *header = nullptr;
};

// Curl takes a returned count other than the one it passed as a write error and ends the transfer,
// so a short fwrite on a full disk makes fetch_once fail.
size_t write_body(char *data, size_t size, size_t count, void *user)
{
    auto *s = static_cast<sink *>(user);
    const size_t n = size * count;
    if (s->file)
        return std::fwrite(data, 1, n, s->file);
    s->body->append(data, n);
    return n;
}

size_t write_header(char *data, size_t size, size_t count, void *user)
{
    static_cast<sink *>(user)->header->append(data, size * count);
    return size * count;
}

// Carries the table because the cleanup function is known only at run time; the handle is then
// released on every return of fetch_once.
struct easy_deleter {
    const url_calls *curl;
    void operator()(CURL *h) const { curl->easy_cleanup(h); }
};

// One GET of one address, no redirection followed. False when no answer came.
bool fetch_once(const url_calls &curl, const std::string &url, sink &out, url_result &result, std::string &location)
{
    std::unique_ptr<CURL, easy_deleter> h(curl.easy_init(), easy_deleter{&curl});
    if (!h) {
        result.error = "cannot start a transfer";
        return false;
    }
    CURL *e = h.get();
    curl.easy_setopt(e, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for its timeouts, which would not suit transfers running on
    // several threads.
    curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirections come back to url_transfer_run, so that their targets are checked before
    // anything is sent to them.
    curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT, k_connect_seconds);
    curl.easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.easy_setopt(e, CURLOPT_LOW_SPEED_TIME, k_stall_seconds);
    curl.easy_setopt(e, CURLOPT_USERAGENT, "Zov");
    curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, write_body);
    curl.easy_setopt(e, CURLOPT_WRITEDATA, &out);
    curl.easy_setopt(e, CURLOPT_HEADERFUNCTION, write_header);
    curl.easy_setopt(e, CURLOPT_HEADERDATA, &out);
    const CURLcode rc = curl.easy_perform(e);
    if (rc != CURLE_OK) {
        result.error = curl.easy_strerror(rc);
        return false;
    }
    long status = 0;
    curl.easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    // This is the number of body bytes received, not the value of a Content-Length header.
    curl_off_t length = 0;
    curl.easy_getinfo(e, CURLINFO_SIZE_DOWNLOAD_T, &length);
    char *redirect = nullptr;
    curl.easy_getinfo(e, CURLINFO_REDIRECT_URL, &redirect);
    result.status = status;
    result.content_length = static_cast<double>(length);
    // The string belongs to the handle and goes with it on return, hence the copy. Curl gives the
    // target as an absolute address even when the header was relative.
    location = redirect ? redirect : "";
    return true;
}

} // namespace

bool url_transfer_allowed(const std::string &url)
{
    const url_calls *curl = url_library();
    if (!curl)
        return false;
    const std::string scheme = part_of(*curl, url, CURLUPART_SCHEME);
    if (!strcasecmp(scheme.c_str(), "https"))
        return true;
    // An address that does not parse has an empty scheme, matches neither name and is refused
    // here.
    if (strcasecmp(scheme.c_str(), "http"))
        return false;
    const std::string host = part_of(*curl, url, CURLUPART_HOST);
    // Curl's parser keeps the brackets around an IPv6 host, so they are part of the comparison.
    return host == "127.0.0.1" || !strcasecmp(host.c_str(), "localhost") || host == "[::1]";
}

url_result url_transfer_run(const url_request &request)
{
    url_result result;
    const url_calls *curl = url_library();
    if (!curl) {
        result.error = "no URL library";
        return result;
    }
    if (strcasecmp(request.method.c_str(), "get")) {
        result.error = "unsupported method";
        return result;
    }
    // The body goes to a file beside the target and takes its name only
    // when the answer is 200: another answer leaves no file.
    const std::string part = request.filename_out.empty() ? std::string() : request.filename_out + ".part";
    std::string url = request.url;
    // No condition here: each pass either breaks out or moves on to the next address.
    for (int hop = 0;; ++hop) {
        if (!url_transfer_allowed(url)) {
            result.error = "refused address " + url;
            result.answered = false;
            break;
        }
        sink out{nullptr, &result.body, &result.header};
        // Opening with "wb" empties the file on each hop, so the body of a redirection does not
        // end up before the final one. The clear below does the same for a body kept in memory;
        // the header is left to grow.
        if (!part.empty() && !(out.file = std::fopen(part.c_str(), "wb"))) {
            result.error = "cannot write " + part;
            result.answered = false;
            break;
        }
        result.body.clear();
        std::string location;
        result.answered = fetch_once(*curl, url, out, result, location);
        // Closing writes out what is still buffered, so a failure here means an incomplete file
        // and counts as no answer. It must also come before the rename below.
        if (out.file && std::fclose(out.file) != 0)
            result.answered = false;
        if (!result.answered)
            break;
        // A 3xx answer without a target, such as 304, is a final answer.
        const bool redirection = result.status >= 300 && result.status < 400 && !location.empty();
        if (!redirection)
            break;
        if (!request.follow) {
            result.redirect_url = location;
            break;
        }
        // Hop 0 is the first request. With a limit of 10, a redirection answered at hop 9, the
        // tenth request, ends the run.
        if (hop + 1 >= URL_MAX_REDIRECTIONS) {
            result.error = "too many redirections";
            result.answered = false;
            break;
        }
        url = location;
    }
    if (!part.empty()) {
        // The target name is touched only by this rename, so an existing file there stays as it
        // was when the download fails. A failed rename leaves filename_out empty in the result,
        // though answered and status still tell of a 200.
        if (result.answered && result.status == 200 && std::rename(part.c_str(), request.filename_out.c_str()) == 0)
            result.filename_out = request.filename_out;
        else
            std::remove(part.c_str());
    }
    return result;
}
