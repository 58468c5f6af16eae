// The activity calendar for tests: a temporary home whose preferences folder
// holds the calendar file, "now" fixed at noon of a chosen day, and the
// calendar read afresh for every test.
#pragma once

#include "projects/calendar/calendar.h"

#include "app/services/recent_items.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "zov/symbol.h"
#include "zov/systime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zov_test {

// The seconds of noon, local time, of a date.
inline uint64_t noon(uint32_t year, uint32_t month, uint32_t day)
{
    t_datetime d{};
    d.year = year;
    d.month = month;
    d.day = day;
    d.hour = 12;
    return systime_datetoseconds(&d);
}

// The program finds its interface icons (the window's view icons among
// them) in the "interfaces" folder beside it, where the build copies them.
// A test program gets the same folder; the search list takes it in when
// the kernel starts, so this comes first.
inline void copy_interface_icons()
{
    namespace fs = std::filesystem;
    const char *source = std::getenv("ZOV_TEST_SOURCE_DIR");
    if (!source)
        return;
    const fs::path to = fs::read_symlink("/proc/self/exe").parent_path() / "interfaces";
    fs::create_directories(to);
    for (const auto &entry : fs::directory_iterator(fs::path(source) / "app/data/icons"))
        if (entry.path().extension() == ".svg")
            fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
}

class calendar_test : public testing::Test {
protected:
    // The recent items are not set up: as in a program whose recent menus
    // were never built, events are recorded all the same.
    static void SetUpTestSuite()
    {
        copy_interface_icons();
        kernel_init();
    }
    void SetUp() override
    {
        calendar_close();
        calendar_setnow(noon(2021, 3, 9));
    }
    void TearDown() override
    {
        calendar_close();
        calendar_setnow(0);
    }

    // A file below the home and its full path name.
    std::string make_file(const std::string &rel, const std::string &bytes = "x")
    {
        write_file(home / rel, bytes);
        short folder = 0;
        char file[MAX_PATH_CHARS] = "";
        path_frompathname((home / rel).c_str(), &folder, file);
        char name[MAX_PATH_CHARS] = "";
        path_topathname(folder, file, name);
        return name;
    }
    static std::string calendar_file() { return preferences_folder() + "/zovcalendar.json"; }

    temp_home home;
};

}
