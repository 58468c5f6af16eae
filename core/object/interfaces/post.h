// Console posting: formats into a fixed buffer and hands each row to the
// application's console entry through the core interface table.
#pragma once

#include "zov/post.h"

#include <atomic>

// Kernel trace posts appear only while this is set (the application
// object's "debug" message switches it).
extern ZOV_API std::atomic<short> g_zov_debug;
