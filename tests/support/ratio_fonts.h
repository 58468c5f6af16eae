// A font table whose fonts have a line 1.25 times their character height;
// each font made is listed ("family size") and counted until destroyed.
#pragma once

#include "core/object/interfaces/jfont_interface.h"

#include <string>
#include <vector>

namespace zov_test {

class ratio_fonts final : public interface_jfont {
public:
    _jfont *jfont_create(const char *family, long, long, double size) override
    {
        made.push_back(std::string(family) + " " + std::to_string(static_cast<int>(size)));
        ++live;
        return reinterpret_cast<_jfont *>(this);
    }
    void jfont_destroy(_jfont *) override { --live; }
    double jfont_get_heighttocharheightratio(_jfont *) override { return 1.25; }
    std::vector<std::string> made;
    int live = 0;
};

}
