// A file database that keeps the user's single files in a set; registered
// for the life of the object, every other answer the built-in one.
#pragma once

#include "support/forwarding_db.h"

#include <set>
#include <string>

namespace zov_test {

class singleton_db final : public forwarding_db {
public:
    singleton_db() { singles().clear(); }

    // The absolute paths of the single files recorded.
    static std::set<std::string> &singles()
    {
        static std::set<std::string> paths;
        return paths;
    }

    long zovdb_removefile(const char *) override { return 0; }
    void zovdb_user_singleton_add(const char *p) override { singles().insert(p); }
    void zovdb_user_singleton_remove(const char *p) override { singles().erase(p); }
    bool zovdb_user_singleton_exists(const char *p) override { return singles().count(p) != 0; }
};

}
