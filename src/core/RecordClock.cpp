/*
 * Routes DateTime::UtcNow through the engine's clock, read afresh at each call.
 */
#include "core/RecordClock.h"

#include "core/record/DateTime.h"
#include "engine/Clock.h"

void UseEngineClockForRecords() {
    DateTime::SetUtcNowSource([] { return DateTime::FromTimePoint(engine::Clock::UtcNow()); });
}
