#pragma once
// The showcase map: one of every hazard and prop piece on one track the autopilot can finish.
// Its file is data/Level/Showcase.xml (`--map Showcase`); this is the layout the file holds.

#include "level/LevelData.h"

namespace content {

inline constexpr const char* kShowcaseMap = "Showcase";
LevelData ShowcaseLayout();

// A long straight lined with `count` hazards and props (boost pads, crates, clocks, tubs,
// lamps, spinners, fog, rocks and more), for measuring what a busy track costs.
// Its file is data/Level/HazardField.xml with 200 of them.
inline constexpr const char* kHazardFieldMap = "HazardField";
inline constexpr int kHazardFieldCount = 200;
LevelData HazardFieldLayout(int count);

}  // namespace content
