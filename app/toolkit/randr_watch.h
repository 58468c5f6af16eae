// A connection of its own to the X server that hears of screen changes.
// Free of toolkit headers: the X headers' macros clash with them.
#pragma once

/** Watches the default display's root window for RandR screen changes. */
class RandrWatch {
public:
    /** Opens the connection; fd() is -1 when that fails or RandR is missing. */
    RandrWatch();
    ~RandrWatch();
    RandrWatch(const RandrWatch &) = delete;
    RandrWatch &operator=(const RandrWatch &) = delete;

    /** The connection's file descriptor, readable when events wait. */
    int fd() const noexcept;
    /** Reads the waiting events; true when one of them changed the screens. */
    bool readEvents();

private:
    void *display_ = nullptr;
    int eventBase_ = 0;
};
