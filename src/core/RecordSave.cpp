#include "core/RecordSave.h"

#include <exception>
#include <string>

#include "core/GameController.h"
#include "core/Utility.h"
#include "engine/Log.h"

bool SavePlayerRecord() {
    auto gc = GameController::Instance;
    if (!gc || !gc->_player) return false;
    try {
        Utility::SaveGameData(*gc->_player);
        return true;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("The player record could not be saved: ") + e.what());
        return false;
    }
}
