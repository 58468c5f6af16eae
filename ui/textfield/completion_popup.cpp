/*
 * Gathers completion candidates or documentation hints from a completer object and shows them in a
 * list worked by mouse or by keys passed to it. The static collectors turn the arrays the
 * completer hands back into items and free the arrays before returning; setItems then replaces
 * what the list shows. A click and Return both end in pickRow, which calls the owner's callback.
 * Hints are drawn like other items, but keyPressed won't select them and pickRow won't choose
 * them.
 */
#include "ui/textfield/completion_popup.h"

#include "app/ui/theme_colour.h"
#include "ui/newobj/completion.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

juce::Colour theme(const char *name, juce::Colour fallback)
{
    jcolor_getjucecolor(gensym(name), fallback);
    return fallback;
}

// Lowers ASCII letters only; the bytes of a multi-byte UTF-8 character lie outside A to Z and stay
// as they are.
std::string folded(const char *text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}

// One row: the name and its digest. A press on it chooses it without taking
// the focus from the editor being typed into.
class CompletionPopup::RowView : public juce::Component {
public:
    explicit RowView(CompletionPopup &o) : owner(o)
    {
        setMouseClickGrabsKeyboardFocus(false);
        setWantsKeyboardFocus(false);
    }
    void set(int r, bool s)
    {
        row = r;
        selected = s;
        repaint();
    }
    void paint(juce::Graphics &g) override { owner.paintListBoxItem(row, g, getWidth(), getHeight(), selected); }
    void mouseUp(const juce::MouseEvent &e) override
    {
        // A drag chooses nothing. pickRow comes last because the callback may delete the popup,
        // and this row with it.
        if (!e.mouseWasDraggedSinceMouseDown())
            owner.pickRow(row);
    }

private:
    CompletionPopup &owner;
    int row = -1;
    bool selected = false;
};

// items is declared before list, so it already exists when the list is given this popup as its
// model.
CompletionPopup::CompletionPopup(std::function<void(t_symbol *)> p) : pick(std::move(p)), list({}, this)
{
    setMouseClickGrabsKeyboardFocus(false);
    setWantsKeyboardFocus(false);
    list.setMouseClickGrabsKeyboardFocus(false);
    list.setWantsKeyboardFocus(false);
    list.setRowHeight(rowHeight());
    list.setOutlineThickness(0);
    list.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.getViewport()->setScrollBarsShown(false, false);
    list.getViewport()->setMouseClickGrabsKeyboardFocus(false);
    addAndMakeVisible(list);
    setAlwaysOnTop(true);
}

CompletionPopup::~CompletionPopup()
{
    list.setModel(nullptr);
}

std::vector<CompletionPopup::Item> CompletionPopup::collect(t_object *completer, const char *word)
{
    std::vector<Item> out;
    if (!completer || !word || !*word)
        return out;
    std::unordered_set<std::string> seen;
    t_hashtab *history = nullptr;
    // Names that begin with the word, then those that hold it.
    const long second = std::strlen(word) < 3 ? 1 : 2;
    // The length is in bytes: "ab" asks in modes 0 and 1, "abc" in modes 0 and 2. Because mode 0
    // runs first, a name found by both queries keeps its mode 0 place and kind.
    for (long mode : {0L, second}) {
        long count = 0;
        t_symbol **names = nullptr, **kinds = nullptr;
        t_hashtab *table = nullptr;
        char sort = 0;
        object_method(completer, S("autocompletion_query"), const_cast<char *>(word), reinterpret_cast<void *>(mode),
                      &count, &names, &kinds, &table, &sort);
        // Names that differ only in ASCII case count as one, and the first seen stays.
        for (long i = 0; names && kinds && i < count; ++i)
            if (names[i] && seen.insert(folded(names[i]->s_name)).second)
                out.push_back({names[i], kinds[i], {}, -1});
        if (names)
            sysmem_freeptr(names);
        if (kinds)
            sysmem_freeptr(kinds);
        // Each query may return its own table; the first is kept for the lookups below and a later
        // one is freed at once.
        if (table && !history)
            history = table;
        else if (table)
            object_free(table);
    }
    for (Item &item : out) {
        if (history)
            hashtab_lookuplong(history, item.name, &item.rank);
        // The rows show no icons: none is asked for (a kind's icon may be a file lookup).
        const char *digest = nullptr;
        object_method(completer, S("getnametextandicon"), item.name, item.kind, &digest, nullptr);
        if (digest)
            item.digest = juce::String(juce::CharPointer_UTF8(digest));
    }
    if (history)
        object_free(history);
    rank(out);
    return out;
}

std::vector<CompletionPopup::Item> CompletionPopup::argumentHints(t_object *completer, t_symbol *classname)
{
    std::vector<Item> out;
    long count = 0;
    t_newobj_argument_info *records = nullptr;
    if (completer && classname)
        object_method(completer, S("getargumentinfo"), classname, &count, &records);
    for (long i = 0; records && i < count; ++i) {
        const t_newobj_argument_info &r = records[i];
        juce::String name = juce::String(juce::CharPointer_UTF8(r.name ? r.name->s_name : ""));
        if (r.optional)
            name = "[" + name + "]";
        // A digest that isn't empty wins, then the type; with neither, the hint shows its name
        // alone.
        const char *about = r.digest && *r.digest ? r.digest : r.type;
        out.push_back({gensym(name.toRawUTF8()), S("argument"),
                       about ? juce::String(juce::CharPointer_UTF8(about)) : juce::String(), -1, true});
    }
    if (records)
        sysmem_freeptr(records);
    return out;
}

std::vector<CompletionPopup::Item> CompletionPopup::attributeHints(t_object *completer, t_symbol *classname,
                                                                   const char *prefix)
{
    std::vector<Item> out;
    long count = 0;
    t_newobj_attribute_info *records = nullptr;
    // A null prefix skips the query, so records stays null and the loop never compares against it.
    // An empty prefix matches every named attribute. Case counts: "col" lists color as "@color"
    // but leaves out Color.
    if (completer && classname && prefix)
        object_method(completer, S("getattributeinfo"), classname, &count, &records);
    const size_t length = prefix ? std::strlen(prefix) : 0;
    for (long i = 0; records && i < count; ++i) {
        const t_newobj_attribute_info &r = records[i];
        if (!r.name || std::strncmp(r.name->s_name, prefix, length) != 0)
            continue;
        const char *about = r.digest && *r.digest ? r.digest : r.type;
        out.push_back({gensym((std::string("@") + r.name->s_name).c_str()), S("attribute"),
                       about ? juce::String(juce::CharPointer_UTF8(about)) : juce::String(), -1, true});
    }
    if (records)
        sysmem_freeptr(records);
    return out;
}

void CompletionPopup::rank(std::vector<Item> &items)
{
    // Ranks of -1, 5, 12, -1 come out as 12, 5, -1, -1; the stable sort keeps the query order
    // among unused names and equal ranks.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        if ((a.rank >= 0) != (b.rank >= 0))
            return a.rank >= 0;
        return a.rank > b.rank;
    });
}

void CompletionPopup::setItems(std::vector<Item> newItems)
{
    items = std::move(newItems);
    list.setModel(this);
    list.updateContent();
    // The selection is a row number, so left alone it could point at a different name in the new
    // items.
    list.deselectAllRows();
    list.repaint();
}

int CompletionPopup::getSelectedRow() const
{
    return list.getNumSelectedRows() ? list.getSelectedRow() : -1;
}

bool CompletionPopup::keyPressed(const juce::KeyPress &key)
{
    // Hints come alone: a list of them selects nothing.
    const int n = items.empty() || items.front().hint ? 0 : static_cast<int>(items.size());
    const int row = getSelectedRow();
    // With nothing to select, every key but Escape goes back to the caller. Comparing with a key
    // code matches only when no modifier is held.
    if (n == 0 && key != juce::KeyPress::escapeKey)
        return false;
    // With three items, Down goes from -1 to 0, 1, 2 and stays at 2. Up from 0 clears the
    // selection, after which Return is no longer taken here.
    if (key == juce::KeyPress::downKey) {
        list.selectRow(std::min(row + 1, n - 1));
        return true;
    }
    if (key == juce::KeyPress::upKey) {
        if (row <= 0)
            list.deselectAllRows();
        else
            list.selectRow(row - 1);
        return true;
    }
    if (key == juce::KeyPress::returnKey && row >= 0) {
        pickRow(row);
        return true;
    }
    if (key == juce::KeyPress::escapeKey) {
        setVisible(false);
        return true;
    }
    return false;
}

void CompletionPopup::pickRow(int row)
{
    if (row < 0 || row >= static_cast<int>(items.size()) || items[static_cast<size_t>(row)].hint || !pick)
        return;
    // The owner may delete this popup while it takes the name.
    auto chosen = pick;
    // The name is read out before the callback runs, and nothing of this popup is touched
    // afterwards.
    chosen(items[static_cast<size_t>(row)].name);
}

void CompletionPopup::resized()
{
    // Leaves one pixel on each side for the frame that paint draws: a popup of 200 by 92 gives the
    // list 198 by 90, five rows of 18.
    list.setBounds(getLocalBounds().reduced(1));
}

void CompletionPopup::paint(juce::Graphics &g)
{
    g.fillAll(theme("menu_background", juce::Colours::white));
    g.setColour(theme("menu_text", juce::Colours::black).withMultipliedAlpha(0.4f));
    g.drawRect(getLocalBounds());
}

int CompletionPopup::getNumRows()
{
    return static_cast<int>(items.size());
}

void CompletionPopup::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected)
{
    if (row < 0 || row >= static_cast<int>(items.size()))
        return;
    const Item &item = items[static_cast<size_t>(row)];
    const juce::Colour text = selected ? theme("menu_highlighted_text", juce::Colours::white)
                                       : theme("menu_text", juce::Colours::black);
    if (selected)
        g.fillAll(theme("menu_highlighted_background", juce::Colour(0xff3070d0)));
    g.setFont(juce::Font(float(height) * 0.7f));
    // At a width of 300 the name spans 4 to 148 and the digest 150 to 296.
    const int nameWidth = width / 2;
    g.setColour(text);
    g.drawText(juce::String(juce::CharPointer_UTF8(item.name->s_name)), 4, 0, nameWidth - 6, height,
               juce::Justification::centredLeft, true);
    g.setColour(text.withMultipliedAlpha(0.6f));
    g.drawText(item.digest, nameWidth, 0, width - nameWidth - 4, height, juce::Justification::centredLeft, true);
}

juce::Component *CompletionPopup::refreshComponentForRow(int row, bool selected, juce::Component *existing)
{
    auto *view = dynamic_cast<RowView *>(existing);
    if (!view) {
        // The list hands over the existing component and owns the returned one, so one of another
        // type must be deleted here; deleting null does nothing. A reused view gets its new row
        // and state below.
        delete existing;
        view = new RowView(*this);
    }
    view->set(row, selected);
    return view;
}
