// Scheme requests turned into messages: the URL split, the pieces' atoms,
// their limits, and where each scheme's message goes.
#include "web/schemes/zov_scheme_message.h"

#include "support/message_receiver.h"

#include "zov/outlet.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace zov_test {
namespace {

// Follows a scheme request from URL to delivered message. cweb_zovurl_split parts scheme and rest,
// cweb_zovmessage_atoms cuts the rest into pieces and make_atom gives each its type;
// cweb_dozovmessage then sends them out of an outlet or to the object bound to the symbol zov.
// cweb_zovurl_dispatch sits above this and turns a reference search into a read of the page
// instead. Delivery is observed through named receivers, which write what they get to the shared
// g_received, so the tests clear it between requests.
class scheme_message : public evaluation_fixture {};

TEST_F(scheme_message, a_url_splits_at_its_first_colon_with_two_characters_after_it)
{
    // At least two characters must follow the colon: zov:ab splits, zov:a doesn't. Later colons
    // belong to the rest.
    const struct {
        const char *url;
        bool split;
        const char *scheme, *rest;
    } rows[] = {
        {"zovmessage:hello/1", true, "zovmessage", "hello/1"},
        {"zov://a/b", true, "zov", "//a/b"},
        {"zov:ab", true, "zov", "ab"},
        {"zov:a:b", true, "zov", "a:b"},
        {"zov:a", false, "", ""},
        {"zov:", false, "", ""},
        {"zovmessage", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto &r : rows) {
        // Fresh strings for each row, so that a refused URL shows that nothing was written to
        // them.
        std::string scheme, rest;
        EXPECT_EQ(cweb_zovurl_split(r.url, scheme, rest), r.split) << r.url;
        EXPECT_EQ(scheme, r.scheme) << r.url;
        EXPECT_EQ(rest, r.rest) << r.url;
    }
    std::string scheme, rest;
    EXPECT_FALSE(cweb_zovurl_split(nullptr, scheme, rest));
}

TEST_F(scheme_message, a_piece_becomes_an_integer_a_float_or_a_symbol)
{
    // A number is an optional minus, digits and at most one point, with at least one digit. So 7.
    // is the float 7, while a lone minus or point, a plus sign or a second point makes a symbol.
    // Empty text gives 0 as the result but still sets the atom, to the empty symbol.
    const struct {
        const char *text;
        long result;
        const char *atom;
    } rows[] = {
        {"", 0, "s:"},
        {"5", 1, "i5"},
        {"x", 1, "s:x"},
        {"-", 1, "s:-"},
        {".", 1, "s:."},
        {"-12", 1, "i-12"},
        {"42", 1, "i42"},
        {"2.5", 1, "d2.5"},
        {"7.", 1, "d7"},
        {".5", 1, "d0.5"},
        {"-0.25", 1, "d-0.25"},
        {"1.2.3", 1, "s:1.2.3"},
        {"1-2", 1, "s:1-2"},
        {"--1", 1, "s:--1"},
        {"-.", 1, "s:-."},
        {"12a", 1, "s:12a"},
        {"+1", 1, "s:+1"},
    };
    for (const auto &r : rows) {
        t_atom a;
        EXPECT_EQ(make_atom(&a, r.text), r.result) << r.text;
        EXPECT_EQ(atom_text_of(a), r.atom) << r.text;
        // The text form could hide a rounding difference, so the float is also compared with what
        // atof reads.
        if (a.a_type == ATOM_FLOAT) {
            EXPECT_EQ(atom_getfloat(&a), std::atof(r.text)) << r.text;
        }
    }
}

TEST_F(scheme_message, a_path_splits_at_unescaped_slashes_and_decodes_each_piece)
{
    // Splitting comes before decoding, so %2F puts a slash inside a piece without dividing it. An
    // escaped slash keeps its backslash, and a broken percent sequence stays as written. A slash
    // in first place belongs to the first piece: //a/b gives /, a and b. A trailing slash adds no
    // piece, but a double one inside gives an empty piece.
    const struct {
        const char *path;
        const char *atoms;
    } rows[] = {
        {"hello/world%201/2.5", "s:hello s:world 1 d2.5"},
        {"a\\/b", "s:a\\/b"},
        {"a/b/", "s:a s:b"},
        {"/a", "s:/a"},
        {"a//b", "s:a s: s:b"},
        {"//a/b", "s:/ s:a s:b"},
        {"hello/-12/1.2.3/7.", "s:hello i-12 s:1.2.3 d7"},
        {"a%2Fb", "s:a/b"},
        {"%zz/%4", "s:%zz s:%4"},
        {"a/b\\/", "s:a s:b\\/"},
        {"%E2%82%AC", "s:\xE2\x82\xAC"},
    };
    for (const auto &r : rows) {
        const std::vector<t_atom> atoms = cweb_zovmessage_atoms(r.path);
        EXPECT_EQ(atoms_text_of(static_cast<long>(atoms.size()), atoms.data()), r.atoms) << r.path;
    }
}

TEST_F(scheme_message, long_pieces_are_cut_on_a_whole_character_and_extra_pieces_dropped)
{
    // 1,022 bytes then a two-byte character: the character does not fit.
    const std::string two_byte = std::string(1022, 'a') + "\xC3\xA9" + "tail";
    const struct {
        std::string path;
        std::string piece;
    } rows[] = {
        {std::string(1023, 'a'), std::string(1023, 'a')},
        {std::string(5000, 'b'), std::string(1023, 'b')},
        {two_byte, std::string(1022, 'a')},
        {std::string(1021, 'a') + "%C3%A9x", std::string(1021, 'a') + "\xC3\xA9"},
    };
    for (const auto &r : rows) {
        const std::vector<t_atom> atoms = cweb_zovmessage_atoms(r.path.c_str());
        // One atom shows that the cut-off tail is dropped and doesn't become a second piece.
        ASSERT_EQ(atoms.size(), 1u);
        EXPECT_EQ(std::string(atom_getsym(&atoms[0])->s_name), r.piece) << r.path.size();
    }

    std::string many;
    // Piece i is the last digit of i, so the final atom tells which piece it was: index 1023 must
    // hold 3.
    for (int i = 0; i < 1100; ++i)
        many += std::to_string(i % 10) + "/";
    const std::vector<t_atom> atoms = cweb_zovmessage_atoms(many.c_str());
    ASSERT_EQ(atoms.size(), 1024u);
    EXPECT_EQ(atom_getlong(&atoms[1023]), 3);
    // 2048 characters are 1024 pieces of a digit and a slash, exactly the limit, and all of them
    // are kept.
    const std::vector<t_atom> exact = cweb_zovmessage_atoms(many.substr(0, 2048).c_str());
    EXPECT_EQ(exact.size(), 1024u);
}

TEST_F(scheme_message, zovmessage_goes_out_of_the_outlet_and_zov_to_the_application_object)
{
    // The symbol must be free, or the receiver below would take the place of another object bound
    // to it.
    ASSERT_EQ(gensym("zov")->s_thing, nullptr);
    named_receiver app("zov");
    named_receiver out("out");
    named_receiver owner("owner");
    // The outlet belongs to owner and is connected to out, so a message that went to the owner by
    // mistake would appear under a different name.
    void *outlet = outlet_new(owner.ptr(), nullptr);
    ASSERT_NE(outlet, nullptr);
    ASSERT_EQ(outlet_add(outlet, out.ptr()), 0);

    // For zovmessage the scheme is the message's name and all the pieces are arguments. For other
    // schemes the first piece is the name: zov with a/b/ sends a with the one argument b.
    const struct {
        const char *scheme, *path;
        std::vector<std::string> received;
    } rows[] = {
        {"zovmessage", "hello/world%201/2.5", {"out zovmessage s:hello s:world 1 d2.5"}},
        {"zovmessage", "/a", {"out zovmessage s:/a"}},
        {"zovmessage", "a//b", {"out zovmessage s:a s: s:b"}},
        {"zov", "hello/1", {"zov hello i1"}},
        {"zov", "open", {"zov open"}},
        {"zov", "a/b/", {"zov a s:b"}},
        {"other", "x/2.5", {"zov x d2.5"}},
    };
    for (const auto &r : rows) {
        g_received.clear();
        cweb_dozovmessage(outlet, r.scheme, r.path);
        EXPECT_EQ(g_received, r.received) << r.scheme << ":" << r.path;
    }
    // Deleted while the receivers still exist, since they leave scope after this line.
    outlet_delete(outlet);
}

TEST_F(scheme_message, a_reference_search_request_reads_the_page_again_instead_of_sending)
{
    named_receiver app("zov");
    named_receiver out("out");
    named_receiver box("box");
    // Here the box itself owns the outlet, as dispatch takes both: the box to read a page again,
    // the outlet for ordinary messages.
    void *outlet = outlet_new(box.ptr(), nullptr);
    ASSERT_EQ(outlet_add(outlet, out.ptr()), 0);
    auto *b = static_cast<t_object *>(box.ptr());

    // Not a file page: nothing at all, not even a message.
    cweb_zovurl_dispatch(b, outlet, gensym("http://127.0.0.1/ref.html"), "zov", "//db.refwindowsearch/metro");
    EXPECT_EQ(g_received, std::vector<std::string>{});
    // A file page: the box reads it again with the query.
    const std::string page = std::string("file://") + std::getenv("ZOV_TEST_SOURCE_DIR") + "/README.md";
    cweb_zovurl_dispatch(b, outlet, gensym(page.c_str()), "zov", "//db.refwindowsearch/metro");
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].rfind("box read s:" + page + "?search_results=", 0), 0u) << g_received[0];
    EXPECT_NE(g_received[0].find("&query=metro"), std::string::npos) << g_received[0];

    // The same words under the other scheme are a message.
    g_received.clear();
    // The search is recognised under zov alone. Under zovmessage the same path is split into two
    // pieces and leaves through the outlet.
    cweb_zovurl_dispatch(b, outlet, gensym(page.c_str()), "zovmessage", "db.refwindowsearch/metro");
    EXPECT_EQ(g_received, std::vector<std::string>{"out zovmessage s:db.refwindowsearch s:metro"});
    g_received.clear();
    // From the same file page, a zov request without the search prefix goes to the application
    // object as usual.
    cweb_zovurl_dispatch(b, outlet, gensym(page.c_str()), "zov", "open/1");
    EXPECT_EQ(g_received, std::vector<std::string>{"zov open i1"});
    outlet_delete(outlet);
}

}
}
