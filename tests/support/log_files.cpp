/*
 * Sets up a private log for a test and turns the written file back into level and text pairs. A
 * log_session makes its folder, points the environment at it and only then starts logging;
 * finish() stops logging before read_log parses the file. The destructors undo the environment
 * change and delete the folder.
 */
#include "support/log_files.h"

#include "core/object/interfaces/logging_support.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace zov_test {

scoped_env::scoped_env(const char *name, const char *value) : name_(name)
{
    const char *old = std::getenv(name);
    had_ = old != nullptr;
    // Copied before the change below, since setenv may invalidate the pointer getenv returned.
    if (old)
        old_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

scoped_env::~scoped_env()
{
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

temp_folder::temp_folder()
{
    char tmpl[] = "/tmp/zov-test-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

temp_folder::~temp_folder()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void PrintTo(const log_line &line, std::ostream *os)
{
    *os << "{" << line.level << ", \"" << line.text << "\"}";
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string &path)
{
    return std::filesystem::exists(path);
}

std::vector<std::string> folder_entries(const std::string &path)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto &e : std::filesystem::directory_iterator(path, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<log_line> read_log(const std::string &path)
{
    // Captures the level and the message: a line ending in "info] [7] hi" gives level "info" and
    // text "hi".
    static const std::regex line_re(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6} (\w+)\] \[\d+\] (.*)$)");
    std::istringstream in(read_file(path));
    std::vector<log_line> out;
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        // A line without the prefix continues the message before it; one ahead of the first entry
        // is dropped.
        if (std::regex_match(line, m, line_re))
            out.push_back({m[1], m[2]});
        else if (!out.empty())
            out.back().text += "\n" + line;
    }
    return out;
}

std::string executable_name()
{
    char buf[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string p(buf, static_cast<size_t>(n));
    return p.substr(p.find_last_of('/') + 1);
}

// The folder is declared before env_ and so exists when its path is read here.
log_session::log_session(const std::vector<std::string> &params)
    : env_("ZOV_LOG_FOLDER", folder_.path().c_str()), open_(true)
{
    logging_init_with_parameters(params);
}

log_session::~log_session()
{
    if (open_)
        logging_shutdown();
}

std::vector<log_line> log_session::finish()
{
    // Clearing open_ keeps a second finish() or the destructor from shutting logging down again.
    if (open_) {
        logging_shutdown();
        open_ = false;
    }
    return read_log(file());
}

}
