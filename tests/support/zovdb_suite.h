// A test suite over one started file database: a temporary HOME, the
// editor flags, the database started once for the suite and freed after
// it; the index's rows read back through SQLite.
#pragma once

#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "support/zovdb_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zov_test {

class zovdb_suite : public ::testing::Test {
protected:
    // before runs between the kernel's start and the database's.
    static bool start_suite(const std::function<void()> &before = {})
    {
        home = new temp_home;
        kernel_init_editor();
        if (before)
            before();
        return zovdb_start();
    }
    static void stop_suite()
    {
        zovdb_free();
        delete home;
        home = nullptr;
    }
    // The index file's native path (the database keeps the volume form).
    static std::string index_file()
    {
        const std::string file = zovdb_getfilepath();
        const size_t volume = file.find(":/");
        return volume == std::string::npos ? file : file.substr(volume + 1);
    }
    static std::vector<std::string> rows(const std::string &sql) { return sqlite_rows(index_file(), sql); }

    static inline temp_home *home = nullptr;
};

}
