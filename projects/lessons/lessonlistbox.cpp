// The "lessonlist" box: the lesson browser's shown lessons, one 100-pixel
// row each with title, description, status and a start button on the
// hovered row; a click on a row opens its lesson.
#include "projects/lessons/lessonlistbox.h"

#include "projects/lessons/lessonbrowser.h"
#include "projects/lessons/lessonbrowser_rows.h"

#include "app/ui/theme_colour.h"
#include "graphics/draw/jgraphics_juce.h"
#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jgraphics.h"
#include "zov/jbox.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

namespace {

// The t_jbox must stay the first field: the box pointer is handed round as a t_object and cast
// back to this type in the accessors at the end.
struct t_lessonlistbox {
    t_jbox box;
    // Null until listbox_newpatcherview has run, so the methods that use it test it first.
    juce::Component *component; // owned by the view
    // Written through the "browser" attribute, which is registered by this field's offset. While
    // it is null the list has no rows.
    t_object *browser;
};

// Set once the class is registered; lessonlist_initclass also tests it to avoid registering twice.
t_class *s_class = nullptr;

// The row-th lesson the browser shows; null for none.
t_lesson *shown_lesson(t_lessonlistbox *x, long row)
{
    // The list is fetched anew on each call and the row checked against its present size, since a
    // click or paint may name a row that has gone. With three lessons shown, rows 0 to 2 give a
    // lesson, while -1 and 3 give null.
    const std::vector<t_lesson *> *shown = x->browser ? lessonbrowser_shown(x->browser) : nullptr;
    if (!shown || row < 0 || row >= static_cast<long>(shown->size()))
        return nullptr;
    return (*shown)[static_cast<std::size_t>(row)];
}

juce::Font system_font(float size, bool bold)
{
    // A null symbol becomes an empty font name, so s_name is not read through a null pointer.
    t_symbol *s = systemfontsym();
    return juce::Font(juce::String::fromUTF8(s ? s->s_name : ""), size, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Colour state_colour(long state)
{
    // The mid grey is what is drawn if lesson_colorforstate leaves the colour alone.
    t_jrgba c{0.5, 0.5, 0.5, 1};
    lesson_colorforstate(state, &c);
    return juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                       static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

} // namespace

// The view side of the box. It holds no lessons: rows, counts and clicks all go through messages
// to the box ("getitemcount", "getitem", "itemclicked"), and only the hover and press state and
// the badge are kept here.
class LessonListComponent final : public juce::Component, private juce::ListBoxModel {
public:
    explicit LessonListComponent(t_lessonlistbox *box) : box_(box)
    {
        list_.setModel(this);
        list_.setRowHeight(100);
        list_.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        // With true the listener also hears the mouse over the list's child components, the rows
        // among them. Such events carry the child's coordinates, which is why handleMouse converts
        // them to the list's.
        list_.addMouseListener(this, true);
        addAndMakeVisible(list_);
    }
    ~LessonListComponent() override
    {
        // list_ is a member and is destroyed after this body, so it is cut off from its model,
        // this object, first.
        list_.setModel(nullptr);
        if (badge_)
            jsvg_destroy(badge_);
    }

    void resized() override { list_.setBounds(getLocalBounds()); }

    void refresh()
    {
        // The shown lessons may have changed altogether, so the old selection is dropped.
        // updateContent asks for the row count again before the scroll to row 0, and the repaint
        // covers the case where the count is the same but the lessons differ.
        list_.deselectAllRows();
        list_.updateContent();
        list_.scrollToEnsureRowIsOnscreen(0);
        list_.repaint();
    }
    void repaintRow(int row) { list_.repaintRow(row); }

    int hoverRow() const noexcept { return hoverrow_; }
    bool overButton() const noexcept { return overbutton_; }

    int getNumRows() override
    {
        // Stays 0 when the box writes nothing, which gives an empty list.
        long count = 0;
        object_method(&box_->box.b_ob, gensym("getitemcount"), &count);
        return static_cast<int>(count);
    }

    void paintListBoxItem(int row, juce::Graphics &g, int W, int H, bool) override
    {
        // Rows count from 0, so the first row takes the "row2" colour and the second the "row1"
        // colour.
        g.fillAll(theme_colour(row % 2 == 0 ? "lessonbrowser_row2_background" : "lessonbrowser_row1_background"));
        const t_lessonrow item = getItem(row);
        const juce::Colour text = theme_colour("patcherbrowser_results_textcolor");
        // A new lesson's title starts at 37 to clear the badge, which covers x 9 to 34. Both
        // starts end at W - 140, ten pixels before the cover: for W = 400 the title is 243 or 223
        // wide and ends at 260.
        const int x0 = item.isnew ? 37 : 17;
        if (item.isnew)
            paint_badge(g, W, H);
        g.setColour(text);
        g.setFont(system_font(13, true));
        g.drawFittedText(juce::String::fromUTF8(item.title.c_str()), x0, 10, W - 140 - x0, 20,
                         juce::Justification::centredLeft, 1);
        g.setFont(system_font(13, false));
        g.drawFittedText(juce::String::fromUTF8(item.description.c_str()), 17, 30, W - 157, 40,
                         juce::Justification::centredLeft, 3);
        // Status and date form one string, so the date follows the status text whatever its width.
        // The status is bold for any state but 0.
        juce::AttributedString status;
        status.append(juce::String::fromUTF8(item.status.c_str()), system_font(13, item.state != 0),
                      state_colour(item.state));
        if (!item.date.empty())
            status.append("  " + juce::String::fromUTF8(item.date.c_str()), system_font(13, false), text);
        status.setJustification(juce::Justification::centredLeft);
        status.draw(g, juce::Rectangle<float>(17, 70, static_cast<float>(W - 157), 20));
        // The cover fills the right 130 pixels over the full row height; stretchToFit gives up its
        // proportions to do so.
        if (juce::Image *cover = item.picture ? jgraphics_image_from_surface(item.picture) : nullptr)
            g.drawImage(*cover, juce::Rectangle<float>(static_cast<float>(W - 130), 0, 130, static_cast<float>(H)),
                        juce::RectanglePlacement::stretchToFit);
        // Drawn last, because the button lies over the cover.
        if (row == hoverrow_)
            paint_startbutton(g, W);
    }

    void mouseMove(const juce::MouseEvent &e) override { handleMouse(e, false); }
    void mouseEnter(const juce::MouseEvent &e) override { handleMouse(e, false); }
    // An exit from one row may be a move to the next, so it is judged by position like any other
    // event; the hover ends only when the point is on no row.
    void mouseExit(const juce::MouseEvent &e) override { handleMouse(e, false); }
    void mouseDown(const juce::MouseEvent &e) override { handleMouse(e, true); }
    void mouseUp(const juce::MouseEvent &e) override
    {
        // The hover is brought up to date first, so the row under the release is the one reported,
        // and a release off the rows sends nothing. The position goes along in list coordinates.
        handleMouse(e, false);
        if (hoverrow_ < 0)
            return;
        const juce::MouseEvent l = e.getEventRelativeTo(&list_);
        object_method(&box_->box.b_ob, gensym("itemclicked"), reinterpret_cast<void *>(static_cast<t_atom_long>(hoverrow_)),
                      reinterpret_cast<void *>(static_cast<t_atom_long>(l.x)),
                      reinterpret_cast<void *>(static_cast<t_atom_long>(l.y)));
    }

    void handleMouse(const juce::MouseEvent &e, bool down)
    {
        const juce::Point<int> p = e.getEventRelativeTo(&list_).getPosition();
        // A point outside the list counts as no row. The row is then checked against the box's
        // present count, which may be smaller than the one the list took at its last
        // updateContent.
        const int r = list_.contains(p) ? list_.getRowContainingPosition(p.x, p.y) : -1;
        if (r < 0 || r >= getNumRows()) {
            hoverrow_ = -1;
            pressed_ = overbutton_ = false;
            list_.repaint();
            return;
        }
        // The position is relative to the list component, scrolling included, so dx and dy are
        // measured from the row's own corner.
        const juce::Rectangle<int> rr = list_.getRowPosition(r, true);
        const int dx = p.x - rr.getX(), dy = p.y - rr.getY();
        // The row's width as the list lays it out now, which the last paint
        // may not have seen yet.
        const int W = rr.getWidth();
        // The square round the circle that paint_startbutton draws, so the two must change
        // together. For W = 400 it takes dx 313 to 357 and dy 25 to 69.
        const bool over = dy > 24 && dy < 70 && dx >= W - 87 && dx < W - 42;
        const bool changed = r != hoverrow_;
        hoverrow_ = r;
        // Repaints only when the press, the row or the button state changes, so moves within one
        // area cost no drawing.
        if (down != pressed_) {
            pressed_ = down;
            overbutton_ = over;
            list_.repaint();
        } else if (over != overbutton_ || changed) {
            overbutton_ = over;
            list_.repaint();
        }
    }

private:
    // The row as the box answers "getitem"; empty when it has none.
    t_lessonrow getItem(int row)
    {
        // Everything starts empty because "getitem" writes nothing for a row that has no lesson.
        t_lessonrow item{};
        t_jsurface *picture = nullptr;
        const char *title = nullptr, *description = nullptr, *status = nullptr, *date = nullptr;
        long state = 0, isnew = 0;
        object_method(&box_->box.b_ob, gensym("getitem"), reinterpret_cast<void *>(static_cast<t_atom_long>(row)),
                      &picture, &title, &description, &status, &date, &state, &isnew);
        // The texts are copied at once, as the box's pointers hold only until its next "getitem".
        item.title = title ? title : "";
        item.description = description ? description : "";
        item.status = status ? status : "";
        item.date = date ? date : "";
        item.state = state;
        item.isnew = isnew != 0;
        item.picture = picture;
        return item;
    }

    // The shipped "novel.svg", its black drawn red; nothing when it cannot
    // be found.
    void paint_badge(juce::Graphics &g, int W, int H)
    {
        // Made when a new lesson is first painted, then kept until the destructor. After a failed
        // load badge_ stays null and the next paint tries again.
        if (!badge_) {
            t_jsvg *svg = nullptr;
            jsvg_load_cached(gensym("novel.svg"), &svg);
            if (!svg)
                return;
            void *remap = jsvg_remap_create(svg);
            const t_jrgba black{0, 0, 0, 1}, red{1, 0, 0, 1};
            jsvg_remap_addcolor(remap, &black, &red);
            jsvg_remap_perform(remap, &badge_);
            jsvg_remap_destroy(remap);
            if (!badge_)
                return;
        }
        // A drawing context wrapped round g for the jsvg call; it is made and destroyed within
        // each paint.
        t_jgraphics *jg = jgraphics_create_internal(g, juce::AffineTransform(), W, H);
        t_rect area{9, 8, 25, 25};
        jgraphics_draw_jsvg(jg, badge_, &area, 0, 1.0);
        jgraphics_destroy(jg);
    }

    void paint_startbutton(juce::Graphics &g, int W)
    {
        // A circle 45 across with its top left at (W - 87, 25), the area handleMouse tests. The
        // white is denser while the mouse is over it.
        const juce::Rectangle<float> circle(static_cast<float>(W - 87), 25, 45, 45);
        g.setColour(juce::Colours::white.withAlpha(overbutton_ ? 0.9f : 0.64f));
        g.fillEllipse(circle);
        const juce::Colour grey(0x55, 0x55, 0x55);
        g.setColour(grey);
        g.drawEllipse(circle, 5);
        juce::Path tri;
        tri.addTriangle(static_cast<float>(W - 70), 38, static_cast<float>(W - 53), 48, static_cast<float>(W - 70), 58);
        g.fillPath(tri);
    }

    // The box that answers the messages; not owned.
    t_lessonlistbox *box_;
    juce::ListBox list_;
    // -1 while the mouse is on no row.
    int hoverrow_ = -1;
    bool pressed_ = false;
    bool overbutton_ = false;
    t_jsvg *badge_ = nullptr; // the red badge, owned
};

namespace {

void *listbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_lessonlistbox *>(zov_uiboxes::box_alloc(s_class, 67, argc, argv));
    if (!x)
        return nullptr;
    // Both are nulled before box_finish gets the creation arguments, so nothing set there is wiped
    // afterwards.
    x->component = nullptr;
    x->browser = nullptr;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void listbox_free(t_lessonlistbox *x)
{
    // The component is left alone here, as it belongs to the view.
    jbox_free(&x->box);
}

LessonListComponent *component_of(t_lessonlistbox *x)
{
    // The cast holds because listbox_newpatcherview is the one place that sets a component.
    // Callers test for null first.
    return static_cast<LessonListComponent *>(x->component);
}

void *listbox_notify(t_lessonlistbox *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    // The message is checked before data is asked for its name, since only here is data taken to
    // be an attribute. Every message still goes on to jbox_notify.
    if (msg == _sym_attr_modified && sender == x && x->component &&
        static_cast<t_symbol *>(object_method(data, _sym_getname)) == gensym("patching_rect"))
        x->component->resized();
    return jbox_notify(&x->box, s, msg, sender, data);
}

// Registered for three view messages, which the box accepts without doing anything.
void listbox_nothing(t_lessonlistbox *, t_object *) {}

void listbox_newpatcherview(t_lessonlistbox *x, t_object *view)
{
    auto *c = new LessonListComponent(x);
    c->setVisible(true);
    // The view takes the component over; the box keeps a plain pointer to reach it for refresh and
    // hover.
    object_method(view, _sym_setcontainedcomponent, x, c);
    x->component = c;
}

void listbox_refresh(t_lessonlistbox *x)
{
    if (x->component)
        component_of(x)->refresh();
}

void listbox_repaintrow(t_lessonlistbox *x, long row)
{
    if (x->component)
        component_of(x)->repaintRow(static_cast<int>(row));
}

void listbox_itemclicked(t_lessonlistbox *x, long row, long, long)
{
    // The click position is not used, so a click anywhere on the row opens the lesson, not just
    // one on the button.
    if (t_lesson *lesson = shown_lesson(x, row))
        lesson_show(lesson);
}

// The row's texts stay valid until the next call.
void listbox_getitem(t_lessonlistbox *x, long row, t_jsurface **picture, const char **title,
                     const char **description, const char **status, const char **date, long *state, long *isnew)
{
    t_lesson *lesson = shown_lesson(x, row);
    // The caller's variables are left untouched, so it must set them beforehand, as getItem does.
    if (!lesson)
        return;
    // Static so that the c_str pointers outlive the call. It is shared by all boxes of this class,
    // so a call on one also ends the texts got from another.
    static t_lessonrow s_row;
    s_row = lessonlist_row(lesson);
    if (picture)
        *picture = s_row.picture;
    if (title)
        *title = s_row.title.c_str();
    if (description)
        *description = s_row.description.c_str();
    if (status)
        *status = s_row.status.c_str();
    if (date)
        *date = s_row.date.c_str();
    if (state)
        *state = s_row.state;
    if (isnew)
        *isnew = s_row.isnew ? 1 : 0;
}

void listbox_getitemcount(t_lessonlistbox *x, long *count)
{
    // Counts the same list that shown_lesson indexes, so rows 0 to count - 1 have a lesson.
    const std::vector<t_lesson *> *shown = x->browser ? lessonbrowser_shown(x->browser) : nullptr;
    if (count)
        *count = shown ? static_cast<long>(shown->size()) : 0;
}

} // namespace

extern "C" void lessonlist_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("lessonlist", fn_cast<method>(listbox_new), fn_cast<method>(listbox_free),
                           sizeof(t_lessonlistbox), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(listbox_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(listbox_nothing), "patcherview_vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(listbox_nothing), "patcherview_invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(listbox_nothing), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(listbox_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(listbox_refresh), "refresh", 0);
    class_addmethod(c, fn_cast<method>(listbox_repaintrow), "repaintrow", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(listbox_itemclicked), "itemclicked", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(listbox_getitemcount), "getitemcount", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(listbox_getitem), "getitem", ATOM_PRIVATE, 0);
    // Setting the attribute writes the struct field directly, with no setter to refresh the list.
    class_addattr(c, attr_offset_new("browser", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_lessonlistbox, browser))));
    class_attr_addattr_parse(c, gensym("patching_rect"), "default", _sym_float64, 0, "0 0 100 100");
    class_register(_sym_box, c);
    s_class = c;
}

juce::Component *lessonlist_component(t_object *box)
{
    // Nothing checks the class, so the caller must pass a "lessonlist" box or null.
    auto *x = reinterpret_cast<t_lessonlistbox *>(box);
    return x ? x->component : nullptr;
}

int lessonlist_hoverrow(t_object *box)
{
    auto *x = reinterpret_cast<t_lessonlistbox *>(box);
    // A null box or one without a component also answers -1, the same as no hovered row.
    return x && x->component ? component_of(x)->hoverRow() : -1;
}

bool lessonlist_overbutton(t_object *box)
{
    auto *x = reinterpret_cast<t_lessonlistbox *>(box);
    return x && x->component && component_of(x)->overButton();
}
