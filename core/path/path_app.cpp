#include "zov/logging.h"
#include "zov/path.h"

#include "platform/files/files.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {
constexpr size_t kNameMax = 512; // names hold up to 511 bytes
char s_appname[kNameMax];
char s_appfilename[kNameMax];
std::string s_appfile; // the executable: there is no application bundle here

void copy_name(char *dst, const std::string &src)
{
    std::strncpy(dst, src.c_str(), kNameMax - 1);
    dst[kNameMax - 1] = 0;
}
}

extern "C" {

// There is no application bundle here: the running executable gives both names.
void path_initappname(void)
{
    std::string exe = platform_files_executable();
    std::string base = exe.substr(exe.find_last_of('/') + 1);
    if (base.empty())
        base = program_invocation_short_name ? program_invocation_short_name : "";
    copy_name(s_appname, base);
    copy_name(s_appfilename, base);
    if (!s_appname[0]) {
        zovlogger_log(nullptr, 3, "path_initappname: falling back to \"Zov\"!");
        copy_name(s_appname, "Zov");
        copy_name(s_appfilename, "Zov");
    }
}

void path_getappfileref(void)
{
    s_appfile = platform_files_executable();
}

const char *path_getappname(void) { return s_appname; }
const char *path_getappfilename(void) { return s_appfilename; }

}
