/*
 * Answers a sectioned list from a snapshot object: one section with a row per snapshot, and a last
 * row that adds one. Counts, names and embed states are not kept here but asked of box->refobject
 * each time. Clicks, keys and menu choices become messages to the box or to the snapshot object. A
 * rename runs through box->rowtoedit: refreshComponentForSectionRow lends the single label to that
 * row, and a later call takes it back and stores its text.
 */
#include "ui/sidebars/gui/snapshotlist_model.h"
#include "ui/sidebars/gui/snapshot_edit.h"
#include "ui/sidebars/gui/snapshotlist_component.h"
#include "ui/sidebars/gui/snapshotlistview.h"
#include "ui/sidebars/snapshotlist_geometry.h"

#include "app/ui/theme_colour.h"
#include "app/ui/zov_look_and_feel.h"
#include "core/path/files/locatefile.h"
#include "database/docs/docs_least.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <cstdint>

namespace {

// One icon to make: the SVG file, the theme colours that replace pure white and pure black in it,
// and the divisor from which iconPlace works out size and position.
struct icon_row {
    const char *file;
    const char *white;
    const char *black; // also the fill colour
    double divisor;
};

// 0-2: the current-snapshot marker (valid, not current, no longer valid);
// 3-6: the embed marker (embedded or not, on even and odd rows).
constexpr icon_row k_icons[7] = {
    {"cp_triangle_fill.svg", "zovwindow_posttext", "zovwindow_posttext", 2.25},
    {"cp_triangle_fill.svg", "toolbar_disabled_inactive", "toolbar_disabled_inactive", 2.25},
    {"cp_triangle_fill.svg", "toolbar_enabled_modified", "toolbar_enabled_modified", 2.25},
    {"filledcircle.svg", "refbar_stripe2", "zovwindow_posttext", 3.0},
    {"filledcircle.svg", "inspector_background", "zovwindow_posttext", 3.0},
    {"circle.svg", "refbar_stripe2", "zovwindow_posttext", 3.0},
    {"circle.svg", "inspector_background", "zovwindow_posttext", 3.0},
};

const juce::Colour k_insertion_line(0xFF4682B4);

t_symbol *S(const char *s)
{
    return gensym(s);
}

// object_method answers in a pointer-sized value. Going through intptr_t keeps the cast valid
// where long is narrower than a pointer.
long raw_long(void *answer)
{
    return static_cast<long>(reinterpret_cast<intptr_t>(answer));
}

// The opposite way: a row number is widened to pointer size before it is passed as an untyped
// message argument.
void *raw_arg(long v)
{
    return reinterpret_cast<void *>(static_cast<intptr_t>(v));
}

t_jrgba theme_rgba(const char *id)
{
    t_jrgba on{0, 0, 0, 0}, off{0, 0, 0, 0};
    jcolor_getcolor(S(id), &on, &off);
    return on;
}

// Loads the SVG, exchanges its two colours and draws it into a square image of the given size. If
// the file is not found or cannot be read the image is empty, and getSectionItem tests for that
// with isValid.
juce::Image make_icon(const icon_row &row, int size)
{
    char name[MAX_PATH_CHARS];
    // The search may rewrite the name it is given, so it gets a writable copy and not the
    // constant.
    std::snprintf(name, sizeof name, "%s", row.file);
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0))
        return {};
    t_jsvg *svg = jsvg_create_from_file(name, path);
    if (!svg)
        return {};
    const t_jrgba black = theme_rgba(row.black), white = theme_rgba(row.white);
    const t_jrgba opaque_black{0, 0, 0, 1}, opaque_white{1, 1, 1, 1};
    void *remap = jsvg_remap_create(svg);
    jsvg_remap_addcolor(remap, &opaque_black, &black);
    jsvg_remap_addcolor(remap, &opaque_white, &white);
    t_jsvg *remapped = nullptr;
    jsvg_remap_perform(remap, &remapped);
    const snapshotlist::IconPlace place = snapshotlist::iconPlace(size, row.divisor);
    t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, size, size);
    t_jgraphics *g = jgraphics_create(surface);
    jgraphics_set_source_jrgba(g, &black);
    t_rect r{static_cast<double>(place.x), static_cast<double>(place.y), static_cast<double>(place.size),
             static_cast<double>(place.size)};
    if (remapped)
        jgraphics_draw_jsvg(g, remapped, &r, 0, 1.0);
    jgraphics_destroy(g);
    // Copied out before the surface is destroyed. A juce::Image shares its pixels by reference
    // count, so the copy keeps them alive.
    juce::Image image = *jgraphics_image_from_surface(surface);
    jgraphics_surface_destroy(surface);
    if (remapped)
        jsvg_destroy(remapped);
    jsvg_remap_destroy(remap);
    jsvg_destroy(svg);
    return image;
}

}

SnapshotListBoxModel::SnapshotListBoxModel(t_snapshotlistview *b) : box(b)
{
    createIcons();
    editor = new SnapshotLabel(b);
}

SnapshotListBoxModel::~SnapshotListBoxModel()
{
    // The label is deleted here and not by the list, whose rows only borrow it. getComponent
    // answers null if the label is already gone, and deleting null does nothing.
    delete editor.getComponent();
}

void SnapshotListBoxModel::createIcons()
{
    // The default path is shared by the whole application, so it is changed only for the icon
    // searches and then put back.
    const short previous = path_getdefault();
    path_setdefault(zovcache_getpath(), 0);
    for (size_t i = 0; i < icons.size(); ++i)
        icons[i] = make_icon(k_icons[i], getRowHeight());
    path_setdefault(previous, 0);
}

void SnapshotListBoxModel::updateLabelColours()
{
    if (SnapshotLabel *l = label())
        l->updateColours();
}

t_object *SnapshotListBoxModel::snapshots() const
{
    return box ? box->refobject : nullptr;
}

int SnapshotListBoxModel::snapshotCount() const
{
    t_object *o = snapshots();
    return o ? static_cast<int>(raw_long(object_method(o, S("getnumsnapshots")))) : 0;
}

// Rows count from 0, so the row equal to the count is the one after the last snapshot: row 3 with
// 3 snapshots. Without a snapshot object the answer is false even for row 0, because there is no
// such row then.
bool SnapshotListBoxModel::isNewRow(int row) const
{
    return snapshots() && row == snapshotCount();
}

void *SnapshotListBoxModel::getSectionAtIndex(int)
{
    // There is one section, and an interned symbol gives it the same pointer at each call.
    return S("Snapshots");
}

int SnapshotListBoxModel::getNumRowsForSection(void *)
{
    // One more than the snapshots, for "New...". Without a snapshot object the list is empty,
    // without even that row.
    return snapshots() ? snapshotCount() + 1 : 0;
}

juce::String SnapshotListBoxModel::getSectionHeaderName(void *)
{
    return "Snapshots";
}

void SnapshotListBoxModel::getSectionItem(void *, int row, juce::Image &icon, juce::Image *secondIcon,
                                          juce::String &text, juce::String &detail)
{
    t_object *o = snapshots();
    if (!box || !o)
        return;
    if (row == snapshotCount()) {
        text = "New...";
        icon = {};
        if (secondIcon)
            *secondIcon = {};
        detail.clear();
        return;
    }
    const long current = raw_long(object_method(o, S("getcurrentsnapshot")));
    auto *name = static_cast<t_symbol *>(object_method(o, S("getsnapshotname"), raw_arg(row)));
    // A snapshot's name goes into detail and leaves text empty, the reverse of the "New..." row
    // above.
    detail = juce::String::fromUTF8(name ? name->s_name : "");
    text.clear();
    // The current row shows icon 0 while "snapshotvalid" holds and icon 2 once it does not, or
    // icon 0 again if icon 2 failed to load. Other rows show icon 1.
    if (row != current || !icons[0].isValid())
        icon = icons[1];
    else if (object_attr_getlong(o, S("snapshotvalid")))
        icon = icons[0];
    else
        icon = icons[2].isValid() ? icons[2] : icons[0];
    if (!secondIcon)
        return;
    *secondIcon = {};
    // The four embed icons are used only if all of them loaded. Row 3 is odd, so it gets icon 4
    // when embedded and icon 6 when not.
    if (icons[3].isValid() && icons[4].isValid() && icons[5].isValid() && icons[6].isValid()) {
        const bool embedded = raw_long(object_method(o, S("getembedsnapshot"), raw_arg(row))) != 0;
        const bool odd = row % 2 != 0;
        *secondIcon = embedded ? icons[odd ? 4 : 3] : icons[odd ? 6 : 5];
    }
}

juce::Font SnapshotListBoxModel::getSectionItemFont(void *, int)
{
    return zov_system_font(13.0f, juce::Font::italic);
}

// The "New..." row is handled first, so a click there adds a snapshot wherever it lands. For the
// other rows the place where the button went down decides. Restore and Embed act at once with
// either mouse button, since the right button is looked at only in the Select zone.
void SnapshotListBoxModel::sectionItemClicked(void *section, int row, const juce::MouseEvent &e)
{
    t_object *o = snapshots();
    if (!box)
        return;
    if (isNewRow(row)) {
        object_method(box, S("addsnapshot"));
        return;
    }
    switch (snapshotlist::clickZone(e.getMouseDownX())) {
    case snapshotlist::ClickZone::Restore:
        object_method(box, S("doubleclicked"));
        return;
    case snapshotlist::ClickZone::Embed:
        if (o) {
            const long embedded = raw_long(object_method(o, S("getembedsnapshot"), raw_arg(row)));
            t_atom av[2];
            atom_setlong(av, row);
            // Sends the opposite of the present state, so the same click embeds and unembeds.
            atom_setlong(av + 1, embedded == 0 ? 1 : 0);
            object_method_typed(o, S("setembedsnapshot"), 2, av, nullptr);
        }
        return;
    case snapshotlist::ClickZone::Select:
        break;
    }
    if (e.mods.isRightButtonDown() || e.mods.testFlags(juce::ModifierKeys::superModifier)) {
        popupMenu(row, e);
        return;
    }
    // Ends a rename in progress before the selection is recorded.
    object_attr_setlong(box, S("rowtoedit"), -1);
    selectedRowsChangedInSection(section, row);
}

void SnapshotListBoxModel::popupMenu(int row, const juce::MouseEvent &e)
{
    t_object *o = snapshots();
    // The view is needed to turn the click into screen coordinates, so without a box, an owner or
    // a view no menu appears.
    t_object *view = box && box->owner ? object_attr_getobj(box->owner, S("patcherview")) : nullptr;
    if (!view)
        return;
    const bool embedded = o && raw_long(object_method(o, S("getembedsnapshot"), raw_arg(row))) != 0;
    t_symbol *items[7] = {S("Restore Snapshot"), S("Snapshot"),        S("Add Snapshot"),
                          S(embedded ? "Unembed Snapshot" : "Embed Snapshot"),
                          S("Rename Snapshot"),  S("Delete Snapshot"), S("Show in Finder")};
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(view, e.position.x, e.position.y, &sx, &sy);
    const t_atom_long chosen = jmenu_proxy_popup(7, items, &box->box.b_ob, sx, sy);
    static const char *actions[6] = {"doubleclicked",          "snapshotselected",      "addsnapshot",
                                     "toggleembedsnapshot",    "renameselectedsnapshot", "deleteselectedsnapshot"};
    // The messages stand in the order of the menu items: "Rename Snapshot" is item 4 and sends
    // actions[4], "renameselectedsnapshot". Item 6 has no message and is handled below; a negative
    // answer ends at the next test.
    if (chosen >= 0 && chosen < 6) {
        object_method(box, S(actions[chosen]));
        return;
    }
    if (chosen != 6 || !o)
        return;
    t_symbol *name = nullptr;
    short path = 0;
    // A nonzero answer means that name and path were not filled in, so there is no file to show.
    if (raw_long(object_method(o, S("getfileinfo"), raw_arg(row), &name, &path)) != 0)
        return;
    // The workspace object is made for this one message and freed right after it.
    if (auto *w = static_cast<t_object *>(object_new(S("nobox"), S("workspace")))) {
        object_method(w, S("revealinfinder"), raw_arg(path), name);
        object_free(w);
    }
}

void SnapshotListBoxModel::sectionItemDoubleClicked(void *, int row, const juce::MouseEvent &)
{
    if (box && !isNewRow(row))
        object_method(box, S("renameselectedsnapshot"));
}

// A click or key on "New..." leaves lastselectedrow at the snapshot chosen before, while -1, for
// no selection, is stored. The owner refreshes its commands in either case.
void SnapshotListBoxModel::selectedRowsChangedInSection(void *, int row)
{
    if (!box)
        return;
    if (!isNewRow(row))
        box->lastselectedrow = row;
    if (box->owner)
        object_method(box->owner, S("refreshcommands"));
}

bool SnapshotListBoxModel::paintSectionRowItem(void *section, int row, juce::Graphics &g, int width, int height,
                                               bool selected)
{
    juce::Image first, second;
    juce::String text, detail;
    getSectionItem(section, row, first, &second, text, detail);
    g.setColour(getSectionItemBackgroundColour(section, row, selected));
    // The default look and feel may be of another type. The row then gets its background only,
    // without icons or text.
    auto *look = dynamic_cast<ZovLookAndFeel *>(&juce::LookAndFeel::getDefaultLookAndFeel());
    if (look)
        look->paintRowItem(g, width, height, selected, row % 2 != 0, getSectionItemFont(section, row), first, &second,
                           text, detail, false);
    else
        g.fillRect(0, 0, width, height);
    if (!box || box->insertionindex < 0)
        return true;
    g.setColour(k_insertion_line);
    // The line runs along the top of the row before which the dragged one would land, and is left
    // out at the dragged row's own place. Past the end there is no such row, so the last one draws
    // it along its bottom: with 3 snapshots, row 3 does so for index 4.
    if (box->insertionindex == row && box->insertionindex != box->draggedrow)
        g.drawLine(0.0f, 1.0f, static_cast<float>(width), 1.0f, 2.0f);
    else if (row == getNumRowsForSection(section) - 1 && box->insertionindex == getNumRowsForSection(section))
        g.drawLine(0.0f, static_cast<float>(height - 1), static_cast<float>(width), static_cast<float>(height - 1),
                   2.0f);
    return true;
}

bool SnapshotListBoxModel::paintSectionHeader(void *, juce::Graphics &g, int width, int height, bool)
{
    g.fillAll(theme_colour("inspector_header_background"));
    g.setColour(theme_colour("inspector_headerline"));
    g.fillRect(0, 0, width, 1);
    g.setFont(zov_system_font(15.0f, juce::Font::bold));
    g.setColour(theme_colour("zovwindow_posttext"));
    g.drawText("Snapshots", 26, 0, width - 26, height,
               juce::Justification::centredLeft, true);
    return true;
}

// First ends a rename whose label is still in the row, then starts one if this row is asked for. A
// null answer leaves the row without a component, and it is painted as usual.
juce::Component *SnapshotListBoxModel::refreshComponentForSectionRow(void *section, int row, bool selected,
                                                                     juce::Component *existing)
{
    if (isNewRow(row))
        return nullptr;
    t_object *o = snapshots();
    if (existing) {
        // The text is stored under editing, the row where the rename began, because the list can
        // by now be using the same component slot for another row.
        if (editing >= 0 && box && o) {
            auto *l = dynamic_cast<juce::Label *>(existing);
            t_atom av[2];
            atom_setlong(av, editing);
            atom_setsym(av + 1, gensym(l ? l->getText().toRawUTF8() : ""));
            {
                // The inner block ends the event context right after the name is set, before the
                // label is moved.
                SnapshotEdit edit(o);
                object_method_typed(o, S("setsnapshotname"), 2, av, nullptr);
            }
        }
        // Ours, kept by the model: out of the row, never deleted by it.
        if (juce::Component *parent = existing->getParentComponent())
            parent->removeChildComponent(existing);
        // Cleared so that the next refresh does not store the same text again.
        editing = -1;
    }
    SnapshotLabel *l = label();
    // The label appears only in the row named by rowtoedit, and only while that row is selected.
    // There is one label, so at most one row can be renamed at a time.
    if (!l || !box || !o || box->rowtoedit != row || !selected)
        return nullptr;
    auto *name = static_cast<t_symbol *>(object_method(o, S("getsnapshotname"), raw_arg(row)));
    l->setFont(getSectionItemFont(section, row));
    l->setText(juce::String::fromUTF8(name ? name->s_name : ""), juce::dontSendNotification);
    // Set before the label joins the row, because its resized uses the indent for its bounds.
    l->setIndent(54);
    editing = row;
    // The list adds the label to the row, and its parentHierarchyChanged then opens the editor.
    return l;
}

juce::Colour SnapshotListBoxModel::getSectionHeaderBackgroundColour(void *, bool)
{
    return theme_colour("inspector_background");
}

juce::Colour SnapshotListBoxModel::getSectionHeaderTextColour(void *, bool)
{
    return theme_colour("zovwindow_posttext");
}

juce::Colour SnapshotListBoxModel::getSectionItemTextColour(void *, int, bool)
{
    return theme_colour("zovwindow_posttext");
}

juce::Colour SnapshotListBoxModel::getSectionItemBackgroundColour(void *, int row, bool selected)
{
    if (selected) {
        juce::Colour c = theme_colour("inspector_selectedrow");
        // The selection is painted at half strength while the box lacks the focus.
        return box && !box->focused ? c.withAlpha(0.5f) : c;
    }
    return theme_colour(row % 2 ? "inspector_background" : "refbar_stripe2");
}

int SnapshotListBoxModel::getRowHeight()
{
    return snapshotlist::rowHeight;
}

// Does nothing on "New...", which stands for no snapshot that could be deleted.
void SnapshotListBoxModel::deleteKeyPressed(void *, int row)
{
    if (box && !isNewRow(row))
        object_method(box, S("deleteselectedsnapshot"));
}

void SnapshotListBoxModel::returnKeyPressed(void *, int row)
{
    // Return on "New..." adds a snapshot; on another row it sends the same message as a click in
    // the Restore zone.
    if (box)
        object_method(box, S(isNewRow(row) ? "addsnapshot" : "doubleclicked"));
}

juce::String SnapshotListBoxModel::getSectionDragSourceDescription(void *, const juce::SparseSet<int> &rows)
{
    if (!box)
        return {};
    // Marks the start of a drag for the component, whose mouseDrag and mouseUp act only while
    // draggedrow is 0 or more. The set is in ascending order, so of several rows the topmost is
    // the one moved.
    box->draggedrow = rows.isEmpty() ? -1 : rows[0];
    t_object *drag = jdrag_new();
    jdrag_addsource(drag, &box->box.b_ob, nullptr);
    return juce::String::fromUTF8(jdrag_tostring(drag));
}
