#pragma once
// The road pieces of the track: straights, quarter curves, the jump (kicker and landing) and
// the start line. Their geometry follows PieceShapes.h.

#include "engine/Math.h"
#include "engine/Object.h"

namespace content {

void RegisterRoadPieces();

// A straight stretch of deck from `start` to `start + length` along the piece's z, with its
// rails, lane markings and a support pillar. Shared by every straight-decked piece.
void AddStraightDeck(engine::GameObject& root, float start, float length, engine::Color deckColor);
// A gantry over the road at `z`: two posts, a chequered board and a glowing banner.
void AddGantry(engine::GameObject& root, float z, engine::Color banner);
// Two rows of black and white squares across the road at `z`.
void AddChequeredLine(engine::GameObject& root, float z);

}  // namespace content
