// Embedding and file-only snapshots: what the application builds turn off,
// in a program started in the editor mode without a database.
#include "parameters/snapshot/snapshot_file.h"

#include "support/kernel_fixture.h"
#include "support/snapshot_dicts.h"
#include "support/temp_home.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

// Symbols are interned, so equal text gives the same pointer and EXPECT_EQ can compare symbols
// directly.
t_symbol *s(const char *text)
{
    return gensym(text);
}

class snapshot_embed_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init(0x20);
        zov_test::make_user_folder(home());
    }

    static zov_test::temp_home &home()
    {
        // Built on the first call and kept until the program ends, so the suite setup and the test
        // share one home folder.
        static zov_test::temp_home h;
        return h;
    }
};

TEST_F(snapshot_embed_test, file_only_writes_the_file_and_embedding_reads_it_back)
{
    t_dictionary *d = dictionary_fromjson(zov_test::snapshot_json("Keys", "Patch", 6).c_str());
    ASSERT_NE(d, nullptr);
    // The flag read back is the opposite of the argument here: 1 leaves embed at 0 with the
    // content only in the file, and 0 further down brings the "snapshot" entry back with embed at
    // 1.
    snapshot_setembed(d, 1);
    EXPECT_EQ(snapshot_getembed(d), 0);
    EXPECT_FALSE(dictionary_hasentry(d, s("snapshot")));
    t_symbol *folder = nullptr, *file = nullptr;
    snapshot_getfilepathandname(d, &folder, &file);
    EXPECT_STREQ(file->s_name, "Keys.zovsnap");
    EXPECT_EQ(snapshot_fileexists(d), 1) << "the dictionary names the file that holds its content";

    snapshot_setembed(d, 0);
    EXPECT_EQ(snapshot_getembed(d), 1);
    t_object *payload = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, s("snapshot"), &payload), ERR_NONE) << "read back from the file";
    t_atom_long v = 0;
    dictionary_getlong(reinterpret_cast<t_dictionary *>(payload), s("value"), &v);
    EXPECT_EQ(v, 6);

    // A deleted file comes back from the dictionary.
    snapshot_deletefile(d);
    EXPECT_EQ(snapshot_fileexists(d), 0);
    // The out arguments are file first, then folder, the reverse of snapshot_getfilepathandname
    // above.
    snapshot_ensurefilesnapshot(d, &file, &folder);
    EXPECT_EQ(snapshot_fileexists(d), 1);
    object_free(d);
}

}
