#pragma once
// Write-through saves from the menus: the whole record, at once, after each change a player
// must not lose. A save the store refuses is logged, told to the player by the save notice, and
// the game goes on; the record stays in memory, so the next save writes it whole.

// Saves GameController::Instance's record. False when there is none or the store refused it.
bool SavePlayerRecord();
