// How a page reads a file or folder that was dragged onto the view or chosen
// in an open dialog: { "kind" : "file", "path" : "..." }, the path in the
// form the file database stores paths in.
#pragma once

#include <string>

std::string zov_cef_file_item_text(bool folder, const char *fullName);
