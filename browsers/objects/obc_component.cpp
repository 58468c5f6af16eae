/*
 * Presents a box's sections to a hierarchical list: the model answers for sections, rows, texts
 * and painting, and turns clicks into the box's selected name and messages to its listeners. The
 * section handles are pointers into the box's vector, so they go stale when a filter rebuilds it
 * and the list must then be updated. The component owns both model and list, while it and the box
 * point at each other. Whichever goes first clears the other's pointer, and a model without a box
 * reports no sections.
 */
#include "browsers/objects/obc_component.h"

#include "app/ui/theme_colour.h"
#include "app/ui/zov_look_and_feel.h"
#include "database/refpage.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/sidebars/gui/refbar_model.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/symbol.h"

using zov_browsers::obc_section;

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

juce::String text_of(t_symbol *s)
{
    return s ? juce::String::fromUTF8(s->s_name) : juce::String();
}

}

// Does the range check for the row methods: a null section, a negative row or one past the end
// gives null, so callers need only test the result.
t_objectinfo *ObjectsByCategory::entry(void *section, int row)
{
    obc_section *s = section ? of(section) : nullptr;
    if (!s || row < 0 || row >= static_cast<int>(s->items.size()))
        return nullptr;
    return s->items[static_cast<size_t>(row)];
}

int ObjectsByCategory::getNumSections()
{
    return box ? static_cast<int>(box->count) : 0;
}

void *ObjectsByCategory::getSectionAtIndex(int index)
{
    if (index < 0 || index >= getNumSections())
        return nullptr;
    return &(*box->categories)[static_cast<size_t>(index)];
}

bool ObjectsByCategory::isSectionOpen(void *section)
{
    return of(section)->open != 0;
}

void ObjectsByCategory::sectionSetOpen(void *section, bool open)
{
    // Changed before the notification, so a listener that reads the state back sees the new one.
    of(section)->open = open ? 1 : 0;
    if (box)
        zov_browsers::obc_notify_listeners(box, "countchanged", nullptr);
}

bool ObjectsByCategory::sectionShowsAll(void *section)
{
    return of(section)->showsall != 0;
}

void ObjectsByCategory::sectionSetShowsAll(void *section, bool all)
{
    of(section)->showsall = all ? 1 : 0;
    if (box)
        zov_browsers::obc_notify_listeners(box, "countchanged", nullptr);
}

bool ObjectsByCategory::isSectionHeaderVisible(void *section)
{
    return of(section)->itemcount > 0;
}

int ObjectsByCategory::getNumRowsForSection(void *section)
{
    return static_cast<int>(of(section)->itemcount);
}

juce::String ObjectsByCategory::getSectionHeaderName(void *section)
{
    return text_of(of(section)->name);
}

// With 40 items, a section "Math" that shows all reads "Math (40)"; one that shows 10 by default
// reads "Math (10 of 40)", where the middle word may be translated.
juce::String ObjectsByCategory::headerText(void *section)
{
    const juce::String count(getNumRowsForSection(section));
    if (sectionShowsAll(section))
        return getSectionHeaderName(section) + " (" + count + ")";
    return getSectionHeaderName(section) + " (" + juce::String(getSectionDefaultShowingItemCount(section)) +
           String_tr(" of ") + count + ")";
}

void ObjectsByCategory::getSectionItem(void *section, int row, juce::Image &icon, juce::Image *, juce::String &text,
                                       juce::String &detail)
{
    t_objectinfo *e = entry(section, row);
    if (!e)
        return;
    text = text_of(e->name);
    detail.clear();
    // Runs while painting, so a digest that is found is kept in the entry and not looked up again.
    // An entry for which neither source has one repeats the lookup at each call.
    if (!e->digest) {
        // The reference pages describe classes the data file leaves blank.
        if (t_dictionary *info = object_refpage_get_class_info_fromclassname_ex(S("box"), e->name)) {
            t_symbol *digest = nullptr;
            if (dictionary_getsym(info, S("digest"), &digest) == ERR_NONE && digest && *digest->s_name)
                e->digest = digest;
            e->record = info;
        }
    }
    if (e->digest)
        detail = text_of(e->digest);
    icon = filekind_image(S("object"));
}

void ObjectsByCategory::sectionItemClicked(void *section, int row, const juce::MouseEvent &e)
{
    t_objectinfo *info = entry(section, row);
    if (!box || !info)
        return;
    // Set before the alt-click message, so a listener that asks the box for its name gets the
    // clicked row.
    object_attr_setsym(box, S("selectedname"), info->name);
    if (e.mods.isAltDown())
        zov_browsers::obc_notify_listeners(box, "iconaltclicked", info->name);
}

void ObjectsByCategory::sectionItemDoubleClicked(void *, int, const juce::MouseEvent &)
{
    // The message does not carry the class; a listener has to take it from the box's selected
    // name.
    if (box)
        zov_browsers::obc_notify_listeners(box, "action", S("makeone"));
}

void ObjectsByCategory::selectedRowsChangedInSection(void *section, int row)
{
    if (t_objectinfo *info = entry(section, row); box && info)
        object_attr_setsym(box, S("selectedname"), info->name);
}

bool ObjectsByCategory::paintSectionRowItem(void *section, int row, juce::Graphics &g, int width, int height,
                                            bool selected)
{
    auto *look = dynamic_cast<ZovLookAndFeel *>(&juce::LookAndFeel::getDefaultLookAndFeel());
    if (!look)
        return false;
    juce::Image icon;
    juce::String text, detail;
    getSectionItem(section, row, icon, nullptr, text, detail);
    look->paintRowItem(g, width, height, selected, row % 2 != 0, getSectionItemFont(section, row), icon, nullptr,
                       text, detail, false);
    return true;
}

bool ObjectsByCategory::paintSectionHeader(void *section, juce::Graphics &g, int width, int height, bool selected)
{
    const bool open = isSectionOpen(section);
    const juce::String more = sectionShowsMoreOrLess(section) ? getSectionHeaderShowMoreText(section) : juce::String();
    if (auto *look = dynamic_cast<ZovLookAndFeel *>(&juce::LookAndFeel::getDefaultLookAndFeel())) {
        look->paintSectionHeader(g, width, height, selected, headerText(section), true, open,
                                 getSectionHeaderFont(section), more, getNumRowsForSection(section) > 0 && open);
        return true;
    }
    // Another look: the list's own header with this header's text.
    g.fillAll(getSectionHeaderBackgroundColour(section, false));
    drawDisclosureTriangle(section, g, width, height, open, selected, false);
    g.setFont(getSectionHeaderFont(section));
    g.setColour(getSectionHeaderTextColour(section, selected));
    g.drawText(headerText(section), 26, 0, width - 26, height, juce::Justification::centredLeft, true);
    if (open && more.isNotEmpty())
        drawMoreOrLess(section, g, width, height);
    return true;
}

juce::String ObjectsByCategory::getSectionDragSourceDescription(void *section, const juce::SparseSet<int> &rows)
{
    // Only the first selected row is dragged: rows 4 to 6 give the entry of row 4. An empty
    // selection falls back to row 0.
    t_objectinfo *e = entry(section, rows.isEmpty() ? 0 : rows[0]);
    if (!e)
        return {};
    t_object *drag = jdrag_new();
    jdrag_addsource(drag, &e->ob, nullptr);
    return juce::String::fromUTF8(jdrag_tostring(drag));
}

// The list receives the model's raw pointer, so the model must be built first. Members are
// initialised in the order the class declares them, not in the order written here.
ObjectsByCategoryComponent::ObjectsByCategoryComponent(t_obc *b)
    : box(b), model(std::make_unique<ObjectsByCategory>(b)),
      list(std::make_unique<HierarchicalListBox>("obc", model.get()))
{
    list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(*list);
}

ObjectsByCategoryComponent::~ObjectsByCategoryComponent()
{
    // The box may already point at a newer component, whose pointer must not be cleared.
    if (box && box->component == this)
        box->component = nullptr;
    // Destroys the list while the model it points to still exists, whatever the order of the
    // members.
    list.reset();
}

void ObjectsByCategoryComponent::forgetBox() noexcept
{
    box = nullptr;
    // The model holds its own pointer to the box, so clearing the component's alone would leave
    // the list reading a freed box.
    model->forgetBox();
}

void ObjectsByCategoryComponent::resized()
{
    list->setBounds(getLocalBounds());
}
