/*
 * Drives a line edit and an in-place property editor with simulated key chords and checks the
 * system clipboard alongside their text. Each case first sets the text, the selection and the
 * clipboard, so no case depends on the one before it. The paste cases check how foreign clipboard
 * text is cut down to one line, stripped and limited. The last test checks that the editor also
 * passes pasted text through a property's typing filter and commits it with Enter.
 */
#include "ui/CFloatProperty.h"
#include "ui/CInPlaceEditor.h"
#include "ui/CLineEdit.h"
#include "GuiTestSupport.h"
#include "platform/Clipboard.h"
#include "platform/InputSimulator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ClipboardEditing : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(edit.Create(&host, 7, RECT{10, 10, 200, 30}));
    }
    // Sends no character text, so only the virtual key and its modifiers take effect.
    void Key(plat::Wnd& wnd, UINT key, UINT modifiers) { plat::SimulateKey(wnd, key, L"", modifiers); }

    CLineEdit edit;
};

// The three key pairs copy, cut and paste through the system clipboard.
TEST_F(ClipboardEditing, KeysCopyCutAndPaste)
{
    struct Case {
        UINT key;
        UINT modifiers;
        const wchar_t* textAfter;
        const wchar_t* clipboardAfter;
    };
    // The edit holds "hello world" with "world" selected; the clipboard "12".
    for (const Case& c : {Case{'C', MK_CONTROL, L"hello world", L"world"},
                          Case{VK_INSERT, MK_CONTROL, L"hello world", L"world"},
                          Case{'X', MK_CONTROL, L"hello ", L"world"},
                          Case{VK_DELETE, MK_SHIFT, L"hello ", L"world"},
                          Case{'V', MK_CONTROL, L"hello 12", L"12"},
                          Case{VK_INSERT, MK_SHIFT, L"hello 12", L"12"},
                          Case{VK_DELETE, 0, L"hello ", L"12"}}) {
        edit.SetText(L"hello world");
        // Selects characters 6 to 10, the word "world".
        edit.SetSel(6, 11);
        ASSERT_TRUE(plat::Clipboard::SetText(L"12"));
        Key(edit, c.key, c.modifiers);
        EXPECT_EQ(edit.GetEditText(), c.textAfter) << c.key << "/" << c.modifiers;
        EXPECT_EQ(plat::Clipboard::GetText(), std::optional<std::wstring>(c.clipboardAfter)) << c.key;
    }
}

// Text from other programs goes in up to its first line break, without NULs
// or broken surrogates, and within the text limit; no text pastes nothing.
TEST_F(ClipboardEditing, PasteTakesOneCleanLineWithinTheLimit)
{
    // A high surrogate with no low surrogate after it, so it forms no character; the emoji pair in
    // the cases is kept whole.
    const std::wstring lone(1, wchar_t(0xD800));
    struct Case {
        std::wstring clipboard;
        int limit;
        std::wstring expected;
    };
    // Cases, in order: both CRLF and LF end the paste at the break, a NUL is dropped, a lone
    // surrogate is dropped, a limit of 4 keeps "abcd", 50000 characters are cut to the 30000
    // limit, a tab is dropped, and empty text adds nothing.
    const Case cases[] = {
        {L"first\r\nsecond", 100, L"first"},
        {L"one\ntwo", 100, L"one"},
        {std::wstring(L"a\0b", 3), 100, L"ab"},
        {L"x" + lone + L"y", 100, L"xy"},
        {L"\U0001F600\U0001F600", 100, L"\U0001F600\U0001F600"},
        {L"abcdef", 4, L"abcd"},
        {std::wstring(50000, L'z'), 30000, std::wstring(30000, L'z')},
        {L"\ttab", 100, L"tab"},
        {L"", 100, L""},
    };
    for (const Case& c : cases) {
        edit.SetLimitText(c.limit);
        edit.SetText(L"");
        ASSERT_TRUE(plat::Clipboard::SetText(c.clipboard));
        Key(edit, 'V', MK_CONTROL);
        EXPECT_EQ(edit.GetEditText(), c.expected) << c.clipboard.size();
    }
    // With no text on the clipboard at all, the existing text stays as it is.
    plat::Clipboard::Clear();
    edit.SetText(L"kept");
    Key(edit, 'V', MK_CONTROL);
    EXPECT_EQ(edit.GetEditText(), L"kept");
}

// In the property editor a paste passes the item's typing filter and the
// editor's limit of 1000 characters.
TEST_F(ClipboardEditing, TheInPlaceEditorFiltersAPaste)
{
    CFloatProperty width(L"Line Width", L"", 1.0, false);
    auto* editor = new CInPlaceEditor(RECT{10, 40, 200, 60}, &host, 9, L"1", true, false, true, 0);
    editor->SetInputFilter(&width);
    Pump();
    struct Case {
        std::wstring clipboard;
        std::wstring expected;
    };
    // The filter drops the letters a, b and c but keeps the exponent "e" and the comma. The line
    // break cuts "-7\r\n8" to "-7", and 1500 nines are cut to the editor's 1000.
    for (const Case& c : {Case{L"3.5", L"3.5"}, Case{L"abc2,5e1", L"2,5e1"}, Case{L"-7\r\n8", L"-7"},
                          Case{std::wstring(1500, L'9'), std::wstring(1000, L'9')}}) {
        editor->SelectAll();
        ASSERT_TRUE(plat::Clipboard::SetText(c.clipboard));
        Key(*editor, VK_INSERT, MK_SHIFT);
        EXPECT_EQ(editor->GetEditText(), c.expected) << c.clipboard.substr(0, 10);
    }
    editor->SelectAll();
    ASSERT_TRUE(plat::Clipboard::SetText(L"4.25"));
    Key(*editor, 'V', MK_CONTROL);
    // Enter commits the pasted text, and the property's value becomes the parsed 4.25.
    editor->SendMessage(WM_CHAR, L'\r');
    EXPECT_EQ(width.GetValue(), 4.25);
    Pump();
}

} // namespace
