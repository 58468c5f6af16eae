/*
 * Keeps the console rows that pass the filters, in console order, and gives the list view their
 * texts, line counts and colours. Rows arrive through syncNewRows, which offers the unread ones to
 * performFilter and hands those that pass to add; updateData drops the result and replays the
 * console from its first row. Three vectors run in parallel, one entry per shown row: the row, its
 * measure and its line count. Measures depend on the font, line counts on the measures and the
 * width, so a font change recomputes both and a width change just the counts.
 */
#include "ui/console/viewer/zovwindow_event_viewer_model.h"

#include "ui/console/zovwindow.h"

#include "app/interface/open_files.h"
#include "graphics/draw/desktop_state.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/console.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"

#include <pcre.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char *const kSeparator = " \xe2\x80\xa2 "; // " • "

juce::String utf8(const char *s)
{
    return s ? juce::String::fromUTF8(s) : juce::String();
}

juce::String symbol_text(const t_symbol *s)
{
    return s ? utf8(s->s_name) : juce::String();
}

int count_newlines(const char *text)
{
    int n = 0;
    for (const char *p = text; p && *p; ++p)
        n += *p == '\n';
    return n;
}

// Rows are measured only while the toolkit runs; headless they keep one line.
bool can_measure()
{
    return jgraphics_desktop_running();
}

float layout_height(const juce::String &text, const juce::Font &font, float x, float y, float maxWidth)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(font, text, x, y, maxWidth, juce::Justification::left);
    return glyphs.getBoundingBox(0, -1, true).getHeight();
}

// A pattern between slashes that does not compile is plain text, quietly:
// the filter is rebuilt on every key.
t_zovpcre *quiet_expression(const std::string &pattern)
{
    const char *error = nullptr;
    int offset = 0;
    // This compile is a trial: pcre_compile reports a bad pattern through its return value and out
    // pointers, with nothing posted. The result is freed at once, since zovpcre_new starts again
    // from the pattern text.
    pcre *compiled = pcre_compile(pattern.c_str(), PCRE_UTF8, &error, &offset, nullptr);
    if (!compiled)
        return nullptr;
    pcre_free(compiled);
    zovpcre_init();
    return zovpcre_new(pattern.c_str(), nullptr);
}

// Asks the box for a row's colours by message. The box can fill two colours and second picks the
// other one; without a box, the answer is the fully transparent black set here.
t_jrgba box_colour(t_object *box, const char *message, long row, bool second = false)
{
    t_jrgba first = {0, 0, 0, 0}, other = {0, 0, 0, 0};
    if (box)
        object_method(box, gensym(message), reinterpret_cast<void *>(row), &first, &other);
    return second ? other : first;
}

t_jrgba box_attr_colour(t_object *box, const char *name)
{
    t_jrgba c = {0, 0, 0, 0};
    if (box)
        object_attr_getjrgba(box, gensym(name), &c);
    return c;
}

template <typename T> bool holds(const std::vector<T> &list, T value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

}

ZovWindowEventViewerModel::ZovWindowEventViewerModel(zovwindow *c, t_object *b) : console(c), box(b)
{
    juce::String name = "Arial";
    double size = 12;
    if (box) {
        if (t_symbol *s = object_attr_getsym(box, gensym("fontname")); s && *s->s_name)
            name = utf8(s->s_name);
        if (double v = object_attr_getfloat(box, gensym("fontsize")); v > 0)
            size = v;
    }
    const auto points = static_cast<float>(size);
    // The size is in points, while the juce::Font constructor takes a height, so withPointHeight
    // sets the final size. Going through setFont also fills the widths that measuring needs.
    setFont(juce::Font(name, points, juce::Font::plain).withPointHeight(points));
}

ZovWindowEventViewerModel::~ZovWindowEventViewerModel()
{
    zovpcre_free(expression);
}

Postrow *ZovWindowEventViewerModel::shownRow(int index) const
{
    return index >= 0 && index < shownCount() ? shown[static_cast<size_t>(index)] : nullptr;
}

void ZovWindowEventViewerModel::getNumRows(int &count)
{
    // getCachedNumRows answers with this count until the next call, even when rows were added
    // meanwhile.
    count = cachedRowCount = shownCount();
}

void ZovWindowEventViewerModel::getDataForRow(int row, juce::String &devicename, juce::String &classname,
                                              juce::String &text)
{
    const Postrow *r = shownRow(row);
    devicename = r ? symbol_text(r->devicename) : juce::String();
    classname = r ? symbol_text(r->classname) : juce::String();
    text = r ? utf8(r->text) : juce::String();
}

void ZovWindowEventViewerModel::getBadgeForRow(int row, long &badge)
{
    const Postrow *r = shownRow(row);
    badge = r ? static_cast<long>(r->badge) : 0;
}

int ZovWindowEventViewerModel::getLinesForRow(int row)
{
    return row >= 0 && row < static_cast<int>(lineCounts.size()) ? lineCounts[static_cast<size_t>(row)] : 0;
}

void ZovWindowEventViewerModel::getBackgroundRowColor(int row, juce::Colour &colour)
{
    t_jrgba c = box_colour(box, "background", row);
    colour = juce_color_from_jrgba(&c);
}

void ZovWindowEventViewerModel::getSelectedBackgroundRowColor(int row, juce::Colour &colour)
{
    t_jrgba c = box_attr_colour(box, "selectionbg");
    if (row % 2 == 1) {
        t_jrgba brighter;
        jgraphics_jrgba_brighter(&brighter, &c, 0.05);
        c = brighter;
    }
    if (!box || !object_attr_getlong(box, gensym("focused")))
        c.alpha = 0.5;
    colour = juce_color_from_jrgba(&c);
}

void ZovWindowEventViewerModel::getBackgroundColor(juce::Colour &colour)
{
    t_jrgba c = box_attr_colour(box, "bgcolor");
    colour = juce_color_from_jrgba(&c);
}

void ZovWindowEventViewerModel::getTextRowColor(int row, juce::Colour &colour)
{
    t_jrgba c = box_colour(box, "textcolor", row);
    colour = juce_color_from_jrgba(&c);
}

void ZovWindowEventViewerModel::getObjectTextColor(int row, bool hovered, juce::Colour &colour)
{
    const Postrow *r = shownRow(row);
    const bool hilite = hovered && r && postrow_validreferent(r);
    t_jrgba c = box_colour(box, "name_textcolor", row, hilite);
    colour = juce_color_from_jrgba(&c);
}

void ZovWindowEventViewerModel::updateData()
{
    // The three parallel vectors are emptied together, and syncedCount at 0 makes syncNewRows
    // offer every console row again. rowMeasures stays, so a changed filter does not measure known
    // rows a second time.
    shown.clear();
    lineCounts.clear();
    shownMeasures.clear();
    syncedCount = 0;
    syncNewRows();
}

void ZovWindowEventViewerModel::syncNewRows()
{
    // Starts where the last sync stopped: with syncedCount 100 and 103 rows in the console, rows
    // 100 to 102 are offered. Rows that fail a filter count as synced too and get another chance
    // through updateData.
    const long count = console ? zovwindow_rowcount(console) : 0;
    for (long i = syncedCount; i < count; ++i)
        if (Postrow *r = zovwindow_row(console, i); r && performFilter(r))
            add(r);
    syncedCount = count;
}

PRCache ZovWindowEventViewerModel::cachedMeasure(Postrow *row)
{
    // Keyed by the row's number, not its place in the list. Headless, an empty measure is returned
    // but not stored, so that a later call can still measure the row.
    if (auto it = rowMeasures.find(row->number); it != rowMeasures.end())
        return it->second;
    if (!can_measure())
        return {};
    PRCache m = measure(row);
    rowMeasures[row->number] = m;
    return m;
}

void ZovWindowEventViewerModel::add(Postrow *row)
{
    shown.push_back(row);
    shownMeasures.push_back(cachedMeasure(row));
    lineCounts.push_back(calculateRowLines(row, shownMeasures.back(), can_measure()));
}

void ZovWindowEventViewerModel::setFont(juce::Font f)
{
    font = f;
    // In a fixed-width font each character is taken to be as wide as an m, so a text's width
    // becomes its character count times mWidth.
    fixedWidth = jfont_isfixedwidth(font.getTypefaceName().toRawUTF8()) != 0;
    if (fixedWidth && can_measure())
        mWidth = font.getStringWidthFloat("m");
    // fontChanged must come first: widthChanged computes the line counts from the measures it
    // renews.
    fontChanged();
    widthChanged();
}

void ZovWindowEventViewerModel::fontChanged()
{
    // Both maps hold widths in the old font. Rows that are filtered out are not measured here;
    // cachedMeasure does it when they are shown again.
    rowMeasures.clear();
    nameWidths.clear();
    if (!can_measure())
        return;
    timeStampWidth = font.getStringWidthFloat(">5 mins");
    bold = font.boldened();
    separatorWidth = bold.getStringWidthFloat(utf8(kSeparator));
    for (size_t i = 0; i < shown.size(); ++i)
        rowMeasures[shown[i]->number] = shownMeasures[i] = measure(shown[i]);
}

void ZovWindowEventViewerModel::widthChanged()
{
    const bool measuring = can_measure();
    lineCounts.resize(shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
        lineCounts[i] = calculateRowLines(shown[i], shownMeasures[i], measuring);
}

void ZovWindowEventViewerModel::setDestinationWidth(int width)
{
    if (width == destWidth)
        return;
    destWidth = width;
    widthChanged();
}

bool ZovWindowEventViewerModel::setShowTimes(bool on)
{
    if (on == showTimes)
        return false;
    showTimes = on;
    widthChanged();
    return true;
}

void ZovWindowEventViewerModel::recalculateLastRow()
{
    if (shown.empty())
        return;
    // Measured afresh instead of through cachedMeasure, whose kept value would hide a change in
    // the last row's text or badge. The new measure replaces the kept one, so later rebuilds see
    // it too.
    Postrow *last = shown.back();
    const bool measuring = can_measure();
    PRCache m = measuring ? measure(last) : PRCache{};
    if (measuring)
        rowMeasures[last->number] = m;
    shownMeasures.back() = m;
    const int lines = calculateRowLines(last, m, measuring);
    if (lineCounts.size() + 1 == shown.size())
        lineCounts.push_back(lines);
    else
        lineCounts.back() = lines;
}

PRCache ZovWindowEventViewerModel::measure(const Postrow *row)
{
    if (fixedWidth)
        return measureFixedWidth(row);
    const float separator = separatorWidth;
    t_symbol *name = row->classname ? row->classname : gensym("");
    float title = 0;
    if (auto it = nameWidths.find(name); it != nameWidths.end()) {
        title = it->second;
    } else {
        title = *name->s_name ? bold.getStringWidthFloat(utf8(name->s_name)) + separator : 0;
        nameWidths[name] = title;
    }
    if (row->devicename)
        title += bold.getStringWidthFloat(symbol_text(row->devicename)) + separator;
    if (row->badge != 0) {
        // The badge is at least 1.05 times the bold height wide, plus a gap of 5: at height 20, a
        // number 9 wide gives max(13, 21) + 5 = 26, and one 30 wide gives 34 + 5 = 39.
        const float digits = bold.getStringWidthFloat(juce::String(static_cast<juce::int64>(row->badge))) + 4;
        title += std::max(digits, bold.getHeight() * 1.5f * 0.7f) + 5;
    }
    PRCache m;
    m.titleWidth = title;
    const juce::String text = utf8(row->text);
    // With line breaks the widest line counts, so the text is laid out at a width of 32767, in
    // practice without wrapping. A single line takes the direct measure.
    if (std::strchr(row->text, '\n')) {
        juce::GlyphArrangement glyphs;
        glyphs.addJustifiedText(font, text, 0, 0, 32767, juce::Justification::left);
        m.textWidth = static_cast<int>(std::ceil(glyphs.getBoundingBox(0, -1, true).getWidth()));
    } else {
        m.textWidth = font.getStringWidth(text);
    }
    return m;
}

PRCache ZovWindowEventViewerModel::measureFixedWidth(const Postrow *row) const
{
    PRCache m;
    // The 3 covers the separator's characters, a space, a bullet and a space: a five-letter name
    // with mWidth 7 takes (5 + 3) * 7 = 56.
    if (row->classname && *row->classname->s_name)
        m.titleWidth += static_cast<float>(utf8(row->classname->s_name).length() + 3) * mWidth;
    if (row->device)
        m.titleWidth += static_cast<float>(symbol_text(row->devicename).length() + 3) * mWidth;
    if (row->badge != 0) {
        const auto digits = static_cast<float>(juce::String(static_cast<juce::int64>(row->badge)).length());
        m.titleWidth += std::max(font.getHeight() * 1.5f * 0.7f, digits * mWidth + 4) + 5;
    }
    int longest = 0;
    for (const juce::String &line : juce::StringArray::fromLines(utf8(row->text)))
        longest = std::max(longest, line.length());
    m.textWidth = static_cast<int>(std::ceil(static_cast<float>(longest) * mWidth));
    return m;
}

int ZovWindowEventViewerModel::calculateRowLines(const Postrow *row, const PRCache &m, bool measuring) const
{
    float margin = 15;
    if (showTimes)
        margin += timeStampWidth + 12;
    // A row that fits needs no layout: at width 400 and margin 15, a title of 100 and text of 200
    // give 385 > 300, so one line plus one per line break. With text of 300, 385 > 400 fails and
    // the text is wrapped in 400 - (15 + 100) = 285.
    if (!measuring || static_cast<float>(destWidth) - margin > static_cast<float>(m.textWidth) + m.titleWidth)
        return 1 + count_newlines(row->text);
    const float height = layout_height(utf8(row->text), font, 0, 20,
                                       static_cast<float>(destWidth) - (margin + m.titleWidth));
    // The added 1 absorbs rounding before the cut to an integer: at font height 14, a layout of
    // 41.9 gives 42.9 / 14, so 3 lines instead of 2.
    return static_cast<int>((height + 1) / font.getHeight());
}

juce::String ZovWindowEventViewerModel::timeStampText(double made, double now)
{
    // An age of 45000 ms is 0.75 minutes and gives "< 1 min"; 150000 is 2.5 and gives "2 mins".
    // Exactly 5 minutes is still "5 mins".
    const double minutes = (now - made) / 60000.0;
    if (minutes < 0.5)
        return "< 30 s";
    if (minutes < 1)
        return "< 1 min";
    if (minutes < 2)
        return "1 min";
    if (minutes <= 5)
        return juce::String(static_cast<int>(minutes)) + " mins";
    return ">5 mins";
}

juce::String ZovWindowEventViewerModel::getTimeStampForRow(int row)
{
    const Postrow *r = shownRow(row);
    if (!r)
        return {};
    double now = 0;
    clock_getftime(&now);
    return timeStampText(r->time, now);
}

bool ZovWindowEventViewerModel::textMatches(const char *text) const
{
    if (!text)
        return false;
    // An expression matches when it runs without error and returns at least one result; the result
    // array is freed here. Plain text is searched for without regard to case.
    if (expression) {
        t_atomarray *results = nullptr;
        const long err = zovpcre_execute(expression, text, &results, nullptr);
        const bool found = err == 0 && results && atomarray_getsize(results) > 0;
        if (results)
            object_free(results);
        return found;
    }
    return utf8(text).containsIgnoreCase(textFilter);
}

bool ZovWindowEventViewerModel::performFilter(const Postrow *row) const
{
    if (!row)
        return false;
    // A hit in either the name or the text is enough. The answer for a name is kept per symbol, so
    // the match runs once per name rather than per row.
    if (textFilter.isNotEmpty()) {
        bool named = false;
        if (row->classname) {
            auto [it, fresh] = nameMatches.try_emplace(row->classname, false);
            if (fresh)
                it->second = textMatches(row->classname->s_name);
            named = it->second;
        }
        if (!named && !textMatches(row->text))
            return false;
    }
    if (kindFilter != -1 && kindFilter != row->kind)
        return false;
    // With no list and no patcher to compare with, rows without an object pass as well; beyond
    // this point a row needs a valid one.
    if (patchers.empty() && classes.empty() && objects.empty() && devices.empty() && !currentPatcher)
        return true;
    t_object *referent = postrow_validreferent(row);
    if (!referent)
        return false;
    t_object *patcher = object_patcher(referent);
    // The current patcher joins the patcher list as one more alternative. Without it, an empty
    // list lets any patcher through.
    if (currentPatcher) {
        if (patcher != currentPatcher && !holds(patchers, patcher))
            return false;
    } else if (!patchers.empty() && !holds(patchers, patcher)) {
        return false;
    }
    if (!classes.empty() && !holds(classes, object_classname(zovwindow_getpostreference(referent))))
        return false;
    if (!objects.empty() && !holds(objects, referent))
        return false;
    if (!devices.empty() && !holds(devices, row->device))
        return false;
    return true;
}

void ZovWindowEventViewerModel::setTextFilter(const juce::String &text)
{
    if (text == textFilter)
        return;
    textFilter = text;
    textFilterUtf8 = text.toStdString();
    // The kept answers belong to the old text and must go before updateData filters again.
    nameMatches.clear();
    zovpcre_free(expression);
    expression = nullptr;
    const std::string &t = textFilterUtf8;
    // The slashes are cut off: "/ab/" has size 4 and yields "ab". "//" is too short and stays
    // plain text, as does a pattern that does not compile, since expression then stays null.
    if (t.size() > 2 && t.front() == '/' && t.back() == '/')
        expression = quiet_expression(t.substr(1, t.size() - 2));
    updateData();
}

bool ZovWindowEventViewerModel::setKindFilter(int kind)
{
    if (kind == kindFilter)
        return false;
    kindFilter = kind;
    return true;
}

void ZovWindowEventViewerModel::selectionChanged()
{
    if (box)
        object_method(box, gensym("selectionchanged"));
}

void ZovWindowEventViewerModel::rowClicked(int row, const juce::MouseEvent &e)
{
    // Popup clicks alone are forwarded. The row is sent as null when the index lies outside the
    // list, and the coordinates travel as integers in pointer-sized arguments.
    if (!box || !e.mods.isPopupMenu())
        return;
    const juce::Point<int> screen = e.getScreenPosition();
    object_method(box, gensym("contextmenu"), shownRow(row), reinterpret_cast<void *>(static_cast<t_atom_long>(screen.x)),
                  reinterpret_cast<void *>(static_cast<t_atom_long>(screen.y)));
}

void ZovWindowEventViewerModel::rowDoubleClicked(int row)
{
    if (box)
        object_method(box, gensym("rowdoubleclicked"), reinterpret_cast<void *>(static_cast<t_atom_long>(row)));
}

void ZovWindowEventViewerModel::mouseIsOverRow(int row)
{
    const Postrow *r = shownRow(row);
    if (box)
        object_method(box, gensym("tinge"), r ? postrow_validreferent(r) : nullptr);
}

void ZovWindowEventViewerModel::openFiles(const juce::StringArray &paths)
{
    for (const juce::String &p : paths) {
        short folder = 0;
        char name[MAX_FILENAME_CHARS] = {};
        if (path_frompathname(p.toRawUTF8(), &folder, name) == 0)
            dropload(name, folder);
    }
}
