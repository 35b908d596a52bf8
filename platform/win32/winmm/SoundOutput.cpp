#include "win32/winmm/SoundOutput.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace lumeno::win32 {

// The hand-over between callers and the output thread. It is never destroyed: the thread
// may still be in the middle of a sound when the process ends.
struct SoundOutput::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<WaveFile> next;
    std::uint64_t requests = 0;
    bool threadStarted = false;
};

namespace {

// Small pieces, so that a newer sound is taken up soon.
constexpr std::size_t kPieceBytes = 4096;

std::optional<pa_sample_format_t> SampleFormat(std::uint16_t bits) {
    switch (bits) {
        case 8:
            return PA_SAMPLE_U8;
        case 16:
            return PA_SAMPLE_S16LE;
        case 24:
            return PA_SAMPLE_S24LE;
        case 32:
            return PA_SAMPLE_S32LE;
    }
    return std::nullopt;
}

// Plays `sound` to its end unless a newer request comes (requests moves past `request`).
void PlayOnServer(const WaveFile& sound, std::uint64_t request, SoundOutput::State& state) {
    const auto format = SampleFormat(sound.BitsPerSample());
    if (!format || sound.Samples().empty()) return;
    pa_sample_spec spec{};
    spec.format = *format;
    spec.rate = sound.FramesPerSecond();
    spec.channels = static_cast<std::uint8_t>(sound.Channels());
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Lumeno", PA_STREAM_PLAYBACK, nullptr, "alert",
                                      &spec, nullptr, nullptr, &error);
    if (stream == nullptr) return;  // no sound server: nothing to hear
    const std::vector<std::uint8_t>& samples = sound.Samples();
    const std::size_t piece = kPieceBytes - kPieceBytes % sound.BytesPerFrame();
    bool replaced = false;
    for (std::size_t at = 0; at < samples.size() && !replaced;) {
        const std::size_t length = std::min(piece, samples.size() - at);
        if (pa_simple_write(stream, samples.data() + at, length, &error) < 0) break;
        at += length;
        std::lock_guard lock(state.mutex);
        replaced = state.requests != request;
    }
    if (replaced) {
        pa_simple_flush(stream, &error);
    } else {
        pa_simple_drain(stream, &error);
    }
    pa_simple_free(stream);
}

void OutputThread(SoundOutput::State& state) {
    for (;;) {
        std::unique_lock lock(state.mutex);
        state.wake.wait(lock, [&] { return state.next.has_value(); });
        WaveFile sound = std::move(*state.next);
        state.next.reset();
        const std::uint64_t request = state.requests;
        lock.unlock();
        PlayOnServer(sound, request, state);
    }
}

}  // namespace

SoundOutput::State& SoundOutput::Shared() {
    static State* state = new State;
    return *state;
}

void SoundOutput::Play(WaveFile sound) {
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    state.next = std::move(sound);
    ++state.requests;
    if (!state.threadStarted) {
        std::thread(OutputThread, std::ref(state)).detach();
        state.threadStarted = true;
    }
    state.wake.notify_one();
}

}  // namespace lumeno::win32
