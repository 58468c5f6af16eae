// The universal box in a patcher the program runs: a loadbang sends the
// message, prints and triggers (one pair in a subpatcher) show who got it.
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A box dictionary; extra adds keys of its own (",\"patcher\":...").
std::string box(const char *id, const char *cls, const std::string &text, const std::string &extra = {})
{
    return std::string(R"({"box":{"id":")") + id + R"(","zovclass":")" + cls + R"(","text":")" + text +
           R"(","patching_rect":[10.0,10.0,80.0,22.0])" + extra + "}}";
}

std::string line(const char *from, const char *to)
{
    return std::string(R"({"patchline":{"source":[")") + from + R"(",0],"destination":[")" + to + R"(",0]}})";
}

std::string patcher(const std::string &boxes, const std::string &lines)
{
    return R"({"fileversion":1,"rect":[0.0,0.0,400.0,300.0],"boxes":[)" + boxes + R"(],"lines":[)" + lines + "]}";
}

// loadbang -> message -> universal ARGS; "print top"; a trigger -> "print trig";
// "p inner" holding a trigger -> "print deeptrig". The message ends the run.
std::string universal_patcher(const std::string &args, const std::string &message)
{
    const std::string inner =
        patcher(box("obj-1", "newobj", "t b") + "," + box("obj-2", "newobj", "print deeptrig"), line("obj-1", "obj-2"));
    const std::string boxes = box("obj-1", "newobj", "loadbang") + "," +
                              box("obj-2", "message", message + "; zov quit") + "," +
                              box("obj-3", "newobj", "universal" + (args.empty() ? "" : " " + args)) + "," +
                              box("obj-4", "newobj", "print top") + "," + box("obj-5", "newobj", "t b") + "," +
                              box("obj-6", "newobj", "print trig") + "," +
                              box("obj-7", "newobj", "p inner", R"(,"patcher":)" + inner);
    const std::string lines = line("obj-1", "obj-2") + "," + line("obj-2", "obj-3") + "," + line("obj-5", "obj-6");
    return R"({"patcher":)" + patcher(boxes, lines) + "}";
}

// The console's rows in byte order: the walk's order is the patcher's.
std::string sorted_rows(const std::string &text)
{
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);)
        rows.push_back(row + "\n");
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (const std::string &row : rows)
        out += row;
    return out;
}

TEST(UniversalProgram, the_message_reaches_every_object_of_the_class)
{
    struct row {
        const char *args;
        const char *message;
        const char *printed;
    };
    const row rows[] = {
        {"", "trigger 1", "trig: bang\n"},
        {"1", "trigger 1", "deeptrig: bang\ntrig: bang\n"},
        {"@descend 1", "trigger 1", "deeptrig: bang\ntrig: bang\n"},
        {"0 @descend 1", "trigger 1", "deeptrig: bang\ntrig: bang\n"},
        {"", "send trigger 1", "trig: bang\n"},
        // A leading number is "int" or "float" alone, "list" with more; a
        // leading symbol the selector.
        {"", "print 2.5", "top: 2.5\ntrig: 2.5\n"},
        {"", "print 1 2", "top: 1 2\ntrig: 1 2\n"},
        {"", "print hello world", "top: hello world\ntrig: hello world\n"},
        {"1", "print 7", "deeptrig: 7\ntop: 7\ntrig: 7\n"},
        // Everybody gets it, the subpatcher's box too, which cannot take
        // it. The loadbang's bang comes back into the box through the
        // message box while it is busy: nobody gets it again.
        {"", "anything bang", "p: doesn't understand \"bang\"\ntop: bang\ntrig: bang\ntrig: bang\n"},
        // Nothing to say, or nothing but a number.
        {"", "trigger", ""},
        {"", "send trigger", ""},
        {"", "send 5 1", ""},
        {"", "bang", ""},
        {"", "7", ""},
        {"", "1 2", ""},
        {"", "printer 1", ""},
    };
    zov_test::temp_home home;
    for (const row &r : rows) {
        SCOPED_TRACE(std::string("universal ") + r.args + " <- " + r.message);
        zov_test::temp_folder files;
        std::ofstream(files / "u.zovpat") << universal_patcher(r.args, r.message);
        const std::string out = files / "out.txt";
        pid_t pid = zov_test::start_program({"--quit-after", "20000", "u.zovpat"}, files.path(), out);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
        EXPECT_EQ(sorted_rows(zov_test::without_refpage_notes(zov_test::read_file(out))), r.printed);
    }
}

}
