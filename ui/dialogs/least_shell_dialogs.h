// In a program without the shell's native dialogs, weak fallbacks answer
// as a user who cancels (declared by the shell's own headers, app/dialogs/alerts.h
// and app/platform/file_panels.h).
#pragma once
