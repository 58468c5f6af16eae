// The support information dictionary ("#zov:supportinfo"): the engine's
// settings are filled in before it is copied or handed out.
#pragma once

extern "C" {

void zov_makesupportinfo(void);

}
