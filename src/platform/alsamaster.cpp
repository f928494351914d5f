#include "platform/alsamaster.h"

#include <alsa/asoundlib.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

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

// The channels the element has, in ALSA's order.
std::vector<int> playbackChannels(snd_mixer_elem_t* element) {
    std::vector<int> channels;
    for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
        if (snd_mixer_selem_has_playback_channel(element, channelId(c)))
            channels.push_back(c);
    }
    return channels;
}

} // namespace

struct AlsaMaster::Shared {
    enum class Opening { Waiting, Opened, Failed };

    explicit Shared(QByteArray name) : device(std::move(name)), wake(eventfd(0, EFD_CLOEXEC)) {}
    ~Shared() {
        if (wake >= 0)
            ::close(wake);
    }

    const QByteArray device;
    const int wake;
    std::mutex mutex;
    std::condition_variable changed;
    Opening opening = Opening::Waiting;
    // The owner has gone (or never took the master): the thread closes the mixer and ends.
    bool abandoned = false;
    bool finished = false;
    // Set once, as the device opens.
    long minimum = 0;
    long maximum = 0;
    VolumeLaw law = VolumeLaw::Linear;
    // The values as last set or seen, and the write still to make.
    std::vector<uint32_t> channels;
    std::optional<std::vector<uint32_t>> pending;

    void wakeUp() const {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake, &one, sizeof one);
    }

    uint32_t top() const { return static_cast<uint32_t>(maximum - minimum); }

    // On the mixer's thread, from here to the end.
    void run();
    snd_mixer_elem_t* openElement(snd_mixer_t* mixer);
    void refresh(snd_mixer_elem_t* element);
    void write(snd_mixer_elem_t* element, const std::vector<uint32_t>& values);
    bool stillWanted();
};

snd_mixer_elem_t* AlsaMaster::Shared::openElement(snd_mixer_t* mixer) {
    if (snd_mixer_attach(mixer, device.constData()) < 0 ||
        snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0)
        return nullptr;
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_name(id, "Master");
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_elem_t* element = snd_mixer_find_selem(mixer, id);
    if (!element || !snd_mixer_selem_has_playback_volume(element))
        return nullptr;
    long low = 0;
    long high = 0;
    if (snd_mixer_selem_get_playback_volume_range(element, &low, &high) < 0 || high <= low)
        return nullptr;
    std::lock_guard lock(mutex);
    minimum = low;
    maximum = high;
    law = lawOf(mixer, device);
    return element;
}

// The values the device holds, unless a write of the interface's is still to be made.
void AlsaMaster::Shared::refresh(snd_mixer_elem_t* element) {
    std::vector<uint32_t> read;
    for (const int channel : playbackChannels(element)) {
        long volume = minimum;
        if (snd_mixer_selem_get_playback_volume(element, channelId(channel), &volume) < 0)
            return;
        read.push_back(static_cast<uint32_t>(std::clamp(volume, minimum, maximum) - minimum));
    }
    std::lock_guard lock(mutex);
    if (!pending)
        channels = std::move(read);
}

void AlsaMaster::Shared::write(snd_mixer_elem_t* element, const std::vector<uint32_t>& values) {
    const std::vector<int> present = playbackChannels(element);
    if (values.size() != present.size()) {
        const uint32_t loudest = values.empty() ? 0 : std::ranges::max(values);
        snd_mixer_selem_set_playback_volume_all(element, minimum + long{std::min(loudest, top())});
        return;
    }
    for (size_t i = 0; i < present.size(); ++i) {
        snd_mixer_selem_set_playback_volume(element, channelId(present[i]),
                                            minimum + long{std::min(values[i], top())});
    }
}

bool AlsaMaster::Shared::stillWanted() {
    std::lock_guard lock(mutex);
    return !abandoned;
}

void AlsaMaster::Shared::run() {
    MixerPtr mixer;
    snd_mixer_elem_t* element = nullptr;
    {
        QuietAlsa quiet;
        snd_mixer_t* raw = nullptr;
        if (snd_mixer_open(&raw, 0) == 0) {
            mixer.reset(raw);
            element = openElement(mixer.get());
        }
    }
    if (element)
        refresh(element);
    {
        std::lock_guard lock(mutex);
        opening = element ? Opening::Opened : Opening::Failed;
    }
    changed.notify_all();

    bool listening = element != nullptr;
    while (element && stillWanted()) {
        std::vector<pollfd> fds(1, pollfd{wake, POLLIN, 0});
        if (listening) {
            const int count = snd_mixer_poll_descriptors_count(mixer.get());
            fds.resize(1 + static_cast<size_t>(std::max(count, 0)));
            snd_mixer_poll_descriptors(mixer.get(), fds.data() + 1, static_cast<unsigned>(count));
        }
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(wake, &count, sizeof count);
            std::optional<std::vector<uint32_t>> values;
            {
                std::lock_guard lock(mutex);
                values = pending;
            }
            // The values written stand until the device's change events tell otherwise: read
            // back at once, a device that is going reads as nothing. One gone takes no writes.
            if (values && listening)
                write(element, *values);
            std::lock_guard lock(mutex);
            if (pending == values)
                pending.reset();
        }
        bool events = false;
        for (size_t i = 1; i < fds.size(); ++i)
            events = events || fds[i].revents != 0;
        if (events) {
            // The device is gone (the sound server ended): keep the last values and stop
            // listening, or a descriptor that stays readable would wake the thread without end.
            if (snd_mixer_handle_events(mixer.get()) < 0)
                listening = false;
            else
                refresh(element);
        }
    }
    mixer.reset();
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    changed.notify_all();
}

std::unique_ptr<AlsaMaster> AlsaMaster::open(const QString& device,
                                             std::chrono::milliseconds wait) {
    auto shared = std::make_shared<Shared>(device.toLocal8Bit());
    if (shared->wake < 0)
        return nullptr;
    std::thread([shared] { shared->run(); }).detach();
    std::unique_lock lock(shared->mutex);
    shared->changed.wait_for(lock, wait,
                             [&] { return shared->opening != Shared::Opening::Waiting; });
    if (shared->opening != Shared::Opening::Opened) {
        shared->abandoned = true;
        lock.unlock();
        shared->wakeUp();
        return nullptr;
    }
    lock.unlock();
    std::unique_ptr<AlsaMaster> master(new AlsaMaster(shared));
    master->maximum_ = shared->top();
    master->law_ = shared->law;
    return master;
}

AlsaMaster::AlsaMaster(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

AlsaMaster::~AlsaMaster() {
    std::unique_lock lock(shared_->mutex);
    shared_->abandoned = true;
    lock.unlock();
    shared_->wakeUp();
    // A device that does not answer is not waited for long: its thread ends on its own.
    lock.lock();
    shared_->changed.wait_for(lock, std::chrono::seconds(1), [this] { return shared_->finished; });
}

uint32_t AlsaMaster::value() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->channels.empty() ? 0 : std::ranges::max(shared_->channels);
}

std::vector<uint32_t> AlsaMaster::channelValues() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->channels;
}

bool AlsaMaster::setValue(uint32_t value) {
    std::vector<uint32_t> values;
    {
        std::lock_guard lock(shared_->mutex);
        values.assign(std::max<size_t>(shared_->channels.size(), 1), std::min(value, maximum_));
    }
    return setChannelValues(values);
}

bool AlsaMaster::setChannelValues(const std::vector<uint32_t>& values) {
    if (values.empty())
        return false;
    {
        std::lock_guard lock(shared_->mutex);
        std::vector<uint32_t> clamped = values;
        for (uint32_t& v : clamped)
            v = std::min(v, maximum_);
        if (clamped.size() != shared_->channels.size())
            clamped.assign(std::max<size_t>(shared_->channels.size(), 1),
                           std::ranges::max(clamped));
        shared_->channels = clamped;
        shared_->pending = std::move(clamped);
    }
    shared_->wakeUp();
    return true;
}
