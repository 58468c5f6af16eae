/*
 * Runs the popup that completes names, arguments and attributes while a box's text is edited. A
 * text change or key leads to tryToComplete, which asks the source object what stands at the caret
 * and passes the text to name, argument or attribute completion. These fill the lists that the
 * section methods then serve to the list box row by row. Picking a row can write back into the
 * editor, so the notices this causes are held off through ignorechanges and expectedtext. The open
 * sections and the remembered size outlive a single popup.
 */
#include "ui/textfield/autocompletion_component.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/newobj/completion.h"
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/boxoverlays/auto_completion_content_comp.h"
#include "ui/textfield/autocompletion_ranking.h"
#include "zov/attr.h"
#include "zov/eventcontext.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Shared by every popup while the program runs.
std::map<t_symbol *, bool> &open_sections()
{
    static std::map<t_symbol *, bool> open;
    return open;
}

// Content size left by the last resize that the popup did not make itself. Zero means none yet,
// and showListBox then takes the default size.
juce::Point<int> s_remembered;

juce::String tr(const char *text)
{
    return juce::String::fromUTF8(str_tr(text));
}

juce::String utf8(const char *s)
{
    return s ? juce::String::fromUTF8(s) : juce::String();
}

// The source is asked inside the popup's own event context.
struct source_context {
    // The context ends in the destructor, so begin and end stay paired however the scope is left.
    explicit source_context(t_object *source) { eventcontext_begin(EVENTCONTEXT_CLASS_UI, 773, 0, source); }
    ~source_context() { eventcontext_end(); }
};

juce::String first_word(const juce::String &text)
{
    return text.upToFirstOccurrenceOf(" ", false, false);
}

// A byte offset into the text's UTF-8 as a character index.
int characters_in(const juce::String &text, long bytes)
{
    // Source offsets count bytes, editor positions count characters: in "éa" byte offset 2 is
    // character 1. An offset outside the text is clamped to its ends.
    const std::string s = text.toStdString();
    return juce::String::fromUTF8(s.data(), static_cast<int>(std::clamp<long>(bytes, 0, long(s.size())))).length();
}

long bytes_before(const juce::String &text, int characters)
{
    return static_cast<long>(text.substring(0, characters).getNumBytesAsUTF8());
}

}

// Sections are told apart by these pointers. gensym gives the same pointer for the same string, so
// == is enough. 0 and 1 serve name mode, 2 and 3 the argument and attribute modes.
t_symbol *AutoCompletionComponent::sectionKey(int which)
{
    static t_symbol *const keys[] = {S("text_completion"), S("descriptions_tags"), S("arguments"), S("attributes")};
    return keys[std::clamp(which, 0, 3)];
}

juce::Point<int> AutoCompletionComponent::defaultContentSize(int rows) noexcept
{
    // Twenty pixels a row, as set in showListBox: 3 rows give a height of 140, 8 give 160 and 25
    // give 200.
    return {350, 20 * std::clamp(rows, 7, 10)};
}

void AutoCompletionComponent::forgetRememberedSize()
{
    s_remembered = {};
}

// The window is built off the desktop; showListBox puts it there once there is something to list.
AutoCompletionComponent::AutoCompletionComponent(BoxComponent *b, juce::TextEditor *e, t_object *src, int bottom)
    : juce::ResizableWindow({}, false), juce::ComponentMovementWatcher(e), box(b), editor(e), source(src),
      bottommargin(bottom)
{
    setOpaque(true);
    setResizeLimits(250, 150, 5000, 5000);
    setResizable(true, true);
    // The keyboard focus has to stay in the editor while the list is clicked, or typing would
    // break off.
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setBroughtToFrontOnMouseClick(false);
    // Only the first popup opens the sections. Later ones find the map filled and keep what was
    // opened or closed before.
    if (open_sections().empty())
        for (int i = 0; i < 4; ++i)
            open_sections()[sectionKey(i)] = true;
    addMouseListener(this, true);
    if (editor)
        editor->addListener(this);
    autocompletion_winners();
    if (t_object *zov = static_cast<t_object *>(S("zov")->s_thing))
        spacebaraccepts = object_attr_get(zov, S("autocompletionspace")) &&
                          object_attr_getlong(zov, S("autocompletionspace")) != 0;
    // The close button never takes the focus or comes to the front itself.
    auto done = std::make_unique<CloseButton>(tr("Done"), nullptr);
    done->addListener(this);
    // The qualified call goes past ResizableWindow's own version, which warns against adding
    // children directly; this button sits beside the content component.
    Component::addAndMakeVisible(*done);
    donebutton = std::move(done);
    // The starting point for componentMovedOrResized, which tells a moved window by comparing with
    // it.
    if (editor && editor->getTopLevelComponent())
        topLevelPosition = editor->getTopLevelComponent()->getScreenPosition();
}

AutoCompletionComponent::~AutoCompletionComponent()
{
    donebutton->removeListener(this);
    // The list box and its content were handed this object, so they go while it is still whole.
    removeListBox();
    if (editor)
        editor->removeListener(this);
    removeMouseListener(this);
}

// Asks the source for names matching the word and pairs each with its kind. The two arrays and the
// history are freed here, also when the count is zero. When the source asks for sorting, the names
// are ranked and firstindex returns to the top row.
std::vector<AutoCompletionComponent::Name> AutoCompletionComponent::query(const juce::String &word, long kind)
{
    long count = 0;
    t_symbol **names = nullptr, **kinds = nullptr;
    t_hashtab *history = nullptr;
    char sort = 0;
    {
        source_context ec(source);
        object_method(source, S("autocompletion_query"), const_cast<char *>(word.toRawUTF8()),
                      reinterpret_cast<void *>(kind), &count, &names, &kinds, &history, &sort);
    }
    std::vector<Name> out;
    if (names && count > 0) {
        // Ranking returns names without their kinds, so the kinds are looked up by name
        // afterwards. A name given twice gets the last kind listed for it.
        std::map<t_symbol *, t_symbol *> kindOf;
        autocompletion_names given;
        for (long i = 0; i < count; ++i) {
            given.push_back(names[i]);
            kindOf[names[i]] = kinds ? kinds[i] : nullptr;
        }
        if (sort) {
            given = autocompletion_rank(word.toRawUTF8(), given, history, autocompletion_winners());
            firstindex = 0;
        }
        for (t_symbol *n : given)
            out.push_back({n, kindOf[n]});
    }
    if (names)
        sysmem_freeptr(names);
    if (kinds)
        sysmem_freeptr(kinds);
    if (history)
        object_free(history);
    return out;
}

// Finds out what is being typed at the caret and refreshes the list for it. Mode 2 is an
// attribute, 1 an argument, anything else a name. With fill set, a name may also be completed in
// the editor itself.
void AutoCompletionComponent::tryToComplete(bool fill)
{
    if (!editor)
        return;
    juce::String text = editor->getText();
    if (text.isEmpty()) {
        removeListBox();
        return;
    }
    const int previous = mode;
    const char *start = nullptr;
    // A named copy, so that a start pointing into it stays good until it has been made into a
    // string below.
    std::string raw = text.toStdString();
    {
        source_context ec(source);
        // The caret goes over as a byte offset: after "é" it is character 1 but byte 2.
        mode = static_cast<int>(reinterpret_cast<t_atom_long>(
            object_method(source, S("tokenmode"), const_cast<char *>(raw.c_str()),
                          reinterpret_cast<void *>(bytes_before(text, editor->getCaretPosition())), &start)));
    }
    juce::String from = start ? juce::String::fromUTF8(start) : text;
    if (mode != previous) {
        // The chosen name did not begin with what was typed, so the caret is moved behind the
        // whole text and the start is asked for again. The result of this second call is dropped;
        // mode stays as the first call gave it.
        if (previous == 0 && autofilled) {
            editor->moveCaretToEnd();
            text = editor->getText();
            raw = text.toStdString();
            start = nullptr;
            {
                source_context ec(source);
                object_method(source, S("tokenmode"), const_cast<char *>(raw.c_str()),
                              reinterpret_cast<void *>(bytes_before(text, editor->getCaretPosition())), &start);
            }
            from = start ? juce::String::fromUTF8(start) : text;
        }
        // The selected row and its description belonged to the lists of the mode just left.
        if (listbox)
            emptySelection();
    }
    if (content && content->showsDescription() != (mode != 0)) {
        content->setShowsDescription(mode != 0);
        // Called by hand because the content's size has not changed, and JUCE lays out by itself
        // only when it does.
        content->resized();
    }
    if (from.isEmpty()) {
        removeListBox();
        return;
    }
    if (mode == 2) {
        attributeCompletion(from, previous);
    } else if (mode == 1) {
        argumentCompletion(from, previous);
    } else {
        nameCompletion(from);
        if (fill) {
            // The list is already filled here, which autoFill needs. The index it returns counts
            // within the first section, so it is turned into a list row before it is selected.
            const int row = autoFill(from);
            if (row < 0) {
                autofilled = false;
            } else if (listbox) {
                int listRow = 0;
                listbox->sectionAndRowToRow(sectionKey(0), row, listRow);
                listbox->selectRow(listRow);
            }
        }
    }
}

void AutoCompletionComponent::nameCompletion(const juce::String &text)
{
    const juce::String word = first_word(text);
    completions = query(word, 0);
    // The second section is asked with another kind once three characters are typed: "me" asks
    // with 1, "met" with 2.
    matches = query(word, word.length() < 3 ? 1 : 2);
    if (!completions.empty() || !matches.empty())
        showListBox(text);
    else
        removeListBox();
}

// Writes the best candidate into the editor and highlights the part that was not typed, so the
// next letter replaces it. Returns the candidate's index even if the text stayed as it was, and -1
// when there is nothing to pick.
int AutoCompletionComponent::autoFill(const juce::String &text)
{
    if (mode != 0 || !listbox)
        return -1;
    const juce::String word = first_word(text);
    if (completions.empty())
        return -1;
    const int index = std::clamp(firstindex < 0 ? 0 : firstindex, 0, int(completions.size()) - 1);
    t_symbol *candidate = completions[size_t(index)].name;
    const juce::String name = juce::String::fromUTF8(candidate->s_name);
    if (name.length() > word.length()) {
        // Read before chooseName changes the text. With "met" typed, the caret at 3 and "metro"
        // chosen, the highlight runs from 3 to 5 and covers "ro".
        const int caret = editor->getCaretPosition();
        const juce::String before = editor->getText();
        chooseName(candidate);
        if (editor->getText() != before) {
            editor->setHighlightedRegion({caret, caret + name.length() - word.length()});
            inserted = true;
        }
    }
    return index;
}

// Has the source build the text with the name in place and loads it into the editor. The earlier
// highlight is put back afterwards, since setText moves the caret. Returns the character index the
// source gave for the start of the selection, or -1 when the text did not change.
int AutoCompletionComponent::chooseName(t_symbol *candidate)
{
    const juce::Range<int> highlight = editor->getHighlightedRegion();
    const juce::String typed = first_word(listtext);
    const juce::String name = juce::String::fromUTF8(candidate->s_name);
    // True when the name does not continue the typed word: "met" to "metro" gives false, "clock"
    // to "metro" true. tryToComplete reads it when name mode ends.
    autofilled = !typed.equalsIgnoreCase(name.substring(0, typed.length()));
    const juce::String current = editor->getText();
    char *made = nullptr;
    long selstart = 0, selend = 0;
    {
        source_context ec(source);
        object_method(source, S("replacenametext"), candidate, const_cast<char *>(current.toRawUTF8()),
                      reinterpret_cast<void *>(bytes_before(current, editor->getCaretPosition())), &made, &selstart,
                      &selend);
    }
    int caret = -1;
    if (made) {
        const juce::String replaced = juce::String::fromUTF8(made);
        if (replaced != current) {
            // Set before setText so that the coming notice does not start another completion. With
            // expectedtext empty, that one notice clears the count whatever the text is.
            ignorechanges = 1;
            expectedtext.clear();
            caret = characters_in(replaced, selstart);
            editor->setText(replaced, true);
        }
        sysmem_freeptr(made);
    }
    editor->setHighlightedRegion(highlight);
    return caret;
}

// When the source has no description, the one on show stays. The string is only borrowed and not
// freed here.
void AutoCompletionComponent::describeName(const Name &n)
{
    const char *text = nullptr;
    {
        source_context ec(source);
        object_method(source, S("getdescription"), n.name, n.kind, &text);
    }
    if (text)
        setDescription(utf8(text));
}

void AutoCompletionComponent::classInformation(t_symbol *name)
{
    // Asking again for the same class returns at once, so typing on through its arguments does not
    // query the source each time. removeListBox clears infoname, which makes the next call ask
    // afresh.
    const juce::String key = juce::String::fromUTF8(name ? name->s_name : "");
    if (key == infoname)
        return;
    arguments.clear();
    attributes.clear();
    long nargs = 0, nattrs = 0;
    t_newobj_argument_info *args = nullptr;
    t_newobj_attribute_info *attrs = nullptr;
    {
        source_context ec(source);
        object_method(source, S("getargumentinfo"), name, &nargs, &args);
        object_method(source, S("getattributeinfo"), name, &nattrs, &attrs);
    }
    for (long i = 0; args && i < nargs; ++i)
        arguments.push_back({args[i].name, utf8(args[i].type), utf8(args[i].digest), utf8(args[i].description),
                             args[i].optional != 0});
    // hasDefault keeps a missing default apart from an empty one, as both end up as an empty
    // string.
    for (long i = 0; attrs && i < nattrs; ++i)
        attributes.push_back({attrs[i].name, utf8(attrs[i].type), utf8(attrs[i].description), utf8(attrs[i].digest),
                              false, attrs[i].size, utf8(attrs[i].default_value), attrs[i].default_value != nullptr});
    // The strings have been copied by now, so the arrays can go.
    if (args)
        sysmem_freeptr(args);
    if (attrs)
        sysmem_freeptr(attrs);
    infoname = key;
    hasinfo = nargs > 0 || nattrs > 0;
}

// Marks the attributes that begin with attrprefix, ignoring case; an empty prefix marks them all.
// markedcount must follow the marks, as it is the row count of the attribute section.
void AutoCompletionComponent::markAttributes()
{
    markedcount = 0;
    for (Attribute &a : attributes) {
        const juce::String name = juce::String::fromUTF8(a.name ? a.name->s_name : "");
        a.marked = name.startsWithIgnoreCase(attrprefix);
        markedcount += a.marked ? 1 : 0;
    }
}

void AutoCompletionComponent::argumentCompletion(const juce::String &text, int previous)
{
    classInformation(S(first_word(text).toRawUTF8()));
    // No prefix while arguments are typed, so the attribute section lists the whole set.
    attrprefix.clear();
    markAttributes();
    showInformation(text, previous);
}

void AutoCompletionComponent::attributeCompletion(const juce::String &text, int previous)
{
    classInformation(S(first_word(text).toRawUTF8()));
    // Takes the word after the last "@": "metro @active 1 @int" gives "int", and "metro @int 5"
    // gives "int" too.
    attrprefix = text.fromLastOccurrenceOf("@", false, false).upToFirstOccurrenceOf(" ", false, false);
    markAttributes();
    if (markedcount == 1)
        if (const Attribute *a = markedAttribute(0))
            setDescription(a->description);
    showInformation(text, previous);
}

void AutoCompletionComponent::showInformation(const juce::String &text, int previous)
{
    if (hasinfo)
        showListBox(text);
    else
        removeListBox();
    // Entering argument or attribute mode opens its own section and closes the other.
    if (previous != mode && listbox) {
        open_sections()[sectionKey(2)] = mode == 1;
        open_sections()[sectionKey(3)] = mode == 2;
        listbox->updateContent();
    }
}

// The index counts marked attributes only: with entries 0, 2 and 5 marked, index 1 gives entry 2.
// The pointer holds until classInformation refills the list.
const AutoCompletionComponent::Attribute *AutoCompletionComponent::markedAttribute(int index) const
{
    for (const Attribute &a : attributes)
        if (a.marked && index-- == 0)
            return &a;
    return nullptr;
}

// Builds the list on first need, puts the window on the desktop under the editor and refreshes the
// rows. Calls while it is already up leave its position alone; notifyTextChanged moves it when the
// editor's height changes.
void AutoCompletionComponent::showListBox(const juce::String &text)
{
    if (!listbox) {
        listbox = std::make_unique<HierarchicalListBox>(juce::String(), this);
        listbox->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        listbox->setOpaque(false);
        content = std::make_unique<AutoCompletionContentComp>(listbox.get(), this, false);
        // Non-owned: the unique_ptr keeps the content, so removeListBox has to detach it before
        // resetting it.
        setContentNonOwned(content.get(), false);
        listbox->setMouseClickGrabsKeyboardFocus(false);
        listbox->setWantsKeyboardFocus(false);
        listbox->setRowHeight(20);
        listbox->getViewport()->setScrollBarsShown(true, false);
        if (mode != 0)
            content->setShowsDescription(true);
    }
    if (!isOnDesktop() && editor) {
        setTopLeftPosition(editor->getScreenPosition() + juce::Point<int>(0, editor->getHeight() + bottommargin));
        editorheight = editor->getHeight();
        setAlwaysOnTop(true);
        addToDesktop(getDesktopWindowStyleFlags());
        setVisible(true);
    }
    // Kept for chooseName, which compares the typed word with the name, and for topWasSelected,
    // which puts this text back.
    listtext = text;
    // The rows must be current before getNumRows is used for the size below.
    listbox->updateContent();
    listbox->repaint();
    if (mode != 0)
        listbox->scrollToSectionHeader(getSectionAtIndex(0));
    const juce::Point<int> size =
        s_remembered.x > 0 && s_remembered.y > 0 ? s_remembered : defaultContentSize(listbox->getNumRows());
    // Setting the size ends up in resized, which would otherwise remember it as if the user had
    // chosen it.
    sizing = true;
    setContentComponentSize(size.x, size.y);
    sizing = false;
}

// Detaches the content first, then frees it ahead of the list box it was built on. The completion
// lists are left as they are, so references into them stay good.
void AutoCompletionComponent::removeListBox()
{
    hasinfo = false;
    infoname.clear();
    if (content)
        clearContentComponent();
    content.reset();
    listbox.reset();
    if (isOnDesktop())
        removeFromDesktop();
    setVisible(false);
}

// An editor that grows or shrinks with its text would cover the list or leave a gap, so the window
// follows its lower edge.
void AutoCompletionComponent::notifyTextChanged()
{
    if (!editor || editor->getHeight() == editorheight || !isOnDesktop())
        return;
    setTopLeftPosition(editor->getScreenPosition() + juce::Point<int>(0, editor->getHeight() + bottommargin));
    editorheight = editor->getHeight();
}

void AutoCompletionComponent::notifyAttributeCount(int n)
{
    // Counts only during the setText in takeArgumentOrAttributeRow, where it replaces the single
    // expected notice: with 3, three notices that find the expected text are dropped.
    if (settingtext)
        ignorechanges = n;
}

// Puts the caret behind the highlighted tail, which keeps it: "met" filled to "metro" leaves the
// caret at 5. Without a fill the highlight is the user's own and is left alone.
void AutoCompletionComponent::acceptFilledName()
{
    const juce::Range<int> r = editor->getHighlightedRegion();
    if (!r.isEmpty() && inserted)
        editor->setCaretPosition(r.getEnd());
}

bool AutoCompletionComponent::handleSpaceBar()
{
    // With the preference on, a space typed next lands behind the filled name; with it off the
    // tail is still highlighted and the space replaces it.
    if (spacebaraccepts && editor)
        acceptFilledName();
    inserted = false;
    return false;
}

void AutoCompletionComponent::emptySelection()
{
    if (listbox)
        listbox->deselectAllRows();
    setDescription({});
}

void AutoCompletionComponent::textEditorTextChanged(juce::TextEditor &)
{
    // While notices are held off, none reaches the completion. With an expected text only those
    // that find it are counted down; others are dropped without counting.
    if (ignorechanges > 0) {
        if (expectedtext.isEmpty())
            ignorechanges = 0;
        else if (editor->getText() == expectedtext)
            --ignorechanges;
        return;
    }
    // Notices are posted: one that finds the text as the popup last left it is stale (typing ran ahead of it).
    if (editor->getText() == heardtext)
        return;
    if (listbox)
        emptySelection();
    const juce::Range<int> r = editor->getHighlightedRegion();
    const int caret = editor->getCaretPosition();
    if (inserted && deleting && !r.isEmpty() && caret > 0) {
        editor->setCaretPosition(caret - 1);
        editor->setHighlightedRegion({caret - 1, std::max(caret - 1, r.getEnd()) + 1});
    }
    // No filling after a deletion, or the name would come straight back as its tail is erased.
    tryToComplete(!deleting);
    deleting = false;
    // Without a highlight the filled name is ordinary text, and acceptFilledName must no longer
    // move the caret for it.
    if (inserted && editor->getHighlightedRegion().isEmpty())
        inserted = false;
    // Read last, because tryToComplete may have filled in a name.
    heardtext = editor->getText();
}

// Reacts to keys pressed in the editor. Escape closes the list, the arrows walk it and apply the
// row reached, Tab and Return keep a filled name, and left and right do nothing here.
void AutoCompletionComponent::notifyKeyPressed(const juce::KeyPress &key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey) {
        removeListBox();
    } else if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey) {
        // Only noted here; the change notice that follows reads it and clears it.
        deleting = true;
    } else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) {
        if (!listbox)
            return;
        if (code == juce::KeyPress::upKey) {
            // The first row is the end of the way up, so the editor's text is not touched again.
            if (listbox->getSelectedRow() == 0)
                return;
            listbox->selectPrevious();
        } else if (key.getModifiers().isShiftDown()) {
            listbox->selectPrevious();
        } else {
            listbox->selectNext();
        }
        eventcontext_begin(0, 0, 0, nullptr);
        autocompleteWithSelectedRow();

        eventcontext_end();
    } else if (code == juce::KeyPress::tabKey || code == juce::KeyPress::returnKey) {
        acceptFilledName();
    } else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) {
    } else if (!key.getModifiers().isCommandDown() && key.getTextCharacter() != 0) {
        // Refreshes the list without filling; filling is left to the change notice, when the
        // character is in the text.
        tryToComplete(false);
    }
}

// Applies the selected row. List rows run across sections and headers, so the row is first split
// into its section and its place there; a header does nothing.
void AutoCompletionComponent::autocompleteWithSelectedRow()
{
    if (!listbox)
        return;
    const int selected = listbox->getSelectedRow();
    if (selected < 0)
        return;
    void *section = nullptr;
    int row = 0;
    bool header = false;
    listbox->rowToSectionAndRow(selected, section, row, header);
    if (header || !section)
        return;
    if (mode != 0) {
        takeArgumentOrAttributeRow(section, row);
        return;
    }
    const std::vector<Name> &from = section == sectionKey(0) ? completions : matches;
    if (row < 0 || row >= int(from.size()))
        return;
    inserted = true;
    chooseName(from[size_t(row)].name);
    describeName(from[size_t(row)]);
}

// An attribute row puts "@name" into the text and shows its description. An argument row only
// shows its description, since arguments are typed as values.
void AutoCompletionComponent::takeArgumentOrAttributeRow(void *section, int row)
{
    if (section == sectionKey(3)) {
        const Attribute *a = markedAttribute(row);
        if (!a)
            return;
        const juce::String text = editor->getText();
        const juce::String entry = "@" + juce::String::fromUTF8(a->name->s_name);
        const int at = text.lastIndexOfChar('@');
        juce::String made;
        int caret;
        if (at < 0) {
            made = text + entry;
            caret = made.length();
        } else {
            // Replaces the word from the last "@" up to the next blank. In "metro @in 5" the "@"
            // is at 6 and the blank at 9, so "interval" gives "metro @interval 5" with the caret
            // at 15.
            const int blank = text.indexOfChar(at, ' ');
            made = text.substring(0, at) + entry + (blank < 0 ? juce::String() : text.substring(blank));
            caret = at + entry.length();
        }
        // One notice: the toolkit tells a whole new text once.
        ignorechanges = 1;
        expectedtext = made;
        // Lets notifyAttributeCount correct the number of notices, but only while this setText
        // runs.
        settingtext = true;
        editor->setText(made, true);
        settingtext = false;
        editor->setCaretPosition(caret);
        setDescription(a->description);
    } else if (section == sectionKey(2) && row >= 0 && row < int(arguments.size())) {
        setDescription(arguments[size_t(row)].description);
    }
}

void AutoCompletionComponent::setDescription(const juce::String &text)
{
    if (content)
        content->setDescriptionText(text);
}

void AutoCompletionComponent::componentMovedOrResized(bool wasMoved, bool)
{
    // Only a move of the editor's window takes the list away.
    juce::Component *top = editor ? editor->getTopLevelComponent() : nullptr;
    if (!wasMoved || !top)
        return;
    const juce::Point<int> now = top->getScreenPosition();
    // The watcher also reports the editor moving inside its window, as when the view scrolls; the
    // window's screen position is then unchanged and the list stays.
    if (now != topLevelPosition) {
        topLevelPosition = now;
        removeListBox();
    }
}

int AutoCompletionComponent::getNumSections()
{
    // A message box has only the text completion section; other sources get the second one as
    // well.
    if (mode == 0)
        return source && object_classname(source) == S("message") ? 1 : 2;
    return 2;
}

void *AutoCompletionComponent::getSectionAtIndex(int index)
{
    if (mode == 0)
        return sectionKey(index == 0 ? 0 : 1);
    return sectionKey(index == 0 ? 2 : 3);
}

bool AutoCompletionComponent::isSectionOpen(void *section)
{
    // The constructor has entered all four keys; for an unknown one the lookup would add it as
    // closed.
    return open_sections()[static_cast<t_symbol *>(section)];
}

void AutoCompletionComponent::sectionSetOpen(void *section, bool open)
{
    open_sections()[static_cast<t_symbol *>(section)] = open;
}

bool AutoCompletionComponent::isSectionHeaderVisible(void *)
{
    return mode != 0;
}

bool AutoCompletionComponent::getSectionHeaderShowItemCount(void *)
{
    return mode == 0;
}

int AutoCompletionComponent::getSectionDefaultShowingItemCount(void *)
{
    return mode == 0 ? 5 : 0;
}

int AutoCompletionComponent::getNumRowsForSection(void *section)
{
    if (section == sectionKey(0))
        return int(completions.size());
    if (section == sectionKey(1))
        return int(matches.size());
    if (section == sectionKey(2))
        return int(arguments.size());
    // Attributes show only the marked ones, and markedAttribute resolves rows by the same count.
    return markedcount;
}

juce::String AutoCompletionComponent::getSectionHeaderName(void *section)
{
    if (section == sectionKey(0))
        return tr("Text Completion");
    if (section == sectionKey(1))
        return tr("Descriptions and Tags");
    if (section == S("name_matches"))
        return tr("Name Matches");
    const bool args = section == sectionKey(2);
    juce::String name = hasinfo ? infoname + " " : juce::String();
    name += tr(args ? "Arguments" : "Attributes");
    // The header gives the full number: if the prefix marks 3 of 12 attributes, it still says
    // (12).
    const size_t count = args ? arguments.size() : attributes.size();
    if (count != 0)
        name += " (" + juce::String(static_cast<juce::int64>(count)) + ")";
    return name;
}

// Fills one row. The icon and both texts are cleared first, so a row out of range comes out blank
// rather than with old contents.
void AutoCompletionComponent::getSectionItem(void *section, int row, juce::Image &icon, juce::Image *,
                                             juce::String &text, juce::String &detail)
{
    icon = {};
    text.clear();
    detail.clear();
    if (section == sectionKey(0) || section == sectionKey(1)) {
        const std::vector<Name> &from = section == sectionKey(0) ? completions : matches;
        if (row < 0 || row >= int(from.size()))
            return;
        const Name &n = from[size_t(row)];
        text = juce::String::fromUTF8(n.name->s_name);
        const char *digest = nullptr;
        t_jsurface *surface = nullptr;
        {
            source_context ec(source);
            object_method(source, S("getnametextandicon"), n.name, n.kind, &digest, &surface);
        }
        detail = "- " + utf8(digest);
        if (surface) {
            // Copied because the surface is destroyed right after.
            if (juce::Image *image = jgraphics_image_from_surface(surface))
                icon = image->createCopy();
            jgraphics_surface_destroy(surface);
        }
    } else if (section == sectionKey(2)) {
        if (row < 0 || row >= int(arguments.size()))
            return;
        const Argument &a = arguments[size_t(row)];
        text = juce::String::fromUTF8(a.name ? a.name->s_name : "");
        if (a.type.isNotEmpty())
            detail = a.optional ? "(" + a.type + ")" : "(" + a.type + ", " + tr("required") + ")";
    } else if (const Attribute *a = markedAttribute(row)) {
        text = "@" + juce::String::fromUTF8(a->name ? a->name->s_name : "");
        if (a->type.isNotEmpty()) {
            // A size of 4 with type "float" reads "4 floats", and with a default of "0 0 0 1" the
            // row shows "(4 floats: 0 0 0 1)". Below 2 the type stands alone.
            juce::String v = a->size >= 2 ? juce::String(a->size) + " " + a->type + "s" : a->type;
            if (a->hasDefault)
                v += ": " + a->defaultValue;
            detail = "(" + v + ")";
            // A digest of TEXT_HERE is treated like an empty one.
            if (a->digest.isNotEmpty() && a->digest != "TEXT_HERE")
                detail += " - " + a->digest;
        }
    }
}

void AutoCompletionComponent::topWasSelected()
{
    if (editor)
        editor->setText(listtext, true);
}

void AutoCompletionComponent::sectionItemClicked(void *section, int row, const juce::MouseEvent &)
{
    if (mode != 0) {
        takeArgumentOrAttributeRow(section, row);
        return;
    }
    const std::vector<Name> &from = section == sectionKey(0) ? completions : matches;
    if (row < 0 || row >= int(from.size()))
        return;
    // A copy, so the name and kind still hold if the lists are refilled while the text changes.
    const Name n = from[size_t(row)];
    chooseName(n.name);
    describeName(n);
}

void AutoCompletionComponent::sectionItemDoubleClicked(void *section, int row, const juce::MouseEvent &)
{
    // Argument and attribute rows do their work in sectionItemClicked.
    if (mode != 0)
        return;
    const std::vector<Name> &from = section == sectionKey(0) ? completions : matches;
    if (row < 0 || row >= int(from.size()))
        return;
    chooseName(from[size_t(row)].name);
    removeListBox();
    acceptFilledName();
}

juce::Colour AutoCompletionComponent::getSectionHeaderTextColour(void *, bool)
{
    return theme_colour("zovwindow_posttext");
}

juce::Colour AutoCompletionComponent::getSectionItemTextColour(void *, int, bool)
{
    return theme_colour("toolbar_enabled_off");
}

juce::Colour AutoCompletionComponent::getSectionItemBackgroundColour(void *section, int row, bool selected)
{
    if (selected)
        return theme_colour("inspector_selectedrow");
    // Striping goes by the row in the whole list, so the colours keep alternating from one section
    // into the next. Without a list box the row within the section has to do.
    int flat = row;
    if (listbox)
        listbox->sectionAndRowToRow(section, row, flat);
    return theme_colour(flat % 2 ? "inspector_background" : "refbar_stripe2");
}

bool AutoCompletionComponent::paintSectionHeader(void *section, juce::Graphics &g, int width, int height, bool)
{
    g.fillAll(theme_colour("inspector_header_background"));
    g.setColour(theme_colour("inspector_headerline"));
    g.fillRect(0, 0, width, 1);
    const bool open = isSectionOpen(section);
    drawDisclosureTriangle(section, g, width, height, open, false, false);
    g.setColour(getSectionHeaderTextColour(section, false));
    const juce::Font font = getSectionHeaderFont(section);
    g.setFont(font);
    const juce::String name = getSectionHeaderName(section);
    g.drawText(name, 23, 0, width - 23, height, juce::Justification::centredLeft, true);
    if (open) {
        const juce::String more = getSectionHeaderShowMoreText(section);
        const int w = font.getStringWidth(more);
        const int x = width - 5 - w;
        // The text on the right is drawn only if the name ends before it. At width 350 and 60
        // pixels of text, x is 285, so the name must be narrower than 262.
        if (more.isNotEmpty() && font.getStringWidth(name) + 23 < x)
            g.drawText(more, x, 0, width - x, height, juce::Justification::centredLeft, true);
    }
    return true;
}

void AutoCompletionComponent::paintBackground(juce::Graphics &g, int x, int y, int width, int height)
{
    g.setColour(theme_colour("inspector_background"));
    g.fillRect(x, y, width, height);
}

void AutoCompletionComponent::paint(juce::Graphics &g)
{
    g.fillAll(theme_colour("toolbar_background_active"));
}

void AutoCompletionComponent::resized()
{
    // The base class lays out the content first, so the size read below is the new one.
    juce::ResizableWindow::resized();
    // Only a visible popup that is not being sized by showListBox is remembered, which leaves the
    // user's own resizing.
    if (isShowing() && content && !sizing && content->getWidth() > 0 && content->getHeight() > 0)
        s_remembered = {content->getWidth(), content->getHeight()};
    if (donebutton)
        donebutton->setBounds(7, getHeight() - 15, 12, 12);
}

// The window takes no key presses, so they keep going to the editor while the list is up.
int AutoCompletionComponent::getDesktopWindowStyleFlags() const
{
    return juce::ResizableWindow::getDesktopWindowStyleFlags() | juce::ComponentPeer::windowIsTemporary |
           juce::ComponentPeer::windowIgnoresKeyPresses;
}
