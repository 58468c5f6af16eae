// Starting the browser engine once, on first need, its settings, and its
// shut-down at quit. Main thread.
#pragma once

#include "zov/types.h"

#include <string>

extern "C" {

// 0 when the engine runs (now or before); -1 when web views are unavailable
// (--nocef, no display, no engine library) or initialisation failed.
long zov_cef_startup(void);
// True when web views can run at all: loads the engine library once.
bool zov_cef_isavailable(void);
// The proxy file's text, at most size - 1 bytes, always terminated.
void cweb_getproxyurlfromfile(char *buffer, long size);
long cweb_getremotedebuggingport(void);
void cweb_setremotedebuggingport(long port);
// Runs completion(0) when the last browser has closed, or after 1000 ms.
void zov_cef_preparetoquit(void (*completion)(long));
// Closes the engine; later calls do nothing.
long zov_cef_shutdown(void);
}

// The preferences folder as an absolute slash-separated path, or empty.
std::string zov_cef_getprefspath();
// The proxy preferences file: "proxyurl.pref" in the preferences folder.
std::string cweb_getproxypreffile();

// What the last start-up handed the engine, for tests.
struct cef_settings;
const cef_settings *zov_cef_lastsettings();
// Forgets every start-up decision, as a new process would (tests only).
void zov_cef_resetfortest();
