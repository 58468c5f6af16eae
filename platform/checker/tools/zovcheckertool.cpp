// zovcheckertool HOST CHECKER: copies the engine frameworks from the
// application into the host program's bundle. Exit 0 when nothing was to be
// copied or every copy was made, 255 otherwise.
#include "platform/checker/checker.h"
#include "platform/checker/checker_run.h"

int main(int argc, char **argv)
{
    checker_write_pid();
    if (argc < 3)
        return 255;
    const int found = PreTest(argv[1], argv[2]);
    if (found <= 0)
        return found & 0xff;
    return PerformFrameworkCopy(argv[1]) & 0xff;
}
