// Drivers that list their devices on first need: adding one lists nothing;
// the first lookup of any kind lists once and answers what listing at
// set-up would have answered.
#include "audio/midi/sysmidi.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/class.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Its one "device" pair is named at creation and made at "listdevices".
struct t_lister {
    // This has to stay the first member, since the manager is handed the whole object and works
    // with it as a driver.
    t_sysmididriver d;
    t_symbol *device;
    // Nothing here sets the count at creation. The test expects 0 for a new object, so it relies
    // on object_alloc clearing the memory.
    long listings;
};

t_class *s_class = nullptr;

void *lister_new()
{
    return object_alloc(s_class);
}

void lister_info(t_lister *x)
{
    x->d.d_usable = 1;
}

void lister_setup(t_lister *, t_object *) {}

void lister_list(t_lister *x)
{
    // Counting comes before the ports are made, so a second "listdevices" would be seen whatever
    // became of its ports. Input 0 makes the output and 1 the input, both with the same name.
    ++x->listings;
    for (long input = 0; input < 2; ++input)
        sysmidi_createport(sysmidi_uniqueid(), nullptr, x->device, &x->d, input,
                           SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_SAVED);
}

t_lister *add_lister(const char *device)
{
    // The class is registered once per process and reused for each lister. Without "listdevices"
    // among its methods the manager would have nothing to call at the first lookup.
    if (!s_class) {
        s_class = class_new("zovlistlater", fn_cast<method>(lister_new), nullptr, sizeof(t_lister), nullptr, 0);
        class_addmethod(s_class, fn_cast<method>(lister_info), "mididriverinfo", 0);
        class_addmethod(s_class, fn_cast<method>(lister_setup), "setup", ATOM_PRIVATE, 0);
        class_addmethod(s_class, fn_cast<method>(lister_list), "listdevices", ATOM_PRIVATE, 0);
        class_register(sym("nobox"), s_class);
    }
    auto *x = static_cast<t_lister *>(object_new(sym("nobox"), sym("zovlistlater")));
    if (!x)
        return nullptr;
    x->d.d_name = sym("zovlistlater");
    // Unique over repeated runs in one process, so no name gets a number.
    static long made = 0;
    x->device = sym((std::string(device) + " " + std::to_string(++made)).c_str());
    // The name, the device and the usable mark are all set before "adddriver" hands the object to
    // the manager.
    lister_info(x);
    object_method(sysmidi_getinstance(), sym("adddriver"), sym("zovlistlater"), x);
    return x;
}

bool in_linklist(linklist *l, t_symbol *name)
{
    // Comparing pointers is enough, because gensym gives the same symbol for the same text.
    for (long i = 0; i < linklist_getsize(l); ++i)
        if (static_cast<t_midiportinfo *>(linklist_getindex(l, i))->name == name)
            return true;
    return false;
}

class sysmidi_listing : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The temporary home comes before kernel_init, so the kernel starts up with it in place.
        // It is kept for the rest of the process.
        home = new temp_home;
        kernel_init();
        sysmidi_createinstance();
    }

    static temp_home *home;
};

temp_home *sysmidi_listing::home = nullptr;

// Each kind of question, asked first after a driver is added, sees the
// driver's device.
TEST_F(sysmidi_listing, the_first_question_of_any_kind_lists_once)
{
    struct row {
        const char *device;
        std::function<bool(t_symbol *)> sees;
    };
    const row rows[] = {
        {"by name", [](t_symbol *n) { return sysmidi_nametoport(n, 1) != nullptr; }},
        {"by count", [](t_symbol *n) {
             // New ports go to the end of the list, so the device just added must be the last
             // output. The count has to trigger the listing, otherwise the index would point at an
             // older port.
             t_midiportinfo *last = sysmidi_indextoport(sysmidi_numoutports() - 1, 0);
             return last && last->name == n;
         }},
        {"by array", [](t_symbol *n) {
             // The call hands over an array that the caller must free. The name is compared before
             // that.
             t_midiportinfo **ports = nullptr;
             long count = sysmidi_getindexedports(1, &ports);
             bool found = count > 0 && ports[count - 1]->name == n;
             sysmem_freeptr(ports);
             return found;
         }},
        {"by view", [](t_symbol *n) { return in_linklist(sysmidi_getinports(sysmidi_getinstance()), n); }},
        {"by parsing", [](t_symbol *n) {
             // The returned number alone proves little, since an unknown name can fall back to
             // another port. Only the found flag tells that this name was matched.
             long abbrev = 0, found = 0;
             return sysmidi_parseport(n, 0, &abbrev, &found) != 0 && found;
         }},
        {"by opening", [](t_symbol *n) {
             sysmidi_openports(nullptr);
             return sysmidi_nametoport(n, 0) != nullptr;
         }},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.device);
        // Each row adds a lister of its own. Those of earlier rows have been listed already, so
        // only the new one is still waiting.
        t_lister *x = add_lister(r.device);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->listings, 0);
        EXPECT_TRUE(r.sees(x->device));
        EXPECT_EQ(x->listings, 1);
        // The other direction is asked afterwards. It must be answered from the same listing, so
        // the count stays at 1.
        EXPECT_NE(sysmidi_nametoport(x->device, 0), nullptr);
        EXPECT_EQ(x->listings, 1);
    }
}

}
