#pragma once

#include <QColor>
#include <QMetaType>
#include <QSize>
#include <QString>

// Movie files for tests and benchmarks, generated on first use with GStreamer (gst-launch-1.0) or
// FFmpeg from Debian, never downloaded. Each is made once into <build>/fixtures and reused by later
// tests and runs; a changed recipe gives a new file name, so a stale file is never used.
//
//   const QString path = Fixture(FixtureKind::MotionJpegAvi);
//   QVERIFY2(!path.isEmpty(), "fixture could not be made");
//
// Unless stated, a picture is the SMPTE colour bars (seven vertical bars across the top two thirds:
// white, yellow, cyan, green, magenta, red, blue, at 75 %) and a sound is a 440 Hz sine at half of
// full scale (a 16-bit peak of about 16384) on every channel.
enum class FixtureKind {
    // AVI, Motion JPEG 160 x 120 at 25 fps, 2.0 s; PCM 16-bit stereo 44.1 kHz.
    MotionJpegAvi,
    // QuickTime MOV, Photo-JPEG 176 x 144 at 25 fps, 2.0 s; PCM 16-bit stereo 44.1 kHz.
    QuickTimeMov,
    // MPEG program stream (avmux_mpeg), MPEG-2 video (mpeg2enc) 352 x 240 at 29.97 fps, 2.0 s;
    // MPEG-1 audio layer II stereo 44.1 kHz.
    MpegProgram,
    // MPEG-1 system stream, MPEG-1 video (mpeg2enc) 320 x 240 at 25 fps, 2.0 s; MPEG-1 audio
    // layer II stereo 44.1 kHz.
    Mpeg1Video,
    // AVI, Cinepak 160 x 120 at 15 fps, 2.0 s; PCM 8-bit mono 22.05 kHz.
    Cinepak,
    // AVI, Microsoft Video 1 160 x 120 at 15 fps, 2.0 s; PCM 8-bit mono 22.05 kHz.
    MsVideo1,
    // QuickTime MOV, Sorenson Video (SVQ1) 160 x 120 at 15 fps, 2.0 s; PCM 16-bit stereo 22.05 kHz.
    SorensonVideo,
    // QuickTime MOV, QuickTime RLE (Animation) 160 x 120 at 15 fps, 2.0 s; PCM 16-bit stereo
    // 22.05 kHz.
    QuickTimeRle,
    // QuickTime MOV, PNG (lossless) 160 x 120 at 25 fps, 1.0 s, no sound: a checkerboard of single
    // pixels in two colours (FixtureCheckerColours), the top-left pixel the first colour.
    Checkerboard,
    // AVI, Motion JPEG 160 x 120 at 25 fps, 1.0 s, no sound: every pixel FixtureSolidColour (JPEG
    // coded, so a few steps off).
    SolidColour,
    // WAV, PCM 16-bit stereo 44.1 kHz, 2.0 s, no picture: 440 Hz, left at half of full scale (peak
    // 16384), right at a quarter (peak 8192).
    AudioOnly,
    // WAV, PCM 16-bit mono 44.1 kHz, 1.0 s, no picture: silence but for one 10 ms burst of 1 kHz
    // at half of full scale (peak 16384) from 0.500 s to 0.510 s.
    Burst,
    // AVI, Motion JPEG 160 x 120 at 25 fps, 2.0 s, no sound.
    VideoOnly,
    // The first 40 % of the bytes of MotionJpegAvi (no index, the last frames cut).
    TruncatedAvi,
    // The first half of the bytes of MpegProgram.
    TruncatedMpeg,
    // The first 2048 bytes of MotionJpegAvi: its headers and not one frame or sample.
    HeaderOnlyAvi,
    // A short text file named .avi.
    NotAMovie,
    // AVI, Motion JPEG 640 x 480 at 25 fps, 20.0 s, the bars scrolling; PCM 16-bit stereo
    // 44.1 kHz. For benchmarks (about 30 MB, a few seconds to make).
    Benchmark640,
    // WAV, PCM 16-bit 5.1 (front left, front right, centre, LFE, rear left, rear right) 44.1 kHz,
    // 2.0 s, no picture: 440 Hz at half of full scale in the centre channel only.
    CentreOnly51,
    // AVI, Motion JPEG 640 x 480 at 25 fps, 4.0 s, black but for white frames while a tone plays;
    // PCM 16-bit mono 44.1 kHz: 1 kHz at half of full scale for 100 ms from 0.31 s (within a
    // level interval, not at its start) and every second after. For the benchmark of the meter
    // against the sound.
    BurstsOnWhite,
    // Matroska, FFV1 (lossless) 160 x 120 at 25 fps, 1.0 s, no sound, pixels twice as wide as
    // high (2:1), so shown 320 x 120: the checkerboard of Checkerboard.
    AnamorphicCheckerboard,
    // MPEG program stream, MPEG-2 video 160 x 120 flagged 16:9 (pixels 4:3, shown 213 x 120) at
    // 25 fps, 2.0 s; MPEG-1 audio layer II stereo 44.1 kHz.
    AnamorphicMpeg,
    // AVI, uncompressed 24-bit RGB 160 x 120 at 15 fps, 1.0 s, no sound, as FFmpeg writes it (its
    // stream header gives GStreamer a pixel aspect ratio of -1/1): the colour bars.
    RawRgbAvi,
    // AVI, Motion JPEG 160 x 120 at 25 fps, 6.0 s: red for 2 s, then green (0, 255, 0) for 2 s,
    // then blue for 2 s; PCM 16-bit stereo 44.1 kHz, the tone at a pitch of the colour: 440 Hz
    // while red, 880 Hz while green, 1320 Hz while blue. For watching and hearing a play over
    // time.
    ColourSteps,
    // QuickTime MOV, PCM 16-bit in 8 channels without positions (the container does not say
    // which is which; the usual order for 7.1 is front left, front right, centre, LFE, rear left,
    // rear right, side left, side right) 44.1 kHz, 2.0 s, no picture: 440 Hz at half of full scale
    // in the third channel only.
    CentreOnly71Pcm,
    // WAV, PCM 16-bit mono 44.1 kHz, 2.0 s, no picture: 440 Hz at half of full scale.
    Mono,
    // QuickTime MOV, uncompressed RGB 320 x 240 at 5 fps, 1.0 s, no sound: the colour bars, with a
    // display rotation of 90 degrees counter-clockwise in the track's matrix (FFmpeg's
    // "rotate=90"), so shown 240 x 320 with the bars' top at the left, the white bar at the bottom.
    TurnedLeft,
    // As TurnedLeft, turned 180 degrees: shown 320 x 240 upside down.
    TurnedOver,
    // As TurnedLeft, turned 90 degrees clockwise ("rotate=270"): shown 240 x 320 with the bars'
    // top at the right, the white bar at the top.
    TurnedRight,
    // A PNG picture (the colour bars 160 x 120) named .avi.
    StillImage,
    // MP4, H.264 320 x 240 at 25 fps, 2.0 s, the colour bars; AAC 5.1 48 kHz: 440 Hz at half of
    // full scale in the centre channel only.
    H264Aac51,
    // MP4, H.264 1280 x 720 at 25 fps, 1.0 s, no sound: the colour bars. Larger than any stage.
    H264Hd,
    // MP4, AAC 7.1 48 kHz, 2.0 s, no picture: 440 Hz at half of full scale in the centre only.
    Aac71,
    // Matroska, AC-3 5.1 48 kHz, 2.0 s, no picture: 440 Hz at half of full scale in the centre
    // only.
    Ac351,
    // As ColourSteps in 1.8 s: red, green and blue for 0.6 s each (15 frames), each with its pitch.
    ColourStepsShort,
    // AVI, Motion JPEG 160 x 120 at 25 fps, 3.0 s, grey; PCM 16-bit stereo 48 kHz: 1 kHz at
    // -12 dBFS on both channels (-12 LUFS). For levelling: a loud movie.
    LoudTone,
    // As LoudTone at -32 dBFS (-32 LUFS): a quiet movie.
    QuietTone,
    // AVI, MPEG-4 Visual (FFmpeg's mpeg4) 640 x 480 at 25 fps, 10.0 s, the bars; PCM 16-bit stereo
    // 48 kHz, 1 kHz at half of full scale. For the benchmark of measuring loudness.
    Mpeg4Pcm640,
    // MP4, H.264 1920 x 1080 at 25 fps, 10.0 s, the bars; AAC stereo 48 kHz, 1 kHz at half of full
    // scale. For the benchmark of measuring loudness.
    H264Aac1080,
};

Q_DECLARE_METATYPE(FixtureKind)

struct FixtureFacts {
    int width = 0; // frame size; 0 x 0 without a picture
    int height = 0;
    int lengthMs = 0; // nominal length; 0 for the broken files
    bool sound = false;
    int displayWidth = 0; // the width shown when the pixels are not square; 0 when they are

    QSize displaySize() const { return QSize(displayWidth ? displayWidth : width, height); }
};

// The path of the fixture, made now if it is not in the cache yet; empty (with a warning that says
// why) when it cannot be made.
QString Fixture(FixtureKind kind);
FixtureFacts FixtureInfo(FixtureKind kind);
// Where fixtures are kept: <build>/fixtures.
QString FixtureDirectory();

// The colour of every pixel of SolidColour.
inline const QColor FixtureSolidColour(200, 60, 40);
// The two colours of Checkerboard, the first at the top-left pixel.
inline const QColor FixtureCheckerColours[2] = {QColor(255, 0, 0), QColor(0, 255, 0)};
