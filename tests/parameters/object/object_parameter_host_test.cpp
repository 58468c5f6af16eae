// What the host program hears of a device's boxes: help texts for its info
// view ("zfd_kernel") and the selection of parameters its views do not show.
#include "zov/parameter.h"

#include "parameters/parameter_hub.h"
#include "parameters/record/param_object.h"
#include "support/dova_standin.h"
#include "support/host_box.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

TEST(HostInfo, help_texts_reach_the_info_view_only_when_one_is_bound)
{
    patcher_fixture p;
    param_host host = param_host_new(p.patcher());
    t_object *device = &host.device->ob;
    // Nobody bound: nothing is sent, nothing fails.
    ASSERT_EQ(sym("zfd_kernel")->s_thing, nullptr);
    object_parameter_dovainfo_writetext(1, "gain", "the level", device, 1);

    dova_infoview *view = dova_infoview_bind();
    object_parameter_dovainfo_writetext(1, "gain", "the level", device, 1);
    object_parameter_dovainfo_writetext(1, "cutoff", "", device, 0);
    object_parameter_dovainfo_writetext(0, "hidden", "not shown", device, 1);
    EXPECT_EQ(view->calls, (std::vector<std::string>{"showhelptext gain|the level|dovaowner|1",
                                                      "showhelptext cutoff||dovaowner|0", "clearhelptext none"}));
    dova_infoview_unbind(view);
    param_host_free(host);
}

TEST(HostInfo, a_long_title_is_cut_at_a_character_boundary)
{
    const std::string two_byte = "\xc3\xa9"; // U+00E9
    struct row {
        const char *name;
        std::string title;
        std::string expected;
    } rows[] = {
        {"short titles stay whole", "gain", "gain"},
        {"1,023 bytes stay whole", std::string(1023, 'a'), std::string(1023, 'a')},
        {"longer ones lose the rest", std::string(1030, 'a'), std::string(1023, 'a')},
        {"a character across the limit goes whole", std::string(1022, 'a') + two_byte + "b", std::string(1022, 'a')},
        {"one ending at the limit stays", std::string(1021, 'a') + two_byte + "b",
         std::string(1021, 'a') + two_byte},
    };
    dova_infoview *view = dova_infoview_bind();
    for (const row &r : rows) {
        view->calls.clear();
        object_parameter_dovainfo_writetext(1, r.title.c_str(), "", nullptr, 1);
        ASSERT_EQ(view->calls.size(), 1u) << r.name;
        EXPECT_EQ(view->calls[0], "showhelptext " + r.expected + "||none|1") << r.name;
    }
    dova_infoview_unbind(view);
}

TEST(HostInfo, selecting_a_parameter_the_host_does_not_show_tells_the_device)
{
    struct row {
        const char *name;
        long type;
        long visibility;
        bool enabled;
        bool told;
    } rows[] = {
        {"an automated float", PARAM_TYPE_FLOAT, PARAM_VISIBILITY_AUTOMATED, true, false},
        {"an automated enum", PARAM_TYPE_ENUM, PARAM_VISIBILITY_AUTOMATED, true, false},
        {"a stored float", PARAM_TYPE_FLOAT, PARAM_VISIBILITY_STORED, true, true},
        {"a hidden int", PARAM_TYPE_INT, PARAM_VISIBILITY_HIDDEN, true, true},
        {"an automated blob", PARAM_TYPE_BLOB, PARAM_VISIBILITY_AUTOMATED, true, true},
    };
    for (const row &r : rows) {
        patcher_fixture p;
        param_host host = param_host_new(p.patcher());
        t_jbox *box = nullptr;
        param_test_box *x = param_owner(p.patcher(), &box);
        t_param_object *record = param_record(x);
        object_attr_setsym(record, sym("parameter_longname"), sym("level"));
        object_attr_setlong(record, sym("parameter_type"), r.type);
        object_attr_setlong(record, sym("parameter_invisible"), r.visibility);
        object_method(parameter_get_hub_for_patcher(p.patcher(), 1), sym("gatherandswap"));
        host.device->log->clear();
        object_parameter_box_selected(&box->b_ob);
        const bool told = !host.device->log->empty() && host.device->log->back().rfind("deviceselected", 0) == 0;
        EXPECT_EQ(told, r.told) << r.name;
        param_host_free(host);
    }
    // Not a parameter at all: nothing.
    patcher_fixture p;
    param_host host = param_host_new(p.patcher());
    t_jbox *plain = host_box(p.patcher(), "paramtestbox");
    host.device->log->clear();
    object_parameter_box_selected(&plain->b_ob);
    object_parameter_box_selected(nullptr);
    EXPECT_TRUE(host.device->log->empty());
    param_host_free(host);
}

} // namespace
