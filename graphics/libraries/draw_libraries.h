// fontconfig, FreeType and libpng, each opened the first time one of its
// calls is made: the toolkit's font and PNG code and the font resolution
// call them by name, and the definitions beside these functions forward each
// call to its library once it is open. A start that draws no text and reads
// no image loads none of them (nor Brotli, which FreeType stands on).
// Without a library its calls fail: no font is matched, no face made, no
// PNG image read or written.
#pragma once

// True once the library is open (opening it if it is not).
bool draw_libraries_fontconfig();
bool draw_libraries_freetype();
bool draw_libraries_png();
