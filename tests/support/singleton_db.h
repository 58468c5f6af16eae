// A file database that keeps the user's single files in a set; registered
// for the life of the object, every other answer 0.
#pragma once

#include "core/path/files/zovdb_interface.h"
#include "zov/path.h"

#include <cstdio>
#include <set>
#include <string>

namespace zov_test {

class singleton_db {
public:
    singleton_db()
    {
        singles().clear();
        table_ = {answer_text,   removefile, answer_folder, answer_folder,   answer_long,
                  conform_copy,  answer_long, singleton_add, singleton_remove, singleton_exists,
                  answer_object, no_object,   answer_none,   answer_none};
        zovdb_set_interface(&table_);
    }
    ~singleton_db() { zovdb_set_interface(nullptr); }
    singleton_db(const singleton_db &) = delete;
    singleton_db &operator=(const singleton_db &) = delete;

    // The absolute paths of the single files recorded.
    static std::set<std::string> &singles()
    {
        static std::set<std::string> paths;
        return paths;
    }

private:
    static long singleton_add(const char *p) { return singles().insert(p).second ? 0 : 1; }
    static long singleton_remove(const char *p) { return singles().erase(p) ? 0 : 1; }
    static long singleton_exists(const char *p) { return static_cast<long>(singles().count(p)); }
    static long removefile(const char *) { return 0; }
    static long answer_folder(short) { return 0; }
    static long answer_text(const char *, long) { return 0; }
    static long answer_long(long) { return 0; }
    static long answer_none() { return 0; }
    static void conform_copy(const char *src, char *dst) { std::snprintf(dst, MAX_PATH_CHARS, "%s", src); }
    static long answer_object(t_object *) { return 0; }
    static t_object *no_object() { return nullptr; }

    zovdb_interface table_{};
};

}
