// Wave files through libsndfile (every WAV encoding: PCM of any width, float, ADPCM, A-law, mu-law) and
// ALSA's default device, which on a desktop is routed to its sound server. The device is opened and
// set up before playWave returns, so a machine without sound fails at once and says so; an
// asynchronous sound then plays on a thread of its own. As with the system call it stands for, a new
// sound stops the one still playing. Beeps are the X bell.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QFile>
#include <QString>

#include "platform/sound.h"
#include "platform/text_codec.h"
#include "platform/wave_header.h"
#include "platform/x11/x11_display.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vx::platform {
namespace {

constexpr unsigned kLatencyMicroseconds = 250000;

// ALSA prints its reasons to standard error; the result of playWave already tells the caller.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    ~UniqueFd() {
        if (m_fd >= 0)
            close(m_fd);
    }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using PcmPtr = std::unique_ptr<snd_pcm_t, PcmCloser>;

// An open wave file. The descriptor outlives the decoder that reads it (members die in reverse order).
struct WaveFile {
    UniqueFd fd;
    std::unique_ptr<SNDFILE, SndFileCloser> file;
    SF_INFO info{};
};

// Opens the file only when it is a regular file that holds a RIFF/WAVE sound. O_NONBLOCK keeps a
// named pipe or a device from blocking the open.
std::optional<WaveFile> openWave(std::string_view path) {
    const std::string local = localFileName(path);
    UniqueFd fd(open(local.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::vector<std::uint8_t> head(kWaveHeaderProbeSize);
    const ssize_t got = pread(fd.get(), head.data(), head.size(), 0);
    if (got <= 0 || !isRiffWave(std::span(head.data(), static_cast<std::size_t>(got))))
        return std::nullopt;
    WaveFile wave{std::move(fd), nullptr, {}};
    wave.file.reset(sf_open_fd(wave.fd.get(), SFM_READ, &wave.info, SF_FALSE));
    const int major = wave.info.format & SF_FORMAT_TYPEMASK;
    if (!wave.file || (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) || wave.info.channels < 1 ||
        wave.info.samplerate < 1)
        return std::nullopt;
    return wave;
}

PcmPtr openDevice(const SF_INFO& info) {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(quietAlsa); });
    snd_pcm_t* raw = nullptr;
    // Non-blocking open: a device held by another program must not stall the GUI thread.
    if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    PcmPtr pcm(raw);
    if (snd_pcm_nonblock(pcm.get(), 0) < 0 ||
        snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                           static_cast<unsigned>(info.channels), static_cast<unsigned>(info.samplerate), 1,
                           kLatencyMicroseconds) < 0)
        return nullptr;
    return pcm;
}

// Writes the whole sound, then waits until the device has played it; a stop request cuts it short.
bool play(WaveFile& wave, snd_pcm_t* pcm, std::stop_token stop) {
    const auto channels = static_cast<std::size_t>(wave.info.channels);
    const sf_count_t chunkFrames = std::max(64, wave.info.samplerate / 20); // 50 ms: stops react quickly
    std::vector<short> samples(static_cast<std::size_t>(chunkFrames) * channels);
    for (;;) {
        const sf_count_t frames = sf_readf_short(wave.file.get(), samples.data(), chunkFrames);
        if (frames <= 0)
            break;
        const short* at = samples.data();
        snd_pcm_uframes_t left = static_cast<snd_pcm_uframes_t>(frames);
        while (left > 0) {
            if (stop.stop_requested()) {
                snd_pcm_drop(pcm);
                return true;
            }
            snd_pcm_sframes_t written = snd_pcm_writei(pcm, at, left);
            if (written == -EAGAIN)
                continue;
            if (written < 0) {
                if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0)
                    return false;
                continue;
            }
            at += static_cast<std::size_t>(written) * channels;
            left -= static_cast<snd_pcm_uframes_t>(written);
        }
    }
    if (!stop.stop_possible())
        return snd_pcm_drain(pcm) >= 0;
    // Wait for what the device still holds in small steps, so a stop need not wait for the end.
    for (;;) {
        if (stop.stop_requested()) {
            snd_pcm_drop(pcm);
            return true;
        }
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0)
            break;
        const auto ms = std::min<long>(20, 1 + delay * 1000 / wave.info.samplerate);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    return snd_pcm_drain(pcm) >= 0;
}

class AlsaSound final : public Sound {
public:
    ~AlsaSound() override { stopPlaying(); }

    bool playWave(std::string_view path, bool wait) override {
        stopPlaying();
        auto wave = openWave(path);
        if (!wave)
            return false;
        PcmPtr pcm = openDevice(wave->info);
        if (!pcm)
            return false;
        if (wait)
            return play(*wave, pcm.get(), {});
        m_player = std::jthread([w = std::move(*wave), p = std::move(pcm)](std::stop_token stop) mutable {
            play(w, p.get(), stop);
        });
        return true;
    }

    void beep() override {
        try {
            Display* display = x11::guiDisplay();
            XBell(display, 0);
            XFlush(display);
        } catch (const std::runtime_error&) {
            // No X display: there is no bell to ring.
        }
    }

private:
    void stopPlaying() {
        if (m_player.joinable()) {
            m_player.request_stop();
            m_player.join();
        }
    }

    std::jthread m_player;
};

} // namespace

Sound& sound() {
    static AlsaSound instance;
    return instance;
}

} // namespace vx::platform
