#pragma once

#include "platform/heardpeaks.h"
#include "platform/loudness.h"

#include <QString>
#include <cstdint>
#include <functional>

typedef struct _GstElement GstElement;

// Kestrune's own sound after decoding: mixed down to mono or stereo -> levelling gain -> level (raw
// peaks) -> wave volume -> master volume -> sink.
// One process-wide stage serves every media player. Gains and peaks may be touched from any thread.
class OutputStage {
public:
    static OutputStage& instance();

    // Gains as linear factors, 0.0 to 1.0 (others are clamped). The wave gain is Kestrune's own
    // volume; the master gain stays at 1.0 where the system's master volume is used instead. Both
    // are platform state, kept in $XDG_STATE_HOME/Quillmoor/KestruneOutput.conf across runs.
    void setWaveGain(double gain);
    double waveGain() const;
    void setMasterGain(double gain);
    double masterGain() const;
    // The gain that brings a movie to the loudness asked for, as a linear factor (clamped to 0.0
    // to 10.0, +20 dB), given by this rule for the file of each new sink bin as its pipeline is
    // made (on the interface thread); 1.0 without a rule. Fixed for the bin's life, so the sound
    // of a movie opened ahead is levelled as it is decoded, before its play. Ahead of the meter's
    // level and of both volumes: the row's volumes act on the levelled sound and the meter shows
    // what is heard.
    using LevellingRule = std::function<double(const QString& file)>;
    void setLevellingRule(LevellingRule rule);
    // The levelling gain of a bin made by createAudioSink; 1.0 for anything else.
    double levellingGain(GstElement* audioSink) const;

    // The largest sample magnitude per channel (0 to 32768, in 16-bit units) heard since the
    // previous reading, measured before both gains; 0 while nothing plays. What is heard is the
    // level interval (20 ms) that holds a sound, shown for an interval's time from the moment the
    // pipeline's clock says all of it has played, not when it is decoded: so never before the
    // sound, and at most 20 ms after. Readings faster than that all give the level of one interval.
    // Mono sound counts the same on both channels.
    using Peaks = ChannelPeaks;
    Peaks takePeaks();
    // The same as of a recent moment of the steady clock (std::chrono::steady_clock, in ns): what
    // a reading at that moment would have given. Moments later than now are read now; a moment
    // before the previous reading reads that instant alone.
    Peaks takePeaksUntil(int64_t steadyNs);
    // The steady clock's time now, in ns.
    static int64_t steadyNowNs();

    // The loudness of what is heard from now (the levelled sound, before both volumes, as the
    // meter reads it) until the end, for a level analysis.
    void beginHeardLoudness();
    Loudness endHeardLoudness();

    // A new audio sink bin for a media player (playbin's "audio-sink"): the elements above, and the
    // system's sink or a clock-synchronised null sink where there is no audio device, which the bin
    // opens as it starts (a GStreamer thread's work: it talks to the sound server). The reference
    // is floating, as for a newly made element; nullptr when a plugin is missing.
    GstElement* createAudioSink(const QString& file = QString());

    // Said once for each time without sound, whatever its cause: the sound device went away while
    // a movie played (its sink failed: noteSoundLost says whether that is news), or a movie's bin
    // found none where one opened before (the bin posts an application message of this name to
    // its bus as it starts).
    static constexpr const char* SoundAwayMessage = "kestrune-sound-away";
    bool noteSoundLost();
    // The sound of a sink bin made by createAudioSink is over for the readings from now (a stop, a
    // close), though its pipeline stops a moment later, on a thread of its own.
    void stopHearing(GstElement* audioSink);
    // Whether the sink that a bin made by createAudioSink chose is no longer the one to play to:
    // it opened the sound device, and a sink of the device failed since (a stream made before the
    // sound server went away is gone with it), or it found none, though the device opened before
    // (it may be back). A new bin opens the device afresh.
    bool deviceOutdated(GstElement* audioSink);

private:
    friend struct OutputStageInternals;
    OutputStage();
    // Writes both gains to their file.
    void saveGains() const;
    struct State;
    State* state_;
};
