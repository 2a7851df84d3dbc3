// Windows virtual-key codes: the currency of every key handler and hot-key table.
#pragma once

namespace kel {

constexpr int VK_BACK = 8;
constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_PRIOR = 33;
constexpr int VK_NEXT = 34;
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_INSERT = 45;
constexpr int VK_DELETE = 46;
constexpr int VK_0 = 48;  // '0'..'9' are 48..57, 'A'..'Z' 65..90
constexpr int VK_NUMPAD0 = 96;  // numeric-pad digits 96..105
constexpr int VK_MULTIPLY = 106;
constexpr int VK_ADD = 107;
constexpr int VK_SUBTRACT = 109;
constexpr int VK_DECIMAL = 110;
constexpr int VK_DIVIDE = 111;
constexpr int VK_F1 = 112;  // F1..F12 are 112..123
constexpr int VK_F2 = 113;
constexpr int VK_F3 = 114;
constexpr int VK_F5 = 116;
constexpr int VK_F8 = 119;
constexpr int VK_F11 = 122;
constexpr int VK_F12 = 123;
constexpr int VK_OEM_COMMA = 188;
constexpr int VK_OEM_MINUS = 189;
constexpr int VK_OEM_PERIOD = 190;
// The numeric-pad separator of Brazilian (ABNT2) keyboards. Linux does not tell the pad's
// comma from its point, so both arrive as this code.
constexpr int VK_ABNT_C2 = 194;

}  // namespace kel
