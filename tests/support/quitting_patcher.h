// A small patcher file for program runs: a loadbang into a message box of
// the given text ("; zov quit" ends the run), a freebang into a print; with
// print_message the message box prints too, which tells it was loaded.
#pragma once

#include <string>

namespace zov_test {

inline std::string quitting_patcher(const std::string &message, const std::string &printname,
                                    bool print_message = false)
{
    auto box = [](const char *id, const char *cls, const std::string &text) {
        return std::string(R"({"box":{"id":")") + id + R"(","zovclass":")" + cls + R"(","text":")" + text +
               R"(","patching_rect":[10.0,10.0,80.0,22.0]}})";
    };
    auto line = [](const char *from, const char *to) {
        return std::string(R"({"patchline":{"source":[")") + from + R"(",0],"destination":[")" + to + R"(",0]}})";
    };
    return R"({"patcher":{"fileversion":1,"rect":[0.0,0.0,400.0,300.0],"boxes":[)" +
           box("obj-1", "newobj", "loadbang") + "," + box("obj-2", "message", message) + "," +
           box("obj-3", "newobj", "freebang") + "," + box("obj-4", "newobj", "print " + printname) +
           R"(],"lines":[)" + line("obj-1", "obj-2") + "," + line("obj-3", "obj-4") +
           (print_message ? "," + line("obj-2", "obj-4") : std::string()) + "]}}";
}

}
