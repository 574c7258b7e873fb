/*
 * Turns game events into a name with a parameter list and delivers them to the analytics service,
 * or holds them in memory while the device is offline. An event method picks the name and its own
 * fields, Build puts the device identifier and time stamp in front, and SendLog chooses between
 * sending and queueing. The shared state is offlineLogs: SendLog appends at the back,
 * SendOfflineLogs delivers from the front. Failures are caught and logged in Build, SendLog and
 * the destructor, while SendOfflineLogs passes them on to its caller.
 */
#include "services/AnalyticsLogger.h"

#include <fmt/format.h>

#include <chrono>
#include <exception>
#include <string>

#include "engine/Log.h"
#include "platform/DeviceId.h"
#include "platform/Reachability.h"

namespace {

// Numbers travel as decimal text, so 12 becomes "12"; the time stamp is the one parameter sent as
// an integer.
std::string Decimal(int value) { return std::to_string(value); }

// Needs a non-null pointer, since rethrowing a null one is undefined. The callers meet this by
// passing std::current_exception() from inside a catch block.
std::string ExceptionText(std::exception_ptr failure) {
    try {
        // An exception_ptr cannot be inspected directly; rethrowing it lets the handlers below
        // sort it by type.
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

// Makes a last attempt to deliver the queue, which dies with this object. No failure of that
// attempt may leave here, because an exception escaping a destructor ends the program.
AnalyticsLogger::~AnalyticsLogger() {
    if (offlineLogs.empty()) return;
    // Back online since the last event: the queue still has a chance to go out.
    try {
        SendOfflineLogs();
    } catch (...) {
        // SendOfflineLogs has already removed what it delivered, so size() counts just the events
        // being lost.
        engine::Debug::LogError(fmt::format("{} queued analytics events lost: {}", offlineLogs.size(),
                                            ExceptionText(std::current_exception())));
        return;
    }
    // A completed flush empties the queue, so anything left after a normal return means the device
    // was offline.
    if (!offlineLogs.empty()) {
        engine::Debug::Log(fmt::format("{} analytics events queued offline are dropped", offlineLogs.size()));
    }
}

// Rounds down to whole ticks: 1,234 ns after the epoch gives 12, and 50 ns before it gives -1
// rather than 0.
std::int64_t AnalyticsLogger::TimeStampTicks(engine::Clock::TimePoint utc) {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::floor<Ticks>(utc.time_since_epoch()).count();
}

// Queues the event when offline; otherwise flushes older events and then sends this one. Failures
// end in the debug log, so event methods can call it without a handler of their own.
void AnalyticsLogger::SendLog(std::string logName, std::vector<AnalyticsParameter> param) {
    try {
        if (!platform::Reachability::IsReachable()) {
            offlineLogs.emplace_back(std::move(logName), std::move(param));
            return;
        }
        if (!offlineLogs.empty()) {
            // This inner handler separates a failed flush, after which the new event is kept, from
            // a failure of the new event's own send, after which it is dropped. With A, B, C
            // queued and D arriving, a failure on B leaves B, C, D, and the message reports 2 + 1
            // = 3 events kept.
            try {
                SendOfflineLogs();
            } catch (...) {
                // The older events must go first, so this one waits behind them.
                engine::Debug::LogError(fmt::format("Analytics queue not sent, {} events kept: {}",
                                                    offlineLogs.size() + 1, ExceptionText(std::current_exception())));
                offlineLogs.emplace_back(std::move(logName), std::move(param));
                return;
            }
        }
        // Passed without moving, because the handler below still needs logName for its message.
        platform::Analytics::Service()->LogEvent(logName, param);
    } catch (...) {
        engine::Debug::LogError(
            fmt::format("Analytics event {} lost: {}", logName, ExceptionText(std::current_exception())));
    }
}

void AnalyticsLogger::SendOfflineLogs() {
    // Returning normally while offline leaves the queue as it was, so a caller must look at
    // offlineLogs to learn whether anything went out.
    if (offlineLogs.empty() || !platform::Reachability::IsReachable()) return;
    // Fetched before the try block: if this throws, nothing was delivered and the queue stays
    // whole.
    const auto service = platform::Analytics::Service();
    // Declared outside the try block so that the handler can read it. It advances only after
    // LogEvent returns, so on a failure it is both the number delivered and the index of the
    // failed event. With five queued and the third failing, sent is 2, two are erased and three
    // remain.
    size_t sent = 0;
    try {
        for (; sent < offlineLogs.size(); ++sent) {
            service->LogEvent(offlineLogs[sent].EventName, offlineLogs[sent].Parameters);
        }
    } catch (...) {
        // Delivered events must not go out a second time with the next flush.
        offlineLogs.erase(offlineLogs.begin(), offlineLogs.begin() + static_cast<std::ptrdiff_t>(sent));
        // Rethrows the original exception, so that SendLog or the destructor can log its text.
        throw;
    }
    offlineLogs.clear();
}

// Common path of the event methods. The time stamp is taken here, before any queueing, so an event
// sent later still carries the moment it was logged.
void AnalyticsLogger::Build(std::string eventName, std::initializer_list<Field> further) {
    std::vector<AnalyticsParameter> param;
    try {
        // Two leading parameters plus the caller's own; a level event with three fields reserves
        // five.
        param.reserve(2 + further.size());
        param.push_back(
            AnalyticsParameter::Text("deviceUniqueIdentifier", platform::DeviceId::deviceUniqueIdentifier()));
        param.push_back(AnalyticsParameter::Long("timeStamp", TimeStampTicks(engine::Clock::UtcNow())));
        for (const auto& [name, value] : further) {
            param.push_back(AnalyticsParameter::Text(std::string(name), value));
        }
    } catch (...) {
        engine::Debug::LogError(
            fmt::format("Analytics event {} lost: {}", eventName, ExceptionText(std::current_exception())));
        // An event whose parameters could not be completed is dropped here and never reaches the
        // queue.
        return;
    }
    // eventName is moved only now, after the handler above that may need it. SendLog deals with
    // its own failures, so the call can stand outside the try block.
    SendLog(std::move(eventName), std::move(param));
}

// Keeps the fields and their order the same for all level events: LevelStart(1, 12, 3) sends
// mode_id "1", level_id "12", car_id "3" after the two common parameters.
void AnalyticsLogger::LevelEvent(std::string eventName, int mode_id, int level_id, int car_id) {
    Build(std::move(eventName), {{"mode_id", Decimal(mode_id)}, {"level_id", Decimal(level_id)}, {"car_id", Decimal(car_id)}});
}

// Shared by the show events that carry just these four fields in this order. The show failures add
// "Error" and call Build themselves.
void AnalyticsLogger::ShowEvent(std::string eventName, std::string_view typeAds, std::string_view place, int level,
                                int mode) {
    Build(std::move(eventName), {{"TypeAds", std::string(typeAds)},
                                 {"Placement", std::string(place)},
                                 {"Level", Decimal(level)},
                                 {"Mode", Decimal(mode)}});
}

void AnalyticsLogger::LevelStart(int mode_id, int level_id, int car_id) {
    LevelEvent("LevelStart", mode_id, level_id, car_id);
}

void AnalyticsLogger::LevelSuccess(int mode_id, int level_id, int car_id) {
    LevelEvent("LevelSuccess", mode_id, level_id, car_id);
}

void AnalyticsLogger::LevelFail(int mode_id, int level_id, int car_id) {
    LevelEvent("LevelFail", mode_id, level_id, car_id);
}

void AnalyticsLogger::LevelRestart(int mode_id, int level_id, int car_id) {
    LevelEvent("LevelRestart", mode_id, level_id, car_id);
}

void AnalyticsLogger::LevelRevive(int mode_id, int level_id, int car_id) {
    LevelEvent("LevelRevive", mode_id, level_id, car_id);
}

// The event name is fixed; what was bought and how are told apart by name_item and type_buy.
void AnalyticsLogger::BuyItem(std::string_view name, std::string_view type, int level_id) {
    Build("BuyItem_Character",
          {{"name_item", std::string(name)}, {"type_buy", std::string(type)}, {"level_id", Decimal(level_id)}});
}

// The day becomes part of the event name, so day 1 sends "D1Retention" and a new day value creates
// a new event name.
void AnalyticsLogger::DayRetention(int day, int level_id) {
    Build("D" + Decimal(day) + "Retention", {{"level_id", Decimal(level_id)}});
}

// Here the day is a parameter and the name stays fixed, unlike DayRetention.
void AnalyticsLogger::ReOpen(int day, int level_id) {
    Build("ReOpenGame", {{"day", Decimal(day)}, {"level_id", Decimal(level_id)}});
}

// An empty list still sends the device identifier and time stamp.
void AnalyticsLogger::InitMediationSuccess() { Build("Init_mivra_success", {}); }

void AnalyticsLogger::InitMediationFail(int errorCode) { Build("Init_mivra_failed", {{"Error", Decimal(errorCode)}}); }

void AnalyticsLogger::BannerCall(std::string_view typeAds) { Build("Banner_call", {{"TypeAds", std::string(typeAds)}}); }

void AnalyticsLogger::BannerReady(std::string_view typeAds) {
    Build("Banner_ready", {{"TypeAds", std::string(typeAds)}});
}

void AnalyticsLogger::BannerCallFail(std::string_view typeAds, int errorCode) {
    Build("Banner_call_fail", {{"TypeAds", std::string(typeAds)}, {"Error", Decimal(errorCode)}});
}

void AnalyticsLogger::OpenadsCall() { Build("Openad_call", {}); }

void AnalyticsLogger::OpenadsReady() { Build("Openad_ready", {}); }

void AnalyticsLogger::OpenadsFail(int errorCode) { Build("Openad_call_fail", {{"Error", Decimal(errorCode)}}); }

void AnalyticsLogger::OpenadsShow() { Build("Openad_show", {}); }

void AnalyticsLogger::OpenadsShowFail(int errorCode) { Build("Openad_show_fail", {{"Error", Decimal(errorCode)}}); }

void AnalyticsLogger::OpenadsShowSuccess() { Build("Openad_show_success", {}); }

void AnalyticsLogger::OpenadsNotReady() { Build("Openad_not_ready", {}); }

void AnalyticsLogger::InterCall(std::string_view typeAds) {
    Build("Ad_inters_call", {{"TypeAds", std::string(typeAds)}});
}

void AnalyticsLogger::InterReady(std::string_view typeAds) {
    Build("Ad_inters_call_available", {{"TypeAds", std::string(typeAds)}});
}

void AnalyticsLogger::InterCallFail(std::string_view typeAds, int errorCode) {
    Build("Ad_inters_call_failed", {{"TypeAds", std::string(typeAds)}, {"Error", Decimal(errorCode)}});
}

void AnalyticsLogger::InterShow(std::string_view typeAds, std::string_view place, int level, int mode) {
    ShowEvent("Ad_inters_show_Active", typeAds, place, level, mode);
}

void AnalyticsLogger::InterShowSuccess(std::string_view typeAds, std::string_view place, int level, int mode) {
    ShowEvent("Ad_inters_show_Success", typeAds, place, level, mode);
}

// Same leading four fields as ShowEvent, with "Error" last.
void AnalyticsLogger::InterShowFail(std::string_view typeAds, std::string_view place, int level, int mode,
                                    int errorCode) {
    Build("Ad_inters_show_Failed", {{"TypeAds", std::string(typeAds)},
                                    {"Placement", std::string(place)},
                                    {"Level", Decimal(level)},
                                    {"Mode", Decimal(mode)},
                                    {"Error", Decimal(errorCode)}});
}

void AnalyticsLogger::InterShowNotReady(std::string_view typeAds, std::string_view place, int level, int mode) {
    ShowEvent("Ad_inters_show_unavailable", typeAds, place, level, mode);
}

void AnalyticsLogger::RewardCall(std::string_view typeAds) {
    Build("Ad_reward_call", {{"TypeAds", std::string(typeAds)}});
}

void AnalyticsLogger::RewardReady(std::string_view typeAds) {
    Build("Ad_reward_call_available", {{"TypeAds", std::string(typeAds)}});
}

void AnalyticsLogger::RewardCallFail(std::string_view typeAds, int errorCode) {
    Build("Ad_reward_call_failed", {{"TypeAds", std::string(typeAds)}, {"Error", Decimal(errorCode)}});
}

void AnalyticsLogger::RewardShow(std::string_view typeAds, std::string_view place, int level, int mode) {
    ShowEvent("Ad_reward_show_Active", typeAds, place, level, mode);
}

void AnalyticsLogger::RewardShowSuccess(std::string_view typeAds, std::string_view place, int level, int mode) {
    ShowEvent("Ad_reward_show_Success", typeAds, place, level, mode);
}

// Field for field the same as InterShowFail; only the event name differs.
void AnalyticsLogger::RewardShowFail(std::string_view typeAds, std::string_view place, int level, int mode,
                                     int errorCode) {
    Build("Ad_reward_show_Failed", {{"TypeAds", std::string(typeAds)},
                                    {"Placement", std::string(place)},
                                    {"Level", Decimal(level)},
                                    {"Mode", Decimal(mode)},
                                    {"Error", Decimal(errorCode)}});
}

void AnalyticsLogger::RewardShowNotReady(std::string_view typeAds, std::string_view place, int level, int mode) {
    // The dashboards have always received this one with "Mode" ahead of "Level".
    Build("Ad_reward_show_unavailable", {{"TypeAds", std::string(typeAds)},
                                         {"Placement", std::string(place)},
                                         {"Mode", Decimal(mode)},
                                         {"Level", Decimal(level)}});
}

// Copies both views into strings, so the event can outlive the caller's text while it waits in the
// queue.
void AnalyticsLogger::PushOpen(std::string_view type, std::string_view message) {
    Build(std::string(kPushOpenEvent), {{"type", std::string(type)}, {"message", std::string(message)}});
}

// Empty on purpose, but required: without this override the class would stay abstract.
void AnalyticsLogger::OnImpressAds(const ImpressionData&) {}
