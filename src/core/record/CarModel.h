#pragma once

#include <cstdint>
#include <optional>

#include "core/record/NullableString.h"
#include "core/record/RecordList.h"

// A car: an entry of the car catalog and a car the player owns.
struct CarModel {
    std::int32_t carId = 0;
    std::int32_t price = 0;
    std::int32_t key = 0;
    NullableString thumbnail;
    NullableString carName = std::string();
    NullableString carSource = std::string();
    float mass = 800.0f;
    float bonusPassLevel = 0.0f;
    float speed = 200.0f;
    float accel = 200.0f;
    float brake = 200.0f;
    float grid = 200.0f;
    NullableString carThumb = std::string();
    std::optional<RecordList<NullableString>> carDes;

    explicit CarModel(std::int32_t _carId) : carId(_carId) {}

    bool operator==(const CarModel&) const = default;
};
