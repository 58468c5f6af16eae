#include "core/path/path_app.h"

#include "zov/logging.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {
constexpr size_t kNameMax = 512; // names hold up to 511 bytes
char s_appname[kNameMax];
char s_appfilename[kNameMax];
std::string s_appfileref;

std::string executable_path()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    buf[n] = 0;
    return buf;
}

void copy_name(char *dst, const std::string &src)
{
    std::strncpy(dst, src.c_str(), kNameMax - 1);
    dst[kNameMax - 1] = 0;
}
}

std::string path_executable_path()
{
    return executable_path();
}

std::string path_home_folder()
{
    if (const char *h = std::getenv("HOME"); h && *h)
        return h;
    struct passwd pw, *found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

extern "C" {

// There is no application bundle here: the running executable gives both names.
void path_initappname(void)
{
    std::string exe = executable_path();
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
    s_appfileref = executable_path();
}

const char *path_getappname(void) { return s_appname; }
const char *path_getappfilename(void) { return s_appfilename; }

}
