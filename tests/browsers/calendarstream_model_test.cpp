// The calendar stream's data: events grouped under the first range that
// yields them, empty ranges, header names, and regrouping on "modified".
#include "browsers/calendarstream_model.h"

#include "tests/projects/calendar/calendar_fixture.h"

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "zov/class.h"
#include "zov/registration.h"

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// The owner box: counts its "refresh".
struct refresh_counter {
    // Must stay the first member, since the object functions treat a pointer to the struct as a
    // pointer to its t_object.
    t_object ob;
    long refreshed;
};

void refresh_counter_refresh(refresh_counter *x)
{
    ++x->refreshed;
}

refresh_counter *refresh_counter_new()
{
    // The class is registered on the first call only; later owners reuse it.
    static t_class *c = [] {
        t_class *k = class_new("zovtest_streamowner", nullptr, nullptr, sizeof(refresh_counter), nullptr, 0);
        class_addmethod(k, fn_cast<method>(refresh_counter_refresh), "refresh", 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<refresh_counter *>(object_alloc(c));
    x->refreshed = 0;
    return x;
}

class calendarstream_model_test : public calendar_test {
protected:
    // Events of one second share their identity: each gets its own.
    void add_days_ago(int days, const char *name, uint64_t later = 0)
    {
        // The file name is "f" plus the event name, a pattern the test with the deleted file
        // relies on.
        const std::string file = make_file(std::string("f") + name + ".zovlesson");
        // Events take their time from the calendar's clock, so the clock is moved back, the event
        // added and the clock put back to noon on 9 March 2021. For 7 days it goes back 604,800
        // seconds, to noon on 2 March. The extra seconds keep two events of the same day apart.
        calendar_setnow(noon(2021, 3, 9) - static_cast<uint64_t>(days) * 86400 + later);
        calendar_addevent(file.c_str(), name, gensym("lesson"), gensym("lesson"));
        calendar_setnow(noon(2021, 3, 9));
    }
    std::vector<std::string> names(t_object *model, const char *range)
    {
        std::vector<std::string> out;
        // The message returns its count in a pointer-sized value, so it is cast back to an
        // integer. The index below travels the other way, as a pointer.
        const long n = reinterpret_cast<t_atom_long>(object_method(model, gensym("getnumitemsforcategory"),
                                                                   gensym(range)));
        for (long i = 0; i < n; ++i) {
            t_symbol *name = nullptr, *kind = nullptr;
            object_method(model, gensym("getitemincategory"), gensym(range), reinterpret_cast<void *>(i), &name,
                          &kind);
            // A row without a name still gets an entry, so the list keeps one string for each row
            // counted.
            out.push_back(name ? name->s_name : "(none)");
        }
        return out;
    }
};

TEST_F(calendarstream_model_test, each_event_is_listed_under_its_first_range_only)
{
    // The ages are picked so that ranges overlap. The event of 7 days ago also lies within the
    // last two weeks, and the one of 9 days ago within the last 30 days, yet each must appear only
    // under the narrower range.
    add_days_ago(0, "now");
    add_days_ago(7, "week");
    add_days_ago(9, "nine");
    add_days_ago(20, "twenty");
    calendar_open();
    // The model finds its calendar through this symbol while it is being created. The symbol is
    // cleared straight afterwards, and the queries below still work without it.
    gensym("##calhack##")->s_thing = calendar_get();
    refresh_counter *owner = refresh_counter_new();
    t_object *model = calendarstream_datamodel_new(&owner->ob);
    gensym("##calhack##")->s_thing = nullptr;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(model, gensym("getnumcategories"))), 11);
    EXPECT_EQ(names(model, "today"), std::vector<std::string>{"now"});
    EXPECT_EQ(names(model, "7daysago"), std::vector<std::string>{"week"});
    EXPECT_EQ(names(model, "last2weeks"), std::vector<std::string>{"nine"});
    EXPECT_EQ(names(model, "last30days"), std::vector<std::string>{"twenty"});
    EXPECT_TRUE(names(model, "yesterday").empty());
    EXPECT_TRUE(names(model, "morethan30days").empty());
    // A key that is no range reads as "today".
    EXPECT_EQ(names(model, "someday"), std::vector<std::string>{"now"});
    t_symbol *header = nullptr;
    object_method(model, gensym("getcategoryheadername"), gensym("last2weeks"), &header);
    ASSERT_NE(header, nullptr);
    EXPECT_STREQ(header->s_name, "last2weeks");

    // A new event regroups and refreshes the owner.
    add_days_ago(0, "later", 60);
    // The new event was stamped 60 seconds after noon, so it is listed after "now". The model
    // picks it up without being asked to rebuild.
    EXPECT_EQ(names(model, "today"), (std::vector<std::string>{"now", "later"}));
    // Exactly one refresh: neither creating the model nor querying it may count.
    EXPECT_EQ(owner->refreshed, 1);
    // The model goes first because it sends its refresh to the owner.
    object_free(model);
    object_free(owner);
}

TEST_F(calendarstream_model_test, without_a_calendar_there_is_no_model)
{
    // With the symbol empty there is no calendar to attach to, and creation gives null.
    gensym("##calhack##")->s_thing = nullptr;
    EXPECT_EQ(calendarstream_datamodel_new(nullptr), nullptr);
}

TEST_F(calendarstream_model_test, a_row_whose_file_is_gone_opens_nothing)
{
    add_days_ago(0, "gone");
    calendar_open();
    gensym("##calhack##")->s_thing = calendar_get();
    t_object *model = calendarstream_datamodel_new(nullptr);
    gensym("##calhack##")->s_thing = nullptr;
    ASSERT_NE(model, nullptr);
    // The file is removed only after the model has been built, so the event was listed while its
    // file still existed.
    std::filesystem::remove(home / "fgone.zovlesson");
    // Capturing starts here so that only output from the two double-clicks is judged.
    console_capture console;
    object_method(model, gensym("categoryitemdoubleclicked"), gensym("today"), reinterpret_cast<void *>(0));
    // Only one event was added, so index 5 is past the end of the range and must be ignored as
    // quietly as the missing file.
    object_method(model, gensym("categoryitemdoubleclicked"), gensym("today"), reinterpret_cast<void *>(5));
    EXPECT_TRUE(console.texts().empty());
    object_free(model);
}

}
