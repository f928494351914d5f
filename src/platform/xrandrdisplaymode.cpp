/*
 * The display-mode device for X11, on an Xlib connection of its own. setExclusiveLevel must come
 * first: it starts the watchdog and keeps the recorded configuration from before the first switch
 * in previous_, which every switch needs and the destructor puts back. setDisplayMode reads the
 * live layout, builds a target in switchedTo, applies it and, on success, records it on the
 * watchdog's window where other holders find it.
 */
#include "platform/xrandrdisplaymode.h"

#include "platform/xrandrguard.h"
#include "platform/xrandrholders.h"

#include <QGuiApplication>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

void XRandrDisplayMode::DisplayCloser::operator()(Display* display) const {
    XCloseDisplay(display);
}

std::unique_ptr<DisplayModeDevice> XRandrDisplayMode::create() {
    // nativeInterface gives null on any Qt platform other than X11, which ends creation.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return nullptr;
    // A connection of its own: the switch and its error handling stay apart from Qt's requests.
    const QByteArray name =
        x11->display() ? QByteArray(XDisplayString(x11->display())) : qgetenv("DISPLAY");
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(name.constData()));
    if (!display || !HasRandr12(display.get()))
        return nullptr;
    return std::unique_ptr<DisplayModeDevice>(
        new XRandrDisplayMode(std::move(display), QString::fromLocal8Bit(name)));
}

XRandrDisplayMode::XRandrDisplayMode(std::unique_ptr<Display, DisplayCloser> display,
                                     QString displayName)
    : display_(std::move(display)), displayName_(std::move(displayName)) {}

// LetGo runs under a grab, so no other holder records or lets go between its look at the holders
// and the restore. guard_ and previous_ are only ever set together, so *previous_ holds here.
XRandrDisplayMode::~XRandrDisplayMode() {
    if (guard_) {
        const ServerGrab grab(display_.get());
        LetGo(display_.get(), guard_->window(), *previous_);
    }
    // Only now may the watchdog go: until the configuration is back it must stand ready.
    guard_.reset();
}

// A second call after success returns at once. On failure nothing is kept: the guard made here is
// destroyed, which tells a started watchdog to end without touching the display.
bool XRandrDisplayMode::setExclusiveLevel(QWidget* stage) {
    if (previous_)
        return true;
    stageCorner_ = stage->geometry().topLeft();
    auto guard = std::make_unique<DisplayGuard>();
    if (!guard->start(displayName_))
        return false;
    // The configuration from before the display's first switch, which may be another Kestrune's.
    std::optional<ScreenConfiguration> before = RecordOf(display_.get(), guard->window());
    if (!before)
        return false;
    previous_ = std::move(before);
    guard_ = std::move(guard);
    return true;
}

void XRandrDisplayMode::setNormalLevel(QWidget*) {}

bool XRandrDisplayMode::setDisplayMode(int width, int height, int bitsPerPixel) {
    // Without the exclusive level there is no recorded configuration and no watchdog.
    if (!previous_ || !ScreenGivesBitsPerPixel(display_.get(), bitsPerPixel))
        return false;
    // The layout is read afresh rather than taken from previous_, so a second switch starts from
    // the mode the first one set.
    const std::optional<ScreenConfiguration> now = CaptureConfiguration(display_.get());
    if (!now)
        return false;
    const std::optional<ScreenConfiguration> target = switchedTo(*now, width, height);
    if (!target)
        return false;
    if (!ApplyConfiguration(display_.get(), *target)) {
        // Whatever part of it was done is undone.
        ApplyConfiguration(display_.get(), *now);
        return false;
    }
    // Recorded only after success, so another holder's LetGo that reapplies the latest switched
    // configuration never finds a half-done one.
    RecordSwitch(display_.get(), guard_->window(), *target);
    return true;
}

// Only the CRTC under the stage's top-left corner changes; the others keep their settings. active
// and areas share indexes, so the index AreaShowing returns picks that CRTC. The pointers stay
// valid because target.crtcs is never resized.
std::optional<ScreenConfiguration> XRandrDisplayMode::switchedTo(const ScreenConfiguration& now,
                                                                 int width, int height) const {
    Display* display = display_.get();
    std::vector<CrtcSetting*> active;
    std::vector<ScreenArea> areas;
    ScreenConfiguration target = now;
    for (CrtcSetting& crtc : target.crtcs) {
        if (crtc.mode != None) {
            active.push_back(&crtc);
            areas.push_back(crtc.area());
        }
    }
    const std::optional<std::size_t> shown = AreaShowing(areas, stageCorner_.x(), stageCorner_.y());
    if (!shown)
        return std::nullopt;
    CrtcSetting& crtc = *active[*shown];
    const RRMode mode =
        ChooseMode(ModesOfCrtc(display, crtc), width, height, RefreshOfMode(display, crtc.mode));
    if (mode == None)
        return std::nullopt;
    // Whether the CRTC is turned 90 or 270 degrees goes to ModeFootprint, which gives the area the
    // new mode covers on the screen.
    const bool quarterTurn = crtc.rotation & (RR_Rotate_90 | RR_Rotate_270);
    const ScreenSize footprint = ModeFootprint(width, height, quarterTurn);
    crtc.mode = mode;
    crtc.width = footprint.width;
    crtc.height = footprint.height;

    const auto range = ScreenSizeRange(display);
    if (!range)
        return std::nullopt;
    const std::optional<ScreenSize> size =
        ScreenSizeFor(target.activeAreas(), range->first, range->second);
    if (!size)
        return std::nullopt;
    target.width = size->width;
    target.height = size->height;
    // Millimetres are scaled from the recorded configuration rather than from now, so each switch
    // starts from the same base and rounding in one switch does not carry into the next.
    target.widthMm = ScaledMillimetres(size->width, previous_->width, previous_->widthMm);
    target.heightMm = ScaledMillimetres(size->height, previous_->height, previous_->heightMm);
    return target;
}

// XSync waits until the server has handled every request sent on this connection.
void XRandrDisplayMode::flipToNormalSurface() {
    XSync(display_.get(), False);
}
