// How each syntax splits text into coloured tokens, and how registered
// function names change that.
#include "ui/text/syntax_names.h"
#include "ui/text/syntax_tokenisers.h"

#include "support/kernel_fixture.h"
#include "zov/jed.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Tokens = std::vector<std::pair<std::string, int>>;

// Every token's text (without the blanks around it) and type.
Tokens tokenise(juce::CodeTokeniser &tokeniser, const std::string &text)
{
    juce::CodeDocument doc;
    doc.replaceAllContent(juce::String::fromUTF8(text.c_str()));
    juce::CodeDocument::Iterator it(doc);
    Tokens out;
    // Each pass reads one token and works out its text from the iterator's position before and
    // after, since readNextToken returns only the type.
    while (!it.isEOF()) {
        int start = it.getPosition();
        int type = tokeniser.readNextToken(it);
        // EXPECT_GT records a failure without leaving the function, so the break below is still
        // needed: a tokeniser that consumes nothing would otherwise keep this loop going for ever.
        EXPECT_GT(it.getPosition(), start) << "no progress in: " << text;
        if (it.getPosition() <= start)
            break;
        // A read may take in blanks along with its token. In "foo (x)", a read that starts at the
        // blank and ends after the parenthesis gives " (", trimmed to "(".
        juce::String token = doc.getAllContent().substring(start, it.getPosition()).trim();
        // A read of blanks alone trims to nothing and is dropped, so the expected lists never
        // mention white space.
        if (token.isNotEmpty())
            out.emplace_back(token.toStdString(), type);
    }
    return out;
}

enum class Syntax { js, expr, json, coll };

// The caller owns the tokeniser, and each case gets a new one. Registered names are held in static
// lists instead, so a new tokeniser still sees them.
std::unique_ptr<juce::CodeTokeniser> make(Syntax s)
{
    switch (s) {
    case Syntax::js: return std::make_unique<JSCodeTokeniser>();
    case Syntax::expr: return std::make_unique<ExprCodeTokeniser>();
    case Syntax::json: return std::make_unique<JSONCodeTokeniser>();
    case Syntax::coll: return std::make_unique<CollCodeTokeniser>();
    }
    // Every enumerator returns above; this is reached only by a value outside the enum.
    return nullptr;
}

struct Case
{
    const char *what;
    Syntax syntax;
    std::string text;
    // Types are indices into the syntax's own colour scheme, so a number means different things in
    // different syntaxes: 1 is a comment in js but a key in json.
    Tokens expected;
};

class SyntaxTokenisers : public ::testing::Test
{
protected:
    // Runs once for the whole suite, not before each test. Names registered by one test therefore
    // stay for the tests that follow, so the other tests use texts without those names.
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(SyntaxTokenisers, SplitTextIntoTypedTokens)
{
    const std::string name65(65, 'q');
    // Neighbouring text often decides the type. In js "-3" is one number while "-x" is an operator
    // and a name; "0x" without digits gives an error token "0" and then the name "x". In json a
    // string is type 1 when a colon follows, even after a blank, and type 4 otherwise.
    const std::vector<Case> cases = {
        {"js call with a blank before the parenthesis", Syntax::js, "foo (x)",
         {{"foo", 11}, {"(", 8}, {"x", 3}, {")", 8}}},
        {"js number sign word and keywords by length", Syntax::js, "#include include if static instanceof",
         {{"#include", 3}, {"include", 2}, {"if", 2}, {"static", 2}, {"instanceof", 2}}},
        {"js single letters and long names are plain", Syntax::js, "i " + name65, {{"i", 3}, {name65, 3}}},
        {"js strings of every quote", Syntax::js, "`a b` 'c\\'d' \"open",
         {{"`a b`", 6}, {"'c\\'d'", 6}, {"\"open", 6}}},
        {"js comments and division", Syntax::js, "x /= 2 // c\n/* b */ y / z",
         {{"x", 3}, {"/=", 7}, {"2", 4}, {"// c", 1}, {"/* b */", 1}, {"y", 3}, {"/", 7}, {"z", 3}}},
        {"js signs, increments and doubled operators", Syntax::js, "a++ b+= c-- -3 -x a<<=b && !=",
         {{"a", 3}, {"++", 7}, {"b", 3}, {"+=", 7}, {"c", 3}, {"--", 7}, {"-3", 4}, {"-", 7}, {"x", 3},
          {"a", 3}, {"<<=", 7}, {"b", 3}, {"&&", 7}, {"!=", 7}}},
        {"js numbers in the toolkit's order", Syntax::js, "0x1F 0x 1e5 2f 08 .5 . ?",
         {{"0x1F", 4}, {"0", 0}, {"x", 3}, {"1e5", 5}, {"2f", 5}, {"08", 4}, {".5", 5}, {".", 9}, {"?", 7}}},
        {"js unknown characters", Syntax::js, "$ a", {{"$", 0}, {"a", 3}}},
        {"expr call needs the parenthesis next", Syntax::expr, "foo (x) foo(x)",
         {{"foo", 3}, {"(", 8}, {"x", 3}, {")", 8}, {"foo", 11}, {"(", 8}, {"x", 3}, {")", 8}}},
        {"expr constants and keywords", Syntax::expr, "e pi SQRT1_2 in1 out19 History Param",
         {{"e", 3}, {"pi", 12}, {"SQRT1_2", 12}, {"in1", 2}, {"out19", 2}, {"History", 2}, {"Param", 2}}},
        {"expr has no backquote strings or number-sign names", Syntax::expr, "` #a",
         {{"`", 0}, {"#", 0}, {"a", 3}}},
        {"json keys by the colon", Syntax::json, "{\"a\" : 1, true}",
         {{"{", 6}, {"\"a\"", 1}, {":", 7}, {"1", 2}, {",", 7}, {"true", 1}, {"}", 6}}},
        {"json values, division and no comments", Syntax::json, "\"b\" / 2.5 //",
         {{"\"b\"", 4}, {"/", 5}, {"2.5", 3}, {"/", 5}, {"/", 5}}},
        {"coll index before the comma", Syntax::coll, "1, abc 2.5;",
         {{"1", 1}, {",", 7}, {"abc", 4}, {"2.5", 3}, {";", 7}}},
        {"coll signed and pointed numbers keep their type", Syntax::coll, "abc, -1 , .5, \"s\" ,",
         {{"abc", 1}, {",", 7}, {"-1", 2}, {",", 7}, {".5", 3}, {",", 7}, {"\"s\"", 1}, {",", 7}}},
    };
    for (const Case &c : cases) {
        auto tokeniser = make(c.syntax);
        // Comparing whole vectors checks the number, order, text and type of the tokens at once. A
        // mismatch doesn't stop the loop, so the remaining cases still run.
        EXPECT_EQ(tokenise(*tokeniser, c.text), c.expected) << c.what;
    }
}

// The last argument of syntax_addtoken picks the list: in js and expr, names added with 0 come out
// as type 10 and names added with 1 as type 11.
TEST_F(SyntaxTokenisers, RegisteredNamesColourLaterText)
{
    syntax_addtoken(gensym(".js"), "coreOne", 0);
    syntax_addtoken(gensym(".js"), "objOne", 1);
    syntax_addtoken(gensym(".js"), "coreOne", 0);
    // One character over the lookup limit. The name is still stored and counted, yet the text
    // below gets the plain type 3.
    syntax_addtoken(gensym(".js"), std::string(65, 'k').c_str(), 0);
    syntax_addtoken(gensym(".expr"), "exCore", 0);
    syntax_addtoken(gensym(".expr"), "exUser", 1);
    syntax_addtoken(gensym(".tarnexpr"), "wrongSyntax", 0);
    syntax_addtoken(gensym(".lua"), "luaName", 1);

    // The two are "coreOne" and the 65-character name; the repeated "coreOne" adds nothing, and
    // "objOne" went to the other list.
    EXPECT_EQ(JSTokeniser::coreFunctions.names.size(), 2u) << "a name is added once";
    EXPECT_TRUE(ZovLuaTokeniser::userFunctions.contains("luaName", 7));

    const std::vector<Case> cases = {
        {"js core and object functions", Syntax::js, "coreOne (a) objOne",
         {{"coreOne", 10}, {"(", 8}, {"a", 3}, {")", 8}, {"objOne", 11}}},
        {"js names over 64 characters are never looked up", Syntax::js, std::string(65, 'k'),
         {{std::string(65, 'k'), 3}}},
        {"expr core and user functions; the editor's syntax registers nothing", Syntax::expr,
         "exCore exUser wrongSyntax", {{"exCore", 10}, {"exUser", 11}, {"wrongSyntax", 3}}},
    };
    for (const Case &c : cases) {
        auto tokeniser = make(c.syntax);
        EXPECT_EQ(tokenise(*tokeniser, c.text), c.expected) << c.what;
    }
}

// The toolkit's own tokenisers supply the expected tokens, so no type numbers are written down
// here.
TEST_F(SyntaxTokenisers, LuaAndCppTokeniseAsTheToolkit)
{
    const std::string lua = "local x = 1.5 -- note\nif x then print(\"a\") end";
    const std::string cpp = "#include <a>\nint main() { return 0x1F; } // c";
    ZovLuaCodeTokeniser ours_lua;
    juce::LuaTokeniser theirs_lua;
    ZovCPlusPlusCodeTokeniser ours_cpp;
    juce::CPlusPlusCodeTokeniser theirs_cpp;
    EXPECT_EQ(tokenise(ours_lua, lua), tokenise(theirs_lua, lua));
    EXPECT_EQ(tokenise(ours_cpp, cpp), tokenise(theirs_cpp, cpp));
}

TEST_F(SyntaxTokenisers, SchemesNameEveryTypeInOrder)
{
    // The unique_ptr makes a row movable but not copyable. That is why the rows sit in a plain
    // array and are visited by reference: a vector would have to copy them from its initialiser
    // list.
    struct Row
    {
        std::unique_ptr<juce::CodeTokeniser> tokeniser;
        int types;
        const char *last;
    };
    Row rows[] = {
        {std::make_unique<JSCodeTokeniser>(), 12, "Zov JS Object Function"},
        {std::make_unique<JSONCodeTokeniser>(), 8, "Punctuation"},
        {std::make_unique<CollCodeTokeniser>(), 8, "Punctuation"},
        {std::make_unique<ExprCodeTokeniser>(), 13, "Expr Named Constant"},
        {std::make_unique<ZovLuaCodeTokeniser>(), 10, "Punctuation"},
        {std::make_unique<ZovCPlusPlusCodeTokeniser>(), 11, "Preprocessor"},
    };
    for (Row &r : rows) {
        auto scheme = r.tokeniser->getDefaultColourScheme();
        // This must be an ASSERT, as the next check indexes the last entry and a shorter scheme
        // would be read out of bounds. A wrong count ends the test, leaving later rows unchecked.
        ASSERT_EQ(scheme.types.size(), r.types) << r.last;
        EXPECT_EQ(scheme.types.getReference(r.types - 1).name, r.last);
        // Index 0 is the type the first test expects for characters a syntax doesn't know, such as
        // "$" in js.
        EXPECT_EQ(scheme.types.getReference(0).name, "Error");
    }
    // A colour the theme does not define paints nothing.
    EXPECT_EQ(JSCodeTokeniser().getDefaultColourScheme().types.getReference(11).colour,
              juce::Colours::transparentBlack);
}

}
