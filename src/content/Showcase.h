#pragma once
// The showcase map: one of every hazard and prop piece on one track the autopilot can finish.
// Its file is data/Level/Showcase.xml (`--map Showcase`); this is the layout the file holds.

#include "level/LevelData.h"

namespace content {

inline constexpr const char* kShowcaseMap = "Showcase";
LevelData ShowcaseLayout();

}  // namespace content
