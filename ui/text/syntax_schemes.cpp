// Each tokeniser's colour scheme: entry n, its name and theme colour, paints token type n.
#include "ui/text/syntax_tokenisers.h"

#include "ui/text/theme_colour.h"

#include <initializer_list>
#include <utility>

namespace {

using Scheme = juce::CodeEditorComponent::ColourScheme;

// The order of the entries is the contract with the tokenisers, since a token type is used as an
// index into the scheme. Moving or dropping an entry shifts the colours of all that follow it.
Scheme scheme_of(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    Scheme scheme;
    // Setting a name the scheme already has replaces that entry instead of appending one, so names
    // must differ within a scheme. The colours are looked up now; a scheme made earlier keeps its
    // old ones after a theme change.
    for (const auto &[name, id] : entries)
        scheme.set(name, jed_theme_colour(id));
    return scheme;
}

// Matches the numbers json_token returns: 0 for errors, 1 for keys, 2 and 3 for numbers, 4 for
// strings, then 5 to 7 for operators, brackets and punctuation. Keys borrow the colour of
// JavaScript's core functions.
Scheme json_scheme()
{
    return scheme_of({{"Error", "jed_js_error"},
                      {"Identifier", "jed_js_corefunction"},
                      {"Integer", "jed_js_integer"},
                      {"Float", "jed_js_float"},
                      {"String", "jed_js_string"},
                      {"Operator", "jed_js_operator"},
                      {"Bracket", "jed_js_bracket"},
                      {"Punctuation", "jed_js_punctuation"}});
}

}

// The last two entries are types 10 and 11, which readNextToken gives to core functions and to
// object functions or calls.
Scheme JSCodeTokeniser::getDefaultColourScheme()
{
    return scheme_of({{"Error", "jed_js_error"},
                      {"Comment", "jed_js_comment"},
                      {"Keyword", "jed_js_keyword"},
                      {"Identifier", "jed_js_identifier"},
                      {"Integer", "jed_js_integer"},
                      {"Float", "jed_js_float"},
                      {"String", "jed_js_string"},
                      {"Operator", "jed_js_operator"},
                      {"Bracket", "jed_js_bracket"},
                      {"Punctuation", "jed_js_punctuation"},
                      {"JS Core Function", "jed_js_corefunction"},
                      {"Zov JS Object Function", "jed_js_zovfunction"}});
}

Scheme JSONCodeTokeniser::getDefaultColourScheme()
{
    return json_scheme();
}

// Collections can share the JSON scheme because both tokenisers get their types from json_token.
Scheme CollCodeTokeniser::getDefaultColourScheme()
{
    return json_scheme();
}

// Types 0 to 11 have the same meaning as in the JavaScript scheme; named constants are added at
// the end as type 12.
Scheme ExprCodeTokeniser::getDefaultColourScheme()
{
    return scheme_of({{"Error", "jed_expr_error"},
                      {"Comment", "jed_expr_comment"},
                      {"Keyword", "jed_expr_keyword"},
                      {"Identifier", "jed_expr_identifier"},
                      {"Integer", "jed_expr_integer"},
                      {"Float", "jed_expr_float"},
                      {"String", "jed_expr_string"},
                      {"Operator", "jed_expr_operator"},
                      {"Bracket", "jed_expr_bracket"},
                      {"Punctuation", "jed_expr_punctuation"},
                      {"Expr Core Function", "jed_expr_corefunction"},
                      {"Expr User Function", "jed_expr_userfunction"},
                      {"Expr Named Constant", "jed_expr_namedconstant"}});
}

// Here the operator is type 3 and comes before the identifier, as in JUCE's own C++ token types.
// In the JavaScript and expression schemes it is type 7, so the lists are not interchangeable.
Scheme ZovLuaCodeTokeniser::getDefaultColourScheme()
{
    return scheme_of({{"Error", "jed_expr_error"},
                      {"Comment", "jed_expr_comment"},
                      {"Keyword", "jed_expr_keyword"},
                      {"Operator", "jed_expr_operator"},
                      {"Identifier", "jed_expr_identifier"},
                      {"Integer", "jed_expr_integer"},
                      {"Float", "jed_expr_float"},
                      {"String", "jed_expr_string"},
                      {"Bracket", "jed_expr_bracket"},
                      {"Punctuation", "jed_expr_punctuation"}});
}

// Follows the same order as the Lua scheme, with the preprocessor added as type 10.
Scheme ZovCPlusPlusCodeTokeniser::getDefaultColourScheme()
{
    return scheme_of({{"Error", "jed_expr_error"},
                      {"Comment", "jed_expr_comment"},
                      {"Keyword", "jed_expr_keyword"},
                      {"Operator", "jed_expr_operator"},
                      {"Identifier", "jed_expr_identifier"},
                      {"Integer", "jed_expr_integer"},
                      {"Float", "jed_expr_float"},
                      {"String", "jed_expr_string"},
                      {"Bracket", "jed_expr_bracket"},
                      {"Punctuation", "jed_expr_punctuation"},
                      {"Preprocessor", "jed_cpp_preprocessor"}});
}
