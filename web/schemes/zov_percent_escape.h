// Percent-escaping of URL query values.
#pragma once

#include <string>

// Every byte of the UTF-8 text outside the unreserved characters of URLs
// (letters, digits, '-', '.', '_', '~') as '%' and two upper-case hex digits.
std::string zov_url_percentescape(const std::string &text);
