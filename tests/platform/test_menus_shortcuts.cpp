// Shortcut codes and their text form.
#include <gtest/gtest.h>

#include "platform/Menus.h"

using namespace vcl;

namespace {

// Checks conversion between packed shortcut codes and text in both directions, then the split of a
// code into key and shift state, then removal of ampersand marks from captions. A table fixes
// exact spellings, separate tests cover codes without text and loose or bad input, and a sweep
// over key values 0 to 255 under eight modifier combinations checks the round trip. No state is
// shared between the tests.
struct TTextCase {
    TShortCut Code;
    const char* Text;
};

// Rows are used in both directions, so the text must be the exact output spelling, with modifiers
// in the order Shift, Ctrl, Alt. For example, 0x8041 is scAlt (0x8000) plus 'A' (0x41).
const TTextCase kTextCases[] = {
    {scCtrl | scAlt | 'N', "Ctrl+Alt+N"},
    {VK_F9, "F9"},
    {scShift | scCtrl | VK_F12, "Shift+Ctrl+F12"},
    {0x8041, "Alt+A"},  // 32833, the hot-key field's first value
    {scShift | scAlt | 'Z', "Shift+Alt+Z"},
    {scShift | scCtrl | scAlt | '7', "Shift+Ctrl+Alt+7"},
    {VK_BACK, "BkSp"},
    {VK_TAB, "Tab"},
    {VK_RETURN, "Enter"},
    {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"},
    {VK_NEXT, "PgDn"},
    {VK_END, "End"},
    {VK_HOME, "Home"},
    {VK_LEFT, "Left"},
    {VK_UP, "Up"},
    {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},
    {VK_INSERT, "Ins"},
    {scCtrl | VK_DELETE, "Ctrl+Del"},
    {'0', "0"},
    {VK_F1, "F1"},
    {VK_F24, "F24"},
    {scCtrl | VK_OEM_MINUS, "Ctrl+-"},
    {VK_OEM_PLUS, "="},
    {VK_OEM_5, "\\"},
    {VK_OEM_7, "'"},
};

TEST(ShortCutText, KnownCodesGiveTheHostText) {
    for (const auto& c : kTextCases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ShortCutToText(c.Code), c.Text);
        EXPECT_EQ(TextToShortCut(c.Text), c.Code);
    }
}

TEST(ShortCutText, CodesWithoutAKeyNameGiveEmptyText) {
    // Modifiers alone, or with a key that has no name, give nothing at all and not a partial
    // "Ctrl+".
    for (TShortCut code : {TShortCut(0), scCtrl, TShortCut(scShift | scAlt), TShortCut(VK_PAUSE),
                           TShortCut(scCtrl | VK_NUMPAD0), TShortCut(VK_SHIFT), TShortCut(scAlt | VK_CONTROL)})
        EXPECT_EQ(ShortCutToText(code), "") << code;
}

TEST(ShortCutText, ParsingIgnoresCaseAndModifierOrder) {
    const TShortCut ctrlAltN = scCtrl | scAlt | 'N';
    struct {
        const char* Text;
        TShortCut Code;
    } cases[] = {
        {"ctrl+alt+n", ctrlAltN},
        {"ALT+CTRL+N", ctrlAltN},
        {"^Alt+N", ctrlAltN},
        {"shift+ctrl+f12", TShortCut(scShift | scCtrl | VK_F12)},
        {"pgdn", VK_NEXT},
        {"bksp", VK_BACK},
        {"Ctrl+del", TShortCut(scCtrl | VK_DELETE)},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToShortCut(c.Text), c.Code) << c.Text;
}

TEST(ShortCutText, TextThatNamesNoKeyGivesZero) {
    // Zero is the failure result, even when a valid modifier or key precedes the bad part, as in
    // "Ctrl+N+".
    for (const char* text :
         {"", "None", "Ctrl+", "Shift+Alt+", "Ctrl+Foo", "Ctrl+N+", " Ctrl+N", "Ctrl+NN", "F25", "F0", "Ctrl-N", "+"})
        EXPECT_EQ(TextToShortCut(text), 0) << '"' << text << '"';
}

// Every code that has a text reads back as itself: the configuration dialog stores the
// text and turns it back into the code.
TEST(ShortCutText, EveryTextReadsBackAsItsCode) {
    // Counts unmodified keys that have text; the expected sum is 86. Without it, keys losing their
    // names would merely be skipped below.
    int named = 0;
    for (int key = 0; key < 256; ++key) {
        if (!ShortCutToText(static_cast<TShortCut>(key)).empty()) ++named;
        for (TShortCut mods :
             {TShortCut(0), scShift, scCtrl, scAlt, TShortCut(scShift | scCtrl), TShortCut(scShift | scAlt),
              TShortCut(scCtrl | scAlt), TShortCut(scShift | scCtrl | scAlt)}) {
            // Keys stay below 256, clear of the modifier bits, so OR joins them without overlap.
            TShortCut code = static_cast<TShortCut>(key | mods);
            std::string text = ShortCutToText(code);
            if (text.empty()) continue;
            EXPECT_EQ(TextToShortCut(text), code) << text;
        }
    }
    // BkSp Tab Enter Esc, Space..Down (9), Ins Del, 10 digits, 26 letters, F1..F24, 11 punctuation.
    EXPECT_EQ(named, 4 + 9 + 2 + 10 + 26 + 24 + 11);
}

TEST(ShortCutCodes, KeyAndShiftStateConvertBothWays) {
    EXPECT_EQ(ShortCut('N', ssCtrl | ssAlt), scCtrl | scAlt | 'N');
    EXPECT_EQ(ShortCut(VK_F5, ssShift | ssLeft | ssDouble), scShift | VK_F5);  // mouse flags dropped
    // A key above one byte rejects the whole code, Ctrl included.
    EXPECT_EQ(ShortCut(0x100, ssCtrl), 0);

    uint16_t key = 0;
    TShiftState shift = 0;
    ShortCutToKey(scShift | scAlt | VK_F12, key, shift);
    EXPECT_EQ(key, VK_F12);
    EXPECT_EQ(shift, ssShift | ssAlt);
    // Both outputs still hold F12 and Shift+Alt, so this shows that a zero code overwrites them.
    ShortCutToKey(0, key, shift);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(shift, 0u);
}

TEST(StripHotkey, RemovesHotkeyMarks) {
    EXPECT_EQ(StripHotkey("&File"), "File");
    EXPECT_EQ(StripHotkey("Save &As..."), "Save As...");
    EXPECT_EQ(StripHotkey("Text &DFM"), "Text DFM");
    // A doubled ampersand is a literal one and leaves a single "&".
    EXPECT_EQ(StripHotkey("Fish && &Chips"), "Fish & Chips");
    EXPECT_EQ(StripHotkey("End&"), "End");
    EXPECT_EQ(StripHotkey(""), "");
}

}  // namespace
