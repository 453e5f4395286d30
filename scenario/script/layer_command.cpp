/*
 * Decodes the packed payload of 32:250 into a LayerCommand, encodes it back, and carries it out on
 * one scene object and the message window's face. Queued commands wait in two arrays of the script
 * program. Each call of RunLayerCommands walks both arrays and passes every slot that has come
 * due, by its queue's clock or by a left click, to Apply. A fired slot is only marked as no longer
 * pending; the queue counts stay as they are.
 */
#include "scenario/script/layer_command.h"

#include <cstring>
#include <string>

#include "engine/base/byte_order.h"
#include "engine/core/engine.h"
#include "platform/debug.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/script/script_interpreter.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// A name that fills all 32 bytes loses its last one to the terminator, so it is cut to 31.
void ReadName(const std::uint8_t* in, char (&out)[32]) {
    std::memcpy(out, in, sizeof out);
    out[sizeof out - 1] = 0;
}

// A face without its end inside the field is refused, never cut into another picture's
// name: the command then shows no face.
void ReadFace(const std::uint8_t* in, char (&out)[32]) {
    if (std::memchr(in, 0, sizeof out)) {
        std::memcpy(out, in, sizeof out);
        return;
    }
    out[0] = 0;
    // Built with an explicit length because the field holds no terminator here.
    const std::string name(reinterpret_cast<const char*>(in), sizeof out);
    plat::ReportFailure(name.c_str(), "the face name is longer than 31 bytes; no face is shown");
}

void ReadVector(const std::uint8_t* in, float* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = GetF32(in + 4 * i);
}

void WriteVector(std::uint8_t* out, const float* v, int n) {
    for (int i = 0; i < n; ++i) PutF32(out + 4 * i, v[i]);
}

}  // namespace

// The stored fields are packed, with 32-bit values at offsets such as 2 and 134, so the struct
// cannot be copied as a block. The last field ends at 138 + 4 = 142; the caller must provide that
// many readable bytes, since no length is checked.
LayerCommand LayerCommand::Read(const std::uint8_t* in) {
    LayerCommand c;
    c.unread0 = GetU16(in);
    c.character = GetU32(in + 2);
    ReadName(in + 6, c.picture);
    c.unread38 = GetU16(in + 38);
    c.positionFlag = GetU32(in + 40);
    ReadVector(in + 44, c.position, 3);
    c.rotationFlag = GetU32(in + 56);
    ReadVector(in + 60, c.rotation, 3);
    c.scaleFlag = GetU32(in + 72);
    ReadVector(in + 76, c.scale, 3);
    c.alphaFlag = GetU32(in + 88);
    c.alpha = GetF32(in + 92);
    c.durationMs = GetU32(in + 96);
    ReadFace(in + 100, c.face);
    c.selector = GetU16(in + 132);
    c.delayMs = GetU32(in + 134);
    c.fireOnClick = GetU32(in + 138);
    return c;
}

// Uses the same offsets as Read, so a layout change must be made in both. The two unread fields
// are carried through unchanged.
void LayerCommand::Write(std::uint8_t* out) const {
    PutU16(out, unread0);
    PutU32(out + 2, character);
    std::memcpy(out + 6, picture, sizeof picture);
    PutU16(out + 38, unread38);
    PutU32(out + 40, positionFlag);
    WriteVector(out + 44, position, 3);
    PutU32(out + 56, rotationFlag);
    WriteVector(out + 60, rotation, 3);
    PutU32(out + 72, scaleFlag);
    WriteVector(out + 76, scale, 3);
    PutU32(out + 88, alphaFlag);
    PutF32(out + 92, alpha);
    PutU32(out + 96, durationMs);
    std::memcpy(out + 100, face, sizeof face);
    PutU16(out + 132, selector);
    PutU32(out + 134, delayMs);
    PutU32(out + 138, fireOnClick);
}

// The character is compared unsigned before the cast, so 0xFFFFFFFF becomes kSceneGroups and not a
// negative index. Character 2 gives group 7.
std::uint32_t LayerCommand::Apply(Engine& e, int layer, LayerCommand c, std::uint32_t instant) {
    // A character above 9 addresses no group; only the face applies.
    const int g = c.character < static_cast<std::uint32_t>(kSceneCharacters)
                      ? kScenePictureGroups + static_cast<int>(c.character)
                      : kSceneGroups;
    // 1. Character 0's visibility, whatever the command's character.
    const SceneLayer* l = SceneLayer::Layer(e, layer);
    const bool shown = l && l->m_groups[kScenePictureGroups].Visible(0);
    // With full set, the duration is ignored and even values whose flag is 0 are taken from the
    // record. A shown character 0 with duration 0 and instant 0 changes only the flagged values.
    const bool full = instant != 0 || !shown;
    if (c.durationMs != 0 && !full) {
        // 2. One key from where the object stands; visibility and running motion stay.
        SceneLayer::SetObjectImage(e, c.picture, layer, g, 0, RES_CHARACTER, 0, 0, 0, 1);
        SceneLayer::FinishObjectMotion(e, layer, g, 0, 1);
        SceneLayer::BeginObjectKey(e, layer, g, 0, 0);
        SceneLayer::SetObjectKeyDuration(e, layer, g, 0, c.durationMs);
        // A key carries only x and y of position and scale; their third components count only in
        // the direct branch.
        if (c.positionFlag)
            SceneLayer::SetObjectKeyPosition(e, layer, g, 0, MOTION_LINEAR, c.position[0], MOTION_LINEAR,
                                             c.position[1], 0);
        if (c.rotationFlag)
            SceneLayer::SetObjectKeyRotation(e, layer, g, 0, MOTION_LINEAR, c.rotation[0], MOTION_LINEAR,
                                             c.rotation[1], MOTION_LINEAR, c.rotation[2], 0);
        if (c.scaleFlag)
            SceneLayer::SetObjectKeyScale(e, layer, g, 0, MOTION_LINEAR, c.scale[0], MOTION_LINEAR,
                                          c.scale[1], 0);
        if (c.alphaFlag) SceneLayer::SetObjectKeyAlpha(e, layer, g, 0, c.alpha, MOTION_LINEAR, 0);
        SceneLayer::PushObjectKey(e, layer, g, 0);
        SceneLayer::SetObjectTimeBase(e, layer, g, 0, e.m_frameTime);
    } else {
        // 3. Reset and shown; with full every value of the record applies.
        SceneLayer::SetObjectImage(e, c.picture, layer, g, 0, RES_CHARACTER, 0, 0, 1, 0);
        // Keys left by an earlier animated command go before the direct values are set.
        SceneLayer::ClearObjectKeys(e, layer, g, 0);
        if (c.positionFlag || full)
            SceneLayer::SetObjectPosition(e, layer, g, 0, c.position[0], c.position[1], c.position[2], 0);
        if (c.rotationFlag || full)
            SceneLayer::SetObjectRotation(e, layer, g, 0, c.rotation[0], c.rotation[1], c.rotation[2], 0);
        if (c.scaleFlag || full)
            SceneLayer::SetObjectScale(e, layer, g, 0, c.scale[0], c.scale[1], c.scale[2], 0);
        if (c.alphaFlag || full) SceneLayer::SetObjectAlpha(e, layer, g, 0, c.alpha, 0);
    }
    // 4.
    MessageWindow::SetFaceImage(e, c.face, sizeof c.face, "-", LOOKUP_NAMED);
    return 1;
}

namespace {

// Slots run in index order, so of two due commands for one character the later slot has the last
// word. A click works even before the clock has started, and applies without animation. The time
// test is strict: with start 1000 and delay 500, a slot fires at 1501, not at 1500. The unsigned
// difference stays right when the time wraps.
void RunQueue(Engine& e, int layer, QueuedLayerCommand* slots, std::int32_t count,
              const LayerCommandClock& clock, std::uint32_t now, std::uint32_t leftPressed) {
    // 1. A clock not started fires nothing by time.
    const std::uint32_t elapsed = clock.started ? now - clock.startTime : 0;
    // 2.
    for (std::int32_t i = 0; i < count; ++i) {
        QueuedLayerCommand& slot = slots[i];
        if (!slot.pending) continue;
        if (leftPressed == 1 && slot.command.fireOnClick != 0)
            LayerCommand::Apply(e, layer, slot.command, 1);
        else if (elapsed > slot.command.delayMs)
            LayerCommand::Apply(e, layer, slot.command, 0);
        else
            continue;
        slot.pending = 0;
    }
}

// Keeps the loop inside the slot array: -1 gives 0, and a count above the capacity gives the
// capacity.
std::int32_t Bounded(std::int32_t count, std::int32_t capacity) {
    return count < 0 ? 0 : count > capacity ? capacity : count;
}

}  // namespace

namespace ScriptInterpreter {

// Queue A runs before B on the same layer, so B prevails when both change the same value in one
// call.
std::uint32_t RunLayerCommands(Engine& e, std::uint32_t now, std::uint32_t leftPressed) {
    ScriptProgram& p = e.m_script;
    const int layer = static_cast<int>(p.m_pictureLayer);
    RunQueue(e, layer, p.m_queueA, Bounded(p.m_countA, ScriptProgram::QUEUE_A_SLOTS), p.m_clockA, now,
             leftPressed);
    RunQueue(e, layer, p.m_queueB, Bounded(p.m_countB, ScriptProgram::QUEUE_B_SLOTS), p.m_clockB, now,
             leftPressed);
    return 1;
}

}  // namespace ScriptInterpreter
