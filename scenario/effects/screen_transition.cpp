/*
 * Shows the change from one picture to the next by drawing two render targets over each other with
 * animated objects. Begin accepts a request and swaps the roles of the targets; TickTransition
 * then runs Setup once, which turns the effect number into keys, a draw kind and a phase. Update
 * steps that phase until it calls Reset, while DrawTransition reads the draw kind to choose which
 * target lies below and which on top. Object 0 is the template and piece k is object k. The
 * mosaics instead read a target into capture A, coarsen it into capture B and write it back.
 */
#include "scenario/effects/screen_transition.h"

#include <algorithm>
#include <cstring>

#include "engine/core/engine.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/slot_drawing.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Where a piece starts and how one key moves it: source rectangle and position.
struct PieceMotion {
    // Left, top, width and height, in the same order in rect, rectModes and rectTo. Where the
    // callers here give mode 0, the start and end values are equal.
    std::int32_t rect[4];
    float x, y;
    std::uint16_t rectModes[4];
    std::int32_t rectTo[4];
    float toX, toY;
};

// The start values go in first, then one key with the targets, which begins at now. The end
// rectangle passes through 16 bits, so screen sides must stay within 32767.
void Move(GraphicObject& o, std::uint32_t now, std::uint32_t ms, const PieceMotion& m) {
    o.SetSourceRect(m.rect[0], m.rect[1], m.rect[2], m.rect[3]);
    o.SetPosition(m.x, m.y, 0.0f);
    o.SetTimeBase(now);
    o.BeginKey();
    o.SetKeyDuration(ms);
    o.SetKeyPosition(MOTION_LINEAR, m.toX, MOTION_LINEAR, m.toY, 0, 0.0f);
    o.SetKeyRectModes(m.rectModes[0], static_cast<std::int16_t>(m.rectTo[0]), m.rectModes[1],
                      static_cast<std::int16_t>(m.rectTo[1]), m.rectModes[2],
                      static_cast<std::int16_t>(m.rectTo[2]), m.rectModes[3],
                      static_cast<std::int16_t>(m.rectTo[3]));
    o.PushKey();
}

// Scale and position from one pair to the other in one key.
void Zoom(GraphicObject& o, std::uint32_t now, std::uint32_t ms, float x, float scale, float toX,
          float toScale) {
    o.SetPosition(x, 0.0f, 0.0f);
    o.SetScale(scale, scale, 1.0f);
    o.SetTimeBase(now);
    o.BeginKey();
    o.SetKeyDuration(ms);
    o.SetKeyPosition(MOTION_LINEAR, toX, MOTION_LINEAR, 0.0f, 0, 0.0f);
    o.SetKeyScale(MOTION_LINEAR, toScale, MOTION_LINEAR, toScale, 0, 1.0f);
    o.PushKey();
}

constexpr std::uint16_t L = MOTION_LINEAR;
constexpr std::uint16_t B = RECT_GROW_BACK;

}  // namespace

ScreenTransition::ScreenTransition() { Reset(); }

// Pieces beyond object 2 get the new rectangle when Piece copies the template, so the size must be
// known before an effect is set up.
void ScreenTransition::SetScreenSize(std::int32_t width, std::int32_t height) {
    for (int i = 0; i < 3; ++i) m_objects[i].SetSourceRect(0, 0, width, height);
    // Only the mosaics use the captures: they are made with the first one.
    m_captureA.reset();
    m_captureB.reset();
    m_captureWidth = width;
    m_captureHeight = height;
}

// make_unique zeroes both buffers, so just the alpha bytes need writing. A negative side counts as
// 0. Existing buffers are kept, which relies on SetScreenSize dropping them when the size changes.
void ScreenTransition::MakeCapture() {
    if (m_captureA && m_captureB) return;
    const std::size_t bytes =
        static_cast<std::size_t>(std::max(m_captureWidth, 0)) * std::max(m_captureHeight, 0) * 4;
    m_captureA = std::make_unique<std::uint8_t[]>(bytes);
    m_captureB = std::make_unique<std::uint8_t[]>(bytes);
    // Opaque black.
    for (std::size_t k = 3; k < bytes; k += 4) m_captureA[k] = m_captureB[k] = 255;
}

void ScreenTransition::FreeCapture() {
    m_captureA.reset();
    m_captureB.reset();
    m_captureWidth = m_captureHeight = 0;
}

// The request flag stays set until Reset, but Setup moves the phase on from BEGUN, so a request is
// set up once. The index flips even when the effect is disabled, because the picture changes
// either way.
std::uint32_t ScreenTransition::Begin(std::uint32_t effect, std::uint32_t, std::uint32_t enabled) {
    if (m_running || m_requested) return 0;
    m_requested = 1;
    m_effect = enabled ? effect : 0;
    m_phase = TRANSITION_PHASE_BEGUN;
    m_captureIndex = 1 - (m_captureIndex & 1);
    return 1;
}

// The capture index stays as it is: with no draw kind, DrawTransition shows the current target,
// which holds the new picture. Flipping it back here would bring the old one to the screen.
void ScreenTransition::Reset() {
    m_drawKind = TRANSITION_DRAW_NONE;
    m_effect = 0;
    m_running = 0;
    m_requested = 0;
    m_pieceCount = 0;
}

std::uint32_t ScreenTransition::LoadMask(const char* path, std::uint64_t offset) {
    if (!path || !path[0]) return 0;
    return m_mask.Load(path, offset);
}

// resize can move the whole vector, so a reference from an earlier call may dangle after the next
// one: finish one piece before asking for another. Copying the template also drops the keys of an
// earlier effect.
GraphicObject& ScreenTransition::Piece(int index) {
    if (static_cast<std::size_t>(index) >= m_objects.size())
        m_objects.resize(static_cast<std::size_t>(index) + 1);
    m_objects[index] = m_objects[0];
    return m_objects[index];
}

std::int32_t ScreenTransition::PiecesMade() const {
    // The vector does not shrink, so a long effect leaves objects behind. After 576 tiles, an
    // effect with 80 strips gives min(80, 600, 576) = 80, and the leftovers are neither stepped
    // nor drawn.
    const std::int32_t made = static_cast<std::int32_t>(m_objects.size()) - 1;
    return std::min({m_pieceCount, kTransitionPieces, made});
}

// The kind decides whose alpha this is. With 0, object 1 is the new picture over the old one and
// alpha rises; with 1, it is the old picture over the new one and alpha falls. Effect 36 fades the
// old picture out while it grows to twice its size.
void ScreenTransition::SetupFade(std::uint32_t now, std::uint8_t kind, std::uint32_t ms, float alphaFrom,
                                 float alphaTo, float scaleFrom, float scaleTo) {
    GraphicObject& o = m_objects[1];
    o.SetAlpha(alphaFrom, 0);
    o.SetScale(scaleFrom, scaleFrom, 1.0f);
    o.SetTimeBase(now);
    o.BeginKey();
    o.SetKeyDuration(ms);
    o.SetKeyAlpha(MOTION_LINEAR, alphaTo);
    if (scaleFrom != scaleTo) o.SetKeyScale(MOTION_LINEAR, scaleTo, MOTION_LINEAR, scaleTo, 0, 1.0f);
    o.PushKey();
    m_drawKind = kind;
    m_pieceCount = 1;
}

// Lays strips of the new picture over the whole old one. A width of 1280 gives 1280 / 16 = 80
// columns; with a delay of 25 and 400 ms each, the last waits 79 * 25 = 1975 ms and is done at
// 2375 ms.
void ScreenTransition::SetupStrips(std::uint32_t now, std::uint32_t ms, std::uint32_t delay, bool columns,
                                   bool back, bool staggered) {
    const std::int32_t w = m_captureWidth, h = m_captureHeight;
    // Never more strips than pieces, whatever the screen size.
    const std::int32_t count = std::min(columns ? w / 16 : h / 15, kTransitionPieces);
    for (std::int32_t i = 0; i < count; ++i) {
        GraphicObject& o = Piece(i + 1);
        // The edge the strip opens from: it grows away from it, leftwards or upwards when back.
        const std::int32_t edge = columns ? (back ? w - i * 16 : i * 16) : (back ? h - i * 15 : i * 15);
        if (columns) {
            // Width 0 here, and height 0 for rows, keep the strip unseen until its growing key
            // runs.
            o.SetSourceRect(edge, 0, 0, h);
            o.SetPosition(static_cast<float>(edge), 0.0f, 0.0f);
        } else {
            o.SetSourceRect(0, edge, w, 0);
            o.SetPosition(0.0f, static_cast<float>(edge), 0.0f);
        }
        o.SetTimeBase(now);
        // A key with nothing but a duration is the wait before the strip opens. Strip 0 has none
        // and starts at once.
        if (staggered && i > 0) {
            o.BeginKey();
            o.SetKeyDuration(static_cast<std::uint32_t>(i) * delay);
            o.PushKey();
        }
        o.BeginKey();
        o.SetKeyDuration(ms);
        const std::uint16_t grow = back ? B : L, edgeMode = back ? B : 0;
        if (columns)
            o.SetKeyRectModes(edgeMode, static_cast<std::int16_t>(edge), 0, 0, grow, 16, 0,
                              static_cast<std::int16_t>(h));
        else
            o.SetKeyRectModes(0, 0, edgeMode, static_cast<std::int16_t>(edge), 0,
                              static_cast<std::int16_t>(w), grow, 16);
        o.PushKey();
    }
    m_drawKind = 4;
    m_pieceCount = count;
}

// Tiles of 40 x 40 open in diagonals from one corner, 100 ms later for each row and column away
// from it. At 1280 x 720 there are 18 * 32 = 576 tiles; the farthest waits (17 + 31) * 100 = 4800
// ms and ends at 5800 ms. p must be 0 to 3.
void ScreenTransition::SetupTiles(std::uint32_t now, int p) {
    struct Pattern {
        bool right, bottom;
    };
    // The starting corners for effects 20 to 23: top left, top right, bottom right, bottom left.
    constexpr Pattern kPatterns[4] = {{false, false}, {true, false}, {true, true}, {false, true}};
    const Pattern& pt = kPatterns[p];
    const std::int32_t w = m_captureWidth, h = m_captureHeight;
    const std::int32_t rows = h / 40, cols = w / 40;
    // The first tile, the step away from the corner, and the shift to the tile's outer edge, where
    // it starts to grow. From the bottom right at 1280 x 720 the first tile lies at 1240, 680 and
    // grows from 1280, 720.
    const std::int32_t x0 = pt.right ? w - 40 : 0, y0 = pt.bottom ? h - 40 : 0;
    const std::int32_t sx = pt.right ? -40 : 40, sy = pt.bottom ? -40 : 40;
    const std::int32_t ox = pt.right ? 40 : 0, oy = pt.bottom ? 40 : 0;
    const std::uint16_t mx = pt.right ? B : L, my = pt.bottom ? B : L;
    // Tiles are counted row by row, so the cap cuts off the rows farthest from the corner: 1920 x
    // 1080 has 27 * 48 = 1296 tiles, and 600 fill twelve and a half rows.
    std::int32_t n = 0;
    // Never more tiles than pieces, whatever the screen size.
    for (std::int32_t r = 0; r < rows && n < kTransitionPieces; ++r) {
        for (std::int32_t c = 0; c < cols && n < kTransitionPieces; ++c) {
            const std::int32_t x = x0 + c * sx, y = y0 + r * sy;
            const float cx = static_cast<float>(x + ox), cy = static_cast<float>(y + oy);
            GraphicObject& o = Piece(++n);
            o.SetPosition(cx, cy, 0.0f);
            o.SetSourceRect(x + ox, y + oy, 0, 0);
            o.CopyTargetToKey(0, 1);
            // The holding key keeps a tile at its anchor while it waits; the corner tile opens at
            // once and skips it.
            if (r + c != 0) {
                o.SetKeyDuration(static_cast<std::uint32_t>(r + c) * 100);
                o.SetKeyPosition(L, cx, L, cy, 0, 0.0f);
                o.PushKey();
                o.CopyTargetToKey(1, 1);
            }
            o.SetTimeBase(now);
            o.SetKeyDuration(1000);
            o.SetKeyRectModes(mx, static_cast<std::int16_t>(x), my, static_cast<std::int16_t>(y), mx, 40, my,
                              40);
            o.PushKey();
        }
    }
    m_drawKind = 4;
    m_pieceCount = n;
}

// closing picks the picture that is cut: the new one, laid over the whole old one, or else the old
// one, with the whole new one beneath. With doors the halves change size at a fixed position;
// without, they move at full size.
void ScreenTransition::SetupHalves(std::uint32_t now, bool vertical, bool closing, bool doors) {
    const std::int32_t w = m_captureWidth, h = m_captureHeight;
    // Along the split axis: the size of the first half, the second's start, the whole.
    const std::int32_t whole = vertical ? h : w, half = whole / 2, rest = whole - half;
    PieceMotion first{}, second{};
    const int at = vertical ? 1 : 0, size = vertical ? RECT_HEIGHT : RECT_WIDTH;
    // The axis that is not split keeps the full screen size; set below writes the split axis only.
    for (PieceMotion* m : {&first, &second}) {
        m->rect[2] = m->rectTo[2] = w;
        m->rect[3] = m->rectTo[3] = h;
    }
    float* pos[2][2] = {{&first.x, &first.y}, {&second.x, &second.y}};
    float* to[2][2] = {{&first.toX, &first.toY}, {&second.toX, &second.toY}};
    // at and size choose the horizontal or vertical entries, so the same four cases serve both
    // directions. The offset gets a mode only where it changes, as in the second opening door,
    // whose left edge goes from 640 to 1280 at a width of 1280.
    const auto set = [&](PieceMotion& m, int piece, std::int32_t rect, std::int32_t len, float p, float toP,
                         std::int32_t rectTo, std::int32_t lenTo, std::uint16_t lenMode) {
        m.rect[at] = rect;
        m.rect[size] = len;
        m.rectTo[at] = rectTo;
        m.rectTo[size] = lenTo;
        m.rectModes[at] = rect != rectTo ? L : 0;
        m.rectModes[size] = lenMode;
        *pos[piece][at] = p;
        *to[piece][at] = toP;
    };
    const float fh = static_cast<float>(half), fw = static_cast<float>(whole);
    if (!doors && !closing) {
        // The old halves slide apart.
        set(first, 0, 0, half, 0.0f, -fh, 0, half, 0);
        set(second, 1, half, rest, fh, fw, half, rest, 0);
    } else if (!doors) {
        // The new halves slide together.
        set(first, 0, 0, half, -fh, 0.0f, 0, half, 0);
        set(second, 1, half, rest, fw, fh, half, rest, 0);
    } else if (!closing) {
        // The old picture opens like two doors: each half narrows towards its outer edge.
        set(first, 0, 0, half, 0.0f, 0.0f, 0, 0, L);
        set(second, 1, half, rest, fw, fw, whole, 0, B);
    } else {
        // The new picture closes like two doors from the edges.
        set(first, 0, 0, 0, 0.0f, 0.0f, 0, half, L);
        set(second, 1, whole, 0, fw, fw, half, rest, B);
    }
    Move(Piece(1), now, 1000, first);
    Move(Piece(2), now, 1000, second);
    m_drawKind = closing ? 4 : 5;
    m_pieceCount = 2;
}

void ScreenTransition::SetupSwap(std::uint32_t now, bool secondHalf) {
    if (!secondHalf) {
        // Object 1 is the old picture, in front, shrinking to half size at -250. Object 2 is the
        // new one behind it, growing from a quarter to half size at 250.
        Zoom(Piece(1), now, 1000, 0.0f, 1.0f, -250.0f, 0.5f);
        Zoom(Piece(2), now, 1000, 0.0f, 0.25f, 250.0f, 0.5f);
        m_phase = TRANSITION_PHASE_SWAP_FIRST_HALF;
        m_drawKind = 3;
    } else {
        // Draw kind 2 hands object 1 the new picture and object 2 the old one. Each starts where
        // its picture stood at the end of the first half, so nothing jumps while the new picture
        // comes to the front. The 250 and 0.5 must therefore agree in both halves.
        Zoom(Piece(1), now, 1000, 250.0f, 0.5f, 0.0f, 1.0f);
        Zoom(Piece(2), now, 1000, -250.0f, 0.5f, 0.0f, 0.25f);
        m_phase = TRANSITION_PHASE_PIECES;
        m_drawKind = 2;
    }
    m_pieceCount = 2;
}

void ScreenTransition::Setup(std::uint32_t now) {
    const std::int32_t w = m_captureWidth, h = m_captureHeight;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // slide, cut and SetupFade use object 1 without going through Piece, so it must be made fresh
    // here.
    m_objects[1] = m_objects[0];
    m_pieceCount = 0;
    m_phase = TRANSITION_PHASE_PIECES;
    // Moves the whole picture: kind 0 brings the new one in over the old, kind 1 takes the old one
    // away from above the new.
    const auto slide = [&](std::uint8_t kind, std::uint32_t ms, float x, float y, float toX, float toY) {
        Move(m_objects[1], now, ms, PieceMotion{{0, 0, w, h}, x, y, {}, {0, 0, w, h}, toX, toY});
        m_drawKind = kind;
        m_pieceCount = 1;
    };
    // The picture stays in place and its rectangle changes size: cut(0, 0, h, w, h) widens the new
    // picture from the left edge, cut(1, w, h, 0, h) narrows the old one to nothing.
    const auto cut = [&](std::uint8_t kind, std::int32_t fromW, std::int32_t fromH, std::int32_t toW,
                         std::int32_t toH) {
        Move(m_objects[1], now, 1000,
             PieceMotion{{0, 0, fromW, fromH}, 0, 0, {0, 0, L, L}, {0, 0, toW, toH}, 0, 0});
        m_drawKind = kind;
        m_pieceCount = 1;
    };
    switch (m_effect) {
        case 1:
        case 2:
        case 3: {
            constexpr std::uint32_t kMs[3] = {500, 2000, 5000};
            SetupFade(now, 0, kMs[m_effect - 1], 0.0f, 1.0f, 1.0f, 1.0f);
            break;
        }
        // 4 and 5 are columns, 6 and 7 rows, and the odd numbers run backwards. 8 to 11 follow the
        // same scheme with all strips moving together.
        case 4:
        case 5:
        case 6:
        case 7:
            SetupStrips(now, 400, 25, m_effect < 6, m_effect & 1, true);
            break;
        case 8:
        case 9:
        case 10:
        case 11:
            SetupStrips(now, 800, 0, m_effect < 10, m_effect & 1, false);
            break;
        case 12:
            cut(1, w, h, 0, h);
            break;
        case 13:
            cut(0, 0, h, w, h);
            break;
        case 14:
            cut(1, w, h, w, 0);
            break;
        case 15:
            cut(0, w, 0, w, h);
            break;
        // 16 and 17 split left from right, 18 and 19 top from bottom; even opens and odd closes.
        // For the doors, 39 to 42, odd opens and even closes.
        case 16:
        case 17:
        case 18:
        case 19:
            SetupHalves(now, m_effect >= 18, m_effect & 1, false);
            break;
        case 20:
        case 21:
        case 22:
        case 23:
            SetupTiles(now, static_cast<int>(m_effect - 20));
            break;
        case 24:
        case 45:
            slide(0, m_effect == 24 ? 1000 : 300, -fw, 0, 0, 0);
            break;
        case 25:
        case 46:
            slide(0, m_effect == 25 ? 1000 : 300, fw, 0, 0, 0);
            break;
        case 26:
            slide(0, 1000, 0, -fh, 0, 0);
            break;
        case 27:
            slide(0, 1000, 0, fh, 0, 0);
            break;
        case 28:
            slide(1, 1000, 0, 0, -fw, 0);
            break;
        case 29:
            slide(1, 1000, 0, 0, fw, 0);
            break;
        case 30:
            slide(1, 1000, 0, 0, 0, -fh);
            break;
        case 31:
            slide(1, 1000, 0, 0, 0, fh);
            break;
        case 32:
        case 33:
            m_phase = m_effect == 32 ? TRANSITION_PHASE_MOSAIC_OUT : TRANSITION_PHASE_MOSAIC_THEN_FADE;
            SetMosaic(now, m_effect == 32 ? 800 : 1000, 0, 10);
            // Must be done before Setup returns: TickTransition then reads the old picture, and
            // CaptureFits refuses without capture A.
            MakeCapture();
            m_drawKind = 7;
            break;
        case 34:
            SetupSwap(now, false);
            break;
        case 35:
            SetupFade(now, 0, 500, 0.0f, 1.0f, 2.0f, 1.0f);
            break;
        case 36:
            SetupFade(now, 1, 500, 1.0f, 0.0f, 1.0f, 2.0f);
            break;
        case 37:
            SetupFade(now, 0, 500, 0.0f, 1.0f, 0.5f, 1.0f);
            break;
        case 38:
            SetupFade(now, 1, 500, 1.0f, 0.0f, 1.0f, 0.5f);
            break;
        case 39:
        case 40:
        case 41:
        case 42:
            SetupHalves(now, m_effect >= 41, !(m_effect & 1), true);
            break;
        case 43:
        case 44:
            SetupStrips(now, 50, 5, true, m_effect == 44, true);
            break;
        // The wipe counts from here, not from the load. A finished wipe leaves the mask inactive,
        // so without a new LoadMask the next update ends the transition.
        case TRANSITION_MASK_EFFECT:
            m_phase = TRANSITION_PHASE_MASK;
            m_mask.m_captureIndex = m_captureIndex;
            m_mask.m_startTime = now;
            m_drawKind = 8;
            m_pieceCount = 1;
            break;
        default:
            // 0 and unknown numbers: nothing to show; the next update ends it.
            break;
    }
    m_running = 1;
}

bool ScreenTransition::UpdatePieces(std::uint32_t now) {
    const std::int32_t n = PiecesMade();
    bool moving = false;
    // There is no early exit: each piece gets its ObjectSettled call in every update, even when an
    // earlier one is known to move.
    for (std::int32_t i = 1; i <= n; ++i)
        if (!ObjectSettled(m_objects[i], now, 0)) moving = true;
    return moving;
}

// Also returns 1 in the call that ends the transition. A request that is not set up yet does not
// count as running, so cancel leaves it in place.
std::uint32_t ScreenTransition::Update(std::uint32_t now, std::uint32_t cancel) {
    if (!m_running) return 0;
    if (cancel) {
        Reset();
        return 1;
    }
    switch (m_phase) {
        case TRANSITION_PHASE_PIECES:
            if (!UpdatePieces(now)) Reset();
            break;
        case TRANSITION_PHASE_MASK:
            m_mask.m_lastStep = m_mask.Step(now);
            if (m_mask.m_lastStep == MASK_IDLE) Reset();
            break;
        case TRANSITION_PHASE_MOSAIC_OUT:
            // The old picture has coarsened for 800 ms; now the new one sharpens for 800 ms. The
            // draw kind changes with the phase because 7 works on the old target and 6 on the
            // current one.
            if (!StepMosaic()) {
                SetMosaic(now, 800, 10, 0);
                m_pieceCount = 1;
                m_phase = TRANSITION_PHASE_MOSAIC_IN;
                m_drawKind = 6;
            }
            break;
        case TRANSITION_PHASE_MOSAIC_IN:
            if (!StepMosaic()) Reset();
            break;
        case TRANSITION_PHASE_MOSAIC_THEN_FADE:
            if (!StepMosaic()) {
                // Reset clears the effect, so the 1 must be set after it and before Setup. The 500
                // ms fade starts from the mosaic, since the old target keeps the coarse pixels
                // written into it.
                Reset();
                m_effect = 1;
                Setup(now);
            }
            break;
        case TRANSITION_PHASE_SWAP_FIRST_HALF:
            if (!UpdatePieces(now)) SetupSwap(now, true);
            break;
        default:
            Reset();
            break;
    }
    return 1;
}

void ScreenTransition::SetMosaic(std::uint32_t start, std::uint32_t duration, std::int32_t from,
                                 std::int32_t to) {
    m_mosaicStart = start;
    m_mosaicDuration = duration;
    m_mosaicFrom = from;
    m_mosaicTo = to;
    m_mosaicCurrent = 0;
}

// The start must come from this same clock and not lie ahead of it, or the unsigned difference
// wraps and the mosaic ends at once. From 0 to 10 in 800 ms, 400 ms give 5; from 10 to 0, 200 ms
// give 10 - 2 = 8, as the cast cuts 2.5 to 2. A late call still lands on the end value.
std::uint32_t ScreenTransition::StepMosaic() {
    const std::uint32_t elapsed = plat::TimeGetTime() - m_mosaicStart;
    // A duration of 0 ends at once.
    double t = m_mosaicDuration ? static_cast<double>(elapsed) / m_mosaicDuration : 2.0;
    std::uint32_t result = 1;
    if (t > 1.0) {
        t = 1.0;
        result = 0;
    }
    m_mosaicCurrent = m_mosaicFrom + static_cast<std::int32_t>((m_mosaicTo - m_mosaicFrom) * t);
    return result;
}

void ScreenTransition::Pixelate(std::int32_t block) {
    if (!m_captureA || !m_captureB) return;
    const std::size_t w = static_cast<std::size_t>(m_captureWidth),
                      h = static_cast<std::size_t>(m_captureHeight);
    // Capture A is only read, so block sizes do not build on each other. The copy also covers the
    // right and bottom edges, where no whole block fits: blocks of 7 reach 1274 of 1280 columns
    // and the last 6 stay sharp.
    std::memcpy(m_captureB.get(), m_captureA.get(), w * h * 4);
    if (block < 2) return;
    const std::size_t b = static_cast<std::size_t>(block);
    for (std::size_t by = 0; by + b <= h; by += b) {
        for (std::size_t bx = 0; bx + b <= w; bx += b) {
            std::uint8_t centre[4];
            std::memcpy(centre, m_captureA.get() + ((by + b / 2) * w + bx + b / 2) * 4, 4);
            for (std::size_t y = by; y < by + b; ++y)
                for (std::size_t x = bx; x < bx + b; ++x)
                    std::memcpy(m_captureB.get() + (y * w + x) * 4, centre, 4);
        }
    }
}

// ----- the Engine's roads -----

std::uint32_t Engine::StartTransition(std::uint32_t effect, std::uint32_t argument) {
    // m_sys[10] at 0 turns the effect into an immediate change. The message state is cleared only
    // when the request is accepted, so a refused one leaves the text alone.
    if (m_transition.Begin(effect, argument, m_vars.m_sys[10])) {
        m_uiSubMode = 0;
        m_pageWord = 0;
        m_pages[0].m_state = 0x100;
        MessageWindow::ClearTextSlots(*this);
    }
    return 0;
}

namespace {

// A capture buffer and a render target of the same size: only then are pixels copied
// between them.
bool CaptureFits(const ScreenTransition& t, const RenderTexture& target) {
    // WritePixels gets a pointer without a length, so a target of another size would read past the
    // buffer or shift the rows. Capture B needs no test, as both are made and dropped together.
    return t.m_captureA && static_cast<std::int32_t>(target.m_width) == t.m_captureWidth &&
           static_cast<std::int32_t>(target.m_height) == t.m_captureHeight;
}

}  // namespace

std::uint32_t Engine::TickTransition() {
    ScreenTransition& t = m_transition;
    if (t.m_phase != TRANSITION_PHASE_BEGUN || !t.m_requested) return 1;
    // Setup gets a fresh time, so the time between request and setup does not shorten the effect.
    m_frameTime = plat::TimeGetTime();
    t.Setup(m_frameTime);
    // The old picture is read once, before the first mosaic is written over it; each later frame
    // coarsens this untouched copy.
    if (t.m_drawKind == 7) {
        RenderTexture& old = m_graphics.m_renderTargets[1 - (t.m_captureIndex & 1)];
        if (CaptureFits(t, old)) old.ReadPixels(m_graphics.m_device.Device(), &t.m_captureA, 0);
    }
    return 1;
}

std::uint32_t Engine::DrawTransition() {
    ScreenTransition& t = m_transition;
    GraphicsSystem& g = m_graphics;
    // Begin has already flipped the index, so cur is the new picture and old the one being left.
    const int cur = static_cast<int>(t.m_captureIndex & 1), old = 1 - cur;
    const GraphicElement& whole = t.m_objects[0].m_current;
    // The shake moves the captured scene only.
    const GraphicElement& base = m_effect.m_shakeRunning ? m_effect.m_shake.m_current : whole;
    const GraphicElement& one = t.m_objects[1].m_current;
    const GraphicElement& two = t.m_objects[2].m_current;
    const auto draw = [&](int target, const GraphicElement& el) {
        DrawRenderTargetWithElement(*this, target, el, MESH_NO_CENTER, MESH_NO_CENTER);
    };
    plat::GpuDevice* device = g.m_device.Device();
    switch (t.m_drawKind) {
        case 0:
            draw(old, base);
            draw(cur, one);
            break;
        case 1:
            draw(cur, base);
            draw(old, one);
            break;
        case 2:
            draw(old, two);
            draw(cur, one);
            break;
        case 3:
            draw(cur, two);
            draw(old, one);
            break;
        case 4:
        case 5: {
            // Kind 4 lays pieces of the new picture over the old one; kind 5 lays pieces of the
            // old picture over the new one.
            draw(t.m_drawKind == 4 ? old : cur, t.m_drawKind == 4 ? whole : base);
            const std::int32_t n = t.PiecesMade();
            for (std::int32_t i = 1; i <= n; ++i)
                draw(t.m_drawKind == 4 ? cur : old, t.m_objects[i].m_current);
            break;
        }
        case 6: {
            draw(old, base);
            RenderTexture& target = g.m_renderTargets[cur];
            // The new picture is drawn live, so it is read again in each frame. If the read fails
            // nothing is written back, and the target is shown as it is.
            if (CaptureFits(t, target) && target.ReadPixels(device, &t.m_captureA, 0)) {
                t.Pixelate(t.m_mosaicCurrent);
                target.WritePixels(device, t.m_captureB.get());
            }
            draw(cur, one);
            break;
        }
        case 7: {
            RenderTexture& target = g.m_renderTargets[old];
            if (CaptureFits(t, target)) {
                t.Pixelate(t.m_mosaicCurrent);
                target.WritePixels(device, t.m_captureB.get());
            }
            draw(old, base);
            break;
        }
        case 8: {
            // The mask's opacity becomes the alpha of the new picture, so the old one must be
            // drawn first to show through. Load fills the output with 0, which hides the new
            // picture until the first step.
            draw(old, base);
            const TransitionMask& m = t.m_mask;
            if (!m.m_output.empty())
                g.m_renderTargets[cur].WriteAlpha(device, m.m_output.data(),
                                                  static_cast<std::uint32_t>(m.m_width),
                                                  static_cast<std::uint32_t>(m.m_height));
            draw(cur, base);
            break;
        }
        default:
            draw(cur, base);
            break;
    }
    return 1;
}

std::uint32_t Engine::LoadTransitionMask(const char* name) {
    if (!name || !name[0]) return 0;
    // The two failures are reported apart: the first names the mask asked for, the second the path
    // found for it. An empty name returns 0 without a report.
    if (!m_locator.Find(name, RES_MASK, 1)) return plat::ReportFailure(name, "rule mask not found"), 0;
    if (m_transition.LoadMask(m_locator.m_resultPath, m_locator.m_resultOffset)) return 1;
    plat::ReportFailure(m_locator.m_resultPath, "the rule mask cannot be read (damaged or not a mask)");
    return 0;
}
