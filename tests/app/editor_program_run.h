// The editing program run on a HOME of its own under the display: started,
// waited for until its log shows a row (the index's crawl done, by default),
// ended with SIGTERM as a user's quit; its files read back.
#pragma once

#include "support/log_files.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace zov_test {

// A file of the source tree.
inline std::string editor_source_file(const std::string &relative)
{
    const char *src = std::getenv("ZOV_TEST_SOURCE_DIR");
    return std::string(src ? src : ".") + "/" + relative;
}

struct editor_run {
    int status = -1;
    std::string log;
};

class editor_home : public temp_home {
public:
    static constexpr const char *k_indexed = "Zov: zovdb update complete";

    // Each run logs into a folder of its own, so one run's rows are read.
    editor_run run_until(const std::string &row, const std::vector<std::string> &files = {});
    editor_run run_until_indexed(const std::vector<std::string> &files = {}) { return run_until(k_indexed, files); }

    std::string database_folder() const { return *this / ".local/share/Orvane/Zov 9/Database"; }
    std::string preferences_file() const { return settings() + "/zovpreferences.zovpref"; }
    // The program's index, named after its place (not the user database,
    // the lock files or a copy set aside).
    std::string index_file() const
    {
        std::error_code ec;
        for (const auto &e : std::filesystem::directory_iterator(database_folder(), ec)) {
            const std::string name = e.path().filename();
            if (name.size() > 10 && name.ends_with(".x64.zovdb"))
                return e.path();
        }
        return {};
    }
    // The first field of the first row, or empty.
    static std::string query(const std::string &file, const std::string &sql)
    {
        sqlite3 *db = nullptr;
        std::string out;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                if (const unsigned char *t = sqlite3_column_text(st, 0))
                    out = reinterpret_cast<const char *>(t);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }
};

// A run the test drives itself: started on the home with the files, its log
// read while it runs; ended with SIGTERM by quit(), or killed when the test
// leaves it early.
class editor_session {
public:
    // The program is the editing one unless another is given (the development program's).
    explicit editor_session(editor_home &home, const std::vector<std::string> &files = {},
                            const std::string &program = zov_editor_program())
        : folder_("ZOV_LOG_FOLDER", (logs_.path() + "/").c_str()), program_(program),
          pid_(start_other_program_on_display(program, files, home.path(), home / "stdout.txt"))
    {
    }
    ~editor_session()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            finish_program(pid_, std::chrono::seconds(60));
        }
    }
    editor_session(const editor_session &) = delete;
    editor_session &operator=(const editor_session &) = delete;

    bool started() const { return pid_ > 0; }
    std::string log() const { return read_file(logs_ / "zov.log"); }
    bool wait_for(const std::string &row, int timeout_ms = 120000) const
    {
        return wait_until([&] { return log().find(row) != std::string::npos; }, timeout_ms, 20);
    }
    // The exit status of a user's quit, or -2 when the program could not take it.
    int quit()
    {
        using namespace std::chrono_literals;
        if (pid_ <= 0 || !wait_for_blocked_signals(pid_, {SIGTERM}, 60s, program_))
            return -2;
        kill(pid_, SIGTERM);
        const int status = finish_program(pid_, 120s);
        pid_ = -1;
        return status;
    }

private:
    temp_folder logs_;
    scoped_env folder_;
    std::string program_;
    pid_t pid_;
};

inline editor_run editor_home::run_until(const std::string &row, const std::vector<std::string> &files)
{
    editor_session run(*this, files);
    editor_run r;
    if (!run.started())
        return r;
    const bool seen = run.wait_for(row);
    r.status = run.quit();
    r.log = run.log();
    if (!seen && r.status == 0)
        r.status = -2;
    return r;
}

}
