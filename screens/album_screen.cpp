#include "screens/album_screen.h"

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "scenario/message/message_window.h"
#include "scenario/save/save_data.h"
#include "scenario/scene/button_list.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/image_loading.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "screens/mode_menu.h"
#include "screens/system_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

const char kSection[] = "ALBUM";
// The picture name the photo slot holds.
constexpr int kPhotoNameField = 1;

SystemScreen& Page(Engine& e) { return e.m_pages[EXTRA_PAGE]; }

void AddKeyButton(Engine& e, const char* key, std::uint32_t code) {
    char line[1024] = {};
    if (!e.m_system.GetString(kSection, key, line, sizeof line)) return;
    std::int32_t f[6] = {};
    for (int i = 0; i < 6; ++i) GetFieldInt(line, i, ',', &f[i]);
    ButtonList& list = e.m_buttonList;
    list.ResetCurrent();
    list.Add(f[0], f[1], f[2], f[3], f[4], f[5], SW_ONE_TEXT, STRIP_VERTICAL, HIT_RECT, ALBUM_BUTTON_SLOT, 0,
             code, EXTRA_PAGE, nullptr, 1);
}

// The album's own buttons, from the start of its range.
void AddOwnButtons(Engine& e) {
    SystemScreen& p = Page(e);
    e.m_buttonList.CutBack(static_cast<std::int32_t>(p.m_firstRange.first));
    AlbumScreen::AddReturnButton(e);
    if (e.m_photoIndex.m_count > 1) AlbumScreen::AddStepButtons(e);
    p.m_firstRange.end = static_cast<std::uint32_t>(e.m_buttonList.InUse());
}

void PlacePhoto(Engine& e) {
    PhotoIndex& index = e.m_photoIndex;
    const Texture& photo = e.m_graphics.m_imageSlots[ALBUM_PHOTO_SLOT];
    index.Layout(static_cast<std::int32_t>(photo.m_imageWidth),
                 static_cast<std::int32_t>(photo.m_imageHeight));
    GraphicObject& sprite = Page(e).m_sprites[kAlbumPhotoSprite];
    sprite.SetPosition(static_cast<float>(index.m_spriteX), static_cast<float>(index.m_spriteY), 0.0f);
    sprite.SetScale(index.m_scale, index.m_scale, 1.0f);
}

bool Inside(const PhotoRect& r, std::int32_t x, std::int32_t y) {
    return r.left < x && x < r.right && r.top < y && y < r.bottom;
}

}  // namespace

namespace AlbumScreen {

std::uint32_t Open(Engine& e, const char* backgroundName, const char* buttonName) {
    PhotoIndex& index = e.m_photoIndex;
    SystemScreen& p = Page(e);
    ButtonList& list = e.m_buttonList;
    // 1-2.
    index.Clear();
    p.BeginOpen(e, PAGE_SERVES_EXTRA, PAGE_STATE_ALBUM, PAGE_STATE_CLOSE);
    p.m_drawButtons = 0;
    // 3.
    ModeMenu::Build(e, EXTRA_PAGE, ALBUM_MODE_MENU_SLOT);
    // 4.
    index.SetLocator(&e.m_locator);
    index.Scan();
    // 5.
    p.m_firstRange.first = static_cast<std::uint32_t>(list.InUse());
    // 6.
    CopyCharsBounded(p.m_basePicture, sizeof p.m_basePicture, backgroundName ? backgroundName : "");
    CopyCharsBounded(p.m_buttonPictures[0], sizeof p.m_buttonPictures[0], buttonName ? buttonName : "");
    LoadImageToSlot(e, p.m_basePicture, ALBUM_BASE_SLOT, RES_CHARACTER);
    LoadImageToSlot(e, p.m_buttonPictures[0], ALBUM_BUTTON_SLOT, RES_CHARACTER);
    // 7.
    p.m_fade.SetSourceRect(0, 0, e.m_gameSize.width, e.m_gameSize.height);
    p.m_shown = 1;
    p.m_firstPictureSlot = ALBUM_BASE_SLOT;
    p.m_buttonPictureSlot = ALBUM_BUTTON_SLOT;
    p.m_firstTextSlot = ALBUM_TEXT_SLOT;
    // 8-9.
    AddOwnButtons(e);
    p.m_drawButtons = 1;
    // 10.
    char position[1024] = {};
    if (e.m_system.GetString(kSection, "POSITION", position, sizeof position)) {
        GetFieldInt(position, 0, ',', &index.m_frameX);
        GetFieldInt(position, 1, ',', &index.m_frameY);
        GetFieldFloat(position, 2, ',', &index.m_frameScale);
    }
    // 11.
    SetFitMode(e, 1);
    StepPhoto(e, 0);
    // 12-13. No fade and no sound: the next step goes from state 0 to the album's.
    p.m_state = PAGE_STATE_SHOWN;
    p.TakeOver(e, EXTRA_PAGE, UI_SUBMODE_EXTRA, nullptr);
    return 1;
}

void AddReturnButton(Engine& e) { AddKeyButton(e, "RETURN", UI_CODE_ALBUM_RETURN); }

void AddStepButtons(Engine& e) {
    AddKeyButton(e, "NEXT", UI_CODE_ALBUM_NEXT);
    AddKeyButton(e, "PREV", UI_CODE_ALBUM_PREV);
}

std::uint32_t SetFitMode(Engine& e, std::uint32_t framed) {
    SystemScreen& p = Page(e);
    if (framed) {
        // Built again rather than only counted back in: a screen opened from the mode
        // menu of the full-size view put its own buttons where the album's were.
        AddOwnButtons(e);
        p.m_drawButtons = 1;
        e.m_photoIndex.m_viewMode = PHOTO_VIEW_FRAMED;
    } else {
        // The mode menu's buttons stay.
        e.m_buttonList.CutBack(static_cast<std::int32_t>(p.m_firstRange.first));
        p.m_drawButtons = 0;
        e.m_photoIndex.m_viewMode = PHOTO_VIEW_FULL;
    }
    PlacePhoto(e);
    return 1;
}

std::uint32_t StepPhoto(Engine& e, std::int32_t n) {
    PhotoIndex& index = e.m_photoIndex;
    SystemScreen& p = Page(e);
    // 1.
    if (!index.Step(n)) return 0;
    // 2. A photo that vanished or cannot be read leaves the slot as it was.
    char* name = p.m_buttonPictures[kPhotoNameField];
    index.CurrentName(name, sizeof p.m_buttonPictures[kPhotoNameField]);
    LoadImageToSlot(e, name, ALBUM_PHOTO_SLOT, RES_PHOTO, LOOKUP_TRY);
    // 3-4.
    p.m_spriteUsed[kAlbumPhotoSprite] = 1;
    const Texture& photo = e.m_graphics.m_imageSlots[ALBUM_PHOTO_SLOT];
    p.m_sprites[kAlbumPhotoSprite].SetSourceRect(0, 0, static_cast<std::int32_t>(photo.m_imageWidth),
                                                 static_cast<std::int32_t>(photo.m_imageHeight));
    PlacePhoto(e);
    return 1;
}

std::uint32_t TakePhoto(Engine& e) {
    PhotoIndex& index = e.m_photoIndex;
    // 1.
    e.PlayVoice("sse_900", 1, 0, LOOKUP_TRY);
    // 2. A counter from a damaged system file starts over rather than write a photo the
    //    album never finds.
    if (index.m_photoCounter >= static_cast<std::uint32_t>(kPhotoNumbers)) index.m_photoCounter = 0;
    SaveData::PhotoForPlayer(e, index.m_photoCounter);
    // 3. After 999 the numbers start over and overwrite the oldest photos.
    ++index.m_photoCounter;
    if (index.m_photoCounter >= static_cast<std::uint32_t>(kPhotoNumbers)) index.m_photoCounter = 0;
    return 1;
}

void StepPage(Engine& e, SystemScreen&, std::uint32_t clicked) {
    PhotoIndex& index = e.m_photoIndex;
    // 1.
    if (Input::IsWheel(1))
        StepPhoto(e, 1);
    else if (Input::IsWheel(0))
        StepPhoto(e, -1);
    // 2-3. The album closes by its return button or the mode menu, not by a right click.
    if (index.m_viewMode == PHOTO_VIEW_FULL) {
        if (clicked) StepPhoto(e, 1);
        if (g_input.buttons[MOUSE_RIGHT].state == INPUT_PRESSED) SetFitMode(e, 1);
    } else if (index.m_viewMode == PHOTO_VIEW_FRAMED) {
        if (clicked && Inside(index.m_photoRect, g_input.mouseX, g_input.mouseY)) SetFitMode(e, 0);
    }
}

}  // namespace AlbumScreen
