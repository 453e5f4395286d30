/*
 * Runs a timed clicking game described by one section of "_mg_sys". StartMiniGame creates the
 * single MiniGame and loads it, MiniGameFrame calls Step and Draw each frame, and EndMiniGame
 * releases its slots and resumes the script. Step moves m_state from play through level-up and
 * fade-in back to play, and at last to end and finish. Clicks are matched in picture coordinates,
 * which UpdateMouse derives from zoom and pan, and the score raises m_level, which changes picture
 * and hit areas. Voices are queued by name and started at the end of a step.
 */
#include "screens/mini_game.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/random.h"
#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/resource/file_locator.h"
#include "engine/resource/line_reader.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/image_loading.h"
#include "scenario/scene/slot_drawing.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Null while no game runs; MiniGameFrame and EndMiniGame rely on that test.
std::unique_ptr<MiniGame> g_miniGame;

// A level-up score that is missing from the data is never reached.
constexpr std::int32_t kUnreachableScore = 0x7FFFFFFF;
// Without "p_time_count" the game runs a minute.
constexpr std::uint32_t kDefaultTimeLimitSeconds = 60;

// Sizes, positions and steps of the game are kept within this, whatever "_mg_sys" says,
// so that the sums, halves and level multiples taken of them stay within 32 bits.
constexpr std::int32_t kCoordinateLimit = 1 << 27;

// Truncated towards zero and saturated at the coordinate limit; NaN is 0.
std::int32_t Trunc(double v) {
    // NaN is the one value unequal to itself. It is caught first because converting it to an
    // integer is undefined.
    if (!(v == v)) return 0;
    constexpr double kLimit = kCoordinateLimit;
    // Limited before the cast, since a double outside the integer range may not be converted: -3.7
    // gives -3 and 1e12 gives 134217728.
    return static_cast<std::int32_t>(v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v));
}

// A number field of "_mg_sys" as a coordinate (read as a signed 32-bit value).
std::int32_t NumberCoordinate(const char* v, int index) {
    // The signed cast turns 0xFFFFFFF6 into -10, so negative coordinates work although the field
    // is read as unsigned.
    return Trunc(static_cast<std::int32_t>(NumberField(v, index)));
}
std::int32_t IntCoordinate(const char* v, int index) { return Trunc(IntField(v, index)); }

void SetRect(GraphicElement* el, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    el->m_rect[RECT_X] = x;
    el->m_rect[RECT_Y] = y;
    el->m_rect[RECT_WIDTH] = w;
    el->m_rect[RECT_HEIGHT] = h;
}

void ResetElement(GraphicElement* el) {
    *el = GraphicElement{};
    el->Reset(1);
}

std::uint32_t LeftState() { return g_input.buttons[MOUSE_LEFT].state; }

}  // namespace

MiniGame* TheMiniGame() { return g_miniGame.get(); }

MiniGame::MiniGame() {
    ResetElement(&m_levelElement);
    ResetElement(&m_optionElement);
    ResetElement(&m_faceElement);
    ResetElement(&m_cursorElement);
    for (GraphicElement& d : m_digitElements) ResetElement(&d);
    ResetElement(&m_separatorElement);
    // Until LoadSettings has read the thresholds, no score can bring a level-up.
    for (std::int32_t& v : m_levelUp) v = kUnreachableScore;
}

std::uint32_t MiniGame::Value(const char* key, char* out, std::size_t outSize) {
    out[0] = 0;
    if (!m_ini.GetString(m_section, key, out, outSize)) {
        // Emptied again on failure, so callers can read the buffer as an empty string whatever the
        // lookup left in it.
        out[0] = 0;
        return 0;
    }
    return 1;
}

std::uint32_t MiniGame::Load(Engine& e, const char* section, const char* path, std::uint32_t offset,
                             std::uint32_t size) {
    // 1. A name too long for the field would name another section once cut; a section
    //    that is not there has no game to play.
    if (!section || section[0] == 0 || std::strlen(section) >= sizeof m_section) return 0;
    if (!m_ini.Open(path, offset, size)) return 0;
    // Opening the data succeeds without the section, so a second reader looks for the header
    // itself. The game's own fields are untouched up to here, and a failed Load has loaded no
    // picture.
    LineReader reader;
    char line[1024];
    if (!reader.Open(path, offset, size) || !FindSectionHeader(reader, section, line, sizeof line)) return 0;
    CopyCharsBounded(m_section, sizeof m_section, section);
    // 2.
    LoadSettings();
    // Comes after the settings, because the first zoom step and the face steps are used in it, and
    // before the hit areas, which are painted into the picture loaded here.
    LoadPictures(e);
    LoadEndButton();
    LoadHitAreas(e, 0);
    // 3.
    m_state = MINIGAME_PLAY;
    m_timeRunning = 1;
    // The same clock Step hands to UpdateTime, so the two can be subtracted.
    m_startTime = e.m_frameTime;
    // 4.
    e.m_window.SetCursorVisible(0);
    return 1;
}

std::uint32_t MiniGame::LoadSettings() {
    char v[512];
    m_zoomIndex = 0;
    // Two scales spread over six steps: "1.0,2.0" gives 1.0, 1.2, 1.4, 1.6, 1.8 and 2.0. The last
    // entry is the field itself, so rounding in the sums does not reach it. Without the key the
    // table keeps its values.
    if (Value("scale", v, sizeof v)) {
        const float first = FloatField(v, 0), last = FloatField(v, 1);
        // Steps between scales at the ends of the float range stay finite.
        const double step = (static_cast<double>(last) - first) * 0.2;
        m_zoomTable[0] = first;
        for (int k = 1; k < 5; ++k) m_zoomTable[k] = SaturateToFloat(m_zoomTable[k - 1] + step);
        m_zoomTable[5] = last;
    }
    char key[32];
    for (int n = 1; n <= kMiniGamePoints; ++n) {
        MiniGamePoint& p = m_points[n - 1];
        // Cleared before the key is looked up, so a number missing from the data leaves an entry
        // that scores nothing.
        p = MiniGamePoint{};
        std::snprintf(key, sizeof key, "p_point_%02d", n);
        if (!Value(key, v, sizeof v)) continue;
        p.x = NumberField(v, 0);
        p.y = NumberField(v, 1);
        p.width = NumberField(v, 2);
        p.height = NumberField(v, 3);
        p.points = IntField(v, 4);
    }
    // These rectangles are the source pictures of the level-up bursts; the score popups take
    // theirs from the point table above.
    for (MiniGameRect& r : m_effectRects) r = MiniGameRect{};
    for (int n = 1; n <= kMiniGamePoints; ++n) {
        std::snprintf(key, sizeof key, "p_effect_%02d", n);
        if (!Value(key, v, sizeof v)) continue;
        MiniGameRect& r = m_effectRects[n - 1];
        r.x = NumberField(v, 0);
        r.y = NumberField(v, 1);
        r.width = NumberField(v, 2);
        r.height = NumberField(v, 3);
    }
    m_mouseX = m_mouseY = 0;
    const std::int32_t moveWidth = Value("move_width", v, sizeof v) ? Trunc(AtoiSaturated(v)) : 0;
    const std::int32_t moveHeight = Value("move_height", v, sizeof v) ? Trunc(AtoiSaturated(v)) : 0;
    m_moveAdd = Value("move_add", v, sizeof v) ? Trunc(AtoiSaturated(v)) : 0;
    // The bands are the strips along the screen edges where the pointer pans the picture. With a
    // move_width of 100 on a screen of 1280, panning starts below 100 and above 1180. The screen
    // size must therefore be set before Load.
    m_bandLeft = moveWidth;
    m_bandTop = moveHeight;
    m_bandRight = static_cast<std::int32_t>(m_screenWidth) - moveWidth;
    m_bandBottom = static_cast<std::int32_t>(m_screenHeight) - moveHeight;

    ResetElement(&m_faceElement);
    if (Value("p_chara_face", v, sizeof v)) {
        m_faceElement.m_position[0] = FloatField(v, 0);
        m_faceElement.m_position[1] = FloatField(v, 1);
        // The key lists the size in fields 2 and 3 and the source position in 4 and 5, while
        // SetRect wants the position first.
        SetRect(&m_faceElement, NumberCoordinate(v, 4), NumberCoordinate(v, 5), NumberCoordinate(v, 2),
                NumberCoordinate(v, 3));
        m_faceStepX = IntCoordinate(v, 6);
        m_faceStepY = IntCoordinate(v, 7);
    }
    ResetElement(&m_cursorElement);
    if (Value("p_forcus", v, sizeof v))
        SetRect(&m_cursorElement, NumberCoordinate(v, 0), NumberCoordinate(v, 1), NumberCoordinate(v, 2),
                NumberCoordinate(v, 3));
    m_digitWidth = m_digitHeight = m_digitStepX = m_digitStepY = 0;
    if (Value("p_number", v, sizeof v)) {
        m_digitWidth = NumberField(v, 0);
        m_digitHeight = NumberField(v, 1);
        m_digitStepX = static_cast<std::uint32_t>(NumberCoordinate(v, 2));
        m_digitStepY = static_cast<std::uint32_t>(NumberCoordinate(v, 3));
    }
    const auto dw = static_cast<std::int32_t>(m_digitWidth), dh = static_cast<std::int32_t>(m_digitHeight);
    for (GraphicElement& d : m_digitElements) {
        ResetElement(&d);
        SetRect(&d, 0, 0, dw, dh);
    }
    ResetElement(&m_separatorElement);
    std::uint32_t seconds = kDefaultTimeLimitSeconds;
    if (Value("p_time_count", v, sizeof v)) {
        const float mx = FloatField(v, 0), my = FloatField(v, 1), sx = FloatField(v, 2),
                    sy = FloatField(v, 3);
        const float px = static_cast<float>(dw);
        // Two minute digits, then two second digits, the order UpdateTime indexes them in. The
        // second of each pair stands one digit width to the right: minutes at 100 with digits 24
        // wide go to 100 and 124.
        const float places[4][2] = {{mx, my}, {mx + px, my}, {sx, sy}, {sx + px, sy}};
        for (int i = 0; i < 4; ++i) {
            m_digitElements[i].m_position[0] = places[i][0];
            m_digitElements[i].m_position[1] = places[i][1];
        }
        m_separatorElement.m_position[0] = FloatField(v, 4);
        m_separatorElement.m_position[1] = FloatField(v, 5);
        SetRect(&m_separatorElement, NumberCoordinate(v, 6), NumberCoordinate(v, 7), dw, dh);
        const std::int32_t limit = IntField(v, 8);
        // A negative limit counts as 0, so the cast cannot turn it into an enormous time.
        seconds = limit > 0 ? static_cast<std::uint32_t>(limit) : 0;
    }
    // Empty strings differ from any digit, so the first UpdateTime sets up all four.
    std::memset(m_shownMinutes, 0, sizeof m_shownMinutes);
    std::memset(m_shownSeconds, 0, sizeof m_shownSeconds);
    // Entry 0 is the score that leads from level 0 to level 1, so Step can index the table by the
    // current level.
    for (int n = 1; n <= 3; ++n) {
        std::snprintf(key, sizeof key, "lv_up_%02d", n);
        m_levelUp[n - 1] = Value(key, v, sizeof v) ? AtoiSaturated(v) : kUnreachableScore;
    }
    m_score = 0;
    for (GraphicObject& o : m_effects) o.Reset(1);
    m_nextEffect = 0;
    std::memset(m_levelVoices, 0, sizeof m_levelVoices);
    for (int n = 0; n < kMiniGameLevels; ++n) {
        std::snprintf(key, sizeof key, "lv_up_voice_%02d", n);
        if (Value(key, v, sizeof v)) NameField(v, 0, m_levelVoices[n], sizeof m_levelVoices[n]);
    }
    std::memset(m_endVoices, 0, sizeof m_endVoices);
    for (int n = 0; n < 3; ++n) {
        std::snprintf(key, sizeof key, "end_voice_%02d", n);
        if (Value(key, v, sizeof v)) NameField(v, 0, m_endVoices[n], sizeof m_endVoices[n]);
    }
    // Has to follow the loop that fills the names. The voice itself starts in the first Step.
    QueueVoice(m_levelVoices[0]);
    // Seconds beyond what the millisecond clock holds are cut to it.
    m_timeLimit = seconds > 0xFFFFFFFFu / 1000 ? 0xFFFFFFFFu / 1000 * 1000 : seconds * 1000;
    return 1;
}

std::uint32_t MiniGame::LoadPictures(Engine& e) {
    char v[512];
    char key[32];
    // 1.
    for (int n = 0; n < kMiniGameLevels; ++n) {
        std::snprintf(key, sizeof key, "g_base_lv%02d", n);
        std::memset(m_levelPictures[n], 0, sizeof m_levelPictures[n]);
        if (Value(key, v, sizeof v)) NameField(v, 0, m_levelPictures[n], sizeof m_levelPictures[n]);
    }
    // Fills the slot whose size is measured next, and also sets the fade to 0, which SetBaseSize
    // undoes.
    LoadLevelPicture(e, m_level);
    // 2-3.
    const Texture& base = e.m_graphics.m_imageSlots[m_firstSlot];
    // Measured once, from the first picture. Later levels are drawn with the same rectangle, zoom
    // factors and pan limits.
    SetBaseSize(static_cast<std::int32_t>(base.m_imageWidth), static_cast<std::int32_t>(base.m_imageHeight));
    // 4.
    if (Value("g_option", v, sizeof v))
        LoadImageToSlot(e, v, static_cast<int>(m_firstSlot + 2), RES_CHARACTER);
    const Texture& option = e.m_graphics.m_imageSlots[m_firstSlot + 2];
    ResetElement(&m_optionElement);
    SetRect(&m_optionElement, 0, 0, static_cast<std::int32_t>(option.m_imageWidth),
            static_cast<std::int32_t>(option.m_imageHeight));
    const struct {
        const char* key;
        std::uint32_t slot;
    } others[] = {{"g_chara_face", m_firstSlot + 3}, {"g_number", m_firstSlot + 4}, {"g_parts", m_partsSlot}};
    for (const auto& o : others)
        if (Value(o.key, v, sizeof v)) LoadImageToSlot(e, v, static_cast<int>(o.slot), RES_CHARACTER);
    return 1;
}

std::uint32_t MiniGame::SetBaseSize(std::int32_t width, std::int32_t height) {
    // 2.
    m_baseWidth = Trunc(width);
    m_baseHeight = Trunc(height);
    // The size at the first zoom step is the reference from which SetZoom works out the pan.
    m_firstZoomWidth = Trunc(static_cast<float>(m_baseWidth) * m_zoomTable[0]);
    m_firstZoomHeight = Trunc(static_cast<float>(m_baseHeight) * m_zoomTable[0]);
    // 3.
    ResetElement(&m_levelElement);
    SetRect(&m_levelElement, 0, 0, m_baseWidth, m_baseHeight);
    // Half of what the unscaled picture has more than the screen: 1600 on 1280 gives 160, the
    // shift that centres it in Draw.
    m_centreOffsetX = (m_baseWidth - static_cast<std::int32_t>(m_screenWidth)) / 2;
    m_centreOffsetY = (m_baseHeight - static_cast<std::int32_t>(m_screenHeight)) / 2;
    m_levelElement.m_scale[0] = m_levelElement.m_scale[1] = m_zoomTable[0];
    // The game begins in the play state, where the fade does not advance; left at 0, the first
    // picture would stay invisible.
    m_fade = 1.0f;
    // A step of 0 keeps the zoom index and computes the sizes, factors and limits for the new base
    // size.
    return SetZoom(0);
}

std::uint32_t MiniGame::LoadLevelPicture(Engine& e, int level) {
    if (level < 0 || level >= kMiniGameLevels) return 0;
    // Levels alternate between two slots by parity, so level 1 loads beside level 0 and Draw can
    // fade the new picture in over the old one. A level without a name leaves its slot as it is.
    if (m_levelPictures[level][0] != 0)
        LoadImageToSlot(e, m_levelPictures[level], static_cast<int>(m_firstSlot + (level & 1)), RES_PICTURE);
    m_fade = 0.0f;
    // The level picks the face's cell: with a step of 200, level 2 starts at 400.
    m_faceElement.m_rect[RECT_X] = level * m_faceStepX;
    m_faceElement.m_rect[RECT_Y] = level * m_faceStepY;
    return 1;
}

std::uint32_t MiniGame::LoadHitAreas(Engine& e, int level) {
    char v[512];
    char key[32];
    // The slot LoadLevelPicture uses for this level, so the picture must be loaded before its
    // areas are painted.
    Texture& picture = e.m_graphics.m_imageSlots[m_firstSlot + (level & 1)];
    m_hitAreaCount = 0;
    for (int n = 1; n <= kMiniGameHitAreas; ++n) {
        // Levels count from 0 here and from 1 in the data, so level 0 reads "HitArea_01_01" and
        // onwards. Gaps in the numbers are passed over, and the areas found lie packed at the
        // front of the array.
        std::snprintf(key, sizeof key, "HitArea_%02d_%02d", level + 1, n);
        if (!Value(key, v, sizeof v)) continue;
        MiniGameHitArea& a = m_hitAreas[m_hitAreaCount];
        a = MiniGameHitArea{};
        a.left = NumberField(v, 0);
        a.top = NumberField(v, 1);
        a.right = NumberField(v, 2);
        a.bottom = NumberField(v, 3);
        const std::int32_t point = IntField(v, 4);
        // Points are numbered from 1 in the data: 3 gives index 2. 0 is not shifted and gives
        // index 0 as well, while a negative number stays negative and makes an area that plays its
        // voice without scoring.
        a.pointIndex = point > 0 ? point - 1 : point;
        NameField(v, 5, a.voice, sizeof a.voice);
        // The level picture shows where its areas lie.
        picture.FillRectRgb(0, 0, 0, static_cast<int>(a.left), static_cast<int>(a.top),
                            static_cast<int>(a.right - a.left), static_cast<int>(a.bottom - a.top));
        ++m_hitAreaCount;
    }
    return 1;
}

std::uint32_t MiniGame::LoadEndButton() {
    char v[512];
    m_endButton.Reset();
    // Without its key the button takes no input.
    if (!Value("p_game_end", v, sizeof v)) return 1;
    m_endButton.Setup(IntField(v, 0), IntField(v, 1), IntField(v, 2), IntField(v, 3), IntField(v, 4),
                      IntField(v, 5), SW_ONE, STRIP_STEPS, HIT_RECT, m_partsSlot, 0, 0, 0);
    // The button's states lie in one picture this far apart; they are set after Setup, which is
    // not given them.
    m_endButton.m_stripStepX = static_cast<std::int16_t>(IntField(v, 6));
    m_endButton.m_stripStepY = static_cast<std::int16_t>(IntField(v, 7));
    return 1;
}

std::uint32_t MiniGame::SetZoom(int delta) {
    // 1.
    m_zoomIndex += delta;
    // Past either end the index is put back and the rest is skipped, since the picture already has
    // that scale.
    if (m_zoomIndex < 0) {
        m_zoomIndex = 0;
        return 1;
    }
    if (m_zoomIndex >= kMiniGameZoomSteps) {
        m_zoomIndex = kMiniGameZoomSteps - 1;
        return 1;
    }
    // 2-3.
    const float zoom = m_zoomTable[m_zoomIndex];
    m_levelElement.m_scale[0] = m_levelElement.m_scale[1] = zoom;
    m_zoomedWidth = Trunc(static_cast<float>(m_baseWidth) * zoom);
    m_zoomedHeight = Trunc(static_cast<float>(m_baseHeight) * zoom);
    // 4. Without a level picture there is no factor to take.
    if (m_zoomedWidth != 0) m_factorX = static_cast<float>(m_baseWidth) / static_cast<float>(m_zoomedWidth);
    // The factor leads from screen pixels back to picture pixels: a base of 1600 zoomed to 3200
    // gives 0.5. The test also prevents a division by zero.
    if (m_zoomedHeight != 0)
        m_factorY = static_cast<float>(m_baseHeight) / static_cast<float>(m_zoomedHeight);
    // 5.
    m_panMaxX = (m_zoomedWidth - static_cast<std::int32_t>(m_screenWidth)) / 2;
    m_panMaxY = (m_zoomedHeight - static_cast<std::int32_t>(m_screenHeight)) / 2;
    // The pan is measured from the centred position, so its limits mirror each other: 3200 on a
    // screen of 1280 allows -960 to 960.
    m_panMinX = -m_panMaxX;
    m_panMinY = -m_panMaxY;
    // 6.
    m_panX =
        Trunc((m_firstZoomWidth - m_zoomedWidth) * 0.5 - (m_mouseX - static_cast<double>(m_pictureX) * zoom));
    // Both pans solve UpdateMouse's formula for the pan, so the spot under the pointer stays there
    // while zooming. It is exact when the picture at the first step is as large as the screen. On
    // an axis of 1000, going from zoom 1 to 2 with pointer and spot at 250 gives -500 - (250 -
    // 500) = -250, and (-250 + 500 + 250) * 0.5 is 250 again.
    m_panY = Trunc((m_firstZoomHeight - m_zoomedHeight) * 0.5 -
                   (m_mouseY - static_cast<double>(m_pictureY) * zoom));
    // 7.
    return ClampPan();
}

// While the zoomed picture is at least as large as the screen, this keeps its edges from moving
// inside the screen.
std::uint32_t MiniGame::ClampPan() {
    if (m_panX < m_panMinX) m_panX = m_panMinX;
    if (m_panX > m_panMaxX) m_panX = m_panMaxX;
    if (m_panY < m_panMinY) m_panY = m_panMinY;
    if (m_panY > m_panMaxY) m_panY = m_panMaxY;
    return 1;
}

std::uint32_t MiniGame::UpdateMouse(std::int32_t x, std::int32_t y) {
    // 1. With the pan of the previous step.
    m_mouseX = x;
    m_mouseY = y;
    // That pan is the one the player last saw drawn, so a click meets what was under the pointer.
    // With pan 0, a limit of 500 and a factor of 0.5, x = 250 is picture column 375.
    m_pictureX = Trunc(static_cast<float>(m_panX + m_panMaxX + x) * m_factorX);
    m_pictureY = Trunc(static_cast<float>(m_panY + m_panMaxY + y) * m_factorY);
    // 2.
    if (x < m_bandLeft) m_panX -= m_moveAdd;
    if (x > m_bandRight) m_panX += m_moveAdd;
    if (y < m_bandTop) m_panY -= m_moveAdd;
    if (y > m_bandBottom) m_panY += m_moveAdd;
    // Called after all four bands, because a pointer in a corner moves both axes.
    ClampPan();
    // 3.
    m_cursorElement.m_position[0] = static_cast<float>(x - m_cursorElement.m_rect[RECT_WIDTH] / 2);
    m_cursorElement.m_position[1] = static_cast<float>(y - m_cursorElement.m_rect[RECT_HEIGHT] / 2);
    return 1;
}

std::uint32_t MiniGame::Click(std::uint32_t buttonState) {
    // Levels 0 to 2 are played; level 3 is the finished game and takes no clicks.
    if (buttonState != INPUT_PRESSED || m_level > 2) return 0;
    // Widened so that comparing with the area's edges keeps the sign; a pointer left of the
    // picture must not become a huge positive number.
    const auto px = static_cast<std::int64_t>(m_pictureX), py = static_cast<std::int64_t>(m_pictureY);
    for (int i = 0; i < m_hitAreaCount; ++i) {
        const MiniGameHitArea& a = m_hitAreas[i];
        // The edges belong to the area. The loop goes on after a hit, so where areas overlap each
        // one scores, and the last voice queued is the one heard.
        if (px < a.left || px > a.right || py < a.top || py > a.bottom) continue;
        // An index outside the point table scores nothing and throws no popup.
        if (a.pointIndex >= 0 && a.pointIndex < kMiniGamePoints) {
            // Added as doubles and then limited, so a score near the end of the integer range
            // cannot wrap round.
            m_score = TruncSaturated(static_cast<double>(m_score) + m_points[a.pointIndex].points);
            SpawnEffect(MINIGAME_SCORE_POPUP, a.pointIndex);
        }
        QueueVoice(a.voice);
    }
    return 1;
}

std::uint32_t MiniGame::SpawnEffect(std::uint32_t kind, int index) {
    GraphicObject& o = m_effects[m_nextEffect];
    o.Reset(1);
    // The effects form a ring: when all are in use, the next one replaces the oldest, even if that
    // is still moving.
    m_nextEffect = (m_nextEffect + 1) % kMiniGameEffects;
    if (index < 0 || index >= kMiniGamePoints) return 1;
    if (kind == MINIGAME_SCORE_POPUP) {
        const MiniGamePoint& p = m_points[index];
        const auto w = static_cast<std::int32_t>(p.width), h = static_cast<std::int32_t>(p.height);
        // Centred on the pointer in screen coordinates, so the popup does not follow the picture
        // when it pans.
        const float x = static_cast<float>(m_mouseX - w / 2), y = static_cast<float>(m_mouseY - h / 2);
        // Starts 10 pixels low and transparent. It rises into place in 200 ms, waits 200 ms, then
        // climbs 50 pixels while fading out in another 200 ms.
        o.SetPosition(x, y + 10.0f, 0.0f);
        o.SetSourceRect(static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y), w, h);
        o.SetAlphaValue(0.0f);
        o.SetTimeBase(m_now);
        o.BeginKey();
        o.SetKeyPosition(MOTION_LINEAR, x, MOTION_LINEAR, y, 0, 0.0f);
        o.SetKeyAlpha(MOTION_LINEAR, 1.0f);
        o.SetKeyDuration(200);
        o.PushKey();
        o.BeginKey();
        o.SetKeyDuration(200);
        o.PushKey();
        o.BeginKey();
        o.SetKeyPosition(MOTION_LINEAR, x, MOTION_LINEAR, y - 50.0f, 0, 0.0f);
        o.SetKeyAlpha(MOTION_LINEAR, 0.0f);
        o.SetKeyDuration(200);
        o.PushKey();
    } else if (kind == MINIGAME_LEVEL_BURST) {
        const MiniGameRect& r = m_effectRects[index];
        const auto w = static_cast<std::int32_t>(r.width), h = static_cast<std::int32_t>(r.height);
        // For non-negative random numbers the offsets run from -100 to 99 across and -50 to 49
        // down, which scatters the bursts around the lower part of the face.
        const int rx = NextRandom() % 200 - 100;
        const int ry = NextRandom() % 100 - 50;
        const GraphicElement& f = m_faceElement;
        const float x = f.m_position[0] + static_cast<float>(f.m_rect[RECT_WIDTH] / 2 - w / 2 + rx);
        const float y = f.m_position[1] + static_cast<float>((f.m_rect[RECT_HEIGHT] - 50) - h / 2 + ry);
        o.SetPosition(x, y, 0.0f);
        o.SetSourceRect(static_cast<std::int32_t>(r.x), static_cast<std::int32_t>(r.y), w, h);
        o.SetAlphaValue(0.0f);
        o.SetTimeBase(m_now);
        // a is 0 or 180 degrees, so bursts sway to either side; b shifts the end point a little; d
        // delays the start by less than a second, so bursts made in one step do not rise together.
        const float a = static_cast<float>((NextRandom() & 1) * 180);
        const float b = static_cast<float>(NextRandom() % 50 - 25);
        const auto d = static_cast<std::uint32_t>(NextRandom() % 1000);
        // The swing starts from a, so the sway begins at its place.
        for (GraphicElement* el : {&o.m_current, &o.m_start, &o.m_target}) el->m_swing[0] = a;
        o.BeginKey();
        o.SetKeyDuration(d);
        o.PushKey();
        o.BeginKey();
        o.SetKeyPositionSwing(MOTION_NONE, x, a, MOTION_NONE, y, 0.0f, 0, 0.0f, 0.0f);
        o.SetKeyAlpha(MOTION_LINEAR, 1.0f);
        o.SetKeyDuration(100);
        o.PushKey();
        o.BeginKey();
        // After fading in on the spot for 100 ms, the burst swings through 500 degrees while it
        // climbs 150 pixels and fades away.
        o.SetKeyPositionSwing(MOTION_SINE, x + b, a + 500.0f, MOTION_LINEAR, y - 150.0f, 0.0f, 0, 0.0f, 0.0f);
        o.SetKeyAlpha(MOTION_LINEAR, 0.0f);
        o.SetKeyDuration(700);
        o.PushKey();
    }
    return 1;
}

// There is room for one name: a later voice in the same step replaces the earlier one, and an
// empty name leaves the waiting one alone.
std::uint32_t MiniGame::QueueVoice(const char* name) {
    if (!name || name[0] == 0) return 0;
    CopyCharsBounded(m_pendingVoice, sizeof m_pendingVoice, name);
    m_voicePending = 1;
    return 1;
}

std::uint32_t MiniGame::PlayPendingVoice(Engine& e) {
    if (m_voicePending != 1 || m_pendingVoice[0] == 0) return 0;
    e.StopVoice();
    e.PlayVoice(m_pendingVoice, 0, 0);
    // Holds up the whole step, drawing included, for 100 ms each time a voice starts.
    plat::Sleep(100);
    m_voicePending = 0;
    DebugPrintf("Play Voice < %s >\n", m_pendingVoice);
    return 1;
}

// Computes in 64 bits, because start plus limit can exceed 32. The division cuts towards zero, so
// with a start of 0 and a limit of 60000 the display shows 0 from 59001 on, while the result first
// turns negative at 61000, which is when the clock stops.
std::uint32_t MiniGame::UpdateTime(std::uint32_t now) {
    // 1.
    const std::int64_t remaining =
        (static_cast<std::int64_t>(m_startTime) + m_timeLimit - static_cast<std::int64_t>(now)) / 1000;
    // 2. Once the time has run out the display holds at zero.
    const std::int64_t shown = remaining < 0 ? 0 : remaining;
    char minutes[4], seconds[4];
    // Cut to two digits to fit the display: 150 minutes show as 50.
    std::snprintf(minutes, sizeof minutes, "%02d", static_cast<int>(shown / 60 % 100));
    std::snprintf(seconds, sizeof seconds, "%02d", static_cast<int>(shown % 60));
    // 3.
    for (GraphicElement& d : m_digitElements) {
        // Together with the scale below this is the pop of a changed digit: alpha goes from 0 to 1
        // by 0.1 and scale from 1.5 to 1 by 0.05, both in about ten calls.
        d.m_alpha += 0.1f;
        if (d.m_alpha > 1.0f) d.m_alpha = 1.0f;
        for (int k = 0; k < 2; ++k) {
            d.m_scale[k] -= 0.05f;
            if (d.m_scale[k] < 1.0f) d.m_scale[k] = 1.0f;
        }
    }
    // 4.
    if (remaining < 0) m_timeRunning = 0;
    // 5.
    if (std::strcmp(minutes, m_shownMinutes) == 0 && std::strcmp(seconds, m_shownSeconds) == 0) return 0;
    const char* texts[2] = {minutes, seconds};
    const char* shownTexts[2] = {m_shownMinutes, m_shownSeconds};
    for (int t = 0; t < 2; ++t) {
        for (int c = 0; c < 2; ++c) {
            // Digits that stay the same keep their look; from 59 to 58 just the last one pops.
            if (texts[t][c] == shownTexts[t][c]) continue;
            GraphicElement& d = m_digitElements[t * 2 + c];
            const std::int32_t digit = texts[t][c] - '0';
            // Digit 7 with a step of 24 starts at 168. One of the two steps is 0 when the digits
            // lie in a single row or column.
            d.m_rect[RECT_X] = digit * static_cast<std::int32_t>(m_digitStepX);
            d.m_rect[RECT_Y] = digit * static_cast<std::int32_t>(m_digitStepY);
            d.m_alpha = 0.0f;
            d.m_scale[0] = d.m_scale[1] = 1.5f;
        }
    }
    std::memcpy(m_shownMinutes, minutes, sizeof m_shownMinutes);
    std::memcpy(m_shownSeconds, seconds, sizeof m_shownSeconds);
    return 1;
}

// Moving the start later moves the end by the same amount, so a pause of 3000 ms costs no playing
// time.
void MiniGame::HoldClock(std::uint32_t ms) { m_startTime += ms; }

std::uint32_t MiniGame::Step(Engine& e) {
    // 1.
    m_now = e.m_frameTime;
    if (g_input.buttons[MOUSE_RIGHT].state == INPUT_PRESSED) m_showOption = 1 - m_showOption;
    e.m_window.HideCursorIfShown();
    // Must come before the wheel is read, since SetZoom works from the pointer and picture
    // position stored here.
    UpdateMouse(g_input.mouseX, g_input.mouseY);
    // 2.
    if (Input::IsWheel(1) && m_zoomIndex > 0) SetZoom(-1);
    // Wheel turns at either end are ignored before the call, so the pan is not disturbed by a zoom
    // that cannot happen.
    if (Input::IsWheel(0) && m_zoomIndex < kMiniGameZoomSteps - 1) SetZoom(+1);
    // 3.
    for (GraphicObject& o : m_effects) o.Update(m_now, 0);
    float& scale = m_cursorElement.m_scale[0];
    scale += m_cursorPulse;
    // The cursor breathes between 0.7 and 1. Setting the scale back to the limit as the direction
    // turns keeps it from turning again in the next step.
    if (scale > 1.0f) {
        m_cursorPulse = -m_cursorPulse;
        scale = 1.0f;
    }
    if (scale < 0.7f) {
        m_cursorPulse = -m_cursorPulse;
        scale = 0.7f;
    }
    m_cursorElement.m_scale[1] = scale;
    UpdateTime(m_now);
    // 4.
    const std::uint32_t left = LeftState();
    switch (m_state) {
        case MINIGAME_FADE_IN:
            // About 25 steps from 0 to full. Clicks are not looked at meanwhile, so the new level
            // starts once its picture is complete.
            m_fade += 0.04f;
            if (m_fade >= 1.0f) {
                m_fade = 1.0f;
                m_state = MINIGAME_PLAY;
                PlayPendingVoice(e);
                return 1;
            }
            break;
        case MINIGAME_PLAY:
            Click(left);
            // Tested after Click, so the hit that reaches the threshold counts at once. The two
            // tests below come later and win: when time runs out or the end button is pressed in
            // the same step, the game ends without the level-up.
            if (m_level < 3 && m_score >= m_levelUp[m_level]) m_state = MINIGAME_LEVEL_UP;
            if (m_timeRunning == 0) m_state = MINIGAME_END;
            if (m_endButton.Update(g_input.mouseX, g_input.mouseY, left) && left == INPUT_PRESSED)
                m_state = MINIGAME_END;
            break;
        case MINIGAME_LEVEL_UP:
            ++m_level;
            // The level is raised first, so voice, picture and hit areas all belong to the new
            // one.
            QueueVoice(m_levelVoices[m_level]);
            LoadLevelPicture(e, m_level);
            LoadHitAreas(e, m_level);
            for (int i = 0; i < 15; ++i) SpawnEffect(MINIGAME_LEVEL_BURST, 0);
            // The third level-up ends the game directly, without a fade-in.
            m_state = m_level == 3 ? MINIGAME_END : MINIGAME_FADE_IN;
            break;
        case MINIGAME_END:
            // There are three end voices, for levels 0 to 2; level 3 has already had its level-up
            // voice.
            if (m_level <= 2) QueueVoice(m_endVoices[m_level]);
            m_state = MINIGAME_FINISH;
            PlayPendingVoice(e);
            return 1;
        case MINIGAME_FINISH:
            // Runs from the step after the end voice was started, so the voice is heard out unless
            // the left button cuts it short.
            if (e.m_sound.IsChannelIdle(0) || left != INPUT_UP) {
                e.m_window.SetCursorVisible(1);
                // Hands the script the level reached, from 0 to 3.
                e.m_vars.m_glo[0] = static_cast<std::uint8_t>(m_level);
                return 0;
            }
            break;
        default:
            break;
    }
    // 5.
    PlayPendingVoice(e);
    return 1;
}

std::uint32_t MiniGame::Draw(Engine& e) {
    const int first = static_cast<int>(m_firstSlot), parts = static_cast<int>(m_partsSlot);
    // 1.
    GraphicElement l = m_levelElement;
    // A positive pan moves the view to the right, so the picture itself moves left.
    l.m_position[0] = m_levelElement.m_position[0] - static_cast<float>(m_centreOffsetX + m_panX);
    l.m_position[1] = m_levelElement.m_position[1] - static_cast<float>(m_centreOffsetY + m_panY);
    GraphicElement faded = l;
    faded.m_alpha = m_fade;
    // The slots swap roles with each level, matching LoadLevelPicture's choice by parity.
    const int previous = (m_level & 1) ? first : first + 1;
    const int current = (m_level & 1) ? first + 1 : first;
    // The old picture is drawn fully opaque beneath, so the screen stays covered while the new one
    // fades in.
    DrawImageWithElement(e, previous, l, 0);
    DrawImageWithElement(e, current, faded, 0);
    // Levels 1 and 3 get four faint copies shifted by a pixel, which softens the picture. Their
    // alpha is 0.2 whatever the fade has reached.
    if (m_level & 1) {
        const float offsets[4][2] = {{-1, 0}, {1, 0}, {1, -1}, {1, 1}};
        for (const auto& d : offsets) {
            GraphicElement faint = l;
            faint.m_alpha = 0.2f;
            faint.m_position[0] += d[0];
            faint.m_position[1] += d[1];
            DrawImageWithElement(e, current, faint, 0);
        }
    }
    // 2-3.
    if (m_showOption == 1) DrawImageWithElement(e, first + 2, m_optionElement, 0);
    DrawImageWithElement(e, first + 3, m_faceElement, 0);
    // 4.
    for (const GraphicObject& o : m_effects) DrawImageWithElement(e, parts, o.m_current, 0);
    // 5.
    DrawImageWithElement(e, first + 4, m_separatorElement, 0);
    for (const GraphicElement& d : m_digitElements) DrawImageWithElement(e, first + 4, d, 0);
    // 6.
    if (m_endButton.m_kind != BUTTON_INERT)
        DrawImageWithElement(e, static_cast<int>(m_endButton.m_currentSlot), m_endButton.m_image.m_current,
                             0);
    // 7.
    DrawImageWithElement(e, parts, m_cursorElement, 0);
    return 1;
}

std::uint32_t Engine::StartMiniGame() {
    // 1.
    g_miniGame.reset();
    // Held in a local pointer until the definition is found, so the early return leaves no game
    // behind.
    auto game = std::make_unique<MiniGame>();
    // 2.
    if (!m_locator.Find("_mg_sys", RES_SCRIPT, 1))
        return plat::ReportFailure("_mg_sys", "definition file not found; no mini-game"), 0;
    // 3.
    game->m_firstSlot = MINIGAME_FIRST_SLOT;
    game->m_partsSlot = MINIGAME_PARTS_SLOT;
    // Needed before Load, which takes the pan bands, centring and pan limits from the screen size.
    game->m_screenWidth = m_gameSize.width;
    game->m_screenHeight = m_gameSize.height;
    g_miniGame = std::move(game);
    // The locator's result fields still describe "_mg_sys" here, because nothing is looked up in
    // between.
    if (!g_miniGame->Load(*this, m_keyLines[4], m_locator.m_resultPath, m_locator.m_resultOffset,
                          m_locator.m_resultSize)) {
        // Load fails before it loads any picture, so deleting the game is enough and there are no
        // slots to release.
        g_miniGame.reset();
        return 0;
    }
    m_mode = MODE_MINIGAME;
    return 1;
}

std::uint32_t Engine::MiniGameFrame(std::uint32_t step) {
    // 1.
    MiniGame* game = g_miniGame.get();
    if (!game) return 0;
    // A step of 0 redraws without advancing the game. When Step reports the end, nothing more is
    // drawn and the caller gets 0.
    if (step != 0 && game->Step(*this) == 0) return 0;
    GraphicsSystem& g = m_graphics;
    // 2.
    g.PollMovies(0);
    g.m_device.BeginScene(1);
    // 3.
    std::uint32_t drawType = m_drawType;
    // An index outside the render targets falls back to target 0, so the array accesses below stay
    // in range.
    const int capture = m_transition.m_captureIndex < static_cast<std::uint32_t>(RENDER_TARGET_COUNT)
                            ? static_cast<int>(m_transition.m_captureIndex)
                            : 0;
    // When the target cannot be started the type becomes 2, which matches neither case below, so
    // no target is ended that was never begun.
    if (drawType == 1 && !g.BeginRenderTarget(capture, 1)) drawType = 2;
    // 4.
    const std::int32_t ox = m_drawOffsetX, oy = m_drawOffsetY;
    // The game works in screen coordinates, so the engine's offset must not shift it; the old
    // values go back as soon as it is drawn.
    m_drawOffsetX = m_drawOffsetY = 0;
    game->Draw(*this);
    m_drawOffsetX = ox;
    m_drawOffsetY = oy;
    // 5.
    if (drawType == 0) {
        // Type 0 drew to the back buffer, so the picture is copied from there and the buffer
        // cleared. Type 1 drew into the target directly. Either way DrawTransition finds the
        // picture in the capture target.
        g.m_renderTargets[capture].CaptureBackBuffer(g.m_device.Device());
        g.m_device.Clear();
    } else if (drawType == 1) {
        g.EndRenderTarget(capture);
    }
    // 6.
    const bool zoomed = m_zoom && g.BeginRenderTarget(3, 1);
    // 7.
    m_textBox.m_decorationRedraw = 1;
    // Decorations are drawn in two passes, one beneath the transition picture and one above it.
    MessageWindow::DrawDecoration(*this, 0);
    DrawTransition();
    MessageWindow::DrawDecoration(*this, 1);
    // 8.
    if (zoomed) GameScreen::PresentZoomedPicture(*this, 1);
    // 9.
    if (!g.m_device.EndScene(static_cast<int>(m_presentAfterDraw)))
        g.CheckDeviceLost(m_window.m_window, m_instance, m_gameSize.width, m_gameSize.height,
                          m_vars.m_sys[0]);
    // 10.
    return 1;
}

std::uint32_t Engine::EndMiniGame() {
    // Shutdown ends a game only when one runs.
    if (!g_miniGame) return 1;
    // Goes through the whole range, whichever pictures the section named, so none of the game's
    // pictures stays loaded.
    for (int slot = MINIGAME_FIRST_SLOT; slot <= MINIGAME_LAST_SLOT; ++slot)
        m_graphics.m_imageSlots[slot].Release();
    for (int slot = MINIGAME_FIRST_TEXT_SLOT; slot <= MINIGAME_LAST_TEXT_SLOT; ++slot)
        m_graphics.m_textSlots[slot].Release();
    g_miniGame.reset();
    m_mode = MODE_GAME;
    // The script was waiting for the game; without this it would not go on after the mode changes
    // back.
    m_script.m_resume = 1;
    return 1;
}

// Deletes the game object and nothing else: unlike EndMiniGame it leaves slots, mode and script as
// they are.
void DeleteMiniGame() { g_miniGame.reset(); }
