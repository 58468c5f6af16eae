// Legacy pointer calls of the exported interface.
#include "zov/pointer_calls.h"

#include "zov/jinput.h"
#include "zov/post.h"

#include <cstdint>

// The pointer is moved by the window layer, when it is linked.
#pragma weak jmouse_setposition_global

extern "C" {

void wind_setcursor(short index)
{
    static const char *const kinds[] = {"arrowcursor",  "waitcursor",  "editcursor",     "handcursor",
                                        "crosscursor",  "pencilcursor", "blankcursor",   "fourgrowcursor",
                                        "twogrowcursor", "diaggrowcursor"};
    if (index >= 1 && index <= 10)
        bug("%s: not supported", kinds[index - 1]);
}

void movecursor(int32_t packed)
{
    const auto x = static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16);
    const auto y = static_cast<int16_t>(static_cast<uint32_t>(packed) & 0xffff);
    if (jmouse_setposition_global)
        jmouse_setposition_global(x, y);
}

}
