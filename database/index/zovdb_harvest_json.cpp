/*
 * Reads one JSON document of the index into a dictionary and draws a row's description, tags,
 * searchable text, comments, references and icon from it. zovdb_harvest_json leads: it takes the
 * top-level texts, then walks the boxes, and walk enters embedded patchers through
 * zovdb_harvest_json_subpatchers. The two text buffers and the flag bytes are shared by the whole
 * walk and just fill up, so the guessed tags are worked out after it has ended. References and
 * comments go straight to the row through set_column; the rest goes back to the caller.
 */
#include "database/index/zovdb_harvest_json.h"

#include "database/index/zovdb.h"
#include "database/index/zovdb_things.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/charset.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <string>

namespace {

constexpr long k_description_limit = 1024;
// What sets the bytes: 0 an inlet or outlet at the top level, 1 fftin~ or fftout~, 2 in~ or out~,
// 3 a tilde in the text, 4 the prefix "vdr.", 5 MIDI and note objects, 6 js, 7 zvj, 8 tarn~, 9 the
// pix objects of vdr. A further flag needs a larger count here and in the arrays that other
// callers pass in.
constexpr int k_flag_count = 10;

constexpr const char *k_suffixes[] = {".zovpat", ".zovhelp", ".zovsnip", ".zovproj", ".tarndsp", ".tarnvdr"};

constexpr const char *k_midi_names[] = {"bendout", "bendin", "pgmout",  "pgmin",   "polyin",  "polyout",  "rtin",
                                        "sysexin", "touchout", "touchin", "xbendin", "xbendout", "sxformat"};

bool begins(const char *text, const char *prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Judged by the last dot and with case: "a.b.zovpat" passes, "a.ZOVPAT" doesn't, and a name
// without a dot passes.
bool suffix_harvested(const char *filename)
{
    const char *dot = std::strrchr(filename, '.');
    if (!dot)
        return true;
    for (const char *s : k_suffixes)
        if (std::strcmp(dot, s) == 0)
            return true;
    return false;
}

// Appends as given (class names), bounded by the limit.
void append_plain(const char *text, char *buffer, long limit)
{
    size_t len = std::strlen(buffer);
    // The + 1 keeps the last byte of the buffer for the terminator.
    for (const char *p = text; *p && static_cast<long>(len) + 1 < limit; ++p)
        buffer[len++] = *p;
    buffer[len] = 0;
}

bool full(const char *buffer, long limit)
{
    return static_cast<long>(std::strlen(buffer)) + 1 >= limit;
}

// "r:NAME:1," per name of the comma list, white space after a comma
// skipped. Built without a fixed buffer: a name of any length is whole.
std::string references_of(const char *objects)
{
    std::string out;
    const char *p = objects;
    // For "a, b" the first pass adds "r:a:1," and moves past the comma and the space; the second
    // finds no comma, adds "r:b:1," and ends.
    while (*p) {
        const char *comma = std::strchr(p, ',');
        const size_t n = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
        out += "r:";
        out.append(p, n);
        out += ":1,";
        if (!comma)
            break;
        p = comma + 1;
        while (*p && charset_isspace(static_cast<unsigned char>(*p)))
            ++p;
    }
    return out;
}

// The column is joined into the statement because a placeholder can stand for a value but not for
// a name, so callers pass fixed column names.
void set_column(const char *column, const char *value, t_atom_long row_id)
{
    const std::string id = std::to_string(static_cast<long long>(row_id));
    const std::string sql = std::string("UPDATE _things SET ") + column + " = ? WHERE _id = ?";
    const char *values[] = {value, id.c_str()};
    zovdb_query_bound_nofb(nullptr, sql.c_str(), 2, values);
}

struct box_fields {
    const char *text, *annotation;
    t_symbol *cls;
    t_dictionary *patcher;
};

// False means that the atom is no object or holds no "box". Missing fields come back null, and the
// walk tests each before using it.
bool box_of(const t_atom &a, box_fields &out)
{
    if (atom_gettype(&a) != ATOM_OBJECT)
        return false;
    auto *element = static_cast<t_dictionary *>(atom_getobjclass(&a, gensym("dictionary")));
    t_dictionary *box = element ? zovdb_dictionary_dictionary(element, "box") : nullptr;
    if (!box)
        return false;
    out.text = zovdb_dictionary_text(box, "text");
    out.annotation = zovdb_dictionary_text(box, "annotation");
    out.cls = nullptr;
    dictionary_getsym(box, gensym("zovclass"), &out.cls);
    out.patcher = zovdb_dictionary_dictionary(box, "patcher");
    return true;
}

template <typename Fn> void for_each_box(t_dictionary *patcher, Fn fn)
{
    t_object *boxes = nullptr;
    if (!patcher || dictionary_getatomarray(patcher, gensym("boxes"), &boxes) != ERR_NONE || !boxes)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(boxes), &ac, &av);
    for (long i = 0; i < ac; ++i)
        if (box_fields box{}; box_of(av[i], box))
            fn(box);
}

bool is(t_symbol *cls, const char *name)
{
    return cls && std::strcmp(cls->s_name, name) == 0;
}

// Step 1 of a box: what its class adds; false when its text is skipped.
// A comment's text goes to the comments only.
bool class_step(const box_fields &box, bool top, char *text, long limit, char *flags, const char *&comment)
{
    comment = nullptr;
    if (is(box.cls, "inlet") || is(box.cls, "outlet")) {
        // An embedded patcher arrives with top false, so its inlets and outlets don't make the
        // file count as an abstraction.
        if (top)
            flags[0] = 1;
        return true;
    }
    if (is(box.cls, "message"))
        return true;
    if (is(box.cls, "comment")) {
        comment = box.text;
        return false;
    }
    if (is(box.cls, "newobj")) {
        if (!box.text)
            return false;
        zovdb_tags_fromnewobjtext(box.text, flags);
        return true;
    }
    // For a class not handled above, the class name itself becomes searchable, ahead of the box
    // text that walk adds.
    if (box.cls) {
        append_plain(box.cls->s_name, text, limit);
        append_plain(" ", text, limit);
    }
    return true;
}

// Within a box the order is class name, box text, annotation, comment, then the embedded patcher,
// so nested text follows the box that holds it.
void walk(t_dictionary *patcher, bool top, char *text, char *comments, long limit, char *flags)
{
    for_each_box(patcher, [&](const box_fields &box) {
        const char *comment = nullptr;
        if (class_step(box, top, text, limit, flags, comment) && box.text)
            zovdb_appendtostring(box.text, text, limit);
        if (box.annotation)
            zovdb_appendtostring(box.annotation, text, limit);
        if (comment && !full(comments, limit))
            zovdb_appendtostring(comment, comments, limit);
        if (box.patcher)
            zovdb_harvest_json_subpatchers(box.patcher, text, comments, limit, flags);
    });
}

} // namespace

const char *zovdb_dictionary_text(t_dictionary *d, const char *key)
{
    const char *text = nullptr;
    if (!d || dictionary_getstring(d, gensym(key), &text) != ERR_NONE)
        return nullptr;
    return text;
}

t_dictionary *zovdb_dictionary_dictionary(t_dictionary *d, const char *key)
{
    t_object *value = nullptr;
    if (!d || dictionary_getdictionary(d, gensym(key), &value) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(value);
}

extern "C" {

// buffer must hold a terminated string on entry, as its length is measured here. With limit 8,
// "abc" in the buffer and "defgh" to add, the space takes the fourth place and three letters fit:
// "abc def", seven characters and the terminator.
void zovdb_appendtostring(const char *text, char *buffer, long limit)
{
    if (!text || !buffer || limit <= 0)
        return;
    size_t len = std::strlen(buffer);
    if (static_cast<long>(len) + 1 >= limit)
        return;
    if (len)
        buffer[len++] = ' ';
    const size_t start = len;
    bool blank = false;
    const char *p = text;
    for (; *p && static_cast<long>(len) + 1 < limit; ++p) {
        char c = *p;
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
            if (blank)
                continue;
            blank = true;
            c = ' ';
        } else {
            blank = false;
            if (c == '"')
                c = '\'';
        }
        buffer[len++] = c;
    }
    // A cut never splits a UTF-8 sequence.
    if (*p && (static_cast<unsigned char>(*p) & 0xC0) == 0x80)
        while (len > start && (static_cast<unsigned char>(buffer[len - 1]) & 0x80)) {
            // If the first byte left out is a continuation byte, its character was cut. Bytes are
            // dropped back to and including the lead byte: when C3 of "é" (C3 A9) fitted and A9
            // didn't, C3 goes too. The start bound keeps the earlier contents out of reach.
            const bool lead = (static_cast<unsigned char>(buffer[len - 1]) & 0xC0) == 0xC0;
            --len;
            if (lead)
                break;
        }
    buffer[len] = 0;
}

// Flags are set here and not cleared, so one array gathers the traits of a whole walk. One text
// may set several: "fftin~ 1" sets 1 and, by its tilde, 3; "vdr.pix" sets 4 and 9.
void zovdb_tags_fromnewobjtext(const char *text, char *flags)
{
    if (!text || !flags)
        return;
    if (begins(text, "fftin~") || begins(text, "fftout~")) {
        flags[1] = 1;
    } else if (begins(text, "in~") || begins(text, "out~")) {
        flags[2] = 1;
    } else {
        bool midi = std::strstr(text, "midi") || std::strstr(text, "note");
        for (const char *name : k_midi_names)
            midi = midi || std::strcmp(text, name) == 0;
        if (midi)
            flags[5] = 1;
    }
    if (begins(text, "vdr."))
        flags[4] = 1;
    if (std::strchr(text, '~'))
        flags[3] = 1;
    if (begins(text, "js"))
        flags[6] = 1;
    if (begins(text, "zvj"))
        flags[7] = 1;
    if (begins(text, "tarn~"))
        flags[8] = 1;
    if (begins(text, "vdr.gl.pix") || begins(text, "vdr.pix"))
        flags[9] = 1;
}

void zovdb_tags_fromdataminingtags(t_object *tags, const char *flags)
{
    if (!tags || !flags)
        return;
    // Three flags share one tag: pfft goes before poly, and poly before abstraction.
    if (flags[0] || flags[1] || flags[2])
        zovdb_tags_append(tags, flags[1] ? "pfft" : flags[2] ? "poly" : "abstraction");
    if (flags[5])
        zovdb_tags_append(tags, "midi");
    // Both prefixes behind flag 9 begin with "vdr.", so flag 4 comes with it. The test leaves
    // Vidra to the last block, which adds it together with tarn.
    if (flags[4] && !flags[9])
        zovdb_tags_append(tags, "Vidra");
    // The flags cover the whole document, so a single tarn~, fft or poly box is enough to hold
    // this tag back.
    if (flags[3] && !flags[1] && !flags[2] && !flags[8])
        zovdb_tags_append(tags, "Sonra");
    if (flags[6])
        zovdb_tags_append(tags, "javascript");
    if (flags[7])
        zovdb_tags_append(tags, "zvj");
    if (flags[8]) {
        zovdb_tags_append(tags, "tarn");
        zovdb_tags_append(tags, "dsp");
    }
    if (flags[9]) {
        zovdb_tags_append(tags, "tarn");
        zovdb_tags_append(tags, "Vidra");
    }
}

void zovdb_harvest_json_subpatchers(t_dictionary *patcher, char *text, char *comments, long limit, char *flags)
{
    walk(patcher, false, text, comments, limit, flags);
}

void zovdb_harvest_json(const char *filename, short path, t_atom_long row_id, t_symbol *kind, char *description,
                        t_object *tags, char **text, char **icon)
{
    if (!zovdb_gate() || !filename || !description)
        return;
    // A refused suffix ends the harvest here, the tags by kind at the bottom included.
    if (!suffix_harvested(filename))
        return;
    char flags[k_flag_count] = {};
    uint64_t size = 0;
    t_dictionary *d = nullptr;
    if (path_getfilesize(filename, path, &size) == 0)
        dictionary_read(filename, path, &d);
    if (d) {
        // Both buffers are as large as the file plus a terminator; the append functions cut what
        // would go past that.
        const long limit = static_cast<long>(size) + 1;
        char *body = static_cast<char *>(sysmem_newptrclear(limit));
        char *comments = static_cast<char *>(sysmem_newptrclear(limit));
        std::string icon_ref;
        const char *dot = std::strrchr(filename, '.');
        t_dictionary *patcher = zovdb_dictionary_dictionary(d, "patcher");
        if (patcher) {
            const char *digest = zovdb_dictionary_text(patcher, "digest");
            // An empty digest counts as missing and gives way to the description.
            const char *desc = digest && digest[0] ? digest : zovdb_dictionary_text(patcher, "description");
            if (desc && desc[0])
                zovdb_appendtostring(desc, description, k_description_limit);
            if (const char *given = zovdb_dictionary_text(patcher, "tags"); given && given[0] && tags)
                zovdb_tags_fromstring(tags, given, " ");
            if (t_dictionary *snippet = zovdb_dictionary_dictionary(patcher, "snippetinfo")) {
                if (const char *objects = zovdb_dictionary_text(snippet, "objects"); objects && objects[0])
                    set_column("_refs", references_of(objects).c_str(), row_id);
                if (const char *image = zovdb_dictionary_text(snippet, "image"))
                    icon_ref = image;
            }
        } else if (dot && std::strcmp(dot, ".zovproj") == 0) {
            if (const char *browser = zovdb_dictionary_text(d, "browsertext"); browser && browser[0])
                zovdb_appendtostring(browser, description, k_description_limit);
            if (const char *given = zovdb_dictionary_text(d, "tags"); given && given[0] && tags)
                zovdb_tags_fromstring(tags, given, " ");
            if (const char *cover = zovdb_dictionary_text(d, "coverimage"))
                icon_ref = cover;
        }
        // The copy frees the result from the dictionary, which is released below.
        if (icon && !icon_ref.empty()) {
            *icon = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(icon_ref.size() + 1)));
            std::memcpy(*icon, icon_ref.c_str(), icon_ref.size() + 1);
        }
        // For a project without a patcher this finds no boxes, and body and comments stay empty.
        walk(patcher, true, body, comments, limit, flags);
        // A caller that asked for the text takes over body; otherwise it has to be freed here.
        if (text)
            *text = body;
        else
            sysmem_freeptr(body);
        // Written even when empty, which clears comments left in the row by an earlier harvest.
        set_column("_filtertext", comments, row_id);
        sysmem_freeptr(comments);
        object_free(d);
    }
    // The tags by kind don't need a document that could be read: a tarndsp file that fails to load
    // still gets its two, while a patcher's flags are then zero and add none.
    if (!tags || !kind)
        return;
    if (std::strcmp(kind->s_name, "patcher") == 0) {
        zovdb_tags_fromdataminingtags(tags, flags);
    } else if (std::strcmp(kind->s_name, "tarndsp") == 0) {
        zovdb_tags_append(tags, "tarn");
        zovdb_tags_append(tags, "dsp");
    } else if (std::strcmp(kind->s_name, "tarnvdr") == 0) {
        zovdb_tags_append(tags, "tarn");
        zovdb_tags_append(tags, "Vidra");
    }
}

}
