#include "engine/core/engine.h"

#include <cstdio>
#include <cstring>

#include "engine/base/path.h"
#include "engine/base/random.h"
#include "engine/base/text_field.h"
#include "engine/input/input.h"
#include "engine/shell/message_handler_table.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "scenario/message/message_window.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/game_screen.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/system_defaults.h"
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

Engine::~Engine() = default;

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
        // 8. The gallery layout (VIEW) follows with the gallery.
        SaveScreen::LoadLayoutKeys(*this);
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
        // Calendar::LoadConfig and EcstacyNavi::LoadConfig: with the calendar and gauge.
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
    }
    // 10.
    m_vars.m_sys[6] = static_cast<std::uint8_t>(LargestModeAspectClass());
    m_locator.InitSaveFolder(saveType, brandFolder, gameFolder);
    m_vars.LoadNameLists();
    if (m_locator.Find("_filemacro", RES_SCRIPT, 1))
        m_fileMacros.Parse(m_locator.m_resultPath, m_locator.m_resultOffset, m_locator.m_resultSize);
    m_charaParams.Load(&m_system);
    SetDefaultCustomLines();
    return 1;
}

void Engine::SetDefaultCustomLines() {
    // The program-wide mini-game pointer is cleared here once the mini-game exists.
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
    // 12. SelectLayout::Load follows here when the choice menu joins.
    MessageWindow::LoadImages(*this);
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
            // Engine::MiniGameFrame and EndMiniGame: with the mini-game.
            break;
        case MODE_DISPLAY_TEST:
            // DisplayWizard::Step: with the display test wizard.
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
    // The mini-game and the full-screen movie are released here as each joins.
    m_vars.FreeNameLists();
    m_fileMacros.Clear();
    // The font list joins with the font dialog.
    m_textBox.m_listedWords.Free();
    // The fonts are released here when the font dialog joins.
    SaveData::TempSave(*this, 1);
    SaveData::Write(*this, SAVE_SLOT_SYSTEM);
    // The transition capture is released here when the transition joins.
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

std::uint32_t Engine::CreateMainWindow(std::uint32_t m, std::uint32_t create, std::uint32_t force) {
    std::uint8_t* sys = m_vars.m_sys;
    // 1.
    if (create == 0 && m == sys[0] && force == 0) return 0;
    const bool wide = sys[1] == 1;
    const DisplaySize base = wide ? m_wideBase : m_normalBase;
    // 2.
    int cw = m_gameSize.width, ch = m_gameSize.height;
    float s = 1.0f;
    float ox = 0, oy = 0;
    enum { kFitNone, kFitVertical, kFitHorizontal } fit = kFitNone;
    int bw = base.width, bh = base.height;
    int hA = 0, wA = 0;
    bool resize = true;
    plat::DisplayMode desktop = m_window.m_desktopMode;
    // Full screen without a qualifying display mode falls back to the desktop size.
    auto fullScreenSize = [&](const FoundDisplayMode& f) {
        if (f.found && !f.size.Empty()) return f.size;
        return DisplaySize{static_cast<std::uint16_t>(desktop.width), static_cast<std::uint16_t>(desktop.height)};
    };

    // 3.
    if (m == 0) {
        DisplaySize size = ClampedWindowSize(wide);
        cw = size.width;
        ch = size.height;
        s = Ratio(base.width, static_cast<float>(size.width));
        if (wide) {
            DisplaySize wf = fullScreenSize(m_wideFullScreen);
            if (size.width == wf.width && size.height == wf.height && sys[6] != 1) resize = false;
        }
    } else if (sys[6] == 0 && m_resetDisplay == 0) {
        DisplaySize f = fullScreenSize(wide ? m_wideFullScreen : m_normalFullScreen);
        cw = f.width;
        ch = f.height;
        ox = static_cast<float>((cw - base.width) / 2);
        oy = static_cast<float>((ch - base.height) / 2);
    } else if (sys[6] == 0) {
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
            cw = static_cast<int>(fw);
            ch = static_cast<int>(fh);
        }
        s = Ratio(base.width, static_cast<float>(cw));
        float r = Ratio(static_cast<float>(cw), picture.width);
        bw = Trunc(cw * s);
        bh = Trunc(ch * s);
        ox = static_cast<float>((cw - Trunc(picture.width * r)) / 2);
        oy = static_cast<float>((ch - Trunc(picture.height * r)) / 2);
    } else {
        cw = static_cast<int>(desktop.width);
        ch = static_cast<int>(desktop.height);
        if (!wide) {
            hA = Trunc(cw * 0.25f * 3.0f);
            wA = Trunc(ch * 0.33333334f * 4.0f);
        } else {
            hA = Trunc(cw * 0.0625f * 9.0f);
            wA = Trunc(ch * 0.11111111f * 16.0f);
        }
        if (hA <= ch) {
            s = Ratio(base.width, static_cast<float>(cw));
            if (hA < ch) {
                bh = Trunc(Ratio(static_cast<float>(ch), static_cast<float>(hA)) * base.height);
                oy = static_cast<float>((ch - hA) / 2);
                fit = kFitVertical;
            }
        } else if (wA <= cw) {
            s = Ratio(base.height, static_cast<float>(ch));
            if (wA < cw) {
                bw = Trunc(base.width * Ratio(static_cast<float>(cw), static_cast<float>(wA)));
                ox = Trunc(static_cast<float>((cw - wA) / 2) * Ratio(static_cast<float>(cw), static_cast<float>(wA)));
                fit = kFitHorizontal;
            }
        }
    }
    if (cw <= 0 || ch <= 0) {
        cw = m_gameSize.width;
        ch = m_gameSize.height;
    }

    // 4.
    if (create == 1) {
        m_window.m_iconId = 101;
        if (!m_window.Create(m_instance, m_windowClassName, m_gameTitle, cw, ch, 0x10 + m, plat::kNoWindow)) {
            EnsureCursorVisible();
            plat::MessageBox(plat::kNoWindow, "ウィンドウの作成に失敗しました。", "エラー", MB_OK);
            return 0;
        }
    } else if (resize) {
        m_window.Resize(cw, ch, 1);
    }

    // 5.
    if (sys[6] == 1) {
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
    } else {
        m_window.EnterFullScreen(1);
    }

    // 6.
    DisplaySize back = m_gameSize;
    if (m == 0) {
        back = base;
    } else if (m_resetDisplay == 1 || sys[6] != 0) {
        back = DisplaySize{static_cast<std::uint16_t>(bw), static_cast<std::uint16_t>(bh)};
    } else {
        back = fullScreenSize(wide ? m_wideFullScreen : m_normalFullScreen);
    }
    if (sys[1] > 1) back = m_gameSize;

    // 7.
    m_zoom = 0;
    if (m_windowScalingType) {
        if (wide) m_zoomX = m_zoomY = Ratio(static_cast<float>(cw), m_wideBase.width);
        if (m_zoomX != 1.0f) {
            m_zoom = 1;
            back = DisplaySize{static_cast<std::uint16_t>(cw), static_cast<std::uint16_t>(ch)};
        }
    }

    // 8. The window has its new form before the device is rebuilt for it.
    if (create == 0) {
        m_graphics.BackupSlots();
        m_graphics.Release(0);
    }
    // 9.
    if (!m_graphics.Init(m_window.m_window, m_instance, back.width, back.height, m)) return 0;
    // 10.
    m_graphics.CreateRenderTarget(0, m_gameSize.width, m_gameSize.height, plat::GPU_FMT_A8R8G8B8);
    m_graphics.CreateRenderTarget(1, m_gameSize.width, m_gameSize.height, plat::GPU_FMT_A8R8G8B8);
    m_graphics.CreateRenderTarget(3, back.width, back.height, plat::GPU_FMT_X8R8G8B8);
    m_graphics.CreateRenderTarget(9, back.width, back.height, plat::GPU_FMT_A8R8G8B8);
    for (int target : {0, 1, 3, 9}) m_graphics.ClearRenderTarget(target);
    // ScreenTransition::SetScreenSize (WB): with the screen transition.
    if (create == 0) m_graphics.RestoreSlots(m_window.m_window);

    // 11.
    // A switched full screen draws into a back buffer of the client size, so its
    // centring offset is already in back-buffer pixels.
    float f = Ratio(m_gameSize.width, static_cast<float>(cw));
    if (m == 1 && sys[6] == 0 && m_resetDisplay == 0) f = 1.0f;
    m_drawOffsetX = Trunc(ox * f);
    m_drawOffsetY = Trunc(oy * f);
    // 12.
    sys[0] = static_cast<std::uint8_t>(m);
    // 13.
    g_mouseMapping.scaleX = g_mouseMapping.scaleY = s;
    g_mouseMapping.offsetX = static_cast<std::int16_t>(-Trunc(ox));
    g_mouseMapping.offsetY = static_cast<std::int16_t>(-Trunc(oy));
    if (fit == kFitHorizontal) {
        g_mouseMapping.offsetX = static_cast<std::int16_t>(-((cw - wA) / 2));
        g_mouseMapping.offsetY = 0;
    } else if (fit == kFitVertical) {
        g_mouseMapping.offsetX = 0;
        g_mouseMapping.offsetY = static_cast<std::int16_t>(-((ch - hA) / 2));
    }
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
