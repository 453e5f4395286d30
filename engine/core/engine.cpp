#include "engine/core/engine.h"

#include <cstdio>
#include <cstring>

#include "engine/base/path.h"
#include "engine/base/random.h"
#include "engine/base/text_field.h"
#include "engine/dialogs/display_settings_dialog.h"
#include "engine/input/input.h"
#include "engine/shell/message_handler_table.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "scenario/message/message_window.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/game_screen.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/system_defaults.h"
#include "screens/mini_game.h"
#include "screens/save_screen.h"

#include "engine/base/forbidden.h"

namespace {

Engine* g_engine = nullptr;

float Ratio(float a, float b) { return b != 0.0f ? a / b : 1.0f; }

// Largest side of the game picture, its base sizes and window sizes: 4K fits, and the
// render targets built at these sizes stay within a few hundred megabytes.
constexpr std::uint16_t kMaxScreenSide = 4096;

void KeepShowable(DisplaySize* size) {
    if (size->width > kMaxScreenSide) size->width = kMaxScreenSide;
    if (size->height > kMaxScreenSide) size->height = kMaxScreenSide;
}

std::int32_t Trunc(float v) { return static_cast<std::int32_t>(v); }

}  // namespace

Engine* TheEngine() { return g_engine; }
void SetTheEngine(Engine* engine) { g_engine = engine; }

Engine::Engine() { LoadConfig(); }

// Movies play into the sound device, which goes before the graphics system.
Engine::~Engine() {
    m_moviePlayer.Close();
    m_graphics.CloseMovies();
}

std::uint32_t Engine::LoadConfig() {
    // 1.
    m_self = nullptr;
    m_running = 1;
    m_closeRequested = 0;
    m_mode = MODE_GAME;
    m_frameTime = 0;
    m_presentAfterDraw = 1;
    // The button-list fields reset with the button list.
    m_uiSubMode = 0x100;
    m_pageWord = 1;
    m_drawType = m_thumbnailCaptureType = m_windowScalingType = 0;
    m_vars.ClearAll();
    m_locator.ClearResult();

    std::int32_t saveType = 0;
    char brandFolder[128] = {};
    char gameFolder[128] = {};
    // 2-3. Without "_system" every default stays.
    if (m_locator.Find("_system", RES_SCRIPT, 1) &&
        m_system.Open(m_locator.m_resultPath, m_locator.m_resultOffset, m_locator.m_resultSize)) {
        const char* gs = "GAMESYSTEM";
        char value[260];
        // 4.
        m_system.GetString(gs, "GAME_TITLE", m_gameTitle, sizeof m_gameTitle);
        m_system.GetString(gs, "BRAND_NAME", m_brandName, sizeof m_brandName);
        m_system.GetU16(gs, "DEF_WINDOW_WIDTH", &m_gameSize.width);
        m_system.GetU16(gs, "DEF_WINDOW_HEIGHT", &m_gameSize.height);
        KeepShowable(&m_gameSize);
        m_system.GetBool(gs, "WINDOW_WIDE_MODE", &m_wideMode);
        if (m_wideMode) {
            // A missing key reads as an empty value: layout 0, the index left alone.
            value[0] = 0;
            m_system.GetString(gs, "WINDOW_MODE", value, sizeof value);
            GetFieldU8(value, 0, ',', &m_vars.m_sys[1]);
            GetFieldU8(value, 1, ',', &m_vars.m_sys[2]);
        }
        auto readSize = [&](const char* key, DisplaySize* size) {
            if (!m_system.GetString(gs, key, value, sizeof value)) return false;
            GetFieldU16(value, 0, ',', &size->width);
            GetFieldU16(value, 1, ',', &size->height);
            KeepShowable(size);
            return true;
        };
        readSize("DEF_WINDOW_N_DEF_STAT", &m_normalBase);
        readSize("DEF_WINDOW_W_DEF_STAT", &m_wideBase);
        // 5.
        m_normalSizeCount = 0;
        for (int i = 0; i < 5; ++i) {
            char key[32];
            std::snprintf(key, sizeof key, "DEF_WINDOW_N_STAT%02d", i);
            if (readSize(key, &m_normalSizes[i])) ++m_normalSizeCount;
            std::snprintf(key, sizeof key, "DEF_WINDOW_W_STAT%02d", i);
            readSize(key, &m_wideSizes[i]);
        }
        // 6.
        std::uint32_t w = 0, h = 0;
        if (FindDisplayMode(m_normalBase.width, m_normalBase.height, &w, &h, 1)) {
            m_normalFullScreen.found = 1;
            m_normalFullScreen.size = {static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)};
        }
        if (FindDisplayMode(m_wideBase.width, m_wideBase.height, &w, &h, 2)) {
            m_wideFullScreen.found = 1;
            m_wideFullScreen.size = {static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)};
        }
        m_system.GetBool(gs, "WINODW_RESET_DISPLAY", &m_resetDisplay);
        std::snprintf(m_windowClassName, sizeof m_windowClassName, "-ADV GAME ENGINE SYSTEM- GN[ %s ] BN[ %s ]",
                      m_gameTitle, m_brandName);
        // 7.
        m_system.GetInt(gs, "SAVE_TYPE", &saveType);
        m_system.GetString(gs, "SAVE_FOLDER_BRAND", brandFolder, sizeof brandFolder);
        m_system.GetString(gs, "SAVE_FOLDER_GAME", gameFolder, sizeof gameFolder);
        for (int i = 0; i < 10; ++i) {
            char key[32];
            std::snprintf(key, sizeof key, "PLAYER_NAME%02d", i + 1);
            if (!m_system.GetString(gs, key, value, sizeof value)) continue;
            // The name buffer holds 31 bytes; the cut keeps whole characters.
            char name[32];
            CopyCharsBounded(name, sizeof name, value);
            m_textBox.SetDefaultName(i, name, 1);
        }
        // 8.
        SaveScreen::LoadLayoutKeys(*this);
        GalleryScreen::LoadViewLayout(*this);
        // 9.
        std::int32_t mediaRead = 0;
        m_system.GetInt(gs, "MEDIA_READ", &mediaRead);
        if (mediaRead != 0) {
            char volume[64] = {};
            char folder[64] = {};
            m_system.GetString(gs, "MEDIA_VOLUME", volume, sizeof volume);
            m_system.GetString(gs, "MEDIA_GAME_FOLDER", folder, sizeof folder);
            m_locator.SetDisc(volume, folder);
            m_locator.EnableDiscSearch(1);
        } else {
            m_locator.EnableDiscSearch(0);
        }
        m_calendar.LoadConfig(m_system);
        m_gauge.LoadConfig(m_system);
        char clothes[128];
        if (m_system.GetString("CHARACTER", "CHR_CLOTHES_CHANGE", clothes, sizeof clothes)) {
            GetFieldU16(clothes, 0, ',', &m_clothesChange[0]);
            GetFieldU16(clothes, 1, ',', &m_clothesChange[1]);
            const int last = CountChar(clothes, ',');
            for (int f = 2, slot = 0; f <= last && slot < 10; ++f, ++slot) {
                char name[128];
                GetField(clothes, f, ',', name, sizeof name);
                CopyCharsBounded(m_clothesNames[slot], sizeof m_clothesNames[slot], name);
            }
        }
        m_system.GetInt(gs, "CHARA_SPR_LEFT", &m_script.m_charaOffsets[1].x);
        m_system.GetInt(gs, "CHARA_SPR_RIGHT", &m_script.m_charaOffsets[2].x);
        std::uint32_t photoFolder = 0;
        m_system.GetBool("ALBUM", "CREATE_PHOTO_FOLDER", &photoFolder);
        if (photoFolder && !DirectoryExists("photo")) plat::Files().MakeDirectory("photo");
    } else {
        plat::ReportFailure("_system", "missing or unreadable; every setting keeps its default");
    }
    // 10.
    m_vars.m_sys[6] = static_cast<std::uint8_t>(LargestModeAspectClass());
    m_locator.InitSaveFolder(saveType, brandFolder, gameFolder);
    if (!DirectoryExists(m_locator.m_saveFolder))
        plat::ReportFailure(m_locator.m_saveFolder, "the save folder cannot be made");
    m_vars.LoadNameLists();
    // The file macros are optional: a game without them says nothing about it.
    if (m_locator.Find("_filemacro", RES_SCRIPT, 1))
        m_fileMacros.Parse(m_locator.m_resultPath, m_locator.m_resultOffset, m_locator.m_resultSize);
    m_charaParams.Load(&m_system);
    SetDefaultCustomLines();
    return 1;
}

void Engine::SetDefaultCustomLines() {
    DeleteMiniGame();
    static const char* const kLines[2] = {"よろしくお願いします。", "ありがとうございました。"};
    for (int i = 0; i < 10; ++i) {
        std::memset(m_keyLines[i], 0, sizeof m_keyLines[i]);
        if (i < 4) std::snprintf(m_keyLines[i], sizeof m_keyLines[i], "%s", kLines[i % 2]);
    }
}

std::uint32_t Engine::Init(std::uintptr_t instance) {
    // 1. The desktop build also takes COM and a 1 ms timer period here; neither exists
    //    nor is needed on this platform.
    m_instance = instance;
    // 2.
    LoadSystemDefaults(*this);
    // 3. A missing or refused system file leaves the defaults; the speeds it holds (or
    //    the defaults of a first start) reach the text box after it.
    SaveData::Read(*this, SAVE_SLOT_SYSTEM, m_textBox.m_windowButtonsWithBar);
    ApplyTextSpeeds(*this);
    // 4.
    ApplyDisplayOptions();
    // 5. Window and device; the single-instance test lies inside.
    if (!CreateMainWindow(m_vars.m_sys[0], 1, 0)) return 0;
    // 6. After step 5, so a refused second instance deletes nothing.
    SaveData::TempSave(*this, 1);
    // 7.
    PublishCursorFlag(&m_window.m_cursorShown);
    // 8.
    m_sound.Init(m_window.m_window);
    InitBgmChannel(0);
    // 9.
    m_frameTimer.Start(30);
    // 10.
    Input::SetClientSize(m_gameSize.width, m_gameSize.height);
    Input::RegisterMouseHandlers();
    // 11.
    m_window.PlaceAt(0, 1, nullptr, nullptr);
    m_window.Show(1);
    // The window's class background is black and shows as soon as the window does;
    // the game's first frame comes after the rest of start-up.
    m_graphics.m_device.BeginScene(1);
    m_graphics.m_device.EndScene(1);
    // 12.
    MessageWindow::LoadImages(*this);
    m_selectLayout.Load(*this);
    // 13.
    if (!ScriptInterpreter::Start(*this)) {
        EnsureCursorVisible();
        plat::MessageBox(m_window.m_window, "スクリプトの初期化に失敗しました", "エラー", MB_OK);
        return 0;
    }
    // 14.
    for (int i = 0; i < kPlayerNames; ++i) {
        if (m_textBox.m_defaultNames[i][0] != 0) continue;
        char key[32];
        char name[32] = {};
        std::snprintf(key, sizeof key, "PLAYER_NAME%02d", i + 1);
        if (m_system.GetString("GAMESYSTEM", key, name, sizeof name)) m_textBox.SetDefaultName(i, name, 0);
    }
    // 15.
    plat::LocalTime t = plat::GetClock().GetLocalTime();
    SeedRandom(static_cast<std::uint32_t>(t.hour) * t.minute + static_cast<std::uint32_t>(t.dayOfWeek) * t.milliseconds +
               static_cast<std::uint32_t>(t.day) * t.second);
    return 1;
}

std::uint32_t Engine::Frame() {
    // 1.
    const std::uint32_t changed = m_input.Update(g_windowActive);
    // 2.
    const bool skip = m_textBox.m_skipMode != 0;
    if (!skip && !changed && m_frameTimer.Tick() == 0 && g_input.mouseEventPending == 0) return 0;
    // 3.
    m_frameTime = plat::TimeGetTime();
    // 4.
    m_input.Latch();
    // 5.
    switch (m_mode) {
        case MODE_GAME:
            GameScreen::Frame(*this);
            break;
        case MODE_MINIGAME:
            if (!MiniGameFrame(1)) EndMiniGame();
            break;
        case MODE_DISPLAY_TEST:
            DisplayWizard::Step(*this);
            break;
        default:
            break;
    }
    // A device recovery whose new device could not be made is tried again; no frame
    // would report it, since without a device nothing fails.
    if (m_graphics.RecoveryPending())
        m_graphics.CheckDeviceLost(m_window.m_window, m_instance, m_gameSize.width, m_gameSize.height, m_vars.m_sys[0]);
    return 1;
}

std::uint32_t Engine::Shutdown() {
    EndMiniGame();
    m_moviePlayer.Close();
    // The layer movies go with the sound device they play into.
    m_graphics.CloseMovies();
    m_graphics.SetMovieAudio(nullptr);
    m_moviePlayer.SetOutput(nullptr, nullptr);
    m_vars.FreeNameLists();
    m_fileMacros.Clear();
    m_textBox.m_fontDialog.m_list.Free();
    m_textBox.m_listedWords.Free();
    // The fonts are released here when the font dialog joins.
    SaveData::TempSave(*this, 1);
    SaveData::Write(*this, SAVE_SLOT_SYSTEM);
    m_transition.FreeCapture();
    ScriptInterpreter::Release(*this);
    m_sound.Release();
    m_graphics.Release(0);
    m_window.Destroy();
    return 1;
}

void Engine::ApplyDisplayOptions() {
    const std::uint8_t options = m_vars.m_sys[5];
    m_drawType = options & 3;
    const std::uint32_t capture = (options >> 2) & 3;
    m_graphics.m_renderTargets[0].SetCaptureMode(capture);
    m_graphics.m_renderTargets[1].SetCaptureMode(capture);
    m_thumbnailCaptureType = (options >> 4) & 3;
    m_windowScalingType = (options >> 6) & 3;
}

DisplaySize Engine::ClampedWindowSize(bool wide) {
    // The index comes from a save file or the configuration: clamp it to the sizes that
    // exist, and treat 0 x 0 entries as absent.
    const DisplaySize* table = wide ? m_wideSizes : m_normalSizes;
    int i = m_vars.m_sys[2];
    if (i > 4) i = 4;
    while (i > 0 && table[i].Empty()) --i;
    if (table[i].Empty()) return m_gameSize;
    m_vars.m_sys[2] = static_cast<std::uint8_t>(i);
    return table[i];
}

namespace {

enum WindowFit { kFitNone, kFitVertical, kFitHorizontal };

// Sizes worked out for one screen mode: the client size, the mouse scale, the picture's
// offset in client pixels, the fit and the back-buffer candidate.
struct WindowLayout {
    int cw = 0, ch = 0;
    float s = 1.0f;
    float ox = 0, oy = 0;
    WindowFit fit = kFitNone;
    int bw = 0, bh = 0;
    int hA = 0, wA = 0;
    bool resize = true;
};

}  // namespace

std::uint32_t Engine::CreateMainWindow(std::uint32_t m, std::uint32_t create, std::uint32_t force) {
    std::uint8_t* sys = m_vars.m_sys;
    // 1.
    if (create == 0 && m == sys[0] && force == 0) return 0;
    const bool wide = sys[1] == 1;
    const DisplaySize base = wide ? m_wideBase : m_normalBase;
    const plat::DisplayMode desktop = m_window.m_desktopMode;
    // Without a qualifying display mode the window's own size is the desktop's.
    auto fullScreenSize = [&](const FoundDisplayMode& f) {
        if (f.found && !f.size.Empty()) return f.size;
        return DisplaySize{static_cast<std::uint16_t>(desktop.width), static_cast<std::uint16_t>(desktop.height)};
    };

    // 2-3. fitted: full screen on the desktop size, as $sys[6] != 0 asks.
    auto layoutFor = [&](std::uint32_t mode, bool fitted) {
        WindowLayout l;
        l.cw = m_gameSize.width;
        l.ch = m_gameSize.height;
        l.bw = base.width;
        l.bh = base.height;
        if (mode == 0) {
            DisplaySize size = ClampedWindowSize(wide);
            l.cw = size.width;
            l.ch = size.height;
            l.s = Ratio(base.width, static_cast<float>(size.width));
            if (wide) {
                DisplaySize wf = fullScreenSize(m_wideFullScreen);
                if (size.width == wf.width && size.height == wf.height && sys[6] != 1) l.resize = false;
            }
        } else if (!fitted && m_resetDisplay == 0) {
            DisplaySize f = fullScreenSize(wide ? m_wideFullScreen : m_normalFullScreen);
            l.cw = f.width;
            l.ch = f.height;
            l.ox = static_cast<float>((l.cw - base.width) / 2);
            l.oy = static_cast<float>((l.ch - base.height) / 2);
        } else if (!fitted) {
            DisplaySize picture = ClampedWindowSize(wide);
            std::uint32_t fw = 0, fh = 0;
            bool found = false;
            if (!wide) {
                found = FindDisplayMode(picture.width, picture.height, &fw, &fh, 1);
            } else {
                found = FindDisplayMode(picture.width, picture.height, &fw, &fh, 2);
                if (found && fw >= m_wideBase.width) picture = m_wideBase;
                if (!found) found = FindDisplayMode(picture.width, picture.height, &fw, &fh, 1);
            }
            if (found) {
                l.cw = static_cast<int>(fw);
                l.ch = static_cast<int>(fh);
            }
            l.s = Ratio(base.width, static_cast<float>(l.cw));
            float r = Ratio(static_cast<float>(l.cw), picture.width);
            l.bw = Trunc(l.cw * l.s);
            l.bh = Trunc(l.ch * l.s);
            l.ox = static_cast<float>((l.cw - Trunc(picture.width * r)) / 2);
            l.oy = static_cast<float>((l.ch - Trunc(picture.height * r)) / 2);
        } else {
            l.cw = static_cast<int>(desktop.width);
            l.ch = static_cast<int>(desktop.height);
            if (!wide) {
                l.hA = Trunc(l.cw * 0.25f * 3.0f);
                l.wA = Trunc(l.ch * 0.33333334f * 4.0f);
            } else {
                l.hA = Trunc(l.cw * 0.0625f * 9.0f);
                l.wA = Trunc(l.ch * 0.11111111f * 16.0f);
            }
            if (l.hA <= l.ch) {
                l.s = Ratio(base.width, static_cast<float>(l.cw));
                if (l.hA < l.ch) {
                    l.bh = Trunc(Ratio(static_cast<float>(l.ch), static_cast<float>(l.hA)) * base.height);
                    l.oy = static_cast<float>((l.ch - l.hA) / 2);
                    l.fit = kFitVertical;
                }
            } else if (l.wA <= l.cw) {
                l.s = Ratio(base.height, static_cast<float>(l.ch));
                if (l.wA < l.cw) {
                    const float k = Ratio(static_cast<float>(l.cw), static_cast<float>(l.wA));
                    l.bw = Trunc(base.width * k);
                    l.ox = Trunc(static_cast<float>((l.cw - l.wA) / 2) * k);
                    l.fit = kFitHorizontal;
                }
            }
        }
        if (l.cw <= 0 || l.ch <= 0) {
            l.cw = m_gameSize.width;
            l.ch = m_gameSize.height;
        }
        return l;
    };
    bool fitted = m == 1 && sys[6] != 0;
    WindowLayout l = layoutFor(m, fitted);
    // A display mode the display cannot set, or none of the layout's aspect, is never
    // switched to: the fitted form instead, so that the picture keeps its aspect and
    // its offsets and the mouse match what is shown.
    const FoundDisplayMode& found = wide ? m_wideFullScreen : m_normalFullScreen;
    const bool noMode = m_resetDisplay == 0 && (!found.found || found.size.Empty());
    if (m == 1 && !fitted &&
        (noMode ||
         !m_window.CanSetDisplayMode(static_cast<std::uint32_t>(l.cw), static_cast<std::uint32_t>(l.ch)))) {
        fitted = true;
        l = layoutFor(1, true);
    }

    // 4.
    if (create == 1) {
        m_window.m_iconId = 101;
        if (!m_window.Create(m_instance, m_windowClassName, m_gameTitle, l.cw, l.ch, 0x10 + m,
                             plat::kNoWindow)) {
            EnsureCursorVisible();
            plat::MessageBox(plat::kNoWindow, "ウィンドウの作成に失敗しました。", "エラー", MB_OK);
            return 0;
        }
    } else if (l.resize) {
        m_window.Resize(l.cw, l.ch, 1);
    }

    // 5. The fitted form that stands in for a switch switches no display mode either.
    if (sys[6] == 1 || (m == 1 && fitted && sys[6] == 0)) {
        m_window.RestoreDesktopMode();
        if (m == 0)
            m_window.LeaveFullScreen(0);
        else
            m_window.EnterFullScreen(0);
    }
    if (m == 0) {
        if (force == 1)
            m_window.RestoreDesktopMode();
        else if (create == 0)
            m_window.LeaveFullScreen(1);
    } else if (!m_window.EnterFullScreen(1)) {
        // The switch failed and the window is back in its windowed form: size it and
        // everything after it as the window it is.
        m = 0;
        fitted = false;
        l = layoutFor(0, false);
        m_window.Resize(l.cw, l.ch, 1);
        m_window.PlaceAt(0, 1, nullptr, nullptr);
    }

    // 6.
    DisplaySize back = m_gameSize;
    if (m == 0) {
        back = base;
    } else if (m_resetDisplay == 1 || fitted) {
        back = DisplaySize{static_cast<std::uint16_t>(l.bw), static_cast<std::uint16_t>(l.bh)};
    } else {
        back = fullScreenSize(wide ? m_wideFullScreen : m_normalFullScreen);
    }
    if (sys[1] > 1) back = m_gameSize;

    // 7.
    m_zoom = 0;
    if (m_windowScalingType) {
        if (wide) m_zoomX = m_zoomY = Ratio(static_cast<float>(l.cw), m_wideBase.width);
        if (m_zoomX != 1.0f) {
            m_zoom = 1;
            back = DisplaySize{static_cast<std::uint16_t>(l.cw), static_cast<std::uint16_t>(l.ch)};
        }
    }

    // 11-13, also when the device cannot be rebuilt: the window has its new form.
    auto publishLayout = [&] {
        // A switched full screen draws into a back buffer of the client size, so its
        // centring offset is already in back-buffer pixels.
        float f = Ratio(m_gameSize.width, static_cast<float>(l.cw));
        if (m == 1 && !fitted && m_resetDisplay == 0) f = 1.0f;
        m_drawOffsetX = Trunc(l.ox * f);
        m_drawOffsetY = Trunc(l.oy * f);
        sys[0] = static_cast<std::uint8_t>(m);
        g_mouseMapping.scaleX = g_mouseMapping.scaleY = l.s;
        g_mouseMapping.offsetX = static_cast<std::int16_t>(-Trunc(l.ox));
        g_mouseMapping.offsetY = static_cast<std::int16_t>(-Trunc(l.oy));
        if (l.fit == kFitHorizontal) {
            g_mouseMapping.offsetX = static_cast<std::int16_t>(-((l.cw - l.wA) / 2));
            g_mouseMapping.offsetY = 0;
        } else if (l.fit == kFitVertical) {
            g_mouseMapping.offsetX = 0;
            g_mouseMapping.offsetY = static_cast<std::int16_t>(-((l.ch - l.hA) / 2));
        }
    };

    // 8. The window has its new form before the device is rebuilt for it.
    if (create == 0) {
        m_graphics.BackupSlots();
        m_graphics.Release(0);
    }
    // 9.
    if (!m_graphics.Init(m_window.m_window, m_instance, back.width, back.height, m)) {
        publishLayout();
        return 0;
    }
    // 10.
    // The device's own set-up made 0 and 1 at the back-buffer size; where that is the
    // game size they are not made a second time (all four are cleared just below).
    for (int target : {0, 1}) {
        const RenderTexture& rt = m_graphics.m_renderTargets[target];
        if (!rt.Gpu() || rt.m_width != m_gameSize.width || rt.m_height != m_gameSize.height ||
            rt.m_format != plat::GPU_FMT_A8R8G8B8)
            m_graphics.CreateRenderTarget(target, m_gameSize.width, m_gameSize.height,
                                          plat::GPU_FMT_A8R8G8B8);
    }
    m_graphics.CreateRenderTarget(3, back.width, back.height, plat::GPU_FMT_X8R8G8B8);
    m_graphics.CreateRenderTarget(9, back.width, back.height, plat::GPU_FMT_A8R8G8B8);
    for (int target : {0, 1, 3, 9}) m_graphics.ClearRenderTarget(target);
    // The transition works on the captures of targets 0 and 1, so it takes their size.
    m_transition.SetScreenSize(m_gameSize.width, m_gameSize.height);
    if (create == 0) m_graphics.RestoreSlots(m_window.m_window);

    // 11-13.
    publishLayout();
    return 1;
}

std::uint32_t Engine::ChangeScreenMode(std::uint32_t wide, std::uint32_t sizeIndex) {
    std::uint8_t* sys = m_vars.m_sys;
    if (sys[0] != 0) return 0;
    if (sizeIndex > 4) sizeIndex = 4;
    if (wide != sys[1]) {
        sys[2] = static_cast<std::uint8_t>(sizeIndex);
        sys[1] = static_cast<std::uint8_t>(wide);
        CreateMainWindow(0, 0, 1);
    }
    DisplaySize size = m_gameSize;
    float s = 1.0f;
    if (wide == 0 && !m_normalSizes[sizeIndex].Empty()) {
        size = m_normalSizes[sizeIndex];
        s = Ratio(m_normalBase.width, size.width);
    } else if (wide == 1 && !m_wideSizes[sizeIndex].Empty()) {
        size = m_wideSizes[sizeIndex];
        s = Ratio(m_wideBase.width, size.width);
    }
    if (!m_window.Resize(size.width, size.height, 1)) return 0;
    if (m_windowScalingType) {
        sys[2] = static_cast<std::uint8_t>(sizeIndex);
        CreateMainWindow(sys[0], 0, 1);
    }
    m_window.PlaceAt(0, 1, nullptr, nullptr);
    sys[2] = static_cast<std::uint8_t>(sizeIndex);
    g_mouseMapping.scaleX = g_mouseMapping.scaleY = s;
    return 1;
}

float Engine::AdjustWideY(float y) const {
    if (m_wideMode && m_vars.m_sys[1] == 0) return y + static_cast<float>(m_normalBase.height - m_wideBase.height);
    return y;
}
