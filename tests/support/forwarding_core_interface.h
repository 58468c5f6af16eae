// A core-to-application table that hands every entry to the table that was
// registered before it, so a test overrides only the entries it cares about
// (console rows still reach the capture of the built-in table). Registered
// for the life of the object.
#pragma once

#include "core/object/interfaces/zovcore_forwarding.h"

namespace zov_test {

class forwarding_core_interface : public zovcore_forwarding_interface {
public:
    forwarding_core_interface() : zovcore_forwarding_interface(zovcore_get_interface()) { zovcore_set_interface(this); }
    virtual ~forwarding_core_interface() { zovcore_set_interface(base()); }
};

// Counts the times the console is brought up.
class counting_console : public forwarding_core_interface {
public:
    void zovwindowcontroller_showstandalone() override { ++shown; }
    int shown = 0;
};

}
