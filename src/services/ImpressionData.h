#pragma once

#include <optional>
#include <string>

// What the mediation SDK reports for one paid ad impression. The ad controller copies
// the SDK's own record into this before logging it.
struct ImpressionData {
    std::string adNetwork;
    std::string adUnit;
    std::string instanceName;
    // Absent when the network did not disclose what the impression earned.
    std::optional<double> revenue;
};
