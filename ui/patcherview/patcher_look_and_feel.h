// The look-and-feel that every patcher viewport shares: the application's,
// as yet unchanged.
#pragma once

#include "app/ui/zov_look_and_feel.h"

class PatcherLookAndFeel : public ZovLookAndFeel {
};
