// The project view's tree: header rows per category, item rows and their
// implicit children, painted with the theme's colours; keys, clicks and
// the contextual menu go to the model.
#include "projects/window/projectview_component.h"
#include "projects/window/projectview.h"

#include "app/services/filekind_icons.h"
#include "app/ui/theme_colour.h"
#include "app/ui/zov_look_and_feel.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "projects/project/project_record.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/charset.h"
#include "zov/jdrag.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds and paints the tree of a project's categories and items, and turns user input into
// messages to the model. regenerateTree reads the model and creates the header and item rows; the
// rows keep just their symbols and ask the model again when they paint, are clicked or take a
// drop. They reach the model through getModel, which goes by way of the box. A drop the model
// accepts leads back to regenerateTree through rebuild_later. A rebuild deletes the rows, so no
// row pointer may be kept across one.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Names are matched with white space removed, case ignored.
std::string squeezed(const char *text)
{
    // "Kick Drum" becomes "kickdrum", and null gives an empty string. The casts to unsigned char
    // matter for UTF-8 bytes above 127, which could be negative as plain char and are not valid
    // input for isspace and tolower.
    std::string out;
    for (const char *c = text; c && *c; ++c)
        if (!std::isspace(static_cast<unsigned char>(*c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return out;
}

// The pattern must already be squeezed, as only the name is squeezed here. It may match anywhere:
// "kdr" finds "Kick Drum". An empty pattern matches every name.
bool matches(const std::string &pattern, t_symbol *name)
{
    return pattern.empty() || squeezed(name->s_name).find(pattern) != std::string::npos;
}

// Without a model the answer is 0, which callers read as view mode off and items left in the
// model's order.
long model_long(t_object *model, const char *message)
{
    return model ? static_cast<long>(object_attr_getlong(model, S(message))) : 0;
}

// Dropped paths as symbol atoms, in the product's precomposed form.
std::vector<t_atom> filename_list(const juce::StringArray &files)
{
    std::vector<t_atom> out(static_cast<size_t>(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        const juce::String &f = files[i];
        char *conformed = nullptr;
        long size = 0;
        // The path as dropped is the fallback, used when the conversion fails or yields no buffer.
        t_symbol *name = gensym(f.toRawUTF8());
        if (zovstring_conform(f.toRawUTF8(), static_cast<long>(f.getNumBytesAsUTF8()), &conformed, &size) &&
            conformed) {
            name = gensym(conformed);
            // The buffer belongs to this function; gensym has taken the text by now, so it can go.
            sysmem_freeptr(conformed);
        }
        atom_setsym(&out[static_cast<size_t>(i)], name);
    }
    return out;
}

// Rebuilt after the toolkit's drop callback has returned: the rows that
// took the drop are deleted by the rebuild.
void rebuild_later(ProjectViewComponent &owner)
{
    // The safe pointer turns null if the component is deleted before the queued call runs, and the
    // rebuild is then skipped.
    juce::Component::SafePointer<ProjectViewComponent> safe(&owner);
    juce::MessageManager::callAsync([safe] {
        if (safe)
            safe->regenerateTree();
    });
}

class ProjectItem;

// A category's row. Its direct children must be ProjectItem rows, because firstName, nameAt and
// the sorting cast them without a check; addItem is the way in that keeps this true. The category
// is not null, as regenerateTree skips categories without a symbol.
class ProjectCategoryHeaderItem : public juce::TreeViewItem {
public:
    ProjectCategoryHeaderItem(ProjectViewComponent &owner, t_symbol *category) : owner(owner), category(category) {}

    t_symbol *getCategory() const noexcept { return category; }
    bool mightContainSubItems() override { return true; }
    // A negative width tells the tree view to stretch the row over the available width.
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override { return 24; }
    bool canBeSelected() const override { return true; }
    bool customComponentUsesTreeViewMouseHandler() const override { return false; }

    void paintItem(juce::Graphics &g, int width, int height) override
    {
        if (width <= 0 || height <= 0 || !category)
            return;
        g.fillAll(theme_colour("inspector_header_background"));
        g.setColour(theme_colour("inspector_headerline"));
        g.fillRect(0, 0, width, 1);
        // The model writes the title straight into this buffer and must fit it into 256 bytes,
        // terminator included. It starts empty, so a model that writes nothing leaves a blank
        // header.
        char text[256] = "";
        object_method(owner.getModel(), S("getcategoryheadername"), category, text);
        g.setColour(theme_colour("zovwindow_posttext"));
        g.setFont(zov_system_font(15.0f, juce::Font::bold));
        g.drawText(juce::String::fromUTF8(text), 29, 0, width - 29, height - 1, juce::Justification::centredLeft,
                   true);
    }

    void paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour,
                              bool) override
    {
        g.setColour(theme_colour("inspector_header_background"));
        g.fillRect(area);
        // The points are relative to the button area and moved into place when filled. At a height
        // of 24, h is 12: an open header gets a triangle from y 8 down to a tip at 16, a closed
        // one a tip pointing right at x 17.
        const float h = area.getHeight() / 2;
        juce::Path p;
        if (isOpen())
            p.addTriangle(9, h - 4, 13.5f, h + 4, 18, h - 4);
        else
            p.addTriangle(10, h - 4.5f, 17, h, 10, h + 4.5f);
        g.setColour(juce::Colours::white);
        g.fillPath(p, juce::AffineTransform::translation(area.getX(), area.getY()));
    }

    void itemClicked(const juce::MouseEvent &e) override
    {
        // A popup click ends here and is not reported to the model as a header click.
        if (e.mods.isPopupMenu()) {
            owner.popupAddMenu(e.getScreenPosition());
            return;
        }
        // The strip left of x 24 holds the triangle: a click at 23 folds or unfolds, one at 24
        // does not. The model hears of the click in both cases.
        if (e.getPosition().x < 24)
            setOpen(!isOpen());
        object_method(owner.getModel(), S("headeritemclicked"), category);
    }

    void itemSelectionChanged(bool selected) override
    {
        if (selected)
            object_method(owner.getModel(), S("headeritemselected"), category);
    }

    bool isInterestedInFileDrag(const juce::StringArray &files) override
    {
        // The atoms live only for the length of the call. A non-null answer means yes, and since
        // no drop position is known yet, the first item's name is sent with the category.
        std::vector<t_atom> names = filename_list(files);
        return object_method(owner.getModel(), S("candropfiles"), category, firstName(),
                             reinterpret_cast<void *>(static_cast<t_ptr_int>(names.size())), names.data()) != nullptr;
    }

    void filesDropped(const juce::StringArray &files, int index) override
    {
        std::vector<t_atom> names = filename_list(files);
        // The item now at the drop index tells the model where to insert. With three items, index
        // 1 sends the second item's name and index 3 sends null, meaning no item follows.
        if (object_method(owner.getModel(), S("dropfiles"), category, nameAt(index),
                          reinterpret_cast<void *>(static_cast<t_ptr_int>(names.size())), names.data()))
            rebuild_later(owner);
    }

    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails &details) override
    {
        // The drag travels as text, made by dragDescription through jdrag_tostring, and is turned
        // back into its object here. Text that gives no drag object is refused.
        t_object *drag = jdrag_fromstring(details.description.toString().toRawUTF8());
        return drag && object_method(owner.getModel(), S("item_acceptsdrag"), category, firstName(), drag);
    }

    void itemDropped(const juce::DragAndDropTarget::SourceDetails &details, int index) override
    {
        t_object *drag = jdrag_fromstring(details.description.toString().toRawUTF8());
        if (drag && object_method(owner.getModel(), S("item_dragdrop"), category, nameAt(index), drag))
            rebuild_later(owner);
    }

    juce::var getDragSourceDescription() override { return owner.dragDescription(category, firstName()); }

    // Items are added one at a time into the order the sort mode asks for.
    void addItem(ProjectItem *row, long sortmode);

private:
    t_symbol *firstName();
    t_symbol *nameAt(int index);

    ProjectViewComponent &owner;
    t_symbol *category;
};

// A row for one item, used directly under a header and, outside view mode, also for implicit items
// under their explicit row. Such a child carries its own category, which may differ from the
// header it sits under. Category and name together identify the item in messages to the model.
class ProjectItem : public juce::TreeViewItem {
public:
    ProjectItem(ProjectViewComponent &owner, t_symbol *category, t_symbol *name)
        : owner(owner), category(category), name(name)
    {
    }

    t_symbol *getCategory() const noexcept { return category; }
    t_symbol *getName() const noexcept { return name; }
    // Child rows are added before the row joins the tree, so the count tells whether it can
    // unfold.
    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override { return juce::roundToInt(projectview_itemheight()); }
    bool canBeSelected() const override { return true; }

    void paintItem(juce::Graphics &g, int width, int height) override
    {
        t_symbol *text = nullptr, *kind = nullptr;
        long flags = 0;
        // The model fills in text, kind and flags at each paint, so a changed state shows after a
        // repaint without a rebuild. If it leaves the text null, nothing is drawn, not even the
        // background.
        object_method(owner.getModel(), S("getitemincategory"), category, name, &text, &kind, &flags);
        if (!text)
            return;
        fillBackground(g, width, height);
        if (flags & 32) {
            g.setColour(juce::Colour(139, 0, 0));
            g.drawRect(0, 0, width, height, 2);
        }
        const bool viewmode = model_long(owner.getModel(), "viewmode") != 0;
        const bool isexplicit = (flags & 2) != 0;
        // An implicit item is drawn faded, icon and text.
        const float opacity = isexplicit ? 1.0f : 0.7f;
        // An implicit item outside view mode moves 10 pixels right, icon from 26 to 36 and text
        // from 48 to 58, because the tree's own indent is set to 0.
        drawIcon(g, kind, viewmode || isexplicit ? 26 : 36, opacity);
        juce::Colour colour = theme_colour("zovwindow_posttext");
        if (flags & 8)
            colour = theme_colour("zovwindow_errortext");
        // Tested after bit 8, so the warning colour wins when both bits are set.
        if (flags & 16)
            colour = theme_colour("zovwindow_warningtext");
        colour = colour.withMultipliedAlpha(opacity);
        int style = juce::Font::plain;
        if (flags & 1)
            style |= juce::Font::bold;
        // Here the missing bit counts: flags 7 gives bold upright text at full strength, while
        // flags 0 gives faded italic text.
        if (!(flags & 4))
            style |= juce::Font::italic;
        g.setColour(colour);
        g.setFont(zov_system_font(13.0f, style));
        const int x = isexplicit ? 48 : viewmode ? 48 : 58;
        g.drawText(juce::String::fromUTF8(text->s_name), x, 0, width - x, height, juce::Justification::centredLeft,
                   true);
    }

    void fillBackground(juce::Graphics &g, int width, int height)
    {
        juce::Colour c = theme_colour("inspector_background");
        if (isSelected()) {
            c = theme_colour("inspector_selectedrow");
            // Passing true counts focus in child components as well, so the selection dims only
            // when focus is outside the tree.
            if (getOwnerView() && !getOwnerView()->hasKeyboardFocus(true))
                c = c.withMultipliedAlpha(0.5f);
        } else if (getRowNumberInTree() % 2) {
            // Odd rows get the stripe. The number is the row's place in the whole tree, so folding
            // a branch above can change a row's colour.
            c = theme_colour("refbar_stripe2");
        }
        g.setColour(c);
        g.fillRect(0, 0, width, height);
    }

    void paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour,
                              bool) override
    {
        // In view mode items have no child rows, and elsewhere only a row with children gets the
        // triangle.
        if (model_long(owner.getModel(), "viewmode") || getNumSubItems() == 0)
            return;
        const float h = area.getHeight() / 2;
        juce::Path p;
        if (isOpen())
            p.addTriangle(10.5f, h - 2, 13.5f, h + 2, 16.5f, h - 2);
        else
            p.addTriangle(11, h - 2.5f, 16, h, 11, h + 2.5f);
        g.setColour(juce::Colours::white);
        g.strokePath(p, juce::PathStrokeType(1.0f), juce::AffineTransform::translation(area.getX(), area.getY()));
    }

    void itemClicked(const juce::MouseEvent &e) override
    {
        // The whole tree is repainted, not just this row, as the background of other rows depends
        // on selection and focus too.
        if (getOwnerView())
            getOwnerView()->repaint();
        if (e.mods.isPopupMenu()) {
            showMenu(e.getScreenPosition());
            return;
        }
        if (e.getPosition().x < 24)
            setOpen(!isOpen());
        object_method(owner.getModel(), S("categoryitemclicked"), category, name, nullptr);
    }

    void itemDoubleClicked(const juce::MouseEvent &) override
    {
        object_method(owner.getModel(), S("categoryitemdoubleclicked"), category, name);
    }

    void itemSelectionChanged(bool selected) override
    {
        // Losing the selection is reported as a null pair, so the model can drop what it held; a
        // header reports only gaining it.
        if (selected)
            object_method(owner.getModel(), S("categoryitemselected"), category, name);
        else
            object_method(owner.getModel(), S("categoryitemselected"), nullptr, nullptr);
    }

    juce::var getDragSourceDescription() override { return owner.dragDescription(category, name); }
    bool isInterestedInFileDrag(const juce::StringArray &) override { return false; }
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails &) override { return false; }

    juce::String getTooltip() override
    {
        // Stays null if the model gives no path, and the empty string then means no tooltip.
        char *path = nullptr;
        object_method(owner.getModel(), S("getitempathname"), category, name, &path);
        return path ? juce::String::fromUTF8(path) : juce::String();
    }

private:
    // The kind's icon, else the one of "file".
    static void drawIcon(juce::Graphics &g, t_symbol *kind, int x, float opacity)
    {
        t_jsurface *icon = kind && kind->s_name[0] ? filekind_nametoicon(kind) : nullptr;
        if (!icon)
            icon = filekind_nametoicon(S("file"));
        if (!icon)
            return;
        if (const juce::Image *image = jgraphics_image_from_surface(icon)) {
            g.setOpacity(opacity);
            g.drawImageAt(*image, x, 4);
            // Restores full opacity so that the fade does not carry over to later drawing.
            g.setOpacity(1.0f);
        }
        // The surface looked up above is released here after use; only the case with no icon at
        // all returns earlier.
        jgraphics_surface_destroy(icon);
    }

    void showMenu(juce::Point<int> at)
    {
        long count = 0;
        t_symbol **entries = nullptr;
        t_object *model = owner.getModel();
        object_method(model, S("getcontextualmenu"), category, name, &count, &entries);
        if (!entries)
            return;
        // The view places the menu: its window is the one the menu pops up over.
        t_object *view = owner.getPatcherView();
        // -1 stands for no choice, and is also used when the menu is empty or there is no view to
        // place it. Entry 0 is a real choice, hence the test for >= 0 below.
        const t_atom_long chosen = count && view ? jmenu_proxy_popup(count, entries, view, at.x, at.y) : -1;
        // The model allocates the array and this method frees it, whether or not something was
        // chosen.
        sysmem_freeptr(entries);
        if (chosen >= 0)
            object_method(model, S("contextualmenuresult"), category, name, reinterpret_cast<void *>(t_ptr_int{chosen}));
    }

    ProjectViewComponent &owner;
    t_symbol *category;
    t_symbol *name;
};

// Compares two rows by name, ignoring case; both must be ProjectItem rows, since the casts are
// unchecked. Descending order negates the result, so names that differ only in case stay equal in
// both directions.
struct ItemOrder {
    bool ascending;
    int compareElements(juce::TreeViewItem *a, juce::TreeViewItem *b) const
    {
        const auto *x = static_cast<ProjectItem *>(a), *y = static_cast<ProjectItem *>(b);
        const int r = juce::String::fromUTF8(x->getName()->s_name)
                          .compareIgnoreCase(juce::String::fromUTF8(y->getName()->s_name));
        return ascending ? r : -r;
    }
};

// Falls back to the empty symbol, not null, when the header has no rows.
t_symbol *ProjectCategoryHeaderItem::firstName()
{
    return getNumSubItems() ? static_cast<ProjectItem *>(getSubItem(0))->getName() : S("");
}

// Null stands for a position outside the rows, such as the end of the list or index -1.
t_symbol *ProjectCategoryHeaderItem::nameAt(int index)
{
    return index >= 0 && index < getNumSubItems() ? static_cast<ProjectItem *>(getSubItem(index))->getName() : nullptr;
}

// Mode 1 sorts ascending and mode 2 descending; other values append. The row goes after those that
// compare equal, so equal names keep the model's order. Adding Kick to Bass and Snare in mode 1
// passes Bass, stops at Snare and inserts at 1. The header owns the row from then on.
void ProjectCategoryHeaderItem::addItem(ProjectItem *row, long sortmode)
{
    if (sortmode == 1 || sortmode == 2) {
        ItemOrder order{sortmode == 1};
        int at = 0;
        while (at < getNumSubItems() && order.compareElements(getSubItem(at), row) <= 0)
            ++at;
        addSubItem(row, at);
    } else {
        addSubItem(row);
    }
}

// The hidden root: it holds the headers.
class RootItem : public juce::TreeViewItem {
public:
    explicit RootItem(ProjectViewComponent &owner) : owner(owner) {}
    bool mightContainSubItems() override { return true; }
    int getItemHeight() const override { return 24; }
    // Accepts files without asking the model first. A drop here sends null for category and name,
    // leaving the choice of category to the model.
    bool isInterestedInFileDrag(const juce::StringArray &) override { return true; }
    void filesDropped(const juce::StringArray &files, int) override
    {
        std::vector<t_atom> names = filename_list(files);
        if (object_method(owner.getModel(), S("dropfiles"), nullptr, nullptr,
                          reinterpret_cast<void *>(static_cast<t_ptr_int>(names.size())), names.data()))
            rebuild_later(owner);
    }
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails &) override { return false; }

private:
    ProjectViewComponent &owner;
};

} // namespace

// The tree only borrows the root, which the unique pointer owns. regenerateTree comes last because
// it needs the root and the box in place.
ProjectViewComponent::ProjectViewComponent(t_projectview *b, t_object *pv)
    : box(b), patcherview(pv), root(std::make_unique<RootItem>(*this))
{
    // With no indent from the tree, the rows set their own offsets when they paint.
    tree.setIndentSize(0);
    tree.setDefaultOpenness(true);
    tree.setRootItemVisible(false);
    tree.setMultiSelectEnabled(false);
    tree.setColour(juce::TreeView::selectedItemBackgroundColourId, theme_colour("inspector_selectedrow"));
    // The tree covers the whole component, so it has to be transparent for the plus sign from
    // paint to show through.
    tree.setColour(juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    tree.setRootItem(root.get());
    addAndMakeVisible(tree);
    // Passing true also delivers clicks from components nested in the tree, which is where clicks
    // on the empty area arrive.
    tree.addMouseListener(&emptyclicks, true);
    setWantsKeyboardFocus(true);
    regenerateTree();
}

ProjectViewComponent::~ProjectViewComponent()
{
    // The listener and the root are taken off the tree before the members are destroyed, so the
    // tree is not left pointing at either.
    tree.removeMouseListener(&emptyclicks);
    tree.setRootItem(nullptr);
    // The box may already be using a newer component, so its pointer is cleared only if it still
    // names this one.
    if (box && box->component == this)
        box->component = nullptr;
}

t_object *ProjectViewComponent::getModel() const noexcept
{
    return box ? box->model : nullptr;
}

// Headers fail the cast and are passed over, so a selected header counts as no selection. On
// false, neither result is written.
bool ProjectViewComponent::getSelection(t_symbol **category, t_symbol **name) const
{
    for (int i = 0; i < tree.getNumSelectedItems(); ++i)
        if (auto *item = dynamic_cast<ProjectItem *>(tree.getSelectedItem(i))) {
            if (category)
                *category = item->getCategory();
            if (name)
                *name = item->getName();
            return true;
        }
    return false;
}

// Rebuilds every row from the model. The selection is read first, because its row is about to be
// deleted; the symbols outlive the row, and the model is asked to keep them and to restore the
// selection once the new rows exist. Without a model the tree ends up empty.
void ProjectViewComponent::regenerateTree()
{
    t_object *model = getModel();
    t_symbol *selcat = nullptr, *selname = nullptr;
    const bool selected = getSelection(&selcat, &selname);
    if (selected && model)
        object_method(model, S("regenerate_cacheselection"), selcat, selname);
    root->clearSubItems();
    const std::string pattern = box && box->filtertext ? squeezed(box->filtertext->s_name) : std::string();
    if (model) {
        const bool viewmode = model_long(model, "viewmode") != 0;
        const long sortmode = model_long(model, "sortmode");
        const long categories = reinterpret_cast<t_ptr_int>(object_method(model, S("getnumcategories")));
        for (long c = 0; c < categories; ++c) {
            auto *cat = static_cast<t_symbol *>(
                object_method(model, S("getcategoryreference"), reinterpret_cast<void *>(t_ptr_int{c})));
            long count = 0;
            t_atom *names = nullptr;
            // For these list queries a null result means success, the reverse of the yes or no
            // messages used for drops. View mode asks for a flat list; otherwise only explicit
            // items come back and their implicit ones are fetched row by row.
            if (!cat || object_method(model, S(viewmode ? "getitemsforcategory" : "getexplicititemsforcategory"), cat,
                                      &count, &names) != nullptr) {
                continue;
            }
            auto header = std::make_unique<ProjectCategoryHeaderItem>(*this, cat);
            header->setDrawsInLeftMargin(false);
            for (long i = 0; i < count; ++i) {
                t_symbol *name = atom_getsym(names + i);
                auto row = std::make_unique<ProjectItem>(*this, cat, name);
                if (!viewmode) {
                    long n = 0;
                    t_atom *implicit = nullptr;
                    if (object_method(model, S("getimplicititemsforcategoryitem"), cat, name, &n, &implicit) ==
                        nullptr) {
                        std::vector<ProjectItem *> children;
                        for (long k = 0; k < n; ++k) {
                            auto *ref = static_cast<t_project_itemref *>(atom_getobj(implicit + k));
                            // The row copies the two symbol pointers, so the reference record can
                            // be freed right after, whether or not the filter let it through.
                            if (matches(pattern, ref->name))
                                children.push_back(new ProjectItem(*this, ref->category, ref->name));
                            sysmem_freeptr(ref);
                        }
                        // Children are sorted by ascending name whatever the sort mode, which
                        // applies only to rows directly under a header.
                        std::stable_sort(children.begin(), children.end(), [](ProjectItem *a, ProjectItem *b) {
                            return ItemOrder{true}.compareElements(a, b) < 0;
                        });
                        for (ProjectItem *child : children)
                            row->addSubItem(child);
                        sysmem_freeptr(implicit);
                    }
                }
                // A row stays if its own name or one of its children passes the filter. With the
                // pattern "kick", a row "Song" holding "kick.wav" and "snare.wav" stays with just
                // the first child.
                if (pattern.empty() || row->getNumSubItems() > 0 || matches(pattern, name))
                    header->addItem(row.release(), sortmode);
            }
            sysmem_freeptr(names);
            // A header left without rows is not added, and its unique pointer deletes it.
            if (header->getNumSubItems() > 0)
                root->addSubItem(header.release());
        }
    }
    if (selected && model)
        object_method(model, S("regenerate_restoreselection"));
    root->treeHasChanged();
    repaint();
}

// Compares symbols by pointer and looks only at rows directly under a header. Selecting with a
// notification runs itemSelectionChanged, so the model is told as if the user had clicked. If
// nothing matches, the present selection stays.
void ProjectViewComponent::restoreSelection(t_symbol *category, t_symbol *name)
{
    for (int h = 0; h < root->getNumSubItems(); ++h) {
        auto *header = static_cast<ProjectCategoryHeaderItem *>(root->getSubItem(h));
        if (header->getCategory() != category)
            continue;
        for (int i = 0; i < header->getNumSubItems(); ++i)
            if (static_cast<ProjectItem *>(header->getSubItem(i))->getName() == name) {
                header->getSubItem(i)->setSelected(true, true, juce::sendNotification);
                return;
            }
    }
}

juce::var ProjectViewComponent::dragDescription(t_symbol *category, t_symbol *name)
{
    t_symbol *dragname = nullptr, *role = nullptr;
    // Without a box or a name, or when the model declines, the empty value returned means that the
    // row cannot be dragged.
    if (!box || !name || !object_method(getModel(), S("getdragdescription"), category, name, &dragname, &role))
        return {};
    t_object *drag = jdrag_new();
    // Role and name are stored on the box, which is the drag's source, so they can be read from it
    // while the drag is under way.
    object_attr_setsym(box, S("dragrole"), role);
    object_method(box, S("setname"), dragname);
    jdrag_addsource(drag, &box->box.b_ob, nullptr);
    return juce::String::fromUTF8(jdrag_tostring(drag));
}

void ProjectViewComponent::EmptyClicks::mouseDown(const juce::MouseEvent &e)
{
    if (!e.mods.isPopupMenu())
        return;
    // The event may come from a nested component, so its position is converted to the tree's
    // coordinates before the lookup. Clicks on a row are left to that row's itemClicked, which
    // keeps two menus from opening.
    const juce::MouseEvent local = e.getEventRelativeTo(&owner.tree);
    if (!owner.tree.getItemAt(local.getPosition().y))
        owner.popupAddMenu(e.getScreenPosition());
}

void ProjectViewComponent::popupAddMenu(juce::Point<int> screen)
{
    // Nothing opens if no menu is registered under this name or there is no patcher view to show
    // it.
    if (t_jmenu *menu = jmenu_lookup(S("addprojectitem")))
        if (patcherview)
            object_method(patcherview, S("popupmenu"), menu, reinterpret_cast<void *>(t_ptr_int{screen.x}),
                          reinterpret_cast<void *>(t_ptr_int{screen.y}));
}

// The row that loses the selection sends the model a null pair through its itemSelectionChanged.
void ProjectViewComponent::deselect()
{
    tree.clearSelectedItems();
}

void ProjectViewComponent::paint(juce::Graphics &g)
{
    // The plus sign appears when there are no headers, which is also the case when a filter
    // matches nothing, and only from a height of 21 pixels.
    if (root->getNumSubItems() > 0 || getHeight() < 21)
        return;
    g.setColour(theme_colour("toolbar_enabled_off"));
    g.setFont(zov_system_font(96.0f, juce::Font::bold));
    g.drawText("+", 4, 0, getWidth() - 4, getHeight(), juce::Justification::centred, true);
}

bool ProjectViewComponent::keyPressed(const juce::KeyPress &key)
{
    if (key != juce::KeyPress::deleteKey && key != juce::KeyPress::backspaceKey)
        return false;
    t_symbol *category = nullptr, *name = nullptr;
    // The symbols are fetched before deselect, after which the selection could no longer name the
    // item. A selected header is not deleted, since getSelection passes over it.
    if (getSelection(&category, &name)) {
        deselect();
        object_method(getModel(), S("deleteitem"), category, name);
    }
    return false;
}

void ProjectViewComponent::resized()
{
    tree.setBounds(getLocalBounds());
}
