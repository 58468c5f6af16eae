// Where the engine library and its web-process extensions lie: in the
// program's Frameworks folder, found from the file that holds the calling
// code, so that the program's folder works wherever it is moved.
#pragma once

#include <string>

// The file (the program or a shared object) holding address, resolved;
// empty when unknown.
std::string web_file_holding(const void *address);
// The engine library for code held in the file holder: libzovwebkit.so in
// the first existing folder of the build's list, each relative to the
// holder's folder (the program's Frameworks first); empty at none.
std::string web_engine_library(const std::string &holder);
// The web-process extensions folder beside the engine library engine;
// empty when there is none.
std::string web_extensions_folder(const std::string &engine);
