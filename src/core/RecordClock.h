#pragma once

// The player record stamps times (a new record's lastLogin, the daily-login check) with the current
// UTC time. This makes it read the engine's clock, so a fixed clock (--now, tests) applies to the
// record as well.
void UseEngineClockForRecords();
