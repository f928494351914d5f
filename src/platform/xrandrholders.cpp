/*
 * Keeps the record of who holds the display switched, as properties on unmapped windows under the
 * root. Each holder's window carries the configuration from before the first switch and, once its
 * owner switches, the configuration switched to. HeldConfiguration hands a new holder the earliest
 * holder's before-record. LetGo restores that record when no other holder is left, or reapplies
 * the latest switched configuration of those that are. Requests run inside an XErrorTrap, so a
 * window that is gone gives an empty result instead of ending the process.
 */
#include "platform/xrandrholders.h"

#include "platform/xerrortrap.h"
#include "platform/xrandrrecord.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <vector>

namespace {

// The configuration from before the display's first switch, and the one this holder's Kestrune
// switched to.
constexpr char BeforeProperty[] = "_KESTRUNE_MODE_BEFORE";
constexpr char SwitchedProperty[] = "_KESTRUNE_MODE_SWITCHED";

template <typename T> struct XFreer {
    void operator()(T* p) const { XFree(p); }
};

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

// The record in the window's property; empty when it has none or the window is gone. The caller
// holds an XErrorTrap, as for every request here.
std::optional<ScreenConfiguration> readRecord(Display* display, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    // At most 65536 32-bit values are asked for; a longer record leaves after non-zero and is
    // refused, as is any other type or format.
    const int status = XGetWindowProperty(display, window, atom(display, name), 0, 1L << 16, False,
                                          XA_CARDINAL, &type, &format, &count, &after, &raw);
    const std::unique_ptr<unsigned char, XFreer<unsigned char>> data(raw);
    if (status != Success || type != XA_CARDINAL || format != 32 || after != 0)
        return std::nullopt;
    // Xlib hands 32-bit values over as longs.
    const auto* longs = reinterpret_cast<const unsigned long*>(data.get());
    std::vector<std::uint32_t> values;
    for (unsigned long i = 0; i < count; ++i)
        values.push_back(static_cast<std::uint32_t>(longs[i]));
    return DecodeConfiguration(values);
}

void writeRecord(Display* display, Window window, const char* name,
                 const ScreenConfiguration& configuration) {
    const std::vector<std::uint32_t> values = EncodeConfiguration(configuration);
    // Widened to long because format 32 data is passed to Xlib as longs, as readRecord reads it
    // back.
    const std::vector<long> longs(values.begin(), values.end());
    XChangeProperty(display, window, atom(display, name), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(longs.data()),
                    static_cast<int>(longs.size()));
}

// switched stays empty until that holder's owner has switched.
struct Holder {
    Window window = None;
    ScreenConfiguration before;
    std::optional<ScreenConfiguration> switched;
};

// The holders other than the window, the latest last: the root's children in stacking order,
// where a new window goes on top.
std::vector<Holder> otherHolders(Display* display, Window own) {
    Window root = None;
    Window parent = None;
    Window* raw = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &raw, &count))
        return {};
    const std::unique_ptr<Window, XFreer<Window>> children(raw);
    std::vector<Holder> holders;
    for (unsigned i = 0; i < count; ++i) {
        const Window window = children.get()[i];
        if (window == own)
            continue;
        // A window counts as a holder only through its before-record; other clients' windows lack
        // it and are passed over, and one destroyed meanwhile fails quietly under the caller's
        // trap.
        std::optional<ScreenConfiguration> before = readRecord(display, window, BeforeProperty);
        if (before)
            holders.push_back(
                {window, std::move(*before), readRecord(display, window, SwitchedProperty)});
    }
    return holders;
}

} // namespace

// The front holder is the lowest in stacking order, the earliest, and its before-record is the
// configuration from before the first switch.
std::optional<ScreenConfiguration> HeldConfiguration(Display* display, unsigned long own) {
    const XErrorTrap trap(display);
    const std::vector<Holder> holders = otherHolders(display, own);
    if (holders.empty())
        return std::nullopt;
    return holders.front().before;
}

unsigned long BecomeHolder(Display* display, const ScreenConfiguration& before) {
    XSetWindowAttributes attributes{};
    // Override-redirect keeps window managers from acting on the window. It is 1x1 at -1,-1 and
    // lasts as long as the connection that made it, so the record goes with that connection.
    attributes.override_redirect = True;
    const XErrorTrap trap(display);
    // An input-only window that is never mapped: nothing shows it, and no window manager sees it.
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent,
                      InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
    writeRecord(display, window, BeforeProperty, before);
    // The window is returned only when neither its creation nor the property write raised an
    // error.
    return trap.failed() ? None : window;
}

std::optional<ScreenConfiguration> RecordOf(Display* display, unsigned long window) {
    const XErrorTrap trap(display);
    return readRecord(display, window, BeforeProperty);
}

void RecordSwitch(Display* display, unsigned long window, const ScreenConfiguration& switched) {
    const XErrorTrap trap(display);
    writeRecord(display, window, SwitchedProperty, switched);
}

// When other holders remain, the display takes the switched configuration of the latest one that
// has switched, found by walking down from the top of the stack; if none has switched, nothing is
// applied. This window's records are deleted in any case, so later holders stop counting it.
bool LetGo(Display* display, unsigned long own, const ScreenConfiguration& before) {
    std::vector<Holder> others;
    {
        // This trap ends before applying, because ApplyConfigurationGrabbed sets its own and traps
        // do not nest.
        const XErrorTrap trap(display);
        others = otherHolders(display, own);
    }
    bool ok = true;
    if (others.empty()) {
        ok = ApplyConfigurationGrabbed(display, before);
    } else {
        for (auto holder = others.rbegin(); holder != others.rend(); ++holder) {
            if (holder->switched) {
                ok = ApplyConfigurationGrabbed(display, *holder->switched);
                break;
            }
        }
    }
    // The records are deleted whether or not the apply worked; an error here, such as a window
    // already gone, is only counted and does not change the result.
    const XErrorTrap trap(display);
    XDeleteProperty(display, own, atom(display, BeforeProperty));
    XDeleteProperty(display, own, atom(display, SwitchedProperty));
    return ok;
}
