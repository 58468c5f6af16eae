// A console of its own with posters of two classes in patchers, over the
// drawing tests' kernel and toolkit (no display).
#pragma once

#include "tests/graphics/draw/draw_fixture.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/record/jpatcher.h"
#include "ui/console/postrow.h"
#include "ui/console/zovwindow.h"
#include "support/sched_driver.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/console.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zov_test {

// Posts as "metro" or "counter"; answers "info" with its badge.
struct console_poster {
    t_object ob;
    void *obex;
    t_atom_long badge;
};

inline void console_poster_info(console_poster *x, t_object **, t_atom_long *badge)
{
    *badge = x->badge;
}

inline t_class *console_poster_class(const char *name)
{
    t_class *c = class_findbyname(_sym_nobox, gensym(name));
    if (c)
        return c;
    c = class_new(name, nullptr, nullptr, sizeof(console_poster), nullptr, 0);
    class_obexoffset_set(c, offsetof(console_poster, obex));
    class_addmethod(c, fn_cast<method>(console_poster_info), "info", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    return c;
}

class console_test : public draw_test {
protected:
    static void SetUpTestSuite()
    {
        draw_test::SetUpTestSuite();
        zov_patcher_init();
        zovwindow_initclass();
    }
    void SetUp() override
    {
        console = zovwindow_new();
        ASSERT_NE(console, nullptr);
    }
    void TearDown() override
    {
        serve();
        object_free(console);
        for (t_object *o : made)
            object_free(o);
    }
    // Runs the main thread's queue until nothing is left.
    static void serve()
    {
        for (int i = 0; i < 100; ++i)
            sched_dequeue();
    }
    t_object *patcher()
    {
        auto *p = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        made.push_back(p);
        return p;
    }
    // An object of the class in the patcher (none: in no patcher).
    t_object *poster(const char *cls, t_object *in = nullptr, t_atom_long badge = 0)
    {
        auto *x = static_cast<console_poster *>(object_alloc(console_poster_class(cls)));
        x->badge = badge;
        if (in)
            object_obex_storeflags(&x->ob, gensym("#P"), in, CONTAINER_FLAG_REF);
        made.insert(made.begin(), &x->ob); // freed before the patchers
        return &x->ob;
    }
    void post(t_object *from, long kind, const char *text)
    {
        zovwindow_poststring(console, from, kind, 7, text);
        serve();
    }
    std::vector<std::string> texts(const std::vector<Postrow *> &rows) const
    {
        std::vector<std::string> out;
        for (const Postrow *r : rows)
            out.push_back(r->text);
        return out;
    }

    sched_driver driver;
    zovwindow *console = nullptr;
    std::vector<t_object *> made;
};

}
