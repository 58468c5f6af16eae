/*
 * Joins ZovCefClient to the engine library in both directions. The engine reports through plain
 * functions that get the client as a bare user pointer; they turn C values into CEF objects and
 * call the client's methods. Page messages travel as serialized GVariants: SendMessage packs atoms
 * and sends them through EngineFrame, while on_message unpacks incoming ones for the bindings.
 * Find results and audio streams go on to the client delegate, called by method name. Requests to
 * the engine carry the browser's number and are skipped while the library or the needed entry is
 * absent.
 */
#include "web/zov_cef_client_page.h"

#include "app/dialogs/alerts.h"
#include "web/cef_conversions.h"
#include "web/engine/cef_value_variant.h"
#include "web/zov_cef_bindings_browser.h"
#include "web/zov_cef_client.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/logging.h"
#include "zov/post.h"
#include "zov/symbol.h"

// The application's alerts, when the program has them.
#pragma weak ouchstring
#pragma weak advise_explain

namespace {

class EngineFrame : public CefFrame {
public:
    explicit EngineFrame(int browser) : m_browser(browser) {}
    CefString GetIdentifier() const override { return std::to_string(m_browser); }
    bool IsMain() const override { return true; }
    void SendProcessMessage(cef_process_id_t target, CefRefPtr<CefProcessMessage> message) override
    {
        const cef_library_calls *engine = cef_library_open();
        if (target != PID_RENDERER || !message || !engine || !engine->send_message)
            return;
        // ref_sink makes this function an owner of the variant. The data pointer passed below
        // belongs to it, so the unref has to come after send_message.
        GVariant *wire = g_variant_ref_sink(cef_message_to_variant(message->GetName(), message->GetArgumentList()));
        engine->send_message(m_browser, message->GetName().c_str(), g_variant_get_data(wire), g_variant_get_size(wire));
        g_variant_unref(wire);
    }

private:
    int m_browser;
};

// The cast checks nothing: the user pointer registered along with these events must be a
// ZovCefClient.
ZovCefClient *client_of(void *user)
{
    return static_cast<ZovCefClient *>(user);
}

// The name parameter serves the log alone; the message handed on carries the name decoded from the
// bytes. Null data counts as malformed.
void on_message(void *user, int browser, const char *name, const void *data, size_t size)
{
    CefString decoded;
    CefRefPtr<CefListValue> args;
    bool wellFormed = false;
    if (data) {
        GBytes *bytes = g_bytes_new(data, size);
        // FALSE marks the bytes as unchecked, so GLib validates them as it reads. The variant
        // holds its own reference to them, which is why bytes can be released at once.
        GVariant *wire = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE("(sav)"), bytes, FALSE));
        g_bytes_unref(bytes);
        // Bytes that only load as a message after GLib's repairs are not one.
        wellFormed = g_variant_is_normal_form(wire) && cef_message_from_variant(wire, decoded, args);
        g_variant_unref(wire);
    }
    if (!wellFormed) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::OnProcessMessageReceived: malformed message \"%s\" dropped",
                      name ? name : "");
        return;
    }
    ZovCefClient *client = client_of(user);
    CefRefPtr<CefBrowser> b = client->GetBrowser();
    // The client may have no browser yet or hold one with another number. The handler then gets a
    // browser built from the event's number, so that it sees the one the message came from.
    if (!b || b->GetIdentifier() != browser)
        b = new CefBrowser(browser, cef_engine_mainframe(browser));
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(decoded);
    for (size_t i = 0; i < args->GetSize(); ++i)
        message->GetArgumentList()->SetValue(i, args->GetValue(i));
    client->OnProcessMessageReceived(b, b->GetMainFrame(), PID_RENDERER, message);
}

void on_find_result(void *user, int, int identifier, int count, int active, int final_update)
{
    client_of(user)->OnFindResult(identifier, count, active, final_update != 0);
}

// What the dialog's answer was, for the engine that waits on it.
class DialogAnswer : public CefJSDialogCallback {
public:
    void Continue(bool success, const CefString &) override { m_success = success; }
    bool m_success = false;
};

// Returns -1 for a dialog the client did not handle, 1 for accepted and 0 for refused. The answer
// is read right after OnJSDialog, so that method has to call Continue before it returns. Cancel in
// a type 1 dialog gives a button other than 1, then Continue(false), and so 0; type 2 gives -1.
int on_dialog(void *user, int, int type, const char *text)
{
    CefRefPtr<DialogAnswer> answer = new DialogAnswer();
    if (!client_of(user)->OnJSDialog(type, text ? text : "", answer))
        return -1;
    return answer->m_success ? 1 : 0;
}

void on_popup(void *user, int, const char *url)
{
    client_of(user)->OnBeforePopup(url ? url : "");
}

void *as_arg(long v)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(v));
}

// Sends up to four arguments and fills the remaining places with null. Results come back through
// addresses among the arguments, as in GetAudioParameters.
void *delegate_method(t_object *delegate, const char *name, void *p1 = nullptr, void *p2 = nullptr,
                      void *p3 = nullptr, void *p4 = nullptr)
{
    return object_method_imp(delegate, gensym(name), p1, p2, p3, p4, nullptr, nullptr, nullptr, nullptr);
}

}

CefRefPtr<CefFrame> cef_engine_mainframe(int browser)
{
    return new EngineFrame(browser);
}

void zov_cef_client_pageevents(cef_browser_events &events)
{
    events.message = on_message;
    events.find_result = on_find_result;
    events.dialog = on_dialog;
    events.popup = on_popup;
}

void ZovCefClient::SendMessage(int32_t requestId, t_symbol *name, long argc, t_atom *argv)
{
    if (!m_browser) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "ZovCefClient::SendMessage: m_browser is nullptr, this=%p",
                      static_cast<void *>(this));
        return;
    }
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("zov_v8_message");
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    // Slot 0 holds the request number, slot 1 the name, and the atoms start at 2: three atoms make
    // five slots. A negative argc counts as none and leaves two.
    args->SetSize(static_cast<size_t>(argc > 0 ? argc : 0) + 2);
    args->SetInt(0, requestId);
    args->SetString(1, name && name->s_name ? name->s_name : "");
    if (argc > 0 && argv)
        SetListFromAtoms(argc, argv, args, 2);
    if (CefRefPtr<CefFrame> frame = m_browser->GetMainFrame())
        frame->SendProcessMessage(PID_RENDERER, message);
}

void ZovCefClient::Find(const char *searchText, bool forward, bool matchCase, bool findNext)
{
    const cef_library_calls *engine = cef_library_open();
    if (m_browser && engine && engine->find)
        engine->find(m_browser->GetIdentifier(), searchText ? searchText : "", forward ? 1 : 0, matchCase ? 1 : 0,
                     findNext ? 1 : 0);
}

void ZovCefClient::StopFinding(bool)
{
    // The engine's search ends with its highlight and selection either way.
    const cef_library_calls *engine = cef_library_open();
    if (m_browser && engine && engine->stop_finding)
        engine->stop_finding(m_browser->GetIdentifier());
}

// The command's name goes to the engine unchanged, so the strings below must be names the engine
// knows.
void ZovCefClient::editCommand(const char *command)
{
    const cef_library_calls *engine = cef_library_open();
    if (m_browser && engine && engine->execute_edit_command)
        engine->execute_edit_command(m_browser->GetIdentifier(), command);
}

void ZovCefClient::Cut() { editCommand("Cut"); }
void ZovCefClient::Copy() { editCommand("Copy"); }
void ZovCefClient::Paste() { editCommand("Paste"); }
void ZovCefClient::Delete() { editCommand("Delete"); }
void ZovCefClient::Undo() { editCommand("Undo"); }
void ZovCefClient::Redo() { editCommand("Redo"); }
void ZovCefClient::SelectAll() { editCommand("SelectAll"); }

bool ZovCefClient::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                            cef_process_id_t source, CefRefPtr<CefProcessMessage> message)
{
    // Held through the whole handling. std::mutex is not recursive, so nothing the bindings run
    // may come back into this method on the same thread.
    std::lock_guard<std::mutex> hold(m_lock);
    // The context is ended only when this call began one, which keeps begin and end paired.
    const bool began = eventcontext_begin(0, 0, 0, m_clientDelegate) != nullptr;
    const bool handled = m_bindings->OnProcessMessageReceived(browser, frame, source, message);
    if (began)
        eventcontext_end_checked();
    return handled;
}

void ZovCefClient::OnFindResult(int identifier, int count, int activeMatchOrdinal, bool finalUpdate)
{
    if (m_clientDelegate)
        delegate_method(m_clientDelegate, "onfindresult", as_arg(identifier), as_arg(count), as_arg(activeMatchOrdinal),
                        as_arg(finalUpdate));
}

bool ZovCefClient::OnJSDialog(int dialogType, const CefString &messageText, CefRefPtr<CefJSDialogCallback> callback)
{
    if (dialogType == 1) {
        // A weak symbol's address is null when the program doesn't define it. The question then
        // counts as refused, with button 0.
        const long button = advise_explain ? advise_explain(messageText.c_str(), "", "OK", "Cancel", nullptr) : 0;
        if (callback)
            callback->Continue(button == 1, "");
        return true;
    }
    if (dialogType == 0) {
        // The page's text is shown as it stands, never read as a format.
        if (ouchstring)
            ouchstring("%s", messageText.c_str());
        if (callback)
            callback->Continue(true, "");
        return true;
    }
    return false;
}

bool ZovCefClient::OnBeforePopup(const CefString &targetUrl)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_WARN,
                  "ZovCefClient::OnBeforePopup: Navigation to popups disabled for now. URL attempted was %s\n",
                  targetUrl.c_str());
    LoadUrl(targetUrl.c_str());
    return true;
}

bool ZovCefClient::GetAudioParameters(CefAudioParameters &params)
{
    const cef_library_calls *engine = cef_library_open();
    // Sound is turned on before the delegate is asked, so this happens even when the stream is not
    // captured. OnAudioStreamStopped mutes it again.
    if (m_browser && engine && engine->set_audio_muted)
        engine->set_audio_muted(m_browser->GetIdentifier(), 0);
    if (!m_clientDelegate)
        return false;
    t_atom_long channels = params.channel_layout == CEF_CHANNEL_LAYOUT_STEREO ? 2
                           : params.channel_layout == CEF_CHANNEL_LAYOUT_MONO ? 1
                                                                              : 0;
    // The delegate writes through the addresses of these variables, so their types are part of the
    // agreement: char, t_atom_long, int and int. Working on copies leaves params untouched when
    // capture stays 0.
    char capture = 0;
    int sampleRate = params.sample_rate;
    int frames = params.frames_per_buffer;
    delegate_method(m_clientDelegate, "getaudioparameters", &capture, &channels, &sampleRate, &frames);
    if (!capture)
        return false;
    // The layout stays as proposed, whatever the delegate did with the count.
    params.sample_rate = sampleRate;
    params.frames_per_buffer = frames;
    return true;
}

void ZovCefClient::OnAudioStreamStarted(const CefAudioParameters &params, int channels)
{
    // Cleared first: without a delegate, or with one that sets no target, the packets that follow
    // are dropped.
    m_audioTarget = nullptr;
    if (m_clientDelegate)
        delegate_method(m_clientDelegate, "onaudiostreamstarted", as_arg(channels), as_arg(params.frames_per_buffer),
                        as_arg(params.sample_rate), &m_audioTarget);
}

void ZovCefClient::OnAudioStreamPacket(const float **data, int frames, int64_t)
{
    static t_symbol *const writepacket = gensym("writepacket");
    if (m_audioTarget)
        object_method_imp(m_audioTarget, writepacket, const_cast<float **>(data), as_arg(frames), nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr);
}

void ZovCefClient::OnAudioStreamStopped()
{
    // The delegate gets back the target it gave at the start, so the field is cleared only after
    // this call.
    if (m_clientDelegate)
        delegate_method(m_clientDelegate, "onaudiostreamstopped", m_audioTarget);
    const cef_library_calls *engine = cef_library_open();
    if (m_browser && engine && engine->set_audio_muted)
        engine->set_audio_muted(m_browser->GetIdentifier(), 1);
    m_audioTarget = nullptr;
}

void ZovCefClient::OnAudioStreamError(const CefString &message)
{
    cpost("OnAudioStreamError: %s\n", message.c_str());
}
