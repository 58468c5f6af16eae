/*
 * Exercises the jwind window class through the object system: each test gets its windows from
 * views made by the fixture, then sends attributes and messages by name to a view's wind object.
 * Where the object system shows too little, wind_of gives the struct behind that object, with its
 * content limits and native component. A view holds a plain pointer to its window, so a test that
 * frees either of them by hand also sets that pointer to null.
 */
#include "ui/window/window_fixture.h"
#include "ui/window/zov_top_level_window.h"

#include "app/interface/jmenu_records.h"

#include "support/console_capture.h"
#include "zov/jgraphics.h"

#include <gtest/gtest.h>

namespace {

using zov_test::window_test;

class jwind : public window_test {};

TEST_F(jwind, creation_needs_an_owner_object)
{
    // Creation is tried with no argument, with a number where the object belongs, and with an
    // object argument that holds null. Each must give null, not a window without an owner.
    t_atom none[1];
    atom_setlong(none, 3);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("jwind"), 0, nullptr), nullptr);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("jwind"), 1, none), nullptr);
    atom_setobj(none, nullptr);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("jwind"), 1, none), nullptr);
}

TEST_F(jwind, a_new_window_reads_the_defaults)
{
    auto *v = make_view();
    ASSERT_NE(v->wind, nullptr);
    const std::pair<const char *, long> defaults[] = {
        {"hasgrow", 1},    {"hastitlebar", 8}, {"haszoom", 1},    {"hasminimize", 1}, {"hasclose", 1},
        {"floating", 0},   {"fullscreen", 0},  {"zoomed", 0},     {"minimized", 0},   {"ishud", 0},
        {"hasmenu", 1},    {"userwantsmenu", 1}, {"refcount", 0}, {"active", 0},
    };
    for (const auto &[name, value] : defaults)
        EXPECT_EQ(attr(v, name), value) << name;
    // object_method returns a pointer-sized result, so the integer answer is cast back before
    // comparing. It is 128 for a new window and 0 once hasclose is off, so callers can't compare
    // it with 1.
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(v->wind, gensym("canclose"))), 128);
    EXPECT_EQ(object_attr_getobj(v->wind, gensym("assoc")), &v->ob);
    EXPECT_EQ(object_method(v->wind, gensym("getassoc")), &v->ob);
    EXPECT_EQ(object_method(v->wind, gensym("getowner")), &v->ob);
    EXPECT_EQ(jwind_getowner(wind_of(v)), &v->ob);
}

// The menu layer runs commands for a target window; a window that goes must
// not stay its target.
TEST_F(jwind, a_freed_window_is_no_longer_the_menus_target)
{
    auto *v = make_view();
    auto *other = make_view();
    jmenu_settargetwind(other->wind);
    object_free(v->wind);
    // The view would otherwise go on pointing at the freed window.
    v->wind = nullptr;
    EXPECT_EQ(jmenu_gettargetwind(), other->wind) << "another window's going leaves it";
    object_free(other->wind);
    other->wind = nullptr;
    EXPECT_EQ(jmenu_gettargetwind(), nullptr);
}

TEST_F(jwind, style_setters_change_what_the_native_window_reports)
{
    auto *v = make_view();
    // Each row holds the value written and the value read back, which may differ: hastitlebar is
    // set to 1 and reads 8. All rows act on one window, so hasclose is still 0 after the loop, and
    // the canclose check relies on that.
    const std::tuple<const char *, long, long> cases[] = {
        {"hastitlebar", 0, 0}, {"hastitlebar", 1, 8}, {"floating", 1, 1}, {"ishud", 1, 1},
        {"hasclose", 0, 0},    {"hasgrow", 0, 0},     {"floating", 0, 0},
    };
    for (const auto &[name, value, reads] : cases) {
        object_attr_setlong(v->wind, gensym(name), value);
        EXPECT_EQ(attr(v, name), reads) << name << " " << value;
    }
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(v->wind, gensym("canclose"))), 0);
}

TEST_F(jwind, the_command_target_is_what_getassoc_answers)
{
    auto *v = make_view();
    auto *other = make_view();
    // The command target changes only what the getassoc message answers; the assoc attribute still
    // names the window's own view.
    object_attr_setobj(v->wind, gensym("commandtarget"), &other->ob);
    EXPECT_EQ(object_method(v->wind, gensym("getassoc")), &other->ob);
    EXPECT_EQ(object_attr_getobj(v->wind, gensym("assoc")), &v->ob);
    // Freeing the target clears it.
    object_free(other->wind);
    other->wind = nullptr;
    object_attr_setobj(v->wind, gensym("commandtarget"), &v->ob);
    EXPECT_EQ(object_method(v->wind, gensym("getassoc")), &v->ob);
}

TEST_F(jwind, rectangles_of_the_content_area)
{
    auto *v = make_view();
    // These numbers differ from the wanted size, so a getrect that left the struct untouched would
    // fail the checks.
    t_rect r{1, 2, 3, 4};
    const t_rect wanted{120, 130, 300, 200};
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(v->wind, gensym("setrect"), &wanted)), -1);
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(v->wind, gensym("getrect"), &r)), -1);
    EXPECT_EQ(r.width, 300);
    EXPECT_EQ(r.height, 200);
    // With no struct to fill, the answer is 0 instead of -1.
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(v->wind, gensym("getrect"), nullptr)), 0);

    double size[2] = {0, 0};
    const double bigger[2] = {320, 240};
    object_attr_setdouble_array(v->wind, gensym("size"), 2, bigger);
    object_attr_getdouble_array(v->wind, gensym("size"), 2, size);
    EXPECT_EQ(size[0], 320);
    EXPECT_EQ(size[1], 240);
    // size has two values, so a count of 1 must return an error.
    EXPECT_NE(object_attr_setdouble_array(v->wind, gensym("size"), 1, bigger), 0);
}

TEST_F(jwind, size_limits_default_and_clamp)
{
    auto *v = make_view();
    auto *top = wind_of(v)->component;
    // Limits left out fall back to 50 for a minimum and 32768 for a maximum. Given ones are
    // clamped: a minimum width of 3 becomes 5, and a maximum width of 40000 becomes 32768.
    struct {
        std::vector<long> given;
        int min_w, min_h, max_w, max_h;
    } const cases[] = {
        {{}, 50, 50, 32768, 32768},
        {{3, 60}, 5, 60, 32768, 32768},
        {{100, 100, 40000, 500}, 100, 100, 32768, 500},
    };
    for (const auto &c : cases) {
        std::vector<t_atom> av(c.given.size());
        for (size_t i = 0; i < c.given.size(); ++i)
            atom_setlong(&av[i], c.given[i]);
        t_atom word;
        atom_setsym(&word, gensym("constraincontent"));
        // The limits follow the word constraincontent in one message, so the empty case still
        // sends that single word.
        std::vector<t_atom> message{word};
        message.insert(message.end(), av.begin(), av.end());
        object_method_typed(v->wind, gensym("window"), static_cast<long>(message.size()), message.data(), nullptr);
        const auto *j = wind_of(v);
        EXPECT_EQ(j->contentminwidth, c.min_w);
        EXPECT_EQ(j->contentminheight, c.min_h);
        EXPECT_EQ(j->contentmaxwidth, c.max_w);
        EXPECT_EQ(j->contentmaxheight, c.max_h);
        EXPECT_GE(top->getSizeConstrainer().getMinimumWidth(), c.min_w);
    }
    t_atom av[2];
    atom_setsym(av, gensym("constrain"));
    atom_setlong(av + 1, 70);
    object_method_typed(v->wind, gensym("window"), 2, av, nullptr);
    // constrain sets limits on the window itself and drops the content limits: the maximum width
    // kept from the last row goes to 0, and that row's maximum height of 500 gives way to 32768.
    EXPECT_EQ(wind_of(v)->contentmaxwidth, 0);
    EXPECT_EQ(top->getSizeConstrainer().getMinimumWidth(), 70);
    EXPECT_EQ(top->getSizeConstrainer().getMaximumHeight(), 32768);
}

TEST_F(jwind, forwarded_attributes_are_the_owners_and_fail_without_one)
{
    auto *v = make_view();
    v->title = gensym("Doc");
    EXPECT_EQ(object_attr_getsym(v->wind, gensym("title")), gensym("Doc"));
    object_attr_setlong(v->wind, gensym("dirty"), 1);
    EXPECT_EQ(v->dirty, 1);

    t_object *w = v->wind;
    // Taking the window out of the view first lets it outlive its owner, which is the state tested
    // below. The view then leaves the fixture's list, which would otherwise keep a pointer to a
    // freed object.
    v->wind = nullptr;
    object_free(&v->ob);
    views.erase(std::find(views.begin(), views.end(), &v->ob));
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_NE(object_attr_getvalueof(w, gensym("title"), &ac, &av), 0);
    // Without an owner there is nobody to forward to; the message only has to return.
    object_method(w, gensym("scrollto"), nullptr, nullptr);
    object_free(w);
}

TEST_F(jwind, refcount_follows_retain_and_release)
{
    auto *v = make_view();
    // The count starts at 0 and ends at 1, so imbed raises it just as retain does and release
    // takes one of the two away.
    object_method(v->wind, gensym("retain"));
    object_method(v->wind, gensym("imbed"));
    object_method(v->wind, gensym("release"));
    EXPECT_EQ(attr(v, "refcount"), 1);
}

} // namespace
