/*
 * Notes which file a playbin's source reads and how long it is as the source is made, and looks
 * again when the stream ends; if the same file has shrunk, an application message is posted. The
 * Watch is attached to the playbin as object data and is deleted with it. The source-setup handler
 * fills the Watch, and the bus sync handler reads it, so WatchForCutShort must run before the
 * source is set up.
 */
#include "platform/cutshort.h"

#include <gst/gst.h>

#include <mutex>

#include <sys/stat.h>

FileLength LengthOf(const QByteArray& path) {
    struct stat status {};
    // A file that cannot be looked at gives size -1, which CutWhilePlaying never counts as cut.
    if (::stat(path.constData(), &status) != 0)
        return {};
    return {status.st_dev, status.st_ino, static_cast<qint64>(status.st_size)};
}

bool CutWhilePlaying(const FileLength& atOpen, const FileLength& now) {
    // Example: a file opened at 1000 bytes that now has the same device and inode and 400 bytes is
    // cut; a file put in its place by rename has another inode and is not.
    return atOpen.size >= 0 && now.size >= 0 && now.device == atOpen.device &&
           now.inode == atOpen.inode && now.size < atOpen.size;
}

namespace {

constexpr const char* WatchKey = "kestrune-cut-short-watch";

// Written on the thread that makes the source, read on the streaming thread at the end.
struct Watch {
    std::mutex lock;
    QByteArray path;
    FileLength atOpen;
};

void noteSource(GstElement* playbin, GstElement* source, gpointer) {
    auto* watch = static_cast<Watch*>(g_object_get_data(G_OBJECT(playbin), WatchKey));
    // A source without a location property leaves the Watch as it was.
    if (!watch || !g_object_class_find_property(G_OBJECT_GET_CLASS(source), "location"))
        return;
    gchar* location = nullptr;
    g_object_get(source, "location", &location, nullptr);
    const QByteArray path(location);
    g_free(location);
    const FileLength length = LengthOf(path);
    const std::lock_guard held(watch->lock);
    watch->path = path;
    watch->atOpen = length;
}

} // namespace

void WatchForCutShort(GstElement* playbin) {
    g_object_set_data_full(G_OBJECT(playbin), WatchKey, new Watch,
                           [](gpointer data) { delete static_cast<Watch*>(data); });
    g_signal_connect(playbin, "source-setup", G_CALLBACK(noteSource), nullptr);
}

void PostIfCutShort(GstBus* bus, GstMessage* message) {
    // Only an element's end of stream can carry the Watch; any other element finds none and
    // returns at the next check.
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_EOS || !GST_IS_ELEMENT(GST_MESSAGE_SRC(message)))
        return;
    auto* watch =
        static_cast<Watch*>(g_object_get_data(G_OBJECT(GST_MESSAGE_SRC(message)), WatchKey));
    if (!watch)
        return;
    QByteArray path;
    FileLength atOpen;
    {
        // The values are copied under the lock because noteSource may write them from another
        // thread.
        const std::lock_guard held(watch->lock);
        path = watch->path;
        atOpen = watch->atOpen;
    }
    if (path.isEmpty() || !CutWhilePlaying(atOpen, LengthOf(path)))
        return;
    // Posted from inside the sync handler, this message enters the bus ahead of the end of stream
    // being handled.
    gst_bus_post(bus, gst_message_new_application(GST_MESSAGE_SRC(message),
                                                  gst_structure_new_empty(CutShortMessage)));
}
