// The audio owner's listing: base pass, listing statement, row filter,
// filter tabs, details and the duration scale. The preview and the option
// rows are in audio_categoryowner_preview.cpp.
#include "browsers/categories/audio_categoryowner.h"
#include "browsers/categories/audio_categoryowner_private.h"

#include "app/prefs/preferences.h"
#include "browsers/search/searchterm.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/sndfile.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

using namespace zov_browsers;

// Defaults that audio_categoryowner_new copies into each new owner. Changing one later leaves the
// owners that already exist as they are.
char s_audio_categoryowner_factorycontent = 1;
char s_audio_categoryowner_useduration = 0;
char s_audio_categoryowner_autopreview = 0;
// Positions on the duration scale, not milliseconds: 25 stands for 2500 samples, about 56.7 ms,
// and 75 for 1600 + 4 * 100 = 2000 ms.
long s_audio_categoryowner_lorange = 25;
long s_audio_categoryowner_hirange = 75;

namespace {

t_class *s_class = nullptr;
char s_displayname[k_categoryowner_displayname_max];

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The scale in double: single precision prints 89 samples for position 9.
double duration_of(long p)
{
    // The scale has 129 positions and rises strictly, with coarser steps as it goes up. Both the
    // filter and the printed text depend on that order, so a changed segment must still start
    // above the end of the one before it: position 10 is 100 samples and 11 is 200, position 52 is
    // 600 ms and 53 is 650.
    p = std::clamp(p, 0L, 128L);
    // Turns a sample count into milliseconds at 44.1 samples per millisecond, whatever the rate of
    // the file being tested.
    const auto samples = [](double n) { return n / 44.1; };
    if (p == 0)
        return 0;
    if (p <= 10)
        return samples(10.0 * p);
    if (p <= 19)
        return samples(200.0 + (p - 11) * 100.0);
    if (p <= 24)
        return samples(1200.0 + (p - 20) * 200.0);
    if (p <= 34)
        return samples(2500.0 + (p - 25) * 500.0);
    if (p == 35)
        return samples(8000.0);
    // From here on the steps are plain milliseconds. Position 35 is 8000 samples, about 181.4 ms,
    // so 200 ms at position 36 keeps the scale rising.
    if (p <= 52)
        return 200.0 + (p - 36) * 25.0;
    if (p <= 70)
        return 650.0 + (p - 53) * 50.0;
    if (p <= 85)
        return 1600.0 + (p - 71) * 100.0;
    if (p <= 97)
        return 3250.0 + (p - 86) * 250.0;
    if (p <= 105)
        return 6500.0 + (p - 98) * 500.0;
    if (p <= 115)
        return 11000.0 + (p - 106) * 1000.0;
    if (p <= 119)
        return 25000.0 + (p - 116) * 5000.0;
    if (p <= 124)
        return 50000.0 + (p - 120) * 10000.0;
    if (p == 125)
        return 300000.0;
    if (p == 126)
        return 600000.0;
    if (p == 127)
        return 1200000.0;
    // Position 128 is open-ended: 2 to the 52nd milliseconds is longer than any real file.
    return std::ldexp(1.0, 52);
}

// Gives an empty string for a column that is absent or null, so callers can pass the result
// straight to gensym or strlen.
const char *field(long count, char **fields, long i)
{
    return i < count && fields && fields[i] ? fields[i] : "";
}

void *owner_basequery(t_audio_categoryowner *x, long step, categoryowner_statement *st)
{
    // The base pass has a single statement, at step 0. Later steps get null, and so does step 0
    // once owner_finalize has marked the pass as done.
    if (step != 0 || x->basedone)
        return nullptr;
    // The column order is a contract with owner_baseresult, which reads 0 as the file name, 2 as
    // the metadata and 3 as the package.
    st->sql = "SELECT _filename, _path, _meta, _package FROM _things WHERE _status IS '' AND _kind IS 'audiofile'";
    st->values.clear();
    return st;
}

void owner_baseresult(t_audio_categoryowner *x, long, long, long count, char **fields)
{
    t_symbol *file = S(field(count, fields, 0));
    const char *meta = field(count, fields, 2);
    if (*meta) {
        // The length passed below includes the terminating zero. A dictionary that parses goes to
        // metatable, which owns its objects; one that fails is freed here. A row without metadata
        // leaves no entry, and duration_passes then rejects that file.
        t_dictionary *d = dictionary_new();
        if (dictionary_deserializeblob(d, static_cast<long>(std::strlen(meta) + 1), meta) == ERR_NONE)
            hashtab_store(x->metatable, file, d);
        else
            object_free(d);
    }
    // Made on the first row, because a reset in owner_finalize frees the table. The data flag
    // keeps it from freeing what it holds.
    if (!x->seen) {
        x->seen = hashtab_new(0);
        hashtab_flags(x->seen, CONTAINER_FLAG_DATA);
    }
    t_symbol *package = S(field(count, fields, 3));
    // Lets the shared member test add to the category and label lists, with the seen table carried
    // from row to row.
    _membertest r{x->categories, file, x->categorylabels, package, x->seen};
    categoryowner_membertest(&r);
}

long owner_finalize(t_audio_categoryowner *x, long done)
{
    // Zero asks for a reset: the dictionaries, categories and labels go, and basequery will hand
    // out its statement again. Nonzero keeps all of them and marks the pass as done. The lists
    // themselves survive a reset, so owner_baseresult can fill them again.
    if (!done) {
        hashtab_clear(x->metatable);
        linklist_clear(x->categories);
        linklist_clear(x->categorylabels);
        if (x->seen)
            object_free(x->seen);
        x->seen = nullptr;
    }
    x->basedone = static_cast<char>(done != 0);
    return x->basedone;
}

void owner_filtertab(t_audio_categoryowner *x, t_dictionary **out)
{
    categoryowner_filtertab_list(&x->ob, x->categorylabels, out);
}

void owner_ouc_dictionary(t_audio_categoryowner *x, long tab, long, t_dictionary **out)
{
    t_dictionary *d = dictionary_new();
    // Tabs 0 and 1 become the label number, and owner_filter limits the rows to recent drags when
    // that number is not zero. Later tabs index the categories from 2 on, so tab 5 is
    // categories[3].
    if (tab < 2) {
        dictionary_appendlong(d, S("label"), tab);
    } else {
        auto *category = static_cast<t_symbol *>(linklist_getindex(x->categories, tab - 2));
        dictionary_appendsym(d, S("category"), category ? category : S(""));
    }
    *out = d;
}

void *owner_query(t_audio_categoryowner *x, t_symbol *text, t_dictionary *, categoryowner_statement *st)
{
    // Fetched anew for each query, so the rows that owner_filter tests next are compared with the
    // drags as they stand now.
    x->recentdrags = categoryowner_getrecentdrags(x->cmd, x->classnamespace);
    st->values.clear();
    // owner_filter reads these columns by position: 0 file name, 1 display name, 2 package, 3
    // path. Conditions are appended with AND, so the WHERE has to stay in the base text and the
    // ORDER BY has to come last.
    st->sql = "SELECT _filename, _name, _package, _path FROM _things WHERE _status IS '' AND _kind IS 'audiofile'";
    if (text && *text->s_name) {
        // Escaping makes % and _ in the typed text match themselves. The text travels as bound
        // values, and each ? needs its value pushed in the same order.
        const std::string escaped = escape_forlike(text->s_name);
        st->sql += " AND (_filename LIKE ? ESCAPE '\\' OR _filename LIKE ? ESCAPE '\\')";
        st->values.push_back(escaped + "%");
        st->values.push_back("%" + escaped + "%");
    }
    if (!x->factorycontent)
        st->sql += " AND NOT (_path LIKE 'ORV:/%' OR _path LIKE './%' OR _path LIKE '%examples%')";
    st->sql += " ORDER BY _name";
    return st;
}

bool duration_passes(t_audio_categoryowner *x, t_symbol *file)
{
    void *found = nullptr;
    // The table is filled by the base pass, so a file that pass stored no metadata for fails here,
    // even with both bounds open.
    if (hashtab_lookup(x->metatable, file, &found) != ERR_NONE || !found)
        return false;
    // A bound of 0 or less is open; with both open, a file passes without needing a "duration"
    // entry.
    if (x->lorange <= 0 && x->hirange <= 0)
        return true;
    auto *meta = static_cast<t_dictionary *>(found);
    t_atom a;
    if (dictionary_getatom(meta, S("duration"), &a) != ERR_NONE)
        return false;
    const double ms = atom_getfloat(&a);
    // The lower bound is inclusive and the upper one exclusive. With positions 25 and 75 a file of
    // 1999 ms passes and one of exactly 2000 ms does not.
    if (ms < duration_of(x->lorange))
        return false;
    return x->hirange <= 0 || ms < duration_of(x->hirange);
}

// Decides row by row what the statement leaves open, since recent drags, collections and durations
// are looked up outside the SQL. The row starts out rejected, so each early return drops it, and
// the outputs other than the reject flag are written once all tests have passed.
void owner_filter(t_audio_categoryowner *x, long, long count, char **fields, t_dictionary *extra, char *display,
                  char *reject, t_dictionary **metadata, t_symbol **kind)
{
    *reject = 1;
    t_symbol *file = S(field(count, fields, 0));
    t_atom_long label = 0;
    // A nonzero label keeps only recent drags; without a drag dictionary, every row is dropped.
    if (extra && dictionary_getlong(extra, S("label"), &label) == ERR_NONE && label &&
        !(x->recentdrags && dictionary_hasentry(x->recentdrags, file)))
        return;
    t_symbol *category = nullptr;
    // A category matches in two ways: it is the row's package, or it names a collection that holds
    // the file. The cheap symbol comparison comes first.
    if (extra && dictionary_getsym(extra, S("category"), &category) == ERR_NONE && category && *category->s_name &&
        category != S(field(count, fields, 2)) && !categoryowner_collectionholds(category, file))
        return;
    if (x->useduration && !duration_passes(x, file))
        return;
    *reject = 0;
    std::snprintf(s_displayname, sizeof s_displayname, "%s", field(count, fields, 1));
    std::snprintf(display, k_categoryowner_displayname_max, "%s", s_displayname);
    *kind = S("audiofile");
    *metadata = dictionary_new();
    // The same key that owner_makedetails reads from a result's metadata to find the folder.
    dictionary_appendsym(*metadata, S("path"), S(field(count, fields, 3)));
}

// Builds the details text for one result from its file name, its folder and, when the sound file
// can be read, a line on its format. The outputs are set before the first test, so an early return
// still leaves a valid string, and the zero in mustfree tells the caller not to free it.
void owner_makedetails(t_audio_categoryowner *, t_dictionary *result, char **text, char *mustfree)
{
    *mustfree = 0;
    *text = const_cast<char *>("");
    t_symbol *file = nullptr, *folder = nullptr;
    t_object *meta = nullptr;
    if (!result || dictionary_getsym(result, S("filename"), &file) != ERR_NONE || !file)
        return;
    if (dictionary_getdictionary(result, S("metadata"), &meta) == ERR_NONE && meta)
        dictionary_getsym(reinterpret_cast<t_dictionary *>(meta), S("path"), &folder);
    const std::string full = std::string(folder ? folder->s_name : "") + "/" + file->s_name;
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    if (path_frompathname(full.c_str(), &path, name) != 0)
        return;
    std::string third;
    t_sndfile_info info{};
    // If the header cannot be read or gives no sample rate, the third line stays empty and the
    // name and folder are still shown. The rate test also guards the division below.
    if (sndfile_info(name, path, 0, &info) == 0 && info.sf_srate > 0) {
        // Uses the file's own rate, unlike the scale: 88200 frames at 44100 give 2000 ms.
        const double ms = static_cast<double>(info.sf_frames) * 1000.0 / info.sf_srate;
        char line[256];
        // The format string itself is translated, so a translation must keep the same conversions
        // in the same order. Bits come from bytes per sample: 3 gives 24.
        std::snprintf(line, sizeof line, gensym_tr("%s, %ld %s, %ld bits")->s_name,
                      audio_lengthtext(ms, info.sf_frames).c_str(), static_cast<long>(info.sf_channels),
                      gensym_tr(info.sf_channels > 1 ? "channels" : "channel")->s_name,
                      static_cast<long>(info.sf_bytespersample * 8));
        third = line;
    }
    *text = const_cast<char *>(categoryowner_makedetails(file->s_name, folder ? folder->s_name : "", third.c_str()));
}

void owner_free(t_audio_categoryowner *x)
{
    audio_categoryowner_freepreview(x);
    // The seen table may be null, as it is made on demand. The two lists hold plain data, while
    // metatable frees its dictionaries along with itself.
    for (t_object *o : {reinterpret_cast<t_object *>(x->categories), reinterpret_cast<t_object *>(x->categorylabels),
                        reinterpret_cast<t_object *>(x->metatable), reinterpret_cast<t_object *>(x->seen)})
        if (o)
            object_free(o);
    if (x->updateqelem)
        qelem_free(x->updateqelem);
    // A name means the text object was registered, and it must leave the registry before it is
    // freed.
    if (x->rangetextname)
        object_unregister(x->rangetext);
    if (x->rangetext)
        object_free(x->rangetext);
}

}

namespace zov_browsers {

double audio_duration(long position)
{
    return duration_of(position);
}

// The unit follows the position and not the value: samples up to 28, milliseconds up to 59, then
// seconds and minutes. Fractions are cut, so position 59 reads "950 ms" and both 60 (1000 ms) and
// 61 (1050 ms) read "00:01". Positions 127 and 128 match no branch and print no length.
std::string audio_positiontext(long p)
{
    p = std::clamp(p, 0L, 128L);
    const double ms = duration_of(p);
    char text[64] = "";
    if (p <= 28)
        std::snprintf(text, sizeof text, "%d samples", static_cast<int>(ms * 44.1));
    else if (p <= 59)
        std::snprintf(text, sizeof text, "%d ms", static_cast<int>(ms));
    else if (p <= 120)
        std::snprintf(text, sizeof text, "00:%02d", static_cast<int>(ms / 1000));
    else if (p <= 126)
        std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(ms / 60000), static_cast<int>(ms / 1000) % 60);
    return text;
}

std::string audio_rangetext(long lower, long upper)
{
    std::string lo = audio_positiontext(lower), hi = audio_positiontext(upper);
    // When both ends are in samples, the unit is dropped from the lower one. Mixed units keep
    // both: positions 36 and 75 give "200 ms - 00:02".
    const size_t at = lo.find("samples");
    if (at != std::string::npos && hi.find("samples") != std::string::npos)
        lo.erase(at);
    return lo + " - " + hi;
}

// Describes a real file, so the unit follows the length. Below 100 ms it prints the frame count at
// the file's own rate. Minutes do not roll over into hours: 125000 ms gives "02:05" and an hour
// gives "60:00".
std::string audio_lengthtext(double ms, long long frames)
{
    char text[64];
    if (ms < 100)
        std::snprintf(text, sizeof text, "%d samples", static_cast<int>(frames));
    else if (ms < 1000)
        std::snprintf(text, sizeof text, "%d ms", static_cast<int>(ms));
    else if (ms < 60000)
        std::snprintf(text, sizeof text, "00:%02d", static_cast<int>(ms / 1000));
    else
        std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(ms / 60000), static_cast<int>(ms / 1000) % 60);
    return text;
}

}

extern "C" {

t_object *audio_categoryowner_new(t_symbol *command, t_symbol *classnamespace)
{
    audio_categoryowner_initclass();
    auto *x = static_cast<t_audio_categoryowner *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Clears all fields but leaves the object header that object_alloc has set up. owner_free and
    // owner_baseresult rely on this, as they take a null pointer to mean not made yet.
    std::memset(reinterpret_cast<char *>(x) + sizeof(t_object), 0, sizeof(t_audio_categoryowner) - sizeof(t_object));
    x->rowheight = 22;
    x->label = gensym_tr("Audio");
    x->description = gensym_tr("audio files");
    x->omnistring = S("kind:audio factory:true");
    x->prefix = S("");
    x->kind = S("audiofile");
    x->previewfile = S("");
    x->cmd = command ? command : S("browser_audio");
    x->classnamespace = classnamespace ? classnamespace : _sym_box;
    x->multiselect = 1;
    x->canpreview = 1;
    x->detailsheight = 60;
    x->factorycontent = s_audio_categoryowner_factorycontent;
    x->useduration = s_audio_categoryowner_useduration;
    x->isautopreviewing = s_audio_categoryowner_autopreview;
    x->lorange = s_audio_categoryowner_lorange;
    x->hirange = s_audio_categoryowner_hirange;
    x->categories = linklist_new();
    linklist_flags(x->categories, CONTAINER_FLAG_DATA);
    x->categorylabels = linklist_new();
    linklist_flags(x->categorylabels, CONTAINER_FLAG_DATA);
    // Owns its dictionaries, so clearing it in owner_finalize or freeing it in owner_free releases
    // them too.
    x->metatable = hashtab_new(0);
    hashtab_flags(x->metatable, CONTAINER_FLAG_OBJ);
    audio_categoryowner_makepreview(x);
    return &x->ob;
}

void audio_categoryowner_initclass(void)
{
    if (s_class)
        return;
    // There is no constructor in the class: owners are made by audio_categoryowner_new, which
    // calls object_alloc with s_class.
    t_class *c = class_new("audio_categoryowner", nullptr, fn_cast<method>(owner_free), sizeof(t_audio_categoryowner),
                           nullptr, 0);
    const struct {
        const char *name;
        method fn;
    } methods[] = {{"makedetails", fn_cast<method>(owner_makedetails)},
                   {"filtertab", fn_cast<method>(owner_filtertab)},
                   {"ouc_dictionary", fn_cast<method>(owner_ouc_dictionary)},
                   {"basequery", fn_cast<method>(owner_basequery)},
                   {"baseresult", fn_cast<method>(owner_baseresult)},
                   {"finalize", fn_cast<method>(owner_finalize)},
                   {"query", fn_cast<method>(owner_query)},
                   {"filter", fn_cast<method>(owner_filter)}};
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    audio_categoryowner_addpreviewmethods(c);
    // Each group of attributes reads its field by byte offset, so the attribute type has to match
    // the member's type in t_audio_categoryowner: symbols here, then longs, then chars.
    for (const auto &[name, offset] :
         {std::pair<const char *, size_t>{"label", offsetof(t_audio_categoryowner, label)},
          {"prefix", offsetof(t_audio_categoryowner, prefix)},
          {"description", offsetof(t_audio_categoryowner, description)},
          {"omnistring", offsetof(t_audio_categoryowner, omnistring)},
          {"kind", offsetof(t_audio_categoryowner, kind)},
          {"cmd", offsetof(t_audio_categoryowner, cmd)},
          {"classnamespace", offsetof(t_audio_categoryowner, classnamespace)}})
        class_addattr(c, attr_offset_new(name, _sym_symbol, 0, nullptr, nullptr, static_cast<long>(offset)));
    for (const auto &[name, offset] : {std::pair<const char *, size_t>{"rowheight", offsetof(t_audio_categoryowner, rowheight)},
                                       {"detailsheight", offsetof(t_audio_categoryowner, detailsheight)}})
        class_addattr(c, attr_offset_new(name, _sym_long, 0, nullptr, nullptr, static_cast<long>(offset)));
    for (const auto &[name, offset] :
         {std::pair<const char *, size_t>{"canpreview", offsetof(t_audio_categoryowner, canpreview)},
          {"isautopreviewing", offsetof(t_audio_categoryowner, isautopreviewing)},
          {"multiselect", offsetof(t_audio_categoryowner, multiselect)}})
        class_addattr(c, attr_offset_new(name, _sym_char, 0, nullptr, nullptr, static_cast<long>(offset)));
    class_register(_sym_nobox, c);
    // Set before the creator is added, so a call to audio_categoryowner_new from then on finds the
    // class ready and skips the registration.
    s_class = c;
    categoryowner_addcreator(S("browser_audio"), audio_categoryowner_new);
    audio_categoryowner_bbbang_initclass();
    // The options are tied to the addresses of the two defaults, so a stored preference shows up
    // in owners made afterwards.
    preferences_defineoption("audiobrowser_factorycontent", "Audio Browser Built-in Content", "interface",
                             &s_audio_categoryowner_factorycontent, nullptr, PREFERENCES_FLAG_HIDDEN);
    preferences_defineoption("audiobrowser_useduration", "Audio Browser Use Duration", "interface",
                             &s_audio_categoryowner_useduration, nullptr, PREFERENCES_FLAG_HIDDEN);
}

}
