#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hotkey/win32/send_input_keyboard.h"
#include "hotkey/win32/win32_desktop.h"

namespace quillon {
namespace {

// What the keyboard handed to SendInput, call by call.
std::vector<std::vector<INPUT>> calls;

UINT WINAPI recordSendInput(UINT count, LPINPUT inputs, int size) {
    EXPECT_EQ(size, static_cast<int>(sizeof(INPUT)));
    calls.emplace_back(inputs, inputs + count);
    return count;
}

struct Event {
    WORD key;   // the virtual key, 0 for a character as text
    WORD unit;  // the UTF-16 unit of a character as text
    bool up;
    bool operator==(const Event&) const = default;
};

std::vector<Event> eventsOf(const std::vector<INPUT>& inputs) {
    std::vector<Event> events;
    for (const INPUT& input : inputs) {
        EXPECT_EQ(input.type, static_cast<DWORD>(INPUT_KEYBOARD));
        const bool text = input.ki.dwFlags & KEYEVENTF_UNICODE;
        events.push_back({input.ki.wVk, text ? input.ki.wScan : WORD{0}, (input.ki.dwFlags & KEYEVENTF_KEYUP) != 0});
    }
    return events;
}

// Each character in one SendInput call: a capital letter with its Shift press and release, a
// line break as Return, a character on no key as text, a surrogate pair as one character.
TEST(SendInputBatches, OneCallPerCharacter) {
    calls.clear();
    Win32Desktop desktop(std::make_unique<win32::SendInputKeyboard>(&recordSendInput));
    desktop.typeText(QString::fromUtf16(u"Ab\r\U0001F600"));
    const std::vector<std::vector<Event>> expected = {
        {{VK_SHIFT, 0, false}, {'A', 0, false}, {'A', 0, true}, {VK_SHIFT, 0, true}},
        {{'B', 0, false}, {'B', 0, true}},
        {{VK_RETURN, 0, false}, {VK_RETURN, 0, true}},
        {{0, 0xD83D, false}, {0, 0xD83D, true}, {0, 0xDE00, false}, {0, 0xDE00, true}},
    };
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(eventsOf(calls[i]), expected[i]);
    }
}

}  // namespace
}  // namespace quillon
