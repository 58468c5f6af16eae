// Projects for tests: the kernel and the project class, a temporary home
// whose folders the test builds, and projects made and freed per test.
#pragma once

#include "projects/project/project.h"

#include "core/path/files/fileformat.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zov_test {

class project_test : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        project_init();
        // Project files are known by their suffix, as the start-up file
        // of the application declares it.
        declare_format(".zovproj", "zPrj", "Zov project", "project");
    }
    // A file format row as the start-up file declares one.
    static void declare_format(const char *suffix, const char *type, const char *description, const char *kind)
    {
        t_atom row[5];
        atom_setsym(row, gensym(suffix));
        atom_setsym(row + 1, gensym(type));
        atom_setlong(row + 2, 0);
        atom_setsym(row + 3, gensym(description));
        atom_setsym(row + 4, gensym(kind));
        fileformat_message(5, row);
    }
    // The user's application folder, where the default folders go.
    void SetUp() override
    {
        project_defaults_forget();
        std::filesystem::create_directories(home / (std::string("Documents/") + path_userzovfoldername()));
    }
    void TearDown() override
    {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            object_free(*it);
    }

    // A folder below the temporary home, made with its parents.
    short folder(const std::string &rel)
    {
        std::filesystem::create_directories(home / rel);
        return folder_id(home / rel);
    }
    void file(const std::string &rel, const std::string &bytes = "x") { write_file(home / rel, bytes); }
    // A project freed at the end of the test.
    t_project *keep(t_project *x)
    {
        if (x)
            made_.push_back(reinterpret_cast<t_object *>(x));
        return x;
    }
    t_project *make(const char *name, short path, long flags = PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NODATABASE)
    {
        return keep(project_new(gensym(name), path, flags));
    }
    void forget(t_project *x)
    {
        made_.erase(std::remove(made_.begin(), made_.end(), reinterpret_cast<t_object *>(x)), made_.end());
    }
    bool posted(const std::string &text) const
    {
        const auto t = console.texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }

    temp_home home;
    console_capture console;

private:
    std::vector<t_object *> made_;
};

}
