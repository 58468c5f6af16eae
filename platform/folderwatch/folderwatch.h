// Folder-change subscriptions over inotify: one instance and one reader
// thread for the process, made at the first subscription; one watch per
// folder (per inode), shared by its subscriptions.
#pragma once

struct platform_foldersub;

// Called on the reader thread, under the subscription mutex, for every
// change inside the folder or to the folder itself.
using platform_folderwatch_fn = void (*)(void *context);

// Subscribes to changes of the folder at the POSIX path; null with the
// errno value in *err (ENOSPC when the watch limit is reached).
platform_foldersub *platform_folderwatch_subscribe(const char *posix, platform_folderwatch_fn fn, void *context,
                                                   int *err);
// Ends the subscription; once it returns the callback is never called for
// it again.
void platform_folderwatch_cancel(platform_foldersub *sub);
// Takes every watch down; the subscriptions hear no more, and may still be
// cancelled (the quit begins). The kernel frees a watch after a grace period
// of its own, several milliseconds, which closing the instance waits for:
// taken down early, the watches are gone by the close at shut-down. Later
// subscriptions watch as before.
void platform_folderwatch_stop();
// Stops and joins the reader thread and closes the instance (quit); later
// subscriptions start them again.
void platform_folderwatch_shutdown();
// Subscriptions and inotify watches now held, and callbacks made so far
// (for tests).
int platform_folderwatch_count(int *watches);
long platform_folderwatch_events();
