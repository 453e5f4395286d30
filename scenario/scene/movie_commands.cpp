// The movie commands: the full-screen movie, which holds the game screen's input in UI
// sub-mode 0xF200 while it plays, and the movie shown on a scene layer.
#include <cstdio>
#include <cstring>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/resource/file_locator.h"
#include "platform/debug.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/game_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// The movie's file: 1 found. What is missing, and a damaged movie archive looked into on
// the way, is named on stderr; the player is shown nothing, and the script goes on.
std::uint32_t FindMovie(Engine& e, const char* name) {
    FileLocator& l = e.m_locator;
    const std::uint32_t found = l.Find(name, RES_MOVIE, 1);
    if (l.m_damage) {
        char reason[192];
        std::snprintf(reason, sizeof reason, "%s; the movie %s %s", l.m_damage, name,
                      found ? "was taken from another file" : "cannot be found");
        plat::ReportFailure(l.m_damagedArchive, reason);
    } else if (!found) {
        plat::ReportFailure(name, "movie not found");
    }
    return found;
}

}  // namespace

std::uint32_t Engine::PlayMovie(const char* name, std::uint32_t kind, std::uint32_t index) {
    // 1. A flag variable that is still 0 makes the movie unskippable.
    std::uint32_t skippable = 1;
    if (kind != 0 && index != 0 && m_vars.Compare(0, kind, static_cast<std::int32_t>(index), 0, 0))
        skippable = 0;
    // 2.
    if (!FindMovie(*this, name)) return 0;
    // 3.
    m_moviePlayer.SetOutput(&m_graphics.m_device, m_sound.m_device.m_device);
    if (!m_moviePlayer.Open(m_window.m_window, m_locator.m_resultPath, m_locator.m_resultOffset,
                            m_locator.m_resultSize))
        return 0;
    // 4.
    m_uiSubMode = UI_SUBMODE_MOVIE;
    MessageWindow::HideAll(*this);
    m_moviePlayer.Play(skippable, 0);
    // 5.
    return 1;
}

void Engine::UpdateMovie(std::uint32_t advance) {
    // The player closes itself when it reports the end, so the end is reported once.
    if (m_moviePlayer.Poll(advance)) m_script.m_resume = 1;
}

std::uint32_t Engine::PlayLayerMovie(int layer, const char* name, const char*, std::uint32_t loop,
                                     std::int32_t x, std::int32_t y) {
    if (layer < 0 || layer >= kSceneLayers || layer >= MOVIE_SLOT_COUNT) return 0;
    // 1.
    m_graphics.StopMovie(layer);
    m_graphics.m_movieSlots[layer].Close();
    // 2. The name goes into the layer's movie entry, which a saved game reopens: a name
    //    that the entry would cut is refused.
    if (!name || std::strlen(name) >= sizeof m_layers[layer].m_movieEntry.name) {
        if (name) plat::ReportFailure(name, "the movie's name is too long");
        return 0;
    }
    if (!FindMovie(*this, name)) return 0;
    // 3.
    m_graphics.SetMovieAudio(m_sound.m_device.m_device);
    if (!m_graphics.OpenMovie(layer, m_locator.m_resultPath, m_locator.m_resultOffset,
                              m_locator.m_resultSize))
        return 0;
    // 4.
    SceneLayer& l = m_layers[layer];
    l.m_movieOverlay.Reset(1);
    l.m_movieEntry.Clear();
    CopyCharsBounded(l.m_movieEntry.name, sizeof l.m_movieEntry.name, name);
    l.m_movieEntry.effect = static_cast<std::uint8_t>(loop);
    l.m_movieEntry.offsetX = x;
    l.m_movieEntry.offsetY = y;
    // 5.
    const TextureRenderer* r = m_graphics.m_movieSlots[layer].m_renderer;
    l.m_movieOverlay.SetPosition(static_cast<float>(x), static_cast<float>(y), 0.0f);
    l.m_movieOverlay.SetSourceRect(0, 0, r ? r->m_videoWidth : 0, r ? r->m_videoHeight : 0);
    // 6.
    m_graphics.PlayMovie(layer, loop != 0 ? 1 : 0, 0);
    return 1;
}

std::uint32_t Engine::StopLayerMovie(int layer) {
    if (layer < 0 || layer >= kSceneLayers || layer >= MOVIE_SLOT_COUNT) return 1;
    m_graphics.StopMovie(layer);
    m_graphics.m_movieSlots[layer].Close();
    m_layers[layer].m_movieOverlay.Reset(1);
    m_layers[layer].m_movieEntry.Clear();
    return 1;
}
