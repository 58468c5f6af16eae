// Building the tree from a dictionary, and painting its rows.
#include "ui/dictview/dictview.h"
#include "ui/dictview/dictview_component.h"
#include "ui/text/system_font.h"

#include "graphics/draw/jgraphics_juce.h"
#include "ui/dataview/gui/cell_text.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cstdio>

namespace {

// Turns dictionary entries into tree items and paints them as striped rows.
// dictview_add_dictionary walks the keys and calls itself for nested dictionaries, while add_array
// and add_element call each other for arrays that hold objects. Items are handed to their parent,
// which then owns them, and leaves keep copies of their atoms. When painting, each row finds its
// colours by going from its tree view up to the component and on to the box, and finds its
// indentation by counting its ancestors.
bool plain(const t_atom *a)
{
    return a->a_type == ATOM_LONG || a->a_type == ATOM_FLOAT || a->a_type == ATOM_SYMBOL;
}

bool is_a(t_object *o, const char *classname)
{
    // Symbols are unique per text, so comparing pointers is enough. Only the exact class name
    // matches, and a null object is no match.
    return o && object_classname(o) == gensym(classname);
}

// Depth counts ancestors: the hidden root is 0, a top-level item 1.
int depth_of(const juce::TreeViewItem *item)
{
    int d = 0;
    for (auto *p = item->getParentItem(); p; p = p->getParentItem())
        ++d;
    return d;
}

DictionaryViewComponent *view_of(const juce::TreeViewItem *item)
{
    auto *tree = item->getOwnerView();
    // Relies on the tree view being a direct child of the component, as showTreeView makes it. An
    // item that is in no tree gives null, and box_colour then falls back to black.
    return tree ? dynamic_cast<DictionaryViewComponent *>(tree->getParentComponent()) : nullptr;
}

juce::Colour box_colour(const juce::TreeViewItem *item, t_jrgba t_dictview::*which)
{
    DictionaryViewComponent *view = view_of(item);
    if (!view)
        return juce::Colours::black;
    return juce_color_from_jrgba(&(view->getBox()->*which));
}

juce::Font row_font(int style = juce::Font::plain)
{
    return juce::Font(zov_ui::system_font_face(), 13.0f, style);
}

void paint_row_background(const juce::TreeViewItem *item, juce::Graphics &g)
{
    // The number counts rows down the tree whatever their depth, so the stripes keep alternating
    // across nested branches.
    const bool odd = item->getRowNumberInTree() % 2 != 0;
    g.fillAll(box_colour(item, odd ? &t_dictview::bgcolor : &t_dictview::stripecolor));
}

// A text cut to fit a buffer of room bytes, never inside a character.
std::string cut_text(const char *text, size_t room)
{
    std::vector<char> buf(room);
    // Copies at most room - 1 bytes and the terminator, so a room of 256 keeps 255 bytes. The cut
    // can fall inside a multibyte character, which is why the trim follows.
    std::snprintf(buf.data(), room, "%s", text ? text : "");
    cell_text_trim(buf.data());
    return buf.data();
}

std::string atom_text(const t_atom *a)
{
    // A zero size and a null pointer make atom_gettext allocate the text, which has to be freed
    // here once copied.
    long size = 0;
    char *text = nullptr;
    atom_gettext(1, a, &size, &text, TEXTFLAG_SYMBOL_PLAIN);
    std::string out = text ? text : "";
    sysmem_freeptr(text);
    return out;
}

juce::String item_name(t_symbol *s)
{
    return juce::String::fromUTF8(s && s->s_name ? s->s_name : "");
}

void add_array(juce::TreeViewItem *item, const juce::String &name, t_atomarray *array, t_object *owner);

// Adds one array element, named by its position. Unlike a dictionary entry, an object of another
// class still gets a row, showing its class name in angle brackets, so that the rows match the
// count on the branch.
void add_element(juce::TreeViewItem *item, const juce::String &name, const t_atom *a, t_object *owner)
{
    if (plain(a)) {
        item->addSubItem(new DictViewLeafItem(name, 1, a));
        return;
    }
    auto *o = static_cast<t_object *>(atom_getobj(a));
    if (!o) {
        t_atom empty;
        atom_setsym(&empty, gensym("<empty>"));
        item->addSubItem(new DictViewLeafItem(name, 1, &empty));
    } else if (is_a(o, "dictionary")) {
        auto *branch = new DictViewBranchItem(name);
        item->addSubItem(branch);
        dictview_add_dictionary(branch, reinterpret_cast<t_dictionary *>(o), owner);
    } else if (is_a(o, "atomarray")) {
        // An array inside an array becomes its own leaf or branch under the same position name.
        add_array(item, name, reinterpret_cast<t_atomarray *>(o), owner);
    } else {
        t_atom text;
        if (is_a(o, "string")) {
            atom_setsym(&text, gensym(cut_text(string_getptr(reinterpret_cast<t_string *>(o)), 256).c_str()));
        } else {
            char buf[256];
            std::snprintf(buf, sizeof buf, "<%s>", object_classname(o)->s_name);
            atom_setsym(&text, gensym(buf));
        }
        item->addSubItem(new DictViewLeafItem(name, 1, &text));
    }
}

void add_array(juce::TreeViewItem *item, const juce::String &name, t_atomarray *array, t_object *owner)
{
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(array, &ac, &av);
    // One object is enough to make the whole array a branch. The values 1, foo, 66.5 and -1 give a
    // single leaf, while a dictionary and 38 give a branch marked (2), with a branch "1" and a
    // leaf "2". An empty array becomes a leaf without a value.
    bool objects = false;
    for (long i = 0; i < ac && !objects; ++i)
        objects = av[i].a_type == ATOM_OBJECT;
    if (!objects) {
        item->addSubItem(new DictViewLeafItem(name, ac, av));
        return;
    }
    auto *branch = new DictViewBranchItem(name, ac);
    item->addSubItem(branch);
    // Positions are shown counting from 1.
    for (long i = 0; i < ac; ++i)
        add_element(branch, juce::String(i + 1), av + i, owner);
}

}

void dictview_add_dictionary(juce::TreeViewItem *item, t_dictionary *d, t_object *owner)
{
    long count = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &count, &keys) != ERR_NONE)
        return;
    for (long i = 0; i < count; ++i) {
        t_atom a;
        // A key whose value can't be fetched is left out and the rest are still added.
        if (dictionary_getatom(d, keys[i], &a) != ERR_NONE)
            continue;
        const juce::String name = item_name(keys[i]);
        if (plain(&a)) {
            item->addSubItem(new DictViewLeafItem(name, 1, &a));
            continue;
        }
        if (a.a_type != ATOM_OBJECT)
            continue;
        auto *o = static_cast<t_object *>(atom_getobj(&a));
        if (is_a(o, "dictionary")) {
            auto *branch = new DictViewBranchItem(name);
            item->addSubItem(branch);
            dictview_add_dictionary(branch, reinterpret_cast<t_dictionary *>(o), owner);
        } else if (is_a(o, "atomarray")) {
            add_array(item, name, reinterpret_cast<t_atomarray *>(o), owner);
        } else if (o) {
            // The entry gets no row. The warning is posted in the name of the box, which is the
            // only use made of owner.
            object_warn(owner, "unknown dictionary element type %s", object_classname(o)->s_name);
        }
    }
    dictionary_freekeys(d, count, keys);
}

DictViewBranchItem::DictViewBranchItem(const juce::String &n, long count)
    : name(count ? n + " (" + juce::String(count) + ")" : n)
{
    setLinesDrawnForSubItems(false);
    setDrawsInLeftMargin(true);
}

void DictViewBranchItem::paintItem(juce::Graphics &g, int width, int height)
{
    paint_row_background(this, g);
    // Names start at 30 at depth 1 and at 54 at depth 2, which leaves room for the triangle to
    // their left.
    const int d = depth_of(this);
    const int x = d ? 24 * d + 6 : 30;
    g.setColour(box_colour(this, &t_dictview::textcolor));
    g.setFont(row_font());
    g.drawText(name, x, 0, juce::jmax(0, width - x), height, juce::Justification::centredLeft, true);
}

void DictViewBranchItem::paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour,
                                              bool)
{
    const int d = depth_of(this);
    // Moves the triangle 24 to the right per level: it spans about 9 to 18 at depth 1 and 33 to 42
    // at depth 2. itemClicked uses the same offset, so the two must change together.
    const float f = d ? 24.0f * d - 24.0f : 0.0f;
    const float m = 0.5f * area.getHeight();
    juce::Path triangle;
    if (isOpen())
        triangle.addTriangle(9 + f, m - 4, 13.5f + f, m + 4, 18 + f, m - 4);
    else
        triangle.addTriangle(10 + f, m - 4.5f, 17 + f, m, 10 + f, m + 4.5f);
    // Only the vertical position comes from area; the horizontal one is already set by the depth.
    triangle.applyTransform(juce::AffineTransform::translation(0, area.getY()));
    g.setColour(box_colour(this, &t_dictview::textcolor));
    g.fillPath(triangle);
}

void DictViewBranchItem::itemClicked(const juce::MouseEvent &e)
{
    const int d = depth_of(this);
    const int f = d ? 24 * d - 24 : 0;
    // Only a click in the strip around the triangle toggles the branch, x from 1 to 19 at depth 1.
    // Clicks on the name do nothing here.
    if (e.x > f && e.x < f + 20)
        setOpen(!isOpen());
}

DictViewLeafItem::DictViewLeafItem(const juce::String &n, long ac, const t_atom *av) : name(n), value(av, av + ac)
{
    setDrawsInLeftMargin(true);
}

std::string DictViewLeafItem::valueText() const
{
    // A single value is cut to 511 bytes, while a list is joined in full and left to the drawing
    // to shorten.
    if (value.size() == 1)
        return cut_text(atom_text(value.data()).c_str(), 512);
    std::string out;
    for (const t_atom &a : value) {
        if (!out.empty())
            out += ' ';
        out += atom_text(&a);
    }
    return out;
}

void DictViewLeafItem::paintItem(juce::Graphics &g, int width, int height)
{
    paint_row_background(this, g);
    const int d = depth_of(this);
    // A leaf has no triangle, so its text starts further left than a branch's name: at 5 for depth
    // 1 and 29 for depth 2.
    const int x = d ? 24 * d - 19 : 5;
    const juce::String label = juce::String::fromUTF8(cut_text((name + ": ").toRawUTF8(), 512).c_str());
    g.setColour(box_colour(this, &t_dictview::textcolor));
    juce::Font font = row_font();
    g.setFont(font);
    g.drawText(label, x, 0, juce::jmax(0, width - x), height, juce::Justification::centredLeft, true);
    // Measured with the plain font the label was drawn in, before the switch to bold, so that the
    // value starts right where the label ends.
    const int labelWidth = juce::roundToInt(font.getStringWidthFloat(label));
    g.setFont(row_font(juce::Font::bold));
    const int vx = x + labelWidth;
    g.drawText(juce::String::fromUTF8(valueText().c_str()), vx, 0, juce::jmax(0, width - vx), height,
               juce::Justification::centredLeft, true);
}
