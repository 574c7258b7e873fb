#pragma once

#include <optional>
#include <string>

// A text member of the player record. The stored form tells a missing text (null) from an empty one,
// and the record keeps that difference.
using NullableString = std::optional<std::string>;
