#pragma once

#include <cstdint>

#include "core/record/CarModel.h"
#include "core/record/RecordList.h"

// The car catalog, built in code. Every call hands out fresh objects; nothing is cached, so a caller
// may change what it gets without touching the catalog.
class GarageHelper {
public:
    // The twelve catalog cars in catalog order.
    static RecordList<CarModel> GetListCar();
    // The cars a new player owns: the first catalog car only.
    static RecordList<CarModel> GetListCarUnlocked();
    // The catalog car with that id; when no car has it, a plain CarModel(1), not catalog car 1.
    static CarModel GetCarInfo(std::int32_t carId);
};
