// The browser client of one web view: owns its engine browser, makes it on
// the first load, orders later loads against the engine's asynchronous
// creation and closing, and reports page events to the object that owns the
// view (the client delegate) through its code-only methods. Main thread.
#pragma once

#include "web/engine/cef_process_message.h"
#include "zov/types.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ZovCefJSBindingsBrowserProcess;
struct CefKeyEvent;

// The answer a script dialog waits for.
class CefJSDialogCallback : public CefBaseRefCounted {
public:
    virtual void Continue(bool success, const CefString &userInput) = 0;
};

// What a drag over the page carries: files by their full names.
class CefDragData : public CefBaseRefCounted {
public:
    static CefRefPtr<CefDragData> Create() { return new CefDragData(); }
    void AddFile(const CefString &path) { m_files.push_back(path); }
    bool IsFile() const noexcept { return !m_files.empty(); }
    bool GetFileNames(std::vector<CefString> &names) const
    {
        names = m_files;
        return !names.empty();
    }

private:
    std::vector<CefString> m_files;
};

// The stream layout the engine proposes for captured page audio.
enum cef_channel_layout_t {
    CEF_CHANNEL_LAYOUT_NONE = 0,
    CEF_CHANNEL_LAYOUT_UNSUPPORTED = 1,
    CEF_CHANNEL_LAYOUT_MONO = 2,
    CEF_CHANNEL_LAYOUT_STEREO = 3,
};
struct CefAudioParameters {
    cef_channel_layout_t channel_layout = CEF_CHANNEL_LAYOUT_NONE;
    int sample_rate = 0;
    int frames_per_buffer = 0;
};

class ZovCefClient : public CefBaseRefCounted {
public:
    /** renderHandler may be null; the delegate is not owned. */
    ZovCefClient(CefRefPtr<CefBaseRefCounted> renderHandler, t_object *clientDelegate, bool internalContext);
    ~ZovCefClient() override;

    /** Loads url (null or empty: nothing) in a later turn, never inside the call. */
    void LoadUrl(const char *url);
    /** The load itself, on the engine's thread (the main thread). */
    void DoLoadUrl(const CefString &url);
    void CloseBrowser();

    // The engine's reports.
    void OnAfterCreated(CefRefPtr<CefBrowser> browser);
    bool DoClose(CefRefPtr<CefBrowser> browser);
    void OnBeforeClose(CefRefPtr<CefBrowser> browser);
    void OnLoadingStateChange(bool isLoading, bool canGoBack, bool canGoForward);
    void OnAddressChange(const CefString &url);
    void OnTitleChange(const CefString &title);
    void OnLoadStart();
    void OnLoadEnd(int httpStatusCode);
    void OnRenderProcessTerminated(int status);
    /** True grants the permissions; false leaves them to the engine (denied). */
    bool OnShowPermissionPrompt(uint32_t requestedPermissions, const CefString &origin);

    // The page's messages, searches, edit commands and dialogs.
    /** Calls the page's global function name with the atoms; answered later. */
    void SendMessage(int32_t requestId, t_symbol *name, long argc, t_atom *argv);
    void Find(const char *searchText, bool forward, bool matchCase, bool findNext);
    void StopFinding(bool clearSelection);
    void Cut();
    void Copy();
    void Paste();
    void Delete();
    void Undo();
    void Redo();
    void SelectAll();
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_process_id_t source,
                                  CefRefPtr<CefProcessMessage> message);
    void OnFindResult(int identifier, int count, int activeMatchOrdinal, bool finalUpdate);
    /** Type 0 alert, 1 confirm; false leaves the dialog to the engine. */
    bool OnJSDialog(int dialogType, const CefString &messageText, CefRefPtr<CefJSDialogCallback> callback);
    /** Always true: the target replaces the page in this view. */
    bool OnBeforePopup(const CefString &targetUrl);

    // Display, the page's menu and keys: the engine's defaults stand, but
    // for the tooltip, which the engine never shows.
    /** Always true: the engine shows no tooltip. */
    bool OnTooltip(CefString &text);
    /** The page's view took the keyboard focus: the delegate's "ongotfocus". */
    void OnGotFocus();
    /** The delegate's "oncursorchange" sets the page's cursor; false when it
        did not, and the render handler sets it. */
    bool OnCursorChange(int cursor);
    void OnStatusMessage(const CefString &value);
    /** Always false: the line goes to the engine's own console output. */
    bool OnConsoleMessage(int level, const CefString &message, const CefString &source, int line);
    void OnBeforeContextMenu();
    bool OnContextMenuCommand(int commandId);
    void OnContextMenuDismissed();
    /** Always false: the page gets the key; it is never a shortcut. */
    bool OnPreKeyEvent(const CefKeyEvent &event, bool *isKeyboardShortcut);
    /** Always false: a key the page left is not handled here. */
    bool OnKeyEvent(const CefKeyEvent &event);

    /** Always false: the drag proceeds. Files become the dragged-files text. */
    bool OnDragEnter(CefRefPtr<CefDragData> dragData, uint32_t allowedOps);
    /** "[ {...}, ... ]": the files of the last drag that held any. */
    const CefString &GetDraggedFiles() const noexcept { return m_draggedFiles; }
    /** After a drop has been read: the next request gets an empty text. */
    void ClearDraggedFiles() noexcept { m_draggedFiles.clear(); }

    // Captured page audio (the engine offers none; tests drive it).
    bool GetAudioParameters(CefAudioParameters &params);
    void OnAudioStreamStarted(const CefAudioParameters &params, int channels);
    void OnAudioStreamPacket(const float **data, int frames, int64_t pts);
    void OnAudioStreamStopped();
    void OnAudioStreamError(const CefString &message);

    /** The owner lets go: it clears the delegate (and the audio target) under the lock first. */
    void ClearClientDelegate();
    t_object *GetClientDelegate() const noexcept { return m_clientDelegate; }

    CefRefPtr<CefBrowser> GetBrowser() const { return m_browser; }
    /** The page bindings: the box hands them its messages and theme changes. */
    ZovCefJSBindingsBrowserProcess &GetBindings() const noexcept { return *m_bindings; }
    CefRefPtr<CefBaseRefCounted> GetRenderHandler() const { return m_renderHandler; }

    /** Browsers reported created and not yet closed, over all clients. */
    static int BrowserInstanceCount();

private:
    int browserId() const noexcept { return m_browser ? m_browser->GetIdentifier() : 0; }
    void postLoad(const CefString &url);
    void editCommand(const char *command);

    std::mutex m_lock;
    CefRefPtr<CefBrowser> m_browser;
    CefRefPtr<CefBaseRefCounted> m_renderHandler;
    bool m_browserCreatePending = false;
    bool m_browserClosePending = false;
    std::optional<CefString> m_pendingUrl;
    t_object *m_clientDelegate = nullptr;
    std::unique_ptr<ZovCefJSBindingsBrowserProcess> m_bindings;
    t_object *m_audioTarget = nullptr;
    CefString m_draggedFiles;
    bool m_internalContext = false;
};
