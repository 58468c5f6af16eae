// The controller's clock, which tests set instead of waiting.
#pragma once

namespace zov_editing {

// Null returns to the steady clock.
void controller_set_clock(double (*now)());

}
