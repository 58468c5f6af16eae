/*
 * Makes sprintf boxes from the words of a format and checks the two messages that they answer:
 * "getargs", which tells the type of atom each conversion wants, and "eval", which writes the
 * finished text into the caller's buffer. The suite's setup registers the class before any box is
 * made. The helpers turn both answers into strings, so that a row of the table can hold a format,
 * its types, its input and its text side by side.
 */
#include "objects/control/common/sprintf_least.h"

#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SprintfLeastTest : public ::testing::Test {
protected:
    // The kernel comes first, as the class is registered with it; without sprintf_initclass the
    // class would not be there for make to find by name.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        sprintf_initclass();
    }

    // A box made from the format's words, as the units text gives them.
    static t_object *make(const std::vector<const char *> &words)
    {
        // Each word goes in as a symbol of its own, and the box joins them with spaces again: "%d"
        // and "Hz" with 440 give "440 Hz".
        std::vector<t_atom> av(words.size());
        for (size_t i = 0; i < words.size(); ++i)
            atom_setsym(&av[i], gensym(words[i]));
        return static_cast<t_object *>(
            object_new_typed(_sym_box, gensym("sprintf"), static_cast<long>(av.size()), av.data()));
    }

    // The atoms "getargs" names: "l" integer, "f" float, "s" symbol.
    static std::string kinds(t_object *x)
    {
        long ac = -1;
        t_atom *av = nullptr;
        // The box fills in the count and an array of atoms, and the array is then the caller's to
        // free.
        EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("getargs"), &ac, &av)), 0);
        std::string out;
        for (long i = 0; i < ac; ++i)
            out += atom_gettype(av + i) == ATOM_LONG ? 'l' : atom_gettype(av + i) == ATOM_FLOAT ? 'f' : 's';
        if (av)
            sysmem_freeptr(av);
        return out;
    }

    static std::string eval(t_object *x, std::vector<t_atom> atoms)
    {
        // The buffer is filled beforehand so that an "eval" that writes nothing gives "untouched",
        // which no row expects.
        char out[4096] = "untouched";
        object_method(x, gensym("eval"), out, reinterpret_cast<void *>(static_cast<t_ptr_int>(atoms.size())),
                      atoms.empty() ? nullptr : atoms.data());
        return out;
    }
};

t_atom l(t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

t_atom f(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

t_atom s(const char *v)
{
    t_atom a;
    atom_setsym(&a, gensym(v));
    return a;
}

TEST_F(SprintfLeastTest, each_conversion_takes_an_atom_of_its_type_in_order)
{
    struct row {
        std::vector<const char *> format;
        const char *kinds;
        std::vector<t_atom> atoms;
        const char *text;
    };
    // Atoms are converted to the type of the conversion: 2.7 for "%i" is cut to 2, and the integer
    // 12 for "%g" prints as 12. "%05.1f" pads 3.25 with zeros to five characters, and the tie
    // rounds to the even digit, giving "003.2".
    const row rows[] = {
        {{"%d", "Hz"}, "l", {l(440)}, "440 Hz"},
        {{"%i", "st"}, "l", {f(2.7)}, "2 st"},
        {{"%ld", "%%"}, "l", {l(50)}, "50 %"},
        {{"%.2f", "dB"}, "f", {f(3.14159)}, "3.14 dB"},
        {{"%e"}, "f", {f(1500)}, "1.500000e+03"},
        {{"%g", "ms"}, "f", {l(12)}, "12 ms"},
        {{"%s:", "%05.1f"}, "sf", {s("cut"), f(3.25)}, "cut: 003.2"},
        {{"100%%"}, "", {}, "100%"},
        // No conversion of ours: the text stays as written.
        {{"%x", "and", "50%"}, "", {}, "%x and 50%"},
        // Conversions without an atom left take nothing, and end the text.
        {{"%d", "to", "%d"}, "ll", {l(1)}, "1 to "},
    };
    for (const row &r : rows) {
        std::string format;
        for (const char *w : r.format)
            format += std::string(format.empty() ? "" : " ") + w;
        SCOPED_TRACE(format);
        t_object *x = make(r.format);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(kinds(x), r.kinds);
        EXPECT_EQ(eval(x, r.atoms), r.text);
        object_free(x);
    }
}

TEST_F(SprintfLeastTest, a_wide_conversion_fits_the_callers_buffer)
{
    t_object *x = make({"%5000d"});
    ASSERT_NE(x, nullptr);
    std::string text = eval(x, {l(7)});
    // The padding alone is 4999 spaces before the 7. The buffer of 4096 holds 4095 characters and
    // the terminator, so the 7 is cut off and the text ends in a space.
    EXPECT_EQ(text.size(), 4095u);
    EXPECT_EQ(text.back(), ' ');
    object_free(x);
}

}
