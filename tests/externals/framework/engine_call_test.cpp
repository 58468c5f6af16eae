// The engine's private calls of a framework class: each reaches its
// message with the atoms the engine's arguments become and hands back
// what the engine expects; colour attributes follow the engine's values;
// a time attribute is registered as one.
#include "externals/framework/min_fixture.h"

#include "min.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "support/patcher_fixture.h"
#include "zov/class.h"
#include "zov/dispatch.h"

#include <cstdint>
#include <functional>

namespace {

using zov_test::console_capture;

// Calls one object's methods, through their typed function pointers or through object_method, and
// compares the line the object posts with the message name, a 0 and the arguments as atoms. addr
// writes a pointer as the decimal number it has in such a line, so the address of any local
// variable can serve as a cord, a view or a file handle. Later tests check what a call hands back,
// how a colour follows another attribute and how a time attribute is registered.
std::string addr(const void *p)
{
    return std::to_string(reinterpret_cast<uintptr_t>(p));
}

// F must be the signature the method really has, since the call goes through it with no check of
// the arguments. The step through void (*)() keeps compilers that warn about casts between
// unrelated function types quiet.
template <typename F> F method_of(t_object *x, const char *name)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(object_method_direct_getmethod(x, gensym(name))));
}

class min_engine_calls : public zov_test::min_test {
protected:
    void SetUp() override
    {
        min_test::SetUp();
        // A new object for each test, so the colour test starts from the default swatch with
        // nothing watched.
        x = newobject_sprintf(p.patcher(), "@zovclass zovtest.min.engine_calls");
        ASSERT_NE(x, nullptr);
    }
    std::vector<double> swatch() { return zov_test::attr_numbers(x, "swatch"); }
    std::string meta(const char *attr, const char *name) { return zov_test::class_meta(x, attr, name); }
    zov_test::patcher_fixture p;
    t_object *x = nullptr;
};

TEST_F(min_engine_calls, each_call_hands_its_message_the_engines_arguments_as_atoms)
{
    int cord = 0, src = 0, dst = 0, handle = 0, view = 0;
    using patchline_fn = void (*)(void *, void *, t_atom_long, void *, t_atom_long, void *, t_atom_long);
    using view_fn = void (*)(void *, void *);
    using long_fn = void (*)(void *, t_atom_long);
    struct row {
        const char *what;
        std::function<void()> call;
        std::string posted;
    };
    // The lambdas hold references to the locals above and run in the loop below, while those still
    // exist. The test compares addresses only and never reads the integers behind them.
    const row rows[] = {
        {"patchlineupdate",
         [&] { method_of<patchline_fn>(x, "patchlineupdate")(x, &cord, 1, &src, 2, &dst, 3); },
         "patchlineupdate 0 " + addr(x) + " " + addr(&cord) + " 1 " + addr(&src) + " 2 " + addr(&dst) + " 3"},
        {"fileusage", [&] { object_method(x, gensym("fileusage"), &handle); }, "fileusage 0 " + addr(&handle)},
        {"focusgained", [&] { method_of<view_fn>(x, "focusgained")(x, &view); },
         "focusgained 0 " + addr(x) + " " + addr(&view)},
        {"focuslost", [&] { method_of<view_fn>(x, "focuslost")(x, &view); },
         "focuslost 0 " + addr(x) + " " + addr(&view)},
        {"dspstate", [&] { method_of<long_fn>(x, "dspstate")(x, 1); }, "dspstate 0 1"},
        {"dblclick", [&] { object_method(x, gensym("dblclick")); }, "dblclick 0"},
        {"okclose", [&] { object_method(x, gensym("okclose")); }, "okclose 0"},
        {"edclose", [&] { object_method(x, gensym("edclose")); }, "edclose 0"},
        {"loadbang", [&] { object_method(x, gensym("loadbang")); }, "loadbang 0"},
    };
    for (const row &r : rows) {
        // A capture for each row keeps one row's line out of the next row's comparison.
        console_capture console;
        r.call();
        EXPECT_EQ(console.texts(), std::vector<std::string>{r.posted}) << r.what;
    }
}

TEST_F(min_engine_calls, key_answers_the_messages_first_atom)
{
    int view = 0;
    using key_fn = t_atom_long (*)(void *, void *, t_atom_long, t_atom_long, t_atom_long);
    console_capture console;
    // The call returns 65, the first number after the view, while the posted line still carries
    // all five arguments.
    EXPECT_EQ(method_of<key_fn>(x, "key")(x, &view, 65, 2, 97), 65);
    EXPECT_EQ(console.texts(),
              std::vector<std::string>{"key 0 " + addr(x) + " " + addr(&view) + " 65 2 97"});
}

TEST_F(min_engine_calls, oksize_answers_an_object_atom_and_null_for_anything_else)
{
    using oksize_fn = void *(*)(void *, t_rect *);
    auto oksize = method_of<oksize_fn>(x, "oksize");
    t_rect narrow{0, 0, 50, 20}, wide{0, 0, 5000, 20};
    struct row {
        t_rect *proposed;
        void *answer;
    };
    // A width of 50 gets its own pointer back, a width of 5000 gets null, and so does a null
    // rectangle. In every row the proposed pointer is posted as well, the null one as 0.
    const row rows[] = {{&narrow, &narrow}, {&wide, nullptr}, {nullptr, nullptr}};
    for (const row &r : rows) {
        console_capture console;
        EXPECT_EQ(oksize(x, r.proposed), r.answer) << addr(r.proposed);
        EXPECT_EQ(console.texts(), std::vector<std::string>{"oksize 0 " + addr(r.proposed)});
    }
}

TEST_F(min_engine_calls, colours_follow_the_engine_attribute_they_watch)
{
    EXPECT_EQ(swatch(), (std::vector<double>{0, 0, 0, 1}));
    // Nothing listed yet: a refresh changes nothing.
    object_method_typed(x, gensym("refresh"), 0, nullptr, nullptr);
    EXPECT_EQ(swatch(), (std::vector<double>{0, 0, 0, 1}));
    // An attribute the engine cannot read keeps the colour as it was.
    t_atom name;
    atom_setsym(&name, gensym("no_such_colour"));
    object_method_typed(x, gensym("watch"), 1, &name, nullptr);
    object_method_typed(x, gensym("refresh"), 0, nullptr, nullptr);
    EXPECT_EQ(swatch(), (std::vector<double>{0, 0, 0, 1}));
    // Four numbers the engine holds: the box rectangle.
    t_atom rect[4];
    for (int i = 0; i < 4; ++i)
        atom_setfloat(rect + i, 10.0 * (i + 1));
    // 10, 20, 30 and 40 lie far outside a colour's usual 0 to 1, so the swatch read at the end
    // shows that the watched numbers are copied without clamping.
    ASSERT_EQ(object_attr_setvalueof(x, gensym("patching_rect"), 4, rect), 0);
    atom_setsym(&name, gensym("patching_rect"));
    object_method_typed(x, gensym("watch"), 1, &name, nullptr);
    object_method_typed(x, gensym("refresh"), 0, nullptr, nullptr);
    EXPECT_EQ(swatch(), (std::vector<double>{10, 20, 30, 40}));
}

TEST_F(min_engine_calls, a_time_attribute_is_registered_as_the_engines_time_attribute)
{
    t_object *a = class_attr_get(object_class(x), gensym("interval"));
    ASSERT_NE(a, nullptr);
    // The type is atom and not a number type: the units below include forms such as
    // bars.beats.units, which are not plain numbers.
    EXPECT_EQ(static_cast<t_symbol *>(object_method(a, gensym("gettype"))), gensym("atom"));
    EXPECT_EQ(meta("interval", "label"), "Interval");
    EXPECT_EQ(meta("interval", "category"), "Timing");
    EXPECT_EQ(meta("interval", "units"), "ms hh:mm:ss ticks bars.beats.units notevalues hz samples");
    // The framework's style text for time is empty and is written over the
    // engine's own.
    EXPECT_EQ(meta("interval", "style"), "");
}

}
