#pragma once
// Writing level maps: the text of numbers as the platform's XML serialiser reads them, the
// template name behind a laid-out piece's object name, the order the pieces are written in,
// and the map file itself, replaced in one step.

#include <filesystem>
#include <string>
#include <string_view>

#include "level/LevelData.h"

// A float as element text: the shortest text that reads back to the same value, with
// infinities and not-a-number spelled "INF", "-INF" and "NaN" as XML schema numbers are.
std::string FormatMapNumber(float value);

// The template name of a laid-out piece: every "(Clone)", "(3)" and the like is removed and the
// rest trimmed, so "Ramp (3)" and "Ramp(Clone)" are both "Ramp".
std::string TemplateNameOf(std::string_view objectName);

// The pieces reordered by straight-line distance from the first piece named "StartLine" (the
// origin when there is none), nearest first; pieces at equal distance keep their order.
LevelData SortPieces(LevelData rawData);

// The file of map number `level` in a data folder: <data>/Level/Level<level>.xml.
std::filesystem::path MapFilePath(const std::filesystem::path& dataDir, int level);

// Writes `data` as the map file `file`, replacing it in one step. False, with a one-line
// reason in `error`, when it could not be written; the previous file is then intact.
bool SaveMapFile(const LevelData& data, const std::filesystem::path& file, std::string& error);
