/*
 * Keeps a cell's colour in step with three parties: the grid's client, a hidden colour well and
 * the popup opened over it. setState reads the client's value and, while a well exists, passes it
 * on. Edits travel the other way: the well and popup notify the proxy, which calls the cell's
 * handlers, and these write the values to the grid. changeOpen is shared by these paths so that
 * each begun change is ended once. The proxy holds a bare pointer to the cell, which the
 * destructor clears before letting the proxy go.
 */
#include "ui/dataview/gui/cells/colour_cell.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/fill.h"
#include "ui/dataview/gui/data_view_component.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

// The client writes up to this many atoms, whatever count it is given.
constexpr long kValueRoom = 16;
// The count offered to the client, not a limit on its answer: setState also accepts the longer
// forms.
constexpr long kValueCount = 4;
// The click that hid the popup does not open it again.
constexpr juce::uint32 kReopenPause = 500;

t_class *s_proxyClass = nullptr;

// Needs at least three atoms; without a fourth the colour is opaque.
t_jrgba rgba_of(const t_atom *argv, long n)
{
    return {atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2),
            n > 3 ? atom_getfloat(argv + 3) : 1.0};
}

// Answers nullptr unless the atom holds an object of class dictionary, so the cast is made only
// after the class name matches.
t_dictionary *dictionary_of(const t_atom *a)
{
    if (atom_gettype(a) != ATOM_OBJECT)
        return nullptr;
    void *o = atom_getobj(a);
    return o && object_classname_compare(o, gensym("dictionary")) ? static_cast<t_dictionary *>(o) : nullptr;
}

void *proxy_notify(t_colorcomponentproxy *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // Null once the cell's destructor has run; a message that comes later is dropped here.
    ColorCustomComponent *cell = x->cell;
    if (!cell)
        return nullptr;
    if (msg == gensym("colorchange") && data) {
        // Within a transaction the begin and end messages bracket the change, so the handler is
        // told not to do it itself.
        cell->handleGradientColorChange(*static_cast<t_fillspec *>(data), x->transaction != 0);
    } else if (msg == gensym("colorchange_dynamic")) {
        cell->handleDynamicColorChangeNotification(static_cast<t_symbol *>(data));
    } else if (msg == gensym("popuphiding")) {
        cell->endColorChange();
        // popUpColourSelector measures its pause from this moment.
        x->lastHide = juce::Time::getApproximateMillisecondCounter();
        cell->owner->deleteClickScreen();
    } else if (msg == gensym("colorwell_begintransaction")) {
        x->transaction = 1;
        // The test keeps a repeated begin message from opening a second change that no end would
        // match.
        if (!cell->changeOpen) {
            cell->beginChange();
            cell->changeOpen = true;
        }
    } else if (msg == gensym("colorwell_endtransaction")) {
        if (cell->changeOpen) {
            cell->endChange();
            cell->changeOpen = false;
        }
        x->transaction = 0;
    } else if (msg == gensym("free") && sender && sender == cell->colourPopup) {
        // The popup is being freed by someone else. Forgetting it keeps freePopup from freeing it
        // again, and popupGone makes later clicks on the click screen do nothing.
        cell->colourPopup = nullptr;
        x->popupGone = 1;
    }
    return nullptr;
}

void proxy_clickinscreen(t_colorcomponentproxy *x)
{
    if (x->cell && !x->popupGone)
        x->cell->closePopup();
}

t_colorcomponentproxy *proxy_new(ColorCustomComponent *cell)
{
    // The class is registered when the first cell is made and then shared by all of them.
    if (!s_proxyClass) {
        s_proxyClass = class_new("colorcomponentproxy", nullptr, nullptr, sizeof(t_colorcomponentproxy), nullptr, 0, 0);
        class_addmethod(s_proxyClass, fn_cast<method>(proxy_notify), "notify", ATOM_PRIVATE, 0);
        class_addmethod(s_proxyClass, fn_cast<method>(proxy_clickinscreen), "clickinscreen", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), s_proxyClass);
    }
    auto *x = static_cast<t_colorcomponentproxy *>(object_alloc(s_proxyClass));
    if (x)
        x->cell = cell;
    return x;
}

}

ColorCustomComponent::ColorCustomComponent(DataViewComponent *o, long f, t_symbol *opts)
    : DataTableComponent(o, f, opts), dynamicName(gensym("")), proxy(proxy_new(this))
{
    fill.color = {1, 1, 1, 1};
}

ColorCustomComponent::~ColorCustomComponent()
{
    // Taken before freePopup, which clears colourPopup.
    const bool hadPopup = colourPopup || popupOpen;
    freePopup();
    freeColourWell();
    if (proxy) {
        // The proxy goes last because freeColourWell still needs it to detach from the well.
        proxy->cell = nullptr;
        object_free(proxy);
    }
    if (hadPopup)
        owner->deleteClickScreen();
}

t_jrgba ColorCustomComponent::shownColour() const
{
    return colourMode == 2 && dynamicOn ? dynamicColour : colour;
}

void ColorCustomComponent::freePopup()
{
    if (owner->getPopupCell() == this)
        owner->setPopupCell(nullptr);
    if (t_object *popup = colourPopup) {
        // Cleared before the free, so a "free" message sent meanwhile no longer matches
        // colourPopup in proxy_notify.
        colourPopup = nullptr;
        object_free(popup);
    }
}

void ColorCustomComponent::freeColourWell()
{
    if (t_object *well = colourWell) {
        colourWell = nullptr;
        // Detached first, so the dying well has no listener in the proxy.
        if (proxy)
            object_detach_byptr(proxy, well);
        object_free(well);
    }
}

void ColorCustomComponent::closePopup()
{
    freePopup();
    freeColourWell();
    owner->deleteClickScreen();
}

void ColorCustomComponent::ownerClosing(bool)
{
    closePopup();
}

t_jrgba ColorCustomComponent::handleDynamicColorValue(const t_atom *a)
{
    // Atoms 0 to 3 are the plain colour, 4 the name, 5 the on flag, 6 to 9 the theme colour, 10
    // its readable name and 11 the gradient flag.
    colourMode = 2;
    colour = rgba_of(a, 4);
    dynamicName = atom_getsym(a + 4);
    const bool wasOn = dynamicOn;
    dynamicOn = atom_getlong(a + 5) == 1;
    // The gradient flag is taken only as the theme colour switches from off to on, and a negative
    // one changes nothing. Later reads with it still on keep the current setting; switching off
    // clears it.
    if (dynamicOn && !wasOn && atom_getlong(a + 11) >= 0)
        dynamicFillGradient = atom_getlong(a + 11) != 0;
    else if (!dynamicOn && wasOn)
        dynamicFillGradient = false;
    dynamicColour = rgba_of(a + 6, 4);
    dynamicHumanName = atom_getsym(a + 10);
    return shownColour();
}

void ColorCustomComponent::setState()
{
    t_atom argv[kValueRoom];
    long argc = kValueCount;
    if (jdataview_getcellvalue(grid(), columnName(), currentRow(), &argc, argv) != 0)
        argc = 0;
    argc = juce::jlimit(0L, kValueRoom, argc);
    bool known = true;
    // The atom count picks the form: 3 is RGB, 4 adds alpha, and 5 marks mode 1 without its last
    // atom being read. Twelve atoms carry a theme colour, and one or two may start with a fill
    // dictionary.
    if (argc >= 3 && argc <= 5) {
        colourMode = argc == 5 ? 1 : 0;
        dynamicOn = false;
        colour = rgba_of(argv, argc);
    } else if (argc == 12) {
        handleDynamicColorValue(argv);
    } else if (t_dictionary *d = (argc == 1 || argc == 2) ? dictionary_of(argv) : nullptr) {
        fillMode = true;
        colourMode = argc == 2 ? 1 : 0;
        fillspec_fromdictionary(d, &fill);
        long dc = 0;
        t_atom *dv = nullptr;
        // Fewer than 12 atoms are ignored, since handleDynamicColorValue reads up to index 11.
        if (dictionary_hasentry(d, gensym("dynamiccolor")) &&
            dictionary_getatoms(d, gensym("dynamiccolor"), &dc, &dv) == 0 && dc >= 12)
            handleDynamicColorValue(dv);
    } else {
        known = false; // any other form leaves the colour shown as it was
    }
    // From here on the well is updated, so with no well, or a value that was not understood, there
    // is nothing to pass on.
    if (!colourWell || !known)
        return;
    if (fillMode) {
        object_method(colourWell, gensym("set"), &fill, static_cast<long>(colourMode == 2 ? !dynamicOn : 1));
        if (dynamicOn)
            object_attr_setlong(colourWell, gensym("dynamiccolor_on"), 1);
    } else if (dynamicOn) {
        // Only the 12-atom form gets here: the short forms clear dynamicOn and a dictionary sets
        // fillMode. The six atoms sent are therefore the plain colour, the name and the on flag.
        object_method_typed(colourWell, gensym("dynamiccolor"), 6, argv, nullptr);
        if (colourPopup)
            object_method(colourPopup, gensym("update_dynamic"));
    } else {
        const t_jrgba shown = shownColour();
        object_attr_setcolor(colourWell, gensym("color"), &shown);
    }
}

void ColorCustomComponent::handleColorChange(const t_jrgba &c, bool on, t_symbol *name)
{
    t_atom value[6];
    atom_setfloat(value, c.red);
    atom_setfloat(value + 1, c.green);
    atom_setfloat(value + 2, c.blue);
    atom_setfloat(value + 3, c.alpha);
    long n = 4;
    // Mode 2 sends six atoms, adding the name and on flag; the other modes send four and ignore
    // both arguments.
    if (colourMode == 2) {
        atom_setsym(value + 4, name ? name : gensym(""));
        atom_setlong(value + 5, on ? 1 : 0);
        n = 6;
    }
    owner->setSectionCellValues(section, row, columnId, n, value);
    repaint();
}

void ColorCustomComponent::handleGradientColorChange(const t_fillspec &f, bool transaction)
{
    // A lone change gets its own begin and end; one that is already open is reused and closed
    // below.
    if (!transaction && !changeOpen) {
        beginChange();
        changeOpen = true;
    }
    dynamicOn = false;
    // In fill mode the client gets two values in turn, the plain colour and then the whole fill as
    // a dictionary.
    handleColorChange(f.color, false, dynamicName);
    if (fillMode) {
        fill = f;
        t_dictionary *d = dictionary_new();
        fillspec_setdictionary(&fill, d);
        t_atom a;
        atom_setobj(&a, d); // the client keeps the dictionary
        owner->setSectionCellValues(section, row, columnId, 1, &a);
        repaint();
    }
    if (!transaction && changeOpen) {
        endChange();
        changeOpen = false;
    }
}

void ColorCustomComponent::handleDynamicColorChangeNotification(t_symbol *name)
{
    if (!name || !name->s_name[0])
        return;
    // Choosing the theme colour that is already on sends nothing; the cell is only read again.
    if (!(dynamicOn && dynamicName == name)) {
        beginChange();
        colourMode = 2;
        dynamicOn = true;
        dynamicName = name;
        dynamicHumanName = dynamiccolor_colorname_to_humanname(name);
        jcolor_getcolor(name, &dynamicColour, nullptr);
        // The plain colour goes out with the name. dynamicColour is looked up just for showing and
        // is not sent.
        handleColorChange(colour, true, name);
        endChange();
    }
    // Reads the value back, so the cell shows what the client now holds.
    setState();
    repaint();
}

void ColorCustomComponent::endColorChange()
{
    if (changeOpen) {
        endChange();
        changeOpen = false;
    }
    popupOpen = false;
    repaint();
}

bool ColorCustomComponent::returnKeyPressed()
{
    popUpColourSelector();
    return true;
}

void ColorCustomComponent::popUpColourSelector()
{
    // If the popup hid at 10000 ms, a click at 10300 is ignored and one at 10600 opens it. The
    // unsigned difference stays right when the counter wraps.
    if (!proxy || juce::Time::getApproximateMillisecondCounter() - proxy->lastHide < kReopenPause)
        return;
    // Any earlier well is freed first, as the pointer is about to be replaced.
    freeColourWell();
    t_object *view = owner->patcherView();
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    if (!patcher)
        return;
    colourWell = newobject_sprintf(patcher,
                                   "@zovclass colorwell @patching_rect -100 -100 10 10 @colorattrname %s "
                                   "@bgcolor 0 0 0 1 @preview default @captiontext %s @draggable 0 @dragrole color "
                                   "@isfillattr %ld @hidden 1",
                                   options->s_name, "", static_cast<long>(fillMode));
    if (!colourWell)
        return;
    if (colourMode != 0) {
        object_method(colourWell, gensym("enabledynamiccolor"), dynamicName, static_cast<long>(dynamicOn));
        if (dynamicFillGradient)
            object_attr_setlong(colourWell, gensym("dynamiccolor_fillgradient"), 1);
    }
    // Attaching brings the well's messages to proxy_notify; the popup is attached likewise below.
    object_attach_byptr_register(proxy, colourWell, gensym("box"));
    owner->addClickScreen(&proxy->ob);
    if (fillMode) {
        object_method(colourWell, gensym("set"), &fill, 1L);
        if (dynamicOn)
            object_attr_setlong(colourWell, gensym("dynamiccolor_on"), 1);
    } else {
        object_attr_setcolor(colourWell, gensym("color"), &colour);
    }
    t_atom av[3];
    atom_setobj(av, colourWell);
    atom_setobj(av + 1, nullptr);
    // The flags add up: a fill in mode 2 without the gradient flag gives 8 + 16 = 24.
    atom_setlong(av + 2, (fillMode ? 8 : 0) + (colourMode != 0 ? 16 : 0) + (dynamicFillGradient ? 32 : 0));
    colourPopup = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("colorpopup"), 3, av));
    if (colourPopup) {
        object_attach_byptr_register(proxy, colourPopup, gensym("nobox"));
        const juce::Rectangle<int> b = getScreenBounds();
        t_rect r{double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
        object_method(colourPopup, gensym("show"), view, view, &r);
    }
    proxy->popupGone = 0;
    // Lets the view know which cell owns the popup; freePopup withdraws this only if it is still
    // this cell.
    owner->setPopupCell(this);
    changeOpen = false;
    popupOpen = true;
    repaint();
}
