// A typing history for the object box's completion in tests: installed in
// the editing services while the object lives, answering from its entries.
#pragma once

#include "ui/editing/editing_services.h"
#include "zov/symbol.h"

#include <string>
#include <vector>

namespace zov_test {

class fake_history {
public:
    fake_history() : saved_(zov_editing::editing_services_get())
    {
        zov_editing::editing_services mine = saved_;
        mine.history_search = search;
        zov_editing::editing_services_set(&mine);
        entries().clear();
    }
    ~fake_history()
    {
        entries().clear();
        zov_editing::editing_services_set(&saved_);
    }
    fake_history(const fake_history &) = delete;
    fake_history &operator=(const fake_history &) = delete;

    // The entries of the category "newobj", most recent first.
    static std::vector<zov_editing::history_match> &entries()
    {
        static std::vector<zov_editing::history_match> e;
        return e;
    }

private:
    static void search(t_symbol *category, const char *text, std::vector<zov_editing::history_match> &out)
    {
        if (category != gensym("newobj"))
            return;
        for (const auto &entry : entries())
            if (std::string(entry.first->s_name).find(text) != std::string::npos)
                out.push_back(entry);
    }
    zov_editing::editing_services saved_;
};

}
