/*
 * Turns a constant table of cars into CarModel records on request. MakeCar is the one place where
 * a row becomes a record, so the full list, the starter list and the lookup by id agree on their
 * values. The starter car is whichever row stands first, so the order of the rows matters.
 */
#include "core/GarageHelper.h"

#include <array>
#include <string_view>

namespace {

struct CatalogCar {
    std::int32_t carId;
    std::string_view carName;
    std::string_view carSource;
    std::int32_t price;
    float speed;
    float accel;
    float brake;
    float grid;
};

// The count must match the rows: a larger one would add zeroed cars with id 0.
constexpr std::array<CatalogCar, 12> kCatalog{{
    {1, "The Comet", "The_Comet", 0, 185, 186, 156, 216},
    {2, "The Bison", "The_Bison", 40000, 180, 120, 120, 144},
    {3, "The Bandit", "The_Bandit", 20000, 170, 120, 120, 120},
    {4, "The Missile", "The_Missile", 100000, 180, 156, 186, 206},
    {5, "The Blaze", "The_Blaze", 110000, 185, 120, 168, 144},
    {6, "The Tiger", "The_Tiger", 120000, 185, 120, 168, 144},
    {7, "Duty Foream", "Duty_Foream", 60000, 180, 156, 120, 144},
    {8, "Rampage Trigger", "Rampage_Trigger", 90000, 180, 156, 120, 144},
    {9, "Holy Scorpion", "Holy_Scorpion", 150000, 190, 198, 160, 168},
    {10, "Slender Shark", "Slender_Shark", 180000, 180, 192, 120, 168},
    {11, "Bucky Dragon", "Bucky_Dragon", 250000, 185, 120, 168, 144},
    // The only template name with a space in it.
    {12, "Truck GT", "Truck GT", 250000, 185, 120, 168, 144},
}};

CarModel MakeCar(const CatalogCar& entry) {
    CarModel car(entry.carId);
    car.price = entry.price;
    car.key = 0;
    car.thumbnail = std::nullopt;
    car.carName = std::string(entry.carName);
    car.carSource = std::string(entry.carSource);
    car.mass = 800.0f;
    car.bonusPassLevel = 0.0f;
    car.speed = entry.speed;
    car.accel = entry.accel;
    car.brake = entry.brake;
    car.grid = entry.grid;
    // Copies the name set above, so carSource has to be assigned first.
    car.carThumb = car.carSource;
    car.carDes = RecordList<NullableString>{std::string("This car is free!")};
    return car;
}

}  // namespace

RecordList<CarModel> GarageHelper::GetListCar() {
    RecordList<CarModel> cars;
    for (const CatalogCar& entry : kCatalog) cars.push_back(MakeCar(entry));
    return cars;
}

RecordList<CarModel> GarageHelper::GetListCarUnlocked() {
    // RepairChoices takes front() of this list unchecked, so it must hold at least one car.
    RecordList<CarModel> cars;
    cars.push_back(MakeCar(kCatalog.front()));
    return cars;
}

CarModel GarageHelper::GetCarInfo(std::int32_t carId) {
    for (const CatalogCar& entry : kCatalog) {
        if (entry.carId == carId) return MakeCar(entry);
    }
    return CarModel(1);
}
