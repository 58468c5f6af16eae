/*
 * Answers whether an identifier is a keyword, a named constant or a registered function name, for
 * the code colouring. Keywords and constants sit in fixed tables, while function names arrive at
 * run time through syntax_addtoken, which picks one of six shared lists by syntax and flag. The
 * lists are static, so a name added once counts for all editors of that language. Nothing here
 * locks them, so adding must not overlap with lookups on another thread.
 */
#include "ui/text/syntax_names.h"

#include "zov/jed.h"
#include "zov/symbol.h"

#include <cstring>

SyntaxNameList JSTokeniser::coreFunctions;
SyntaxNameList JSTokeniser::zovObjectFunctions;
SyntaxNameList ExprTokeniser::coreFunctions;
SyntaxNameList ExprTokeniser::userFunctions;
SyntaxNameList ZovLuaTokeniser::coreFunctions;
SyntaxNameList ZovLuaTokeniser::userFunctions;

// Returns false for a name already present, which keeps its first place in the order. The name
// must not be null, since it is turned into a std::string.
bool SyntaxNameList::add(const char *name)
{
    // The index decides first, so the vector gets no duplicates and both always hold the same
    // names.
    if (!index.insert(name).second)
        return false;
    names.emplace_back(name);
    return true;
}

bool SyntaxNameList::contains(const char *token, std::size_t length) const
{
    // The token need not end in a zero, so its length is passed along. Testing for an empty index
    // first saves building a string for each identifier when nothing is registered.
    return !index.empty() && index.count(std::string(token, length)) != 0;
}

namespace {

// Tables by token length 2..6; index 0 holds the longer words.
using KeywordTable = const char *const *const[6];

bool in_table(const KeywordTable &table, const char *token, std::size_t length)
{
    // A length of 1 must stop here: it would select index 0, the row of long words.
    if (length < 2 || length > 16)
        return false;
    // Length 6, as in "typeof", reads index 5; length 8, as in "function", reads index 0.
    const char *const *row = table[length <= 6 ? length - 1 : 0];
    for (; *row; ++row)
        if (std::strlen(*row) == length && std::memcmp(*row, token, length) == 0)
            return true;
    return false;
}

// A word put in the row of another length is never found, because the token's length alone selects
// the row. Each row needs its closing nullptr, which ends the search.
const char *const js_other[] = {"continue", "default", "instanceof", "private", "protected",
                                "function", "volatile", "extends", "require", "include", nullptr};
const char *const js_2[] = {"if", "do", "or", "in", nullptr};
const char *const js_3[] = {"for", "int", "new", "try", "xor", "and", "var", "not", "let", nullptr};
const char *const js_4[] = {"void", "this", "true", "with", "else", "null", "enum", "case", "goto", nullptr};
const char *const js_5[] = {"while", "bitor", "break", "catch", "class", "compl", "const",
                            "false", "throw", "final", "or_eq", "super", "async", "await", nullptr};
const char *const js_6[] = {"return", "typeof", "and_eq", "bitand", "delete", "double", "extern",
                            "friend", "inline", "not_eq", "public", "sizeof", "static", "switch",
                            "xor_eq", "import", "export", nullptr};
KeywordTable js_keywords = {js_other, js_2, js_3, js_4, js_5, js_6};

const char *const expr_other[] = {"continue", "require", "History", nullptr};
const char *const expr_2[] = {"if", "do", "or", "in", nullptr};
const char *const expr_3[] = {"for", "xor", "and", "not", "out", "in1", "in2", "in3", "in4", "in5",
                              "in6", "in7", "in8", "in9", nullptr};
const char *const expr_4[] = {"else", "out1", "out2", "out3", "out4", "out5", "out6", "out7", "out8",
                              "out9", "in10", "in11", "in12", "in13", "in14", "in15", "in16", "in17",
                              "in18", "in19", nullptr};
const char *const expr_5[] = {"out10", "out11", "out12", "out13", "out14", "out15", "out16",
                              "out17", "out18", "out19", "while", "break", "Param", nullptr};
const char *const expr_6[] = {"return", nullptr};
KeywordTable expr_keywords = {expr_other, expr_2, expr_3, expr_4, expr_5, expr_6};

// Matching is case-sensitive: "pi" and "PI" are both constants, but "Pi" is not.
const char *const expr_constants[] = {
    "pi", "twopi", "halfpi", "invpi", "degtorad", "radtodeg", "e", "ln2", "ln10", "log10e",
    "log2e", "sqrt2", "sqrt1_2", "PI", "TWOPI", "HALFPI", "INVPI", "DEGTORAD", "RADTODEG", "E",
    "LN2", "LN10", "LOG10E", "LOG2E", "SQRT2", "SQRT1_2", nullptr};

}

bool JSTokeniser::isReservedKeyword(const char *token, std::size_t length)
{
    return in_table(js_keywords, token, length);
}

bool ExprTokeniser::isReservedKeyword(const char *token, std::size_t length)
{
    return in_table(expr_keywords, token, length);
}

bool ExprTokeniser::isNamedConstant(const char *token, std::size_t length)
{
    // Single letters are plain names: "e" stays a variable.
    if (length < 2)
        return false;
    for (const char *const *name = expr_constants; *name; ++name)
        if (std::strlen(*name) == length && std::memcmp(*name, token, length) == 0)
            return true;
    return false;
}

// A nonzero flag selects the user or object list, zero the core list. A syntax other than the
// three below is ignored without notice, and so is a null argument.
void syntax_addtoken(t_symbol *syntax, const char *name, long flag)
{
    if (!syntax || !name)
        return;
    // Expressions are registered as ".expr" though their editors select ".tarnexpr".
    if (syntax == gensym(".js"))
        (flag ? JSTokeniser::zovObjectFunctions : JSTokeniser::coreFunctions).add(name);
    else if (syntax == gensym(".expr"))
        (flag ? ExprTokeniser::userFunctions : ExprTokeniser::coreFunctions).add(name);
    else if (syntax == gensym(".lua"))
        (flag ? ZovLuaTokeniser::userFunctions : ZovLuaTokeniser::coreFunctions).add(name);
}
