#include "lookup.h"

#include "mdns.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace lookup {

namespace {

constexpr int default_port = 5678;
const char *const service_name = "_oscjson._tcp.local";
const std::string description_prefix = "pexo:";

std::mutex cLookupMutex;
std::map<std::string, std::string> mHostNameToFullName;
std::map<std::string, std::string> mFullNameToDomain;
std::map<std::string, int> mFullNameToPort;
std::map<std::string, std::string> mDomainToIp;

// Taken before cLookupMutex when both are held.
std::mutex cActiveMutex;
bool cActive = false;

std::mutex cInitMutex;
bool cInitialized = false;

// The advertised port when it is a port number; else the reason on stderr.
int parse_port(const std::optional<std::string> &value)
{
    if (!value) {
        std::fprintf(stderr, "error getting port value no value\n");
        return default_port;
    }
    int port = 0;
    const char *first = value->data(), *last = first + value->size();
    auto [end, error] = std::from_chars(first, last, port);
    if (error != std::errc() || end != last) {
        std::fprintf(stderr, "error getting port value \"%s\" is not a decimal number\n", value->c_str());
        return default_port;
    }
    if (port < 1 || port > 65535) {
        std::fprintf(stderr, "error getting port value %d is out of range\n", port);
        return default_port;
    }
    return port;
}

void poll()
{
    for (;;) {
        try {
            cycle_begin();
            mdns_query(service_name, 2, mdns_cb, nullptr);
            cycle_end();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "exception in mdns thread %s\n", e.what());
            cycle_end();
        } catch (...) {
            std::fprintf(stderr, "exception in mdns thread unknown\n");
            cycle_end();
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

} // namespace

void cycle_begin()
{
    {
        std::lock_guard<std::mutex> active(cActiveMutex);
        cActive = true;
    }
    std::lock_guard<std::mutex> lock(cLookupMutex);
    mHostNameToFullName.clear();
    mFullNameToDomain.clear();
    mFullNameToPort.clear();
    mDomainToIp.clear();
}

void cycle_end()
{
    std::lock_guard<std::mutex> active(cActiveMutex);
    cActive = false;
}

void mdns_cb(int kind, const std::string &owner, const std::string &label, const std::optional<std::string> &value,
             void *)
{
    std::lock_guard<std::mutex> lock(cLookupMutex);
    switch (kind) {
    case MDNS_ENTRY_A:
        mDomainToIp[owner] = value.value_or("");
        break;
    case MDNS_ENTRY_SRV:
        mFullNameToDomain[owner] = value.value_or("");
        break;
    case MDNS_ENTRY_TXT:
        if (label == "Description" && value && value->size() >= description_prefix.size() &&
            value->compare(0, description_prefix.size(), description_prefix) == 0)
            mHostNameToFullName[value->substr(description_prefix.size())] = owner;
        else if (label == "LocalPort")
            mFullNameToPort[owner] = parse_port(value);
        break;
    default:
        break;
    }
}

std::optional<std::pair<std::string, int>> get_addr(const std::string &name)
{
    std::lock_guard<std::mutex> lock(cLookupMutex);
    auto instance = mHostNameToFullName.find(name);
    if (instance == mHostNameToFullName.end())
        return std::nullopt;
    auto host = mFullNameToDomain.find(instance->second);
    if (host == mFullNameToDomain.end())
        return std::nullopt;
    auto address = mDomainToIp.find(host->second);
    if (address == mDomainToIp.end())
        return std::nullopt;
    auto port = mFullNameToPort.find(instance->second);
    return std::make_pair(address->second, port == mFullNameToPort.end() ? default_port : port->second);
}

std::optional<std::set<std::string>> hosts()
{
    std::lock_guard<std::mutex> active(cActiveMutex);
    if (cActive)
        return std::nullopt;
    std::lock_guard<std::mutex> lock(cLookupMutex);
    std::set<std::string> names;
    for (const auto &entry : mHostNameToFullName)
        names.insert(entry.first);
    return names;
}

void init()
{
    std::lock_guard<std::mutex> lock(cInitMutex);
    if (cInitialized)
        return;
    cInitialized = true;
    std::thread(poll).detach();
}

} // namespace lookup
