// Scheme requests as messages.
#include "web/schemes/zov_scheme_message.h"

#include "web/schemes/zov_refsearch.h"

#include "zov/dispatch.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <juce_core/juce_core.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Bounds of the message buffers a request fills.
constexpr size_t max_piece_bytes = 1023;
// Also keeps the atom count within the short that cweb_dozovmessage casts it to.
constexpr size_t max_pieces = 1024;

// Cut at most max bytes, never inside a UTF-8 sequence: the cut backs off
// over continuation bytes to the start of the character they belong to.
void cut_whole_characters(std::string &text, size_t max)
{
    if (text.size() <= max)
        return;
    // The text is longer than max here, so a byte at max exists. An "a" and a three-byte character
    // cut at 2 back off to 1, leaving "a".
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

// Decoding follows the split at '/', so a "%2F" becomes a slash inside its piece and does not
// divide it.
t_atom piece_atom(const std::string &raw)
{
    // The toolkit's decoding, as every other URL text of the view gets.
    std::string piece = juce::URL::removeEscapeChars(juce::String::fromUTF8(raw.data(), static_cast<int>(raw.size())))
                            .toStdString();
    cut_whole_characters(piece, max_piece_bytes);
    t_atom a;
    make_atom(&a, piece.c_str());
    return a;
}

// Takes a leading '-', digits and at most one point, with at least one digit: "-3", "1." and ".5"
// pass, "-", "+3" and "1e5" do not.
bool is_number_text(const char *text, bool &has_point)
{
    has_point = false;
    bool digit = false;
    for (const char *p = text; *p; ++p) {
        if (std::isdigit(static_cast<unsigned char>(*p)))
            digit = true;
        else if (*p == '-' && p == text)
            continue;
        else if (*p == '.' && !has_point)
            has_point = true;
        else
            return false;
    }
    return digit;
}

} // namespace

// Splits at the first ':' and wants two bytes or more behind it: "zov:a" fails, "zov:ab" gives
// "zov" and "ab". On failure both outputs keep their contents.
bool cweb_zovurl_split(const char *url, std::string &scheme, std::string &rest)
{
    if (!url)
        return false;
    const char *colon = std::strchr(url, ':');
    if (!colon || std::strlen(colon + 1) < 2)
        return false;
    scheme.assign(url, static_cast<size_t>(colon - url));
    rest.assign(colon + 1);
    return true;
}

// Returns 0 only for null or empty text, which becomes the empty symbol. "7" and "-12" become
// integers, "1.5" a float and other text a symbol.
long make_atom(t_atom *a, const char *text)
{
    if (!text || !*text) {
        atom_setsym(a, gensym(""));
        return 0;
    }
    if (!text[1]) {
        if (std::isdigit(static_cast<unsigned char>(text[0])))
            atom_setlong(a, text[0] - '0');
        else
            atom_setsym(a, gensym(text));
        return 1;
    }
    bool has_point = false;
    if (!is_number_text(text, has_point))
        atom_setsym(a, gensym(text));
    else if (has_point)
        atom_setfloat(a, std::atof(text));
    else
        atom_setlong(a, static_cast<t_atom_long>(std::strtoll(text, nullptr, 10)));
    return 1;
}

std::vector<t_atom> cweb_zovmessage_atoms(const char *path)
{
    std::vector<t_atom> atoms;
    if (!path)
        return atoms;
    const size_t n = std::strlen(path);
    std::string piece;
    bool ended = false; // the last character closed a piece
    for (size_t i = 0; i < n && atoms.size() < max_pieces; ++i) {
        const char c = path[i];
        ended = false;
        // A slash at the very start or behind a backslash is ordinary text, and the backslash
        // stays: "/a/b" gives "/a" and "b".
        if (c == '/' && i > 0 && path[i - 1] != '\\') {
            atoms.push_back(piece_atom(piece));
            piece.clear();
            ended = true;
            continue;
        }
        piece += c;
    }
    // The last piece has no slash to close it. "a/" gives one atom, "a//b" three with an empty
    // middle one, and an empty path one empty symbol.
    if (!ended && atoms.size() < max_pieces)
        atoms.push_back(piece_atom(piece));
    return atoms;
}

void cweb_dozovmessage(void *outlet, const char *scheme, const char *path)
{
    std::vector<t_atom> atoms = cweb_zovmessage_atoms(path);
    const short count = static_cast<short>(atoms.size());
    if (scheme && !std::strcmp(scheme, "zovmessage")) {
        if (outlet)
            outlet_anything(outlet, gensym("zovmessage"), count, atoms.data());
        return;
    }
    // Only a null path gives no atoms; going on would read a first atom that does not exist.
    if (atoms.empty())
        return;
    // The first piece is the message name for the object bound to the symbol "zov", the others its
    // arguments.
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    if (app)
        object_method_typed(app, atom_getsym(&atoms[0]), count - 1, atoms.data() + 1, nullptr);
}

void cweb_zovurl_dispatch(t_object *box, void *outlet, t_symbol *pageurl, const char *scheme, const char *rest)
{
    if (!scheme || !rest)
        return;
    // Tested first, as cweb_dozovmessage would send the search on as an ordinary message.
    if (!std::strcmp(scheme, "zov") && std::strstr(rest, "db.refwindowsearch")) {
        cweb_dorefwindowsearch(box, pageurl ? pageurl->s_name : "", rest);
        return;
    }
    cweb_dozovmessage(outlet, scheme, rest);
}
