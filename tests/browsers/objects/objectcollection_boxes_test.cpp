// The boxes the patcher controller makes join the "recent" objects of the
// patcher's name space when it is asked to collect them.
#include "browsers/objects/objectcollection.h"
#include "tests/ui/editing/editing_fixture.h"

#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jpatcher_api.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <string>
#include <vector>

namespace {

using texts = std::vector<std::string>;

// Hands the same one-box dictionary to the patcher controller under two sets of flags, and after
// each call reads back the "recent" list of the name space "box" and kind "newobj".
texts recent_objects()
{
    long n = 0;
    t_symbol **av = nullptr;
    objectcollection_itemsforkind(gensym("box"), gensym("newobj"), gensym("recent"), &n, &av);
    texts out;
    for (long i = 0; i < n; ++i)
        out.emplace_back(av[i]->s_name);
    sysmem_freeptr(av);
    return out;
}

class objectcollection_boxes_test : public zov_test::editing_test {
protected:
    void SetUp() override
    {
        editing_test::SetUp();
        objectcollection_initclass();
    }
    void make(long flags)
    {
        t_dictionary *d = dictionary_fromjson(
            R"({ "box" : { "zovclass" : "edbox", "patching_rect" : [ 10, 10, 50, 20 ] } })");
        t_atom a;
        atom_setobj(&a, d);
        jpatchercontroller_newobjects(controller(), flags, 1, &a);
        // The test owns the dictionary and the atom only points at it, so it is freed after the
        // call has returned.
        object_free(d);
    }
};

TEST_F(objectcollection_boxes_test, new_boxes_join_the_recent_objects_only_when_asked)
{
    make(0x10);
    EXPECT_EQ(recent_objects(), texts{});
    // 0x810 is 0x10 with the bit 0x800 added. Nothing else differs between the two calls, so that
    // bit alone puts "edbox" in the list.
    make(0x810);
    EXPECT_EQ(recent_objects(), texts{"edbox"});
}

}
