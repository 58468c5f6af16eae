// The calendar stream box: a tree of the activity calendar's recent events,
// one header per date range that has any, one row per file under it; a
// double click reopens the file.
#include "browsers/calendarstream.h"

#include "browsers/calendarstream_model.h"
#include "projects/calendar/calendar.h"

#include "app/services/filekind_icons.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/fileformat.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstddef>

namespace {

// Every stream's row height.
double s_calendarstream_height = 24;

// Null until calendarstream_initclass has registered the class; it also serves as that function's
// guard against a second run.
t_class *s_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

juce::Colour theme(const char *name)
{
    // Starts as opaque mid grey, so the colour is defined even if the call below leaves it
    // untouched.
    t_jrgba c{0.5, 0.5, 0.5, 1};
    jcolor_getcolor(S(name), &c, nullptr);
    // Clamps to 0..1 before scaling, and the added 0.5 rounds to nearest: 0.5 gives 128, and 1.0
    // gives 255.5, cut to 255, so the result always fits a byte.
    const auto byte = [](double v) { return static_cast<juce::uint8>(juce::jlimit(0.0, 1.0, v) * 255 + 0.5); };
    return juce::Colour(byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha));
}

juce::String font_name()
{
    t_symbol *s = systemfontsym();
    return juce::String::fromUTF8(s ? s->s_name : "");
}

// One file row. It keeps no file data, only its range and its index there, and asks the model
// again at each paint and double click. The index is therefore only meaningful until the model's
// contents change, after which regenerate must rebuild the rows.
class CalendarItem final : public juce::TreeViewItem {
public:
    CalendarItem(t_object *model, t_symbol *range, long index) : model_(model), range_(range), index_(index) {}

    bool mightContainSubItems() override { return false; }
    // Read from the shared height on each call, so a new height needs only a fresh layout, not new
    // rows.
    int getItemHeight() const override { return static_cast<int>(std::lround(s_calendarstream_height)); }

    void paintItem(juce::Graphics &g, int width, int height) override
    {
        t_symbol *name = nullptr, *kind = nullptr;
        // The model answers through the two pointers; a name still null means there is nothing to
        // draw for this index.
        object_method(model_, S("getitemincategory"), range_, reinterpret_cast<void *>(index_), &name, &kind);
        if (!name)
            return;
        // Selection wins over striping. Indexes start at 0 under each header, so the first row of
        // every range has the plain background and the second the stripe.
        g.fillAll(theme(isSelected() ? "inspector_selectedrow" : index_ % 2 ? "refbar_stripe2" : "inspector_background"));
        // The icon comes with a reference of ours.
        if (t_jsurface *icon = filekind_nametoicon(kind && kind->s_name[0] ? kind : S("file"))) {
            if (const juce::Image *image = jgraphics_image_from_surface(icon))
                g.drawImageAt(*image, 12, 4);
            jgraphics_surface_destroy(icon);
        }
        g.setColour(theme("zovwindow_posttext"));
        g.setFont(juce::Font(font_name(), 13.0f, juce::Font::plain));
        g.drawText(juce::String::fromUTF8(name->s_name), 32, 0, width - 32, height, juce::Justification::centredLeft,
                   true);
    }

    void itemClicked(const juce::MouseEvent &) override { object_method(model_, S("categoryitemclicked")); }
    void itemDoubleClicked(const juce::MouseEvent &) override
    {
        object_method(model_, S("categoryitemdoubleclicked"), range_, reinterpret_cast<void *>(index_));
    }

private:
    t_object *model_;
    t_symbol *range_;
    long index_;
};

// One date range's header. The component's hidden root is also of this class, with a null range,
// which is what canBeSelected tests for.
class CalendarStreamHeaderItem final : public juce::TreeViewItem {
public:
    CalendarStreamHeaderItem(t_object *model, t_symbol *range) : model_(model), range_(range) {}

    bool mightContainSubItems() override { return true; }
    int getItemHeight() const override { return 24; }
    bool canBeSelected() const override { return range_ != nullptr; }

    void paintItem(juce::Graphics &g, int width, int height) override
    {
        g.fillAll(theme("inspector_header_background"));
        g.setColour(theme("inspector_headerline"));
        g.fillRect(0, 0, width, 1);
        // The range's own symbol is the fallback title, kept if the model does not write another.
        t_symbol *name = range_;
        object_method(model_, S("getcategoryheadername"), range_, &name);
        g.setColour(theme("zovwindow_posttext"));
        g.setFont(juce::Font(font_name(), 15.0f, juce::Font::bold));
        // Drawing coordinates start at the item's left edge, so subtracting the item's x puts the
        // title 29 pixels from the left of the tree's content: an item starting at x = 10 draws at
        // 19.
        g.drawText(juce::String::fromUTF8(name ? name->s_name : ""), 29 - getItemPosition(false).getX(), 0,
                   width - 29, height - 1, juce::Justification::centredLeft, true);
    }

    void paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour,
                              bool) override
    {
        g.setColour(theme("inspector_header_background"));
        g.fillRect(area);
        g.setColour(theme("toolbar_enabled_off"));
        const float cy = area.getHeight() / 2 + area.getY();
        juce::Path p;
        // An open header gets a triangle pointing down, a closed one a triangle pointing right.
        // The x coordinates are fixed; only the vertical centre follows the area.
        if (isOpen())
            p.addTriangle(9, cy - 4, 13.5f, cy + 4, 18, cy - 4);
        else
            p.addTriangle(10, cy - 4.5f, 17, cy, 10, cy + 4.5f);
        g.fillPath(p);
    }

    // Only the button area (x <= 24) opens or closes a header.
    void itemClicked(const juce::MouseEvent &e) override
    {
        // The click position is relative to the item, so the limit of 24 is shifted by the item's
        // x in the same way as the title.
        if (e.x <= 24 - getItemPosition(false).getX())
            setOpen(!isOpen());
    }

private:
    t_object *model_;
    t_symbol *range_;
};

} // namespace

// The tree shown inside the box. It borrows the model, which must already exist when this is
// constructed, because the constructor fills the tree from it at once.
class CalendarStreamComponent final : public juce::Component {
public:
    explicit CalendarStreamComponent(t_object *model) : model_(model), root_(model, nullptr)
    {
        tree_.setIndentSize(0);
        tree_.setDefaultOpenness(true);
        tree_.setRootItem(&root_);
        // The root only groups the headers. It is hidden, but has to be open for them to show.
        tree_.setRootItemVisible(false);
        tree_.setMultiSelectEnabled(false);
        tree_.setColour(juce::TreeView::dragAndDropIndicatorColourId, juce::Colour(70, 130, 180));
        tree_.setColour(juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
        root_.setDrawsInLeftMargin(false);
        root_.setOpen(true);
        addAndMakeVisible(tree_);
        regenerate();
    }
    // root_ is declared after tree_ and so is destroyed first; detaching it here keeps the tree
    // from holding a pointer to a dead item.
    ~CalendarStreamComponent() override { tree_.setRootItem(nullptr); }

    void resized() override { tree_.setBounds(getLocalBounds()); }

    // Rebuilds everything from the model: clearing deletes the old headers with their rows, then
    // each range with at least one item gets a new header. Ranges holding 2, 0 and 1 items give
    // two headers, with two rows and one row. Selection is lost with the old items.
    void regenerate()
    {
        root_.clearSubItems();
        const long ranges = reinterpret_cast<t_atom_long>(object_method(model_, S("getnumcategories")));
        for (long r = 0; r < ranges; ++r) {
            // The range number and, in the rows, the item index travel as pointer-sized integers
            // through the untyped message call, and counts come back the same way.
            auto *key = static_cast<t_symbol *>(object_method(model_, S("getcategoryreference"), reinterpret_cast<void *>(r)));
            const long n = reinterpret_cast<t_atom_long>(object_method(model_, S("getnumitemsforcategory"), key));
            if (n <= 0)
                continue;
            auto *header = new CalendarStreamHeaderItem(model_, key);
            // The tree item takes ownership of what is added to it, so the plain new here and
            // below needs no matching delete.
            root_.addSubItem(header);
            for (long i = 0; i < n; ++i)
                header->addSubItem(new CalendarItem(model_, key, i));
            // New headers are opened explicitly, so one the user had closed is open again after a
            // refresh.
            header->setOpen(true);
        }
        root_.treeHasChanged();
    }

    // Makes the tree ask its items for their heights again; the items themselves stay.
    void sizeChanged() { root_.treeHasChanged(); }
    juce::TreeView &tree() noexcept { return tree_; }

private:
    t_object *model_;
    juce::TreeView tree_;
    CalendarStreamHeaderItem root_;
};

namespace {

// The box must stay the first member: the object system and calendarstream_tree use one address
// both as the object and as this struct.
struct t_calendarstream {
    t_jbox box;
    CalendarStreamComponent *component; // owned by the view
    t_object *datamodel;
    t_symbol *dragrole;
    t_symbol *dragname;
    t_object *visibleview;
    t_object *calendar;
};

void *stream_new(t_symbol *, long argc, t_atom *argv)
{
    // The box can only be made while an object is bound to this symbol; otherwise creation is
    // refused with null.
    if (!S("##calhack##")->s_thing)
        return nullptr;
    auto *x = static_cast<t_calendarstream *>(zov_uiboxes::box_alloc(s_class, 67, argc, argv));
    if (!x)
        return nullptr;
    // The fields are set before box_finish receives the arguments, so nothing it stores in them is
    // overwritten here.
    x->component = nullptr;
    x->visibleview = nullptr;
    x->calendar = nullptr;
    x->datamodel = calendarstream_datamodel_new(&x->box.b_ob);
    x->dragname = x->dragrole = S("");
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

// Detaches from the view first, so that the view no longer refers to a box being freed, then frees
// the model, which belongs to the box, and finally the box part itself.
void stream_free(t_calendarstream *x)
{
    if (x->visibleview)
        object_detach_byptr(x, x->visibleview);
    if (x->datamodel)
        object_free(x->datamodel);
    x->datamodel = nullptr;
    jbox_free(&x->box);
}

// Keeps the box attached to one view at a time: the former one is detached before the new one is
// recorded. A null view just leaves the box unattached.
void stream_vis(t_calendarstream *x, t_object *view)
{
    if (x->visibleview)
        object_detach_byptr(x, x->visibleview);
    x->visibleview = view;
    if (view)
        object_attach_byptr_register(x, view, _sym_nobox);
}

void stream_invis(t_calendarstream *x, t_object *)
{
    if (x->visibleview)
        object_detach_byptr(x, x->visibleview);
    x->visibleview = nullptr;
}

// Builds a component for the new view and hands it over as the view's contained component. The box
// remembers only the latest one, for size, refresh and calendarstream_tree.
void stream_newpatcherview(t_calendarstream *x, t_object *view)
{
    if (!x->datamodel)
        return;
    auto *c = new CalendarStreamComponent(x->datamodel);
    c->setVisible(true);
    object_method(view, _sym_setcontainedcomponent, x, c);
    x->component = c;
}

void stream_nothing(t_calendarstream *, t_object *) {}

// The height is one value for all streams, while the new layout and redraw requested here concern
// this box alone.
void stream_size(t_calendarstream *x, double height)
{
    s_calendarstream_height = height;
    if (x->component)
        x->component->sizeChanged();
    jbox_redraw(&x->box);
}

// To be sent when the model's events have changed, since the rows hold indexes into it. Without a
// component there is nothing to rebuild; a later one fills itself when it is constructed.
void stream_refresh(t_calendarstream *x)
{
    if (x->component)
        x->component->regenerate();
    jbox_redraw(&x->box);
}

// Reads and writes dragname together with stream_setname; dragrole is reached separately, as an
// attribute.
void stream_getname(t_calendarstream *x, t_symbol **out)
{
    if (out)
        *out = x->dragname;
}

void stream_setname(t_calendarstream *x, t_symbol *name)
{
    x->dragname = name;
}

// Adds nothing of its own: notifications, including those from the attached view, go to the
// standard box handling.
void *stream_notify(t_calendarstream *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    return jbox_notify(&x->box, s, msg, sender, data);
}

} // namespace

// A second call returns at once, so the class is registered only once. It must have run before a
// box is made, because stream_new allocates from s_class.
extern "C" void calendarstream_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("calendarstream", fn_cast<method>(stream_new), fn_cast<method>(stream_free),
                           sizeof(t_calendarstream), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(stream_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(stream_vis), "patcherview_vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(stream_invis), "patcherview_invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(stream_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(stream_nothing), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(stream_size), "size", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(stream_refresh), "refresh", 0);
    class_addmethod(c, fn_cast<method>(stream_getname), "getname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(stream_setname), "setname", ATOM_SYMBOL, 0);
    class_addattr(c, attr_offset_new("dragrole", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_calendarstream, dragrole))));
    class_addattr(c, attr_offset_new("calendar", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_calendarstream, calendar))));
    // A new box is 200 by 200 unless it is given another rectangle.
    class_attr_addattr_parse(c, S("patching_rect"), "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_register(_sym_box, c);
    s_class = c;
    // The model's class is set up along with the box's, since stream_new creates a model for each
    // box.
    calendarstream_datamodel_initclass();
}

double calendarstream_rowheight()
{
    return s_calendarstream_height;
}

// Gives null for a null box and for one that has had no view yet. The cast is unchecked, so the
// caller must pass a calendarstream box; the returned tree is borrowed from the component.
juce::TreeView *calendarstream_tree(t_object *box)
{
    auto *x = reinterpret_cast<t_calendarstream *>(box);
    return x && x->component ? &x->component->tree() : nullptr;
}
