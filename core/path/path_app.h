// Where the application itself is: its name, file name and file reference.
#pragma once

#include "zov/path.h"

#include <string>

// The running executable's absolute path; empty when it cannot be read.
std::string path_executable_path();

// The user's home folder: $HOME, else the user database's, else "/tmp".
std::string path_home_folder();
