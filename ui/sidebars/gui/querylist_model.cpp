/*
 * Feeds the shared query categories to a hierarchical list box and passes what the user does there
 * back to the box. The list knows a section only as an untyped pointer, obtained from
 * getSectionAtIndex and handed back in later calls, where it is cast to reflist::Section.
 * Selecting a row sets an attribute of the box, and a double click sends a notification carrying a
 * drag object. The component and the box point at each other, and whichever goes first clears the
 * other's pointer.
 */
#include "ui/sidebars/gui/querylist_model.h"
#include "ui/sidebars/gui/querylist.h"
#include "ui/sidebars/gui/refbar_model.h"

#include "app/ui/zov_look_and_feel.h"
#include "database/help_open.h"
#include "database/refpage.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/attr.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The cast is unchecked, so it holds only for pointers that came from getSectionAtIndex.
reflist::Section *of(void *section)
{
    return static_cast<reflist::Section *>(section);
}

juce::String text_of(t_symbol *s)
{
    return s ? juce::String::fromUTF8(s->s_name) : juce::String();
}

}

// Gives null for a null section, and callers test the result before using the entry.
t_objectinfo *QueryList::entry(void *section, int row)
{
    return section ? of(section)->entryAt(row) : nullptr;
}

int QueryList::getNumSections()
{
    const reflist::Sections *c = querylist_categories();
    return c ? static_cast<int>(c->size()) : 0;
}

// With thirteen categories, 0 to 12 are valid, while -1 and 13 give null. Before the first box the
// count is 0, so no index is valid.
void *QueryList::getSectionAtIndex(int i)
{
    if (i < 0 || i >= getNumSections())
        return nullptr;
    return &(*querylist_categories())[static_cast<size_t>(i)];
}

bool QueryList::isSectionOpen(void *section)
{
    return of(section)->open != 0;
}

// The state is kept in the shared section, not in this model, so opening a section here opens it
// for other query lists too.
void QueryList::sectionSetOpen(void *section, bool open)
{
    of(section)->open = open;
}

bool QueryList::sectionShowsAll(void *section)
{
    return of(section)->showingAll != 0;
}

void QueryList::sectionSetShowsAll(void *section, bool all)
{
    of(section)->showingAll = all;
}

// A category left with no visible entries loses its header as well.
bool QueryList::isSectionHeaderVisible(void *section)
{
    return of(section)->visible != 0;
}

int QueryList::getNumRowsForSection(void *section)
{
    return static_cast<int>(of(section)->visible);
}

juce::String QueryList::getSectionHeaderName(void *section)
{
    return text_of(of(section)->label);
}

void QueryList::getSectionItem(void *section, int row, juce::Image &icon, juce::Image *, juce::String &text,
                               juce::String &detail)
{
    t_objectinfo *e = entry(section, row);
    if (!e)
        return;
    text = text_of(e->name);
    // The digest is looked up when a row is first asked for, not when the categories are built,
    // and then kept in the shared entry. An empty digest is not stored.
    if (!e->digest) {
        t_dictionary *info = object_refpage_get_class_info_fromclassname_ex(S("box"), e->name);
        t_symbol *digest = nullptr;
        if (info && dictionary_getsym(info, S("digest"), &digest) == ERR_NONE && digest && *digest->s_name)
            e->digest = digest;
        e->classinfo = info;
    }
    detail = text_of(e->digest);
    const bool patcher = e->kind == S("pfft_patcher") || e->kind == S("poly_patcher");
    icon = filekind_image(patcher ? S("patcher") : e->kind);
}

void QueryList::sectionItemClicked(void *section, int row, const juce::MouseEvent &)
{
    selectedRowsChangedInSection(section, row);
}

// The box only tells its dependents, which start the drag themselves.
void QueryList::sectionItemDoubleClicked(void *section, int row, const juce::MouseEvent &)
{
    t_objectinfo *e = entry(section, row);
    if (!box || !e)
        return;
    t_object *drag = jdrag_new();
    jdrag_addsource(drag, &e->ob, nullptr);
    object_notify(box, S("fakedrag"), drag);
}

// A row without an entry leaves the previous name in place, and after forgetBox the selection is
// no longer reported.
void QueryList::selectedRowsChangedInSection(void *section, int row)
{
    if (t_objectinfo *e = box ? entry(section, row) : nullptr)
        object_attr_setsym(box, S("selectedname"), e->name);
}

bool QueryList::paintSectionRowItem(void *section, int row, juce::Graphics &g, int width, int height, bool selected)
{
    juce::Image icon;
    juce::String text, detail;
    getSectionItem(section, row, icon, nullptr, text, detail);
    g.setColour(getSectionItemBackgroundColour(section, row, selected));
    // Under another look and feel the row is only filled with the background colour set above,
    // without icon or text.
    if (auto *look = dynamic_cast<ZovLookAndFeel *>(&juce::LookAndFeel::getDefaultLookAndFeel()))
        look->paintRowItem(g, width, height, selected, row % 2 != 0, getSectionItemFont(section, row), icon, nullptr,
                           text, detail, true);
    else
        g.fillRect(0, 0, width, height);
    return true;
}

bool QueryList::paintSectionHeader(void *section, juce::Graphics &g, int width, int height, bool selected)
{
    auto *look = dynamic_cast<ZovLookAndFeel *>(&juce::LookAndFeel::getDefaultLookAndFeel());
    if (!look)
        return false;
    // The number is the count of visible entries, so "midi" with 12 of them reads "midi (12)".
    const juce::String title = getSectionHeaderName(section) + " (" + juce::String(of(section)->visible) + ")";
    const juce::String detail = sectionShowsMoreOrLess(section) ? getSectionHeaderShowMoreText(section) : juce::String();
    look->paintSectionHeader(g, width, height, selected, title, true, isSectionOpen(section),
                             getSectionHeaderFont(section), detail, true);
    return true;
}

juce::String QueryList::getSectionDragSourceDescription(void *section, const juce::SparseSet<int> &rows)
{
    // Only the first selected row is dragged: with rows 3 and 5 selected, the source is row 3.
    t_objectinfo *e = rows.isEmpty() ? nullptr : entry(section, rows[0]);
    if (!e)
        return {};
    t_object *drag = jdrag_new();
    jdrag_addsource(drag, &e->ob, nullptr);
    return juce::String::fromUTF8(jdrag_tostring(drag));
}

QueryListComponent::QueryListComponent(t_querylist *b)
    : box(b), model(std::make_unique<QueryList>(b)),
      list(std::make_unique<HierarchicalListBox>("querylist", model.get()))
{
    list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(*list);
}

QueryListComponent::~QueryListComponent()
{
    // The box may already point to a newer view's component, which must not be cleared here.
    if (box && box->component == this)
        box->component = nullptr;
    // The list holds a raw pointer to the model, so it goes while the model still exists.
    list.reset();
}

void QueryListComponent::forgetBox() noexcept
{
    box = nullptr;
    model->forgetBox();
}

void QueryListComponent::resized()
{
    list->setBounds(getLocalBounds());
}
