#include "core/RecordSave.h"

#include "core/GameController.h"

bool SavePlayerRecord() {
    auto gc = GameController::Instance;
    if (!gc || !gc->_player) return false;
    // The boot object's save logs a refusal and tells the player with the save notice.
    return gc->SaveRecord();
}
