// Legacy font numbers and names, old font sizes, and the repair of text in
// legacy encodings.
#include "zov/fontinfo.h"

#include "patcher/documents/legacy_encodings.h"
#include "zov/charset.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Maps legacy font numbers to names and back, and turns text in legacy encodings into UTF-8.
// fontinfo_init expands the ranges below once into two hash tables, one by number and one by
// lowercased name, and fontinfo_add puts further rows on top. The lookups never build the tables:
// before fontinfo_init they give the default face or -1. The text half stands apart from the
// tables; fontinfo_reconverthandle first recovers the raw bytes and then passes them through
// fontinfo_convert.
struct font_range {
    short first;
    short last;
    const char *name;
};

// Numbers first to last share a name; where a name stands in several rows
// the name table keeps the last.
constexpr font_range kFontRows[] = {
    {0, 1, "Arial"},
    {2, 2, "Times New Roman"},
    {3, 3, "Geneva"},
    {4, 4, "Courier New"},
    {5, 9, "Times New Roman"},
    {10, 10, "Arial"},
    {11, 11, "Wingdings"},
    {12, 12, "Baskerville Old Face"},
    {13, 19, "Arial"},
    {20, 20, "Times New Roman"},
    {21, 21, "Arial"},
    {22, 22, "Courier New"},
    {23, 23, "Symbol"},
    {24, 24, "Wingdings"},
    {25, 127, "Arial"},
    {128, 128, "MS Serif"},
    {129, 129, "Baskerville Old Face"},
    {130, 130, "MS Serif"},
    {131, 133, "MS Sans Serif"},
    {134, 134, "Courier"},
    {135, 135, "Modern"},
    {136, 136, "Roman"},
    {137, 137, "Script"},
    {138, 138, "Terminal"},
    {139, 139, "Arial"},
    {140, 140, "Times New Roman"},
    {141, 141, "Courier New"},
    {142, 142, "@Arial Unicode MS"},
    {143, 143, "@MS Mincho"},
    {144, 144, "ADMUI3Lg"},
    {145, 145, "ADMUI3Sm"},
    {146, 146, "Agency FB"},
    {147, 147, "Algerian"},
    {148, 148, "Arial Black"},
    {149, 149, "Arial Narrow"},
    {150, 150, "Arial Rounded MT Bold"},
    {151, 151, "Arial Unicode MS"},
    {152, 152, "Baskerville Old Face"},
    {153, 153, "Bauhaus 93"},
    {154, 154, "Bell MT"},
    {155, 155, "Berlin Sans FB"},
    {156, 156, "Berlin Sans FB Demi"},
    {157, 157, "Bernard MT Condensed"},
    {158, 158, "Blackadder ITC"},
    {159, 159, "Bodoni MT"},
    {160, 160, "Bodoni MT Black"},
    {161, 161, "Bodoni MT Condensed"},
    {162, 162, "Bodoni MT Poster Compressed"},
    {163, 163, "Book Antiqua"},
    {164, 164, "Bookman Old Style"},
    {165, 165, "Bookshelf Symbol 7"},
    {166, 166, "Bradley Hand ITC"},
    {167, 167, "Britannic Bold"},
    {168, 168, "Broadway"},
    {169, 169, "Brush Script MT"},
    {170, 170, "Calibri"},
    {171, 171, "Californian FB"},
    {172, 172, "Calisto MT"},
    {173, 173, "Cambria"},
    {174, 174, "Cambria Math"},
    {175, 175, "Candara"},
    {176, 176, "Castellar"},
    {177, 177, "Centaur"},
    {178, 178, "Century"},
    {179, 179, "Century Gothic"},
    {180, 180, "Century Schoolbook"},
    {181, 181, "Chiller"},
    {182, 182, "Colonna MT"},
    {183, 183, "Comic Sans MS"},
    {184, 184, "Consolas"},
    {185, 185, "Constantia"},
    {186, 186, "Cooper Black"},
    {187, 187, "Copperplate Gothic Bold"},
    {188, 188, "Copperplate Gothic Light"},
    {189, 189, "Corbel"},
    {190, 190, "Curlz MT"},
    {191, 191, "Edwardian Script ITC"},
    {192, 192, "Elephant"},
    {193, 193, "Engravers MT"},
    {194, 194, "Eras Bold ITC"},
    {195, 195, "Eras Demi ITC"},
    {196, 196, "Eras Light ITC"},
    {197, 197, "Eras Medium ITC"},
    {198, 198, "Estrangelo Edessa"},
    {199, 199, "Felix Titling"},
    {200, 200, "Fixedsys"},
    {201, 201, "Footlight MT Light"},
    {202, 202, "Forte"},
    {203, 203, "Franklin Gothic Book"},
    {204, 204, "Franklin Gothic Demi"},
    {205, 205, "Franklin Gothic Demi Cond"},
    {206, 206, "Franklin Gothic Heavy"},
    {207, 207, "Franklin Gothic Medium"},
    {208, 208, "Franklin Gothic Medium Cond"},
    {209, 209, "Freestyle Script"},
    {210, 210, "French Script MT"},
    {211, 211, "Garamond"},
    {212, 212, "Gautami"},
    {213, 213, "Georgia"},
    {214, 214, "Gigi"},
    {215, 215, "Gill Sans MT"},
    {216, 216, "Gill Sans MT Condensed"},
    {217, 217, "Gill Sans MT Ext Condensed Bold"},
    {218, 218, "Gill Sans Ultra Bold"},
    {219, 219, "Gill Sans Ultra Bold Condensed"},
    {220, 220, "Gloucester MT Extra Condensed"},
    {221, 221, "Goudy Old Style"},
    {222, 222, "Goudy Stout"},
    {223, 223, "Haettenschweiler"},
    {224, 224, "Harlow Solid Italic"},
    {225, 225, "Harrington"},
    {226, 226, "High Tower Text"},
    {227, 227, "Impact"},
    {228, 228, "Imprint MT Shadow"},
    {229, 229, "Informal Roman"},
    {230, 230, "Jokerman"},
    {231, 231, "Juice ITC"},
    {232, 232, "Kartika"},
    {233, 233, "Kristen ITC"},
    {234, 234, "Kunstler Script"},
    {235, 235, "Latha"},
    {236, 236, "Lucida Bright"},
    {237, 237, "Lucida Calligraphy"},
    {238, 238, "Lucida Console"},
    {239, 239, "Lucida Fax"},
    {240, 240, "Lucida Handwriting"},
    {241, 241, "Lucida Sans"},
    {242, 242, "Lucida Sans Typewriter"},
    {243, 243, "Lucida Sans Unicode"},
    {244, 244, "Magneto"},
    {245, 245, "Maiandra GD"},
    {246, 246, "Mangal"},
    {247, 247, "Marlett"},
    {248, 248, "Matura MT Script Capitals"},
    {249, 249, "Microsoft Sans Serif"},
    {250, 250, "Mistral"},
    {251, 251, "Modern No. 20"},
    {252, 252, "Monotype Corsiva"},
    {253, 253, "MS Mincho"},
    {254, 254, "MS Outlook"},
    {255, 255, "MS Reference Sans Serif"},
    {256, 256, "MS Reference Specialty"},
    {257, 257, "MT Extra"},
    {258, 258, "MV Boli"},
    {259, 259, "Myriad Condensed Web"},
    {260, 260, "Myriad Web"},
    {261, 261, "Myriad Web Pro"},
    {262, 262, "Myriad Web Pro Condensed"},
    {263, 263, "Niagara Engraved"},
    {264, 264, "Niagara Solid"},
    {265, 265, "OCR A Extended"},
    {266, 266, "Old English Text MT"},
    {267, 267, "Onyx"},
    {268, 268, "Palace Script MT"},
    {269, 269, "Palatino Linotype"},
    {270, 270, "Papyrus"},
    {271, 271, "Parchment"},
    {272, 272, "Perpetua"},
    {273, 273, "Perpetua Titling MT"},
    {274, 274, "Playbill"},
    {275, 275, "Poor Richard"},
    {276, 276, "Pristina"},
    {277, 277, "Raavi"},
    {278, 278, "Rage Italic"},
    {279, 279, "Ravie"},
    {280, 280, "Rockwell"},
    {281, 281, "Rockwell Condensed"},
    {282, 282, "Rockwell Extra Bold"},
    {283, 283, "Script MT Bold"},
    {284, 284, "Segoe UI"},
    {285, 285, "Showcard Gothic"},
    {286, 286, "Shruti"},
    {287, 287, "Small Fonts"},
    {288, 288, "Snap ITC"},
    {289, 289, "Stencil"},
    {290, 290, "Sydnie"},
    {291, 291, "Sylfaen"},
    {292, 292, "System"},
    {293, 293, "Tahoma"},
    {294, 294, "Tempus Sans ITC"},
    {295, 295, "Trebuchet MS"},
    {296, 296, "Tunga"},
    {297, 297, "Tw Cen MT"},
    {298, 298, "Tw Cen MT Condensed"},
    {299, 299, "Tw Cen MT Condensed Extra Bold"},
    {300, 300, "Verdana"},
    {301, 301, "Viner Hand ITC"},
    {302, 302, "VisualUI"},
    {303, 303, "Vivaldi"},
    {304, 304, "Vladimir Script"},
    {305, 305, "Vrinda"},
    {306, 306, "Webdings"},
    {307, 307, "Wide Latin"},
    {308, 308, "Wingdings 2"},
    {309, 309, "Wingdings 3"},
    {310, 310, "WST_Czec"},
    {311, 311, "WST_Engl"},
    {312, 312, "WST_Fren"},
    {313, 313, "WST_Germ"},
    {314, 314, "WST_Ital"},
    {315, 315, "WST_Span"},
    {12077, 12077, "Arial Black"},
};

// Limits how much of a name is read: keys hold at most 1023 bytes, so names that agree that far
// share one key.
constexpr size_t kNameBufferSize = 1024;
// At 1.0 old sizes pass unchanged: fontinfo_getsize(12) gives 12.0.
constexpr double kImportFontScale = 1.0;

struct font_row {
    t_symbol *name;
    short number;
};

// Built once at start-up and changed only by fontinfo_add, on the main thread.
struct font_tables {
    // One row per number, so the range 5 to 9 fills five rows that share one symbol.
    std::unordered_map<short, font_row> by_number;
    // Keyed by the lowercased name, with one number each. Number and name therefore need not
    // round-trip: 10 gives "Arial", but "Arial" gives 139, the last of its rows.
    std::unordered_map<std::string, font_row> by_name;
};

// Null until the tables are complete, which the lookups test; once set it stays for the life of
// the process.
font_tables *s_tables = nullptr;
std::once_flag s_tables_once;

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, and bytes above 127 in a UTF-8 name are negative where char is signed.
std::string lowercase(const char *s)
{
    std::string out(s, strnlen(s, kNameBufferSize - 1));
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Replaces whatever stood under the number and under the name. The former name of a reused number
// keeps its own key: after adding 3 under a new name, "Geneva" still answers 3.
void add_row(font_tables &t, short number, t_symbol *name)
{
    font_row row{name, number};
    t.by_number[number] = row;
    t.by_name[lowercase(name->s_name)] = row;
}

}

extern "C" {

void fontinfo_init(void)
{
    std::call_once(s_tables_once, [] {
        auto *t = new font_tables;
        t->by_number.reserve(std::size(kFontRows));
        t->by_name.reserve(std::size(kFontRows));
        // A range's name is made and lowered once; the name table keeps the
        // range's last number, as the rows one by one would leave it.
        for (const font_range &r : kFontRows) {
            t_symbol *name = gensym(r.name);
            // For the row 5 to 9 this writes numbers 5, 6, 7, 8 and 9, while the name is stored
            // once with 9; the later rows 20 and 140 then leave "times new roman" at 140.
            for (int n = r.first; n <= r.last; ++n)
                t->by_number[static_cast<short>(n)] = font_row{name, static_cast<short>(n)};
            // Plain assignment matters here: emplace would keep the first number of a repeated
            // name instead of the last.
            t->by_name[lowercase(r.name)] = font_row{name, r.last};
        }
        // Set last, so that a non-null pointer stands for filled tables.
        s_tables = t;
    });
}

void fontinfo_add(void *, long number, t_symbol *name)
{
    if (!name || !name->s_name)
        return;
    // The built-in rows must be in place first, since an added row is meant to override them. The
    // number has to fit a short: 65539 would be filed as 3.
    fontinfo_init();
    add_row(*s_tables, static_cast<short>(number), name);
}

// For example, 316 has no row and gives "Arial", as does any number before fontinfo_init. The test
// of the first character catches rows added with an empty name.
t_symbol *fontinfo_getname(short number)
{
    // No font service answers by number here: a number without a row, and a
    // row without a name, give the default face.
    if (s_tables) {
        auto it = s_tables->by_number.find(number);
        if (it != s_tables->by_number.end() && it->second.name->s_name[0])
            return it->second.name;
    }
    return gensym("Arial");
}

// Case does not matter: "ARIAL BLACK" finds 12077, which replaced 148 for that name. An unknown
// name gives -1.
long fontinfo_getnumber(t_symbol *name)
{
    if (!s_tables || !name || !name->s_name)
        return -1;
    auto it = s_tables->by_name.find(lowercase(name->s_name));
    return it == s_tables->by_name.end() ? -1 : it->second.number;
}

double fontinfo_getsize(long size)
{
    return static_cast<double>(size) * kImportFontScale;
}

// On success, which includes the status for a used fallback, the caller owns *out and frees it
// with sysmem_freeptr. On failure the error is posted to x and *out is left as it was, so the
// caller should set it to null beforehand.
long fontinfo_convert(t_object *x, char *text, long length, long encoding, char **out)
{
    // The length alone bounds the text: it need not be terminated and may
    // hold zero bytes.
    char *converted = nullptr;
    long status = legacy_encoding_to_utf8(encoding, text, length, &converted, nullptr);
    if (status == 0 || status == kLegacyEncodingFallbackUsed) {
        // With a null out the call serves as a mere check of the text, and the result is freed at
        // once.
        if (out)
            *out = converted;
        else
            sysmem_freeptr(converted);
        return status;
    }
    object_error(x, "error %ld converting text", status);
    return status;
}

// Repairs UTF-8 text that was decoded as Mac Roman although its bytes were in another encoding.
// Encoding it back to Mac Roman recovers those bytes, which are then decoded properly. If encoding
// stands for Shift-JIS, the characters "Ç†" become the bytes 82 A0 again and then the single
// character "あ".
void fontinfo_reconverthandle(t_object *x, char **handle, long encoding)
{
    if (!handle || !*handle)
        return;
    // The lock keeps *handle from moving while its raw pointer is in use. It has to be released on
    // each way out, and before the resize below.
    sysmem_lockhandle(handle, 1);
    t_ptr_size size = sysmem_handlesize(handle);
    // The text may fill the handle without a terminator, so its size bounds the search.
    long len = static_cast<long>(strnlen(*handle, static_cast<size_t>(size)));
    long romanlen = 0;
    char *roman = charset_utf8tomacroman(*handle, len, &romanlen);
    // Text that cannot be taken back to Mac Roman is left untouched.
    if (!roman) {
        sysmem_lockhandle(handle, 0);
        return;
    }
    char *converted = nullptr;
    long status = fontinfo_convert(x, roman, romanlen, encoding, &converted);
    sysmem_freeptr(roman);
    sysmem_lockhandle(handle, 0);
    // fontinfo_convert has already posted the error and left converted null, so there is nothing
    // to free and the handle keeps its text.
    if (status != 0 && status != kLegacyEncodingFallbackUsed)
        return;
    size_t n = std::strlen(converted);
    // The resize may move the block, so *handle is read again for the copy. The extra byte holds
    // the terminator: three bytes of text need a handle of four. If the resize fails, the new text
    // is dropped.
    if (sysmem_resizehandle(handle, static_cast<t_ptr_size>(n + 1)) == 0)
        std::memcpy(*handle, converted, n + 1);
    sysmem_freeptr(converted);
}

// A fixed answer that depends on no state, like the three functions after it.
long fontinfo_getencoding(void)
{
    return 0;
}

long fontinfo_prefcheckencoding(void)
{
    return 1;
}

long fontinfo_makefile(void)
{
    return 0;
}

long fontinfo_makecode(void)
{
    return 0;
}

}
