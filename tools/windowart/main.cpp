// windowart: draws the message window's and the confirmation box's pictures of the
// sample game as PNG files.
//   windowart OUTDIR
// Writes sys_window_base, sys_window_frame, sys_click_wait, sys_window_button,
// sys_window_menu, sys_screen_frame, sys_message_base_01 to _06, sys_message_button and
// sys_select, the save, load and backlog screens' sys_*_base and sys_*_button and the
// extras ring's ring_* pictures (.png)
// into OUTDIR, sized for an 800 x 600 game whose window is 760 x 170, whose box is
// 300 x 120 and whose choices are 400 x 40 (see demo/script/_system.txt), and the extras
// menu's bg_extras_gate, bg_extras_gate_hi, bg_extras and extras_* pictures. The questions
// are written with the installed Japanese font; without one the boxes are drawn blank.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/text.h"
#include "tools/grp/grp_encoder.h"
#include "tools/grp/picture_draw.h"
#include "tools/grp/png_io.h"

namespace {

using grptool::Argb;
using grptool::Blank;
using grptool::Blend;
using grptool::Border;
using grptool::FillRect;

constexpr std::uint32_t kWindowWidth = 760;
constexpr std::uint32_t kWindowHeight = 170;

// White, so that the player's window colour tints it exactly; the corners rounded off.
grptool::Picture WindowBase() {
    grptool::Picture p = Blank(kWindowWidth, kWindowHeight, Argb(255, 255, 255, 255));
    const int r = 12;
    for (int y = 0; y < r; ++y)
        for (int x = 0; x < r; ++x) {
            const double d = std::hypot(r - x - 0.5, r - y - 0.5);
            if (d <= r) continue;
            const int w = static_cast<int>(kWindowWidth), h = static_cast<int>(kWindowHeight);
            for (auto [cx, cy] : {std::pair{x, y}, {w - 1 - x, y}, {x, h - 1 - y}, {w - 1 - x, h - 1 - y}})
                p.At(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy)) = 0;
        }
    return p;
}

// A thin light border inside the base and a plate for the speaker's name.
grptool::Picture WindowFrame() {
    grptool::Picture p = Blank(kWindowWidth, kWindowHeight);
    Border(p, 6, 6, static_cast<int>(kWindowWidth) - 12, static_cast<int>(kWindowHeight) - 12, 2,
           Argb(220, 200, 215, 235));
    FillRect(p, 20, 10, 200, 30, Argb(150, 40, 60, 90));
    Border(p, 20, 10, 200, 30, 1, Argb(230, 200, 215, 235));
    return p;
}

// Four 16 x 16 frames of a triangle that sinks and comes back.
grptool::Picture ClickWait() {
    grptool::Picture p = Blank(64, 16);
    const int drop[4] = {0, 2, 4, 2};
    for (int f = 0; f < 4; ++f)
        for (int row = 0; row < 8; ++row)
            FillRect(p, f * 16 + 1 + row, 3 + drop[f] + row, 14 - 2 * row, 1, Argb(255, 240, 240, 255));
    return p;
}

grptool::Picture ButtonBar() {
    grptool::Picture p = Blank(200, 40, Argb(180, 30, 40, 60));
    Border(p, 0, 0, 200, 40, 1, Argb(230, 200, 215, 235));
    return p;
}

// The sample game draws no decoration around its picture: a clear strip.
grptool::Picture ScreenFrame() { return Blank(960, 8); }

constexpr std::uint32_t kBoxWidth = 300;
constexpr std::uint32_t kBoxHeight = 120;
constexpr std::uint32_t kButtonWidth = 80;
constexpr std::uint32_t kButtonHeight = 30;
constexpr int kTextSize = 20;

// The CP932 characters of a UTF-8 text as glyph codes.
std::vector<std::uint32_t> GlyphCodes(const char* utf8) {
    const std::string sjis = plat::Utf8ToCp932(utf8);
    std::vector<std::uint32_t> codes;
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const auto lead = static_cast<std::uint8_t>(sjis[i]);
        const bool twoBytes =
            ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && i + 1 < sjis.size();
        codes.push_back(twoBytes ? lead << 8 | static_cast<std::uint8_t>(sjis[++i]) : lead);
    }
    return codes;
}

// The text centred on cx with its cell's top at y.
void DrawCentredText(grptool::Picture& p, plat::Font* font, const char* utf8, int cx, int y,
                     std::uint32_t argb, int textSize = kTextSize) {
    if (!font) return;
    const std::vector<std::uint32_t> codes = GlyphCodes(utf8);
    int width = 0;
    for (std::uint32_t c : codes) {
        plat::GlyphMetrics m;
        if (font->GlyphGray8(c, &m, nullptr, 0) != plat::kGlyphError) width += m.cellIncX;
    }
    int pen = cx - width / 2;
    const int baseline = y + textSize * 7 / 8;
    for (std::uint32_t c : codes) {
        plat::GlyphMetrics m;
        const std::uint32_t size = font->GlyphGray8(c, &m, nullptr, 0);
        if (size == plat::kGlyphError) continue;
        std::vector<std::uint8_t> bits(std::max<std::uint32_t>(size, 1));
        font->GlyphGray8(c, &m, bits.data(), size);
        const std::uint32_t pitch = (m.blackBoxX + 3) & ~3u;
        for (std::uint32_t row = 0; row < m.blackBoxY && size; ++row)
            for (std::uint32_t col = 0; col < m.blackBoxX; ++col)
                if (const std::uint8_t level = bits[row * pitch + col])
                    Blend(p, pen + m.originX + static_cast<int>(col),
                          baseline - m.originY + static_cast<int>(row), argb, level / 64.0);
        pen += m.cellIncX;
    }
}

// A dark panel with a light border and the question near its top.
grptool::Picture MessageBase(plat::Font* font, const char* question) {
    grptool::Picture p = Blank(kBoxWidth, kBoxHeight, Argb(230, 25, 35, 55));
    Border(p, 0, 0, static_cast<int>(kBoxWidth), static_cast<int>(kBoxHeight), 2, Argb(240, 200, 215, 235));
    DrawCentredText(p, font, question, static_cast<int>(kBoxWidth) / 2, 26, Argb(255, 255, 255, 255));
    return p;
}

// Yes and no side by side, in three rows: normal, pointed at, pressed.
grptool::Picture MessageButtons(plat::Font* font) {
    grptool::Picture p = Blank(2 * kButtonWidth, 3 * kButtonHeight);
    const std::uint32_t faces[3] = {Argb(220, 60, 80, 120), Argb(240, 110, 140, 190), Argb(255, 40, 55, 90)};
    const char* const labels[2] = {"はい", "いいえ"};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            const int x = col * static_cast<int>(kButtonWidth), y = row * static_cast<int>(kButtonHeight);
            FillRect(p, x + 2, y + 2, kButtonWidth - 4, kButtonHeight - 4, faces[row]);
            Border(p, x + 2, y + 2, kButtonWidth - 4, kButtonHeight - 4, 1, Argb(240, 200, 215, 235));
            DrawCentredText(p, font, labels[col], x + static_cast<int>(kButtonWidth) / 2, y + 5,
                            Argb(255, 255, 255, 255));
        }
    return p;
}

// The window's buttons side by side (see the TWB_ keys of demo/script/_system.txt), each
// in three rows: normal, pointed at, pressed or switched on. Their labels are a size
// smaller than the screens' own, so that four characters keep clear of the border.
constexpr int kWindowButtonWidth = 62;
constexpr int kWindowButtonHeight = 22;
constexpr int kWindowButtonText = 14;
constexpr int kWindowButtonLabel = 13;
const char* const kWindowButtonLabels[] = {"オート", "スキップ", "Qセーブ", "Qロード", "ボイス",
                                           "消す",   "タイトル", "終了",    "セーブ",  "ロード",
                                           "履歴",   "撮影",     "戻る",    "設定"};

grptool::Picture WindowButtons(plat::Font* font) {
    const int count = static_cast<int>(sizeof kWindowButtonLabels / sizeof kWindowButtonLabels[0]);
    grptool::Picture p = Blank(static_cast<std::uint32_t>(count * kWindowButtonWidth),
                               static_cast<std::uint32_t>(3 * kWindowButtonHeight));
    const std::uint32_t faces[3] = {Argb(200, 50, 70, 110), Argb(235, 100, 130, 185),
                                    Argb(255, 170, 120, 60)};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < count; ++col) {
            const int x = col * kWindowButtonWidth, y = row * kWindowButtonHeight;
            FillRect(p, x + 1, y + 1, kWindowButtonWidth - 2, kWindowButtonHeight - 2, faces[row]);
            Border(p, x + 1, y + 1, kWindowButtonWidth - 2, kWindowButtonHeight - 2, 1,
                   Argb(230, 200, 215, 235));
            DrawCentredText(p, font, kWindowButtonLabels[col], x + kWindowButtonWidth / 2, y + 4,
                            Argb(255, 255, 255, 255), kWindowButtonLabel);
        }
    return p;
}

// A full-screen panel under a screen's own pictures, its title at the top right.
grptool::Picture ScreenBase(plat::Font* font, const char* title, const char* hint) {
    grptool::Picture p = Blank(800, 600, Argb(235, 20, 28, 45));
    Border(p, 10, 10, 780, 580, 2, Argb(240, 200, 215, 235));
    DrawCentredText(p, font, title, 700, 560, Argb(255, 255, 230, 190));
    DrawCentredText(p, font, hint, 330, 560, Argb(255, 180, 190, 210));
    return p;
}

// One button face of three rows (normal, pointed at, pressed) at (x, y), w x h each.
void ButtonFace(grptool::Picture& p, plat::Font* font, int x, int y, int w, int h, const char* label,
                int textSize) {
    const std::uint32_t faces[3] = {Argb(200, 50, 70, 110), Argb(235, 100, 130, 185),
                                    Argb(255, 170, 120, 60)};
    for (int row = 0; row < 3; ++row) {
        const int top = y + row * h;
        FillRect(p, x + 1, top + 1, w - 2, h - 2, faces[row]);
        Border(p, x + 1, top + 1, w - 2, h - 2, 1, Argb(230, 200, 215, 235));
        if (label)
            DrawCentredText(p, font, label, x + w / 2, top + (h - textSize) / 2, Argb(255, 255, 255, 255),
                            textSize);
    }
}

// The slot lists' buttons (see the SAVE and LOAD sections of demo/script/_system.txt):
// the slot 360 x 80 at (0, 0); below it the page buttons 60 x 30 side by side (three
// pages and the auto page), the delete toggle 80 x 30 and the new-slot badge 40 x 20.
grptool::Picture SlotButtons(plat::Font* font) {
    grptool::Picture p = Blank(400, 330);
    ButtonFace(p, font, 0, 0, 360, 80, nullptr, kWindowButtonText);
    const char* const pages[4] = {"1", "2", "3", "オート"};
    for (int i = 0; i < 4; ++i) ButtonFace(p, font, i * 60, 240, 60, 30, pages[i], kWindowButtonText);
    ButtonFace(p, font, 240, 240, 80, 30, "削除", kWindowButtonText);
    FillRect(p, 320, 240, 40, 20, Argb(255, 200, 60, 60));
    DrawCentredText(p, font, "NEW", 340, 243, Argb(255, 255, 255, 255), kWindowButtonText);
    return p;
}

// The backlog's buttons: the voice button 60 x 24, the older and newer buttons 40 x 30
// and the scroll bar's knob 30 x 20, side by side.
grptool::Picture BacklogButtons(plat::Font* font) {
    grptool::Picture p = Blank(170, 90);
    ButtonFace(p, font, 0, 0, 60, 24, "ボイス", kWindowButtonText);
    ButtonFace(p, font, 60, 0, 40, 30, "▲", kWindowButtonText);
    ButtonFace(p, font, 100, 0, 40, 30, "▼", kWindowButtonText);
    ButtonFace(p, font, 140, 0, 30, 20, nullptr, kWindowButtonText);
    return p;
}

// The mode menu: a bar along the foot of the screen, and its buttons side by side (see
// the MAPMENU section of demo/script/_system.txt), 64 x 24 each in three rows.
constexpr int kModeButtonWidth = 64;
constexpr int kModeButtonHeight = 24;
const char* const kModeButtonLabels[] = {"オート",  "スキップ", "セーブ", "ロード",   "Qセーブ",
                                         "Qロード", "履歴",     "設定",   "タイトル", "終了"};

grptool::Picture ModeMenuBase() {
    grptool::Picture p = Blank(800, 40, Argb(200, 15, 22, 40));
    FillRect(p, 0, 0, 800, 2, Argb(230, 200, 215, 235));
    return p;
}

grptool::Picture ModeMenuButtons(plat::Font* font) {
    const int count = static_cast<int>(sizeof kModeButtonLabels / sizeof kModeButtonLabels[0]);
    grptool::Picture p = Blank(static_cast<std::uint32_t>(count * kModeButtonWidth),
                               static_cast<std::uint32_t>(3 * kModeButtonHeight));
    for (int col = 0; col < count; ++col)
        ButtonFace(p, font, col * kModeButtonWidth, 0, kModeButtonWidth, kModeButtonHeight,
                   kModeButtonLabels[col], kWindowButtonLabel);
    return p;
}

// The photo album (see the ALBUM section of demo/script/_system.txt): the frame of the
// photo at (120, 60), 560 x 420, on a panel; the return, next and previous buttons 100 x
// 36 side by side; and the frame drawn over every photo taken.
grptool::Picture AlbumBase(plat::Font* font) {
    grptool::Picture p = ScreenBase(font, "アルバム", "写真をクリックで拡大・ホイールで送る");
    FillRect(p, 112, 52, 576, 436, Argb(255, 235, 225, 200));
    FillRect(p, 120, 60, 560, 420, Argb(255, 10, 10, 16));
    return p;
}

grptool::Picture AlbumButtons(plat::Font* font) {
    grptool::Picture p = Blank(300, 108);
    const char* const labels[3] = {"戻る", "次へ", "前へ"};
    for (int i = 0; i < 3; ++i) ButtonFace(p, font, i * 100, 0, 100, 36, labels[i], kWindowButtonText);
    return p;
}

grptool::Picture PhotoFrame() {
    grptool::Picture p = Blank(800, 600);
    Border(p, 0, 0, 800, 600, 14, Argb(255, 245, 240, 225));
    Border(p, 14, 14, 772, 572, 2, Argb(200, 120, 100, 70));
    return p;
}

// The configuration screen (see the SYSTEM_PARTS_ keys of demo/script/_system.txt): each
// page's base with its captions and the knobs' tracks, and one picture of its buttons.
struct ConfigCaption {
    const char* text;
    int y;
};

// A knob's track: where its knob's left edge starts, the middle of the knob, the length.
struct ConfigTrack {
    int x, y, length;
};

grptool::Picture ConfigBase(plat::Font* font, const std::vector<ConfigCaption>& captions,
                            const std::vector<ConfigTrack>& tracks) {
    grptool::Picture p = ScreenBase(font, "設定", "右クリックで戻る");
    for (const ConfigCaption& c : captions)
        DrawCentredText(p, font, c.text, 120, c.y, Argb(255, 220, 228, 240));
    for (const ConfigTrack& t : tracks) FillRect(p, t.x, t.y - 2, t.length + 16, 4, Argb(255, 120, 135, 160));
    return p;
}

grptool::Picture ConfigPage1(plat::Font* font) {
    return ConfigBase(font,
                      {{"文字の速さ", 104},
                       {"音楽", 168},
                       {"音声", 218},
                       {"効果音", 268},
                       {"ウィンドウの色", 326},
                       {"不透明度", 368},
                       {"赤", 408},
                       {"緑", 448},
                       {"青", 488}},
                      {{200, 178, 300},
                       {200, 228, 300},
                       {200, 278, 300},
                       {200, 378, 255},
                       {200, 418, 255},
                       {200, 458, 255},
                       {200, 498, 255}});
}

grptool::Picture ConfigPage2(plat::Font* font) {
    return ConfigBase(
        font, {{"オートの速さ", 104}, {"スキップ", 168}, {"画面効果", 218}, {"主人公", 288}, {"アオイ", 338}},
        {{280, 298, 300}, {280, 348, 300}});
}

// Rows of three states: the ten speeds 36 x 30; off, on, read only, all, the two pages
// and return 60 x 30; the knob 16 x 24, the default colour 80 x 24 and the voice 60 x 24.
grptool::Picture ConfigButtons(plat::Font* font) {
    grptool::Picture p = Blank(480, 260);
    for (int i = 0; i < 10; ++i)
        ButtonFace(p, font, i * 36, 0, 36, 30, std::to_string(i + 1).c_str(), kWindowButtonText);
    const char* const labels[7] = {"切", "入", "既読", "全て", "1", "2", "戻る"};
    for (int i = 0; i < 7; ++i) ButtonFace(p, font, i * 60, 90, 60, 30, labels[i], kWindowButtonText);
    ButtonFace(p, font, 0, 180, 16, 24, nullptr, kWindowButtonText);
    ButtonFace(p, font, 16, 180, 80, 24, "標準", kWindowButtonText);
    ButtonFace(p, font, 96, 180, 60, 24, "ボイス", kWindowButtonText);
    return p;
}

// The character viewer's buttons (see demo/script/_charaview.txt): the caption plate
// 160 x 32 at (0, 0); the list arrows 32 x 32 at (0, 40) and (32, 40); reset, hide and
// end 64 x 28 from (64, 40); move left, right, up, down, smaller and larger 32 x 32
// from (0, 136); the buttons in three rows each.
grptool::Picture CharaViewButtons(plat::Font* font) {
    grptool::Picture p = Blank(256, 232);
    FillRect(p, 0, 0, 160, 32, Argb(170, 25, 35, 55));
    Border(p, 0, 0, 160, 32, 1, Argb(230, 200, 215, 235));
    ButtonFace(p, font, 0, 40, 32, 32, "＜", kWindowButtonText);
    ButtonFace(p, font, 32, 40, 32, 32, "＞", kWindowButtonText);
    const char* const commands[3] = {"初期位置", "隠す", "終了"};
    for (int i = 0; i < 3; ++i) ButtonFace(p, font, 64 + i * 64, 40, 64, 28, commands[i], kWindowButtonText);
    const char* const moves[6] = {"←", "→", "↑", "↓", "－", "＋"};
    for (int i = 0; i < 6; ++i) ButtonFace(p, font, i * 32, 136, 32, 32, moves[i], kWindowButtonText);
    return p;
}

constexpr std::uint32_t kChoiceWidth = 400;
constexpr std::uint32_t kChoiceHeight = 40;

// The plate behind each choice's text, in three rows: normal, pointed at, pressed.
grptool::Picture SelectButtons() {
    grptool::Picture p = Blank(kChoiceWidth, 3 * kChoiceHeight);
    const std::uint32_t faces[3] = {Argb(200, 30, 45, 75), Argb(230, 80, 110, 170), Argb(240, 20, 30, 55)};
    for (int row = 0; row < 3; ++row) {
        const int y = row * static_cast<int>(kChoiceHeight);
        FillRect(p, 2, y + 2, kChoiceWidth - 4, kChoiceHeight - 4, faces[row]);
        Border(p, 2, y + 2, kChoiceWidth - 4, kChoiceHeight - 4, 1, Argb(240, 200, 215, 235));
    }
    return p;
}

// The sample game's extras (demo/scenario/extras.txt). The picture menu's gate: two
// plates 300 x 60 at (250, 220) and (250, 320), drawn in their normal or pointed-at look.
grptool::Picture ExtrasGate(plat::Font* font, int look) {
    grptool::Picture p = Blank(800, 600, Argb(255, 24, 30, 52));
    Border(p, 20, 20, 760, 560, 2, Argb(255, 200, 215, 235));
    DrawCentredText(p, font, "おまけ", 400, 120, Argb(255, 255, 230, 190));
    const std::uint32_t faces[2] = {Argb(255, 50, 70, 110), Argb(255, 110, 140, 190)};
    const char* const labels[2] = {"おまけを見る", "もどる"};
    for (int i = 0; i < 2; ++i) {
        const int y = 220 + 100 * i;
        FillRect(p, 250, y, 300, 60, faces[look]);
        Border(p, 250, y, 300, 60, 2, Argb(255, 200, 215, 235));
        DrawCentredText(p, font, labels[i], 400, y + 20, Argb(255, 255, 255, 255));
    }
    return p;
}

// The grid menu's background, darker towards the foot.
grptool::Picture ExtrasBase() {
    grptool::Picture p = Blank(800, 600);
    for (std::uint32_t y = 0; y < 600; ++y)
        FillRect(p, 0, static_cast<int>(y), 800, 1, Argb(255, 30, 40, 70 - y / 12));
    return p;
}

// The grid items side by side, 220 x 60 each in three rows (normal, pointed at, pressed),
// in the order of the script's items.
const char* const kExtrasLabels[] = {"設定", "ギャラリー", "アルバム", "キャラクター", "リング", "もどる"};

grptool::Picture ExtrasButtons(plat::Font* font) {
    const int count = static_cast<int>(sizeof kExtrasLabels / sizeof kExtrasLabels[0]);
    grptool::Picture p = Blank(static_cast<std::uint32_t>(count * 220), 180);
    for (int i = 0; i < count; ++i) ButtonFace(p, font, i * 220, 0, 220, 60, kExtrasLabels[i], kTextSize);
    return p;
}

// Laid over the background under the items while the menu shows: a soft panel behind
// the grid's two rows of cells and a hint at the foot.
grptool::Picture ExtrasOverlay(plat::Font* font) {
    grptool::Picture p = Blank(800, 600);
    FillRect(p, 40, 180, 720, 200, Argb(110, 120, 150, 210));
    Border(p, 40, 180, 720, 200, 2, Argb(220, 200, 215, 235));
    DrawCentredText(p, font, "見たいものを選んでください", 400, 520, Argb(255, 180, 190, 210));
    return p;
}

// The grid record's picture, laid into the background once the menu is complete, so it
// stays when the menu closes or a transition freezes the scene: the title band.
grptool::Picture ExtrasTitle(plat::Font* font) {
    grptool::Picture p = Blank(800, 600);
    FillRect(p, 0, 60, 800, 60, Argb(160, 0, 0, 0));
    DrawCentredText(p, font, "おまけメニュー", 400, 80, Argb(255, 255, 230, 190));
    return p;
}

// The extras ring (see demo/script/_ring_select.txt): six parts of 100 x 60 side by side,
// each in four rows (disabled, normal, pointed at, pressed), the ring's own buttons in a
// row below them in three rows of 36; a plate of 720 x 100 per part, one under another;
// a three-row title strip per part (nothing seen, some seen, all seen); the fixed title
// of the top level; the decorations: the ring's circle and a flock of birds.
struct RingPart {
    const char* label;
    const char* title;
    const char* plate;
};
const RingPart kRingParts[] = {
    {"アオイ", "アオイの場面", "アオイと過ごした二つの場面を見返します。"},
    {"主人公", "主人公の場面", "主人公が噴水の前で語った場面を見返します。"},
    {"ひみつ", "ひみつの場面", ""},
    {"朝の温室", "朝の温室", "朝の光が差しこむ温室で、アオイが種を数えている。"},
    {"種の話", "種の話", "黒い種がどこから来たのか、アオイが話してくれる。"},
    {"噴水の前", "噴水の前で", "夕暮れの噴水の前で、主人公が昔のことを思い出す。"},
};
constexpr int kRingPartWidth = 100, kRingPartHeight = 60, kRingControlHeight = 36;

grptool::Picture RingButtons(plat::Font* font) {
    const int count = static_cast<int>(sizeof kRingParts / sizeof kRingParts[0]);
    grptool::Picture p = Blank(static_cast<std::uint32_t>(count * kRingPartWidth),
                               static_cast<std::uint32_t>(4 * kRingPartHeight + 3 * kRingControlHeight));
    const std::uint32_t faces[4] = {Argb(180, 70, 70, 80), Argb(220, 40, 90, 80), Argb(240, 70, 150, 130),
                                    Argb(255, 170, 120, 60)};
    for (int col = 0; col < count; ++col)
        for (int row = 0; row < 4; ++row) {
            const int x = col * kRingPartWidth, y = row * kRingPartHeight;
            FillEllipse(p, x + kRingPartWidth / 2.0, y + kRingPartHeight / 2.0, kRingPartWidth / 2.0 - 2,
                        kRingPartHeight / 2.0 - 2, faces[row]);
            DrawCentredText(p, font, row == 0 ? "？？？" : kRingParts[col].label, x + kRingPartWidth / 2,
                            y + (kRingPartHeight - kWindowButtonText) / 2, Argb(255, 255, 255, 255),
                            kWindowButtonText);
        }
    const struct {
        int x, w;
        const char* label;
    } controls[] = {{0, 100, "おわり"}, {100, 50, "←"}, {150, 50, "→"}, {200, 80, "上へ"}};
    for (const auto& c : controls)
        ButtonFace(p, font, c.x, 4 * kRingPartHeight, c.w, kRingControlHeight, c.label, kWindowButtonText);
    return p;
}

grptool::Picture RingPlates(plat::Font* font) {
    const int count = static_cast<int>(sizeof kRingParts / sizeof kRingParts[0]);
    grptool::Picture p = Blank(720, static_cast<std::uint32_t>(count * 100));
    for (int i = 0; i < count; ++i) {
        FillRect(p, 0, i * 100, 720, 100, Argb(210, 20, 40, 45));
        Border(p, 0, i * 100, 720, 100, 2, Argb(240, 190, 230, 210));
        DrawCentredText(p, font, kRingParts[i].title, 360, i * 100 + 18, Argb(255, 255, 230, 170));
        DrawCentredText(p, font, kRingParts[i].plate, 360, i * 100 + 58, Argb(255, 230, 240, 235),
                        kWindowButtonText);
    }
    return p;
}

// Row 0: grey, nothing seen; row 1: some of it seen; row 2: all seen, in gold.
grptool::Picture RingTitle(plat::Font* font, const char* title) {
    grptool::Picture p = Blank(260, 108);
    const struct {
        std::uint32_t face, text;
        const char* mark;
    } rows[3] = {{Argb(200, 50, 50, 60), Argb(255, 150, 150, 160), "未見"},
                 {Argb(220, 30, 70, 70), Argb(255, 230, 240, 235), "一部"},
                 {Argb(240, 90, 70, 20), Argb(255, 255, 225, 140), "既読"}};
    for (int row = 0; row < 3; ++row) {
        FillRect(p, 0, row * 36 + 2, 260, 32, rows[row].face);
        DrawCentredText(p, font, title, 100, row * 36 + 8, rows[row].text, kWindowButtonText);
        DrawCentredText(p, font, rows[row].mark, 226, row * 36 + 8, rows[row].text, kWindowButtonText);
    }
    return p;
}

grptool::Picture RingText(plat::Font* font) {
    grptool::Picture p = Blank(260, 36, Argb(220, 20, 40, 45));
    DrawCentredText(p, font, "おまけ・場面選択", 130, 8, Argb(255, 255, 230, 170), kWindowButtonText);
    return p;
}

// The circle round the ring, 280 x 280, and below it a flock of birds, 200 x 60, that
// flies across the sky over the garden.
grptool::Picture RingDecorations() {
    grptool::Picture p = Blank(280, 340);
    FillEllipse(p, 140, 140, 138, 138, Argb(150, 190, 230, 210));
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 280; ++x) {
            const double d = std::hypot(x + 0.5 - 140, y + 0.5 - 140);
            if (d < 131) p.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) = 0;
        }
    for (int k = 0; k < 8; ++k) {
        const double a = k * 3.14159265358979 / 4;
        FillEllipse(p, 140 + 134 * std::sin(a), 140 - 134 * std::cos(a), 6, 6, Argb(230, 255, 230, 170));
    }
    // Each bird a pair of bent wings, the flock in a loose V.
    const double wing[5][2] = {{-15, -1}, {-8, -7}, {0, 0}, {8, -7}, {15, -1}};
    const int birds[5][2] = {{28, 316}, {66, 300}, {104, 290}, {144, 304}, {180, 322}};
    for (const auto& b : birds)
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i <= 16; ++i) {
                const double t = i / 16.0;
                const double x = wing[k][0] + (wing[k + 1][0] - wing[k][0]) * t;
                const double y = wing[k][1] + (wing[k + 1][1] - wing[k][1]) * t;
                FillEllipse(p, b[0] + x, b[1] + y, 1.6, 1.6, Argb(235, 50, 50, 70));
            }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: windowart OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::unique_ptr<plat::Font> font =
        plat::CreateFont(kTextSize, 0, plat::Utf8ToCp932("ＭＳ ゴシック").c_str());
    if (!font) std::fprintf(stderr, "windowart: no font found; the boxes are drawn without their words\n");
    std::unique_ptr<plat::Font> small =
        plat::CreateFont(kWindowButtonText, 0, plat::Utf8ToCp932("ＭＳ ゴシック").c_str());
    std::unique_ptr<plat::Font> label =
        plat::CreateFont(kWindowButtonLabel, 0, plat::Utf8ToCp932("ＭＳ ゴシック").c_str());
    const struct {
        const char* name;
        grptool::Picture picture;
    } pictures[] = {
        {"sys_window_base", WindowBase()},
        {"sys_window_frame", WindowFrame()},
        {"sys_click_wait", ClickWait()},
        {"sys_window_button", WindowButtons(label.get())},
        {"sys_window_menu", ButtonBar()},
        {"sys_screen_frame", ScreenFrame()},
        {"sys_message_base_01", MessageBase(font.get(), "ゲームを終了しますか？")},
        {"sys_message_base_02", MessageBase(font.get(), "タイトルに戻りますか？")},
        {"sys_message_base_03", MessageBase(font.get(), "上書きしてもよろしいですか？")},
        {"sys_message_base_04", MessageBase(font.get(), "ロードしてもよろしいですか？")},
        {"sys_message_base_05", MessageBase(font.get(), "削除してもよろしいですか？")},
        {"sys_message_base_06", MessageBase(font.get(), "セーブしました")},
        {"sys_message_button", MessageButtons(font.get())},
        {"sys_select", SelectButtons()},
        {"sys_save_base", ScreenBase(font.get(), "セーブ", "右クリックで戻る")},
        {"sys_load_base", ScreenBase(font.get(), "ロード", "右クリックで戻る")},
        {"sys_backlog_base", ScreenBase(font.get(), "履歴", "ホイールで送る・右クリックで戻る")},
        {"sys_save_button", SlotButtons(small.get())},
        {"sys_load_button", SlotButtons(small.get())},
        {"sys_backlog_button", BacklogButtons(small.get())},
        {"sys_mode_menu_base", ModeMenuBase()},
        {"sys_mode_menu_button", ModeMenuButtons(label.get())},
        {"sys_album_base", AlbumBase(font.get())},
        {"sys_album_button", AlbumButtons(small.get())},
        {"sys_photoframe_001", PhotoFrame()},
        {"bg_extras_gate", ExtrasGate(font.get(), 0)},
        {"bg_extras_gate_hi", ExtrasGate(font.get(), 1)},
        {"bg_extras", ExtrasBase()},
        {"extras_button", ExtrasButtons(font.get())},
        {"extras_over", ExtrasOverlay(font.get())},
        {"extras_title", ExtrasTitle(font.get())},
        {"ring_button", RingButtons(small.get())},
        {"ring_plate", RingPlates(font.get())},
        {"ring_text", RingText(small.get())},
        {"ring_parts", RingDecorations()},
        {"ring_title_01", RingTitle(small.get(), kRingParts[0].title)},
        {"ring_title_02", RingTitle(small.get(), kRingParts[1].title)},
        {"ring_title_03", RingTitle(small.get(), kRingParts[2].title)},
        {"ring_title_04", RingTitle(small.get(), kRingParts[3].title)},
        {"ring_title_05", RingTitle(small.get(), kRingParts[4].title)},
        {"ring_title_06", RingTitle(small.get(), kRingParts[5].title)},
        {"sys_system_base_01", ConfigPage1(font.get())},
        {"sys_system_base_02", ConfigPage2(font.get())},
        {"sys_system_button_01", ConfigButtons(small.get())},
        {"sys_charaview_button", CharaViewButtons(small.get())},
    };
    for (const auto& p : pictures) {
        std::string error;
        const std::string path = dir + "/" + p.name + ".png";
        if (!grptool::WritePng(path, p.picture, &error)) {
            std::fprintf(stderr, "windowart: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
