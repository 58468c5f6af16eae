// A core-to-application table that hands each console row on, then to the
// error and post listeners as the console's posting path does: error rows
// to error_dispatch, ordinary rows to post_dispatch, named as the console
// names them.
#pragma once

#include "objects/control/system/error_listener.h"
#include "support/forwarding_core_interface.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"

#include <string>

namespace zov_test {

class listening_console : public forwarding_core_interface {
public:
    void object_poststring(t_object *x, long kind, long flags, const char *text) override
    {
        forwarding_core_interface::object_poststring(x, kind, flags, text);
        const std::string name = row_name(x);
        if (kind == 1)
            error_dispatch(x, name.c_str(), text);
        else if (kind == 0)
            post_dispatch(x, name.c_str(), text);
    }

    static std::string row_name(t_object *x)
    {
        if (!x)
            return "";
        t_symbol *s = nullptr;
        object_method(x, _sym_postname, &s);
        if (!s || !s->s_name[0])
            s = object_boxclassname(x, 0);
        return s ? s->s_name : "";
    }
};

}
