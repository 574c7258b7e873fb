/*
 * Holds the colour constants that the piece builders paint with. Besides the look, the red, green
 * and blue values act as keys: Paint and Glow compare them with a table to choose a surface, so
 * two table colours made equal would both get the surface listed first. A colour missing from that
 * table gets the plain surface.
 */
#pragma once
// The game's colours. Pieces of one kind share a colour so a player reads the track at a
// glance: grey roads, orange jumps, blue checkpoints, gold coins, red hazards.

#include "engine/Math.h"

namespace content::palette {

inline constexpr engine::Color kAsphalt{0.23f, 0.24f, 0.27f};
inline constexpr engine::Color kAsphaltDark{0.17f, 0.18f, 0.2f};
inline constexpr engine::Color kLaneMark{0.95f, 0.95f, 0.9f};
inline constexpr engine::Color kEdgeMark{0.98f, 0.82f, 0.18f};
inline constexpr engine::Color kRail{0.85f, 0.2f, 0.18f};
inline constexpr engine::Color kRailCurve{0.95f, 0.55f, 0.15f};
inline constexpr engine::Color kPillar{0.55f, 0.56f, 0.6f};
inline constexpr engine::Color kCurveDeck{0.26f, 0.26f, 0.32f};
inline constexpr engine::Color kKicker{1.0f, 0.55f, 0.1f};
// Has no entry in the surface table, so the ramp's lip is drawn plain beside the striped kicker.
inline constexpr engine::Color kKickerStripe{0.15f, 0.15f, 0.15f};
inline constexpr engine::Color kLandingDeck{0.3f, 0.28f, 0.25f};
inline constexpr engine::Color kLandingSlope{0.95f, 0.72f, 0.2f};
// Maps to the metal surface, which also raises the specular value in Paint.
inline constexpr engine::Color kGantry{0.2f, 0.22f, 0.3f};
inline constexpr engine::Color kCheckerLight{0.96f, 0.96f, 0.96f};
// Differs from kTyre by just 0.01 in blue, yet that is enough to select road paint instead of
// tyre.
inline constexpr engine::Color kCheckerDark{0.08f, 0.08f, 0.1f};
// Used as a glow at strength 0.6 on the start gantry, giving an emission of 0.09, 0.36, 0.57.
inline constexpr engine::Color kStartBanner{0.15f, 0.6f, 0.95f};
inline constexpr engine::Color kFinishBanner{0.1f, 0.8f, 0.35f};
inline constexpr engine::Color kCheckpoint{0.2f, 0.5f, 1.0f};
inline constexpr engine::Color kCheckpointMarker{0.35f, 0.85f, 1.0f};
inline constexpr engine::Color kCoin{1.0f, 0.8f, 0.1f};
inline constexpr engine::Color kObstacle{0.9f, 0.12f, 0.1f};
inline constexpr engine::Color kObstacleStripe{0.97f, 0.97f, 0.97f};
inline constexpr engine::Color kSpark{1.0f, 0.6f, 0.15f};
inline constexpr engine::Color kConfetti{0.3f, 1.0f, 0.5f};
inline constexpr engine::Color kGround{0.32f, 0.55f, 0.3f};
inline constexpr engine::Color kTyre{0.08f, 0.08f, 0.09f};
inline constexpr engine::Color kRim{0.7f, 0.72f, 0.75f};
inline constexpr engine::Color kGlass{0.12f, 0.2f, 0.3f};
inline constexpr engine::Color kHeadlight{1.0f, 0.97f, 0.85f};
inline constexpr engine::Color kBrakeLight{1.0f, 0.05f, 0.05f};
inline constexpr engine::Color kReverseLight{0.95f, 0.95f, 1.0f};

}  // namespace content::palette
