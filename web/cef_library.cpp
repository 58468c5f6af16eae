#include "web/cef_library.h"

#include "web/cef_pump_watch.h"
#include "web/engine/engine_files.h"

#include <dlfcn.h>

#include <string>

namespace {

const cef_library_calls *s_host = nullptr;

template <typename F>
void bind(void *library, F &call, const char *name)
{
    call = reinterpret_cast<F>(dlsym(library, name));
}

const cef_library_calls *opened()
{
    static const cef_library_calls *found = [] () -> const cef_library_calls * {
        const std::string file = web_engine_library(web_file_holding(reinterpret_cast<const void *>(&opened)));
        if (file.empty())
            return nullptr;
        // RTLD_LOCAL: the engine's toolkit symbols stay out of the program's.
        void *library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static cef_library_calls c;
        bind(library, c.execute_process, "zovwebkit_execute_process");
        bind(library, c.initialize, "zovwebkit_initialize");
        bind(library, c.do_message_loop_work, "zovwebkit_do_message_loop_work");
        bind(library, c.run_message_loop, "zovwebkit_run_message_loop");
        bind(library, c.quit_message_loop, "zovwebkit_quit_message_loop");
        bind(library, c.shutdown, "zovwebkit_shutdown");
        bind(library, c.pump_query, "zovwebkit_pump_query");
        bind(library, c.post_task, "zovwebkit_post_task");
        bind(library, c.create_browser, "zovwebkit_create_browser");
        bind(library, c.load_url, "zovwebkit_load_url");
        bind(library, c.close_browser, "zovwebkit_close_browser");
        // painting and input
        bind(library, c.set_paint_handler, "zovwebkit_set_paint_handler");
        bind(library, c.send_mouse_move, "zovwebkit_send_mouse_move");
        bind(library, c.send_mouse_click, "zovwebkit_send_mouse_click");
        bind(library, c.send_mouse_wheel, "zovwebkit_send_mouse_wheel");
        bind(library, c.send_key, "zovwebkit_send_key");
        bind(library, c.set_focus, "zovwebkit_set_focus");
        bind(library, c.was_resized, "zovwebkit_was_resized");
        bind(library, c.invalidate, "zovwebkit_invalidate");
        bind(library, c.option_menu_select, "zovwebkit_option_menu_select");
        // messages, find and editing
        bind(library, c.set_extensions_folder, "zovwebkit_set_extensions_folder");
        bind(library, c.send_message, "zovwebkit_send_message");
        bind(library, c.find, "zovwebkit_find");
        bind(library, c.stop_finding, "zovwebkit_stop_finding");
        bind(library, c.execute_edit_command, "zovwebkit_execute_edit_command");
        bind(library, c.set_audio_muted, "zovwebkit_set_audio_muted");
        // tooltips, console, context menu, keys and drags
        bind(library, c.drag_enter, "zovwebkit_drag_enter");
        // navigation and scripts
        bind(library, c.go_back, "zovwebkit_go_back");
        bind(library, c.go_forward, "zovwebkit_go_forward");
        bind(library, c.can_go_back, "zovwebkit_can_go_back");
        bind(library, c.can_go_forward, "zovwebkit_can_go_forward");
        bind(library, c.reload, "zovwebkit_reload");
        bind(library, c.get_url, "zovwebkit_get_url");
        bind(library, c.execute_javascript, "zovwebkit_execute_javascript");
        if (!c.execute_process || !c.initialize || !c.do_message_loop_work || !c.run_message_loop
            || !c.quit_message_loop || !c.shutdown || !c.pump_query || !c.post_task || !c.create_browser
            || !c.load_url || !c.close_browser)
            return nullptr;
        return &c;
    }();
    return found;
}

const cef_library_calls *current()
{
    return s_host ? s_host : opened();
}

}

extern "C" {

const cef_library_calls *cef_library_open(void)
{
    return current();
}

void cef_library_sethost(const cef_library_calls *host)
{
    s_host = host;
}
}

void CefDoMessageLoopWork()
{
    if (const cef_library_calls *c = current(); c && c->do_message_loop_work) {
        c->do_message_loop_work();
        cef_pump_watch_rearm();
    }
}

void CefRunMessageLoop()
{
    if (const cef_library_calls *c = current(); c && c->run_message_loop)
        c->run_message_loop();
}

void CefQuitMessageLoop()
{
    if (const cef_library_calls *c = current(); c && c->quit_message_loop)
        c->quit_message_loop();
}
