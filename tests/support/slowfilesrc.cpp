/*
 * Defines a GStreamer source element, registered for file URIs at a rank above the usual one, that
 * sleeps the set time before first opening its file. It then reads the file with pread at whatever
 * offsets the base class asks for. The URI handler turns a file URI into a local path; start opens
 * it, fill serves blocks, stop closes it, and finalize frees the path. The wait is process-wide
 * and read at each source's first start, so UseSlowFileSource changes it for sources started
 * later.
 */
#include "slowfilesrc.h"

#include <gst/base/gstbasesrc.h>
#include <gst/gst.h>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Written by UseSlowFileSource and read by every source's start, whichever thread runs it.
std::atomic<int> waitBeforeOpenMs{0};

// GstBaseSrc comes first, so a pointer to the instance as GstBaseSrc, GObject or GstURIHandler can
// be cast straight to this.
struct SlowFileSrc {
    GstBaseSrc parent;
    gchar* location;
    int fd;
    // The source is started again when its way of being read changes: it waits the first time.
    gboolean waited;
};

struct SlowFileSrcClass {
    GstBaseSrcClass parent;
};

void uriHandlerInit(gpointer iface, gpointer);

G_DEFINE_TYPE_WITH_CODE(SlowFileSrc, slow_file_src, GST_TYPE_BASE_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, uriHandlerInit))

GstStaticPadTemplate srcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

gboolean start(GstBaseSrc* base) {
    auto* self = reinterpret_cast<SlowFileSrc*>(base);
    // waited becomes TRUE even when the open below fails, so a retry does not sleep again.
    if (!self->waited)
        g_usleep(gulong(waitBeforeOpenMs.load()) * 1000);
    self->waited = TRUE;
    // No location, meaning no URI set or one that g_filename_from_uri rejected, counts as a failed
    // open.
    self->fd = self->location ? ::open(self->location, O_RDONLY | O_CLOEXEC) : -1;
    if (self->fd < 0) {
        GST_ELEMENT_ERROR(base, RESOURCE, OPEN_READ, ("cannot open"), (nullptr));
        return FALSE;
    }
    return TRUE;
}

gboolean stop(GstBaseSrc* base) {
    auto* self = reinterpret_cast<SlowFileSrc*>(base);
    // Reset to -1 so a second stop, or fstat before the next start, never uses a closed
    // descriptor.
    if (self->fd >= 0)
        ::close(self->fd);
    self->fd = -1;
    return TRUE;
}

gboolean getSize(GstBaseSrc* base, guint64* size) {
    struct stat st {};
    if (fstat(reinterpret_cast<SlowFileSrc*>(base)->fd, &st) != 0)
        return FALSE;
    *size = guint64(st.st_size);
    return TRUE;
}

// Seekable because fill reads at any offset.
gboolean isSeekable(GstBaseSrc*) {
    return TRUE;
}

GstFlowReturn fill(GstBaseSrc* base, guint64 offset, guint length, GstBuffer* buffer) {
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE))
        return GST_FLOW_ERROR;
    // pread leaves the descriptor's position alone, so reads can come at any offset in any order.
    const ssize_t got =
        pread(reinterpret_cast<SlowFileSrc*>(base)->fd, map.data, length, off_t(offset));
    gst_buffer_unmap(buffer, &map);
    if (got < 0)
        return GST_FLOW_ERROR;
    // A read at or past the end returns 0 bytes, which ends the stream.
    if (got == 0)
        return GST_FLOW_EOS;
    // A short read shrinks the buffer: with 10000 bytes left of a 65536-byte block, the buffer
    // becomes 10000 bytes and spans offset to offset + 10000.
    gst_buffer_resize(buffer, 0, got);
    GST_BUFFER_OFFSET(buffer) = offset;
    GST_BUFFER_OFFSET_END(buffer) = offset + guint64(got);
    return GST_FLOW_OK;
}

void finalize(GObject* object) {
    g_free(reinterpret_cast<SlowFileSrc*>(object)->location);
    G_OBJECT_CLASS(slow_file_src_parent_class)->finalize(object);
}

void slow_file_src_class_init(SlowFileSrcClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &srcTemplate);
    gst_element_class_set_static_metadata(element, "Slow file source", "Source/File",
                                          "Reads a file after a wait", "Kestrune tests");
    auto* base = GST_BASE_SRC_CLASS(klass);
    base->start = start;
    base->stop = stop;
    base->get_size = getSize;
    base->is_seekable = isSeekable;
    base->fill = fill;
}

void slow_file_src_init(SlowFileSrc* self) {
    self->fd = -1;
    gst_base_src_set_blocksize(GST_BASE_SRC(self), 64 * 1024);
}

GstURIType uriType(GType) {
    return GST_URI_SRC;
}

const gchar* const* protocols(GType) {
    static const gchar* const list[] = {"file", nullptr};
    return list;
}

gchar* getUri(GstURIHandler* handler) {
    const gchar* location = reinterpret_cast<SlowFileSrc*>(handler)->location;
    return location ? gst_filename_to_uri(location, nullptr) : nullptr;
}

gboolean setUri(GstURIHandler* handler, const gchar* uri, GError**) {
    auto* self = reinterpret_cast<SlowFileSrc*>(handler);
    g_free(self->location);
    self->location = g_filename_from_uri(uri, nullptr, nullptr);
    return self->location != nullptr;
}

void uriHandlerInit(gpointer iface, gpointer) {
    auto* handler = static_cast<GstURIHandlerInterface*>(iface);
    handler->get_type = uriType;
    handler->get_protocols = protocols;
    handler->get_uri = getUri;
    handler->set_uri = setUri;
}

} // namespace

void UseSlowFileSource(int waitMs) {
    waitBeforeOpenMs = waitMs;
    gst_init(nullptr, nullptr);
    // Being static, the element is registered only once per process; later calls only change the
    // wait. The rank above GST_RANK_PRIMARY makes URI lookup prefer it over a file source at
    // primary rank.
    static const bool registered = gst_element_register(
        nullptr, "kestruneslowfilesrc", GST_RANK_PRIMARY + 100, slow_file_src_get_type());
    (void)registered;
}
