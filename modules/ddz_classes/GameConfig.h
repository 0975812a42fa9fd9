// Fixed settings of the Doudizhu table.
#pragma once

namespace GameConfig {
constexpr float g_fLayerSlideTime = 0.5f;
constexpr const char* g_sFontChinese = "Arial";
}  // namespace GameConfig

// Screen side of a seat seen from the player.
enum EPosition { POSITION_LEFT = 1, POSITION_RIGHT = 2, POSITION_SELF = 4 };
