#pragma once
// The one wait that can hold the script at a time: for time, an advance, a sound, the
// music's position, a movie, a flash or a shake, and the two steps of auto mode's wait
// at the end of a page. The Engine starts it, tests it once per frame and ends it
// (Engine::StartWait and its companions, scenario/effects/wait_controller.cpp).
// Main thread only.
#include <cstdint>

// Wait kinds.
constexpr std::uint32_t WAIT_NONE = 0;
constexpr std::uint32_t WAIT_TIME_OR_ADVANCE = 1;
constexpr std::uint32_t WAIT_TIME = 2;
constexpr std::uint32_t WAIT_AUTO_HOLD = 3;   // until the transition and, if asked, the voice end
constexpr std::uint32_t WAIT_AUTO_DELAY = 4;  // the auto delay; ends without resuming
constexpr std::uint32_t WAIT_MUSIC = 5;
constexpr std::uint32_t WAIT_SOUND_FIRST = 6;  // 6 to 9: sound buffer 0 to 3 idle, or an advance
constexpr std::uint32_t WAIT_SOUND_LAST = 9;
constexpr std::uint32_t WAIT_MOVIE_OR_ADVANCE = 10;
constexpr std::uint32_t WAIT_MOVIE = 11;
constexpr std::uint32_t WAIT_ADVANCE = 12;
constexpr std::uint32_t WAIT_FLASH = 13;
constexpr std::uint32_t WAIT_SHAKE = 14;

// The page word while a wait holds the input: no system screen page takes it.
constexpr std::uint16_t WAIT_PAGE_WORD = 11;

// The auto delay in ms of auto speed 0 to 9; speeds outside take the nearest end.
std::uint32_t AutoDelay(int autoSpeed);

class WaitController {
public:
    WaitController() { Clear(); }
    virtual ~WaitController() = default;
    WaitController(const WaitController&) = delete;
    WaitController& operator=(const WaitController&) = delete;

    void Clear() { Start(WAIT_NONE, 0, 0); }
    void Start(std::uint32_t kind, std::uint32_t startTime, std::uint32_t parameter) {
        SetKind(kind);
        SetStartTime(startTime);
        SetParameter(parameter);
    }
    void SetKind(std::uint32_t kind) { m_kind = kind; }
    void SetStartTime(std::uint32_t startTime) { m_startTime = startTime; }
    void SetParameter(std::uint32_t parameter) { m_parameter = parameter; }

    // Unsigned, so a frame time that wrapped past 2^32 still measures the wait.
    std::uint32_t IsElapsed(std::uint32_t now) const { return now - m_startTime >= m_parameter ? 1 : 0; }
    std::uint32_t IsReached(std::uint32_t value) const { return value >= m_parameter ? 1 : 0; }

    std::uint32_t m_kind = WAIT_NONE;
    std::uint32_t m_startTime = 0;
    std::uint32_t m_parameter = 0;
};
