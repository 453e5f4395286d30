#include "scenario/effects/wait_controller.h"

#include "engine/core/engine.h"
#include "scenario/audio/sound_channel.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/game_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

constexpr std::uint32_t kAutoDelays[10] = {3000, 2500, 2000, 1750, 1500, 1250, 1000, 750, 500, 0};

bool IsAutoKind(std::uint32_t kind) { return kind == WAIT_AUTO_HOLD || kind == WAIT_AUTO_DELAY; }

bool TransitionRunning(const Engine& e) { return e.m_transition.InProgress(); }

// The movie on layer 0 plays in movie slot 0.
bool MovieSlotPlaying(const Engine& e) { return e.m_graphics.m_movieSlots[0].m_graph.m_playing != 0; }

bool FlashRunning(const Engine& e) { return e.m_effect.m_flashRunning != 0; }
bool ShakeRunning(const Engine& e) { return e.m_effect.m_shakeRunning != 0; }

// Music that is not playing never moves its elapsed time: a wait for its position
// would hold the script for ever, so it ends.
bool MusicReached(Engine& e, const WaitController& w) {
    if (e.m_channels[SOUND_CH_BGM].name[0] == 0 || !e.m_sound.m_stream.m_file) return true;
    return w.IsReached(e.m_sound.m_stream.m_elapsed.load(std::memory_order_relaxed)) != 0;
}

// Whether the running wait's end condition holds in this frame.
bool WaitEnds(Engine& e, std::uint32_t now, std::uint32_t advance) {
    const WaitController& w = e.m_wait;
    const std::uint32_t kind = w.m_kind;
    switch (kind) {
        case WAIT_TIME_OR_ADVANCE:
        case WAIT_AUTO_DELAY:
            return advance || w.IsElapsed(now);
        case WAIT_TIME:
            return w.IsElapsed(now) != 0;
        case WAIT_AUTO_HOLD:
            return !TransitionRunning(e) && (e.m_vars.m_sys[33] == 0 || e.m_sound.IsChannelIdle(0));
        case WAIT_MUSIC:
            return MusicReached(e, w);
        case WAIT_MOVIE_OR_ADVANCE:
            return advance || !MovieSlotPlaying(e);
        case WAIT_MOVIE:
            return !MovieSlotPlaying(e);
        case WAIT_ADVANCE:
            return advance != 0;
        case WAIT_FLASH:
            return !FlashRunning(e);
        case WAIT_SHAKE:
            return !ShakeRunning(e);
        default:
            if (kind >= WAIT_SOUND_FIRST && kind <= WAIT_SOUND_LAST)
                return advance || e.m_sound.IsChannelIdle(static_cast<int>(kind - WAIT_SOUND_FIRST));
            // A kind no command starts ends at once rather than hold the script.
            return true;
    }
}

}  // namespace

std::uint32_t AutoDelay(int autoSpeed) {
    if (autoSpeed < 0) autoSpeed = 0;
    if (autoSpeed > 9) autoSpeed = 9;
    return kAutoDelays[autoSpeed];
}

std::uint32_t Engine::StartWait(std::uint32_t kind, std::uint32_t parameter) {
    switch (kind) {
        case WAIT_TIME_OR_ADVANCE:
        case WAIT_TIME:
        case WAIT_MUSIC:
            m_wait.Start(kind, m_frameTime, parameter);
            break;
        case WAIT_AUTO_HOLD:
        case WAIT_AUTO_DELAY:
            // Auto mode's wait runs under the message page, which keeps the input.
            m_wait.Start(kind, m_frameTime, parameter);
            return 1;
        default:
            m_wait.Start(kind, 0, 0);
            break;
    }
    m_uiSubMode = UI_SUBMODE_WAIT;
    m_pageWord = WAIT_PAGE_WORD;
    return 1;
}

std::uint32_t Engine::UpdateWait(std::uint32_t now, std::uint32_t advance) {
    // 1.
    const std::uint32_t kind = m_wait.m_kind;
    if (kind == WAIT_NONE) return 0;
    // 2.
    if (!WaitEnds(*this, now, advance)) return 1;
    // 3. The delay counts from the moment the transition and the voice let it.
    if (kind == WAIT_AUTO_HOLD) {
        const std::uint32_t delay = m_wait.m_parameter;
        m_wait.Clear();
        StartWait(WAIT_AUTO_DELAY, delay);
        return 1;
    }
    m_wait.Clear();
    // 4. The message page resumes the script itself.
    if (kind == WAIT_AUTO_DELAY) return 0;
    // 5.
    m_script.m_resume = 1;
    return 0;
}

std::uint32_t Engine::StartAutoWait(std::uint32_t now, std::uint32_t advance) {
    if (m_wait.m_kind == WAIT_NONE) StartWait(WAIT_AUTO_HOLD, AutoDelay(m_textBox.m_autoSpeed));
    return UpdateWait(now, advance) == 0 ? 1 : 0;
}

std::uint32_t Engine::CancelAutoWait(std::uint32_t endAutoMode) {
    // A script's wait keeps running, and auto mode with it.
    if (m_wait.m_kind != WAIT_NONE && !IsAutoKind(m_wait.m_kind)) return 1;
    m_wait.Clear();
    if (endAutoMode) MessageWindow::SetAutoMode(*this, 0);
    return 1;
}
