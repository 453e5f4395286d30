#include "screens/mode_menu.h"

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "scenario/scene/image_loading.h"
#include "screens/system_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

constexpr const char* kSection = "MAPMENU";
constexpr std::uint16_t kEdgeTop = 1, kEdgeRight = 2, kEdgeBottom = 3, kEdgeLeft = 4;
constexpr std::uint16_t kBarButtonGroup = 0xFFFF;  // no action of the bar's codes reads it

struct BarButton {
    const char* key;
    std::uint32_t code;
    bool needsSaving;
};

const BarButton kBarButtons[] = {
    {"MMB_CLOSE", 0x200204, false},      {"MMB_AUTO", 0x200102, false},   {"MMB_SKIP", 0x200101, false},
    {"MMB_JUMP", 0x200103, false},       {"MMB_RETURN", 0x200104, false}, {"MMB_BACKLOG", 0x200303, false},
    {"MMB_SYSTEM", 0x200304, false},     {"MMB_VOICE", 0x200201, false},  {"MMB_SAVE", 0x200301, true},
    {"MMB_LOAD", 0x200302, true},        {"MMB_QSAVE", 0x200202, true},   {"MMB_QLOAD", 0x200203, true},
    {"MMB_MENU", 0x200305, false},       {"MMB_TITLE", 0x2002fe, false},  {"MMB_EXIT", 0x2002ff, false},
    {"MMB_SCENE_BACK", 0x2002fb, false},
};
constexpr std::uint32_t kSceneBackCode = 0x2002fb;

// The gallery's replay flag: MMB_SCENE_BACK is built only while a replayed scene plays.
bool GallerySceneReplaying(const Engine& e) { return e.m_gallery.m_replaySet != 0; }

void AddBarButtons(Engine& e, ModeMenu& m, std::uint32_t pictureSlot) {
    const bool savingAllowed = e.m_vars.m_sys[104] != 0;
    const bool replaying = GallerySceneReplaying(e);
    ButtonList& list = e.m_buttonList;
    // One pass: a second copy of every button would only fill the list.
    for (const BarButton& b : kBarButtons) {
        char line[1024] = {};
        if (!e.m_system.GetString(kSection, b.key, line, sizeof line)) continue;
        if (b.code == kSceneBackCode && !replaying) continue;
        std::uint32_t f[7] = {};  // fields a short line leaves out count as 0
        for (int i = 0; i < 7; ++i) GetFieldNumber(line, i, ',', &f[i]);
        if (f[0] == 0) continue;
        if (b.needsSaving && !savingAllowed) continue;
        list.ResetCurrent();
        list.Add(static_cast<std::int32_t>(f[1]), static_cast<std::int32_t>(f[2]),
                 static_cast<std::int32_t>(f[3]), static_cast<std::int32_t>(f[4]),
                 static_cast<std::int32_t>(f[5]), static_cast<std::int32_t>(f[6]), SW_ONE, STRIP_VERTICAL,
                 HIT_RECT, pictureSlot + 1, kBarButtonGroup, b.code, MESSAGE_PAGE, &m.m_sprite, 0);
        list.SetSounds(0, "", "", 1);
    }
}

}  // namespace

std::uint32_t ModeMenu::Build(Engine& e, std::uint16_t page, std::uint32_t pictureSlot) {
    if (page >= kSystemScreenPages) return 0;
    ModeMenu& m = e.m_pages[page].m_modeMenu;
    m.m_shown = 0;
    m.m_sprite.Reset(1);
    m.m_hoverRect = ModeMenuRect{};
    m.m_edgeType = 0;
    m.m_x = m.m_y = m.m_width = m.m_height = 0;
    m.m_buttonFirst = m.m_buttonEnd = static_cast<std::uint32_t>(e.m_buttonList.InUse());

    std::uint16_t type = 0;
    e.m_system.GetU16(kSection, "MODE_MENU_TYPE", &type);
    e.m_system.GetU16(kSection, "MMB_WIDTH", &m.m_width);
    e.m_system.GetU16(kSection, "MMB_HEIGHT", &m.m_height);
    if (type < kEdgeTop || type > kEdgeLeft) return 0;
    m.m_edgeType = type;

    const auto screenW = static_cast<std::uint16_t>(e.m_gameSize.width);
    const auto screenH = static_cast<std::uint16_t>(e.m_gameSize.height);
    switch (type) {
        case kEdgeRight:
            m.m_x = static_cast<std::uint16_t>(screenW - m.m_width);
            break;
        case kEdgeBottom:
            m.m_y = static_cast<std::uint16_t>(screenH - m.m_height);
            break;
        default:  // the top bar and the left one both start at the top left corner
            break;
    }
    m.m_hoverRect = {static_cast<std::int16_t>(m.m_x), static_cast<std::int16_t>(m.m_y), m.m_width,
                     m.m_height};

    // A game without these pictures has no mode menu.
    if (!LoadImageToSlot(e, "sys_mode_menu_base", static_cast<int>(pictureSlot), RES_SYSTEM, LOOKUP_TRY) ||
        !LoadImageToSlot(e, "sys_mode_menu_button", static_cast<int>(pictureSlot + 1), RES_SYSTEM,
                         LOOKUP_TRY))
        return 0;

    AddBarButtons(e, m, pictureSlot);

    m.m_shown = 1;
    m.m_buttonEnd = static_cast<std::uint32_t>(e.m_buttonList.InUse());
    m.m_pictureSlot = pictureSlot;
    m.m_sprite.Reset(1);
    m.m_sprite.SetPosition(0, 0, 0);
    m.m_sprite.SetSourceRect(0, 0, m.m_width, m.m_height);
    m.m_sprite.SetAlpha(0.0f, 0);
    return 1;
}

std::uint32_t ModeMenu::UpdateHover(Engine& e, std::uint16_t page) {
    if (page >= kSystemScreenPages) return 0;
    ModeMenu& m = e.m_pages[page].m_modeMenu;
    if (!m.m_shown) return 0;
    const std::int64_t mx = g_input.mouseX, my = g_input.mouseY;
    const ModeMenuRect& r = m.m_hoverRect;
    const bool inside =
        r.x <= mx && mx < std::int64_t{r.x} + r.width && r.y <= my && my < std::int64_t{r.y} + r.height;
    m.m_visible = inside ? 1 : 0;
    m.m_sprite.SetAlpha(inside ? 1.0f : 0.0f, 0);
    return 1;
}

void ModeMenu::RunMessagePage(Engine& e, std::uint16_t uiSubMode) {
    if (e.m_uiSubMode != uiSubMode) return;
    SystemScreen& message = e.m_pages[MESSAGE_PAGE];
    const std::uint16_t s = message.m_state;
    if (s != PAGE_STATE_QUICK_SAVE && s != PAGE_STATE_QUICK_LOAD && s != PAGE_STATE_RETURN_LOAD) return;
    message.Step(e, 0, e.m_frameTime);
    // A read leaves the message page in its state for the next message to reset; a screen
    // that the loaded game opens again at once must not find it there and read again.
    if (message.m_state == s) message.m_state = message.m_quickSaveState;
}

GraphicElement ModeMenu::DrawElement() const {
    // The sprite stays at (0, 0) so that its buttons keep their screen positions.
    GraphicElement el = m_sprite.m_current;
    el.m_position[0] += static_cast<float>(m_x);
    el.m_position[1] += static_cast<float>(m_y);
    return el;
}
