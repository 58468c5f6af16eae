#include "min/class_wrap.h"

#include <cstring>

namespace orv::min {

std::string deduce_zovclassname(const char *path)
{
    std::string file = path ? path : "";
    if (auto slash = file.find_last_of('/'); slash != std::string::npos)
        file = file.substr(slash + 1);
    else if (auto back = file.find_last_of('\\'); back != std::string::npos)
        file = file.substr(back + 1);
    static const std::string ext = ".cpp";
    if (auto tilde = file.find("_tilde" + ext); tilde != std::string::npos)
        return file.substr(0, tilde) + "~";
    if (file.size() >= ext.size() && file.compare(file.size() - ext.size(), ext.size(), ext) == 0)
        return file.substr(0, file.size() - ext.size());
    return file;
}

} // namespace orv::min
