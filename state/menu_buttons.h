// The six menus by id, as current_menu holds them, and every button of their strips:
// its menu, its code in the menu's hit map and its short name. The artwork draws
// these buttons, the bar names them and the tests look for them.
#pragma once

#include <array>
#include <cstdint>

namespace duvo {

// Menu ids; no_menu ends the program.
constexpr std::int16_t no_menu = 0;
constexpr std::int16_t tool_menu_1 = 1;
constexpr std::int16_t main_menu = 2;
constexpr std::int16_t tool_menu_3 = 3;
constexpr std::int16_t tool_menu_4 = 4;
constexpr std::int16_t file_menu = 5;
constexpr std::int16_t tool_menu_6 = 6;

// The main menu's undo and redo buttons, and the arrows at both ends of every tool
// menu, which walk the ring of tool menus.
constexpr std::int16_t undo_button = 52;
constexpr std::int16_t redo_button = 53;
constexpr std::int16_t previous_button = 89;
constexpr std::int16_t next_button = 113;

struct menu_button {
  std::int16_t menu;
  std::int16_t code;
  const char* name;
};

// Every button: a menu's tools in the order its strip shows them from the left, then
// its arrows. At most 24 characters a name, no two tools named alike.
inline constexpr std::array menu_buttons = {
    menu_button{main_menu, 39, "File menu"},
    menu_button{main_menu, 47, "Tools"},
    menu_button{main_menu, 79, "Pick a colour"},
    menu_button{main_menu, undo_button, "Undo"},
    menu_button{main_menu, redo_button, "Redo"},

    menu_button{file_menu, 39, "Load"},
    menu_button{file_menu, 47, "Save"},
    menu_button{file_menu, 79, "Clear the canvas"},
    menu_button{file_menu, 42, "Quit"},

    menu_button{tool_menu_4, 39, "Small dripping spray"},
    menu_button{tool_menu_4, 47, "Dripping spray"},
    menu_button{tool_menu_4, 79, "Airbrush"},
    menu_button{tool_menu_4, next_button, "Next tools"},
    menu_button{tool_menu_4, previous_button, "Previous tools"},

    menu_button{tool_menu_6, 39, "Freehand line"},
    menu_button{tool_menu_6, 47, "Small airbrush"},
    menu_button{tool_menu_6, 79, "Capsule stamp"},
    menu_button{tool_menu_6, 158, "Trail spray"},
    menu_button{tool_menu_6, 33, "Blend spray"},
    menu_button{tool_menu_6, next_button, "Next tools"},
    menu_button{tool_menu_6, previous_button, "Previous tools"},

    menu_button{tool_menu_3, 39, "Disc stamp"},
    menu_button{tool_menu_3, 47, "Block brush"},
    menu_button{tool_menu_3, 79, "Shaded ball"},
    menu_button{tool_menu_3, 158, "Spray in colour 254"},
    menu_button{tool_menu_3, 33, "Speckle spray"},
    menu_button{tool_menu_3, 176, "Dot grid"},
    menu_button{tool_menu_3, next_button, "Next tools"},
    menu_button{tool_menu_3, previous_button, "Previous tools"},

    menu_button{tool_menu_1, 39, "Bubbles"},
    menu_button{tool_menu_1, 47, "Colour bubbles"},
    menu_button{tool_menu_1, 79, "Rimmed bubbles"},
    menu_button{tool_menu_1, 158, "Confetti spray"},
    menu_button{tool_menu_1, 33, "Fuzz brush"},
    menu_button{tool_menu_1, next_button, "Next tools"},
    menu_button{tool_menu_1, previous_button, "Previous tools"},
};

}  // namespace duvo
