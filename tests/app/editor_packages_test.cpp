// The editing program's packages: those in the user's packages folder are
// found at start-up and their patchers indexed under their names; one whose
// information file does not parse is named in an error and read without it,
// and the others load as ever.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zov_test::editor_home;

TEST(editor_packages, a_package_whose_information_does_not_parse_is_named_and_the_others_load)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    editor_home home;
    const std::string hello = zov_test::read_file(zov_test::editor_source_file("examples/hello.zovpat"));
    const std::string packages = home / "Documents/Zov 9/packages/";
    zov_test::write_file(packages + "Good/package-info.json", R"({"name": "Good", "version": "1.0.0"})");
    zov_test::write_file(packages + "Good/patchers/goodone.zovpat", hello);
    zov_test::write_file(packages + "Broken/package-info.json", "name = Broken ]]");
    zov_test::write_file(packages + "Broken/patchers/brokenone.zovpat", hello);

    const zov_test::editor_run run = home.run_until_indexed();
    ASSERT_EQ(run.status, 0) << run.log;
    const std::string told = "Broken/package-info.json does not parse; package Broken read without it";
    const size_t at = run.log.find(told);
    EXPECT_NE(at, std::string::npos) << run.log;
    EXPECT_EQ(run.log.find(told, at + 1), std::string::npos) << "told once";
    EXPECT_EQ(run.log.find("Good/package-info.json does not parse"), std::string::npos);
    const std::string index = home.index_file();
    EXPECT_EQ(editor_home::query(index, "SELECT _package FROM _things WHERE _name = 'goodone'"), "Good");
    EXPECT_EQ(editor_home::query(index, "SELECT _package FROM _things WHERE _name = 'brokenone'"), "Broken");
    // The package's file is left as the user wrote it.
    EXPECT_EQ(zov_test::read_file(packages + "Broken/package-info.json"), "name = Broken ]]");
}

}
