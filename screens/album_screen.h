#pragma once
// The photo album over the game screen (page 5, UI sub-mode 0x900): one photo at a time
// in the frame of the background picture, stepped with the next and previous buttons or
// the wheel, and shown at full size by a click on it; the message window's camera button
// takes the photos. The photos and the view are the Engine's PhotoIndex. Main thread only.
#include <cstdint>

class Engine;
class SystemScreen;

constexpr int ALBUM_BASE_SLOT = 2188;
constexpr int ALBUM_BUTTON_SLOT = 2198;
constexpr int ALBUM_PHOTO_SLOT = 2199;  // page sprite 1
constexpr int ALBUM_MODE_MENU_SLOT = 2206;
constexpr int ALBUM_TEXT_SLOT = 35;
constexpr int kAlbumPhotoSprite = 1;

namespace AlbumScreen {

// Opens the album on the lowest-numbered photo; the pictures are of the character
// category. 1.
std::uint32_t Open(Engine& engine, const char* backgroundName, const char* buttonName);
// The buttons of the ALBUM keys RETURN, and NEXT and PREV; a missing key adds none.
void AddReturnButton(Engine& engine);
void AddStepButtons(Engine& engine);
// framed 1: the photo in its frame with the album's buttons; 0: the photo at full size
// without them. 1.
std::uint32_t SetFitMode(Engine& engine, std::uint32_t framed);
// Shows the photo n steps on (0: the first at or after the current one); 0 when there is
// no photo.
std::uint32_t StepPhoto(Engine& engine, std::int32_t n);
// Writes the scene as the next photo, with its shutter sound. 1.
std::uint32_t TakePhoto(Engine& engine);
// Page 5's step in the album's idle state; clicked is the frame's advance.
void StepPage(Engine& engine, SystemScreen& page, std::uint32_t clicked);

}  // namespace AlbumScreen
