#pragma once

#include "core/record/DateTime.h"
#include "core/record/PlayerModel.h"

// The start-of-run bookkeeping of the daily reward and the per-day and per-run counters, for a start
// at `now` (UTC). Day counts are whole days of a time span, truncated toward zero; dates are UTC
// calendar dates. Saving is left to the caller.
void ApplyDailyLogin(PlayerModel& player, DateTime now);
