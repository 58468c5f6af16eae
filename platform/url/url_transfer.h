// One download as the URL object runs it: the request's address fetched
// with GET, redirections followed when asked (at most ten), the body
// written to a file or kept, and what the answer said. Only "https" (its
// certificate checked) and "http" to the loopback host are fetched: pages
// name the addresses, and what is downloaded is installed and run later.
#pragma once

#include <string>

struct url_request {
    std::string method = "get";
    std::string url;
    std::string filename_out; // empty: the body is kept in the result
    bool follow = false;
};

struct url_result {
    bool answered = false; // false: no answer came (refused, unreachable, timed out)
    long status = 0;
    std::string body;
    double content_length = 0;
    std::string filename_out; // set when the body was written there (status 200)
    std::string header;       // the header lines of every answer, in order
    std::string redirect_url; // where an unfollowed redirection pointed
    std::string error;
};

enum { URL_MAX_REDIRECTIONS = 10 };

// Whether the address may be fetched at all.
bool url_transfer_allowed(const std::string &url);
// Blocks until the transfer has ended; connecting and a stalled transfer
// have time limits, so it always ends.
url_result url_transfer_run(const url_request &request);
