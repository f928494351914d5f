/*
 * Reads and writes an X screen's XRandR 1.2 layout. CaptureConfiguration turns the server's screen
 * resources into a ScreenConfiguration of per-CRTC settings. ApplyConfigurationGrabbed compares a
 * target with a fresh capture and sends only the CRTC and screen-size changes that differ: it sets
 * CRTCs that fit the old screen, then resizes the screen, then sets the CRTCs that needed the new
 * size. Xlib allocations are held in unique_ptrs with FreeWith, so every early return frees them.
 * ServerGrab brackets a change of several requests so other clients see it whole.
 */
#include "platform/xrandrconfig.h"

#include "platform/xerrortrap.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>
#include <type_traits>

// CrtcSetting keeps ids as unsigned long so its header needs no XRandR include; this check keeps
// the types interchangeable, which the outputs assign in crtcSettings and the outputs.data()
// handed to XRRSetCrtcConfig rely on.
static_assert(std::is_same_v<RROutput, unsigned long> && std::is_same_v<RRCrtc, unsigned long> &&
              std::is_same_v<RRMode, unsigned long>);

namespace {

// A deleter that passes the pointer to the Xlib free function given as template argument, so each
// alias below needs no stored function pointer.
template <auto Free> struct FreeWith {
    template <typename T> void operator()(T* p) const { Free(p); }
};

using Resources = std::unique_ptr<XRRScreenResources, FreeWith<XRRFreeScreenResources>>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, FreeWith<XRRFreeCrtcInfo>>;
using OutputInfo = std::unique_ptr<XRROutputInfo, FreeWith<XRRFreeOutputInfo>>;

Window rootOf(Display* display) {
    return RootWindow(display, DefaultScreen(display));
}

// The Current variant returns the server's known resources without making it probe the outputs;
// the pointer is null on failure.
Resources resources(Display* display) {
    return Resources(XRRGetScreenResourcesCurrent(display, rootOf(display)));
}

// The root window's geometry is the screen size in pixels; empty when XGetGeometry fails.
std::optional<ScreenSize> rootSize(Display* display) {
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    if (!XGetGeometry(display, rootOf(display), &root, &x, &y, &width, &height, &border, &depth))
        return std::nullopt;
    return ScreenSize{static_cast<int>(width), static_cast<int>(height)};
}

// One setting per CRTC in the server's order, off ones included with mode 0. One failed query
// empties the whole result, so a caller never acts on part of a layout. Width and height are the
// area covered on the screen, so a 1920x1080 mode turned 90 degrees reads 1080x1920.
std::optional<std::vector<CrtcSetting>> crtcSettings(Display* display, XRRScreenResources* res) {
    std::vector<CrtcSetting> settings;
    for (int i = 0; i < res->ncrtc; ++i) {
        CrtcInfo info(XRRGetCrtcInfo(display, res, res->crtcs[i]));
        if (!info)
            return std::nullopt;
        CrtcSetting s;
        s.crtc = res->crtcs[i];
        s.mode = info->mode;
        s.x = info->x;
        s.y = info->y;
        s.rotation = info->rotation;
        s.outputs.assign(info->outputs, info->outputs + info->noutput);
        s.width = static_cast<int>(info->width);
        s.height = static_cast<int>(info->height);
        settings.push_back(std::move(s));
    }
    return settings;
}

// Linear search over the screen's modes; nullptr for an id none of them has.
const XRRModeInfo* findMode(XRRScreenResources* res, RRMode id) {
    for (int i = 0; i < res->nmode; ++i) {
        if (res->modes[i].id == id)
            return &res->modes[i];
    }
    return nullptr;
}

// Default setting: mode 0, at 0,0, rotation 1, no outputs, which setCrtc sends as an off CRTC.
CrtcSetting switchedOff(RRCrtc crtc) {
    CrtcSetting off;
    off.crtc = crtc;
    return off;
}

// An off CRTC is sent with mode None, normal rotation and no outputs, whatever s holds for those.
// The const_cast only matches the non-const parameter of XRRSetCrtcConfig. A status other than
// success gives false; X errors are left to the caller's trap.
bool setCrtc(Display* display, XRRScreenResources* res, const CrtcSetting& s) {
    auto* outputs = const_cast<RROutput*>(s.outputs.data());
    const int count = s.mode == None ? 0 : static_cast<int>(s.outputs.size());
    return XRRSetCrtcConfig(display, res, s.crtc, CurrentTime, s.x, s.y, s.mode,
                            s.mode == None ? RR_Rotate_0 : s.rotation,
                            s.mode == None ? nullptr : outputs, count) == RRSetConfigSuccess;
}

} // namespace

std::vector<ScreenArea> ScreenConfiguration::activeAreas() const {
    std::vector<ScreenArea> areas;
    for (const CrtcSetting& s : crtcs) {
        if (s.mode != 0)
            areas.push_back(s.area());
    }
    return areas;
}

// Both queries must succeed. Version 1.2 is the one that brought CRTCs and outputs, so 1.1 gives
// false and 2.0 gives true.
bool HasRandr12(Display* display) {
    int eventBase, errorBase, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor))
        return false;
    return major > 1 || (major == 1 && minor >= 2);
}

// The pixel size is asked of the server now, while the millimetres are read from the connection's
// own data. Any failed step yields empty.
std::optional<ScreenConfiguration> CaptureConfiguration(Display* display) {
    const std::optional<ScreenSize> size = rootSize(display);
    Resources res = resources(display);
    if (!size || !res)
        return std::nullopt;
    std::optional<std::vector<CrtcSetting>> crtcs = crtcSettings(display, res.get());
    if (!crtcs)
        return std::nullopt;
    const int screen = DefaultScreen(display);
    return ScreenConfiguration{size->width, size->height, DisplayWidthMM(display, screen),
                               DisplayHeightMM(display, screen), std::move(*crtcs)};
}

ServerGrab::ServerGrab(Display* display) : display_(display) {
    XGrabServer(display_);
}

ServerGrab::~ServerGrab() {
    XUngrabServer(display_);
    // At once: a grab left in the request buffer would hold up every other client.
    XSync(display_, False);
}

// The grab is taken before the fresh capture inside ApplyConfigurationGrabbed, so no client
// changes the layout between the read and the change; the trap there ends before the grab is
// released.
bool ApplyConfiguration(Display* display, const ScreenConfiguration& target) {
    const ServerGrab grab(display);
    return ApplyConfigurationGrabbed(display, target);
}

// The trap is made first so it counts the errors of every request below, the reads included.
bool ApplyConfigurationGrabbed(Display* display, const ScreenConfiguration& target) {
    const XErrorTrap trap(display);
    bool ok = false;
    const std::optional<ScreenSize> now = rootSize(display);
    Resources res = resources(display);
    std::optional<std::vector<CrtcSetting>> current;
    // current stays empty unless both reads worked; ok then stays false and nothing is sent.
    if (now && res)
        current = crtcSettings(display, res.get());
    if (current) {
        ok = true;
        const ScreenSize size{target.width, target.height};
        std::vector<const CrtcSetting*> later;
        // A CRTC whose new area fits the screen as it is changes at once; one whose old area
        // would not fit the new screen is turned off until the screen has its new size.
        for (const CrtcSetting& t : target.crtcs) {
            // Each target CRTC must be one the server has now; an unknown id stops the loop with
            // ok false, which also skips the resize and the deferred CRTCs.
            auto cur = std::find_if(current->begin(), current->end(),
                                    [&](const CrtcSetting& c) { return c.crtc == t.crtc; });
            if (cur == current->end()) {
                ok = false;
                break;
            }
            // sameAs leaves out width and height, so a CRTC whose mode, place, rotation and
            // outputs are unchanged gets no request.
            if (cur->sameAs(t))
                continue;
            // Example: one CRTC at 0,0 on a 1920x1080 screen. Shrinking to 1280x720, the new area
            // fits the screen now, so it is set at once and the screen shrinks after. Growing to
            // 2560x1440, the new area does not fit; the old 1920x1080 area fits the new size, so
            // it stays lit and waits until the resize.
            if (t.mode == None || Fits(t.area(), *now)) {
                // setCrtc is called before ok is read, so one failed CRTC does not keep the others
                // from being tried.
                ok = setCrtc(display, res.get(), t) && ok;
                continue;
            }
            if (cur->mode != None && !Fits(cur->area(), size))
                ok = setCrtc(display, res.get(), switchedOff(t.crtc)) && ok;
            later.push_back(&t);
        }
        // The screen is resized only when every step so far worked and its pixel or millimetre
        // size differs. XRRSetScreenSize returns nothing, so a refusal shows only through the
        // trap.
        if (ok &&
            (*now != size || DisplayWidthMM(display, DefaultScreen(display)) != target.widthMm ||
             DisplayHeightMM(display, DefaultScreen(display)) != target.heightMm))
            XRRSetScreenSize(display, rootOf(display), target.width, target.height, target.widthMm,
                             target.heightMm);
        // Deferred CRTCs go on only after the resize; after the first failure the rest are
        // skipped.
        for (const CrtcSetting* t : later) {
            if (ok)
                ok = setCrtc(display, res.get(), *t);
        }
    }
    // An X error counts as failure even when every status was success; failed() syncs first, so
    // the errors of the last requests are in.
    return ok && !trap.failed();
}

// Each output's mode ids are gathered; a mode is kept when every other output lists it and the
// resources describe it. With outputs listing {a, b, c} and {c, a}, the result is a then c. Any
// failed output query gives an empty list.
std::vector<ListedMode> ModesOfCrtc(Display* display, const CrtcSetting& crtc) {
    Resources res = resources(display);
    if (!res || crtc.outputs.empty())
        return {};
    std::vector<std::vector<RRMode>> lists;
    for (RROutput output : crtc.outputs) {
        OutputInfo info(XRRGetOutputInfo(display, res.get(), output));
        if (!info)
            return {};
        lists.emplace_back(info->modes, info->modes + info->nmode);
    }
    std::vector<ListedMode> modes;
    for (RRMode id : lists.front()) {
        const bool everywhere = std::all_of(lists.begin() + 1, lists.end(), [&](const auto& l) {
            return std::find(l.begin(), l.end(), id) != l.end();
        });
        const XRRModeInfo* info = findMode(res.get(), id);
        if (!everywhere || !info)
            continue;
        // The interlace flag goes both into the refresh computation and into the listed mode.
        const bool interlaced = info->modeFlags & RR_Interlace;
        modes.push_back({id, static_cast<int>(info->width), static_cast<int>(info->height),
                         ModeRefresh(info->dotClock, info->hTotal, info->vTotal, interlaced,
                                     info->modeFlags & RR_DoubleScan),
                         interlaced});
    }
    return modes;
}

// A mode id the resources do not describe, such as 0 for an off CRTC, gives 0.0.
double RefreshOfMode(Display* display, unsigned long mode) {
    Resources res = resources(display);
    const XRRModeInfo* info = res ? findMode(res.get(), mode) : nullptr;
    if (!info)
        return 0.0;
    return ModeRefresh(info->dotClock, info->hTotal, info->vTotal, info->modeFlags & RR_Interlace,
                       info->modeFlags & RR_DoubleScan);
}

// The server's pixmap formats, as depth and bits-per-pixel pairs, are judged with the screen's
// default depth; when XListPixmapFormats fails the list stays empty.
bool ScreenGivesBitsPerPixel(Display* display, int bitsPerPixel) {
    int count = 0;
    std::unique_ptr<XPixmapFormatValues, FreeWith<XFree>> values(
        XListPixmapFormats(display, &count));
    std::vector<PixelFormat> formats;
    for (int i = 0; values && i < count; ++i)
        formats.push_back({values.get()[i].depth, values.get()[i].bits_per_pixel});
    return BitsPerPixelAvailable(bitsPerPixel, DefaultDepth(display, DefaultScreen(display)),
                                 formats);
}

// The pair holds the minimum size first and the maximum second.
std::optional<std::pair<ScreenSize, ScreenSize>> ScreenSizeRange(Display* display) {
    int minWidth, minHeight, maxWidth, maxHeight;
    if (!XRRGetScreenSizeRange(display, rootOf(display), &minWidth, &minHeight, &maxWidth,
                               &maxHeight))
        return std::nullopt;
    return std::pair{ScreenSize{minWidth, minHeight}, ScreenSize{maxWidth, maxHeight}};
}
