#include "scenario/message/message_text_box.h"

#include <cstring>
#include <string>

#include "engine/base/text_field.h"
#include "platform/debug.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Markers of player names 0 to 4 in message texts and speaker names.
const char* const kNameMarkers[5] = {"＄α", "＄β", "＄γ", "＄δ", "＄ε"};

const char kIndent[] = "　";

// What may stand in the head columns without an indent.
const char* const kOpeners[] = {"　", "「", "『", "（"};
// What may hang into the tail columns: closers, punctuation and small kana.
const char* const kTailChars[] = {"」", "』", "）", "　", "、", "。", "！", "？", "゛", "っ",
                                  "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "ゃ", "ゅ", "ょ", "～", "ー"};
// What may hang into the bracket columns.
const char* const kClosers[] = {"」", "』", "）"};

// Pixels uncovered per frame at text speeds 0 to 8; 9 shows the page at once.
const std::uint16_t kRevealSteps[9] = {1, 2, 4, 6, 8, 12, 16, 32, 100};

template <std::size_t N>
bool IsOneOf(const char* p, std::size_t length, const char* const (&set)[N]) {
    for (const char* s : set)
        if (std::strlen(s) == length && std::memcmp(p, s, length) == 0) return true;
    return false;
}

std::size_t BoundedLength(const char* text, std::size_t size) {
    if (!text || size == 0) return 0;
    const void* end = std::memchr(text, 0, size);
    return end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : size;
}

// Byte length of the character at p, never running past end; 0 for a lead byte whose
// second byte is missing.
std::size_t CharLength(const char* p, const char* end) {
    if (!IsSjisLeadByte(static_cast<unsigned char>(*p))) return 1;
    return end - p >= 2 && p[1] != 0 ? 2 : 0;
}

// Replaces every occurrence of marker that starts on a character boundary. The result
// is written back cut to size - 1 bytes, never splitting a double-byte character; the
// text around the markers is kept as it is. Returns the number of occurrences.
int ReplaceMarker(char* buffer, std::size_t size, const char* marker, const char* replacement) {
    const std::size_t length = BoundedLength(buffer, size);
    const std::size_t markerLength = std::strlen(marker);
    if (length == 0 || markerLength == 0) return 0;
    const char* p = buffer;
    const char* end = buffer + length;
    std::string result;
    int found = 0;
    while (p < end) {
        if (static_cast<std::size_t>(end - p) >= markerLength && std::memcmp(p, marker, markerLength) == 0) {
            result += replacement;
            p += markerLength;
            ++found;
            continue;
        }
        std::size_t n = CharLength(p, end);
        if (n == 0) n = 1;
        result.append(p, n);
        p += n;
    }
    if (found) CopyCharsBounded(buffer, size, result.c_str());
    return found;
}

}  // namespace

void TextPage::Clear() {
    std::memset(m_text, 0, sizeof m_text);
    std::memset(m_name, 0, sizeof m_name);
    std::memset(m_voice, 0, sizeof m_voice);
    std::memset(m_face, 0, sizeof m_face);
}

void TextPage::CopyFrom(const TextPage& other) {
    std::memcpy(m_text, other.m_text, sizeof m_text);
    std::memcpy(m_name, other.m_name, sizeof m_name);
    std::memcpy(m_voice, other.m_voice, sizeof m_voice);
    std::memcpy(m_face, other.m_face, sizeof m_face);
}

MessageTextBox::MessageTextBox() {
    CopyCharsBounded(m_fontFace, sizeof m_fontFace, "ＭＳ ゴシック");
    Clear();
    SetGlyphClassPattern(50, 2, 2, 2);
    m_windowPicture.Reset(1);
    m_barPicture.Reset(1);
}

void MessageTextBox::Clear() {
    m_page.Clear();
    m_lineCount = 0;
    m_currentLine = -1;
    m_widestLine = 0;
    m_currentLineY = 0;
    m_currentShown = 0;
    m_currentLineHeight = 0;
    m_windowShown = 0;
}

void MessageTextBox::SetGlyphClassPattern(std::uint16_t bodyBytes, std::uint16_t headBytes,
                                          std::uint16_t tailBytes, std::uint16_t bracketBytes) {
    m_bodyBytes = bodyBytes;
    m_headBytes = headBytes;
    m_tailBytes = tailBytes;
    m_bracketBytes = bracketBytes;
    const std::uint32_t sum = std::uint32_t{bodyBytes} + headBytes + tailBytes + bracketBytes;
    m_lineBytes = static_cast<std::uint16_t>(sum > 0xFFFF ? 0xFFFF : sum);
    std::memset(m_columnClasses, COLUMN_PAST_END, sizeof m_columnClasses);
    // Counts from the configuration may sum past the row: the columns beyond stay 0.
    int column = 0;
    const std::uint16_t counts[4] = {headBytes, bodyBytes, tailBytes, bracketBytes};
    const std::uint8_t classes[4] = {COLUMN_HEAD, COLUMN_BODY, COLUMN_TAIL, COLUMN_BRACKET};
    for (int k = 0; k < 4; ++k)
        for (int n = 0; n < counts[k] && column < kColumnClasses; ++n) m_columnClasses[column++] = classes[k];
}

void MessageTextBox::SetDefaultName(int i, const char* name, std::uint32_t alsoCurrent) {
    if (!name || !*name || i < 0 || i >= kPlayerNames) return;
    CopyCharsBounded(m_defaultNames[i], sizeof m_defaultNames[i], name);
    if (alsoCurrent) CopyCharsBounded(m_currentNames[i], sizeof m_currentNames[i], name);
}

void MessageTextBox::SetName(int i, const char* name) {
    if (!name || !*name || i < 0 || i >= kPlayerNames) return;
    CopyCharsBounded(m_currentNames[i], sizeof m_currentNames[i], name);
    m_nameChanged[i] = std::strcmp(m_currentNames[i], m_defaultNames[i]) != 0 ? 1 : 0;
}

void MessageTextBox::SetTextSpeed(int speed) {
    m_textSpeed = static_cast<std::uint8_t>(speed < 0 ? 0 : speed > 9 ? 9 : speed);
}

void MessageTextBox::SetAutoSpeed(int speed) {
    m_autoSpeed = static_cast<std::uint8_t>(speed < 0 ? 0 : speed > 9 ? 9 : speed);
}

int MessageTextBox::SetPendingFace(const char* name) {
    if (!name || !*name) return 0;
    m_facePending = 1;
    if (std::strlen(name) >= sizeof m_pendingFace) {
        m_pendingFace[0] = 0;
        plat::ReportFailure(name,
                            "the face name is longer than a message keeps (19 bytes); no face is shown");
        return 0;
    }
    CopyCharsBounded(m_pendingFace, sizeof m_pendingFace, name);
    return 1;
}

int MessageTextBox::SetMessage(char* text, std::size_t textSize, char* name, std::size_t nameSize,
                               const char* voice) {
    // 1.
    const bool hasText = BoundedLength(text, textSize) > 0;
    const bool hasName = BoundedLength(name, nameSize) > 0;
    const bool hasVoice = voice && *voice;
    if (!hasText && !hasName && !hasVoice) return 0;
    // 2.
    Clear();
    // 3.
    bool usesChangedName = false;
    for (int i = 0; i < 5; ++i) {
        if (hasName) ReplaceMarker(name, nameSize, kNameMarkers[i], m_currentNames[i]);
        if (hasText && ReplaceMarker(text, textSize, kNameMarkers[i], m_currentNames[i]) > 0 &&
            m_nameChanged[i])
            usesChangedName = true;
    }
    // 4.
    if (hasName) {
        const std::string shown(name, BoundedLength(name, nameSize));
        CopyCharsBounded(m_page.m_name, sizeof m_page.m_name, shown.c_str());
    }
    // A voice name that does not fit the page with its "x" is no voice: cut, it would
    // name another file.
    const std::size_t voiceLength = hasVoice ? strnlen(voice, sizeof m_page.m_voice) : 0;
    if (hasVoice && voiceLength + (usesChangedName ? 1 : 0) < sizeof m_page.m_voice) {
        std::memcpy(m_page.m_voice, voice, voiceLength);
        if (usesChangedName) m_page.m_voice[voiceLength] = 'x';
    }
    // 5. A page without text still has one empty line, which the first step completes.
    if (!hasText) {
        m_lineCount = 1;
        for (TextLineWidth& w : m_lineWidths) w = TextLineWidth{};
        m_currentLine = 0;
        return 1;
    }
    // 6-7.
    LayOut(text, BoundedLength(text, textSize));
    return 1;
}

void MessageTextBox::LayOut(const char* text, std::size_t length) {
    const char* p = text;
    const char* end = text + length;
    int line = 0;
    int column = 0;  // byte position in the current row
    char* row = m_page.m_text[0];
    // Each pass either moves p on, fills the row further or starts a new row, and rows
    // and columns are bounded, so the walk always ends.
    auto place = [&](const char* s, std::size_t n) {
        if (column + static_cast<int>(n) > kPageLineSize - 1) return false;
        std::memcpy(row + column, s, n);
        column += static_cast<int>(n);
        row[column] = 0;
        return true;
    };
    auto nextLine = [&]() {
        if (line + 1 >= kPageLines) return false;  // the rest of the text is cut
        ++line;
        row = m_page.m_text[line];
        column = 0;
        return true;
    };
    while (p < end) {
        if (p[0] == '\\' && end - p >= 2 && p[1] == 'n') {
            p += 2;
            if (!nextLine()) break;
            continue;
        }
        const std::size_t n = CharLength(p, end);
        if (n == 0) break;  // a double-byte character cut in half ends the text
        // "<" is reserved and placed nowhere; the walk moves past it.
        if (*p == '<') {
            ++p;
            continue;
        }
        const std::uint8_t cls = column < kColumnClasses ? m_columnClasses[column] : COLUMN_PAST_END;
        enum { kPut, kPutIndent, kBreak } action = kBreak;
        switch (cls) {
            case COLUMN_HEAD:
                action = IsOneOf(p, n, kOpeners) ? kPut : kPutIndent;
                break;
            case COLUMN_BODY:
                action = kPut;
                break;
            case COLUMN_TAIL:
                action = IsOneOf(p, n, kTailChars) ? kPut : kBreak;
                break;
            case COLUMN_BRACKET:
                action = IsOneOf(p, n, kClosers) ? kPut : kBreak;
                break;
            default:
                action = kBreak;
                break;
        }
        // The indent goes in front and the character is classified again after it.
        if (action == kPutIndent && place(kIndent, sizeof kIndent - 1)) continue;
        if (action == kPut && place(p, n)) {
            p += n;
            continue;
        }
        // The character opens the next row, where the head rule applies to it.
        if (!nextLine()) break;
    }
    // A break at the very end leaves an empty last row, which is not a line.
    m_lineCount = static_cast<std::uint16_t>(line > 0 && m_page.m_text[line][0] == 0 ? line : line + 1);
    const std::uint32_t byteWidth = m_fontSize / 2;
    for (int i = 0; i < kPageLines; ++i) {
        std::uint32_t width = i < m_lineCount ? std::strlen(m_page.m_text[i]) * byteWidth : 0;
        m_lineWidths[i].width = static_cast<std::uint16_t>(width > 0xFFFF ? 0xFFFF : width);
        m_lineWidths[i].shown = 0;
    }
    m_currentLine = 0;
    m_widestLine = 0;
    m_currentLineY = 0;
    m_currentShown = 0;
    m_currentLineHeight = 0;
}

int MessageTextBox::RevealStep(std::uint32_t finishNow) {
    // 1.
    if (m_currentLine == -1) return 1;
    // A current line outside the page (only a damaged state has one) finishes the page.
    const int lines = m_lineCount < kPageLines ? m_lineCount : kPageLines;
    const bool inPage = m_currentLine >= 0 && m_currentLine < lines;
    // 2.
    if (inPage && finishNow == 0 && m_textSpeed < 9) {
        TextLineWidth& w = m_lineWidths[m_currentLine];
        const std::uint32_t shown = std::uint32_t{w.shown} + kRevealSteps[m_textSpeed];
        w.shown = static_cast<std::uint16_t>(shown > 0xFFFF ? 0xFFFF : shown);
        m_currentShown = w.shown;
        m_currentLineHeight = m_lineHeight;
        if (shown <= w.width) return 0;
        w.shown = w.width;
        if (w.width > m_widestLine) m_widestLine = w.width;
        ++m_currentLine;
        m_currentLineY = static_cast<std::uint16_t>(m_lineHeight * m_currentLine);
        m_currentShown = 0;
        if (m_currentLine >= lines) m_currentLine = -1;
        return 0;
    }
    // 3.
    for (int i = 0; i < lines; ++i) {
        m_lineWidths[i].shown = m_lineWidths[i].width;
        if (m_lineWidths[i].width > m_widestLine) m_widestLine = m_lineWidths[i].width;
    }
    m_currentShown = 0;
    m_currentLine = -1;
    return 0;
}
