// The process-wide function names the code colouring knows, and the
// keyword and constant tables it compares identifiers with.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

// Names kept in order of adding, with an index so that a thousand names
// cost no more to look up than ten. Plain standard containers: these live
// until the process ends, past the toolkit's leak checks.
struct SyntaxNameList
{
    std::vector<std::string> names;
    std::unordered_set<std::string> index;

    bool add(const char *name);
    bool contains(const char *token, std::size_t length) const;
};

struct JSTokeniser
{
    static SyntaxNameList coreFunctions;
    static SyntaxNameList zovObjectFunctions;
    static bool isReservedKeyword(const char *token, std::size_t length);
};

struct ExprTokeniser
{
    static SyntaxNameList coreFunctions;
    static SyntaxNameList userFunctions;
    static bool isReservedKeyword(const char *token, std::size_t length);
    static bool isNamedConstant(const char *token, std::size_t length);
};

struct ZovLuaTokeniser
{
    static SyntaxNameList coreFunctions;
    static SyntaxNameList userFunctions;
};
