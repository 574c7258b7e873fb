#pragma once
// The pieces that make a track a level: the finish line, checkpoints, coins, obstacles and the
// effects they leave behind.

namespace content {

void RegisterTrackObjects();

}  // namespace content
