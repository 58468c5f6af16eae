/*
 * Tests the string object, which owns a growable text block and can carry a lock, through its C
 * functions, its named methods and the atom code that recognises it. Most tests build a string per
 * table row, run one operation on it and compare the text together with the s_size and s_len
 * fields, so the allocation rules are fixed as firmly as the results. Strings are handed to the
 * fixture's keep and freed after the test; blocks, handles and atom arrays returned to the caller
 * are freed by the test itself. Later tests cover conversion to symbols, parsing into string
 * objects, concurrent use and null arguments.
 */
#include "core/symbols/atoms/string.h"

#include "core/object/messages/dispatch.h"
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::L;
using zov_test::F;
using zov_test::S;
using zov_test::O;

// Shows a string that has no text block as "<null>", so the tables can tell it from one holding an
// empty text.
std::string text(t_string *x)
{
    const char *p = string_getptr(x);
    return p ? p : "<null>";
}

// Sets up the kernel and the string class, and owns the strings that tests pass to keep.
class StringTest : public ::testing::Test {
protected:
    // The kernel comes up first because class registration relies on it. Both calls run again
    // before each test, so they have to tolerate repetition.
    void SetUp() override
    {
        zov_test::kernel_init();
        string_initclass();
    }

    // Frees the kept strings even when an ASSERT ended the test early, since gtest still calls
    // this.
    void TearDown() override
    {
        for (t_string *x : strings_)
            object_free(x);
    }

    // Returns its argument so that it can wrap a creation call. A string passed here must not be
    // freed by the test as well, nor kept twice.
    t_string *keep(t_string *x)
    {
        strings_.push_back(x);
        return x;
    }

private:
    std::vector<t_string *> strings_;
};

TEST_F(StringTest, creation_copies_the_text)
{
    // s_size counts the block with its terminator and s_len the text alone, so "abc" gives 4 and
    // 3. No text means a null pointer with both at 0, while an empty text has a block of 1. The
    // two counted constructors differ at zero: string_new_fromcstring takes 0 or a negative length
    // as the whole text, string_new_len takes 0 literally.
    struct row {
        const char *name;
        std::function<t_string *()> make;
        std::string text;
        t_atom_long size;
        t_atom_long len;
        bool locked;
    } rows[] = {
        {"string_new", [] { return string_new("abc"); }, "abc", 4, 3, false},
        {"no text", [] { return string_new(nullptr); }, "<null>", 0, 0, false},
        {"empty text", [] { return string_new(""); }, "", 1, 0, false},
        {"locked", [] { return string_new_lock("ab"); }, "ab", 3, 2, true},
        {"locked without text", [] { return string_new_lock(nullptr); }, "<null>", 0, 0, true},
        {"first bytes", [] { return string_new_fromcstring("hello", 2); }, "he", 3, 2, false},
        {"length 0 means all", [] { return string_new_fromcstring("hello", 0); }, "hello", 6, 5, false},
        {"length beyond the text", [] { return string_new_fromcstring("hello", 10); }, "hello", 6, 5, false},
        {"negative length", [] { return string_new_fromcstring("hello", -3); }, "hello", 6, 5, false},
        {"fromcstring without text", [] { return string_new_fromcstring(nullptr, 3); }, "<null>", 0, 0, false},
        {"known length", [] { return string_new_len("hello", 5); }, "hello", 6, 5, false},
        {"known length inside a longer text", [] { return string_new_len("hello", 3); }, "hel", 4, 3, false},
        {"known length of nothing", [] { return string_new_len("hello", 0); }, "", 1, 0, false},
        {"known length without text", [] { return string_new_len(nullptr, 3); }, "<null>", 0, 0, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_string *x = keep(r.make());
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(object_classname(x), gensym("string"));
        EXPECT_EQ(text(x), r.text);
        EXPECT_EQ(x->s_size, r.size);
        EXPECT_EQ(x->s_len, r.len);
        EXPECT_EQ(x->s_flags, r.locked ? STRING_FLAG_LOCKED : 0);
        EXPECT_EQ(x->s_lock != nullptr, r.locked);
        // Read-locking returns the lock object, which is null for an unlocked string. The unlock
        // in the next statement pairs with it in both cases.
        EXPECT_EQ(string_rdlock(x), x->s_lock);
        string_rdunlock(x);
    }
    const char *src = "abc";
    t_string *x = keep(string_new(src));
    EXPECT_NE(string_getptr(x), src) << "the string owns a copy";
    // The copy belongs to the caller, hence the free below.
    char *copy = string_copycstr(x);
    EXPECT_STREQ(copy, "abc");
    EXPECT_NE(copy, string_getptr(x));
    sysmem_freeptr(copy);
}

TEST_F(StringTest, appends_grow_the_block_with_room_to_spare)
{
    // When the text and its terminator no longer fit, the new size is the old size plus the bytes
    // added plus 512. "abcde" has 6, so ten more give 6 + 10 + 512 = 528. From no text the old
    // size is 0, so "abc" gives 515. An append length that is negative or too large is cut to the
    // real length before this sum, which is why asking for 50 of "abc" adds 3. The own-text rows
    // pass a pointer into the very block that growing may move.
    struct row {
        const char *name;
        const char *start;
        std::function<void(t_string *)> op;
        std::string text;
        t_atom_long size;
    } rows[] = {
        {"grows to size + n + 512", "abcde", [](t_string *x) { string_append(x, "0123456789"); }, "abcde0123456789", 528},
        {"fits without growing", "ab", [](t_string *x) {
             // The argument is the total size wanted, not the extra room. With 100 bytes in place
             // the append needs only 5, so the size stays at 100.
             string_reserve(x, 100);
             string_append(x, "cd");
         }, "abcd", 100},
        {"exactly full grows", "ab", [](t_string *x) { string_append(x, "c"); }, "abc", 3 + 1 + 512},
        {"no text starts empty", nullptr, [](t_string *x) { string_append(x, "abc"); }, "abc", 515},
        {"empty append to no text", nullptr, [](t_string *x) { string_append(x, ""); }, "", 512},
        {"append_len part", "x", [](t_string *x) { string_append_len(x, "abcdef", 2); }, "xab", 2 + 2 + 512},
        {"append_len negative takes all", "x", [](t_string *x) { string_append_len(x, "abc", -1); }, "xabc", 2 + 3 + 512},
        {"append_len beyond the text", "x", [](t_string *x) { string_append_len_nolock(x, "abc", 50); }, "xabc", 2 + 3 + 512},
        {"null text appends nothing", "x", [](t_string *x) { EXPECT_EQ(string_append(x, nullptr), ERR_NONE); }, "x", 2},
        {"own text", "abc", [](t_string *x) { string_append(x, string_getptr(x)); }, "abcabc", 4 + 3 + 512},
        {"own text, part", "abc", [](t_string *x) { string_append_nolock(x, string_getptr(x) + 1); }, "abcbc", 4 + 2 + 512},
        {"reserve keeps the text", "abc", [](t_string *x) { EXPECT_EQ(string_reserve_nolock(x, 64), ERR_NONE); }, "abc", 64},
        {"reserve never shrinks", "abc", [](t_string *x) { string_reserve(x, 2); }, "abc", 4},
        {"reserve on no text", nullptr, [](t_string *x) { string_reserve(x, 8); }, "", 8},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_string *x = keep(string_new(r.start));
        r.op(x);
        EXPECT_EQ(text(x), r.text);
        EXPECT_EQ(x->s_size, r.size);
        EXPECT_EQ(x->s_len, static_cast<t_atom_long>(r.text.size()));
    }
}

TEST_F(StringTest, replacing_keeps_the_larger_block)
{
    // A result that fits reuses the block, so shortening never gives memory back: "abcdef"
    // replaced by "xy" still has 7 bytes. A longer one grows by the append rule, as 3 + 4 + 512
    // for "wxyz". Clearing a string that has no text leaves it without one, but replacing with
    // null empties an existing text. The own-tail row copies between overlapping parts of one
    // block.
    struct row {
        const char *name;
        const char *start;
        std::function<void(t_string *)> op;
        std::string text;
        t_atom_long size;
    } rows[] = {
        {"clear", "abc", [](t_string *x) { string_clear(x); }, "", 4},
        {"clear no text", nullptr, [](t_string *x) { string_clear_nolock(x); }, "<null>", 0},
        {"replace shorter", "abcdef", [](t_string *x) { string_replace(x, "xy"); }, "xy", 7},
        {"replace longer", "ab", [](t_string *x) { string_replace_nolock(x, "wxyz"); }, "wxyz", 3 + 4 + 512},
        {"replace with null clears", "ab", [](t_string *x) { string_replace(x, nullptr); }, "", 3},
        {"replace_len", "ab", [](t_string *x) { string_replace_len(x, "wxyz", 1); }, "w", 3},
        {"replace with its own tail", "abcdef", [](t_string *x) { string_replace(x, string_getptr(x) + 2); }, "cdef", 7},
        {"setvaluetext", "abcdef", [](t_string *x) { EXPECT_EQ(string_setvaluetext(x, "q"), ERR_NONE); }, "q", 7},
        {"substitute", "a-b-c", [](t_string *x) { EXPECT_EQ(string_substitute(x, "-", "", 0), ERR_NONE); }, "abc", 6},
        {"substitute ignoring case", "xAx", [](t_string *x) { string_substitute(x, "a", "bb", 1); }, "xbbx", 4 + 4 + 512},
        {"substitute no text", nullptr, [](t_string *x) { EXPECT_EQ(string_substitute(x, "a", "b", 0), ERR_NONE); }, "<null>", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_string *x = keep(string_new(r.start));
        r.op(x);
        EXPECT_EQ(text(x), r.text);
        EXPECT_EQ(x->s_size, r.size);
    }
}

TEST_F(StringTest, chop_cuts_from_the_end)
{
    // Zero and negative counts do nothing, and a count beyond the length empties the text. The
    // block keeps its size throughout.
    struct row {
        const char *start;
        long n;
        std::string text;
    } rows[] = {
        {"abc", 3, ""}, {"abcd", 3, "a"}, {"abc", 5, ""}, {"abc", 0, "abc"}, {"abc", -1, "abc"}, {"", 1, ""}, {nullptr, 2, "<null>"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.start ? r.start : "null") + " by " + std::to_string(r.n));
        t_string *x = keep(string_new(r.start));
        // Taken before the chop so that the comparison below can show the block was not
        // reallocated.
        t_atom_long size = x->s_size;
        string_chop(x, r.n);
        EXPECT_EQ(text(x), r.text);
        EXPECT_EQ(x->s_len, r.start ? static_cast<t_atom_long>(r.text.size()) : 0);
        EXPECT_EQ(x->s_size, size);
    }
}

TEST_F(StringTest, setptr_takes_the_block)
{
    t_string *x = keep(string_new("old"));
    // The string takes this block over and frees it later, so it must come from sysmem and the
    // test doesn't free it.
    char *block = static_cast<char *>(sysmem_newptr(16));
    std::strcpy(block, "taken");
    string_setptr(x, block);
    EXPECT_EQ(string_getptr(x), block);
    EXPECT_EQ(x->s_len, 5);
    // The size is that of the block, not of the text, which leaves room for the append that
    // follows.
    EXPECT_EQ(x->s_size, 16);
    string_append(x, "!");
    EXPECT_EQ(text(x), "taken!");

    // Passing the pointer the string already holds must not release it first, or the string would
    // keep a freed block.
    string_setptr(x, const_cast<char *>(string_getptr(x)));
    EXPECT_EQ(text(x), "taken!") << "taking its own block again frees nothing";

    // All four bytes are letters with no terminator. The last one is given up for the zero, so
    // "abcd" reads as "abc".
    char *full = static_cast<char *>(sysmem_newptr(4));
    std::memcpy(full, "abcd", 4);
    string_setptr(x, full);
    EXPECT_EQ(text(x), "abc") << "a block without a terminator is cut to stay inside it";
    EXPECT_EQ(x->s_len, 3);

    // Null drops the text altogether, unlike string_clear, which keeps an empty block.
    string_setptr(x, nullptr);
    EXPECT_EQ(string_getptr(x), nullptr);
    EXPECT_EQ(x->s_size, 0);
    EXPECT_EQ(x->s_len, 0);
}

TEST_F(StringTest, values_as_atoms)
{
    t_string *x = keep(string_new("1 foo 2.5"));
    // A count of 0 with a null array asks the string to allocate one, which the caller then frees.
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(string_getvalueof(x, &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(av[0].a_type, ATOM_LONG);
    EXPECT_EQ(av[0].a_w.w_long, 1);
    EXPECT_EQ(av[1].a_type, ATOM_SYMBOL);
    EXPECT_EQ(av[1].a_w.w_sym, gensym("foo"));
    EXPECT_EQ(av[2].a_type, ATOM_FLOAT);
    sysmem_freeptr(av);

    t_atom local[1];
    // With an array supplied, the count is its capacity on entry and the number of atoms written
    // on return. Only the first of the three atoms fits.
    ac = 1;
    av = local;
    EXPECT_EQ(string_getvalueof(x, &ac, &av), ERR_NONE);
    EXPECT_EQ(ac, 1) << "the caller's array holds what fits";
    EXPECT_EQ(av, local);

    // Going back to text, a symbol with a space gets quotes so that it reads as one item again,
    // and a whole float keeps its point so that it does not turn into an integer.
    struct row {
        const char *name;
        std::vector<t_atom> atoms;
        std::string text;
    } rows[] = {
        {"numbers", {L(1), F(2.5)}, "1 2.5"},
        {"symbol with a space", {S("a b"), S("c")}, "\"a b\" c"},
        {"float with a point", {F(1.0)}, "1."},
        {"none", {}, ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // The same string is reused for all rows, so each call must fully replace the text left by
        // the one before. The empty row passes a null array with count 0.
        EXPECT_EQ(string_setvalueof(x, static_cast<long>(r.atoms.size()), r.atoms.empty() ? nullptr : const_cast<t_atom *>(r.atoms.data())), ERR_NONE);
        EXPECT_EQ(text(x), r.text);
    }
    t_string *empty = keep(string_new(nullptr));
    ac = 0;
    av = nullptr;
    EXPECT_EQ(string_getvalueof(empty, &ac, &av), ERR_NONE);
    EXPECT_EQ(ac, 0);
    // No text means no atoms and no allocation, so there is nothing to free here.
    EXPECT_EQ(av, nullptr);
}

TEST_F(StringTest, getvaluetext_fills_a_buffer_or_a_new_block)
{
    t_string *x = keep(string_new("hello"));
    // The size includes the terminator: 6 holds "hello" exactly, 4 leaves "hel" and 1 only the
    // zero.
    struct row {
        long size;
        std::string text;
    } rows[] = {{16, "hello"}, {6, "hello"}, {4, "hel"}, {1, ""}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.size);
        char buf[16];
        std::memset(buf, 'x', sizeof buf);
        long size = r.size;
        char *p = buf;
        EXPECT_EQ(string_getvaluetext(x, &size, &p), ERR_NONE);
        EXPECT_EQ(p, buf);
        EXPECT_EQ(std::string(buf), r.text);
        // The index is one past the terminator, where the fill byte must still be in place.
        EXPECT_EQ(buf[r.text.size() + 1], 'x') << "nothing written beyond the text";
    }
    // As with atoms, size 0 and a null pointer request a new block. The size comes back as 6,
    // terminator included, and the caller frees the block.
    long size = 0;
    char *p = nullptr;
    EXPECT_EQ(string_getvaluetext(x, &size, &p), ERR_NONE);
    EXPECT_STREQ(p, "hello");
    EXPECT_EQ(size, 6);
    EXPECT_EQ(sysmem_ptrsize(p), 6);
    sysmem_freeptr(p);

    // A string without text still yields a real block holding just the terminator, so the caller
    // can read it without a null check.
    t_string *none = keep(string_new(nullptr));
    size = 0;
    p = nullptr;
    EXPECT_EQ(string_getvaluetext(none, &size, &p), ERR_NONE);
    EXPECT_STREQ(p, "");
    EXPECT_EQ(size, 1);
    sysmem_freeptr(p);
    EXPECT_EQ(string_getvaluetext(x, nullptr, &p), ERR_FAILED);
}

TEST_F(StringTest, clones_have_their_own_text_and_lock)
{
    // The source is locked, so the clone must be locked too, but with a lock of its own; a shared
    // one would tie the two strings together.
    t_string *x = keep(string_new_lock("abc"));
    t_string *y = keep(string_clone(x));
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(text(y), "abc");
    EXPECT_NE(string_getptr(y), string_getptr(x));
    EXPECT_EQ(y->s_flags, STRING_FLAG_LOCKED);
    ASSERT_NE(y->s_lock, nullptr);
    EXPECT_NE(y->s_lock, x->s_lock);
    // Changing the clone shows that the text is a separate copy, not just a different pointer.
    string_append(y, "d");
    EXPECT_EQ(text(x), "abc");

    // The generic object clone must reach the string's own copying. A plain copy of the fields
    // would leave two objects owning one block, and both are freed at teardown.
    auto *z = reinterpret_cast<t_string *>(object_clone(&x->s_obj));
    ASSERT_NE(z, nullptr);
    keep(z);
    EXPECT_EQ(text(z), "abc");
    EXPECT_EQ(string_clone(nullptr), nullptr);
    t_string *none = keep(string_clone(keep(string_new(nullptr))));
    EXPECT_EQ(string_getptr(none), nullptr);

    t_string *dst = keep(string_new("old text"));
    EXPECT_EQ(string_clone_to_existing(x, dst), ERR_NONE);
    EXPECT_EQ(text(dst), "abc");
    // Each pair is refused before anything is written; the check after the loop confirms that dst
    // still holds "abc".
    struct row {
        const char *name;
        t_string *src;
        t_string *dst;
    } errors[] = {
        {"null source", nullptr, dst}, {"null destination", x, nullptr}, {"same string", x, x}, {"source without text", keep(string_new(nullptr)), dst},
    };
    for (const row &r : errors) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(string_clone_to_existing(r.src, r.dst), ERR_FAILED);
    }
    EXPECT_EQ(text(dst), "abc");
}

TEST_F(StringTest, blobs_hold_the_text_and_its_terminator)
{
    t_string *x = keep(string_new("abc"));
    t_handle h = nullptr;
    EXPECT_EQ(string_serializeblob(x, &h), ERR_NONE);
    ASSERT_NE(h, nullptr);
    // Three characters and the terminator.
    EXPECT_EQ(sysmem_handlesize(h), 4);
    EXPECT_STREQ(*h, "abc");
    sysmem_freehandle(h);
    EXPECT_EQ(string_serializeblob(x, nullptr), ERR_FAILED);
    EXPECT_EQ(string_serializeblob(nullptr, &h), ERR_FAILED);

    // The size given becomes the block size, and the text is cut to one byte less: size 3 turns
    // "hello" into "he". Reading stops at the blob's terminator, so "hi" with size 32 is fine
    // although the literal has 3 bytes. A size of zero or less fails, but not without effect: the
    // earlier text is gone.
    struct row {
        const char *name;
        long size;
        const char *blob;
        t_zov_err result;
        std::string text;
        t_atom_long alloc;
        t_atom_long len;
    } rows[] = {
        {"whole text", 6, "hello", ERR_NONE, "hello", 6, 5},
        {"cut to size - 1", 3, "hello", ERR_NONE, "he", 3, 2},
        {"larger block", 32, "hi", ERR_NONE, "hi", 32, 2},
        {"null text", 4, nullptr, ERR_NONE, "", 4, 0},
        {"size 0", 0, "hello", ERR_FAILED, "<null>", 0, 0},
        {"negative size", -5, "hello", ERR_FAILED, "<null>", 0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Starting from an existing text makes it visible whether a call replaces it, empties it
        // or drops it.
        t_string *y = keep(string_new("previous"));
        EXPECT_EQ(string_deserializeblob(y, r.size, r.blob), r.result);
        EXPECT_EQ(text(y), r.text);
        EXPECT_EQ(y->s_size, r.alloc);
        EXPECT_EQ(y->s_len, r.len);
    }
}

// After the conversion the atom refers to a symbol and no longer to the string object. The strings
// converted here are not passed to keep.
TEST_F(StringTest, string_toatom_turns_string_atoms_into_symbols)
{
    t_atom a = O(string_new("a b"));
    string_toatom(&a);
    EXPECT_EQ(a.a_type, ATOM_SYMBOL);
    EXPECT_EQ(a.a_w.w_sym, gensym("a b"));

    // The symbol follows the text as edits leave it.
    struct edited {
        const char *name;
        t_string *x;
        const char *text;
    };
    t_string *chopped = string_new("bang_symlen");
    // "bang_symlen" has 11 characters; taking 7 off leaves "bang". The symbol lookup has to use
    // the shortened length.
    string_chop(chopped, 7);
    t_string *appended = string_new("symlen_");
    string_append(appended, "appended_past_sixteen");
    t_string *replaced = string_new("symlen_long_text_before");
    string_replace(replaced, "int");
    t_string *blob = string_new("x");
    // A block of 4 holds three characters and the terminator, so the text becomes "sym".
    string_deserializeblob(blob, 4, "symlen_blob");
    const edited rows[] = {{"chopped to a predefined name", chopped, "bang"},
                           {"appended", appended, "symlen_appended_past_sixteen"},
                           {"replaced by a shorter text", replaced, "int"},
                           {"cut to its block", blob, "sym"},
                           {"made with its length", string_new_len("symlen_len", 10), "symlen_len"}};
    for (const edited &r : rows) {
        SCOPED_TRACE(r.name);
        t_atom e = O(r.x);
        string_toatom(&e);
        EXPECT_EQ(e.a_type, ATOM_SYMBOL);
        EXPECT_EQ(e.a_w.w_sym, gensym(r.text));
    }

    // A string without text becomes the empty symbol, so the atom is still valid.
    t_atom none = O(string_new(nullptr));
    string_toatom(&none);
    EXPECT_EQ(none.a_type, ATOM_SYMBOL);
    EXPECT_EQ(none.a_w.w_sym, gensym(""));

    // An object whose class has another name must be left alone. The object is freed before its
    // class at the end of the test.
    t_class *plain = class_new("zovtest_notstring", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    void *other = object_alloc(plain);
    struct row {
        const char *name;
        t_atom a;
    } unchanged[] = {{"integer", L(3)}, {"symbol", S("s")}, {"null object", O(nullptr)}, {"object of another class", O(other)}};
    for (const row &r : unchanged) {
        SCOPED_TRACE(r.name);
        // Works on a copy so that the row still holds the original atom to compare with.
        t_atom a = r.a;
        string_toatom(&a);
        EXPECT_EQ(a.a_type, r.a.a_type);
        EXPECT_EQ(a.a_w.w_long, r.a.a_w.w_long);
    }
    string_toatom(nullptr);
    object_free(other);
    class_free(plain);
}

// Objects of another class that is also named "string" answer through
// their "getptr" method, or give the empty symbol without one.
struct other_string {
    // The object header has to come first, because a pointer to the struct is also used as a
    // pointer to the object.
    t_object ob;
    const char *text;
};

// Has the role of the string class's own "getptr": it takes the object and returns its text.
const char *other_getptr(other_string *x)
{
    return x->text;
}

TEST_F(StringTest, atom_getsym_reads_the_text_of_string_objects)
{
    t_string *x = keep(string_new("hello world"));
    t_string *locked = keep(string_new_lock("locked"));
    t_string *none = keep(string_new(nullptr));
    // Shares only the name with the real string class; its objects have a different layout, so the
    // text can be had only by calling the method, not by reading string fields.
    t_class *other = class_new("string", nullptr, nullptr, sizeof(other_string), nullptr, 0);
    class_addmethod(other, fn_cast<method>(other_getptr), "getptr", ATOM_PRIVATE, 0);
    // The same class name again, but with no "getptr" to call.
    t_class *mute = class_new("string", nullptr, nullptr, sizeof(other_string), nullptr, 0);
    auto *o = static_cast<other_string *>(object_alloc(other));
    o->text = "answered";
    auto *m = static_cast<other_string *>(object_alloc(mute));
    // atomisstring goes by the class name, so both foreign classes count as strings. The empty
    // symbol is the answer for a string without text and for an integer alike, so it alone does
    // not tell them apart.
    struct row {
        const char *name;
        t_atom a;
        t_symbol *sym;
        long isstring;
    } rows[] = {
        {"string", O(x), gensym("hello world"), 1},
        {"locked string", O(locked), gensym("locked"), 1},
        {"string without text", O(none), gensym(""), 1},
        {"other class with getptr", O(o), gensym("answered"), 1},
        {"other class without getptr", O(m), gensym(""), 1},
        {"symbol", S("s"), gensym("s"), 0},
        {"integer", L(1), gensym(""), 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(atom_getsym(&r.a), r.sym);
        EXPECT_EQ(atomisstring(&r.a), r.isstring);
    }
    // Objects go before the classes they were made from. The three real strings are left to the
    // fixture.
    object_free(o);
    object_free(m);
    class_free(other);
    class_free(mute);
}

TEST_F(StringTest, the_reader_makes_string_objects_on_request)
{
    long ac = 0;
    t_atom *av = nullptr;
    // Only words become string objects. Numbers, the dollar argument and the semicolon keep their
    // own atom types, and the quoted "a b" is one item, which makes seven atoms.
    atom_setparse_flags(&ac, &av, "foo 12 \"a b\" $1 1.5 ; bar", READFLAG_STRING_OBJECTS);
    ASSERT_EQ(ac, 7);
    // The text is compared for object atoms only; for the other types it is just a label.
    struct row {
        short type;
        std::string text;
    } expected[] = {
        {ATOM_OBJECT, "foo"}, {ATOM_LONG, "12"}, {ATOM_OBJECT, "a b"}, {ATOM_DOLLAR, "1"}, {ATOM_FLOAT, ""}, {ATOM_SEMICOLON, ""}, {ATOM_OBJECT, "bar"},
    };
    for (long i = 0; i < ac; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(av[i].a_type, expected[i].type);
        if (av[i].a_type == ATOM_OBJECT) {
            EXPECT_TRUE(atomisstring(&av[i]));
            EXPECT_EQ(text(static_cast<t_string *>(av[i].a_w.w_obj)), expected[i].text);
            // Freeing the array does not free the objects its atoms point to, so each is released
            // here first.
            object_free(av[i].a_w.w_obj);
        }
    }
    sysmem_freeptr(av);

    // A word longer than the 32,767 bytes of a symbol stays whole.
    std::string word(40000, 'w');
    ac = 0;
    av = nullptr;
    atom_setparse_flags(&ac, &av, word.c_str(), READFLAG_STRING_OBJECTS);
    ASSERT_EQ(ac, 1);
    ASSERT_TRUE(atomisstring(&av[0]));
    // The stored length proves that nothing was cut.
    EXPECT_EQ(static_cast<t_string *>(av[0].a_w.w_obj)->s_len, 40000);
    object_free(av[0].a_w.w_obj);
    sysmem_freeptr(av);

    ac = 0;
    av = nullptr;
    atom_setparse_flags(&ac, &av, "foo", 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(av[0].a_type, ATOM_SYMBOL) << "words are symbols without the flag";
    sysmem_freeptr(av);
}

TEST_F(StringTest, methods_are_reached_by_name)
{
    t_string *x = keep(string_new("abc"));
    // Looks the method up by name and fills the unused argument slots with null, so every call
    // below passes the same eight arguments.
    auto call = [&](const char *name, void *p1 = nullptr, void *p2 = nullptr, void *p3 = nullptr, void *p4 = nullptr) {
        return object_method_imp(x, gensym(name), p1, p2, p3, p4, nullptr, nullptr, nullptr, nullptr);
    };
    EXPECT_EQ(call("getptr"), string_getptr(x));
    call("append", const_cast<char *>("def"));
    // Numbers travel as pointer-sized values. Chopping one character off "abcdef" leaves "abcde".
    call("chop", reinterpret_cast<void *>(1));
    EXPECT_EQ(text(x), "abcde");
    // The null in the last place arrives as ignorecase 0.
    call("substitute", const_cast<char *>("bcd"), const_cast<char *>("-"), nullptr);
    EXPECT_EQ(text(x), "a-e");
    call("replace", const_cast<char *>("xyz"));
    EXPECT_EQ(text(x), "xyz");
    call("reserve", reinterpret_cast<void *>(1000));
    EXPECT_EQ(x->s_size, 1000);
    call("setvaluetext", const_cast<char *>("1 2"));
    long ac = 0;
    t_atom *av = nullptr;
    // The generic call must find the string's own method: the text "1 2" comes back as two atoms
    // in an array the caller frees.
    EXPECT_EQ(object_getvalueof(x, &ac, &av), ERR_NONE);
    EXPECT_EQ(ac, 2);
    sysmem_freeptr(av);
    t_atom three = L(3);
    EXPECT_EQ(object_setvalueof(x, 1, &three), ERR_NONE);
    EXPECT_EQ(text(x), "3");
    long size = 0;
    char *p = nullptr;
    call("getvaluetext", &size, &p);
    EXPECT_STREQ(p, "3");
    sysmem_freeptr(p);
    call("clear");
    EXPECT_EQ(text(x), "");
    // The block passes to the string through "setptr", so it isn't freed here.
    char *block = newstr("set");
    call("setptr", block);
    EXPECT_EQ(string_getptr(x), block);
    t_handle h = nullptr;
    call("serializeblob", &h);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(*h, "set");
    sysmem_freehandle(h);
    // Size 8 is ample for "blob" and its terminator, so the text is not cut.
    call("deserializeblob", reinterpret_cast<void *>(8), const_cast<char *>("blob"));
    EXPECT_EQ(text(x), "blob");
    EXPECT_TRUE(class_clonable(object_class(x)));
}

TEST_F(StringTest, locked_strings_take_appends_from_several_threads)
{
    // Starts with an empty text, so the final length is exactly the number of characters appended.
    t_string *x = keep(string_new_lock(""));
    constexpr int threads = 4, each = 1000;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([x, t] {
            // Each thread adds its own letter, so the letters can be counted per thread
            // afterwards.
            const char piece[2] = {static_cast<char>('a' + t), '\0'};
            for (int i = 0; i < each; ++i) {
                string_append(x, piece);
                char buf[8];
                // The read after each append overlaps with growth in other threads, when the block
                // may move. Only the first 7 characters fit, and their content is not checked.
                long size = sizeof buf;
                char *p = buf;
                string_getvaluetext(x, &size, &p);
            }
        });
    // The threads must be finished before the checks, which read the fields and the text without
    // taking the lock.
    for (std::thread &t : pool)
        t.join();
    // An append lost in a race would make the text shorter than 4,000. Stopping here also keeps
    // the counting loop from running over a text of the wrong length.
    ASSERT_EQ(x->s_len, threads * each);
    std::vector<int> per(threads);
    for (const char *p = string_getptr(x); *p; ++p)
        ++per[*p - 'a'];
    // The order of the letters depends on scheduling, so only the count per thread is compared.
    EXPECT_EQ(per, std::vector<int>(threads, each));
}

TEST_F(StringTest, null_strings_are_refused_quietly)
{
    long ac = 0;
    t_atom *av = nullptr;
    t_handle h = nullptr;
    // Wrapping the calls in functions of one type lets functions with different parameters share a
    // loop; the index in the message tells which one failed.
    std::vector<std::function<t_zov_err()>> calls = {
        [] { return string_reserve(nullptr, 4); },
        [] { return string_append(nullptr, "a"); },
        [] { return string_append_len(nullptr, "a", 1); },
        [] { return string_replace(nullptr, "a"); },
        [] { return string_replace_len(nullptr, "a", 1); },
        [] { return string_substitute(nullptr, "a", "b", 0); },
        [&] { return string_getvalueof(nullptr, &ac, &av); },
        [] { return string_setvalueof(nullptr, 0, nullptr); },
        [] { return string_setvaluetext(nullptr, "a"); },
        [&] { return string_serializeblob(nullptr, &h); },
        [] { return string_deserializeblob(nullptr, 4, "a"); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i](), ERR_FAILED) << "call " << i;
    // Functions that return a pointer answer null instead of an error code.
    EXPECT_EQ(string_getptr(nullptr), nullptr);
    EXPECT_EQ(string_copycstr(nullptr), nullptr);
    EXPECT_EQ(string_rdlock(nullptr), nullptr);
    EXPECT_EQ(string_wrlock(nullptr), nullptr);
    // These calls have no result compared here; the test passes if they return without touching
    // the null pointer.
    string_clear(nullptr);
    string_chop(nullptr, 1);
    string_setptr(nullptr, nullptr);
    string_rdunlock(nullptr);
    string_wrunlock(nullptr);
    string_free(nullptr);
}

}
