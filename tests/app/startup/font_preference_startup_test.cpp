// A headless run reads no font: preferences that name fonts keep the name,
// and no font file is opened or font folder listed, on the first run of a
// fresh home and on the runs after it, which restore what the first saved.
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The program's preferences file below the home.
std::string preferences_file(const zov_test::temp_home &home)
{
    return home / ".local/share/Orvane/zov/Settings/zovpreferences.zovpref";
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The font files and folders a headless run of an empty patcher touched,
// one a line; the run's exit status through status.
std::string fonts_touched(const zov_test::temp_folder &work, int *status)
{
    const std::string log = work / "fonts.log";
    std::filesystem::remove(log);
    {
        std::ofstream patcher(work / "empty.zovpat");
        patcher << "{\"patcher\":{\"boxes\":[],\"lines\":[]}}\n";
    }
    zov_test::scoped_env watch("LD_PRELOAD", ZOV_FONT_OPEN_WATCH);
    zov_test::scoped_env into("ZOV_FONT_OPEN_LOG", log.c_str());
    // The watch comes before the sanitizer's runtime in the sanitized build.
    zov_test::scoped_env order("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
    const pid_t pid = zov_test::start_program({"--quit-after", "0", work / "empty.zovpat"}, work.path());
    *status = pid > 0 ? zov_test::finish_program(pid, 60s) : -1;
    return read_file(log);
}

TEST(font_preference_startup, a_headless_run_opens_no_font_file_first_or_later)
{
    zov_test::temp_home home;
    zov_test::temp_folder work;
    int status = -1;
    EXPECT_EQ(fonts_touched(work, &status), "") << "a fresh home";
    EXPECT_EQ(status, 0);
    const std::string saved = preferences_file(home);
    ASSERT_NE(read_file(saved).find("\"jed_fontname\""), std::string::npos) << "the first run saved the preferences";
    EXPECT_EQ(fonts_touched(work, &status), "") << "the preferences the first run wrote";
    EXPECT_EQ(status, 0);
}

TEST(font_preference_startup, restored_font_names_are_kept_as_given_without_a_font_lookup)
{
    zov_test::temp_home home;
    zov_test::temp_folder work;
    const std::string saved = preferences_file(home);
    std::filesystem::create_directories(std::filesystem::path(saved).parent_path());
    {
        // A proportional face for the text editor: only its use makes it
        // fixed-width, so the name stays as it was written.
        std::ofstream prefs(saved);
        prefs << "{\"preferences\":{\"jed_fontname\":\"Liberation Sans\",\"jed_fontsize\":13.0,"
                 "\"zovwindow_fontname\":\"Liberation Serif\"}}\n";
    }
    int status = -1;
    EXPECT_EQ(fonts_touched(work, &status), "");
    EXPECT_EQ(status, 0);
    const std::string after = read_file(saved);
    EXPECT_NE(after.find("\"jed_fontname\" : \"Liberation Sans\""), std::string::npos) << after;
    EXPECT_NE(after.find("\"zovwindow_fontname\" : \"Liberation Serif\""), std::string::npos) << after;
}

}
