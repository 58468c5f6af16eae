/*
 * Checks when a registered class gets its attributes finished: registration leaves them waiting,
 * and the first use that needs them triggers one build through the installed interface. The
 * fixture swaps in a recording interface that forwards to the original one, and each test reads
 * its log of builds to see when a build ran and what the class held then. Classes mostly come from
 * one helper, so an expected log entry is the class name followed by its attributes, as in
 * "waiting_probe_named level=3". Tests share the process-wide class registry and waiting count,
 * which is why class names differ and one count is compared as a difference.
 */
#include "core/object/classes/class_attrs_waiting.h"

#include "core/object/classes/class.h"
#include "core/object/classes/object_attr.h"
#include "core/object/interfaces/zovcore_forwarding.h"
#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Instance layout for the test classes. The attribute offsets are taken from it with offsetof, and
// the object header comes first, so the two long fields lie behind it.
struct probe {
    t_object ob;
    t_atom_long level;
    t_atom_long shade;
};

// Stands in as the constructor class_new is given. It makes no instance; the case that needs an
// object calls object_alloc on the class directly.
void *probe_new()
{
    return nullptr;
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Builds no prototype: records, for each build, the class's attribute
// names and the "default" each had then.
class recording_table : public zovcore_forwarding_interface {
public:
    using zovcore_forwarding_interface::zovcore_forwarding_interface;

    // Runs in the middle of a build and reads the class with the same attribute calls that finish
    // a waiting class elsewhere. Those reads must not start another build, or the tests would see
    // more than one entry.
    long class_buildprototype(zovclass *c) override
    {
        std::string seen = c->c_sym->s_name;
        long n = 0;
        t_symbol **names = nullptr;
        class_attr_getnames(c, &n, &names);
        std::vector<std::string> sorted;
        for (long i = 0; i < n; ++i) {
            long ac = 0;
            t_atom *av = nullptr;
            // With a zero count and a null pointer going in, the atoms come back in memory the
            // caller frees, once per attribute. An attribute without a default is logged as "-",
            // so a missing default differs from a default of 0.
            class_attr_attr_getvalueof(c, names[i], sym("default"), &ac, &av);
            sorted.push_back(std::string(names[i]->s_name) + "=" + (ac > 0 ? std::to_string(atom_getlong(av)) : "-"));
            sysmem_freeptr(av);
        }
        sysmem_freeptr(names);
        // Sorting makes the entry independent of the order in which the names are returned.
        std::sort(sorted.begin(), sorted.end());
        for (const std::string &s : sorted)
            seen += " " + s;
        builds.push_back(seen);
        return 0;
    }

    std::vector<std::string> builds;
};

class class_attrs_waiting_fixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    void SetUp() override
    {
        // The original interface is kept both as the forwarding target and as what TearDown puts
        // back.
        base_ = zovcore_get_interface();
        table_ = std::make_unique<recording_table>(base_);
        zovcore_set_interface(table_.get());
    }

    // Taking the table out builds whatever still waits, and those builds go to the table. It must
    // therefore still exist here; it is destroyed only later, with the fixture.
    void TearDown() override { zovcore_set_interface(base_); }

    // A registered class with one attribute whose default is 3.
    t_class *registered(const std::string &name, bool named_default = false)
    {
        // Leaves the class registered under "nobox". With named_default set, the "level" attribute
        // also carries a "defaultname", which makes registration finish the class at once instead
        // of leaving it waiting.
        t_class *c = class_new(name.c_str(), fn_cast<method>(probe_new), nullptr, sizeof(probe), nullptr, 0);
        class_addattr(c, attr_offset_new("level", _sym_long, 0, nullptr, nullptr, offsetof(probe, level)));
        class_attr_addattr_parse(c, sym("level"), "default", _sym_long, 0, "3");
        if (named_default)
            class_attr_addattr_parse(c, sym("level"), "defaultname", _sym_symbol, 0, "level_default");
        EXPECT_EQ(class_register(sym("nobox"), c), ERR_NONE);
        return c;
    }

    // Reads the table through the fixture's own pointer, so the log stays reachable while another
    // interface is installed.
    std::vector<std::string> &builds() { return table_->builds; }

    zovcore_interface *base_ = nullptr;
    std::unique_ptr<recording_table> table_;
};

TEST_F(class_attrs_waiting_fixture, a_class_is_finished_by_its_first_use_and_as_it_was_registered)
{
    // Each row is one use of a fresh class, with whether that use must end the waiting. Looking up
    // the prototype needs the finished attributes, whereas the name space and the method table do
    // not.
    struct {
        const char *what;
        std::function<void(t_class *)> use;
        bool finishes;
    } cases[] = {
        {"its first object", [](t_class *c) { object_free(object_alloc(c)); }, true},
        {"class_attr_get", [](t_class *c) { class_attr_get(c, sym("level")); }, true},
        {"class_attr_getnames",
         [](t_class *c) {
             long n = 0;
             t_symbol **names = nullptr;
             class_attr_getnames(c, &n, &names);
             sysmem_freeptr(names);
         },
         true},
        {"its prototype looked up", [](t_class *c) { class_extra_lookup(c, sym("prototype")); }, true},
        {"a default changed after registration",
         [](t_class *c) { class_attr_addattr_parse(c, sym("level"), "default", _sym_long, 0, "5"); }, true},
        {"an attribute added after registration",
         [](t_class *c) {
             class_addattr(c, attr_offset_new("shade", _sym_long, 0, nullptr, nullptr, offsetof(probe, shade)));
         },
         true},
        {"its name space looked up", [](t_class *c) { class_extra_lookup(c, sym("namespace")); }, false},
        {"its method table looked up", [](t_class *c) { class_extra_lookup(c, sym("methods")); }, false},
    };
    int i = 0;
    for (const auto &k : cases) {
        // A class is finished only once, so every row needs its own, named waiting_probe_0,
        // waiting_probe_1 and so on.
        std::string name = "waiting_probe_" + std::to_string(i++);
        t_class *c = registered(name);
        EXPECT_TRUE(class_attrs_waiting(c)) << k.what;
        EXPECT_TRUE(builds().empty()) << k.what;
        k.use(c);
        EXPECT_EQ(class_attrs_waiting(c), !k.finishes) << k.what;
        if (k.finishes) {
            // Built from what the class held when it was registered.
            ASSERT_EQ(builds().size(), 1u) << k.what;
            // The change that triggers the build must not show in it. Row 4 sets the default to 5
            // yet logs "waiting_probe_4 level=3", and row 5 adds "shade" yet logs only "level".
            EXPECT_EQ(builds()[0], name + " level=3") << k.what;
        } else {
            EXPECT_TRUE(builds().empty()) << k.what;
        }
        // The next row starts by expecting an empty log.
        builds().clear();
    }
}

TEST_F(class_attrs_waiting_fixture, a_class_naming_an_object_default_is_finished_at_registration)
{
    t_class *c = registered("waiting_probe_named", true);
    EXPECT_FALSE(class_attrs_waiting(c));
    ASSERT_EQ(builds().size(), 1u);
    EXPECT_EQ(builds()[0], "waiting_probe_named level=3");
}

TEST_F(class_attrs_waiting_fixture, the_table_going_out_builds_what_waits)
{
    t_class *c = registered("waiting_probe_table");
    // Read before the swap, since the swap brings the count down to zero. It is compared with at
    // least 1 because classes from elsewhere may be waiting too.
    long before = class_attrs_waiting_count();
    zovcore_set_interface(base_);
    EXPECT_FALSE(class_attrs_waiting(c));
    EXPECT_EQ(class_attrs_waiting_count(), 0);
    EXPECT_GE(before, 1);
    // The entry lands in the outgoing table, so the waiting classes are built before the new
    // interface takes over.
    ASSERT_EQ(builds().size(), 1u);
    EXPECT_EQ(builds()[0], "waiting_probe_table level=3");
    // Built once: the table coming back finds nothing waiting.
    zovcore_set_interface(table_.get());
    EXPECT_EQ(builds().size(), 1u);
}

TEST_F(class_attrs_waiting_fixture, a_freed_or_copied_class_leaves_nothing_waiting)
{
    t_class *freed = class_new("waiting_probe_freed", fn_cast<method>(probe_new), nullptr, sizeof(probe), nullptr, 0);
    class_addattr(freed, attr_offset_new("level", _sym_long, 0, nullptr, nullptr, offsetof(probe, level)));
    // Puts the class on the waiting list by calling the two registration steps directly, without
    // class_register, so that it can be freed while it waits.
    class_attrs_register(freed);
    class_attrs_registered(freed);
    long waiting = class_attrs_waiting_count();
    class_free(freed);
    // Freeing takes exactly this class off the list, and the empty log shows it is dropped without
    // being built.
    EXPECT_EQ(class_attrs_waiting_count(), waiting - 1);
    EXPECT_TRUE(builds().empty());

    t_class *source = registered("waiting_probe_source");
    // Copying a waiting class finishes the source first. The alias then has nothing left to wait
    // for, and the pair accounts for a single build.
    ASSERT_EQ(class_alias(source, sym("waiting_probe_alias")), ERR_NONE);
    EXPECT_FALSE(class_attrs_waiting(source));
    t_class *alias = class_findbyname(sym("nobox"), sym("waiting_probe_alias"));
    ASSERT_NE(alias, nullptr);
    EXPECT_FALSE(class_attrs_waiting(alias));
    EXPECT_EQ(builds().size(), 1u);
}

TEST_F(class_attrs_waiting_fixture, threads_asking_at_once_build_it_once_and_see_it_built)
{
    t_class *c = registered("waiting_probe_threads");
    std::atomic<int> ready{0};
    std::atomic<int> finished_seen{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            ready.fetch_add(1);
            // Spins until all four threads have arrived, so that their first uses of the class
            // overlap as closely as possible.
            while (ready.load() < 4) {
            }
            // The lookup comes first because it is what triggers the build. A thread counts only
            // if it got the attribute and then no longer sees the class waiting, so one that
            // returned before another thread's build was done would be missed in the total.
            if (class_attr_get(c, sym("level")) && !class_attrs_waiting(c))
                finished_seen.fetch_add(1);
        });
    // Joining first means the log, which has no lock of its own, is read only after every thread
    // is done.
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(finished_seen.load(), 4);
    EXPECT_EQ(builds().size(), 1u);
}

} // namespace
