// libpcre, opened the first time one of its calls is made: the regular
// expression object and the text tools call it by name, and the definitions
// in pcre_library.cpp forward each call (and the library's free hook) to it
// once it is open. A start that matches no pattern loads nothing of it.
// Without the library no pattern compiles: the compile's message says why.
#pragma once

// True once the library is open (opening it if it is not).
bool pcre_library_open();
