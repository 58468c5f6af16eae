// Off-screen frames: the view's window reports what it drew (its damage
// rectangles); at most once a frame period the drawn area is read from the
// window's surface into an ARGB image and handed to the application.
#include "web/engine/zovwebkit_paint.h"

#include <gtk/gtkx.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// C names and default visibility, so that the application can find these functions by name.
#define ZOVWEBKIT_API extern "C" __attribute__((visibility("default")))

namespace {

// The painting state of one browser. It owns the damage region, the frame and a reference to the
// open menu; the window and view are borrowed and must outlive it. It is also the user data of the
// signal handlers and the flush timer, so both must be gone before it is deleted.
struct paint_record {
    int id = 0;
    GtkWidget *window = nullptr;
    WebKitWebView *view = nullptr;
    bool offscreen = true;
    cef_paint_events events{};
    bool has_events = false;
    cairo_region_t *damage = nullptr;
    cairo_surface_t *frame = nullptr; // ARGB32, the window's size
    // The pending flush timer, or 0 when none is pending; there is never more than one.
    guint flush_source = 0;
    gint64 last_flush_us = 0;
    // The shortest time between frames, about 30 a second unless the browser asks for another
    // rate.
    gint64 period_us = 33000;
    WebKitOptionMenu *menu = nullptr;
    // Kept between frames to reuse its memory; four numbers for each rectangle.
    std::vector<int> rects;
};

std::map<int, paint_record *> &records()
{
    static std::map<int, paint_record *> all;
    return all;
}

paint_record *record_of(int id)
{
    auto it = records().find(id);
    return it == records().end() ? nullptr : it->second;
}

gboolean flush(gpointer p);

// Sets a timer for the rest of the frame period, unless one is already pending: damage that comes
// meanwhile just joins the next frame.
void schedule_flush(paint_record *r)
{
    if (r->flush_source)
        return;
    const gint64 since = g_get_monotonic_time() - r->last_flush_us;
    // Rounded up to whole milliseconds so that a frame never comes early: with a period of 33000
    // and 10500 elapsed, 22500 remain and the wait is 23 ms. Once the period has passed the wait
    // is 0, as for the first frame.
    const gint64 wait_ms = std::max<gint64>(0, (r->period_us - since + 999) / 1000);
    r->flush_source = g_timeout_add(static_cast<guint>(wait_ms), flush, r);
}

// Copies the damaged area of the window into the frame and reports it.
gboolean flush(gpointer p)
{
    auto *r = static_cast<paint_record *>(p);
    // Returning G_SOURCE_REMOVE ends this timer. The identifier is cleared first, so that damage
    // arriving during the paint call can schedule the next one.
    r->flush_source = 0;
    r->last_flush_us = g_get_monotonic_time();
    // Without a paint handler the damage is kept, so it is still there to be sent once a handler
    // is set.
    if (!r->damage || cairo_region_is_empty(r->damage) || !r->has_events || !r->events.paint)
        return G_SOURCE_REMOVE;
    cairo_surface_t *source = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(r->window));
    if (!source)
        return G_SOURCE_REMOVE;
    const int width = std::max(1, gtk_widget_get_allocated_width(r->window));
    const int height = std::max(1, gtk_widget_get_allocated_height(r->window));
    const cairo_rectangle_int_t whole = {0, 0, width, height};
    if (!r->frame || cairo_image_surface_get_width(r->frame) != width
        || cairo_image_surface_get_height(r->frame) != height) {
        if (r->frame)
            cairo_surface_destroy(r->frame);
        r->frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        // A new image starts out transparent, so the whole window has to be copied and not just
        // what changed.
        cairo_region_union_rectangle(r->damage, &whole);
    }
    // Damage recorded before the window shrank may lie outside it; the application must not get
    // rectangles beyond the image.
    cairo_region_intersect_rectangle(r->damage, &whole);
    cairo_t *cr = cairo_create(r->frame);
    gdk_cairo_region(cr, r->damage);
    cairo_clip(cr);
    // SOURCE replaces the pixels, alpha included. The default operator would blend transparent
    // areas over the previous frame and leave its traces behind.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo requires this before the pixels are read directly.
    cairo_surface_flush(r->frame);
    r->rects.clear();
    for (int i = 0, n = cairo_region_num_rectangles(r->damage); i < n; ++i) {
        cairo_rectangle_int_t rect;
        cairo_region_get_rectangle(r->damage, i, &rect);
        r->rects.insert(r->rects.end(), {rect.x, rect.y, rect.width, rect.height});
    }
    // Emptied before the application is called: damage that arises during the call belongs to the
    // next frame.
    cairo_region_destroy(r->damage);
    r->damage = cairo_region_create();
    // ARGB32 rows are width x 4 bytes: cairo aligns its strides to 4.
    if (r->rects.empty() || cairo_image_surface_get_stride(r->frame) != width * 4)
        return G_SOURCE_REMOVE;
    // The rectangles and pixels stay the record's property. A later flush overwrites them, or
    // frees the image on a size change, so they hold only for the duration of the call.
    r->events.paint(r->events.user, r->id, 0, r->rects.data(), static_cast<int>(r->rects.size() / 4),
                    cairo_image_surface_get_data(r->frame), width, height);
    // The period counts from when the views had the frame: counted from the
    // copy's start, a copy or a view slowed by a busy machine brought the
    // next frame to them sooner.
    r->last_flush_us = g_get_monotonic_time();
    return G_SOURCE_REMOVE;
}

gboolean on_damage(GtkWidget *, GdkEventExpose *event, gpointer p)
{
    auto *r = static_cast<paint_record *>(p);
    // Areas add up in the region until a flush takes them, and overlapping ones are not reported
    // twice.
    cairo_region_union_rectangle(r->damage, &event->area);
    schedule_flush(r);
    return TRUE;
}

// Asks the application for the view's size and applies it to the window and the view. Without a
// view_rect callback the size stays as it is.
void resize_to_view(paint_record *r)
{
    if (!r->has_events || !r->events.view_rect)
        return;
    int width = 1;
    int height = 1;
    r->events.view_rect(r->events.user, r->id, &width, &height);
    // GTK needs a size of at least 1 x 1, so a zero or negative answer is raised to that.
    width = std::max(1, width);
    height = std::max(1, height);
    // An off-screen window is never smaller than its default size.
    gtk_window_set_default_size(GTK_WINDOW(r->window), width, height);
    gtk_widget_set_size_request(GTK_WIDGET(r->view), width, height);
    gtk_window_resize(GTK_WINDOW(r->window), width, height);
    gtk_widget_queue_resize(r->window);
}

void on_mouse_target(WebKitWebView *, WebKitHitTestResult *hit, guint, gpointer p)
{
    auto *r = static_cast<paint_record *>(p);
    if (!r->has_events || !r->events.cursor)
        return;
    int cursor = CEF_CURSOR_POINTER;
    // A link wins over an editable area, so a link inside editable text shows the hand.
    if (webkit_hit_test_result_context_is_link(hit))
        cursor = CEF_CURSOR_HAND;
    else if (webkit_hit_test_result_context_is_editable(hit))
        cursor = CEF_CURSOR_IBEAM;
    r->events.cursor(r->events.user, r->id, cursor);
}

// Closes the open menu and gives up its reference. The field is cleared and the handler
// disconnected before the close, because closing emits "close", and on_menu_closed would otherwise
// release the same reference again.
void drop_menu(paint_record *r)
{
    if (!r->menu)
        return;
    WebKitOptionMenu *menu = r->menu;
    r->menu = nullptr;
    g_signal_handlers_disconnect_by_data(menu, r);
    webkit_option_menu_close(menu);
    g_object_unref(menu);
}

// The page closed the list itself: a later answer has nothing to choose from.
void on_menu_closed(WebKitOptionMenu *menu, gpointer p)
{
    auto *r = static_cast<paint_record *>(p);
    if (r->menu != menu)
        return;
    g_signal_handlers_disconnect_by_data(menu, r);
    g_object_unref(menu);
    r->menu = nullptr;
}

// Passes a page's drop-down list to the application to show. The answer comes back through
// zovwebkit_option_menu_select, perhaps much later, so a reference to the menu is kept until then.
// Without a handler, FALSE leaves the list to WebKit.
gboolean on_option_menu(WebKitWebView *, WebKitOptionMenu *menu, GdkEvent *, GdkRectangle *rect, gpointer p)
{
    auto *r = static_cast<paint_record *>(p);
    if (!r->has_events || !r->events.option_menu)
        return FALSE;
    drop_menu(r);
    r->menu = WEBKIT_OPTION_MENU(g_object_ref(menu));
    g_signal_connect(menu, "close", G_CALLBACK(on_menu_closed), r);
    const guint n = webkit_option_menu_get_n_items(menu);
    std::vector<std::string> labels;
    std::vector<const char *> texts;
    std::vector<int> enabled;
    int selected = -1;
    for (guint i = 0; i < n; ++i) {
        WebKitOptionMenuItem *item = webkit_option_menu_get_item(menu, i);
        const char *label = webkit_option_menu_item_get_label(item);
        labels.emplace_back(label ? label : "");
        // Group labels are headings and cannot be chosen, but they keep their place so that
        // indices match WebKit's: a heading followed by two choices, the first of them selected,
        // gives enabled 0, 1, 1 and selected 1.
        enabled.push_back(webkit_option_menu_item_is_enabled(item) && !webkit_option_menu_item_is_group_label(item));
        if (webkit_option_menu_item_is_selected(item))
            selected = static_cast<int>(i);
    }
    // The pointers are taken in a second pass: while labels is still growing its strings may move,
    // and earlier pointers would be left dangling.
    for (const std::string &l : labels)
        texts.push_back(l.c_str());
    const int area[4] = {rect->x, rect->y, rect->width, rect->height};
    r->events.option_menu(r->events.user, r->id, texts.data(), enabled.data(), static_cast<int>(n), selected, area);
    return TRUE;
}

}

// The plug's host went: GTK would destroy the plug, and the view with it,
// under the browser. It is hidden instead and goes when the browser closes.
gboolean on_plug_unembedded(GtkWidget *plug, GdkEvent *, gpointer)
{
    gtk_widget_hide(plug);
    return TRUE;
}

// Makes the top-level window for a browser: mode 1 gives a plug inside the application's X window,
// mode 2 an off-screen window with transparency, and other modes an opaque off-screen one. Missing
// sizes become 1.
GtkWidget *zovwebkit_paint_window(const cef_browser_create &info)
{
    const int width = info.width > 0 ? info.width : 1;
    const int height = info.height > 0 ? info.height : 1;
    if (info.render_mode == 1) {
        GtkWidget *plug = gtk_plug_new(static_cast<Window>(info.parent_window));
        g_signal_connect(plug, "delete-event", G_CALLBACK(on_plug_unembedded), nullptr);
        gtk_window_set_default_size(GTK_WINDOW(plug), width, height);
        return plug;
    }
    GtkWidget *window = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    if (info.render_mode == 2) {
        // Without an alpha channel and the window's own painting GTK fills
        // the page's transparent areas with its background.
        if (GdkVisual *rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
            gtk_widget_set_visual(window, rgba);
        gtk_widget_set_app_paintable(window, TRUE);
    }
    return window;
}

// Creates the browser's record and, for off-screen ones, connects the drawing, menu and cursor
// signals. A plug draws itself on the screen and needs none of them; its record only marks it as
// not off-screen.
void zovwebkit_paint_attach(int browser, GtkWidget *window, WebKitWebView *view, const cef_browser_create &info)
{
    auto *r = new paint_record();
    r->id = browser;
    r->window = window;
    r->view = view;
    r->offscreen = info.render_mode != 1;
    // A rate of 60 gives 16666 microseconds; zero or less keeps the default and avoids a division
    // by zero.
    if (info.frame_rate > 0)
        r->period_us = 1000000 / info.frame_rate;
    r->damage = cairo_region_create();
    records()[browser] = r;
    if (r->offscreen) {
        g_signal_connect(window, "damage-event", G_CALLBACK(on_damage), r);
        g_signal_connect(view, "show-option-menu", G_CALLBACK(on_option_menu), r);
        g_signal_connect(view, "mouse-target-changed", G_CALLBACK(on_mouse_target), r);
    }
}

// Must run while the window and view still exist, since the handlers are disconnected from them.
// An unknown browser is ignored.
void zovwebkit_paint_detach(int browser)
{
    paint_record *r = record_of(browser);
    if (!r)
        return;
    records().erase(browser);
    g_signal_handlers_disconnect_by_data(r->window, r);
    g_signal_handlers_disconnect_by_data(r->view, r);
    // The timer holds the bare record pointer and would otherwise run flush on freed memory.
    if (r->flush_source)
        g_source_remove(r->flush_source);
    drop_menu(r);
    cairo_region_destroy(r->damage);
    if (r->frame)
        cairo_surface_destroy(r->frame);
    delete r;
}

ZOVWEBKIT_API void zovwebkit_set_paint_handler(int browser, const cef_paint_events *events)
{
    paint_record *r = record_of(browser);
    if (!r || !r->offscreen)
        return;
    r->has_events = events != nullptr;
    // The callbacks are copied, so the caller's structure need not stay alive. Null removes the
    // handler, and later damage simply collects.
    r->events = events ? *events : cef_paint_events{};
    // The size is settled with the application first. If the new layout is not in place yet, flush
    // still compares the sizes itself and copies everything when they differ.
    resize_to_view(r);
    // What was drawn before there was a handler is handed over whole.
    const cairo_rectangle_int_t whole = {0, 0, gtk_widget_get_allocated_width(r->window),
                                         gtk_widget_get_allocated_height(r->window)};
    cairo_region_union_rectangle(r->damage, &whole);
    schedule_flush(r);
}

ZOVWEBKIT_API void zovwebkit_was_resized(int browser)
{
    // The new size is not passed in: the application is asked for it through view_rect.
    if (paint_record *r = record_of(browser); r && r->offscreen)
        resize_to_view(r);
}

ZOVWEBKIT_API void zovwebkit_invalidate(int browser, int element)
{
    paint_record *r = record_of(browser);
    // Only element 0 is painted here; requests for others are ignored.
    if (!r || !r->offscreen || element != 0)
        return;
    const cairo_rectangle_int_t whole = {0, 0, gtk_widget_get_allocated_width(r->window),
                                         gtk_widget_get_allocated_height(r->window)};
    // This goes through the same timer as ordinary damage, so many calls in a row give one full
    // frame. It sends the window's present surface again and does not make the page draw.
    cairo_region_union_rectangle(r->damage, &whole);
    schedule_flush(r);
}

ZOVWEBKIT_API void zovwebkit_option_menu_select(int browser, int index)
{
    paint_record *r = record_of(browser);
    if (!r || !r->menu)
        return;
    // An index outside the list, such as -1, chooses nothing and just closes the menu. Should the
    // activation itself close it, on_menu_closed has already cleared the field and drop_menu does
    // nothing.
    if (index >= 0 && static_cast<guint>(index) < webkit_option_menu_get_n_items(r->menu))
        webkit_option_menu_activate_item(r->menu, static_cast<guint>(index));
    drop_menu(r);
}

// For the input side, which sends events to the view and its window.
bool zovwebkit_paint_target(int browser, GtkWidget **window, WebKitWebView **view)
{
    // The outputs are written only on success, so a caller's null pointers stay null for an
    // unknown browser or a plug.
    paint_record *r = record_of(browser);
    if (!r || !r->offscreen)
        return false;
    *window = r->window;
    *view = r->view;
    return true;
}
