#include "web/zov_cef_quit.h"

namespace {

int s_browsers = 0;
void (*s_quitCompletionCb)(long) = nullptr;

}

int zov_cef_browsercount()
{
    return s_browsers;
}

void zov_cef_browseropened()
{
    ++s_browsers;
}

void zov_cef_browserclosed()
{
    if (s_browsers > 0)
        --s_browsers;
    if (s_browsers == 0 && s_quitCompletionCb) {
        // Cleared first: the completion may quit, and must run once from here.
        auto completion = s_quitCompletionCb;
        s_quitCompletionCb = nullptr;
        completion(0);
    }
}

void zov_cef_setquitcompletion(void (*completion)(long))
{
    s_quitCompletionCb = completion;
}
