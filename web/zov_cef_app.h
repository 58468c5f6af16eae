// The application object handed to the engine: its command-line switches,
// its custom schemes and the engine's requests for pump work.
#pragma once

#include "web/engine/cef_values.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The engine's command line as the application object fills it: each switch
// is kept as one word, "name" or "name=value", exactly as given.
class CefCommandLine : public CefBaseRefCounted {
public:
    static CefRefPtr<CefCommandLine> CreateCommandLine() { return new CefCommandLine(); }
    void AppendSwitch(const CefString &name) { m_switches.push_back(name); }
    void AppendSwitchWithValue(const CefString &name, const CefString &value) { m_switches.push_back(name + "=" + value); }
    const std::vector<std::string> &GetSwitches() const noexcept { return m_switches; }

private:
    std::vector<std::string> m_switches;
};

// The custom schemes registered, with their options.
class CefSchemeRegistrar {
public:
    bool AddCustomScheme(const CefString &name, int options)
    {
        m_schemes.emplace_back(name, options);
        return true;
    }
    const std::vector<std::pair<std::string, int>> &schemes() const noexcept { return m_schemes; }

private:
    std::vector<std::pair<std::string, int>> m_schemes;
};

class ZovCefApp : public CefBaseRefCounted {
public:
    explicit ZovCefApp(int32_t remoteDebuggingPort) : m_remoteDebuggingPort(remoteDebuggingPort) {}

    /** Adds the application's switches, in their fixed order. */
    void OnBeforeCommandLineProcessing(const CefString &processType, CefRefPtr<CefCommandLine> commandLine);
    /** Registers "zov" and "zovmessage", neither standard nor secure. */
    void OnRegisterCustomSchemes(CefSchemeRegistrar *registrar);
    void OnBeforeChildProcessLaunch() {}
    /** Any thread: hands the request to the message pump. */
    void OnScheduleMessagePumpWork(int64_t delayMs);

    CefString m_proxyUrl;
    int32_t m_remoteDebuggingPort = 0;
};
