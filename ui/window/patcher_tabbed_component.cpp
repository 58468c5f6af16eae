/*
 * Two lists are kept in step here: the toolkit's tabs, which are thrown away and rebuilt on each
 * update, and the TabData records, which survive as long as their tab object stays in the
 * patcher's list. A content component links a toolkit tab to its record. Selecting a tab activates
 * the record's view and gives the keyboard focus back to the component that last had it there,
 * which the focus listener has noted. The bar's buttons and mouse listener only open menus or pass
 * the click on to the toolkit.
 */
#include "ui/window/patcher_tabbed_component.h"

#include "app/ui/zov_look_and_feel.h"
#include "core/object/messages/dispatch.h"
#include "database/docs/tabmenu.h"
#include "ui/editing/tabs/patcher_tabs.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jpopupmenu.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/utils.h"

// The documentation's menus come with the application library.
#pragma weak tabmenu_makehelpfilemenu
#pragma weak tabmenu_result

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Null when there is no view or it doesn't answer the message.
t_object *holder_of(t_object *view)
{
    t_object *holder = nullptr;
    if (view && zgetfn(view, S("getholder")))
        object_method(view, S("getholder"), &holder);
    return holder;
}

}

TabData::TabData(t_object *owner, t_object *tabObject) : ownerView(owner), tab(tabObject)
{
    t_object *patcher = patcherview_get_patcher(ownerView);
    t_object *tabPatcher = object_attr_getobj(tab, S("tabpatcher"));
    t_object *v = nullptr;
    // The root patcher's tab reuses the window's own view, which is why the destructor must tell
    // the two kinds apart. Another patcher gets a new view, given the owner's holder so that it
    // belongs to the same window.
    if (tabPatcher == patcher) {
        v = ownerView;
    } else if (tabPatcher) {
        t_atom av[3];
        atom_setobj(av, tabPatcher);
        atom_setsym(av + 1, S("jwind"));
        atom_setobj(av + 2, holder_of(ownerView));
        v = static_cast<t_object *>(object_new_typed(S("nobox"), S("patcherview"), 3, av));
        if (v && patcherview_get_visible(ownerView))
            object_method(v, S("vis"));
    }
    // Without a view both view and content stay null, and the code that uses a record has to allow
    // for that.
    if (!v)
        return;
    view = weakptr_new(v);
    if (t_object *locked = weakptr_lock(view)) {
        object_method(locked, S("patchercomponent"), &content);
        weakptr_unlock(view);
    }
}

// Frees the view only if this record made it and it still exists; a view that has already gone
// locks as null. The weak pointer is an object of its own and is freed in either case.
TabData::~TabData()
{
    if (!view)
        return;
    if (t_object *v = weakptr_lock(view)) {
        weakptr_unlock(view);
        if (v != ownerView)
            object_free(v);
    }
    object_free(view);
}

PatcherTabBarButton::PatcherTabBarButton(const juce::String &name, juce::TabbedButtonBar &bar,
                                         PatcherTabbedComponent &o)
    : juce::TabBarButton(name, bar), owner(o), seeAlso(name == "?")
{
    if (seeAlso)
        setTriggeredOnMouseDown(true);
}

void PatcherTabBarButton::clicked(const juce::ModifierKeys &mods)
{
    // The base call would select the tab, so the see-also button leaves it out and the current tab
    // stays.
    if (seeAlso)
        owner.showSeeAlsoMenu(*this, getName());
    else
        juce::TabBarButton::clicked(mods);
}

TabbedButtonBarMouseListener::TabbedButtonBarMouseListener(PatcherTabbedComponent &o, juce::TabbedButtonBar &b)
    : owner(o), bar(b)
{
    // With false only clicks on the bar itself arrive, not those on the tab buttons inside it.
    bar.addMouseListener(this, false);
}

TabbedButtonBarMouseListener::~TabbedButtonBarMouseListener()
{
    bar.removeMouseListener(this);
}

void TabbedButtonBarMouseListener::mouseDown(const juce::MouseEvent &e)
{
    if (e.mods.isPopupMenu())
        owner.showTabBarMenu(e.getScreenPosition());
}

PatcherTabbedComponent::PatcherTabbedComponent(t_object *view)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop), ownerView(view)
{
    setOutline(0);
    holder = holder_of(ownerView);
    getTabbedButtonBar().setInterceptsMouseClicks(true, true);
    barListener = std::make_unique<TabbedButtonBarMouseListener>(*this, getTabbedButtonBar());
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

PatcherTabbedComponent::~PatcherTabbedComponent()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    barListener.reset();
    // The toolkit's tabs keep the views' components, which go with their views.
    clearTabs();
    while (!tabs.empty())
        tabs.pop_back();
}

extern "C" void patchertab_addifneeded_fun(t_object *tab, PatcherTabbedComponent *tabs)
{
    tabs->addPatchertabIfNeededElseUpdateName(tab);
}

void PatcherTabbedComponent::addPatchertabIfNeededElseUpdateName(t_object *tab)
{
    t_symbol *name = object_attr_getsym(tab, S("tabname"));
    TabData *record = nullptr;
    // Matched by tab object and not by name, so a renamed tab keeps its record, and with it its
    // view and remembered focus.
    for (const auto &t : tabs)
        if (t->tab == tab)
            record = t.get();
    if (record) {
        record->stale = false;
    } else {
        tabs.push_back(std::make_unique<TabData>(ownerView, tab));
        record = tabs.back().get();
    }
    // Needed for a reused record too, as updateTabs has cleared the toolkit's tabs. The false
    // keeps the toolkit from deleting the content, which belongs to the view; adding at the end
    // keeps the order of the patcher's list.
    addTab(juce::String::fromUTF8(name ? name->s_name : ""), juce::Colours::white, record->content, false,
           getNumTabs());
    resized();
}

TabData *PatcherTabbedComponent::currentTabData() const
{
    juce::Component *content = getCurrentContentComponent();
    if (!content)
        return nullptr;
    // The tab index can't be used for the records, because reused ones keep their old place. If
    // the list goes from A, B to B, A, the toolkit's tabs become B, A while the records stay A, B.
    for (const auto &t : tabs)
        if (t->content == content)
            return t.get();
    return nullptr;
}

bool PatcherTabbedComponent::selectTabOf(t_object *view)
{
    for (int i = 0; i < getNumTabs(); ++i) {
        juce::Component *content = getTabContentComponent(i);
        for (const auto &t : tabs)
            if (content && t->content == content && t->view && weakptr_get(t->view) == view) {
                setCurrentTabIndex(i, true);
                return true;
            }
    }
    return false;
}

void PatcherTabbedComponent::updateTabs()
{
    t_object *patcher = patcherview_get_patcher(ownerView);
    if (!patcher)
        return;
    linklist *list = jpatcher_gettabs(patcher);
    const TabData *current = currentTabData();
    // Read before clearTabs, after which no content is current. Just the view is carried over,
    // since the record itself may be erased below.
    t_object *currentView = current && current->view ? weakptr_get(current->view) : nullptr;

    // Records still marked after the walk have left the list. Going from A, B, C to A, C, D, the
    // walk unmarks A and C and adds D, so B is erased.
    for (const auto &t : tabs)
        t->stale = true;
    clearTabs();
    if (list)
        linklist_funall(list, fn_cast<method>(patchertab_addifneeded_fun), this);
    // Goes backwards so that an erase doesn't shift the records still to be checked. It also has
    // to follow clearTabs: erasing a record can free the view whose component was a tab's content.
    for (size_t i = tabs.size(); i-- > 0;)
        if (tabs[i]->stale)
            tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(i));

    // The remembered view's tab, else the first tab.
    int found = -1;
    for (int i = 0; i < getNumTabs() && found < 0; ++i) {
        juce::Component *content = getTabContentComponent(i);
        const TabData *record = nullptr;
        for (const auto &t : tabs)
            if (content && t->content == content)
                record = t.get();
        if (currentView ? record && record->view && weakptr_get(record->view) == currentView : !record)
            found = i;
    }
    // Nothing found leaves -1, which becomes the first tab.
    setCurrentTabIndex(found > 0 ? found : 0, true);
}

void PatcherTabbedComponent::activateCurrentTabPatcherview()
{
    TabData *record = currentTabData();
    // A current record without a live view gives no target, and nothing is activated; the window's
    // own view stands in only when there is no record at all. That one isn't locked, hence the
    // check before the unlock below.
    t_object *target = record ? (record->view ? weakptr_lock(record->view) : nullptr) : ownerView;
    if (target) {
        object_method(target, S("activate"), 1L);
        if (t_object *app = static_cast<t_object *>(S("zov")->s_thing))
            object_attr_setobj(app, S("activewindow"), holder);
        object_method(target, S("refreshtoolbars"));
        object_notify(ownerView, S("activetabviewchanged"), target);
        if (record)
            weakptr_unlock(record->view);
    }
    // Comes after the activation, so that the remembered component has the last word on the focus.
    // The reference is weak and reads null once that component is deleted.
    if (record)
        if (juce::Component *c = record->lastFocus.get(); c && c->isShowing())
            c->grabKeyboardFocus();
}

void PatcherTabbedComponent::currentTabChanged(int, const juce::String &)
{
    activateCurrentTabPatcherview();
}

void PatcherTabbedComponent::globalFocusChanged(juce::Component *focused)
{
    // Losing the focus altogether keeps the remembered component, so it can be restored later.
    if (!focused)
        return;
    TabData *record = currentTabData();
    if (record && record->content->isParentOf(focused))
        record->lastFocus = focused;
}

juce::TabBarButton *PatcherTabbedComponent::createTabButton(const juce::String &name, int)
{
    return new PatcherTabBarButton(name, getTabbedButtonBar(), *this);
}

// The help patchers' see-also menu: the documentation's help tab menu,
// when the program has the documentation library.
void PatcherTabbedComponent::showSeeAlsoMenu(juce::Button &button, const juce::String &)
{
    if (!tabmenu_makehelpfilemenu || !tabmenu_result)
        return;
    t_jpopupmenu *menu = nullptr;
    linklist *related = nullptr;
    t_symbol *help = nullptr, *help2 = nullptr, *ref = nullptr;
    tabmenu_makehelpfilemenu(ownerView, &menu, &related, &help, &help2, &ref);
    if (!menu)
        return;
    const auto r = button.getScreenBounds();
    const t_rect below {static_cast<double>(r.getX()), static_cast<double>(r.getY()), static_cast<double>(r.getWidth()),
                        static_cast<double>(r.getHeight())};
    // 0 means nothing was chosen. The menu and the related list are released only afterwards,
    // since the result call still takes both.
    if (const int chosen = jpopupmenu_popup_belowrect(menu, below, 0))
        tabmenu_result(menu, help, help2, ref, chosen, related);
    if (related)
        object_free(related);
    jpopupmenu_destroy(menu);
}

void PatcherTabbedComponent::showTabBarMenu(juce::Point<int> screen)
{
    t_object *patcher = patcherview_get_patcher(ownerView);
    if (!patcher)
        return;
    const bool on = object_attr_getlong(patcher, S("showrootpatcherontab")) != 0;
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return;
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    jpopupmenu_additem(menu, 1, str_tr("Show Root Patcher on Tab"), nullptr, on ? 1 : 0, 0, nullptr);
    const int chosen =
        jpopupmenu_popup_centered(menu, t_pt{static_cast<double>(screen.x), static_cast<double>(screen.y)}, 0);
    // Destroyed before the choice is checked, so that a dismissed menu is released too.
    jpopupmenu_destroy(menu);
    if (chosen != 1)
        return;
    t_atom a;
    // The item is a toggle: it was shown checked when on, and choosing it writes the opposite
    // value.
    atom_setlong(&a, on ? 0 : 1);
    jpatchercontroller_setpatcherattr(jpatcher_get_controller(patcher), S("showrootpatcherontab"), 1, &a);
}

void PatcherTabbedComponent::paint(juce::Graphics &g)
{
    auto *laf = dynamic_cast<ZovLookAndFeel *>(&getLookAndFeel());
    if (!laf)
        return;
    const juce::TabbedButtonBar &bar = getTabbedButtonBar();
    juce::Graphics::ScopedSaveState saved(g);
    // Keeps the background within the tab bar's area, off the content below it; the saved state
    // lifts the clip again at the end.
    g.reduceClipRegion(bar.getLocalBounds());
    laf->paintBarBackground(g, bar.getWidth(), bar.getHeight(), false, false);
}
