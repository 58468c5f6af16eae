// What every registered class answers about itself, as text in a stable
// order: for comparing two builds, or a reading before and after the lazy
// parts of the classes are made.
#pragma once

#include "zov/types.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zov_test {

// Every class of the "box" and "nobox" name spaces, sorted by name: its
// attributes in table order with their types, flags and attributes of
// attributes, its prototype, its methods (with each method's types and its
// object's attributes when ZOV_CLASS_DUMP_METHODS is set) and the keys of
// its extras.
std::string class_answers_every_class();

// The answers of the classes set up so far (no stub), to be read again
// after the waiting set-ups ran: a set-up that changes another class (a
// preference on the application's class, a method added elsewhere) shows.
struct class_answers_reading {
    std::vector<std::pair<t_symbol *, t_symbol *>> names; // name space, name
    std::string text;
};
class_answers_reading class_answers_set_up_now();
std::string class_answers_again(const class_answers_reading &reading);

// Reads every class's answers twice, the second time after the first made
// every lazy part, and whether the two agree; with ZOV_CLASS_DUMP set the
// first reading is written to that file.
testing::AssertionResult class_answers_agree_read_twice();

// The names a name space lists, in its table's order.
std::vector<std::string> class_answers_names_in(const char *name_space);

}
