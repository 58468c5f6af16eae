/*
 * Splits source text into tokens and returns for each the number that indexes its syntax's colour
 * scheme. The shared lex function skips blanks, consumes one token by the rules of a dialect and
 * reports its general kind, filling a Word for identifiers. The readNextToken methods then turn
 * that kind into a type number, looking words up in the keyword tables and the process-wide name
 * lists. JSON and collections go through json_token, which also looks past the token for a
 * separator. Unless the text has ended, a call must consume at least one character, or colouring
 * would not advance.
 */
#include "ui/text/syntax_tokenisers.h"

#include "ui/text/syntax_names.h"

namespace {

using Iterator = juce::CodeDocument::Iterator;
using Cpp = juce::CppTokeniserFunctions;
using juce::juce_wchar;

enum class Dialect { js, expr, json };

// What a token is before a syntax gives it its type number.
enum class Lex { error, comment, string, bracket, punctuation, op, integer, real, word };

// An identifier's first 64 characters as UTF-8 and its length in characters;
// longer ones are never compared.
struct Word
{
    static constexpr int limit = 64;
    // A character takes at most 4 bytes in UTF-8, so 64 of them and the closing zero fit in 257
    // bytes.
    char text[limit * 4 + 1];
    std::size_t bytes = 0;
    int length = 0;
};

// The "#" lets JavaScript private names such as "#count" be read as one word; in the other
// dialects it becomes an error token.
bool is_word_start(juce_wchar c, Dialect d)
{
    return juce::CharacterFunctions::isLetter(c) || c == '_' || c == '@' || (d == Dialect::js && c == '#');
}

bool is_word_body(juce_wchar c, Dialect d)
{
    return is_word_start(c, d) || juce::CharacterFunctions::isDigit(c);
}

void read_word(Iterator &source, Dialect d, Word &w)
{
    w.bytes = 0;
    w.length = 0;
    while (is_word_body(source.peekNextChar(), d)) {
        juce_wchar c = source.nextChar();
        // Characters past the limit are still consumed, so a long identifier stays one token, but
        // they are not stored. The length keeps counting, which lets comparable reject the word.
        if (++w.length > Word::limit)
            continue;
        juce::CharPointer_UTF8 end(w.text + w.bytes);
        end.write(c);
        w.bytes = static_cast<std::size_t>(end.getAddress() - w.text);
    }
    w.text[w.bytes] = 0;
}

// An error here means that no number was found. JUCE's parseNumber then leaves the iterator where
// it was, so callers can try another reading from the same place.
Lex number_lex(int cpp_type)
{
    if (cpp_type == juce::CPlusPlusCodeTokeniser::tokenType_float)
        return Lex::real;
    if (cpp_type == juce::CPlusPlusCodeTokeniser::tokenType_integer)
        return Lex::integer;
    return Lex::error;
}

void skip_if(Iterator &source, juce_wchar c)
{
    if (source.peekNextChar() == c)
        source.skip();
}

// One token of the family's shared rules; first is its first character.
Lex lex(Iterator &source, Dialect d, Word &w, juce_wchar &first)
{
    source.skipWhitespace();
    // The first character is also passed back, because json_token treats a number that starts with
    // a digit differently from "-5" or ".5".
    juce_wchar c = first = source.peekNextChar();
    switch (c) {
    case '"':
    case '\'':
        Cpp::skipQuotedString(source);
        return Lex::string;
    case '`':
        if (d != Dialect::js)
            break;
        Cpp::skipQuotedString(source);
        return Lex::string;
    case '(': case ')': case '[': case ']': case '{': case '}':
        source.skip();
        return Lex::bracket;
    case ',': case ':': case ';':
        source.skip();
        return Lex::punctuation;
    case '/':
        source.skip();
        // JSON has no comments here, so "//" gives two operator tokens.
        if (d != Dialect::json) {
            if (source.peekNextChar() == '/') {
                source.skipToEndOfLine();
                return Lex::comment;
            }
            if (source.peekNextChar() == '*') {
                source.skip();
                Cpp::skipComment(source);
                return Lex::comment;
            }
        }
        skip_if(source, '=');
        return Lex::op;
    case '!': case '%': case '*': case '=':
        source.skip();
        skip_if(source, '=');
        return Lex::op;
    case '+':
        source.skip();
        if (source.peekNextChar() == '+')
            source.skip();
        else
            skip_if(source, '=');
        return Lex::op;
    case '-': {
        source.skip();
        // A minus directly before a number joins it, even after an operand: "a-5" reads as the
        // word "a" and the integer "-5".
        Lex n = number_lex(Cpp::parseNumber(source));
        if (n != Lex::error)
            return n;
        if (source.peekNextChar() == '-')
            source.skip();
        else
            skip_if(source, '=');
        return Lex::op;
    }
    case '.': {
        Lex n = number_lex(Cpp::parseNumber(source));
        if (n != Lex::error)
            return n;
        source.skip();
        return Lex::punctuation;
    }
    case '&': case '<': case '>': case '^': case '|':
        source.skip();
        // Covers the single, doubled and assigning forms: "<", "<=", "<<" and "<<=" are one token
        // each.
        if (source.peekNextChar() == '=') {
            source.skip();
        } else if (source.peekNextChar() == c) {
            source.skip();
            skip_if(source, '=');
        }
        return Lex::op;
    case '?': case '~':
        source.skip();
        return Lex::op;
    default:
        break;
    }
    if (juce::CharacterFunctions::isDigit(c)) {
        Lex n = number_lex(Cpp::parseNumber(source));
        // A digit that starts no valid number is skipped alone, so that the iterator still moves
        // on.
        if (n == Lex::error)
            source.skip();
        return n;
    }
    if (is_word_start(c, d)) {
        read_word(source, d, w);
        return Lex::word;
    }
    source.skip();
    return Lex::error;
}

// Single letters stay plain identifiers, and words over the limit were cut short, so comparing
// them could match a mere prefix.
bool comparable(const Word &w)
{
    return w.length >= 2 && w.length <= Word::limit;
}

// JSON and collection text: a following separator makes a token a key; every
// JSON word is coloured as a key, a collection's word or number only before the comma.
int json_token(Iterator &source, juce_wchar key_mark, bool collection)
{
    Word w;
    juce_wchar first = 0;
    Lex l = lex(source, Dialect::json, w, first);
    switch (l) {
    case Lex::word:
        if (!collection)
            return 1;
        [[fallthrough]];
    case Lex::string:
        // Blanks before the separator are consumed with this token. In the collection line "1, foo
        // bar;" the 1 is a key, while foo and bar get type 4, as no comma follows them.
        source.skipWhitespace();
        return source.peekNextChar() == key_mark ? 1 : 4;
    case Lex::integer:
    case Lex::real:
        // A number with a leading minus or point is never a key: "-5," stays an integer.
        if (collection && juce::CharacterFunctions::isDigit(first)) {
            source.skipWhitespace();
            if (source.peekNextChar() == key_mark)
                return 1;
        }
        return l == Lex::integer ? 2 : 3;
    case Lex::op: return 5;
    case Lex::bracket: return 6;
    case Lex::punctuation: return 7;
    default: return 0;
    }
}

}

int JSCodeTokeniser::readNextToken(Iterator &source)
{
    Word w;
    juce_wchar first = 0;
    switch (lex(source, Dialect::js, w, first)) {
    case Lex::comment: return 1;
    case Lex::integer: return 4;
    case Lex::real: return 5;
    case Lex::string: return 6;
    case Lex::op: return 7;
    case Lex::bracket: return 8;
    case Lex::punctuation: return 9;
    case Lex::error: return 0;
    case Lex::word: break;
    }
    if (!comparable(w))
        return 3;
    // Keywords are tested before the parenthesis, otherwise the "if" of "if (x)" would be coloured
    // as a call.
    if (JSTokeniser::isReservedKeyword(w.text, w.bytes))
        return 2;
    if (JSTokeniser::coreFunctions.contains(w.text, w.bytes))
        return 10;
    // Blanks are allowed before the parenthesis, so "foo (" counts as a call even if foo was never
    // registered.
    source.skipWhitespace();
    if (source.peekNextChar() == '(' || JSTokeniser::zovObjectFunctions.contains(w.text, w.bytes))
        return 11;
    return 3;
}

int ExprCodeTokeniser::readNextToken(Iterator &source)
{
    Word w;
    juce_wchar first = 0;
    switch (lex(source, Dialect::expr, w, first)) {
    case Lex::comment: return 1;
    case Lex::integer: return 4;
    case Lex::real: return 5;
    case Lex::string: return 6;
    case Lex::op: return 7;
    case Lex::bracket: return 8;
    case Lex::punctuation: return 9;
    case Lex::error: return 0;
    case Lex::word: break;
    }
    if (!comparable(w))
        return 3;
    // The first match wins: "in1" is a keyword, "PI" a constant, and a registered core function
    // keeps type 10 even when a parenthesis follows.
    if (ExprTokeniser::isReservedKeyword(w.text, w.bytes))
        return 2;
    if (ExprTokeniser::isNamedConstant(w.text, w.bytes))
        return 12;
    if (ExprTokeniser::coreFunctions.contains(w.text, w.bytes))
        return 10;
    // Only a parenthesis right after the name makes a call here.
    if (source.peekNextChar() == '(' || ExprTokeniser::userFunctions.contains(w.text, w.bytes))
        return 11;
    return 3;
}

int JSONCodeTokeniser::readNextToken(Iterator &source)
{
    return json_token(source, ':', false);
}

int CollCodeTokeniser::readNextToken(Iterator &source)
{
    return json_token(source, ',', true);
}

// Adds to the shared list, so the name counts in all expression editors. A repeated name is
// ignored, and null is not allowed.
void ExprCodeTokeniser::addFunctionName(const char *name, bool user)
{
    (user ? ExprTokeniser::userFunctions : ExprTokeniser::coreFunctions).add(name);
}

// Fills the same lists as syntax_addtoken does for ".lua", with user playing the part of its flag.
void ZovLuaCodeTokeniser::addFunctionName(const char *name, bool user)
{
    (user ? ZovLuaTokeniser::userFunctions : ZovLuaTokeniser::coreFunctions).add(name);
}
