// What the application answers about its windows: whether it is the front
// program and bringing a process to the front. Until it fills them in, a
// headless program is never in front and activates nothing.
#pragma once

#include <cstdint>

struct sysprocess_hooks {
    long (*isfront)();
    long (*activate)(int32_t pid);
};

void sysprocess_sethooks(const sysprocess_hooks &hooks);
