/*
 * Brings the engine up once per process and takes it down again, with what it needs in between
 * kept in one static startup_state. zov_cef_startup checks that the engine may run, fills the
 * settings, cache folders and switches, initializes it and starts the pump. On quitting,
 * zov_cef_preparetoquit waits for the browsers, and zov_cef_shutdown stops the engine, releases
 * the cache lock and deletes the temporary folder if one was made. The debugging port and the
 * proxy preference are read during start-up, so they must be set before it.
 */
#include "web/zov_cef_startup.h"

#include "web/cef_library.h"
#include "web/cef_pump_watch.h"
#include "web/zov_cef_app.h"
#include "web/zov_cef_event_loop.h"
#include "web/zov_cef_quit.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/font_resolve.h"
#include "zov/kernel.h"
#include "zov/logging.h"
#include "zov/path.h"
#include "zov/sched.h"
#include "zov/sysprocess.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char *kEngineVersion = "122";

struct startup_state {
    // Set before the engine is initialized and kept after a failure, so a failed start is not
    // tried again.
    bool didstart = false;
    bool didshutdown = false;
    // Initialisation failed: later start-ups answer -1, shut-down skips the engine.
    bool failed = false;
    bool tried = false;
    bool available = false;
    // Set when this process owns the persistent cache folder, reset to null in a second instance.
    std::unique_ptr<juce::InterProcessLock> processLock;
    std::optional<std::pair<short, std::string>> folderToDelete;
    CefRefPtr<ZovCefApp> app;
    cef_settings settings{};
    // The words the engine reads its switches from, kept while it runs.
    std::vector<std::string> switches;
    // Pointers into the strings of switches: that vector must not change while these are in use.
    std::vector<const char *> switchWords;
};

startup_state &state()
{
    static startup_state s;
    return s;
}

long s_remotedebuggingport = 0;
void (*s_quitfallback)(long) = nullptr;

void quit_after_wait(void *, t_symbol *, short, t_atom *)
{
    if (s_quitfallback)
        s_quitfallback(0);
}

// The target must have room for CEF_SETTINGS_PATH_MAX bytes. strncpy writes no end mark when the
// text fills the space, so the last byte is set by hand; longer text is cut.
void copy_text(char *to, const std::string &text)
{
    std::strncpy(to, text.c_str(), CEF_SETTINGS_PATH_MAX - 1);
    to[CEF_SETTINGS_PATH_MAX - 1] = 0;
}

bool command_line_has_nocef()
{
    for (const juce::String &word : juce::JUCEApplicationBase::getCommandLineParameterArray())
        if (word == "--nocef")
            return true;
    return false;
}

// With preferences in /p this gives "/p/CEF 122", or "/p/CEF ZFD 122" with the ZFD flag.
std::string cache_path_text()
{
    std::string path = zov_cef_getprefspath();
    if (!path.empty())
        path += "/CEF";
    if (zov_target_flags_get() & ZOV_TARGET_ZFD)
        path += " ZFD";
    return path + " " + kEngineVersion;
}

// Two instances meet on the same lock because the same cache path gives the same name: "/p/CEF
// 122" becomes "pCEF 122".
std::string lock_name(const std::string &cache)
{
    std::string name;
    for (char c : cache)
        if (c != '/' && c != '\\')
            name += c;
    return name;
}

// Drops trailing slashes but keeps a lone "/". An empty result means a failed step, which the
// caller tests for.
std::string temp_folder_text()
{
    char name[MAX_PATH_CHARS] = {0};
    char conformed[MAX_PATH_CHARS] = {0};
    const short folder = path_tempfolder();
    if (!folder || path_topathname(folder, "", name) != 0 || path_nameconform(name, conformed, 1, 3) != 0)
        return {};
    std::string text = conformed;
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

void schedule_from_engine(int64_t delayMs)
{
    if (state().app)
        state().app->OnScheduleMessagePumpWork(delayMs);
}

// The cache folders: the first instance owns the persistent one; a second
// keeps nothing and works in a folder of its own in the temporary folder.
void fill_cache_paths(cef_settings &settings)
{
    startup_state &s = state();
    std::string cache = cache_path_text();
    std::string root = cache;
    s.processLock = std::make_unique<juce::InterProcessLock>(lock_name(cache));
    // A timeout of 0 doesn't wait: if another process holds the lock, the answer is false at once.
    if (!s.processLock->enter(0)) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "cef: second Zov instance, will run in incognito mode!");
        cache.clear();
        s.processLock.reset();
        const std::string temp = temp_folder_text();
        if (temp.empty()) {
            zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "zov_cef_startup: error getting temp path!");
        } else {
            // The process number keeps further instances apart, as in CEF_122_4321. Shut-down
            // deletes the folder only if its name contains CEF_, so the prefix must stay in step
            // with that test.
            const std::string folder = std::string("CEF_") + kEngineVersion + "_" + std::to_string(sysprocess_getcurrentid());
            root = temp + "/" + folder;
            short made = 0;
            path_createfolder(path_tempfolder(), folder.c_str(), &made);
            s.folderToDelete = std::make_pair(path_tempfolder(), folder);
        }
    }
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "CEF cache_path is: '%s'", cache.c_str());
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "CEF root_cache_path is: '%s'", root.c_str());
    copy_text(settings.cache_path, cache);
    copy_text(settings.root_cache_path, root);
    copy_text(settings.log_file, cache + "/debug.log");
    settings.remote_debugging_port = static_cast<int>(s_remotedebuggingport);
}

// Steps up from the executable's folder: /x/Contents/MacOS/Zov gives /x/Contents/Frameworks.
std::string frameworks_folder()
{
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("Frameworks")
        .getFullPathName()
        .toStdString();
}

std::string application_name()
{
    if (auto *app = juce::JUCEApplicationBase::getInstance())
        return app->getApplicationName().toStdString();
    return "Zov";
}

}

// Empty when a step fails. Trailing slashes are removed, since callers append their own "/" and
// name.
std::string zov_cef_getprefspath()
{
    short folder = 0;
    char name[MAX_PATH_CHARS] = {0};
    char conformed[MAX_PATH_CHARS] = {0};
    if (preferences_path("", 1, &folder) != 0 || path_topathname(folder, "", name) != 0
        || path_nameconform(name, conformed, 3, 3) != 0)
        return {};
    std::string text = conformed;
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string cweb_getproxypreffile()
{
    const std::string prefs = zov_cef_getprefspath();
    return prefs.empty() ? std::string() : prefs + "/proxyurl.pref";
}

// Null until a start-up gets past its first checks. The pointer leads into the static state, so
// the caller must not free it.
const cef_settings *zov_cef_lastsettings()
{
    return state().didstart ? &state().settings : nullptr;
}

void zov_cef_resetfortest()
{
    startup_state &s = state();
    s.processLock.reset();
    s.folderToDelete.reset();
    s.app = nullptr;
    s = startup_state{};
}

extern "C" {

bool zov_cef_isavailable(void)
{
    startup_state &s = state();
    // Checked on each call, before the remembered answer. The display and library are looked at
    // once, so a DISPLAY set later is not noticed.
    if (zov_target_flags_get() & ZOV_TARGET_EDITOR_NODB)
        return false;
    if (!s.tried) {
        s.tried = true;
        // The engine paints through the toolkit's X display: none, no web views.
        const char *display = std::getenv("DISPLAY");
        s.available = display && *display && cef_library_open();
    }
    return s.available;
}

long zov_cef_startup(void)
{
    startup_state &s = state();
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "zov_cef_startup");
    // A start refused below for --nocef or a missing engine doesn't count as started, so a later
    // call checks again.
    if (s.didstart)
        return s.failed ? -1 : 0;
    if (command_line_has_nocef()) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "veza: disabled due to --nocef command line argument");
        return -1;
    }
    if (!zov_cef_isavailable()) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "veza: disabled, CEF is not available");
        return -1;
    }
    s.didstart = true;
    // The engine keeps fontconfig's caches to the end of the process.
    zov_draw::font_library_shared();
    const cef_library_calls *engine = cef_library_open();
    ZovCefEventLoopHandler *pump = ZovCefEventLoopHandler::getInstance();

    s.app = new ZovCefApp(static_cast<int32_t>(s_remotedebuggingport));
    char proxy[2048] = {0};
    cweb_getproxyurlfromfile(proxy, sizeof proxy);
    if (proxy[0])
        s.app->m_proxyUrl = proxy;
    // A result of 0 or more means this process ran as an engine helper and has finished; it is the
    // exit code to return. -1 means go on as the main process.
    const int helper = engine->execute_process ? engine->execute_process() : -1;
    if (helper >= 0)
        return helper;

    cef_settings &settings = s.settings;
    std::memset(&settings, 0, sizeof settings);
    settings.size = sizeof settings;
    settings.external_message_pump = pump->usingExternalMessagePump() ? 1 : 0;
    settings.windowless_rendering_enabled = 1;
    const std::string frameworks = frameworks_folder();
    copy_text(settings.framework_dir_path, frameworks + "/Chromium Embedded Framework.framework");
    const std::string name = application_name();
    copy_text(settings.browser_subprocess_path, frameworks + "/" + name + " Helper.app/Contents/MacOS/" + name + " Helper");
    // Two folders up from Frameworks: /x/Contents/Frameworks gives /x.
    copy_text(settings.main_bundle_path,
              juce::File(frameworks).getParentDirectory().getParentDirectory().getFullPathName().toStdString());
    fill_cache_paths(settings);

    CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
    s.app->OnBeforeCommandLineProcessing("", line);
    CefSchemeRegistrar registrar;
    s.app->OnRegisterCustomSchemes(&registrar);
    s.switches = line->GetSwitches();
    s.switchWords.clear();
    for (const std::string &w : s.switches)
        s.switchWords.push_back(w.c_str());
    // These words belong to the local registrar and end with this call, unlike the switches kept
    // in the state.
    std::vector<const char *> schemes;
    for (const auto &scheme : registrar.schemes())
        schemes.push_back(scheme.first.c_str());
    const cef_app_hooks hooks{s.switchWords.data(), static_cast<int>(s.switchWords.size()), schemes.data(),
                              static_cast<int>(schemes.size()), schedule_from_engine};
    if (!engine->initialize || !engine->initialize(&settings, &hooks)) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "zov_cef_startup: CefInitialize failed");
        s.failed = true;
        return -1;
    }
    // The first unit of work arms the pump's idle timer.
    pump->scheduleMessagePumpWork(0);
    return 0;
}

void cweb_getproxyurlfromfile(char *buffer, long size)
{
    if (!buffer || size <= 0)
        return;
    buffer[0] = 0;
    const std::string file = cweb_getproxypreffile();
    if (file.empty())
        return;
    // Kept in a named variable because utf8 points into it. A missing file loads as empty text and
    // leaves buffer empty.
    const juce::String text = juce::File(file).loadFileAsString();
    const char *utf8 = text.toRawUTF8();
    std::strncpy(buffer, utf8, static_cast<size_t>(size - 1));
    buffer[size - 1] = 0;
}

long cweb_getremotedebuggingport(void)
{
    return s_remotedebuggingport;
}

void cweb_setremotedebuggingport(long port)
{
    s_remotedebuggingport = port;
}

// With no browser open the completion runs before this returns. Otherwise the last close or the
// timer runs it, whichever comes first, and the timer still runs it again after a close.
void zov_cef_preparetoquit(void (*completion)(long))
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "ZovCefClient::PrepareToQuit: browser instance count = %d",
                  zov_cef_browsercount());
    if (!completion)
        return;
    if (zov_cef_browsercount() == 0) {
        completion(0);
        return;
    }
    // A browser that never closes must not hold the quit: the timer runs the
    // completion too (it is harmless twice).
    zov_cef_setquitcompletion(completion);
    s_quitfallback = completion;
    schedule_defer(nullptr, fn_cast<method>(quit_after_wait), 1000, nullptr, 0, nullptr);
}

long zov_cef_shutdown(void)
{
    startup_state &s = state();
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "zov_cef_shutdown");
    if (!s.didstart || s.didshutdown)
        return 0;
    s.didshutdown = true;
    // Uses current() rather than getInstance(), so that shutting down doesn't create a pump.
    if (ZovCefEventLoopHandler *pump = ZovCefEventLoopHandler::current()) {
        pump->m_shuttingDown = true;
        if (pump->m_runningMessageLoop)
            CefQuitMessageLoop();
    }
    const cef_library_calls *engine = cef_library_open();
    cef_pump_watch_clear();
    if (!s.failed && engine && engine->shutdown)
        engine->shutdown();
    // Released only after the engine has stopped, so a new instance can't take the cache folder
    // while this one may still write there.
    if (s.processLock)
        s.processLock->exit();
    if (s.folderToDelete) {
        const auto &[folder, name] = *s.folderToDelete;
        if (name.find("CEF_") != std::string::npos)
            path_deletefolder(folder, name.c_str());
        else
            zovlogger_log(nullptr, ZOVLOG_LEVEL_WARN, "zov_cef_shutdown: not deleting folder, name is %s", name.c_str());
    }
    return 0;
}

}

