/*
 * Builds small file type lists from atoms and checks how they store entries, match file names and
 * convert to separate arrays of types and suffixes. Most tests start with list_of, which appends
 * symbols to an empty list, and read the result back through texts or straight from the entries. A
 * list holds at most 128 entries, and several cases push against that limit. An empty list is a
 * case of its own: it accepts files instead of refusing them. Lists are freed with sysmem_freeptr,
 * either by list_ptr or by hand.
 */
#include "core/path/files/fileformat.h"

#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using zov_test::type_code;

using zov_test::L;
using zov_test::S;

// Lets list_ptr release a list as the single block it is, also when an ASSERT leaves a test early.
struct list_deleter {
    void operator()(t_filetypelist *l) const { sysmem_freeptr(l); }
};
using list_ptr = std::unique_ptr<t_filetypelist, list_deleter>;

// The result of filetypelist_addtypes is ignored here, so a test may pass atoms that are not
// symbols and look at what was kept.
list_ptr list_of(std::vector<t_atom> atoms)
{
    list_ptr l(filetypelist_from_types(nullptr, 0));
    filetypelist_addtypes(l.get(), static_cast<long>(atoms.size()), atoms.data(), 1);
    return l;
}

// Reads the entries back as text, in list order. The output array is sized from ftl_count, so the
// list must not be null.
std::vector<std::string> texts(const t_filetypelist *l)
{
    std::vector<t_atom> out(static_cast<size_t>(l->ftl_count));
    filetypelist_gettypes(l, static_cast<long>(out.size()), out.data());
    std::vector<std::string> t;
    for (const t_atom &a : out)
        t.push_back(atom_getsym(&a)->s_name);
    return t;
}

class filetypelist_test : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(filetypelist_test, symbols_become_type_or_suffix_entries)
{
    list_ptr l = list_of({S("JSON"), S(".txt"), S("zip"), L(4), S(".Zovpat")});
    EXPECT_EQ(l->ftl_count, 4) << "the integer is skipped";
    EXPECT_EQ(texts(l.get()), (std::vector<std::string>{"JSON", ".txt", "zip", ".Zovpat"}));
    // A three-letter name is padded with a space to fill the four bytes of a type code, yet texts
    // gives it back as "zip" without the space.
    EXPECT_EQ(l->ftl_entries[2].ft_u.ft_type, type_code("zip "));
    // The list holds four entries, so TEXT lands at index 4 although the call returns 0 for the
    // integer beside it. Index 5 is then the first one past the end, and it gives null just as -1
    // does.
    std::vector<t_atom> again = {S("TEXT"), L(1)};
    EXPECT_EQ(filetypelist_addtypes(l.get(), 2, again.data(), 0), 0) << "not every atom was a symbol";
    EXPECT_EQ(filetypelist_gettypesym(l.get(), 4)->s_name, std::string("TEXT"));
    EXPECT_EQ(filetypelist_gettypesym(l.get(), 5), nullptr);
    EXPECT_EQ(filetypelist_gettypesym(l.get(), -1), nullptr);

    // Only the free entries are filled.
    std::vector<t_atom> many(130, S("TEXT"));
    // Five entries are in use, so 123 of the 130 atoms fit and the count stops at 128. The call
    // still returns 1: running out of room is not reported, only an atom of the wrong kind is.
    EXPECT_EQ(filetypelist_addtypes(l.get(), 130, many.data(), 1), 1);
    EXPECT_EQ(l->ftl_count, 128);

    t_filetype odd{};
    odd.ft_kind = 7;
    EXPECT_EQ(filetype_getsym(&odd), nullptr);
    l->ftl_entries[0] = odd;
    std::vector<t_atom> out(128);
    EXPECT_EQ(filetypelist_gettypes(l.get(), 128, out.data()), 0);
    EXPECT_STREQ(atom_getsym(&out[0])->s_name, "????");
}

TEST_F(filetypelist_test, a_file_matches_the_first_entry_of_its_suffix_or_type)
{
    list_ptr l = list_of({S(".txt"), S("JSON"), S(".zovpat")});
    struct row {
        const char *name;
        uint32_t type;
        long matches, index;
    };
    // Entries are tried in list order, each by its own kind. For "b.zovpat" with type JSON, entry
    // 1 matches by type before entry 2 can match by suffix, giving index 1. With type 0 only the
    // suffix is left, giving index 2.
    const row rows[] = {
        {"a.txt", 0, 1, 0},    {"A.TXT", 0, 0, -1}, // suffixes compare with case
        {"b.zovpat", type_code("JSON"), 1, 1}, {"b.zovpat", 0, 1, 2},
        {"c", type_code("JSON"), 1, 1},        {"c", 0, 0, -1},
    };
    for (const row &r : rows) {
        // The value 99 is no valid result, so the check shows that the index is written on a miss
        // too, as -1.
        long index = 99;
        EXPECT_EQ(filetypelist_file_matches(l.get(), r.name, r.type, &index), r.matches) << r.name;
        EXPECT_EQ(index, r.index) << r.name;
    }
    // A list without entries matches any name, and the index of -1 tells the caller that no entry
    // was responsible.
    list_ptr empty(filetypelist_from_types(nullptr, 0));
    long index = 99;
    EXPECT_EQ(filetypelist_file_matches(empty.get(), "anything", 0, &index), 1);
    EXPECT_EQ(index, -1);
}

TEST_F(filetypelist_test, contains_finds_the_entry_of_a_names_row_or_suffix)
{
    list_ptr l = list_of({S(".unreg"), S("TEXT")});
    t_filetype e{};
    // Unlike filetypelist_file_matches, this lookup ignores the case of the suffix: ".TXT" leads
    // to the type TEXT, and ".Unreg" to the entry ".unreg".
    EXPECT_EQ(fileformat_filetypelist_containsfiletype("x.TXT", &e, l.get()), 1);
    EXPECT_EQ(e.ft_kind, FILETYPE_KIND_TYPE);
    EXPECT_EQ(e.ft_u.ft_type, type_code("TEXT"));
    EXPECT_EQ(fileformat_filetypelist_containsfiletype("x.Unreg", &e, l.get()), 1);
    EXPECT_EQ(e.ft_kind, FILETYPE_KIND_SUFFIX);
    EXPECT_EQ(fileformat_filetypelist_containsfiletype("x.zovpat", &e, l.get()), 0);

    // With an empty list the entry is made from the name itself. A suffix known to the file
    // formats gives its type, an unknown one gives a suffix entry in lower case, and a name
    // without a suffix gives nothing and returns 0.
    list_ptr empty(filetypelist_from_types(nullptr, 0));
    EXPECT_EQ(fileformat_filetypelist_containsfiletype("x.zovpat", &e, empty.get()), 1);
    EXPECT_EQ(e.ft_u.ft_type, type_code("JSON"));
    EXPECT_EQ(fileformat_filetypelist_containsfiletype("x.Unreg", &e, empty.get()), 1);
    EXPECT_EQ(e.ft_kind, FILETYPE_KIND_SUFFIX);
    EXPECT_STREQ(e.ft_u.ft_suffix->s_name, ".unreg");
    EXPECT_EQ(fileformat_filetypelist_containsfiletype("nosuffix", &e, empty.get()), 0);
}

TEST_F(filetypelist_test, converts_to_and_from_types_and_suffixes)
{
    // Types and suffixes are interleaved on purpose. Each kind keeps its own order when split,
    // TEXT then JSON and .a then .b, but the order between the kinds is lost on the way back.
    list_ptr l = list_of({S(".a"), S("TEXT"), S(".b"), S("JSON")});
    t_types_and_suffixes *ts = nullptr;
    ASSERT_EQ(filetypelist_to_types_and_suffixes(l.get(), &ts), 1);
    ASSERT_EQ(ts->ts_numtypes, 2);
    ASSERT_EQ(ts->ts_numsuffixes, 2);
    EXPECT_EQ(ts->ts_types[0], type_code("TEXT"));
    EXPECT_EQ(ts->ts_types[1], type_code("JSON"));
    EXPECT_STREQ(ts->ts_suffixes[1]->s_name, ".b");
    t_filetypelist *back = nullptr;
    ASSERT_EQ(filetypelist_from_types_and_suffixes(ts, &back), 1);
    EXPECT_EQ(texts(back), (std::vector<std::string>{"TEXT", "JSON", ".a", ".b"})) << "types first";
    // The caller owns both results, and they are released differently: the list is one block,
    // while the pair of arrays has its own free function.
    sysmem_freeptr(back);
    types_and_suffixes_free(ts);

    // This structure lives on the stack, so it is paired with setup and cleanup instead of
    // types_and_suffixes_free. 100 types and 29 suffixes make 129, one more than a list holds, and
    // the conversion fails as a whole without handing out a shortened list.
    t_types_and_suffixes big{};
    types_and_suffixes_setup(&big, 100);
    big.ts_numtypes = 100;
    big.ts_numsuffixes = 29;
    back = nullptr;
    EXPECT_EQ(filetypelist_from_types_and_suffixes(&big, &back), 0) << "129 entries do not fit";
    EXPECT_EQ(back, nullptr);
    types_and_suffixes_cleanup(&big);
    // Cleanup also resets the pointer, so the structure does not keep the address of a released
    // array.
    EXPECT_EQ(big.ts_types, nullptr);
}

}
