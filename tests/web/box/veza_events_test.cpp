// What the web-view box makes of its page's reports: the address without a
// trailing slash, the page values' outlet forms and the patcher title text.
#include "web/box/veza_events.h"

#include "support/message_receiver.h"
#include "support/patcher_fixture.h"

#include "zov/jpatcher_api.h"
#include "zov/outlet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zov_test {
namespace {

class veza_events : public evaluation_fixture {};

TEST_F(veza_events, one_trailing_slash_leaves_the_address)
{
    const struct {
        const char *in, *out;
    } rows[] = {
        {"http://127.0.0.1/", "http://127.0.0.1"},
        {"http://127.0.0.1/a//", "http://127.0.0.1/a/"},
        {"http://127.0.0.1/a", "http://127.0.0.1/a"},
        {"/", ""},
        {"", ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(cweb_address(r.in), gensym(r.out)) << r.in;
    EXPECT_EQ(cweb_address(nullptr), gensym(""));
}

TEST_F(veza_events, page_values_leave_as_a_list_a_number_or_a_selector)
{
    named_receiver out("out");
    named_receiver owner("owner");
    // The outlet is connected to the receiver named "out", so whatever leaves it is recorded in
    // g_received as that name, the selector and the typed arguments.
    void *outlet = outlet_new(owner.ptr(), nullptr);
    ASSERT_EQ(outlet_add(outlet, out.ptr()), 0);
    t_atom two[2], one_obj;
    atom_setlong(two, 1);
    atom_setlong(two + 1, 2);
    atom_setobj(&one_obj, owner.ptr());
    t_atom i, f, s, mixed[2];
    atom_setlong(&i, 7);
    atom_setfloat(&f, 2.5);
    atom_setsym(&s, gensym("hello"));
    atom_setsym(mixed, gensym("a"));
    atom_setfloat(mixed + 1, 0.5);
    // Two atoms leave as a list whatever their types. One number leaves as int or float, and one
    // symbol becomes the selector itself with no arguments. A lone object sends nothing, and
    // neither does a count of zero, even with a valid atom pointer.
    const struct {
        long ac;
        t_atom *av;
        std::vector<std::string> received;
    } rows[] = {
        {2, two, {"out list i1 i2"}},
        {2, mixed, {"out list s:a d0.5"}},
        {1, &i, {"out int i7"}},
        {1, &f, {"out float d2.5"}},
        {1, &s, {"out hello"}},
        {1, &one_obj, {}},
        {0, two, {}},
    };
    for (const auto &r : rows) {
        // All rows share g_received, so without this a row would also see the messages of the rows
        // before it.
        g_received.clear();
        cweb_do_v8_outlet(outlet, r.ac, r.av);
        EXPECT_EQ(g_received, r.received) << r.ac;
    }
    outlet_delete(outlet);
}

TEST_F(veza_events, the_patcher_title_is_the_prefix_and_the_page_title)
{
    const struct {
        const char *prefix, *title, *text;
    } rows[] = {
        {"Reference", "metro", "Reference: metro"},
        {"", "metro", "metro"},
        {"Reference", "", "Reference: "},
    };
    // An empty prefix drops the ": " as well, but an empty title keeps it, so the third row ends
    // in a colon and a space.
    for (const auto &r : rows)
        EXPECT_EQ(cweb_patcher_title_text(gensym(r.prefix), gensym(r.title)), r.text) << r.prefix;
    EXPECT_EQ(cweb_patcher_title_text(nullptr, gensym("t")), "t");
    cweb_patcher_settitle(nullptr, gensym("p"), gensym("t")); // no patcher: nothing
}

TEST_F(veza_events, only_a_patcher_with_a_view_takes_the_title)
{
    patcher_fixture p;
    // Kept to show that the first settitle changes nothing while the patcher has no view. The same
    // call with the same arguments takes effect after add_view.
    t_symbol *before = jpatcher_get_title(p.patcher());
    cweb_patcher_settitle(p.patcher(), gensym("Reference"), gensym("metro"));
    EXPECT_EQ(jpatcher_get_title(p.patcher()), before);
    p.add_view();
    ASSERT_NE(jpatcher_get_firstview(p.patcher()), nullptr);
    cweb_patcher_settitle(p.patcher(), gensym("Reference"), gensym("metro"));
    EXPECT_EQ(jpatcher_get_title(p.patcher()), gensym("Reference: metro"));
    cweb_patcher_settitle(p.patcher(), gensym(""), gensym("line"));
    EXPECT_EQ(jpatcher_get_title(p.patcher()), gensym("line"));
}

}
}
