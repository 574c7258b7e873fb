#include "core/DailyLogin.h"

namespace {

std::int64_t WholeDays(DateTime::Ticks span) { return span.count() / DateTime::kTicksPerDay; }

}  // namespace

void ApplyDailyLogin(PlayerModel& player, DateTime now) {
    if (WholeDays(now - player.lastClaim) >= 2) {
        // Two days or more since the last claim: the streak starts over.
        player.dayLogin = 1;
        player.dailyReward = false;
        player.dailyRewardShow = false;
    } else if (WholeDays(now.Date() - player.lastClaim.Date()) == 1) {
        // The calendar day after the last claim.
        if (player.dailyReward) player.dayLogin += 1;
        player.dailyReward = false;
        player.dailyRewardShow = false;
    }

    if (WholeDays(now.Date() - player.lastLogin.Date()) >= 1) {
        player.adsSpin = 0;
        player.freeSpin = 0;
        player.dailyRewardShow = false;
    }

    player.lastLogin = now;
    player.completeCount = 0;
    player.failCount = 0;
    player.spinRewardShow = false;
}
