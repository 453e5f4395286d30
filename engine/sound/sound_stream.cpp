#include "engine/sound/sound_stream.h"

#include <cstring>
#include <limits>

#include "engine/base/byte_order.h"
#include "engine/sound/sound_device.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Holds the stream's lock for one scope.
class Hold {
public:
    explicit Hold(CriticalSection& cs) : m_cs(cs) { m_cs.Enter(); }
    ~Hold() { m_cs.Leave(); }
    // A copy would leave the section a second time when it is destroyed.
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    CriticalSection& m_cs;
};

}  // namespace

// The refill thread works on this object's members, so it has to be joined before they are
// destroyed.
SoundStream::~SoundStream() { Release(); }

int SoundStream::Init(SoundDevice* device, int startThread) {
    Release();
    if (!m_buffer.Create(device, 1, 2, 1, 44100, 2, 16, 0x181E8)) return 0;
    std::int32_t volume = 0, pan = 0;
    std::uint32_t frequency = 0;
    m_buffer.m_device->GetVolume(m_buffer.m_buffer, &volume);
    m_buffer.m_device->GetPan(m_buffer.m_buffer, &pan);
    m_buffer.m_device->GetFrequency(m_buffer.m_buffer, &frequency);
    m_buffer.SetVolume(volume);
    m_buffer.SetPan(pan);
    m_buffer.SetFrequency(frequency);
    m_halfSize = kHalfBytes;
    if (!m_events.Create(kEvents)) {
        Release();
        return 0;
    }
    plat::AudioNotify notes[kEvents];
    for (int i = 0; i < kEvents; ++i) {
        notes[i].events = &m_events;
        notes[i].index = i;
    }
    // Indices 0 and 1 mark the starts of the halves and 2 the stop. Indices 3 to 11 are the 100 ms
    // steps inside the first half and 12 to 20 those inside the second: k = 9 gives 158760 at
    // index 11 and 335160 at index 20.
    notes[0].offset = 0;
    notes[1].offset = kHalfBytes;
    notes[2].offset = plat::kAudioNotifyStop;
    for (int k = 1; k <= 9; ++k) {
        notes[2 + k].offset = kStepBytes * k;
        notes[11 + k].offset = kHalfBytes + kStepBytes * k;
    }
    if (!m_buffer.SetNotifications(notes, kEvents)) {
        Release();
        return 0;
    }
    // Set before the thread starts, because RefillRoutine tests it first and would return at once
    // on 0.
    m_running = 1;
    if (startThread && !m_thread.Start(RefillRoutine, this)) {
        Release();
        return 0;
    }
    return 1;
}

int SoundStream::Release() {
    m_ogg.Clear();
    // Cleared before the signal; otherwise the woken thread could still see 1 and go back to
    // waiting, and the join would not end.
    m_running = 0;
    // The refill thread sleeps until a notification; the stop event wakes it to leave.
    m_events.Signal(kEventStopped);
    m_thread.Join();
    // Only after the join, since the thread waits on these events and fills m_buffer.
    m_events.Destroy();
    {
        Hold hold(m_fileLock);
        m_file.reset();
    }
    m_buffer.Release();
    return 1;
}

int SoundStream::Close() {
    m_buffer.Stop();
    Hold hold(m_fileLock);
    m_ogg.Clear();
    // A notification handled after this finds no file, so Fill leaves the buffer alone.
    m_file.reset();
    m_elapsed = 0;
    m_dataStart = 0;
    m_dataSize = 0;
    m_remaining = 0;
    m_kind = 0;
    m_unplayed = 0;
    return 1;
}

int SoundStream::Open(const char* path, std::uint32_t offset, std::uint16_t kind) {
    Close();
    {
        Hold hold(m_fileLock);
        m_file = plat::Files().Open(path, plat::FileMode::Read);
        if (!m_file) return 0;
        // A WAV piece needs its data tag at byte 36, so one with further chunks before the data is
        // refused. The raw header has the loop start at byte 1 and the data size at byte 5.
        const std::uint32_t headerBytes = kind == kKindWav ? 44 : 9;
        std::uint8_t h[44];
        // h is filled only when this succeeds, so the later reads of it test ok first.
        bool ok = m_file->Seek(offset) && m_file->Read(h, headerBytes) == headerBytes;
        if (ok && kind == kKindWav)
            ok = std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVE", 4) == 0 &&
                 std::memcmp(h + 12, "fmt ", 4) == 0 && std::memcmp(h + 36, "data", 4) == 0;
        std::uint32_t dataSize = ok ? GetU32(h + (kind == kKindWav ? 40 : 5)) : 0;
        std::uint32_t loopStart = ok && kind == kKindRaw ? GetU32(h + 1) : 0;
        // The header is untrusted: the data ends where the file does, an empty piece is
        // refused, and a loop point outside the data loops from its start.
        const std::int64_t available =
            static_cast<std::int64_t>(m_file->Size()) - (static_cast<std::int64_t>(offset) + headerBytes);
        // A raw piece at offset 100 of a 1109-byte file has 1000 bytes after its header; a stated
        // size of 5000 becomes 1000.
        if (ok && static_cast<std::int64_t>(dataSize) > available)
            dataSize = available > 0 ? static_cast<std::uint32_t>(available) : 0;
        // m_remaining is signed 32-bit.
        if (dataSize > 0x7FFFFFFF) dataSize = 0x7FFFFFFF;
        if (!ok || dataSize == 0) {
            m_file.reset();
            return 0;
        }
        if (loopStart >= dataSize) loopStart = 0;
        m_dataStart = offset + headerBytes;
        m_dataSize = dataSize;
        m_remaining = static_cast<std::int32_t>(dataSize);
        m_loopStart = loopStart;
        m_kind = kind;
        m_elapsed = 0;
        m_endState = kLoop;
        m_unplayed = 1;
    }
    m_buffer.Stop();
    m_buffer.Rewind();
    // Outside the scope above, because Fill takes the lock itself.
    Fill(0);
    return 1;
}

int SoundStream::OpenWav(const char* path, std::uint32_t offset) { return Open(path, offset, kKindWav); }

int SoundStream::OpenRaw(const char* path, std::uint32_t offset) { return Open(path, offset, kKindRaw); }

int SoundStream::Play(std::uint32_t loop) {
    bool refill = false;
    {
        Hold hold(m_fileLock);
        m_endState = loop ? kLoop : kOnce;
        // The open filled the first half as if looping; a piece that ends within that half
        // (also one that fills it exactly) played once must not repeat, so the first half
        // is filled again from the start.
        if (m_unplayed && !loop && m_file && m_dataSize <= kHalfBytes) {
            m_file->Seek(m_dataStart);
            m_remaining = static_cast<std::int32_t>(m_dataSize);
            refill = true;
        }
        m_unplayed = 0;
    }
    if (refill) Fill(0);
    return m_buffer.Play(1);
}

int SoundStream::Stop() { return m_buffer.Stop(); }

void SoundStream::ReadFile(std::uint8_t* dest, std::uint32_t bytes) {
    const std::size_t got = m_file->Read(dest, bytes);
    // A file that ends early plays silence, never stale bytes.
    if (got < bytes) std::memset(dest + got, 0, bytes - got);
}

std::uint32_t SoundStream::ReadData(std::uint8_t* dest, std::uint32_t count) {
    if (m_endState == kEnded) {
        std::memset(dest, 0, count);
        return count;
    }
    const std::int64_t rest = static_cast<std::int64_t>(m_remaining) - count;
    if (rest > 0) {
        m_remaining = static_cast<std::int32_t>(rest);
        ReadFile(dest, count);
        return count;
    }
    // rest is zero or negative here, so this equals the old m_remaining: with 1000 left and 1500
    // asked, rest is -500 and 1000 are delivered. The caller asks again for the other 500, which
    // come from the loop point, or are silence once the state is kEnded.
    const auto delivered = static_cast<std::uint32_t>(count + rest);
    ReadFile(dest, delivered);
    m_file->Seek(static_cast<std::uint64_t>(m_dataStart) + m_loopStart);
    m_remaining = static_cast<std::int32_t>(m_dataSize - m_loopStart);
    if (m_endState == kOnce) m_endState = kEnded;
    return delivered;
}

// A 50000-byte piece looping from 10000 fills a 176400-byte half with reads of 50000, three of
// 40000 and one of 6400, leaving 33600 for the next fill. Played once, it gives 50000 bytes and
// then 126400 of silence.
void SoundStream::FillRegion(std::uint8_t* dest, std::uint32_t bytes) {
    std::uint32_t done = 0;
    int stalls = 0;
    while (done < bytes) {
        const std::uint32_t n = ReadData(dest + done, bytes - done);
        if (n == 0) {
            // Two reads without a byte: the data cannot move on, so the rest is silence.
            if (++stalls >= 2) {
                std::memset(dest + done, 0, bytes - done);
                return;
            }
            continue;
        }
        stalls = 0;
        done += n;
    }
}

int SoundStream::Fill(int half) {
    // Held for the whole fill, so Close cannot drop the file between two reads.
    Hold hold(m_fileLock);
    if (!m_buffer.m_buffer || !m_file) return 0;
    if (!m_buffer.Lock(half ? kHalfBytes : 0, kHalfBytes)) return 0;
    if (m_kind == kKindWav || m_kind == kKindRaw) {
        FillRegion(static_cast<std::uint8_t*>(m_buffer.m_lock1), m_buffer.m_lockBytes1);
        if (m_buffer.m_lock2) FillRegion(static_cast<std::uint8_t*>(m_buffer.m_lock2), m_buffer.m_lockBytes2);
    }
    m_buffer.Unlock();
    return 1;
}

int SoundStream::ServiceEvent(std::uint32_t timeoutMs) {
    const int e = m_events.Wait(timeoutMs);
    // At event 0 play enters the first half, so the second is free to overwrite; event 1 is the
    // reverse. The twenty position events of one turn add 2000 ms, while the stop event and a
    // timeout add nothing.
    if (e == 0) {
        Fill(1);
        m_elapsed += 100;
    } else if (e == 1) {
        Fill(0);
        m_elapsed += 100;
    } else if (e >= 3 && e < kEvents) {
        m_elapsed += 100;
    }
    return e;
}

std::uint32_t SoundStream::RefillRoutine(void* stream) {
    auto* self = static_cast<SoundStream*>(stream);
    // Nothing is due between notifications (every 100 ms of play), so the thread waits
    // for one instead of polling.
    while (self->m_running) self->ServiceEvent(std::numeric_limits<std::uint32_t>::max());
    return 0;
}
