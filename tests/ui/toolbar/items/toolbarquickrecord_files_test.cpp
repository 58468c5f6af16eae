// Quick record's files: the sample type by the preference (unknown ones
// record int16) and names from the start time that never overwrite a
// recording made within the same second.
#include "ui/toolbar/items/toolbarquickrecord_files.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class quickrecord_files_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

}

TEST_F(quickrecord_files_test, the_format_names_the_sample_type)
{
    const struct {
        t_atom_long format;
        const char *type;
    } cases[] = {{0, "int16"}, {1, "int24"}, {2, "int32"}, {3, "float32"}, {4, "int16"}, {-1, "int16"}, {99, "int16"}};
    for (const auto &c : cases)
        EXPECT_STREQ(quickrecord_sampletype(c.format)->s_name, c.type) << c.format;
}

TEST_F(quickrecord_files_test, names_count_on_while_taken)
{
    zov_test::temp_folder folder;
    const short id = zov_test::folder_id(folder.path());
    const t_datetime when{2024, 3, 5, 14, 7, 9, 500};
    EXPECT_EQ(quickrecord_filename(when, id, ""), "Rec-2024.03.05-14h07m09s.wav");
    // The last recording's name, not yet on disk (the recorder writes it).
    EXPECT_EQ(quickrecord_filename(when, id, "Rec-2024.03.05-14h07m09s.wav"), "Rec-2024.03.05-14h07m09s-2.wav");
    for (const char *taken : {"Rec-2024.03.05-14h07m09s.wav", "Rec-2024.03.05-14h07m09s-2.wav"})
        std::ofstream(std::filesystem::path(folder.path()) / taken) << "RIFF";
    EXPECT_EQ(quickrecord_filename(when, id, ""), "Rec-2024.03.05-14h07m09s-3.wav");
    EXPECT_EQ(quickrecord_filename(when, id, "Rec-2024.03.05-14h07m09s-3.wav"), "Rec-2024.03.05-14h07m09s-4.wav");
    // Another second is free again.
    const t_datetime next{2024, 3, 5, 14, 7, 10, 0};
    EXPECT_EQ(quickrecord_filename(next, id, ""), "Rec-2024.03.05-14h07m10s.wav");
}

TEST_F(quickrecord_files_test, the_recordings_folder_is_made_in_the_users_folder)
{
    zov_test::temp_home home;
    // The runtime finds the user's folder but makes none.
    std::filesystem::create_directories(home / ("Documents/" + std::string(path_userzovfoldername())));
    const short folder = quickrecord_folder();
    ASSERT_NE(folder, 0);
    char path[MAX_PATH_CHARS];
    ASSERT_EQ(path_toabsolutesystempath(folder, "", path), 0);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(std::filesystem::path(path).filename(), "Recordings");
    EXPECT_EQ(quickrecord_folder(), folder);
}
