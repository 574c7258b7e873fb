/*
 * Scans the popup table for a kind; moving the row at index 9 changes the fallback.
 */
#include "core/LocalConfig.h"

std::string LocalConfig::GetPopup(popup key) {
    for (const auto& [kind, name] : lstPopup) {
        if (kind == key) return name;
    }
    return lstPopup[9].second;
}
