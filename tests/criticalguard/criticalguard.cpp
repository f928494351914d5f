// Every test program is linked with this: a GLib or GStreamer critical (a library's broken promise,
// often the step before a crash or corrupted memory) ends the test that meets it at once, with its
// stack, instead of scrolling by. A few criticals that GStreamer's own elements raise on broken
// files, harmless and beyond the program's reach, are let through, each with its reason.

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Tolerated {
    const char* domain;
    const char* message; // the start of it
    const char* why;
};

const Tolerated tolerated[] = {
    // avidemux (GStreamer 1.22), given an AVI cut off after its headers, asks its flow combiner
    // about a stream pad it never made; the file then fails as it must.
    {"GStreamer-Base", "gst_flow_combiner_update_pad_flow: assertion 'pad != NULL' failed",
     "avidemux on an AVI with no stream data"},
};

const char* fieldOf(const GLogField* fields, gsize count, const char* key) {
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, key) == 0 && fields[i].length < 0)
            return static_cast<const char*>(fields[i].value);
    }
    return "";
}

GLogWriterOutput guard(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    const GLogWriterOutput written = g_log_writer_default(level, fields, count, nullptr);
    if (!(level & G_LOG_LEVEL_CRITICAL))
        return written;
    const char* domain = fieldOf(fields, count, "GLIB_DOMAIN");
    const char* message = fieldOf(fields, count, "MESSAGE");
    for (const Tolerated& t : tolerated) {
        if (std::strcmp(domain, t.domain) == 0 &&
            std::strncmp(message, t.message, std::strlen(t.message)) == 0)
            return written;
    }
    std::fprintf(stderr, "A critical ends the test: %s: %s\n", domain, message);
    std::abort();
}

// Before main(), so the guard stands before any library writes a word.
[[maybe_unused]] const bool installed = [] {
    g_log_set_writer_func(guard, nullptr, nullptr);
    return true;
}();

} // namespace
