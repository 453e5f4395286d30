#pragma once
// What the message window knows about the text it shows: the laid-out page, the player
// names that replace the name markers, the font and line settings, the speeds, the
// reveal counters and the window's own state flags. Plain data that the message window
// operations read and write; main thread only.
#include <cstddef>
#include <cstdint>

#include "engine/animation/graphic_object.h"
#include "engine/dialogs/font_dialog.h"
#include "engine/resource/string_list.h"

constexpr int kPageLines = 10;
constexpr int kPageLineSize = 100;  // 99 bytes and the terminator
constexpr int kPageNameSize = 40;
constexpr int kPageVoiceSize = 20;
constexpr int kPageFaceSize = 20;
// The longest face name anywhere: a layer command's, 31 bytes and the terminator.
constexpr int kFaceNameSize = 32;
constexpr int kPlayerNames = 10;
constexpr int kPlayerNameSize = 16;  // 15 bytes and the terminator
constexpr int kColumnClasses = 100;
constexpr int kFontFaceSize = 64;

// Classes of the byte columns of a line.
constexpr std::uint8_t COLUMN_PAST_END = 0;
constexpr std::uint8_t COLUMN_HEAD = 1;
constexpr std::uint8_t COLUMN_BODY = 2;
constexpr std::uint8_t COLUMN_TAIL = 3;
constexpr std::uint8_t COLUMN_BRACKET = 4;

// One laid-out message; also the record of the backlog.
class TextPage {
public:
    TextPage() { Clear(); }
    ~TextPage() { Clear(); }
    TextPage(const TextPage&) = default;
    TextPage& operator=(const TextPage&) = default;

    void Clear();
    void CopyFrom(const TextPage& other);

    char m_text[kPageLines][kPageLineSize];
    char m_name[kPageNameSize];
    char m_voice[kPageVoiceSize];
    char m_face[kPageFaceSize];
};

struct TextLineWidth {
    std::uint16_t width = 0;  // pixels of the whole line
    std::uint16_t shown = 0;  // pixels uncovered so far
};

struct BarRect {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
};

class MessageTextBox {
public:
    MessageTextBox();
    virtual ~MessageTextBox() = default;
    MessageTextBox(const MessageTextBox&) = delete;
    MessageTextBox& operator=(const MessageTextBox&) = delete;

    void Clear();
    void SetGlyphClassPattern(std::uint16_t bodyBytes, std::uint16_t headBytes, std::uint16_t tailBytes,
                              std::uint16_t bracketBytes);
    void SetDefaultName(int i, const char* name, std::uint32_t alsoCurrent);
    void SetName(int i, const char* name);
    void SetTextSpeed(int speed);
    void SetAutoSpeed(int speed);
    // A name too long for the pending face is refused whole: the next message shows no
    // face (a stderr line names it), never a picture of a cut name. 1 when kept.
    int SetPendingFace(const char* name);
    // text and name are the caller's buffers of textSize and nameSize bytes; the name
    // markers are replaced in them, cut to their size. 0 when all three are empty.
    int SetMessage(char* text, std::size_t textSize, char* name, std::size_t nameSize, const char* voice);
    // 1 when the page was already complete, else 0.
    int RevealStep(std::uint32_t finishNow);
    bool PageComplete() const { return m_currentLine == -1; }

    std::uint8_t m_columnClasses[kColumnClasses] = {};
    TextPage m_page;
    GraphicObject m_windowPicture;  // its position and alpha carry the window's slide
    GraphicObject m_barPicture;
    std::uint32_t m_windowShown = 0;
    std::uint32_t m_windowSettled = 0;
    std::uint32_t m_barSettled = 0;
    char m_currentNames[kPlayerNames][kPlayerNameSize] = {};
    char m_defaultNames[kPlayerNames][kPlayerNameSize] = {};
    std::uint32_t m_nameChanged[kPlayerNames] = {};
    std::uint16_t m_bodyBytes = 50;
    std::uint16_t m_headBytes = 2;
    std::uint16_t m_tailBytes = 2;
    std::uint16_t m_bracketBytes = 2;
    std::uint16_t m_lineBytes = 56;
    std::uint16_t m_fontSize = 24;  // pixels; each byte of a line is half of it wide
    std::uint16_t m_fontWeight = 0;
    char m_fontFace[kFontFaceSize] = {};
    char m_playerFontFace[kFontFaceSize] = {};
    std::uint32_t m_playerFontSize = 0;
    std::uint8_t m_namePlateFlag = 0;
    std::uint8_t m_nameDrawType = 0;
    std::uint8_t m_textSpeed = 2;
    std::uint8_t m_autoSpeed = 2;
    std::int16_t m_windowX = 0;
    std::int16_t m_windowY = 0;
    std::uint16_t m_lineCount = 0;
    std::uint16_t m_lineHeight = 36;
    std::uint16_t m_textX = 0;
    std::uint16_t m_textY = 0;
    std::uint16_t m_namePlateX = 0;
    std::uint16_t m_namePlateY = 0;
    std::uint16_t m_namePlusX = 0;
    std::uint16_t m_namePlusY = 0;
    std::uint16_t m_namePlateWidth = 0;
    std::uint16_t m_namePlateHeight = 0;
    std::uint8_t m_clickWaitFrame = 0;
    std::uint8_t m_clickWaitFrames = 0;
    std::uint16_t m_clickWaitX = 0;
    std::uint16_t m_clickWaitY = 0;
    std::uint16_t m_clickWaitWidth = 0;
    std::uint16_t m_clickWaitHeight = 0;
    std::uint32_t m_clickWaitTime = 0;  // ms per frame
    std::uint32_t m_clickWaitDue = 0;   // ms
    std::uint16_t m_barType = 0;        // TEXT_BUTTON_TYPE
    std::uint32_t m_barTarget = 0;
    std::int16_t m_barX = 0;  // where the shown bar stands
    std::int16_t m_barY = 0;
    std::int16_t m_barHiddenX = 0;  // where the hidden bar waits
    std::int16_t m_barHiddenY = 0;
    std::uint16_t m_barWidth = 0;
    std::uint16_t m_barHeight = 0;
    BarRect m_barRect;  // the pointer inside it shows the bar
    std::uint32_t m_facePending = 0;
    char m_pendingFace[kPageFaceSize] = {};
    std::uint32_t m_faceCompareLength = 0;
    std::uint16_t m_faceX = 0;
    std::uint16_t m_faceY = 0;
    std::uint32_t m_textColour = 0xFFFFFF;  // 0xRRGGBB
    std::uint32_t m_readTextColour = 0xEFEFEF;
    std::uint16_t m_windowButtonsWithBar = 0;
    std::uint16_t m_windowButtons = 0;
    TextLineWidth m_lineWidths[kPageLines];
    std::uint16_t m_widestLine = 0;
    std::uint16_t m_currentLineY = 0;
    std::uint16_t m_currentShown = 0;
    std::uint16_t m_currentLineHeight = 0;
    std::int16_t m_currentLine = -1;  // -1: the page is complete
    std::uint32_t m_skipMode = 0;
    std::uint32_t m_autoMode = 0;
    std::uint32_t m_forcedAuto = 0;
    std::uint32_t m_forcedAutoSkippable = 0;
    std::uint32_t m_voicePresent = 0;
    std::uint32_t m_imagesLoaded = 0;
    std::uint32_t m_decorationRedraw = 0;
    FontDialog m_fontDialog;   // with its font list
    StringList m_listedWords;  // section VULGARWORD of "_vulgarword"
    std::uint32_t m_listedWordColour = 0xFF0000;

private:
    void LayOut(const char* text, std::size_t length);
};
