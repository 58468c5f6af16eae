// Log files for tests: a fresh log folder, the process's log set up in it,
// and the lines read back.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zov_test {

// Sets an environment variable, or unsets it for a null value, and puts
// the old state back at the end.
class scoped_env {
public:
    scoped_env(const char *name, const char *value);
    ~scoped_env();
    scoped_env(const scoped_env &) = delete;
    scoped_env &operator=(const scoped_env &) = delete;

private:
    std::string name_;
    bool had_;
    std::string old_;
};

// A new folder under /tmp, removed with its contents at the end.
class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder &) = delete;
    temp_folder &operator=(const temp_folder &) = delete;

    const std::string &path() const { return path_; }
    std::string operator/(const std::string &child) const { return path_ + "/" + child; }

private:
    std::string path_;
};

// One line of a log written with the start-up pattern; a message holding
// line feeds spans several file lines and is joined again here.
struct log_line {
    std::string level;
    std::string text;

    bool operator==(const log_line &) const = default;
};

void PrintTo(const log_line &line, std::ostream *os);

std::string read_file(const std::string &path);
bool file_exists(const std::string &path);
std::vector<std::string> folder_entries(const std::string &path); // sorted names
std::vector<log_line> read_log(const std::string &path);

// The running test program's file name, which names its log file.
std::string executable_name();

// The process's log, set up by the command-line parameters in a folder of
// its own (through ZOV_LOG_FOLDER), shut down by finish() or at the end.
class log_session {
public:
    explicit log_session(const std::vector<std::string> &params = {});
    ~log_session();
    log_session(const log_session &) = delete;
    log_session &operator=(const log_session &) = delete;

    // Shuts logging down (which drains the writer thread) and reads the log.
    std::vector<log_line> finish();
    std::string file() const { return folder_ / (executable_name() + ".log"); }
    const temp_folder &folder() const { return folder_; }

private:
    temp_folder folder_;
    scoped_env env_;
    bool open_;
};

}
