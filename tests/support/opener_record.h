// A desktop opener for tests: ZOV_DESKTOP_OPENER names a script that writes
// its arguments ("first|count") to a record file, for as long as this lives.
#pragma once

#include "support/file_tree.h"
#include "support/log_files.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace zov_test {

class opener_record {
public:
    opener_record()
    {
        write_file(root_ / "opener.sh", "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$#\" > '" + record() + "'\n");
        chmod((root_ / "opener.sh").c_str(), 0755);
        env_ = std::make_unique<scoped_env>("ZOV_DESKTOP_OPENER", (root_ / "opener.sh").c_str());
    }
    std::string record() const { return root_ / "record.txt"; }
    // The opener runs on its own: its record, once complete, else "" after
    // a generous deadline. Taking it clears it for the next one.
    std::string take() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(record());
            std::stringstream s;
            s << in.rdbuf();
            std::string text = s.str();
            if (!text.empty() && text.back() == '\n') {
                std::remove(record().c_str());
                return text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "";
    }
    const temp_folder &root() const { return root_; }

private:
    temp_folder root_;
    std::unique_ptr<scoped_env> env_;
};

}
