// libyaml, opened the first time one of its calls is made: the YAML object
// calls it by name, and the definitions in yaml_library.cpp forward each
// call to the library once it is open. A start that reads and writes no
// YAML loads nothing of it. Without the library its calls fail: no parser
// or emitter is made, no document loaded and no event made.
#pragma once

// True once the library is open (opening it if it is not).
bool yaml_library_open();
