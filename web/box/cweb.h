// The web-view box ("veza", "veza~"): its record and the functions its
// files share. One record and one method table serve both classes; the
// audio one adds two signal outlets fed from the page's audio.
#pragma once

#include "web/audio/cweb_pageaudio.h"
#include "web/box/veza_history.h"
#include "web/view/cef_juce_image_renderer.h"
#include "web/zov_cef_client.h"
#include "zov/audio.h"
#include "zov/jbox.h"
#include "zov/object.h"

#include <string>
#include <vector>

class CefComponent;

// What the record holds that needs constructing: made in cweb_new, gone in
// cweb_free.
struct cweb_parts {
    CefRefPtr<ZovCefClient> client;
    CefRefPtr<CefJuceImageRenderer> renderer;
    // One component per view showing the box; the views own them.
    std::vector<std::pair<t_object *, CefComponent *>> components;
    std::string findtext;
    cweb_history history;
    cweb_pageaudio audio;
};

struct t_cweb {
    // A "veza~" is a signal box: the engine keeps its fields right after the
    // box header, so the record leaves them room ahead of its own.
    union {
        t_jbox s_box;
        t_zaudio_box s_audiobox;
    };
    void *s_outlet;
    t_symbol *s_url;
    t_symbol *s_title;
    t_atom_long s_rendermode;
    t_object *s_owner;
    t_object *s_findview;
    char s_disablefind;
    t_symbol *s_patcher_title_prefix;
    char s_patcher_title;
    char s_newsearch;
    char s_internalcontext;
    char s_isaudio;
    double s_latency;
    t_symbol *s_historyname;
    t_atom_long s_historysize;
    t_symbol *s_address;
    cweb_parts *s_parts;
};

// The class of either name (null before cweb_initclass).
t_class *cweb_class(bool audio);

// Views (cweb_view.cpp).
void cweb_addviewmethods(t_class *c);
void cweb_rendermode_set(t_cweb *x, void *attr, long ac, t_atom *av);
// The visibility rule: shown when the view's top view is locked or the box
// is not in native mode.
void cweb_applyvisibility(t_cweb *x, t_object *view);
void cweb_loadurl(t_cweb *x, CefComponent *c, t_symbol *url);

// Navigation, page events and page values (cweb_page.cpp).
void cweb_addpagemethods(t_class *c);
void cweb_url_set(t_cweb *x, void *attr, long ac, t_atom *av);
void cweb_history_set(t_cweb *x, void *attr, long ac, t_atom *av);
void cweb_historysize_set(t_cweb *x, void *attr, long ac, t_atom *av);

// The find bar and edit commands (cweb_find.cpp).
void cweb_addfindmethods(t_class *c);
void cweb_disablefind_set(t_cweb *x, void *attr, long ac, t_atom *av);
void cweb_stopfinding(t_cweb *x);
bool cweb_findmaster(t_cweb *x);

// Page audio (cweb_audio.cpp).
void cweb_addaudiomethods(t_class *c, bool audio);
