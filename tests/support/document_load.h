// Loading a patcher document written to a temporary folder as the program
// opens a file: the built-in objects registered, the document loaded by
// fileload, its due work served, then freed. For documents that once broke
// the loader.
#pragma once

#include <string>
#include <vector>

namespace zov_test {

struct document_load {
    bool loaded = false;               // fileload gave an object
    std::vector<std::string> console;  // every console text, in order
};

// Writes the bytes to a file of the name (its suffix tells the format) and
// loads, serves and frees it.
document_load load_document(const std::string &name, const std::string &bytes);

// Whether a console text contains the part.
bool posted(const document_load &load, const std::string &part);

}
