// A headless box text field: it holds the text and its settings, measures
// and lays it out with a fixed font, fits its box to the text and tells the
// box and its patcher about changes. It draws nothing.
#include "patcher/boxes/textfield_headless.h"

#include "core/object/classes/attr.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/object.h"
#include "core/object/interfaces/textfield_interface.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// The object header has to stay first, because a field is passed around as a t_object pointer.
// Attributes and s_flags reach the members by offset, so a member's type must match the attribute
// type registered for it in textfield_initclass. The field owns text, which is non-null once
// textfield_new succeeds; owner and editview are borrowed and not released with it.
struct _textfield {
    t_object ob;
    hashtab *obex;
    t_object *owner;
    char *text;
    t_atom_long capacity; // bytes the buffer holds without its terminator
    double textcolor[4];
    double textmargins[4]; // left, top, right, bottom
    double emwidth;
    double emheight;
    t_symbol *emptytext;
    t_object *editview;
    // The last layout: its inputs (font size, white-space flag, wrapping
    // width) and results. cached is false when the cache is empty.
    bool cached;
    // The font's part of the cache key when no face is set; with a face, cachedfont is compared
    // instead.
    double cachedsize;
    // Owned by the cache and given back to the face in empty_cache.
    void *cachedfont; // the face's font of the last layout
    long cachedwsflag;
    double cachedwrap;
    double cachedwidth;
    double cachedheight;
    // Counts the leading and trailing line breaks too, not just the measured lines.
    long cachedlines;
    double cachedminwidth;
    double cachedminheight;
    char editwhenunlocked;
    char editonclick;
    char selectallonedit;
    char noactivate;
    char readonly;
    char wordwrap;
    char useellipsis;
    char autoscroll;
    char wantsreturn;
    char wantstab;
    char autofixwidth;
    char isediting;
    char underline;
    char dontsave;
    char visible;
    char ready;
    char justification;
    char ownertextcolor;
};
typedef struct _textfield t_textfield;

namespace {

constexpr double kAdvanceRatio = 0.6;
constexpr double kLineRatio = 1.2;
// A width no text reaches. It serves as the wrapping width when word wrap is off and as the limit
// when no view bounds the box.
constexpr double kNoWrap = 1e9;
// One less than a round 32, since every allocation adds a byte for the terminator.
constexpr t_atom_long kInitialCapacity = 31;

t_class *s_textfield_class = nullptr;
// Null selects the built-in fixed font. The face is shared by all headless fields, not kept per
// field.
const textfield_face *s_face = nullptr;

// Where each flag lives in the record, with its name and attribute.
struct flag_slot {
    const char *name;
    size_t offset;
    // Both pointers stay null until textfield_initclass fills them in, and headless_flag takes a
    // null attr as a sign that the record can't be written directly.
    t_symbol *sym;
    t_object *attr;
};

// The order must follow the enumerators of textfield_flag, because slot_of uses the enumerator's
// value as the index.
flag_slot s_flags[] = {{"justification", offsetof(t_textfield, justification), nullptr, nullptr},
                       {"isediting", offsetof(t_textfield, isediting), nullptr, nullptr},
                       {"ready", offsetof(t_textfield, ready), nullptr, nullptr}};

flag_slot &slot_of(textfield_flag which)
{
    return s_flags[static_cast<int>(which)];
}

// The name of an attribute of the field: the flags' own are known.
t_symbol *attr_name_of(void *attr)
{
    // Comparing pointers first spares the getname call for the flags, which textfield_setflag
    // announces with these same attribute objects.
    for (const flag_slot &f : s_flags)
        if (attr == f.attr)
            return f.sym;
    return static_cast<t_symbol *>(object_method(attr, _sym_getname));
}

// Answers the flag's address inside the record, or null if the field is of another class. The
// class test matters because the offset means nothing in a foreign record; callers then go by
// attribute name.
char *headless_flag(t_object *field, const flag_slot &slot)
{
    if (!slot.attr || object_class_of(field) != s_textfield_class)
        return nullptr;
    return reinterpret_cast<char *>(field) + slot.offset;
}

double em_ceil(double v)
{
    // The small allowance keeps rounding noise from adding a whole unit: 12.00005 gives 12, while
    // 7.2 still gives 8.
    return std::ceil(v - 0.0001);
}

double font_size_of(t_textfield *x)
{
    auto *b = reinterpret_cast<t_jbox *>(x->owner);
    return b && b->b_fontsize > 0 ? b->b_fontsize : 12.0;
}

bool is_line_break(char c)
{
    return c == '\n' || c == '\r';
}

// Wraps one paragraph (its code points, true for a space) at wrap units of
// advance a; answers the widest line in code points and adds its lines.
long wrap_paragraph(const std::vector<bool> &spaces, double a, double wrap, long wsflag, long *lines)
{
    size_t n = spaces.size();
    long widest = 0;
    // An empty paragraph takes up a line with no width, so "a\n\nb" counts three lines.
    if (n == 0) {
        ++*lines;
        return 0;
    }
    size_t i = 0;
    while (i < n) {
        size_t start = i, j = i;
        long lastspace = -1;
        // Takes code points while they fit. The 1e-9 lets an exact fit through despite rounding:
        // at an advance of 7.2 a width of 36 holds five.
        while (j < n && static_cast<double>(j - start + 1) * a <= wrap + 1e-9) {
            if (spaces[j])
                lastspace = static_cast<long>(j);
            ++j;
        }
        size_t end = j;
        if (j == start) {
            // Taking one code point even when none fits keeps the loop moving; otherwise a width
            // below one advance, or a negative one, would never end.
            end = i = start + 1; // a code point wider than the line stands alone
        } else if (j == n) {
            i = n;
        } else if (spaces[j]) {
            // The space that falls just past a full line is swallowed by the break, so it neither
            // starts the next line nor counts in any width.
            i = j + 1;
        } else if (lastspace >= static_cast<long>(start)) {
            // Breaks after the last space that fitted. With room for four, "ab cdef" stops at j =
            // 4 inside the word, goes back to the space at 2 and gives "ab " and then "cdef": two
            // lines, the widest 4.
            end = i = static_cast<size_t>(lastspace) + 1;
        } else {
            // No space on this line, so the word itself is split at the width.
            i = j;
        }
        size_t visible = end;
        // Trailing spaces stay in the line's width only when wsflag is set; in the example above
        // "ab " counts 2 without it and 3 with it.
        if (!wsflag)
            while (visible > start && spaces[visible - 1])
                --visible;
        widest = std::max<long>(widest, static_cast<long>(visible - start));
        ++*lines;
    }
    return widest;
}

// The fixed-font measurement of a text wrapped at a width.
void measure_wrapped(const char *text, size_t len, double size, long wsflag, double wrap, double *w, double *h,
                     long *lines)
{
    double a = kAdvanceRatio * size;
    long widest = 0;
    long count = 0;
    std::vector<bool> spaces;
    // Runs one step past the last byte so that the final paragraph is flushed like the others; an
    // empty text therefore still gives one line.
    for (size_t p = 0; p <= len; ++p) {
        if (p == len || is_line_break(text[p])) {
            widest = std::max(widest, wrap_paragraph(spaces, a, wrap, wsflag, &count));
            spaces.clear();
            continue;
        }
        // Bytes of the form 10xxxxxx continue a UTF-8 sequence and are skipped, so a two-byte
        // letter advances the line once.
        if ((static_cast<unsigned char>(text[p]) & 0xC0) != 0x80)
            spaces.push_back(text[p] == ' ' || text[p] == '\t');
    }
    *w = static_cast<double>(widest) * a;
    *h = static_cast<double>(count) * kLineRatio * size;
    *lines = count;
}

// The cache key holds the font, wsflag and wrapping width, but neither the text nor the vertical
// margins. Whatever changes those has to call this, or the next layout answers with old sizes.
void empty_cache(t_textfield *x)
{
    x->cached = false;
    if (x->cachedfont && s_face)
        s_face->freefont(x->cachedfont);
    x->cachedfont = nullptr;
}

// The fixed face's font is its size.
struct layout_font {
    // Set only while there is a face; size then stays 0, and without a face it is the other way
    // round.
    void *font = nullptr;
    double size = 0;
};

bool same_font(const t_textfield *x, const layout_font &f)
{
    return s_face ? x->cachedfont && s_face->isequal(x->cachedfont, f.font) : x->cachedsize == f.size;
}

// The text measured: the field's, or the owner's unreplaced text when that
// is longer.
const char *measured_text(t_textfield *x)
{
    const char *text = x->text ? x->text : "";
    t_object *frozen = x->owner ? object_attr_getobj(x->owner, _sym_frozen_text) : nullptr;
    // The class is checked before the cast, since the attribute may hold an object that is not a
    // string.
    if (frozen && object_classname(frozen) == gensym("string")) {
        const char *f = string_getptr(reinterpret_cast<t_string *>(frozen));
        if (f && std::strlen(f) > std::strlen(text)) {
            // The cached layout may belong to the field's own text and the key can't tell them
            // apart, so the longer text is measured afresh on every call.
            empty_cache(x);
            return f;
        }
    }
    return text;
}

// width and height are inputs as well as results: the width passed in sets the wrapping width. For
// "hello" at size 12 with the default margins, word wrap and a width of 100, the text wraps at 92
// and measures 36, giving a width of 36 + 8 = 44 and a height of 15 + 6 = 21 on one line. The
// minimum is one em plus margins, 16 by 21.
void textfield_getlayoutinfo(t_textfield *x, long wsflag, double *width, double *height, long *lines,
                             double *minwidth, double *minheight)
{
    if (!x || !width || !height)
        return;
    layout_font font;
    if (s_face) {
        font.font = s_face->createfont(x->owner, x->underline);
        // Without a font the call gives up and leaves the results as the caller had them.
        if (!font.font)
            return;
    } else {
        font.size = font_size_of(x);
    }
    const char *text = measured_text(x);
    size_t len = std::strlen(text);
    // Line breaks at the start, and at the end when text follows them, add
    // whole lines; the measurement sees the text between them.
    size_t lead = 0;
    while (lead < len && is_line_break(text[lead]))
        ++lead;
    size_t trail = 0;
    // A text of nothing but breaks is wholly counted in lead, and the guard keeps them from being
    // counted again here: "\n\n" gives lead 2 and one empty measured line, three in all.
    if (lead < len)
        while (trail < len - lead && is_line_break(text[len - 1 - trail]))
            ++trail;
    long k = static_cast<long>(lead + trail);

    double emw = kAdvanceRatio * font.size, emh = kLineRatio * font.size, lineheight = emh;
    // With a face font.size is 0, so the three products above are 0 until the face supplies real
    // values.
    if (s_face)
        s_face->metrics(font.font, &emw, &emh, &lineheight);
    x->emwidth = em_ceil(emw);
    x->emheight = em_ceil(emh);
    *width = std::max(*width, x->emwidth);
    *height = std::max(*height, x->emheight);
    const double *m = x->textmargins;
    // Without word wrap the width passed in plays no part, so a cached layout holds for any width.
    double wrap = x->wordwrap ? *width - m[0] - m[2] : kNoWrap;

    // The flags are compared as true or false, so 1 and 2 count as the same setting.
    if (x->cached && same_font(x, font) && !x->cachedwsflag == !wsflag && x->cachedwrap == wrap) {
        // The cache already keeps an equal font, so the one created for this call is given back.
        if (s_face)
            s_face->freefont(font.font);
    } else {
        empty_cache(x);
        double w = 0, h = 0;
        long n = 0;
        const std::string between(text + lead, len - lead - trail);
        // An owner that paints its own text and can measure it goes before both the face and the
        // fixed font. The font it receives is null when no face is set.
        if (textfield_ownerpaints(x->owner) && zgetfn(x->owner, _sym_measuretext)) {
            // The owner lays out text of its own.
            using measure_fn = void (*)(t_object *, void *, const char *, long, double *, double *, double, long *);
            fn_cast<measure_fn>(zgetfn(x->owner, _sym_measuretext))(x->owner, font.font, between.c_str(), wsflag, &w,
                                                                     &h, wrap, &n);
        } else if (s_face) {
            s_face->measure(font.font, between.c_str(), wsflag, wrap, &w, &h, &n);
        } else {
            measure_wrapped(between.c_str(), between.size(), font.size, wsflag, wrap, &w, &h, &n);
        }
        w = std::max(w, x->emwidth);
        // The text's height is raised to a whole em before the outer breaks are added. At size 12
        // "\nhi" gives 15 + 14.4 = 29.4, rounded up to 30, plus 6 for the margins: 36 on two
        // lines.
        h = std::max(h, x->emheight) + static_cast<double>(k) * lineheight;
        x->cachedwidth = m[0] + m[2] + em_ceil(w);
        x->cachedheight = m[1] + m[3] + em_ceil(h);
        x->cachedlines = n + k;
        x->cachedminwidth = x->emwidth + m[0] + m[2];
        x->cachedminheight = x->emheight + m[1] + m[3];
        x->cachedsize = font.size;
        // The font passes to the cache here and is not freed at the end of this call. empty_cache
        // has to run before this, as it releases the font stored earlier.
        x->cachedfont = font.font;
        x->cachedwsflag = wsflag;
        x->cachedwrap = wrap;
        x->cached = true;
    }
    *width = x->cachedwidth;
    *height = x->cachedheight;
    if (lines)
        *lines = x->cachedlines;
    if (minwidth)
        *minwidth = x->cachedminwidth;
    if (minheight)
        *minheight = x->cachedminheight;
}

// Lays the text out at maxwidth, brings the resulting width within the bounds and stores it in the
// named rectangle. Text laid out 44 wide with bounds 60 and 200 gives 60. Answers -1 only when
// there is no field or no owner.
long textfield_sizeboxtofittext(t_textfield *x, t_symbol *rectname, double minwidth, double maxwidth)
{
    auto *b = x ? reinterpret_cast<t_jbox *>(x->owner) : nullptr;
    if (!b)
        return -1;
    t_rect r{};
    jbox_getrect(b, rectname, &r);
    double w = maxwidth, h = r.height, minw = 0, minh = 0;
    long lines = 0;
    textfield_getlayoutinfo(x, 1, &w, &h, &lines, &minw, &minh);
    double laid = w;
    // An empty text has no width of its own to follow, so the box keeps its present one, still
    // subject to the bounds.
    double cand = x->text && x->text[0] ? w : r.width;
    // The lower bound is tested first and wins: if the layout's minimum is 16 and maxwidth is 10,
    // the box becomes 16 wide.
    double floor = std::max(minw, minwidth);
    if (floor > cand)
        cand = floor;
    else if (cand > maxwidth)
        cand = maxwidth;
    // A different width can wrap the text differently, so the height must be measured again at the
    // width the box will really have.
    if (cand != laid) {
        w = cand;
        h = r.height;
        textfield_getlayoutinfo(x, 1, &w, &h, &lines, &minw, &minh);
    }
    t_rect out{r.x, r.y, cand, std::max(h, minh)};
    jbox_setrect(b, rectname, out.x, out.y, out.width, out.height);
    return 0;
}

// With no application object bound to the symbol the answer is 1, and the field's own autofixwidth
// then decides.
long autofixwidth_preference()
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    return app ? object_attr_getlong(app, _sym_autofixwidth) : 1;
}

// Outside editing no width changes and only the heights follow the text;
// while typing with fixed widths off the box of the view's mode grows up to
// 5 short of the visible canvas' right edge.
void fit_after_change(t_textfield *x, t_jbox *b)
{
    // The width may grow only when all three hold; otherwise the present width is passed as both
    // bounds below.
    const bool limited = x->isediting && x->autofixwidth && autofixwidth_preference();
    t_object *view = nullptr;
    double limit = kNoWrap;
    if (limited) {
        // The view being edited goes first, and the patcher's first view stands in when none is
        // recorded. With no view at all the limit stays kNoWrap.
        view = x->editview ? x->editview : jpatcher_get_firstview(b->b_patcher);
        if (view) {
            t_rect visible{}, r{};
            if (zgetfn(view, _sym_getvisiblecanvasrect))
                object_method(view, _sym_getvisiblecanvasrect, &visible);
            jbox_get_rect_for_view(&b->b_ob, view, &r);
            // With a visible canvas from 0 to 800 and the box at 100, the limit is 800 - 100 - 5 =
            // 695.
            limit = visible.x + visible.width - r.x - 5;
        }
    }
    // Only the rectangle the view is showing may widen. The other gets its width as both bounds,
    // which pins it unless the layout's minimum is larger.
    const bool presenting = view && patcherview_get_presentation(view);
    if (b->b_presentation) {
        const double w = b->b_presentation_rect.width;
        textfield_sizeboxtofittext(x, _sym_presentation_rect, w, limited && presenting ? limit : w);
    }
    const double w = b->b_patching_rect.width;
    textfield_sizeboxtofittext(x, _sym_patching_rect, w, limited && !presenting ? limit : w);
}

void textfield_notifytextchanged(t_textfield *x)
{
    // Done before the early return, because the text has changed even when nobody is to be told
    // yet.
    empty_cache(x);
    auto *b = reinterpret_cast<t_jbox *>(x->owner);
    if (!x->ready || !b || (b->b_mark & JBOX_MARK_DEFERRED_LAYOUT))
        return;
    if (b->b_patcher) {
        // The box is fitted before the patcher is notified, so a listener finds it at its new
        // size.
        if (x->editwhenunlocked)
            fit_after_change(x, b);
        jpatcher_boxnotify(b->b_patcher, &b->b_ob, gensym("textchanged"));
    }
    // The box hears last through its own method, and also when it is in no patcher.
    if (zgetfn(b, gensym("textchanged")))
        object_method(b, gensym("textchanged"));
}

// text may point into the field's own buffer: such a text is never longer than capacity, so it
// skips the branch that frees the buffer, and memmove copes with the overlap.
long replace_text(t_textfield *x, const char *text, size_t n)
{
    if (static_cast<t_atom_long>(n) > x->capacity) {
        // The new buffer is obtained before the old one goes, so running out of memory leaves the
        // text as it was. The buffer only ever grows.
        auto *buf = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)));
        if (!buf) {
            error("textfield_settext: out of memory\n");
            return ERR_NO_MEMORY;
        }
        sysmem_freeptr(x->text);
        x->text = buf;
        x->capacity = static_cast<t_atom_long>(n);
    }
    std::memmove(x->text, text, n);
    x->text[n] = 0;
    textfield_notifytextchanged(x);
    return ERR_NONE;
}

long textfield_settext(t_textfield *x, const char *text)
{
    if (!x || !text)
        return ERR_FAILED;
    // Setting the same text again causes no new layout and no notification.
    if (std::strcmp(x->text, text) == 0)
        return ERR_NONE;
    return replace_text(x, text, std::strlen(text));
}

long join_text(t_textfield *x, const char *text, bool append)
{
    if (!x || !text)
        return ERR_FAILED;
    // Joined in a separate string because growing the buffer below frees x->text, which is one of
    // the two halves.
    std::string joined = append ? std::string(x->text) + text : std::string(text) + x->text;
    if (static_cast<t_atom_long>(joined.size()) > x->capacity) {
        auto *buf = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(joined.size() + 1)));
        if (!buf)
            return ERR_FAILED;
        sysmem_freeptr(x->text);
        x->text = buf;
        x->capacity = static_cast<t_atom_long>(joined.size());
    }
    // The buffer is large enough by now, so replace_text only copies, ends the text and notifies.
    return replace_text(x, joined.c_str(), joined.size());
}

long textfield_appendtext(t_textfield *x, const char *text)
{
    return join_text(x, text, true);
}

long textfield_prependtext(t_textfield *x, const char *text)
{
    return join_text(x, text, false);
}

// The callers may change the text through the buffer: the cache goes.
long textfield_gettextptr(t_textfield *x, char **text, long *capacity)
{
    if (!x || !text)
        return ERR_FAILED;
    empty_cache(x);
    *text = x->text;
    // The terminator is not included: a capacity of 31 means 31 bytes of text and a zero after
    // them.
    if (capacity)
        *capacity = static_cast<long>(x->capacity);
    return ERR_NONE;
}

char *textfield_getptr(t_textfield *x)
{
    empty_cache(x);
    return x->text;
}

// An unlocked view shows the text the box was made from while its own text
// stands in for it.
char *textfield_getptr_forview(t_textfield *x, t_object *view)
{
    empty_cache(x);
    // The attribute is looked up before it is read because not every owner has one. The pointer
    // returned belongs to the frozen text or to the field, not to the caller.
    if (view && !patcherview_get_locked(view))
        if (t_object *frozen = object_attr_get(x->owner, _sym_frozen_text) ? object_attr_getobj(x->owner, _sym_frozen_text)
                                                                          : nullptr;
            frozen && zgetfn(frozen, _sym_getptr))
            if (auto *text = static_cast<char *>(object_method(frozen, _sym_getptr)))
                return text;
    return x->text;
}

// Keeps isediting in step with the view. The members are written directly, without going through
// their attributes.
void textfield_seteditview(t_textfield *x, t_object *view)
{
    x->editview = view;
    x->isediting = view ? 1 : 0;
}

void textfield_appendtodictionary(t_textfield *x, t_dictionary *d)
{
    if (d)
        dictionary_appendstring(d, _sym_text, x->text);
}

void *textfield_notify(t_textfield *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // Only changes to the field's own attributes matter; everything else sent here is ignored.
    if (sender != x || msg != _sym_attr_modified)
        return nullptr;
    // While the box is still being made, attribute changes reach no patcher, but they may still
    // alter the layout.
    if (!x->ready) {
        empty_cache(x);
        return nullptr;
    }
    auto *b = reinterpret_cast<t_jbox *>(x->owner);
    if (!b || !b->b_patcher) {
        error("textfield_notify: no patcher.");
        return nullptr;
    }
    t_symbol *name = attr_name_of(data);
    // Heard for every attribute set on every box's field: the names are
    // looked up once.
    static t_symbol *const kPassed[] = {gensym("textcolor"),   gensym("noactivate"), gensym("readonly"),
                                        gensym("autoscroll"),  gensym("wantsreturn"), gensym("wantstab"),
                                        gensym("underline"),   gensym("editonclick")};
    static t_symbol *const kRelayout[] = {gensym("textmargins"), gensym("wordwrap"), gensym("useellipsis"),
                                          gensym("justification")};
    for (t_symbol *n : kRelayout)
        if (name == n) {
            // The vertical margins are not in the cache key, so the layout has to be dropped
            // before the patcher hears and asks for a new one.
            empty_cache(x);
            jpatcher_boxnotify(b->b_patcher, &b->b_ob, name);
            return nullptr;
        }
    // These don't empty the cache. Even underline needs no more, as it goes into the font a face
    // creates, which the key compares.
    for (t_symbol *n : kPassed)
        if (name == n) {
            jpatcher_boxnotify(b->b_patcher, &b->b_ob, name);
            return nullptr;
        }
    return nullptr;
}

// The first argument must be the owner object; a second may be a dictionary whose text entry
// becomes the initial text.
void *textfield_new(t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != ATOM_OBJECT || !atom_getobj(argv)) {
        error("textfield_new: first parameter needs to be the owner.");
        return nullptr;
    }
    auto *x = static_cast<t_textfield *>(object_alloc(s_textfield_class));
    if (!x)
        return nullptr;
    // Cleared memory makes the text an empty string at once, which textfield_settext relies on
    // when it compares old and new below.
    x->text = static_cast<char *>(sysmem_newptrclear(kInitialCapacity + 1));
    if (!x->text) {
        error("textfield_new: can't allocate text buffer.");
        object_free(x);
        return nullptr;
    }
    x->owner = static_cast<t_object *>(atom_getobj(argv));
    x->capacity = kInitialCapacity;
    x->textcolor[3] = 1;
    x->textmargins[0] = x->textmargins[2] = 4;
    x->textmargins[1] = x->textmargins[3] = 3;
    static t_symbol *const empty = gensym("");
    x->emptytext = empty;
    x->editonclick = x->selectallonedit = x->wordwrap = x->wantsreturn = x->visible = x->justification = 1;
    if (argc > 1 && atom_gettype(argv + 1) == ATOM_OBJECT) {
        auto *d = static_cast<t_dictionary *>(atom_getobj(argv + 1));
        const char *text = nullptr;
        // ready is still 0 here, so this text is stored without notifying the box or its patcher.
        if (object_classname(d) == _sym_dictionary && dictionary_getstring(d, _sym_text, &text) == ERR_NONE && text)
            textfield_settext(x, text);
    }
    object_obex_autostimulate_set(x, 1);
    return x;
}

// The cached font belongs to the field as much as the text does, so both go.
void textfield_free(t_textfield *x)
{
    sysmem_freeptr(x->text);
    empty_cache(x);
}

// The table the engine reaches the field through while the application has
// no text field of its own.
class textfield_headless_interface final : public interface_textfield {
public:
    // The leading :: picks the function above; without it the method would call itself.
    long textfield_settext(_textfield *tf, const char *text) override { return ::textfield_settext(tf, text); }
    void textfield_getlayoutinfo(_textfield *tf, long wsflag, double *width, double *height, long *lines,
                                 double *minwidth, double *minheight) override
    {
        ::textfield_getlayoutinfo(tf, wsflag, width, height, lines, minwidth, minheight);
    }
    long textfield_sizeboxtofittext(_textfield *tf, t_symbol *rectname, double minwidth, double maxwidth) override
    {
        return ::textfield_sizeboxtofittext(tf, rectname, minwidth, maxwidth);
    }
};

textfield_headless_interface s_table;

void add_char_attr(t_class *c, const char *name, size_t offset, long flags = 0)
{
    class_addattr(c, attr_offset_new(name, _sym_char, flags, nullptr, nullptr, static_cast<long>(offset)));
}

// Runs under the lock in textfield_headless_ensure, and only if no textfield class is registered
// yet.
void textfield_initclass()
{
    t_class *c = class_new("textfield", fn_cast<method>(textfield_new), fn_cast<method>(textfield_free),
                           sizeof(t_textfield), nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(c, offsetof(t_textfield, obex));
    class_addattr(c, attr_offset_new("owner", _sym_object, 0x2, nullptr, nullptr, offsetof(t_textfield, owner)));
    class_addattr(c, attr_offset_array_new("textcolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           offsetof(t_textfield, textcolor)));
    class_addattr(c, attr_offset_array_new("textmargins", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           offsetof(t_textfield, textmargins)));
    struct flag_attr {
        const char *name;
        size_t offset;
    };
    const flag_attr flags[] = {
        {"editwhenunlocked", offsetof(t_textfield, editwhenunlocked)},
        {"editonclick", offsetof(t_textfield, editonclick)},
        {"selectallonedit", offsetof(t_textfield, selectallonedit)},
        {"noactivate", offsetof(t_textfield, noactivate)},
        {"readonly", offsetof(t_textfield, readonly)},
        {"wordwrap", offsetof(t_textfield, wordwrap)},
        {"useellipsis", offsetof(t_textfield, useellipsis)},
        {"autoscroll", offsetof(t_textfield, autoscroll)},
        {"wantsreturn", offsetof(t_textfield, wantsreturn)},
        {"wantstab", offsetof(t_textfield, wantstab)},
        {"autofixwidth", offsetof(t_textfield, autofixwidth)},
        {"isediting", offsetof(t_textfield, isediting)},
    };
    for (const flag_attr &f : flags)
        add_char_attr(c, f.name, f.offset);
    class_addattr(c, attr_offset_new("editview", _sym_object, 0x2, nullptr, nullptr,
                                     offsetof(t_textfield, editview)));
    add_char_attr(c, "dontsave", offsetof(t_textfield, dontsave));
    add_char_attr(c, "visible", offsetof(t_textfield, visible));
    // "ready" is read-only for users; the box sets it once it is complete.
    add_char_attr(c, "ready", offsetof(t_textfield, ready), 0x200);
    class_addattr(c, attr_offset_new("emptytext", _sym_symbol, 0, nullptr, nullptr,
                                     offsetof(t_textfield, emptytext)));
    add_char_attr(c, "underline", offsetof(t_textfield, underline));
    add_char_attr(c, "justification", offsetof(t_textfield, justification));
    add_char_attr(c, "ownertextcolor", offsetof(t_textfield, ownertextcolor));

    // These take plain C arguments rather than atoms, so each signature must match what callers
    // pass through object_method.
    class_addmethod(c, fn_cast<method>(textfield_settext), "settext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfield_appendtext), "appendtext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfield_prependtext), "prependtext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfield_gettextptr), "gettextptr", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfield_getptr), "getptr", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfield_getptr_forview), "getptr_forview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfield_seteditview), "seteditview", ATOM_PRIVATE, 0);
    // Lets a caller that wrote through the pointer from gettextptr announce the change, as nothing
    // else notices it.
    class_addmethod(c, fn_cast<method>(textfield_notifytextchanged), "textchanged", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfield_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfield_getlayoutinfo), "getlayoutinfo", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfield_appendtodictionary), "appendtodictionary", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    // Has to follow the adding of the attributes, since it looks them up in the class.
    // textfield_setflag needs them to mark and announce a change.
    for (flag_slot &f : s_flags) {
        f.sym = gensym(f.name);
        f.attr = class_attr_get(c, f.sym);
    }
    s_textfield_class = c;
}

}

// The owner answers through the pointer; an owner without the method, or none at all, counts as
// not painting.
bool textfield_ownerpaints(t_object *owner)
{
    static t_symbol *const willpaint = gensym("willpainttext");
    char flag = 0;
    if (owner && zgetfn(owner, willpaint))
        object_method(owner, willpaint, &flag);
    return flag != 0;
}

// Null goes back to the built-in fixed font.
void textfield_face_set(const textfield_face *face)
{
    s_face = face;
}

// The table is static, so callers must not delete it.
interface_textfield *textfield_headless_interface()
{
    return &s_table;
}

void textfield_headless_ensure()
{
    // Asked for every box with a field; a registered class stays registered,
    // so once the class is there nothing is left to look up.
    static std::atomic<bool> ready{false};
    if (ready.load(std::memory_order_acquire))
        return;
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    // Looked up again under the lock, as another thread may have registered the class meanwhile.
    // If another textfield class is already there, it is kept and the flags of its fields go by
    // attribute name.
    if (!class_findbyname(_sym_nobox, _sym_textfield))
        textfield_initclass();
    // ready is set only when the class is really found, so a failed registration is tried again at
    // the next call.
    if (class_findbyname(_sym_nobox, _sym_textfield))
        ready.store(true, std::memory_order_release);
}

// Another field class may keep its justification wider than a byte.
long textfield_getflag(t_object *field, textfield_flag which)
{
    flag_slot &slot = slot_of(which);
    if (!field)
        return 0;
    // The direct read skips the attribute lookup for headless fields.
    if (char *v = headless_flag(field, slot))
        return *v;
    t_symbol *name = slot.sym ? slot.sym : gensym(slot.name);
    return which == textfield_flag::justification ? static_cast<long>(object_attr_getlong(field, name))
                                                  : object_attr_getchar(field, name);
}

void textfield_setflag(t_object *field, textfield_flag which, long value)
{
    flag_slot &slot = slot_of(which);
    if (!field)
        return;
    char *v = headless_flag(field, slot);
    // For another class the attribute setter does the whole job, so the marking and notifying
    // below are not repeated.
    if (!v) {
        t_symbol *name = slot.sym ? slot.sym : gensym(slot.name);
        if (which == textfield_flag::justification)
            object_attr_setlong(field, name, value);
        else
            object_attr_setchar(field, name, static_cast<char>(value));
        return;
    }
    *v = static_cast<char>(value);
    auto *attr = reinterpret_cast<t_attr *>(slot.attr);
    // The direct write bypasses the attribute setter, so the touched mark and the notification are
    // made by hand. The value is already stored, so listeners read the new one.
    attr_setflags(attr, attr_getflags(attr) | ATTR_FLAG_TOUCHED);
    object_notify(field, _sym_attr_modified, slot.attr);
}
