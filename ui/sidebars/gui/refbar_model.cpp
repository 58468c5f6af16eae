/*
 * Presents the box's sections to the list box and writes the user's selection back to the box. The
 * list asks for sections by index and gets Section pointers as opaque handles, which it hands back
 * for every question about rows, texts and painting. Rows count marked entries only, so a filter
 * from reflist must have run before anything shows. Box and component point at each other without
 * owning, and forgetBox and the component's destructor break that link from either side.
 */
#include "ui/sidebars/gui/refbar_model.h"
#include "ui/sidebars/gui/refbar.h"
#include "ui/sidebars/gui/refbar_entries.h"

#include "app/services/filekind_icons.h"
#include "app/ui/theme_colour.h"
#include "app/ui/zov_look_and_feel.h"
#include "database/help_open.h"
#include "database/refpage.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/symbol.h"

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

juce::String text_of(t_symbol *s)
{
    return s ? juce::String::fromUTF8(s->s_name) : juce::String();
}

// The patcher kinds are tested first, so a poly_patcher entry gets the patcher icon even if its
// name space is pexo; an entry with neither a special kind nor a special name space uses its own
// kind.
t_symbol *icon_kind(const t_objectinfo *e)
{
    if (e->kind == S("pfft_patcher") || e->kind == S("poly_patcher"))
        return S("patcher");
    if (e->name_space == S("pexo"))
        return S("pexoobject");
    if (e->name_space == S("tarn_dsp"))
        return S("tarnobject");
    return e->kind;
}

}

juce::Image filekind_image(t_symbol *kind)
{
    t_jsurface *surface = kind ? filekind_nametoicon(kind) : nullptr;
    if (!surface)
        return {};
    // The pixels are copied before the surface is destroyed, so the returned image does not depend
    // on it.
    juce::Image image = jgraphics_image_from_surface(surface)->createCopy();
    jgraphics_surface_destroy(surface);
    return image;
}

t_objectinfo *refbar::entry(void *section, int row)
{
    // The row counts marked entries, not positions in items, and a row out of range gives null.
    return section ? of(section)->entryAt(row) : nullptr;
}

int refbar::getNumSections()
{
    // A forgotten box or one without sections reads as an empty list, which also makes
    // getSectionAtIndex return null for every index.
    return box && box->sections ? static_cast<int>(box->sections->size()) : 0;
}

void *refbar::getSectionAtIndex(int i)
{
    if (i < 0 || i >= getNumSections())
        return nullptr;
    // The address stays valid while sections are added, since each is allocated on its own, but
    // not after Sections::clear.
    return &(*box->sections)[static_cast<size_t>(i)];
}

bool refbar::isSectionOpen(void *section)
{
    return of(section)->open != 0;
}

void refbar::sectionSetOpen(void *section, bool open)
{
    of(section)->open = open;
}

bool refbar::sectionShowsAll(void *section)
{
    return of(section)->showingAll != 0;
}

void refbar::sectionSetShowsAll(void *section, bool all)
{
    of(section)->showingAll = all;
}

bool refbar::isSectionHeaderVisible(void *section)
{
    // The header disappears with its last marked entry, so a filter that matches nothing in a
    // section hides it whole.
    return of(section)->visible != 0;
}

int refbar::getNumRowsForSection(void *section)
{
    // This must agree with what entryAt can reach; mark updates the flags and this count together.
    return static_cast<int>(of(section)->visible);
}

juce::String refbar::getSectionHeaderName(void *section)
{
    return text_of(of(section)->label);
}

juce::Font refbar::getSectionHeaderFont(void *)
{
    return zov_system_font(14.0f, juce::Font::bold);
}

void refbar::getSectionItem(void *section, int row, juce::Image &icon, juce::Image *, juce::String &text,
                            juce::String &detail)
{
    t_objectinfo *e = entry(section, row);
    if (!e)
        return;
    detail.clear();
    // These kinds show their digest as the main text and leave the detail empty, unlike the rest,
    // which show a name with the digest beside it.
    if (e->kind == S("vignette") || e->kind == S("tutorial") || e->kind == S("topic")) {
        text = text_of(e->digest);
    } else {
        // The digest comes from the class's reference when the entry has none.
        if (!e->digest) {
            // The lookup happens when the row is first asked for, not when the section is built. A
            // digest found is kept in the entry, which spares later lookups and lets
            // filterContains match on it from then on; when none is found, the next request looks
            // again.
            t_dictionary *info =
                object_refpage_get_class_info_fromclassname_ex(e->name_space ? e->name_space : S("box"), e->name);
            t_symbol *digest = nullptr;
            if (info && dictionary_getsym(info, S("digest"), &digest) == ERR_NONE && digest && *digest->s_name)
                e->digest = digest;
            e->classinfo = info;
        }
        text = text_of(e->displayname ? e->displayname : e->name);
        if (e->digest)
            detail = text_of(e->digest);
    }
    icon = filekind_image(icon_kind(e));
}

void refbar::sectionItemDoubleClicked(void *section, int row, const juce::MouseEvent &)
{
    t_objectinfo *e = entry(section, row);
    // Entries in a name space other than box or pexo, such as tarn_dsp, do not react to a double
    // click.
    if (e && (!e->name_space || e->name_space == S("box") || e->name_space == S("pexo")))
        objectinfo_open(e);
}

void refbar::selectedRowsChangedInSection(void *section, int row)
{
    t_objectinfo *e = entry(section, row);
    // A row without an entry leaves the box's previous selection as it was.
    if (!box || !e)
        return;
    object_attr_setsym(box, S("selectedname"), e->name);
    // The section key goes with the name because the same name can occur in several sections.
    t_atom item[2];
    atom_setsym(item, of(section)->key);
    atom_setsym(item + 1, e->name);
    object_attr_setvalueof(box, S("selecteditem"), 2, item);
}

bool refbar::paintSectionRowItem(void *section, int row, juce::Graphics &g, int width, int height, bool selected)
{
    juce::Image icon;
    juce::String text, detail;
    getSectionItem(section, row, icon, nullptr, text, detail);
    g.setColour(theme_colour(selected ? "inspector_selectedrow" : row % 2 ? "inspector_background" : "refbar_stripe2"));
    // The row painter belongs to ZovLookAndFeel; under another look and feel only the row's
    // background is filled.
    if (auto *look = dynamic_cast<ZovLookAndFeel *>(&juce::LookAndFeel::getDefaultLookAndFeel()))
        look->paintRowItem(g, width, height, selected, row % 2 != 0, getSectionItemFont(section, row), icon, nullptr,
                           text, detail, true);
    else
        g.fillRect(0, 0, width, height);
    return true;
}

bool refbar::paintSectionHeader(void *section, juce::Graphics &g, int width, int height, bool selected)
{
    g.fillAll(theme_colour("inspector_header_background"));
    g.setColour(theme_colour("inspector_headerline"));
    g.fillRect(0, 0, width, 1);
    drawDisclosureTriangle(section, g, width, height, isSectionOpen(section), selected, false);
    g.setFont(getSectionHeaderFont(section));
    g.setColour(theme_colour("zovwindow_posttext"));
    // The first 26 pixels are left to the disclosure triangle, and a narrower header gets no text,
    // which keeps the text width positive.
    if (width > 26)
        g.drawText(getSectionHeaderName(section), 26, 0, width - 26, height - 1, juce::Justification::centredLeft,
                   true);
    return true;
}

juce::Colour refbar::getSectionHeaderBackgroundColour(void *, bool)
{
    return theme_colour("refbar_headerline");
}

juce::Colour refbar::getSectionHeaderTextColour(void *, bool)
{
    return theme_colour("zovwindow_posttext");
}

juce::Colour refbar::getSectionItemTextColour(void *, int, bool)
{
    return theme_colour("zovwindow_posttext");
}

juce::String refbar::getSectionDragSourceDescription(void *section, const juce::SparseSet<int> &rows)
{
    // Only the first of the selected rows is dragged, and an empty selection gives an empty
    // description.
    const int first = rows.isEmpty() ? -1 : rows[0];
    t_objectinfo *e = first < 0 ? nullptr : entry(section, first);
    if (!e)
        return {};
    t_object *drag = jdrag_new();
    jdrag_addsource(drag, &e->ob, nullptr);
    return juce::String::fromUTF8(jdrag_tostring(drag));
}

refbarComponent::refbarComponent(t_refbar *b)
    : box(b), model(std::make_unique<refbar>(b)), list(std::make_unique<HierarchicalListBox>("refbar", model.get()))
{
    list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(*list);
}

refbarComponent::~refbarComponent()
{
    // The box may already point at another component, and that pointer must survive this one's
    // destruction.
    if (box && box->component == this)
        box->component = nullptr;
    // The list box holds a raw pointer to the model, so it has to go first.
    list.reset();
}

void refbarComponent::forgetBox() noexcept
{
    box = nullptr;
    // Both copies of the pointer must be cleared: the destructor reads this one, the model's
    // methods read the other.
    model->forgetBox();
}

void refbarComponent::resized()
{
    list->setBounds(getLocalBounds());
}
