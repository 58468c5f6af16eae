// A temporary HOME for path tests: HOME, the XDG data and documents
// variables point into a fresh folder for the life of the object.
#pragma once

#include "support/log_files.h"

#include <filesystem>
#include <memory>
#include <string>

namespace zov_test {

class temp_home {
public:
    temp_home()
        : home_(std::make_unique<scoped_env>("HOME", root_.path().c_str())),
          data_(std::make_unique<scoped_env>("XDG_DATA_HOME", (root_ / ".local/share").c_str())),
          docs_(std::make_unique<scoped_env>("XDG_DOCUMENTS_DIR", (root_ / "Documents").c_str())),
          shared_(std::make_unique<scoped_env>("XDG_DATA_DIRS", (root_ / "missing:" + root_ / "shared").c_str()))
    {
        std::filesystem::create_directories(root_ / "shared");
    }

    const std::string &path() const { return root_.path(); }
    std::string operator/(const std::string &child) const { return root_ / child; }
    // The preferences folder below the temporary HOME.
    std::string settings() const { return root_ / ".local/share/Orvane/Zov 9/Settings"; }

private:
    temp_folder root_;
    std::unique_ptr<scoped_env> home_, data_, docs_, shared_;
};

}
