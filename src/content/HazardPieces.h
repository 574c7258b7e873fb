#pragma once
// The hazard and prop pieces ("GameItem/" + name): boost pads, gates, falling rocks, crates and
// barriers, clocks, nitro tubs and hint bars, the accident barrels, the elevator and the ferry,
// and the scenery props (LED chains, pulsing lamps, spinners, clouds, fog and more).

namespace content {

void RegisterHazardPieces();

}  // namespace content
