// "jdatatest" and "fcb" as a locked view shows them: their grids drawn by
// the data-view component inside each box.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "tests/ui/ui_services_fixture.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/jdataview.h"
#include "ui/inspector/gui/datatest/datatest.h"

namespace {

// One box of each class is put into a patcher, shown in a view and compared as a picture with a
// stored golden image. The classes are registered once for the suite, after the base class has
// done its own setup, and the shared datatest state is reset before each test so that the drawn
// values do not depend on earlier tests.
class datatest_shown : public zov_test::view_drawing_test {
protected:
    static void SetUpTestSuite()
    {
        view_drawing_test::SetUpTestSuite();
        jdataview_initclass();
        jdatatest_initclass();
    }
    void SetUp() override
    {
        view_drawing_test::SetUp();
        zov_datatest::jdatatest_reset();
    }
};

TEST_F(datatest_shown, both_grids_in_a_locked_view)
{
    for (const auto &[cls, rect] : {std::pair{"jdatatest", "10 10 300 110"}, std::pair{"fcb", "10 130 300 110"}}) {
        t_dictionary *d = zov_test::box_dictionary({{"zovclass", cls}, {"patching_rect", rect}});
        ASSERT_NE(newobject_fromdictionary(patcher.patcher(), d), nullptr) << cls;
        object_free(d);
    }
    // The view holds both boxes with a margin of 10: they end at 10 + 300 = 310 across and 130 +
    // 110 = 240 down.
    t_object *v = view(true, 320, 250);
    zov_test::pump_for(100);
    zov_test::expect_matches_golden(snapshot(v), zov_test::source_folder("tests/ui/inspector/gui/datatest/golden"),
                                    "datatest_and_fcb");
}

}
