/*
 * Serves the application's clipboard calls from the X CLIPBOARD selection, over a connection and a
 * never shown window kept in s_clip. Text put here stays in memory while that window owns the
 * selection, and other programs get it when count_changes takes their requests off the event
 * queue. For reading, fetch asks the present owner to convert its data and waits for the answer,
 * unless the window here is the owner and the stored text is returned directly. The functions in
 * s_backend need the open display, so the backend is set after it opens and removed before it
 * closes.
 */
#include "ui/clipboard/x11_clipboard.h"

#include "graphics/draw/jgraphics_juce.h"
#include "platform/clipboard/systemclip_backend.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Limits each fetch, not each call: x_getimage tries three types and can block for about three
// seconds when the owner stays silent.
constexpr auto k_answer_wait = std::chrono::milliseconds(1000);

// A connection and a window of our own, which also owns the clipboard for
// text put here and answers other programs' requests for it (from a timer
// on the message thread, and whenever this module is called).
struct x_clipboard {
    Display *display = nullptr;
    Window window = 0;
    Atom clipboard = None;
    Atom property = None;
    int fixes_event = 0;
    long changes = 0;
    std::string own_text;
    // True only after the server confirmed the ownership. own_text keeps its content when
    // ownership is lost, so test this flag before using it.
    bool own = false;
};

x_clipboard s_clip;

Atom x_atom(const char *name)
{
    return XInternAtom(s_clip.display, name, False);
}

// Every request gets a SelectionNotify. A property left at None is the refusal, which spares the
// other program from waiting for a timeout.
void answer_request(const XSelectionRequestEvent &r)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = r.display;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = None;
    const Atom utf8 = x_atom("UTF8_STRING");
    // Older clients may send None as property; the convention is then to use the target's atom as
    // the property's name.
    const Atom property = r.property != None ? r.property : r.target;
    if (s_clip.own && r.selection == s_clip.clipboard) {
        if (r.target == x_atom("TARGETS")) {
            // Xlib takes data of format 32 as an array of long, even where long has 64 bits, so
            // Atoms can be passed as they are.
            const Atom targets[] = {x_atom("TARGETS"), utf8, XA_STRING};
            XChangeProperty(s_clip.display, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(targets), 3);
            reply.property = property;
        } else if (r.target == utf8 || r.target == XA_STRING) {
            XChangeProperty(s_clip.display, r.requestor, property, r.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(s_clip.own_text.data()),
                            static_cast<int>(s_clip.own_text.size()));
            reply.property = property;
        }
    }
    // This only queues the reply; the XFlush at the end of count_changes sends it.
    XSendEvent(s_clip.display, r.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
}

// Counts the server's changes of clipboard owner and answers requests.
void count_changes()
{
    // Events of other kinds are dropped here, including a SelectionNotify, so this must not run
    // while fetch waits for its answer.
    while (XPending(s_clip.display)) {
        XEvent e;
        XNextEvent(s_clip.display, &e);
        if (e.type == SelectionRequest)
            answer_request(e.xselectionrequest);
        else if (e.type == SelectionClear && e.xselectionclear.selection == s_clip.clipboard)
            s_clip.own = false;
        else if (e.type == s_clip.fixes_event + XFixesSelectionNotify)
            ++s_clip.changes;
    }
    XFlush(s_clip.display);
}

struct request_server : juce::Timer {
    void timerCallback() override { count_changes(); }
};

std::unique_ptr<request_server> s_server;

// The clipboard's data as the type, when its owner gives it.
bool fetch(Atom target, std::string &out)
{
    // Without an owner nobody would answer, and the full wait would be spent for nothing.
    if (!XGetSelectionOwner(s_clip.display, s_clip.clipboard))
        return false;
    XConvertSelection(s_clip.display, s_clip.clipboard, target, s_clip.property, s_clip.window, CurrentTime);
    XFlush(s_clip.display);
    XEvent e;
    const auto end = std::chrono::steady_clock::now() + k_answer_wait;
    // Takes only the answer and leaves other events queued for count_changes. Callers rule out our
    // own ownership first, since a request to ourselves would not be answered during this loop.
    while (!XCheckTypedWindowEvent(s_clip.display, s_clip.window, SelectionNotify, &e)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The owner cannot give this type; the callers go on to their next one.
    if (e.xselection.property == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // The length counts 32-bit units, so up to 256 MB are read. True deletes the property once it
    // is read whole. INCR only announces a transfer in pieces and is not the data, so it counts as
    // failure.
    const bool ok = XGetWindowProperty(s_clip.display, s_clip.window, s_clip.property, 0, 64 * 1024 * 1024, True,
                                       AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
                    data && type != x_atom("INCR");
    if (ok)
        out.assign(reinterpret_cast<const char *>(data), count * static_cast<unsigned long>(format / 8));
    if (data)
        XFree(data);
    return ok;
}

// XSync brings in what the server has already sent, so a loss of ownership is noticed before own
// is read.
bool owned_here()
{
    XSync(s_clip.display, False);
    count_changes();
    return s_clip.own;
}

void x_puttext(const std::string &text)
{
    s_clip.own_text = text;
    XSetSelectionOwner(s_clip.display, s_clip.clipboard, s_clip.window, CurrentTime);
    XSync(s_clip.display, False);
    // Ownership is read back from the server, because XSetSelectionOwner reports no failure.
    s_clip.own = XGetSelectionOwner(s_clip.display, s_clip.clipboard) == s_clip.window;
    count_changes();
}

std::string x_gettext()
{
    if (owned_here())
        return s_clip.own_text;
    std::string text;
    if (!fetch(x_atom("UTF8_STRING"), text))
        fetch(XA_STRING, text);
    return text;
}

// Gives 0 for an image and -1 for none; a null surface only asks whether image data is there. The
// first type that yields bytes decides, so bytes that do not decode end the search.
long x_getimage(void **surface)
{
    if (owned_here())
        return -1;
    for (const char *type : {"image/png", "image/jpeg", "image/gif"}) {
        std::string bytes;
        if (!fetch(x_atom(type), bytes) || bytes.empty())
            continue;
        if (!surface)
            return 0;
        const auto image = juce::ImageFileFormat::loadFrom(bytes.data(), bytes.size());
        if (!image.isValid())
            return -1;
        *surface = jgraphics_image_surface_create_from_juce_image(image);
        return 0;
    }
    return -1;
}

long x_changenumber()
{
    XSync(s_clip.display, False);
    count_changes();
    return s_clip.changes;
}

const systemclip_backend s_backend = {x_puttext, x_gettext, x_getimage, x_changenumber};

} // namespace

// A further call finds the display open and only sets the backend again.
bool systemclip_x11_install()
{
    if (!s_clip.display) {
        s_clip.display = XOpenDisplay(nullptr);
        if (!s_clip.display)
            return false;
        const Window root = DefaultRootWindow(s_clip.display);
        s_clip.window = XCreateSimpleWindow(s_clip.display, root, 0, 0, 1, 1, 0, 0, 0);
        s_clip.clipboard = x_atom("CLIPBOARD");
        s_clip.property = x_atom("ZOV_CLIPBOARD");
        int error_base = 0;
        // The extension's event numbers start at a base known only at run time, which
        // count_changes adds. Without the extension the change number does not move.
        if (XFixesQueryExtension(s_clip.display, &s_clip.fixes_event, &error_base))
            XFixesSelectSelectionInput(s_clip.display, root, s_clip.clipboard,
                                       XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                           XFixesSelectionClientCloseNotifyMask);
        XSync(s_clip.display, False);
        s_server = std::make_unique<request_server>();
        // The timer answers other programs while no clipboard call is made here.
        s_server->startTimer(50);
    }
    systemclip_setbackend(&s_backend);
    return true;
}

void systemclip_x11_uninstall()
{
    systemclip_setbackend(nullptr);
    // The timer goes before the display closes, as its callback uses the connection. The reset of
    // s_clip then lets a later install start afresh.
    s_server.reset();
    if (s_clip.display) {
        XDestroyWindow(s_clip.display, s_clip.window);
        XCloseDisplay(s_clip.display);
    }
    s_clip = x_clipboard{};
}
