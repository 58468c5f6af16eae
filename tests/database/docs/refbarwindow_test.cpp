// The reference side bar's window, least form: its patcher holds one
// reference box for the class in the host's name space (a test "refbar"
// class records what it was made with), its views come and go, and it goes
// with its patcher.
#include "database/docs/docs_least.h"
#include "database/docs/refbarwindow.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

std::vector<std::string> g_log;

struct test_refbar {
    t_jbox box;
    t_symbol *objectname;
    t_symbol *classnamespace;
};
t_class *s_refbar = nullptr;

void *refbar_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<test_refbar *>(object_alloc(s_refbar));
    if (jbox_new(&x->box, 0, ac, av) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->objectname = x->classnamespace = nullptr;
    attr_dictionary_process(x, object_dictionaryarg(ac, av));
    jbox_ready(&x->box);
    g_log.push_back(std::string("refbar ") + (x->objectname ? x->objectname->s_name : "-") + " in " +
                    (x->classnamespace ? x->classnamespace->s_name : "-"));
    return x;
}

void refbar_free(test_refbar *x)
{
    jbox_free(&x->box);
}

// Views: the host (with a patcher) and the ones the window makes.
struct test_view {
    t_object ob;
    t_object *patcher;
    t_object *owner;
};
t_class *s_view = nullptr;

// Typed arguments, as the view class takes them.
void *view_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<test_view *>(object_alloc(s_view));
    x->patcher = ac > 0 ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    const bool second = ac > 1;
    x->owner = nullptr;
    g_log.push_back(second ? "view (patcher, symbol)" : "view (patcher)");
    return x;
}

void register_classes()
{
    if (s_view)
        return;
    s_refbar = class_new("refbar", fn_cast<method>(refbar_new), fn_cast<method>(refbar_free), sizeof(test_refbar),
                         nullptr, ATOM_VARARGS, 0);
    s_refbar->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(s_refbar, 0);
    class_addattr(s_refbar, attr_offset_new("objectname", _sym_symbol, 0, nullptr, nullptr,
                                            static_cast<long>(offsetof(test_refbar, objectname))));
    class_addattr(s_refbar, attr_offset_new("classnamespace", _sym_symbol, 0, nullptr, nullptr,
                                            static_cast<long>(offsetof(test_refbar, classnamespace))));
    class_register(_sym_box, s_refbar);
    s_view = class_new("patcherview", fn_cast<method>(view_new), nullptr, sizeof(test_view), nullptr, ATOM_VARARGS,
                       0);
    class_addattr(s_view, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr,
                                          static_cast<long>(offsetof(test_view, patcher))));
    class_addattr(s_view, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr,
                                          static_cast<long>(offsetof(test_view, owner))));
    class_register(_sym_nobox, s_view);
}

class refbarwindow_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_patcher_init();
        register_classes();
        refbarwindow_initclass();
    }
    void SetUp() override
    {
        hostpatcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        t_atom p;
        atom_setobj(&p, hostpatcher);
        host = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 1, &p));
        g_log.clear();
    }
    void TearDown() override
    {
        object_free(host);
        object_free(hostpatcher);
    }
    t_object *hostpatcher = nullptr;
    t_object *host = nullptr;
};

TEST_F(refbarwindow_test, holds_one_reference_box_for_the_class_in_the_hosts_name_space)
{
    struct {
        const char *hostspace;
        const char *expected;
    } cases[] = {{"", "refbar line~ in box"}, {"tarn_dsp", "refbar line~ in tarn_dsp"}};
    for (const auto &k : cases) {
        object_attr_setsym(hostpatcher, S("classnamespace"), S(k.hostspace));
        g_log.clear();
        auto *w = static_cast<t_object *>(object_new(_sym_nobox, S("refbarwindow"), S("line~"), nullptr, nullptr, host));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(g_log, std::vector<std::string>{k.expected});
        object_method(w, S("close"));
    }
}

TEST_F(refbarwindow_test, views_are_made_afresh_and_the_window_goes_with_its_patcher)
{
    auto *w = static_cast<t_object *>(object_new(_sym_nobox, S("refbarwindow"), S("line~"), nullptr, nullptr, host));
    ASSERT_NE(w, nullptr);
    g_log.clear();
    object_method(w, S("makepatcherview"), reinterpret_cast<void *>(1));
    // The first view goes: the leak check would see it stay.
    auto *second = static_cast<t_object *>(object_method(w, S("makepatcherview"), nullptr));
    EXPECT_EQ(g_log, (std::vector<std::string>{"view (patcher, symbol)", "view (patcher)"}));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(object_attr_getobj(second, S("owner")), w);
    t_object *patcher = object_attr_getobj(second, S("patcher"));
    ASSERT_NE(patcher, nullptr);
    EXPECT_EQ(object_attr_getlong(patcher, S("locked")), 1);
    // A view closed by the drawer is its own business; the patcher's free
    // takes the window along (the leak check sees anything left).
    object_free(second);
    object_free(patcher);
}

TEST(docs_least, answers_without_a_database)
{
    zov_test::kernel_init();
    EXPECT_EQ(zovdb_getpath(), S(""));
    struct {
        const char *name;
        long pexo;
        const char *shortname;
    } cases[] = {{"pexo_gate", 1, "gate"}, {"pexo_", 1, ""}, {"gate", 0, ""}, {"pex", 0, ""}};
    for (const auto &k : cases) {
        t_symbol *shortname = S("");
        EXPECT_EQ(object_classname_ispexo(nullptr, S(k.name), &shortname), k.pexo) << k.name;
        EXPECT_EQ(shortname, S(k.shortname)) << k.name;
    }
    EXPECT_EQ(object_classname_ispexo(nullptr, nullptr, nullptr), 0);
}

}
