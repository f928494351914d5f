#include "platform/alsamaster.h"

#include <QSocketNotifier>
#include <algorithm>
#include <alsa/asoundlib.h>
#include <climits>
#include <cstdint>

namespace {

void silent(const char*, int, const char*, int, const char*, ...) {}

// Keeps ALSA from printing while a device that may not exist is probed (no card, no server).
class QuietAlsa {
public:
    QuietAlsa() : previous_(snd_lib_error) { snd_lib_error_set_handler(silent); }
    ~QuietAlsa() { snd_lib_error_set_handler(previous_); }

private:
    snd_lib_error_handler_t previous_;
};

struct MixerCloser {
    void operator()(snd_mixer_t* mixer) const { snd_mixer_close(mixer); }
};
using MixerPtr = std::unique_ptr<snd_mixer_t, MixerCloser>;

snd_mixer_selem_channel_id_t channelId(int channel) {
    return static_cast<snd_mixer_selem_channel_id_t>(channel);
}

// Sound servers reach ALSA through an external control plugin, whose volume is the server's own,
// cubic in amplitude; a card's own control is taken as linear.
VolumeLaw lawOf(snd_mixer_t* mixer, const QByteArray& device) {
    snd_hctl_t* hctl = nullptr;
    if (snd_mixer_get_hctl(mixer, device.constData(), &hctl) < 0 || !hctl)
        return VolumeLaw::Linear;
    snd_ctl_t* ctl = snd_hctl_ctl(hctl);
    return ctl && snd_ctl_type(ctl) == SND_CTL_TYPE_EXT ? VolumeLaw::Cubic : VolumeLaw::Linear;
}

} // namespace

std::unique_ptr<AlsaMaster> AlsaMaster::open(const QString& device) {
    QuietAlsa quiet;
    snd_mixer_t* raw = nullptr;
    if (snd_mixer_open(&raw, 0) < 0)
        return nullptr;
    MixerPtr mixer(raw);
    const QByteArray name = device.toLocal8Bit();
    if (snd_mixer_attach(mixer.get(), name.constData()) < 0 ||
        snd_mixer_selem_register(mixer.get(), nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer.get()) < 0)
        return nullptr;

    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_name(id, "Master");
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_elem_t* element = snd_mixer_find_selem(mixer.get(), id);
    if (!element || !snd_mixer_selem_has_playback_volume(element))
        return nullptr;
    long minimum = 0;
    long maximum = 0;
    if (snd_mixer_selem_get_playback_volume_range(element, &minimum, &maximum) < 0 ||
        maximum <= minimum)
        return nullptr;

    std::unique_ptr<AlsaMaster> master(new AlsaMaster(mixer.release(), element));
    master->minimum_ = minimum;
    master->maximum_ = maximum;
    master->law_ = lawOf(master->mixer_, name);
    master->refresh();
    master->listen();
    return master;
}

AlsaMaster::AlsaMaster(snd_mixer_t* mixer, snd_mixer_elem_t* element)
    : mixer_(mixer), element_(element) {}

AlsaMaster::~AlsaMaster() {
    notifiers_.clear();
    snd_mixer_close(mixer_);
}

bool AlsaMaster::setValue(uint32_t value) {
    value = std::min(value, maximum());
    if (snd_mixer_selem_set_playback_volume_all(element_, minimum_ + long{value}) < 0)
        return false;
    value_ = value;
    std::ranges::fill(channels_, value);
    return true;
}

bool AlsaMaster::setChannelValues(const std::vector<uint32_t>& values) {
    const std::vector<int> channels = playbackChannels();
    if (values.size() != channels.size())
        return !values.empty() && setValue(std::ranges::max(values));
    for (size_t i = 0; i < channels.size(); ++i) {
        const long volume = minimum_ + long{std::min(values[i], maximum())};
        if (snd_mixer_selem_set_playback_volume(element_, channelId(channels[i]), volume) < 0)
            return false;
    }
    refresh();
    return true;
}

void AlsaMaster::listen() {
    const int count = snd_mixer_poll_descriptors_count(mixer_);
    if (count <= 0)
        return;
    std::vector<pollfd> fds(static_cast<size_t>(count));
    const int filled = snd_mixer_poll_descriptors(mixer_, fds.data(), static_cast<unsigned>(count));
    for (int i = 0; i < filled; ++i) {
        if (!(fds[i].events & POLLIN))
            continue;
        auto notifier = std::make_unique<QSocketNotifier>(fds[i].fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [this] { handleEvents(); });
        notifiers_.push_back(std::move(notifier));
    }
}

void AlsaMaster::handleEvents() {
    if (snd_mixer_handle_events(mixer_) < 0) {
        // The device is gone (the sound server ended): keep the last value and stop listening,
        // or a descriptor that stays readable would wake the event loop without end.
        for (const auto& notifier : notifiers_)
            notifier->setEnabled(false);
        return;
    }
    refresh();
}

void AlsaMaster::refresh() {
    channels_.clear();
    for (const int channel : playbackChannels()) {
        long volume = minimum_;
        snd_mixer_selem_get_playback_volume(element_, channelId(channel), &volume);
        channels_.push_back(
            static_cast<uint32_t>(std::clamp(volume, minimum_, maximum_) - minimum_));
    }
    value_ = channels_.empty() ? 0 : std::ranges::max(channels_);
}

std::vector<int> AlsaMaster::playbackChannels() const {
    std::vector<int> channels;
    for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
        if (snd_mixer_selem_has_playback_channel(element_, channelId(c)))
            channels.push_back(c);
    }
    return channels;
}
