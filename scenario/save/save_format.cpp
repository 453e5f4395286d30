/*
 * Turns the two save images into byte blocks of fixed size and back. Each encoder runs a Writer
 * over a zeroed block, and its decoder runs a Reader over the same fields in the same order; there
 * are no tags or lengths, so a field's place is the sum of the sizes before it. The Put and Get
 * pairs keep both directions alike, so a change to one needs the same change in the other.
 * Decoders gather failures in ok, read on to the end and hand over the result only if nothing was
 * refused.
 */
#include "scenario/save/save_format.h"

#include <cstring>

#include "engine/animation/graphic_image.h"
#include "engine/base/byte_order.h"
#include "engine/base/forbidden.h"

namespace {

// Block sizes in file order; the sums are the offsets of the tables they come from.
constexpr std::size_t kVariablesBlock = 256 + 256 + 2000 + 3000 + READ_TEXT_BYTES;
constexpr std::size_t kNamesBlock = SAVE_NAMES * SAVE_NAME_SIZE;
static_assert(kVariablesBlock == SYSTEM_CHANNELS_OFFSET);
// The sum follows the order in which EncodeSystemFile writes. If a table's length or a record's
// size changes, the build stops here instead of existing files being read at shifted places.
static_assert(SYSTEM_CHANNELS_OFFSET + kSoundChannels * SOUND_CHANNEL_RECORD_SIZE +
                  kVolumeSlots * VOLUME_SLOT_RECORD_SIZE + CHARA_PARAM_RECORD_SIZE ==
              SYSTEM_SLOT_STATE_OFFSET);
static_assert(SYSTEM_SLOT_STATE_OFFSET + SAVE_SLOT_STATE_SIZE + 2 * kNamesBlock + SAVE_NAMES * 4 +
                  SAVE_FONT_FACE_SIZE + 4 + SAVE_KEY_LINES * SAVE_KEY_LINE_SIZE ==
              SYSTEM_PHOTO_COUNTER_OFFSET);
static_assert(SYSTEM_PHOTO_COUNTER_OFFSET + 4 == SYSTEM_FILE_SIZE);
// The extra entry is m_default, stored behind the table. The 8 bytes in front are a zero word and
// m_loaded, the 8 behind are m_count and m_bound.
static_assert(CHARA_PARAM_RECORD_SIZE == 8 + (CharaParamTable::kMaxEntries + 1) * CHARA_PARAM_ENTRY_SIZE + 8);
// The first 16 bytes are the eight 16-bit fields of the save time; with the four tables the header
// comes to 756 bytes.
static_assert(SAVE_HEADER_SIZE == 16 + 2 * 64 + 256 + 256 + 100);
static_assert(SCRIPT_POSITION_SIZE == sizeof ScriptPosition::scriptName + 12);
static_assert(SLOT_POSITION_OFFSET == SAVE_HEADER_SIZE);
static_assert(SLOT_CALL_DEPTH_OFFSET == SLOT_POSITION_OFFSET + SCRIPT_POSITION_SIZE);
static_assert(SLOT_ENTRIES_OFFSET == SLOT_CALL_DEPTH_OFFSET + 4 + SAVE_CALL_STACK * SCRIPT_POSITION_SIZE);
static_assert(SLOT_SNAPSHOTS_OFFSET == SLOT_ENTRIES_OFFSET + kSceneSlotsPerLayer * kSceneSlotEntryStoredSize);
static_assert(SLOT_CHANNELS_OFFSET == SLOT_SNAPSHOTS_OFFSET + kSceneGroups * kGraphicElementImageSize);
static_assert(SLOT_CALENDAR_OFFSET == SLOT_CHANNELS_OFFSET + kSoundChannels * SLOT_CHANNEL_RECORD_SIZE);
static_assert(SLOT_GAUGE_OFFSET == SLOT_CALENDAR_OFFSET + CALENDAR_RECORD_SIZE);
static_assert(SLOT_MOVIE_OFFSET == SLOT_GAUGE_OFFSET + GAUGE_RECORD_SIZE);
static_assert(SLOT_MOVIE_OFFSET + kSceneSlotEntryStoredSize == GAME_SLOT_SIZE);
// Of the three words after the 32-byte name, the first is m_shown, the second is a zero and the
// third is the slot that begins the overlay place. The last three terms are place and size, the
// two fade words and the two locks.
static_assert(CALENDAR_RECORD_SIZE == 4 + kGraphicObjectImageSize + 32 + 4 * 3 + 2 * 4 + 4 * 2 + 2 * 2);
static_assert(GAUGE_RECORD_SIZE == 4 + kGraphicObjectImageSize + 4 + 32 + 4 + 2 * 4 + 4 * 2 + 2 * 2);
static_assert(SLOT_CHANNEL_RECORD_SIZE == 32 + kRandomSetNames * 32 + 4 + 2 + 2 + 4 + 4 + 4);
static_assert(SOUND_CHANNEL_RECORD_SIZE == 4 + SLOT_CHANNEL_RECORD_SIZE + 2 + 4 * 6 + 4 * kRandomSetNames);

// Sequential fields of one file; every Put and Get stays inside the span.
class Writer {
public:
    // Drops what the vector held and gives it the full size at once, so the data does not move
    // while Take hands out pointers into it.
    explicit Writer(std::vector<std::uint8_t>* out, std::size_t size) : m_out(out) { out->assign(size, 0); }
    void Bytes(const void* p, std::size_t n) { std::memcpy(Take(n), p, n); }
    void U16(std::uint16_t v) { PutU16(Take(2), v); }
    void U32(std::uint32_t v) { PutU32(Take(4), v); }
    void I32(std::int32_t v) { PutI32(Take(4), v); }
    // Returns the start of the next n bytes and steps over them. It does not compare with the end,
    // so the fields of an encoder must add up to the size given to the constructor.
    std::uint8_t* Take(std::size_t n) {
        std::uint8_t* p = m_out->data() + m_pos;
        m_pos += n;
        return p;
    }
    std::size_t Pos() const { return m_pos; }

private:
    std::vector<std::uint8_t>* m_out;
    std::size_t m_pos = 0;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : m_in(in) {}
    void Bytes(void* p, std::size_t n) { std::memcpy(p, Take(n), n); }
    // A text field: 0 when its bytes hold no terminator.
    bool Text(char* p, std::size_t n) {
        // The position moves on even when the text is refused, so the next field is still read
        // from its own place. The target is then left as it was, without a partial copy.
        const std::uint8_t* src = Take(n);
        if (!std::memchr(src, 0, n)) return false;
        std::memcpy(p, src, n);
        return true;
    }
    std::uint16_t U16() { return GetU16(Take(2)); }
    std::uint32_t U32() { return GetU32(Take(4)); }
    std::int32_t I32() { return GetI32(Take(4)); }
    // Steps forward without looking at the end. Both decoders therefore compare the file size with
    // the fixed size before they make a Reader.
    const std::uint8_t* Take(std::size_t n) {
        const std::uint8_t* p = m_in.data() + m_pos;
        m_pos += n;
        return p;
    }
    std::size_t Pos() const { return m_pos; }

private:
    std::span<const std::uint8_t> m_in;
    std::size_t m_pos = 0;
};

void PutPosition(Writer& w, const ScriptPosition& p) {
    w.Bytes(p.scriptName, sizeof p.scriptName);
    w.U32(p.pc);
    w.U32(p.currentMessageRecord);
    w.U32(p.scriptNumber);
}

bool GetPosition(Reader& r, ScriptPosition* p) {
    const bool named = r.Text(p->scriptName, sizeof p->scriptName);
    p->pc = r.U32();
    p->currentMessageRecord = r.U32();
    p->scriptNumber = r.U32();
    return named;
}

// Name to stored frequency: the part of a channel that a game slot keeps.
void PutChannelBody(Writer& w, const SoundChannel& c) {
    w.Bytes(c.name, sizeof c.name);
    w.Bytes(c.names, sizeof c.names);
    w.U32(c.enable);
    w.U16(c.mode);
    w.U16(c.nameCount);
    w.I32(c.storedVolume);
    w.I32(c.storedPan);
    w.U32(c.storedFrequency);
}

// Each read stands on the left of && so that it happens even after a failure. Written as ok &&
// r.Text(...), a bad first name would skip the next 32 bytes, and all later fields would be read
// from the wrong place.
bool GetChannelBody(Reader& r, SoundChannel* c) {
    bool ok = r.Text(c->name, sizeof c->name);
    for (auto& n : c->names) ok = r.Text(n, sizeof n) && ok;
    c->enable = r.U32();
    c->mode = r.U16();
    c->nameCount = r.U16();
    c->storedVolume = r.I32();
    c->storedPan = r.I32();
    c->storedFrequency = r.U32();
    // nameCount counts entries of names, so a larger value than the array holds is refused.
    return ok && c->nameCount <= kRandomSetNames;
}

void PutChannel(Writer& w, const SoundChannel& c) {
    w.U32(0);
    PutChannelBody(w, c);
    w.U16(c.fade);
    w.I32(c.currentVolume);
    w.I32(c.currentPan);
    w.U32(c.currentFrequency);
    w.U32(c.fadeStart);
    w.U32(c.fadeLength);
    w.U32(c.category);
    for (std::uint32_t p : c.played) w.U32(p);
}

bool GetChannel(Reader& r, SoundChannel* c) {
    // Steps over the word that PutChannel writes as 0; its value has no effect on loading.
    r.Take(4);
    const bool ok = GetChannelBody(r, c);
    c->fade = r.U16();
    c->currentVolume = r.I32();
    c->currentPan = r.I32();
    c->currentFrequency = r.U32();
    c->fadeStart = r.U32();
    c->fadeLength = r.U32();
    c->category = r.U32();
    for (std::uint32_t& p : c->played) p = r.U32();
    return ok;
}

void PutCharaEntry(Writer& w, const CharaParamEntry& e) {
    w.Bytes(e.name, sizeof e.name);
    w.Bytes(e.key, sizeof e.key);
    w.U32(e.colour1);
    w.U32(e.colour2);
    w.U32(e.voiceOn);
    w.I32(e.percent);
}

bool GetCharaEntry(Reader& r, CharaParamEntry* e) {
    bool ok = r.Text(e->name, sizeof e->name);
    ok = r.Text(e->key, sizeof e->key) && ok;
    e->colour1 = r.U32();
    e->colour2 = r.U32();
    e->voiceOn = r.U32();
    e->percent = r.I32();
    return ok;
}

void PutObject(Writer& w, const GraphicObject& o) {
    WriteGraphicObject(o, w.Take(kGraphicObjectImageSize), kGraphicObjectImageSize);
}

bool GetObject(Reader& r, GraphicObject* o) {
    return ReadGraphicObject(r.Take(kGraphicObjectImageSize), kGraphicObjectImageSize, o) != 0;
}

void PutEntry(Writer& w, const SceneSlotEntry& e) {
    StoreSceneSlotEntry(e, w.Take(kSceneSlotEntryStoredSize));
}

bool GetEntry(Reader& r, SceneSlotEntry* e) {
    // The name lies at the front of the stored entry, so its terminator can be looked for before
    // anything is decoded. The bytes are taken first, which keeps the reader in step when the
    // entry is refused.
    const std::uint8_t* in = r.Take(kSceneSlotEntryStoredSize);
    if (!std::memchr(in, 0, sizeof e->name)) return false;
    LoadSceneSlotEntry(in, e);
    return true;
}

// The calendar and the gauge end alike: slot, place, size, fade state and locks.
void PutOverlayPlace(Writer& w, const OverlayPlace& o) {
    w.U32(o.m_slot);
    // Signed places go through an unsigned 16-bit field: -5 is stored as 65531, and the cast in
    // GetOverlayPlace makes it -5 again.
    w.U16(static_cast<std::uint16_t>(o.m_x));
    w.U16(static_cast<std::uint16_t>(o.m_y));
    w.U16(o.m_width);
    w.U16(o.m_height);
    w.U32(o.m_busy);
    w.U32(o.m_hiding);
    w.U16(o.m_showLock);
    w.U16(o.m_hideLock);
}

void GetOverlayPlace(Reader& r, OverlayPlace* o) {
    o->m_slot = r.U32();
    o->m_x = static_cast<std::int16_t>(r.U16());
    o->m_y = static_cast<std::int16_t>(r.U16());
    o->m_width = r.U16();
    o->m_height = r.U16();
    o->m_busy = r.U32();
    o->m_hiding = r.U32();
    o->m_showLock = r.U16();
    o->m_hideLock = r.U16();
}

}  // namespace

namespace SaveFormat {

void EncodeSystemFile(const SystemFileImage& s, std::vector<std::uint8_t>* out) {
    // The size is fixed whatever the contents, since unused table places are written too. readText
    // must hold at least READ_TEXT_BYTES bytes, as the copy does not ask for its length.
    Writer w(out, SYSTEM_FILE_SIZE);
    w.Bytes(s.sta, sizeof s.sta);
    w.Bytes(s.sys, sizeof s.sys);
    w.Bytes(s.hsc, sizeof s.hsc);
    w.Bytes(s.cgv, sizeof s.cgv);
    w.Bytes(s.readText.data(), READ_TEXT_BYTES);
    for (const SoundChannel& c : s.channels) PutChannel(w, c);
    for (const VolumeSlot& v : s.volumes) {
        w.U32(0);
        w.U32(v.active);
        w.I32(v.attenuation);
    }
    w.U32(0);
    w.U32(s.chara.m_loaded);
    for (const CharaParamEntry& e : s.chara.m_entries) PutCharaEntry(w, e);
    PutCharaEntry(w, s.chara.m_default);
    w.I32(s.chara.m_count);
    w.I32(s.chara.m_bound);
    w.U32(s.slots.m_listPage);
    // Two zero bytes between the list page and the rest; with the seven 32-bit words the slot
    // state takes 30 bytes.
    w.U16(0);
    w.U32(s.slots.m_lastSaved);
    w.U32(s.slots.m_autoBase);
    w.U32(s.slots.m_autoIndex);
    w.U32(s.slots.m_autoCount);
    w.U32(s.slots.m_skipNextAutoSave);
    w.U32(s.slots.m_tempSaveExists);
    w.Bytes(s.currentNames, sizeof s.currentNames);
    w.Bytes(s.defaultNames, sizeof s.defaultNames);
    for (std::uint32_t c : s.nameChanged) w.U32(c);
    w.Bytes(s.fontFace, sizeof s.fontFace);
    w.U32(s.fontSize);
    w.Bytes(s.keyLines, sizeof s.keyLines);
    w.U32(s.photoCounter);
}

std::uint32_t DecodeSystemFile(std::span<const std::uint8_t> file, SystemFileImage* s) {
    // Not only a short file is refused but also a longer one. The reads below have no end check
    // and rely on this test.
    if (file.size() != SYSTEM_FILE_SIZE) return 0;
    // Decoded into a scratch image first, so a refused file leaves the caller's alone.
    auto t = std::make_unique<SystemFileImage>();
    Reader r(file);
    bool ok = true;
    r.Bytes(t->sta, sizeof t->sta);
    r.Bytes(t->sys, sizeof t->sys);
    r.Bytes(t->hsc, sizeof t->hsc);
    r.Bytes(t->cgv, sizeof t->cgv);
    r.Bytes(t->readText.data(), READ_TEXT_BYTES);
    // The names a channel played are dropped on reading: a damaged one does not matter.
    for (SoundChannel& c : t->channels) GetChannel(r, &c);
    for (VolumeSlot& v : t->volumes) {
        r.Take(4);
        v.active = r.U32();
        v.attenuation = r.I32();
    }
    r.Take(4);
    t->chara.m_loaded = r.U32();
    for (CharaParamEntry& e : t->chara.m_entries) ok = GetCharaEntry(r, &e) && ok;
    ok = GetCharaEntry(r, &t->chara.m_default) && ok;
    t->chara.m_count = r.I32();
    t->chara.m_bound = r.I32();
    ok = ok && t->chara.m_count >= 0 && t->chara.m_count <= CharaParamTable::kMaxEntries;
    t->slots.m_listPage = r.U32();
    r.Take(2);
    t->slots.m_lastSaved = r.U32();
    t->slots.m_autoBase = r.U32();
    t->slots.m_autoIndex = r.U32();
    t->slots.m_autoCount = r.U32();
    t->slots.m_skipNextAutoSave = r.U32();
    t->slots.m_tempSaveExists = r.U32();
    for (auto& n : t->currentNames) ok = r.Text(n, sizeof n) && ok;
    for (auto& n : t->defaultNames) ok = r.Text(n, sizeof n) && ok;
    for (std::uint32_t& c : t->nameChanged) c = r.U32();
    ok = r.Text(t->fontFace, sizeof t->fontFace) && ok;
    t->fontSize = r.U32();
    for (auto& l : t->keyLines) ok = r.Text(l, sizeof l) && ok;
    t->photoCounter = r.U32();
    // The size test at the top speaks for the file, the position test for this function: it fails
    // if the fields read here no longer add up to the layout. Both must hold before the caller's
    // image is replaced.
    if (!ok || r.Pos() != SYSTEM_FILE_SIZE) return 0;
    *s = std::move(*t);
    return 1;
}

void EncodeGameSlot(const GameSlotImage& s, std::vector<std::uint8_t>* out) {
    Writer w(out, GAME_SLOT_SIZE);
    const plat::LocalTime& t = s.saveTime;
    // The day of the week comes between month and day; DecodeGameSlot lists the fields in this
    // same order.
    for (std::uint16_t v : {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds})
        w.U16(v);
    w.Bytes(s.stringRegister, sizeof s.stringRegister);
    w.Bytes(s.tmp, sizeof s.tmp);
    w.Bytes(s.glo, sizeof s.glo);
    w.Bytes(s.map, sizeof s.map);
    PutPosition(w, s.position);
    w.U32(s.callDepth);
    // All SAVE_CALL_STACK frames are written, not just those below callDepth, so what follows
    // stays at a fixed offset. The decoder sorts out which frames count.
    for (const ScriptPosition& p : s.callStack) PutPosition(w, p);
    for (const auto& group : s.entries)
        for (const SceneSlotEntry& e : group) PutEntry(w, e);
    for (const GraphicElement& e : s.snapshots)
        WriteGraphicElement(e, w.Take(kGraphicElementImageSize), kGraphicElementImageSize);
    // Only the body is kept, without the fade and current values of the system file. That is
    // enough for a load, which starts the sounds afresh from mode and names.
    for (const SoundChannel& c : s.channels) PutChannelBody(w, c);

    const Calendar& c = s.calendar;
    w.U32(0);
    PutObject(w, c.m_image);
    w.Bytes(c.m_name, sizeof c.m_name);
    w.U32(c.m_shown);
    w.U32(0);
    PutOverlayPlace(w, c.m_place);

    const EcstacyNavi& g = s.gauge;
    w.U32(0);
    PutObject(w, g.m_image);
    w.U32(g.m_value);
    w.Bytes(g.m_name, sizeof g.m_name);
    PutOverlayPlace(w, g.m_place);

    PutEntry(w, s.movie);
}

std::uint32_t DecodeGameSlot(std::span<const std::uint8_t> file, GameSlotImage* s) {
    if (file.size() != GAME_SLOT_SIZE) return 0;
    auto t = std::make_unique<GameSlotImage>();
    Reader r(file);
    bool ok = true;
    plat::LocalTime& when = t->saveTime;
    for (std::uint16_t* v : {&when.year, &when.month, &when.dayOfWeek, &when.day, &when.hour, &when.minute,
                             &when.second, &when.milliseconds})
        *v = r.U16();
    for (auto& reg : t->stringRegister) ok = r.Text(reg, sizeof reg) && ok;
    r.Bytes(t->tmp, sizeof t->tmp);
    r.Bytes(t->glo, sizeof t->glo);
    r.Bytes(t->map, sizeof t->map);
    ok = GetPosition(r, &t->position) && ok;
    t->callDepth = r.U32();
    ok = ok && t->callDepth <= static_cast<std::uint32_t>(SAVE_CALL_STACK);
    // With a depth of 2, a name without a terminator in frame 0 or 1 refuses the slot, while one
    // in frame 5 only gets its last byte set to 0. The depth is compared only while ok holds, so a
    // depth above the limit has already been refused.
    for (int i = 0; i < SAVE_CALL_STACK; ++i) {
        // Frames above the depth are never used; their names are cut, not refused.
        if (!GetPosition(r, &t->callStack[i])) {
            if (ok && static_cast<std::uint32_t>(i) < t->callDepth) ok = false;
            t->callStack[i].scriptName[sizeof t->callStack[i].scriptName - 1] = 0;
        }
    }
    for (auto& group : t->entries)
        for (SceneSlotEntry& e : group) ok = GetEntry(r, &e) && ok;
    for (GraphicElement& e : t->snapshots)
        ReadGraphicElement(r.Take(kGraphicElementImageSize), kGraphicElementImageSize, &e);
    // Unlike in the system file, a bad name refuses the slot here, because ReadGameSlot passes
    // these names on to start the sounds again.
    for (SoundChannel& c : t->channels) ok = GetChannelBody(r, &c) && ok;

    Calendar& c = t->calendar;
    r.Take(4);
    ok = GetObject(r, &c.m_image) && ok;
    ok = r.Text(c.m_name, sizeof c.m_name) && ok;
    c.m_shown = r.U32();
    r.Take(4);
    GetOverlayPlace(r, &c.m_place);

    EcstacyNavi& g = t->gauge;
    r.Take(4);
    ok = GetObject(r, &g.m_image) && ok;
    g.m_value = r.U32();
    ok = r.Text(g.m_name, sizeof g.m_name) && ok;
    GetOverlayPlace(r, &g.m_place);

    ok = GetEntry(r, &t->movie) && ok;
    if (!ok || r.Pos() != GAME_SLOT_SIZE) return 0;
    *s = std::move(*t);
    return 1;
}

}  // namespace SaveFormat
