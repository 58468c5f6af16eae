// What every registered class answers about itself, as text in a stable
// order: for comparing two builds, or a reading before and after the lazy
// parts of the classes are made.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zov_test {

// Every class of the "box" and "nobox" name spaces, sorted by name: its
// attributes in table order with their types, flags and attributes of
// attributes, its prototype, its methods (with each method's types and its
// object's attributes when ZOV_CLASS_DUMP_METHODS is set) and the keys of
// its extras.
std::string class_answers_every_class();

// Reads every class's answers twice, the second time after the first made
// every lazy part, and whether the two agree; with ZOV_CLASS_DUMP set the
// first reading is written to that file.
testing::AssertionResult class_answers_agree_read_twice();

// The names a name space lists, in its table's order.
std::vector<std::string> class_answers_names_in(const char *name_space);

}
