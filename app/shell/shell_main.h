// The application's form of the zov program, on a display: the toolkit runs
// the application; rows still go to standard output.
#pragma once

int zov_shell_main(int argc, char **argv);
