#include "scenario/save/save_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/graphics/bitmap.h"
#include "engine/shell/main_window.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "scenario/message/message_window.h"
#include "scenario/save/save_format.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/image_loading.h"
#include "scenario/scene/slot_drawing.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/system_defaults.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

constexpr std::size_t kPathSize = 1100;
// Highest slot that Write and Read accept. It is the quick slot, and it keeps the number within
// the three digits of the file names.
constexpr std::uint32_t kLastSlot = 999;
// Centre "none" of a sprite draw: the middle of the picture.
constexpr float kNoCentre = 9990.0f;

template <std::size_t N>
void CopyText(char (&to)[N], const char* from) {
    std::memcpy(to, from, N);
    to[N - 1] = 0;
}

// What the player is told when a save of theirs cannot be written.
const char kSaveFailed[] = "セーブに失敗しました。\nセーブフォルダと空き容量を確認してください。";
const char kPhotoFailed[] = "写真の保存に失敗しました。\nフォルダと空き容量を確認してください。";
const char kDamaged[] = "is damaged (a count or a name runs past its field)";

// Writes a save file whole, or names it on stderr with why it failed and what follows.
bool WriteSaveFile(const char* path, std::span<const std::uint8_t> bytes, const char* consequence) {
    std::string reason;
    if (plat::WriteFileAtomic(path, bytes, &reason)) return true;
    plat::ReportFailure(path, (reason + "; " + consequence).c_str());
    return false;
}

std::string SizeReason(std::size_t size, std::size_t expected, const char* kind) {
    char text[128];
    std::snprintf(text, sizeof text, "is %zu bytes where %s has %zu", size, kind, expected);
    return text;
}

// A refused settings file is moved beside itself before the shutdown writes new settings
// over it, so that the read marks and names it holds can still be recovered.
void KeepAside(const char* path, const std::string& why) {
    const std::string aside = std::string(path) + ".bad";
    const std::string what =
        plat::Files().Rename(path, aside.c_str())
            ? "; refused and kept as " + aside + "; the settings start from their defaults"
            : std::string(
                  "; refused, and it cannot be kept aside: the settings written at the end take its place");
    plat::ReportFailure(path, (why + what).c_str());
}

// ----- system file -----

void TakeSystemImage(const Engine& e, SystemFileImage* s) {
    const ScriptVariables& v = e.m_vars;
    std::memcpy(s->sta, v.m_sta, sizeof s->sta);
    std::memcpy(s->sys, v.m_sys, sizeof s->sys);
    std::memcpy(s->hsc, v.m_hsc, sizeof s->hsc);
    std::memcpy(s->cgv, v.m_cgv, sizeof s->cgv);
    std::memcpy(s->readText.data(), v.m_readText, READ_TEXT_BYTES);
    std::copy(std::begin(e.m_channels), std::end(e.m_channels), s->channels);
    std::copy(std::begin(e.m_volumeSlots), std::end(e.m_volumeSlots), s->volumes);
    s->chara = e.m_charaParams;
    s->slots = e.m_saveSlots;
    const MessageTextBox& tb = e.m_textBox;
    std::memcpy(s->currentNames, tb.m_currentNames, sizeof s->currentNames);
    std::memcpy(s->defaultNames, tb.m_defaultNames, sizeof s->defaultNames);
    std::copy(std::begin(tb.m_nameChanged), std::end(tb.m_nameChanged), s->nameChanged);
    std::memcpy(s->fontFace, tb.m_playerFontFace, sizeof s->fontFace);
    s->fontSize = tb.m_playerFontSize;
    std::memcpy(s->keyLines, e.m_keyLines, sizeof s->keyLines);
    s->photoCounter = e.m_photoIndex.m_photoCounter;
}

// Reverses TakeSystemImage except in two places: channels come back idle, and the auto-save ring
// keeps the base and count of this start. The copies use the sizes of the image's arrays, so the
// live arrays must be at least as large.
void ApplySystemImage(Engine& e, const SystemFileImage& s) {
    ScriptVariables& v = e.m_vars;
    std::memcpy(v.m_sta, s.sta, sizeof s.sta);
    std::memcpy(v.m_sys, s.sys, sizeof s.sys);
    std::memcpy(v.m_hsc, s.hsc, sizeof s.hsc);
    std::memcpy(v.m_cgv, s.cgv, sizeof s.cgv);
    std::memcpy(v.m_readText, s.readText.data(), READ_TEXT_BYTES);
    for (int i = 0; i < kSoundChannels; ++i) {
        // Nothing plays after start-up: what the channel played is dropped.
        SoundChannel c = s.channels[i];
        std::memset(c.name, 0, sizeof c.name);
        std::memset(c.names, 0, sizeof c.names);
        c.mode = SOUND_MODE_IDLE;
        c.nameCount = 0;
        e.m_channels[i] = c;
    }
    std::copy(std::begin(s.volumes), std::end(s.volumes), e.m_volumeSlots);
    e.m_charaParams = s.chara;
    // The ring's base and count follow the configuration of this start, so a changed
    // slot layout never lets auto-saves reach a player's slot; a stored place outside
    // today's ring starts it again.
    SaveSlotState& slots = e.m_saveSlots;
    slots.m_listPage = s.slots.m_listPage;
    slots.m_lastSaved = s.slots.m_lastSaved;
    // With 5 slots in the ring today, a stored index of 3 is kept and a stored 7 becomes 0.
    slots.m_autoIndex = s.slots.m_autoIndex < slots.m_autoCount ? s.slots.m_autoIndex : 0;
    slots.m_skipNextAutoSave = s.slots.m_skipNextAutoSave;
    slots.m_tempSaveExists = s.slots.m_tempSaveExists;
    MessageTextBox& tb = e.m_textBox;
    std::memcpy(tb.m_currentNames, s.currentNames, sizeof s.currentNames);
    std::memcpy(tb.m_defaultNames, s.defaultNames, sizeof s.defaultNames);
    std::copy(std::begin(s.nameChanged), std::end(s.nameChanged), tb.m_nameChanged);
    std::memcpy(tb.m_playerFontFace, s.fontFace, sizeof s.fontFace);
    tb.m_playerFontSize = s.fontSize;
    std::memcpy(e.m_keyLines, s.keyLines, sizeof s.keyLines);
    e.m_photoIndex.m_photoCounter = s.photoCounter;
}

// ----- game slot -----

void TakeGameSlotImage(Engine& e, GameSlotImage* s) {
    const ScriptVariables& v = e.m_vars;
    s->saveTime = v.m_saveTime;
    std::memcpy(s->stringRegister, v.m_stringRegister, sizeof s->stringRegister);
    std::memcpy(s->tmp, v.m_tmp, sizeof s->tmp);
    std::memcpy(s->glo, v.m_glo, sizeof s->glo);
    std::memcpy(s->map, v.m_map, sizeof s->map);
    const ScriptProgram& p = e.m_script;
    s->position = p.m_position;
    // A depth below 0 is stored as 0 and one above SAVE_CALL_STACK as that limit, because
    // DecodeGameSlot refuses a greater one. The whole stack array is copied whatever the depth.
    s->callDepth = static_cast<std::uint32_t>(std::clamp(p.m_callDepth, 0, SAVE_CALL_STACK));
    std::copy(std::begin(p.m_callStack), std::end(p.m_callStack), s->callStack);
    SceneLayer& layer = e.m_layers[0];
    for (int g = 0; g < kSceneGroups; ++g) {
        ImageSet& set = layer.m_groups[g];
        for (int o = 0; o < kSceneSlotsPerGroup; ++o) {
            // An entry whose flag word is 0 is not copied, so what a former picture left in it
            // does not get into the slot.
            if (set.FlagWord(o) != 0) s->entries[g][o] = layer.m_entries[g][o];
        }
        // Where the picture comes to rest, so a save taken mid-motion loads at the end.
        if (GraphicObject* front = set.GetFrontObject(0, 1)) front->GetTargetElement(&s->snapshots[g]);
    }
    std::copy(std::begin(e.m_channels), std::end(e.m_channels), s->channels);
    s->calendar = e.m_calendar;
    s->gauge = e.m_gauge;
    s->movie = layer.m_movieEntry;
}

// The loaded script must hold the record the slot runs again; probed in a program of
// its own so that a refused slot leaves the running script alone.
bool ScriptFits(Engine& e, const ScriptPosition& position) {
    if (position.scriptName[0] == 0 || !ScriptInterpreter::ScriptExists(e, position.scriptName)) return false;
    auto probe = std::make_unique<ScriptProgram>();
    if (!probe->Load(e.m_locator.m_resultPath, e.m_locator.m_resultOffset, position.scriptName)) return false;
    // A negative count becomes 0 before the cast; otherwise it would turn into a huge unsigned
    // limit.
    const auto count = static_cast<std::uint32_t>(std::max(probe->RecordCount(), 0));
    // The message record is run again, so it must exist, while pc may also stand just past the
    // last record. With 50 records, message record 49 passes and 50 is refused, but a pc of 50
    // passes.
    return position.currentMessageRecord < count && position.pc <= count;
}

void RestoreLayer(Engine& e, const GameSlotImage& s) {
    SceneLayer& layer = e.m_layers[0];
    for (int g = 0; g < kSceneGroups; ++g) {
        for (int o = 0; o < kSceneSlotsPerGroup; ++o) {
            const SceneSlotEntry stored = s.entries[g][o];
            // Cleared before the name is tested, so a place that is empty in the slot loses what
            // the running scene had there.
            layer.m_entries[g][o].Clear();
            if (stored.name[0] == 0) continue;
            const std::uint32_t category = g < kScenePictureGroups ? RES_PICTURE : RES_CHARACTER;
            if (SceneLayer::SetObjectImage(e, stored.name, 0, g, o, category, stored.effect, 0, 1, 0) &&
                o >= kImageSetObjects) {
                // These entries were written because their flag word was set; the object
                // operations cannot reach them, so the word is put back here.
                layer.m_groups[g].SetFlagWord(o, 1);
            }
        }
        // Fetched after the group's images are set, so the snapshot goes to the object those calls
        // left in front. A group without such an object is passed over.
        if (GraphicObject* front = layer.m_groups[g].GetFrontObject(0, 1))
            front->InitFromElement(s.snapshots[g]);
    }
}

std::uint32_t RefuseSlot(const char* path, const std::string& why) {
    plat::ReportFailure(path, (why + "; the game is not loaded").c_str());
    return 0;
}

std::uint32_t ReadGameSlot(Engine& e, std::uint32_t slot, std::int32_t buttonCount, const char* path,
                           const std::vector<std::uint8_t>& bytes) {
    auto s = std::make_unique<GameSlotImage>();
    if (bytes.size() != GAME_SLOT_SIZE)
        return RefuseSlot(path, SizeReason(bytes.size(), GAME_SLOT_SIZE, "a game slot"));
    if (!SaveFormat::DecodeGameSlot(bytes, s.get())) return RefuseSlot(path, kDamaged);
    if (!ScriptFits(e, s->position))
        return RefuseSlot(path, "names a script that is missing or ends before the saved place");
    // 3. Loaded before anything else changes: this is the one step that can still fail.
    if (!ScriptInterpreter::LoadScript(e, s->position.scriptName)) return 0;
    // 1.
    e.m_buttonList.CutBack(buttonCount);
    // 2.
    ScriptVariables& v = e.m_vars;
    v.m_saveTime = s->saveTime;
    std::memcpy(v.m_stringRegister, s->stringRegister, sizeof s->stringRegister);
    std::memcpy(v.m_tmp, s->tmp, sizeof s->tmp);
    std::memcpy(v.m_glo, s->glo, sizeof s->glo);
    std::memcpy(v.m_map, s->map, sizeof s->map);
    ScriptProgram& p = e.m_script;
    p.m_position = s->position;
    p.m_position.pc = s->position.currentMessageRecord;
    // 4.
    p.m_callDepth = static_cast<std::int32_t>(s->callDepth);
    std::copy(std::begin(s->callStack), std::end(s->callStack), p.m_callStack);
    e.m_gallery.ForgetReplay();
    // 5.
    e.StopBgm();
    for (int c = SOUND_CH_VOICE; c < kSoundChannels; ++c) e.StopSound(c);
    SceneLayer::SetGroupVisible(e, 0);
    // 6-7.
    RestoreLayer(e, *s);
    // 8. What played starts again; the channels keep their own fields.
    for (int c = 0; c < kSoundChannels; ++c) {
        const SoundChannel& stored = s->channels[c];
        if (stored.mode == SOUND_MODE_LOOP) {
            e.PlaySound(c, stored.name, 0, 100, SOUND_MODE_LOOP, 0);
        } else if (stored.mode == SOUND_MODE_RANDOM) {
            char list[3 * 32 + 3];
            std::snprintf(list, sizeof list, "%s,%s,%s", stored.names[0], stored.names[1], stored.names[2]);
            e.PlaySoundRandom(c, list, 1);
        } else if (stored.mode == SOUND_MODE_MUSIC) {
            e.PlayBgm(stored.name, 0, 100);
        }
    }
    // 9.
    MessageWindow::ClearFace(e);
    // 10. The stored records go back whole; the pictures are loaded again by name. The
    //     calendar starts no fade, the gauge plays its fade again.
    {
        Calendar& c = e.m_calendar;
        const std::uint32_t reserved = c.m_reserved;
        c = s->calendar;
        c.m_reserved = reserved;
        c.ClearName();
        e.SetCalendar(s->calendar.m_name);
        e.m_gauge = s->gauge;
        e.SetEcstacyNavi(s->gauge.m_value, s->gauge.m_name);
    }
    // 11. The movie of the game left goes; the saved one plays again where it stood.
    {
        const SceneSlotEntry movie = s->movie;
        e.StopLayerMovie(0);
        const std::size_t length = strnlen(movie.name, sizeof movie.name);
        if (length >= 1 && length < sizeof movie.name)
            e.PlayLayerMovie(0, movie.name, "", movie.effect, movie.offsetX, movie.offsetY);
    }
    // 12.
    {
        char text[] = "　";
        char name[1] = {};
        e.m_textBox.SetMessage(text, sizeof text, name, sizeof name, "");
        MessageWindow::RedrawText(e, 1);
    }
    // 13.
    SystemScreen::Close(e, &e.m_pages[LOAD_PAGE]);
    SystemScreen::CloseAll(e);
    // 14. The script resumes once the scene is at rest and reruns the saved message. A
    //     slot saved at the choices offers them again at once instead (below), with the
    //     scene in place: no page is drawn while a transition runs, and the choices
    //     would wait out its four seconds on a bare scene.
    const bool atChoices = ScriptInterpreter::RecordShowsChoices(e, p.m_position.pc);
    e.m_uiSubMode = UI_SUBMODE_NONE;
    e.m_pageWord = 0;
    if (!atChoices) {
        e.StartTransition(20, 0);
        e.m_pictureBatchPending = 1;
    }
    e.TickTransition();
    // Only the batch resumes the script, so the saved message runs once and waits.
    p.m_resume = 0;
    // 15.
    e.m_textBox.m_windowShown = 1;
    MessageWindow::SetVisible(e, 0, 1);
    // 16.
    SaveData::TempSave(e, 1);
    // 17.
    e.m_buttonList.CutBack(e.m_textBox.m_windowButtonsWithBar);
    // 18.
    const SaveSlotState& st = e.m_saveSlots;
    if (e.m_vars.m_sys[105] == 0 && slot > st.m_autoBase && slot <= st.m_autoBase + st.m_autoCount)
        e.m_saveSlots.m_skipNextAutoSave = 1;
    if (atChoices) ScriptInterpreter::ResumeAtChoices(e);
    return 1;
}

// ----- thumbnails and photos -----

// The scene as the back buffer shows it: drawn into the transition's target, drawn back
// at the scale and copied out of the middle of the screen. Transitions count as on for the
// draw, or with them off the scene would not reach the target that is drawn back, and a
// photo would show whatever that held.
void CaptureScene(Engine& e, std::uint32_t w, std::uint32_t h, float scale, std::uint8_t* out) {
    GraphicsSystem& g = e.m_graphics;
    if (!g.m_device.Device()) return;
    g.m_device.BeginScene(1);
    std::uint8_t& transitions = e.m_vars.m_sys[10];
    // m_sys goes into the system file, so the earlier value has to be back before anything can
    // save it. It is needed only while DrawScene runs.
    const std::uint8_t kept = transitions;
    transitions = 1;
    const int capture = static_cast<int>(e.m_transition.m_captureIndex & 1);
    GameScreen::DrawScene(e, static_cast<std::uint32_t>(capture));
    transitions = kept;
    GraphicElement element;
    element.Reset(1);
    element.m_alpha = 1.0f;
    element.m_scale[0] = element.m_scale[1] = scale;
    element.m_rect[2] = e.m_gameSize.width;
    element.m_rect[3] = e.m_gameSize.height;
    DrawRenderTargetWithElement(e, capture, element, kNoCentre, kNoCentre);
    const int gw = e.m_gameSize.width, gh = e.m_gameSize.height;
    // The scene is scaled about its middle, so the cut is centred: a game 1280 wide and a
    // thumbnail 160 wide give x = 560 plus the draw offset. At scale 1 the cut starts at the
    // offset itself, which for a photo covers the whole game area.
    const int x = scale == 1.0f ? e.m_drawOffsetX : (gw - static_cast<int>(w)) / 2 + e.m_drawOffsetX;
    const int y = scale == 1.0f ? e.m_drawOffsetY : (gh - static_cast<int>(h)) / 2 + e.m_drawOffsetY;
    g.m_device.CaptureBackBuffer(out, x, y, static_cast<int>(w), static_cast<int>(h));
    g.m_device.EndScene(0);
}

// The scene put together in memory: the background in the scene slot and each shown
// character over it at its place and scale. 0 without a background.
bool ComposeScene(Engine& e) {
    GraphicsSystem& g = e.m_graphics;
    SceneLayer& layer = e.m_layers[0];
    const SceneSlotEntry& bg = layer.m_entries[0][0];
    g.m_imageSlots[THUMBNAIL_SCENE_SLOT].Release();
    if (bg.name[0] == 0 || !LoadImageToSlot(e, bg.name, THUMBNAIL_SCENE_SLOT, RES_PICTURE)) return false;
    Texture& scene = g.m_imageSlots[THUMBNAIL_SCENE_SLOT];
    scene.ApplyEffect(bg.effect);
    const auto sceneW = static_cast<std::int64_t>(scene.m_imageWidth);
    const auto sceneH = static_cast<std::int64_t>(scene.m_imageHeight);
    Texture& picture = g.m_imageSlots[THUMBNAIL_PICTURE_SLOT];
    for (int group = kScenePictureGroups; group < kSceneGroups; ++group) {
        const SceneSlotEntry& entry = layer.m_entries[group][0];
        GraphicObject* object = layer.m_groups[group].GetFrontObject(0, 1);
        if (entry.name[0] == 0 || !object) continue;
        picture.Release();
        if (!LoadImageToSlot(e, entry.name, THUMBNAIL_PICTURE_SLOT, RES_CHARACTER)) continue;
        picture.ApplyEffect(entry.effect);
        const float sx = object->m_current.m_scale[0], sy = object->m_current.m_scale[1];
        std::unique_ptr<std::uint8_t[]> pixels;
        if (!picture.CopyScaled(&pixels, sx, sy, g.m_device.Device()->MaxTextureSize())) continue;
        const std::int64_t w = sx == 1.0f && sy == 1.0f
                                   ? picture.m_imageWidth
                                   : static_cast<std::int64_t>(picture.m_imageWidth * sx);
        const std::int64_t h = sx == 1.0f && sy == 1.0f
                                   ? picture.m_imageHeight
                                   : static_cast<std::int64_t>(picture.m_imageHeight * sy);
        const std::int64_t x = static_cast<std::int64_t>(entry.offsetX + object->m_current.m_position[0]) +
                               (static_cast<std::int64_t>(picture.m_imageWidth) - w) / 2;
        const std::int64_t y = static_cast<std::int64_t>(entry.offsetY + object->m_current.m_position[1]) +
                               (static_cast<std::int64_t>(picture.m_imageHeight) - h) / 2;
        // Clipped to the background, not to its texture.
        const std::int64_t left = std::max<std::int64_t>(0, -x), top = std::max<std::int64_t>(0, -y);
        const std::int64_t right = std::min(w, sceneW - x), bottom = std::min(h, sceneH - y);
        if (right <= left || bottom <= top) continue;
        scene.Blit(static_cast<int>(x + left), static_cast<int>(y + top), static_cast<int>(left),
                   static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top),
                   pixels.get(), static_cast<int>(w), 32);
    }
    picture.Release();
    return true;
}

// w x h pixels of blue, green, red, top row first, as the thumbnail type says.
void TakePicture(Engine& e, std::uint32_t w, std::uint32_t h, float scale, bool thumbnail, Bitmap* out) {
    if (e.m_thumbnailCaptureType == 0) {
        CaptureScene(e, w, h, scale, out->Pixels());
    } else if (e.m_thumbnailCaptureType == 1 && ComposeScene(e)) {
        e.m_graphics.m_imageSlots[THUMBNAIL_SCENE_SLOT].SampleGrid(out->Pixels(), static_cast<int>(w),
                                                                   static_cast<int>(h));
        // For a photo the slot stays filled, because WritePhoto creates its own canvas there and
        // releases it at the end.
        if (thumbnail) e.m_graphics.m_imageSlots[THUMBNAIL_SCENE_SLOT].Release();
    }
}

}  // namespace

namespace SaveData {

// Slot 7 becomes savedata.007. Folder and name are joined without a separator, so m_saveFolder has
// to bring its own.
void SlotPath(const Engine& e, std::uint32_t slot, char* out, std::size_t outSize) {
    std::snprintf(out, outSize, "%ssavedata.%03u", e.m_locator.m_saveFolder, slot);
}

void ThumbnailPath(const Engine& e, std::uint32_t slot, char* out, std::size_t outSize) {
    std::snprintf(out, outSize, "%ssavedata%03u.bmp", e.m_locator.m_saveFolder, slot);
}

// Photo 7 becomes photo/photo_007.bmp, a relative path that does not start from the save folder as
// the two above do.
void PhotoPath(std::uint32_t n, char* out, std::size_t outSize) {
    char name[32];
    std::snprintf(name, sizeof name, "photo_%03u", n);
    std::snprintf(out, outSize, "photo/%s.bmp", name);
}

std::uint32_t SlotExists(const Engine& e, std::uint32_t slot) {
    char path[kPathSize];
    SlotPath(e, slot, path, sizeof path);
    return plat::Files().Exists(path) ? 1 : 0;
}

std::uint32_t Write(Engine& e, std::uint32_t slot) {
    if (slot > kLastSlot) return 0;
    // 1.
    e.m_vars.m_saveTime = plat::GetClock().GetLocalTime();
    std::vector<std::uint8_t> bytes;
    if (slot == SAVE_SLOT_SYSTEM) {
        auto image = std::make_unique<SystemFileImage>();
        TakeSystemImage(e, image.get());
        SaveFormat::EncodeSystemFile(*image, &bytes);
    } else {
        // 2.
        auto image = std::make_unique<GameSlotImage>();
        TakeGameSlotImage(e, image.get());
        SaveFormat::EncodeGameSlot(*image, &bytes);
    }
    // 3-5.
    char path[kPathSize];
    SlotPath(e, slot, path, sizeof path);
    if (slot == SAVE_SLOT_SYSTEM)
        return WriteSaveFile(path, bytes, "the settings, read marks and names of this session are not kept")
                   ? 1
                   : 0;
    if (!WriteSaveFile(path, bytes, "the game is not saved; the slot keeps what it held")) return 0;
    // 6. After the slot itself, so a slot that could not be written keeps its thumbnail.
    WriteThumbnail(e, slot, 0);
    // 7.
    if (slot <= e.m_saveSlots.m_autoBase) e.m_saveSlots.m_lastSaved = slot;
    return 1;
}

std::uint32_t Read(Engine& e, std::uint32_t slot, std::int32_t buttonCount) {
    if (slot > kLastSlot) return 0;
    char path[kPathSize];
    SlotPath(e, slot, path, sizeof path);
    std::vector<std::uint8_t> bytes;
    std::uint64_t size = 0;
    const bool there = plat::Files().Size(path, &size);
    const bool read = there && plat::ReadFileBytes(path, 0, 0, &bytes);
    if (slot != SAVE_SLOT_SYSTEM) {
        if (!read) return RefuseSlot(path, there ? "cannot be read" : "cannot be found");
        return ReadGameSlot(e, slot, buttonCount, path, bytes);
    }
    // A first start has no settings yet.
    if (!there) return 0;
    auto image = std::make_unique<SystemFileImage>();
    std::string why;
    if (!read)
        why = "cannot be read";
    else if (bytes.size() != SYSTEM_FILE_SIZE)
        why = SizeReason(bytes.size(), SYSTEM_FILE_SIZE, "the settings file");
    else if (!SaveFormat::DecodeSystemFile(bytes, image.get()))
        why = kDamaged;
    if (!why.empty()) {
        KeepAside(path, why);
        return 0;
    }
    e.m_buttonList.CutBack(buttonCount);
    ApplySystemImage(e, *image);
    ApplyTextSpeeds(e);
    return 1;
}

std::uint32_t SaveForPlayer(Engine& e, std::uint32_t slot, std::uint32_t notice) {
    if (Write(e, slot)) {
        if (notice) e.m_confirmBox.ShowNotice(e, CONFIRM_SAVED_NOTICE);
        return 1;
    }
    EnsureCursorVisible();
    plat::MessageBox(e.m_window.m_window, kSaveFailed, "エラー", MB_OK);
    return 0;
}

// Removes the slot together with its thumbnail and returns 1 whether or not the files were there.
// A forgotten m_lastSaved becomes 0, the system slot, which is no game slot.
std::uint32_t Delete(Engine& e, std::uint32_t slot) {
    char path[kPathSize];
    SlotPath(e, slot, path, sizeof path);
    plat::Files().Remove(path);
    ThumbnailPath(e, slot, path, sizeof path);
    plat::Files().Remove(path);
    if (slot == e.m_saveSlots.m_lastSaved) e.m_saveSlots.m_lastSaved = 0;
    return 1;
}

// Writes to slots m_autoBase + 1 up to m_autoBase + m_autoCount in turn: base 100 and count 3 give
// 101, 102, 103. The highest one must stay below 998, so base 990 works with count 7 and is
// refused with count 8. With withChecks 0, neither sys[104] nor the skip flag is looked at.
std::uint32_t AutoSave(Engine& e, std::uint32_t withChecks) {
    SaveSlotState& s = e.m_saveSlots;
    // 1.
    if (withChecks) {
        // Tested before the skip flag, so a flag set by loading an auto-save is not used up while
        // sys[104] is 0.
        if (e.m_vars.m_sys[104] == 0) return 0;
        if (s.m_skipNextAutoSave) {
            s.m_skipNextAutoSave = 0;
            return 0;
        }
    }
    // A ring of no slots, or one that would reach the temporary and quick slots, has no
    // slot to write: the index would otherwise walk into the player's slots.
    if (s.m_autoCount == 0 || s.m_autoBase + s.m_autoCount >= SAVE_SLOT_TEMP) return 0;
    if (s.m_autoIndex >= s.m_autoCount) s.m_autoIndex = 0;
    // 2.
    const std::uint32_t written = Write(e, s.m_autoBase + s.m_autoIndex + 1);
    // The index moves on after a failed write too, so the next call tries the following slot. With
    // count 3 it goes 0, 1, 2, 0.
    s.m_autoIndex = s.m_autoIndex + 1 >= s.m_autoCount ? 0 : s.m_autoIndex + 1;
    return written;
}

std::uint32_t TempSave(Engine& e, std::uint32_t remove) {
    SaveSlotState& s = e.m_saveSlots;
    // ReadGameSlot comes this way at the end of a load, so the return point does not outlive it.
    // That holds even when slot 998 was the one loaded, since its bytes were already read into
    // memory.
    if (remove) {
        s.m_tempSaveExists = 0;
        return Delete(e, SAVE_SLOT_TEMP);
    }
    if (e.m_vars.m_sys[104] == 0) return 0;
    const std::uint32_t written = Write(e, SAVE_SLOT_TEMP);
    // A failed write may have kept an older return point.
    s.m_tempSaveExists = SlotExists(e, SAVE_SLOT_TEMP);
    return written;
}

std::uint32_t WriteThumbnail(Engine& e, std::uint32_t slot, std::uint32_t) {
    const std::uint32_t w = e.m_thumbnailWidth, h = e.m_thumbnailHeight;
    Bitmap image;
    if (!image.Allocate(w, h, Bitmap::KIND_OWNED_24)) return 1;
    TakePicture(e, w, h, e.m_thumbnailScale, true, &image);
    char path[kPathSize];
    ThumbnailPath(e, slot, path, sizeof path);
    std::vector<std::uint8_t> bytes;
    // An older thumbnail would show another scene beside the new slot.
    if (image.EncodeBmp(0, 0, static_cast<int>(w), static_cast<int>(h), 1, &bytes) &&
        !WriteSaveFile(path, bytes, "the slot is saved without its thumbnail"))
        plat::Files().Remove(path);
    return 1;
}

std::uint32_t LoadThumbnail(Engine& e, std::uint32_t slot, int imageSlot, int x, int y) {
    char path[kPathSize];
    ThumbnailPath(e, slot, path, sizeof path);
    std::uint64_t size = 0;
    if (!plat::Files().Size(path, &size)) return 0;
    Bitmap image;
    if (!image.LoadBmp(path, 1))
        return plat::ReportFailure(path, "the thumbnail cannot be read or is not a BMP picture"), 0;
    if (image.BitsPerPixel() != 24)
        return plat::ReportFailure(path, "the thumbnail is not a 24-bit picture"), 0;
    if (imageSlot < 0 || imageSlot >= IMAGE_SLOT_COUNT) return 0;
    e.m_graphics.m_imageSlots[imageSlot].BlitWhole(x, y, static_cast<int>(image.Width()),
                                                   static_cast<int>(image.Height()), image.Pixels(), 24);
    return 1;
}

std::uint32_t WritePhoto(Engine& e, std::uint32_t n) {
    const std::uint32_t w = e.m_gameSize.width, h = e.m_gameSize.height;
    Bitmap image;
    if (!image.Allocate(w, h, Bitmap::KIND_OWNED_24)) return 0;
    TakePicture(e, w, h, 1.0f, false, &image);
    GraphicsSystem& g = e.m_graphics;
    char frame[32];
    std::snprintf(frame, sizeof frame, "sys_photoframe_%03d", e.m_vars.m_sys[71] + 1);
    g.m_imageSlots[THUMBNAIL_PICTURE_SLOT].Release();
    std::unique_ptr<std::uint8_t[]> framePixels;
    // A game may have no frames: the photo is then written without one.
    if (LoadImageToSlot(e, frame, THUMBNAIL_PICTURE_SLOT, RES_SYSTEM, LOOKUP_TRY) &&
        g.m_imageSlots[THUMBNAIL_PICTURE_SLOT].CopyPixels(&framePixels) &&
        g.CreateImageSlot(THUMBNAIL_SCENE_SLOT, w, h, plat::GPU_FMT_A8R8G8B8, plat::GPU_POOL_MANAGED)) {
        Texture& photo = g.m_imageSlots[THUMBNAIL_SCENE_SLOT];
        const Texture& frameTexture = g.m_imageSlots[THUMBNAIL_PICTURE_SLOT];
        photo.Fill(0, 0, 0, 255);
        photo.BlitWhole(0, 0, static_cast<int>(w), static_cast<int>(h), image.Pixels(), 24);
        photo.Blit(0, 0, 0, 0, static_cast<int>(frameTexture.m_imageWidth),
                   static_cast<int>(frameTexture.m_imageHeight), framePixels.get(),
                   static_cast<int>(frameTexture.m_imageWidth), 32);
        photo.SampleGrid(image.Pixels(), static_cast<int>(w), static_cast<int>(h));
    }
    g.m_imageSlots[THUMBNAIL_PICTURE_SLOT].Release();
    g.m_imageSlots[THUMBNAIL_SCENE_SLOT].Release();
    char path[kPathSize];
    PhotoPath(n, path, sizeof path);
    std::vector<std::uint8_t> bytes;
    if (!image.EncodeBmp(0, 0, static_cast<int>(w), static_cast<int>(h), 1, &bytes)) return 0;
    return WriteSaveFile(path, bytes, "the photo is not taken") ? 1 : 0;
}

std::uint32_t PhotoForPlayer(Engine& e, std::uint32_t n) {
    if (WritePhoto(e, n)) return 1;
    EnsureCursorVisible();
    plat::MessageBox(e.m_window.m_window, kPhotoFailed, "エラー", MB_OK);
    return 0;
}

}  // namespace SaveData
