/*
 * Executes the script commands that change what the screen shows: backgrounds, characters, cell
 * animations, movies, flashes, shakes and the calendar. ExecPictureCommand dispatches on the
 * command number; backgrounds and single characters go through PictureCommand, which reads their
 * payloads by a layout table, and the rest have their own helpers or short cases. Scene objects
 * are changed through SceneLayer, while transitions, movies and screen effects go through the
 * replaceable table behind g_hooks. A result of 1 lets the script go on and 0 makes it wait. After
 * a picture change CheckPictureBatch picks between them by looking at the record that follows.
 */
#include "scenario/script/picture_commands.h"

#include <cmath>
#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/script/layer_command.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/script_program.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// The components' own operations.
std::uint32_t StartTransition(Engine& e, std::uint32_t effect, std::uint32_t argument) {
    return e.StartTransition(effect, argument);
}
std::uint32_t LoadTransitionMask(Engine& e, const char* name) { return e.LoadTransitionMask(name); }
std::uint32_t PlayMovie(Engine& e, const char* name, std::uint32_t kind, std::uint32_t index) {
    return e.PlayMovie(name, kind, index);
}
std::uint32_t PlayLayerMovie(Engine& e, int layer, const char* name, const char* second, std::uint32_t loop,
                             std::uint32_t x, std::uint32_t y) {
    // The payload coordinates arrive as zero-extended u16 values, so 0xFFFF becomes 65535 here and
    // not -1.
    return e.PlayLayerMovie(layer, name, second, loop, static_cast<std::int32_t>(x),
                            static_cast<std::int32_t>(y));
}
std::uint32_t StopLayerMovie(Engine& e, int layer) { return e.StopLayerMovie(layer); }
std::uint32_t StartFlash(Engine& e, std::uint32_t additive, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                         std::uint32_t fadeIn, std::uint32_t hold, std::uint32_t fadeOut) {
    return e.Flash(additive, red, green, blue, fadeIn, hold, fadeOut);
}
std::uint32_t StartShake(Engine& e, std::uint32_t direction, std::uint32_t count) {
    return e.Shake(direction, count);
}
std::uint32_t SetCalendar(Engine& e, const char* name) { return e.SetCalendar(name); }
std::uint32_t ShowCalendar(Engine& e, std::uint32_t now) { return e.m_calendar.Show(now); }
std::uint32_t HideCalendar(Engine& e, std::uint32_t now) { return e.m_calendar.Hide(now); }
std::uint32_t SetEcstacyNavi(Engine& e, std::uint32_t value, const char* name) {
    return e.SetEcstacyNavi(value, name);
}
void SetMaskWipeTime(Engine& e, std::uint32_t ms) { e.m_transition.m_mask.SetBaseTime(ms); }
void SetMaskSpeed(Engine& e, std::uint32_t speed) {
    // Reinterprets the unsigned payload value as signed: 0xFFFFFFFF becomes -1.
    e.m_transition.m_mask.SetSpeed(static_cast<std::int32_t>(speed));
}

// Filled by position, so the entries must follow the member order of PictureCommandHooks. Several
// share a signature, such as ShowCalendar and HideCalendar, and swapping those would still
// compile.
const PictureCommandHooks kDefaultHooks = {
    StartTransition,
    LoadTransitionMask,
    PlayMovie,
    PlayLayerMovie,
    StopLayerMovie,
    StartFlash,
    StartShake,
    SetCalendar,
    ShowCalendar,
    HideCalendar,
    SetEcstacyNavi,
    SetMaskWipeTime,
    SetMaskSpeed,
};

// Never null, because the setter puts the default table in place of a null one; the calls below
// rely on that and do not test it.
const PictureCommandHooks* g_hooks = &kDefaultHooks;

// How a background or character command places its picture after loading it.
enum class Motion : std::uint8_t {
    kNone,         // only the picture
    kOffsetEntry,  // at the character position offset of its number
    kPlace,        // at (x, y), both u16
    kMove,         // at (x1, y1), then a key to (x2, y2)
    kMoveFadeIn,   // as kMove, alpha 0 to 1 in the key
    kMoveFadeOut,  // as kMove, alpha 1 to 0
    kZoom,         // also scale (sx1, sy1) to (sx2, sy2)
    kZoomAlpha,    // also alpha a1 to a2
};

constexpr std::int8_t kAbsent = -1;

// One command's payload. Effect is always at 0; the s16 values x1, y1, x2, y2, sx1,
// sy1, sx2, sy2, a1, a2 follow each other from pos, as far as the motion reads them,
// and the time comes right after them.
struct PictureLayout {
    // Offsets count from the start of the payload, and the picture name comes last. Command 10
    // shows the fit: effect at 0, four s16 from pos 2 to 9, time at 10, name at 12.
    std::uint16_t command;
    std::int8_t fx;    // picture effect byte
    std::int8_t k;     // character number
    std::int8_t show;  // 100: show or hide
    std::int8_t pos;
    std::int8_t name;
    Motion motion;
    std::uint8_t keepState;  // 108: a change of expression
};

// Commands 0, 1, 4, 5, 8, 9, 12 and 13 hide the characters and then read as 2 higher.
constexpr PictureLayout kPictureLayouts[] = {
    {2, kAbsent, kAbsent, kAbsent, kAbsent, 2, Motion::kNone, 0},
    {3, 2, kAbsent, kAbsent, kAbsent, 3, Motion::kNone, 0},
    {6, kAbsent, kAbsent, kAbsent, 2, 6, Motion::kPlace, 0},
    {7, 2, kAbsent, kAbsent, 3, 7, Motion::kPlace, 0},
    {10, kAbsent, kAbsent, kAbsent, 2, 12, Motion::kMove, 0},
    {11, 2, kAbsent, kAbsent, 3, 13, Motion::kMove, 0},
    {14, kAbsent, kAbsent, kAbsent, 3, 21, Motion::kZoom, 0},
    {15, 2, kAbsent, kAbsent, 4, 22, Motion::kZoom, 0},
    {100, kAbsent, 3, 2, kAbsent, 4, Motion::kOffsetEntry, 0},
    {101, 2, 3, kAbsent, kAbsent, 4, Motion::kOffsetEntry, 0},
    {102, kAbsent, 2, kAbsent, 3, 13, Motion::kMove, 0},
    {103, 2, 3, kAbsent, 4, 14, Motion::kMove, 0},
    {104, kAbsent, 2, kAbsent, 3, 13, Motion::kMoveFadeIn, 0},
    {105, kAbsent, 2, kAbsent, 3, 13, Motion::kMoveFadeOut, 0},
    {106, kAbsent, 2, kAbsent, 4, 22, Motion::kZoom, 0},
    {107, 2, 3, kAbsent, 5, 23, Motion::kZoom, 0},
    {108, kAbsent, 2, kAbsent, kAbsent, 3, Motion::kNone, 1},
    {110, kAbsent, 2, kAbsent, 4, 26, Motion::kZoomAlpha, 0},
};

// Null for a number without a row, such as 109, which the caller takes as nothing to do.
const PictureLayout* FindLayout(std::uint16_t command) {
    for (const PictureLayout& l : kPictureLayouts)
        if (l.command == command) return &l;
    return nullptr;
}

constexpr std::size_t kTextSize = 1024;
// Texts of a payload are taken whole: a cut movie name would name another file.
constexpr std::size_t kPayloadTextBytes = sizeof(ScriptCommand::payload) + 1;

// Goes through int16 so that positions left of or above the origin work: the bytes of 0xFFF6 give
// -10, not 65526.
float S16(const ScriptCommand& c, int offset) {
    return static_cast<float>(static_cast<std::int16_t>(GetU16(c.payload + offset)));
}

// Moves from where the start values put the object; the time base is set before the
// alpha value of the fades, as the fades always did (the key still starts next update).
void PlaceAndMove(Engine& e, int layer, int g, const PictureLayout& l, const ScriptCommand& c) {
    const std::uint8_t* p = c.payload;
    switch (l.motion) {
        case Motion::kNone:
            return;
        case Motion::kOffsetEntry:
            return;  // the caller knows the character number
        case Motion::kPlace:
            // Unlike the moves, this reads unsigned values, so a plain placement cannot be
            // negative.
            SceneLayer::SetObjectPosition(e, layer, g, 0, GetU16(p + l.pos), GetU16(p + l.pos + 2), 0, 1);
            return;
        default:
            break;
    }
    const int pos = l.pos;
    const bool zoom = l.motion == Motion::kZoom || l.motion == Motion::kZoomAlpha;
    // The time follows the last value the motion reads: 8 bytes for two positions, 16 with two
    // scales, 20 with two alphas. For command 110 pos is 4, so the time stands at 24 and the name
    // at 26.
    const int timeAt = pos + (l.motion == Motion::kZoomAlpha ? 20 : zoom ? 16 : 8);
    SceneLayer::SetObjectPosition(e, layer, g, 0, S16(c, pos), S16(c, pos + 2), 0, 1);
    // Scales are stored in percent: 150 gives 1.5.
    if (zoom)
        SceneLayer::SetObjectScale(e, layer, g, 0, S16(c, pos + 8) * 0.01f, S16(c, pos + 10) * 0.01f, 1.0f,
                                   1);
    // Alphas are stored in thousandths: 500 gives 0.5. The start value is at pos + 16, the end
    // value at pos + 18.
    if (l.motion == Motion::kZoomAlpha)
        SceneLayer::SetObjectAlpha(e, layer, g, 0, S16(c, pos + 16) * 0.001f, 1);
    // The fades carry no alpha in their payload. The start value is fixed here and the opposite
    // one goes into the key below.
    if (l.motion == Motion::kMoveFadeIn) SceneLayer::SetObjectAlpha(e, layer, g, 0, 0.0f, 1);
    if (l.motion == Motion::kMoveFadeOut) SceneLayer::SetObjectAlpha(e, layer, g, 0, 1.0f, 1);
    SceneLayer::BeginObjectKey(e, layer, g, 0, 0);
    SceneLayer::SetObjectKeyDuration(e, layer, g, 0, GetU16(p + timeAt));
    // The last argument is 1 only on the final value of a key: position for kMove, alpha for the
    // fades and kZoomAlpha, scale for kZoom. LayerCommand::Apply passes 0 throughout and calls
    // PushObjectKey itself; nothing here does, so a value added later has to take over the 1.
    SceneLayer::SetObjectKeyPosition(e, layer, g, 0, MOTION_LINEAR, S16(c, pos + 4), MOTION_LINEAR,
                                     S16(c, pos + 6), l.motion == Motion::kMove ? 1 : 0);
    switch (l.motion) {
        case Motion::kMoveFadeIn:
        case Motion::kMoveFadeOut:
            SceneLayer::SetObjectTimeBase(e, layer, g, 0, e.m_frameTime);
            SceneLayer::SetObjectKeyAlpha(e, layer, g, 0, l.motion == Motion::kMoveFadeIn ? 1.0f : 0.0f,
                                          MOTION_LINEAR, 1);
            return;
        case Motion::kZoom:
        case Motion::kZoomAlpha:
            SceneLayer::SetObjectKeyScale(e, layer, g, 0, MOTION_LINEAR, S16(c, pos + 12) * 0.01f,
                                          MOTION_LINEAR, S16(c, pos + 14) * 0.01f,
                                          l.motion == Motion::kZoom ? 1 : 0);
            if (l.motion == Motion::kZoomAlpha)
                SceneLayer::SetObjectKeyAlpha(e, layer, g, 0, S16(c, pos + 18) * 0.001f, MOTION_LINEAR, 1);
            break;
        default:
            break;
    }
    // Serves kMove and the zooms; the fades have set their time base already and returned.
    SceneLayer::SetObjectTimeBase(e, layer, g, 0, e.m_frameTime);
}

// The transition of a picture command; effect 0xFFFF takes the mask named after "#" in
// the text, or effect 1 when it cannot be loaded.
void StartPictureTransition(Engine& e, std::uint32_t effect, char* text) {
    // The split gets the caller's buffer writable, so the picture name in it should be used only
    // after this call. The mask is loaded only when the split reports one; other effects pass
    // through unchanged.
    char mask[kTextSize] = {};
    if (SplitHashField(effect, text, kTextSize, mask, sizeof mask) && !g_hooks->loadTransitionMask(e, mask))
        effect = 1;
    g_hooks->startTransition(e, effect, 0);
}

// Handles commands 0 to 15 on group 0 and 100 to 110 on the character groups. The transition is
// started before the new image is set. The batch check at the end gets the original number, not
// the one 2 higher, because it treats the hiding commands differently.
std::uint32_t PictureCommand(Engine& e, const ScriptCommand& c, std::uint16_t number) {
    // Backgrounds that hide the characters read as the command 2 higher.
    const bool background = number <= 15;
    // Bit 1 tells the pairs apart. Command 5 (binary 0101) has it clear, so it hides the
    // characters and reads its layout from row 7; command 6 (0110) has it set and hides nothing.
    const bool hide = background && (number & 2) == 0;
    const PictureLayout* l = FindLayout(background ? static_cast<std::uint16_t>(number | 2) : number);
    // Leaves before anything is touched, so an unknown number neither starts a transition nor
    // stops the script.
    if (!l) return 1;
    const int layer = static_cast<int>(e.m_script.m_pictureLayer);
    const std::uint8_t* p = c.payload;
    char name[kTextSize];
    PayloadText(c, static_cast<std::size_t>(l->name), name, sizeof name);
    // A character number above 9 addresses no group.
    const std::uint32_t k = l->k == kAbsent ? 0 : p[l->k];
    const bool addressed = background || k < static_cast<std::uint32_t>(kSceneCharacters);
    // The fallback to character 0 only keeps g in range. With addressed false the object is not
    // touched, though the transition and the batch check still run.
    const int g = background ? 0 : kScenePictureGroups + static_cast<int>(addressed ? k : 0);
    const std::uint32_t fx = l->fx == kAbsent ? 0 : p[l->fx];
    // 1.
    if (hide) SceneLayer::SetGroupVisible(e, 0);
    // 2.
    StartPictureTransition(e, GetU16(p), name);
    // 3. Characters leave the layer movie alone.
    if (background) g_hooks->stopLayerMovie(e, layer);
    if (addressed) {
        // Only row 100 has a show byte. Zero hides the character, and neither the name nor the
        // offset entry is applied.
        if (l->show != kAbsent && p[l->show] == 0) {
            SceneLayer::SetCharacterGroupVisible(e, static_cast<int>(k), 0);
        } else {
            // 4.
            SceneLayer::SetObjectImage(e, name, layer, g, 0, background ? RES_PICTURE : RES_CHARACTER, fx,
                                       l->keepState, 1, 0);
            // 5.
            if (l->motion == Motion::kOffsetEntry) {
                // k is below kSceneCharacters here, as addressed was tested above.
                const CharaPositionOffset& o = e.m_script.m_charaOffsets[k];
                SceneLayer::SetObjectPosition(e, layer, g, 0, static_cast<float>(o.x),
                                              static_cast<float>(o.y), 0, 1);
            }
            // Returns at once for kNone and kOffsetEntry, so the position set just above stands.
            // The image comes first, because it is loaded with a reset of the object's state
            // unless keepState is set.
            PlaceAndMove(e, layer, g, *l, c);
        }
    }
    // 6.
    return e.CheckPictureBatch(number);
}

// The animation takes the place of the background: object 0 of group 0. The pattern text starts at
// payload byte 6 and the u16 at byte 1 goes with it.
std::uint32_t CellAnimation(Engine& e, const ScriptCommand& c) {
    const int layer = static_cast<int>(e.m_script.m_pictureLayer);
    char pattern[kTextSize];
    PayloadText(c, 6, pattern, sizeof pattern);
    SceneLayer::SetGroupVisible(e, 0);
    // The pattern is script data: the graphic object refuses one that is not a safe format.
    SceneLayer::SetObjectCellAnimation(e, layer, 0, 0, pattern, 1, 20, 20, 1, 20, GetU16(c.payload + 1));
    SceneLayer::StartObjectCellAnimation(e, layer, 0, 0, 0);
    // The payload names no effect for this command, so a fixed value is passed, as for command
    // 150.
    g_hooks->startTransition(e, 0xFFFFFFFFu, 0);
    // With 50 the check hides the message window and returns 0 whatever record follows.
    return e.CheckPictureBatch(50);
}

// Character i of a list of n: its group and its position offset entry.
void ListSlot(int i, int n, int* group, int* entry) {
    // i counts from 1. A pair takes characters 1 and 2 (groups 6 and 7, entries 1 and 2) and
    // leaves character 0 free. Other counts start at character 0: three take groups 5, 6 and 7
    // with entries 0, 1 and 2.
    if (n == 2) {
        *group = kScenePictureGroups + i;
        *entry = i;
        return;
    }
    *group = kScenePictureGroups - 1 + i;
    *entry = i - 1;
}

// Ten at most: in ListSlot the tenth then lands on character 9, the last one that has a group.
constexpr std::uint32_t kMaxListed = kSceneCharacters;

// Commands 200, 202 and 203 share the payload: effect at 0, count at 2, list text from 3. 200
// shows plain names at their offset entries. 202 keeps each object's x and alpha and takes y and
// scale from the list. 203 takes x from the offset entry and y and scale from the list.
std::uint32_t CharacterList(Engine& e, const ScriptCommand& c, std::uint16_t number) {
    const int layer = static_cast<int>(e.m_script.m_pictureLayer);
    // A count byte of 12 is handled as 10, which also decides the slots ListSlot gives out.
    const std::uint32_t n = c.payload[2] < kMaxListed ? c.payload[2] : kMaxListed;
    char list[kTextSize];
    PayloadText(c, 3, list, sizeof list);
    SceneLayer::SetGroupVisible(e, 0);
    // The effect is used as it stands; no mask is looked up in the text here, unlike in
    // PictureCommand.
    g_hooks->startTransition(e, GetU16(c.payload), 0);
    // Values a short field leaves out stay those of the character before. Cut to whole
    // numbers as floats: a position from script data may be any float.
    float y = 0, sx = 0, sy = 0;
    for (int i = 1; i <= static_cast<int>(n); ++i) {
        int g = 0, entry = 0;
        ListSlot(i, static_cast<int>(n), &g, &entry);
        const CharaPositionOffset& offset = e.m_script.m_charaOffsets[entry];
        char field[kTextSize], picture[kTextSize];
        // Fields are numbered from 0 and i starts at 1, so the first field of the list is not used
        // for a character.
        GetField(list, i, ',', field, sizeof field);
        if (number == 200) {
            SceneLayer::SetObjectImage(e, field, layer, g, 0, RES_CHARACTER, 0, 0, 1, 0);
            SceneLayer::SetObjectPosition(e, layer, g, 0, static_cast<float>(offset.x),
                                          static_cast<float>(offset.y), 0, 1);
            continue;
        }
        // A full field reads picture/y/scaleX/scaleY. After "a/40/1/1" a field "b/60" places b at
        // y 60 with the scale 1, 1 of a.
        const bool parts = std::strchr(field, '/') != nullptr;
        GetField(field, 0, '/', picture, sizeof picture);
        // Parsed into a separate integer, so y keeps the earlier character's value when the part
        // is missing or no number.
        if (std::int32_t whole = 0; GetFieldInt(field, 1, '/', &whole)) y = static_cast<float>(whole);
        GetFieldFloat(field, 2, '/', &sx);
        GetFieldFloat(field, 3, '/', &sy);
        if (number == 202) {
            SceneLayer::SetObjectImage(e, parts ? picture : field, layer, g, 0, RES_CHARACTER, 0, 1, 1, 0);
            // A name without a slash changes the image alone; position, scale and alpha are not
            // set.
            if (!parts) continue;
            GraphicObject* o = SceneLayer::FindObject(e, layer, g, 0, 1, 1, 0);
            if (!o) continue;
            // The fraction is dropped toward zero: 120.8 becomes 120 and -10.7 becomes -10.
            // Staying in float avoids a conversion to an integer type that might not hold the
            // value.
            const float x = std::trunc(o->m_current.m_position[0]);
            const float alpha = o->m_current.m_alpha;
            SceneLayer::SetObjectPosition(e, layer, g, 0, x, y, 0, 1);
            SceneLayer::SetObjectScale(e, layer, g, 0, sx, sy, 1.0f, 1);
            SceneLayer::SetObjectAlpha(e, layer, g, 0, alpha, 1);
            continue;
        }
        // 203: an empty field leaves the character out.
        if (field[0] == 0) continue;
        float alpha = 1.0f;
        const bool keep = std::strcmp(field, "-") == 0;
        // A lone "-" keeps picture, y, scale and alpha of the object, yet x still moves to the
        // offset entry. As y, sx and sy live outside the loop, a short field after it inherits
        // this character's values; alpha starts again at 1.
        if (keep) {
            GraphicObject* o = SceneLayer::FindObject(e, layer, g, 0, 1, 1, 0);
            if (!o) continue;
            y = std::trunc(o->m_current.m_position[1]);
            sx = o->m_current.m_scale[0];
            sy = o->m_current.m_scale[1];
            alpha = o->m_current.m_alpha;
        }
        SceneLayer::SetObjectImage(e, keep ? "-" : picture, layer, g, 0, RES_CHARACTER, 0, 1, 1, 0);
        SceneLayer::SetObjectPosition(e, layer, g, 0, static_cast<float>(offset.x), y, 0, 1);
        SceneLayer::SetObjectScale(e, layer, g, 0, sx, sy, 1.0f, 1);
        SceneLayer::SetObjectAlpha(e, layer, g, 0, alpha, 1);
    }
    return e.CheckPictureBatch(number);
}

// The selector decides between applying now and queueing for RunLayerCommands. An unknown selector
// drops the command. The script goes on in each case, so an animated change runs beside the
// commands that follow.
std::uint32_t DelayedLayerCommand(Engine& e, const ScriptCommand& c) {
    const LayerCommand command = LayerCommand::Read(c.payload);
    switch (command.selector) {
        case LAYER_COMMAND_NOW:
            // Instant is 0, so a nonzero durationMs can still animate here.
            LayerCommand::Apply(e, static_cast<int>(e.m_script.m_pictureLayer), command, 0);
            break;
        case LAYER_COMMAND_QUEUE_A:
            e.m_script.QueueLayerCommandA(command);
            break;
        case LAYER_COMMAND_QUEUE_B:
            e.m_script.QueueLayerCommandB(command);
            break;
        default:
            break;
    }
    return 1;
}

std::uint32_t Flash(Engine& e, const ScriptCommand& c) {
    const std::uint8_t* p = c.payload;
    // Colour in bytes 0 to 2, the additive flag in 3, then fade-in, hold and fade-out as u16. A
    // nonzero hook result makes the script wait; zero lets it go on.
    return g_hooks->flash(e, p[3], p[0], p[1], p[2], GetU16(p + 4), GetU16(p + 6), GetU16(p + 8)) ? 0 : 1;
}

}  // namespace

const PictureCommandHooks& DefaultPictureCommandHooks() { return kDefaultHooks; }

// Null brings back the defaults. Only the pointer is kept, so a table passed in must live until it
// is replaced.
void SetPictureCommandHooks(const PictureCommandHooks* hooks) { g_hooks = hooks ? hooks : &kDefaultHooks; }

namespace ScriptInterpreter {

std::uint32_t ExecPictureCommand(Engine& e, ScriptCommand c) {
    const std::uint8_t* p = c.payload;
    const int layer = static_cast<int>(e.m_script.m_pictureLayer);
    char text[kTextSize];
    switch (c.command) {
        case 50:
            return CellAnimation(e, c);
        case 150:
            g_hooks->startTransition(e, 0xFFFFFFFFu, 0);
            return e.CheckPictureBatch(150);
        case 200:
        case 202:
        case 203:
            return CharacterList(e, c, c.command);
        case 250:
            return DelayedLayerCommand(e, c);
        case 300: {
            char name[kPayloadTextBytes];
            PayloadText(c, 3, name, sizeof name);
            // Inverted as in Flash: when the hook returns 0 there is nothing to wait for and the
            // script goes on.
            return g_hooks->playMovie(e, name, p[0], GetU16(p + 1)) ? 0 : 1;
        }
        // The text from byte 5 holds two names split by a comma. The hook's result is ignored, so
        // the script never waits for a layer movie.
        case 310: {
            char list[kPayloadTextBytes], name[kPayloadTextBytes], second[kPayloadTextBytes];
            PayloadText(c, 5, list, sizeof list);
            GetField(list, 0, ',', name, sizeof name);
            GetField(list, 1, ',', second, sizeof second);
            g_hooks->playLayerMovie(e, layer, name, second, p[4], GetU16(p), GetU16(p + 2));
            return 1;
        }
        case 311:
            g_hooks->stopLayerMovie(e, layer);
            return 1;
        case 400:
            return Flash(e, c);
        case 401:
            // Same payload as 400, but the flash depends on a system variable; with it at 0 the
            // command does nothing and goes on.
            return e.m_vars.m_sys[11] != 0 ? Flash(e, c) : 1;
        case 410:
            return g_hooks->shake(e, p[0], p[1]) ? 0 : 1;
        case 500:
            PayloadText(c, 0, text, sizeof text);
            g_hooks->setCalendar(e, text);
            return 1;
        case 501:
            PayloadText(c, 1, text, sizeof text);
            // The name is set before the calendar is shown. A zero byte only hides it and ignores
            // the text.
            if (p[0] != 0) {
                g_hooks->setCalendar(e, text);
                g_hooks->showCalendar(e, e.m_frameTime);
            } else {
                g_hooks->hideCalendar(e, e.m_frameTime);
            }
            return 1;
        case 510:
            PayloadText(c, 1, text, sizeof text);
            g_hooks->setEcstacyNavi(e, p[0], text);
            return 1;
        // Acts on layer 0 whatever the current picture layer is, and copies the first ten payload
        // bytes, one for each character. Without that layer the command does nothing.
        case 900:
            // Draw skips an entry that is no character number.
            if (SceneLayer* l = SceneLayer::Layer(e, 0))
                for (int i = 0; i < kSceneCharacters; ++i) l->m_drawOrder[i] = p[i];
            return 1;
        case 990:
            g_hooks->setMaskWipeTime(e, GetU32(p));
            return 1;
        case 991:
            g_hooks->setMaskSpeed(e, GetU32(p));
            return 1;
        default:
            // Numbers from 16 to 99 or above 110 that have no case end here with 1, so an unknown
            // command cannot hold the script.
            return c.command <= 15 || (c.command >= 100 && c.command <= 110) ? PictureCommand(e, c, c.command)
                                                                             : 1;
    }
}

}  // namespace ScriptInterpreter

// Decides whether the script runs on after picture command c, so that several changes can be
// gathered before it waits. The pending flag stays set on each way out that returns 0 and is
// cleared only when the batch goes on.
std::uint32_t Engine::CheckPictureBatch(std::uint32_t c) {
    // 1. A missing record reads as group 0, command 0.
    ScriptCommand next;
    // pc already points past the running command, so this looks at the next record without
    // consuming it.
    m_script.GetCommand(static_cast<std::int32_t>(m_script.m_position.pc), &next);
    const std::uint16_t group = next.group, command = next.command;
    // 2.
    m_pictureBatchPending = 1;
    // The group 32 commands that can extend a batch. 108 is not among them, and 200 counts only
    // after a background command.
    auto pictureContinues = [&](bool with200) {
        return group == 32 && ((command >= 100 && command <= 107) || command == 110 || command == 150 ||
                               (with200 && command == 200));
    };
    bool goOn = false;
    // 3.
    switch (c) {
        // Commands that hide the characters, and 50, end the batch at once: the record after them
        // is not consulted.
        case 0:
        case 1:
        case 4:
        case 5:
        case 8:
        case 9:
        case 12:
        case 13:
        case 50:
            // The shown flag first, so the hide is never skipped as unchanged.
            m_textBox.m_windowShown = 1;
            MessageWindow::SetVisible(*this, 0, 1);
            return 0;
        case 2:
        case 3:
        case 6:
        case 7:
        case 10:
        case 11:
        case 14:
        case 15:
            // After a background only message commands 0 to 7 of group 0 go on; 20, the name
            // entry, waits. A missing record reads as 0 in group 0 and so goes on too.
            goOn = (group == 0 && command <= 7) || pictureContinues(true);
            break;
        case 100:
        case 101:
        case 102:
        case 103:
        case 104:
        case 105:
        case 106:
        case 107:
        case 108:
        case 110:
        case 150:
            // Wider than for backgrounds in group 0, where any command goes on, but narrower for
            // 200: after 2 a following 200 continues the batch, after 100 it does not.
            goOn = group == 0 || pictureContinues(false) || (group == 80 && (command == 40 || command == 41));
            break;
        case 200:
        case 202:
            // After a list only a group 0 record goes on, so a further picture command waits.
            goOn = group == 0;
            break;
        default:
            break;
    }
    if (!goOn) return 0;
    // 4.
    m_pictureBatchPending = 0;
    return 1;
}
