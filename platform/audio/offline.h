// Whether the offline test interface has set the engine up.
#pragma once

bool offline_is_open();
