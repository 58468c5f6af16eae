// The open browsers that quitting waits for, and the completion it runs when
// the last one closes. Main thread.
#pragma once

// Browsers open now.
int zov_cef_browsercount();
void zov_cef_browseropened();
// Runs the quit completion (once per quit) when the count reaches 0.
void zov_cef_browserclosed();
// The completion quitting left to run, or null.
void zov_cef_setquitcompletion(void (*completion)(long));
