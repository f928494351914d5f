#pragma once

#include <QSize>

#include <cstdint>
#include <memory>

typedef struct _GstVideoFrame GstVideoFrame;

// Converts a movie's frames into the X server's pixel layout (BGRx, 32 bits a pixel), scaled to a
// size of the caller's. FFmpeg's scaler does it for the formats decoders give (planar and packed
// YUV, RGB) and scales bilinearly in the same pass: a 1080p frame shrunk to 640 x 360 takes it
// about a fifth of the time GStreamer's converter takes. Any other format goes through GStreamer's
// converter. The frame's colour matrix and range are honoured either way.
//
// Not thread-safe: one converter for one stream of frames.
class FrameConverter {
public:
    FrameConverter();
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // Writes the frame at `size` into `target`, `size`'s height of rows of `stride` bytes (at
    // least 4 a pixel). False when the frame cannot be converted.
    bool convert(const GstVideoFrame& frame, QSize size, uint8_t* target, int stride);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
