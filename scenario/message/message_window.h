#pragma once
// The message window of the game screen: its set-up from section MESSAGEWINDOW of
// "_system", its buttons and button bar, showing and hiding it, showing a message and
// the per-frame input while a message is shown. The window has no object of its own:
// its data lies in the Engine's MessageTextBox, and its operations take the Engine.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/resource/file_locator.h"

class Engine;
class MessageTextBox;
struct GraphicElement;

// Command codes of the window's buttons.
constexpr std::uint32_t TWB_CLOSE_ID = 0x200204;
constexpr std::uint32_t TWB_AUTO_ID = 0x200102;
constexpr std::uint32_t TWB_SKIP_ID = 0x200101;
constexpr std::uint32_t TWB_JUMP_ID = 0x200103;
constexpr std::uint32_t TWB_RETURN_ID = 0x200104;
constexpr std::uint32_t TWB_BACKLOG_ID = 0x200303;
constexpr std::uint32_t TWB_SYSTEM_ID = 0x200304;
constexpr std::uint32_t TWB_VOICE_ID = 0x200201;
constexpr std::uint32_t TWB_SAVE_ID = 0x200301;
constexpr std::uint32_t TWB_LOAD_ID = 0x200302;
constexpr std::uint32_t TWB_QSAVE_ID = 0x200202;
constexpr std::uint32_t TWB_QLOAD_ID = 0x200203;
constexpr std::uint32_t TWB_MENU_ID = 0x200305;
constexpr std::uint32_t TWB_TITLE_ID = 0x2002FE;
constexpr std::uint32_t TWB_EXIT_ID = 0x2002FF;
constexpr std::uint32_t TWB_SCENE_BACK_ID = 0x2002FB;
constexpr std::uint32_t TWB_SHOTCAMERA_ID = 0x200205;

// Button groups: the window's own and the bar's.
constexpr std::uint16_t WINDOW_BUTTON_GROUP = 256;
constexpr std::uint16_t BAR_BUTTON_GROUP = 257;

// Image slots of the window's pictures.
constexpr int WINDOW_BASE_SLOT = 2048;
constexpr int WINDOW_FRAME_SLOT = 2049;
constexpr int CLICK_WAIT_SLOT = 2051;
constexpr std::uint32_t WINDOW_BUTTON_SLOT = 2053;
constexpr int BUTTON_BAR_SLOT = 2054;
constexpr int SCREEN_FRAME_SLOT = 2055;
constexpr int FACE_SLOT = 2067;

// Text slots of the rendered page and of its outline.
constexpr int MESSAGE_TEXT_SLOT = 0;
constexpr int MESSAGE_OUTLINE_SLOT = 1;

// How far below its place the window waits while hidden, and the slide times (ms).
constexpr float WINDOW_SLIDE_DROP = 50.0f;
constexpr std::uint32_t WINDOW_SLIDE_MS = 100;
constexpr std::uint32_t BAR_SLIDE_MS = 200;

// First row of the rendered text in text slot 0, and the row of the name.
constexpr std::int32_t TEXT_SLOT_LINES_Y = 100;
constexpr std::int32_t TEXT_SLOT_NAME_Y = 10;

// A box over a listed word in text slot 0.
struct ListedWordBox {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// One piece of the page drawn from the text slots: its source rectangle there and
// where it goes, relative to the draw offset.
struct TextPiece {
    std::int32_t srcX = 0;
    std::int32_t srcY = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    float x = 0;
    float y = 0;
};

namespace MessageWindow {

std::uint32_t LoadImages(Engine& engine);
std::uint32_t LoadConfig(Engine& engine);
std::uint32_t LoadButtons(Engine& engine);

// 0 when show equals the shown flag, else 1.
std::uint32_t SetVisible(Engine& engine, std::uint32_t show, std::uint32_t immediate);
std::uint32_t HideAll(Engine& engine);
// 0 for the bar types 0 and 1 and when show equals the bar's target state, else 1.
std::uint32_t SetButtonBarVisible(Engine& engine, std::uint32_t show, std::uint32_t immediate);
std::uint32_t UpdateButtonBar(Engine& engine, std::uint32_t force);

void UpdateSaveLoadButtons(Engine& engine);
void UpdateSceneBackButton(Engine& engine);
void UpdateReturnButton(Engine& engine);
void UpdateVoiceButton(Engine& engine);

// text and name are the caller's buffers: the name markers are replaced in them. 1.
std::uint32_t ShowMessage(Engine& engine, char* text, std::size_t textSize, char* name, std::size_t nameSize,
                          const char* voice);
std::uint32_t RedrawText(Engine& engine, std::uint32_t keepVoice);
// The font dialog over the game window; a change of face or size redraws the page in
// it. Returns the dialog's result.
std::uint32_t RecreateFont(Engine& engine);
// Where a name starts in a space width pixels wide at the font size: at 0, or centred in
// it (each byte half the font size wide) when NAME_DRAW_TYPE is 1.
std::int32_t NameOffset(const MessageTextBox& box, const char* name, std::int32_t width,
                        std::int32_t fontSize);
std::uint32_t DrawName(Engine& engine);
std::uint32_t DrawLines(Engine& engine);
std::uint32_t PrepareTextLayer(Engine& engine);
std::uint32_t ClearTextSlots(Engine& engine);
// The colour the page is drawn in: the read colour for read text when the player asks.
std::uint32_t CurrentTextColour(const Engine& engine);
// 1 when a listed word occurs in the page.
std::uint32_t CoverVulgarWords(Engine& engine);
// The boxes that cover every listed word of the page, in text slot 0 pixels; 1 when any.
std::uint32_t FindListedWords(const MessageTextBox& box, std::vector<ListedWordBox>* out);

// Moves the window's picture while it slides in or out: 1 while it slides; once it
// stands still the window is settled as shown or hidden.
std::uint32_t UpdateSlide(Engine& engine);
// The per-frame input while a message is shown. 1.
std::uint32_t HandleInput(Engine& engine, std::uint32_t advance);
void SetSkipMode(Engine& engine, std::uint32_t on);
void SetAutoMode(Engine& engine, std::uint32_t on);
// Off through Engine::CancelAutoWait (1), which leaves a script's running wait alone.
void ToggleAutoMode(Engine& engine);

// Draws nothing (0) while the window is neither shown nor settled.
std::uint32_t Draw(Engine& engine);
// The window's base (in the player's colour while $sys[55] is set) and frame at win.
void DrawWindowPictures(Engine& engine, const GraphicElement& win);
// The face picture of slot centred on the face place of the window at win, standing on it.
void DrawFaceInWindow(Engine& engine, int slot, const GraphicElement& win);
// Text slot 1 in opaque black: the outline under the text.
std::uint32_t DrawWindowQuad(Engine& engine, float x, float y, std::int32_t srcX, std::int32_t srcY,
                             std::int32_t width, std::int32_t height, float alpha);
// 1 when the decoration was drawn for this arrangement.
std::uint32_t DrawDecoration(Engine& engine, std::uint32_t arrangement);
// The arrangement of the decoration this frame; -1 for none.
std::int32_t DecorationArrangement(const Engine& engine);
// The pieces of the page the window shows at (windowX, windowY): the whole page, or the
// finished lines and the uncovered part of the current one. Returns how many (0-2).
int TextPieces(const MessageTextBox& box, float windowX, float windowY, TextPiece out[2]);
// The click-wait animation at frame time now: the next frame once the due time is reached.
void StepClickWait(MessageTextBox& box, std::uint32_t now);

std::uint32_t PickFaceForSpeaker(Engine& engine, const char* voice);
// The face chosen from the pending name or the pictures of the ten character groups
// (null or empty: no picture); 1 when the page got a face.
std::uint32_t PickFaceFromPictures(MessageTextBox& box, const char* voice, const char* const pictures[10]);
// Writes the clothes variant's code into the face name, never past its end; true when
// the name changed.
bool SpliceClothes(const Engine& engine, char* face, std::size_t faceSize);
// report: LOOKUP_NAMED for a face the script named, LOOKUP_TRY for one the engine picked
// (from the voice, or again for new clothes), whose picture a game need not have.
std::uint32_t SetFaceImage(Engine& engine, char* newFace, std::size_t newFaceSize, const char* oldFace,
                           std::uint32_t report = LOOKUP_NAMED);
void ClearFace(Engine& engine);
std::uint32_t SetPendingFace(Engine& engine, const char* name);

}  // namespace MessageWindow
