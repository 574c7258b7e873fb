#include "content/Showcase.h"

#include "content/TrackBuilder.h"

namespace content {

LevelData ShowcaseLayout() {
    TrackBuilder t;
    t.Road("StartLine");
    // Open road: the nitro hint, a boost pad, a clock, lamps along the rail.
    t.Road("Road40").Overlay("NosBar", 4).Overlay("LEDLamp", 10).Overlay("BoostPad", 18).Overlay("LEDChain", 20)
        .Overlay("Clock", 34);
    t.Road("Road40").CoinRow(4, 3, 3).Overlay("Crate", 18).Overlay("Spinner", 20).Overlay("FixItem", 32);
    t.Road("Road20").Overlay("NosTub", 8).Overlay("HitSparks", 14);
    // Up ten metres on the elevator, then the gate.
    t.Road("Elevator");
    t.Road("Road40").Overlay("Squirrel", 8).Overlay("CrumblingSign", 16).Overlay("Gate", 36);
    t.Road("Road20").Overlay("Barrier", 12);
    t.Road("Ferry");
    t.Road("Road40").Overlay("FogBank", 6).Overlay("RockFall", 14).Overlay("SurpriseArch", 22)
        .Overlay("Accident", 32, 3.2f);
    t.Road("CurveRight").Overlay("MountainClouds", 5).Overlay("DecorationBase", 25).Overlay("Checkpoint", 40);
    t.Road("Road40").Overlay("Meteor", 5).Overlay("Corridor", 20, -25).CoinRow(24, 3, 3);
    t.Road("FinishLine");
    return t.Build();
}

}  // namespace content
