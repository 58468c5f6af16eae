// The application's form of the zov program, on a display: the toolkit runs
// the application; rows still go to standard output.
#pragma once

// The program's target flags (a helper server started with "--sms" takes
// its own) are what the application's early start-up passes.
int zov_shell_main(int argc, char **argv, int targetflags);
