// A translation table of a few words, in force while the object lives.
#pragma once

#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <initializer_list>
#include <utility>

namespace zov_test {

class translation_words {
public:
    translation_words(std::initializer_list<std::pair<const char *, const char *>> pairs) : table(hashtab_new(0))
    {
        hashtab_flags(table, 2); // values are symbols, never freed
        for (const auto &[from, to] : pairs)
            hashtab_storesym(table, gensym(from), gensym(to));
        translation_core_map(table);
    }
    ~translation_words()
    {
        translation_core_map(nullptr);
        object_free(table);
    }
    translation_words(const translation_words &) = delete;
    translation_words &operator=(const translation_words &) = delete;

private:
    hashtab *table;
};

}
