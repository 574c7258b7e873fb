// kestrova-record: look at and edit the stored player record.
//
//   kestrova-record decode                  Base64 record on stdin  -> JSON of every member on stdout
//   kestrova-record encode                  JSON on stdin           -> Base64 record on stdout
//   kestrova-record show --save-dir DIR     the record stored in DIR's preferences, as JSON
//   kestrova-record put  --save-dir DIR     JSON on stdin replaces the stored record
//
// Any failure prints one line on stderr; bad input exits with 2 and leaves the store as it was; a
// store that cannot be read or written exits with 1. `show` opens the store read-only.

#include <filesystem>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "core/record/RecordCodec.h"
#include "core/record/RecordJson.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {

constexpr int kBadInput = 2;
constexpr int kStoreFailure = 1;

struct Failure {
    int code;
    std::string message;
};

std::string ReadStdin() {
    std::ostringstream text;
    text << std::cin.rdbuf();
    return text.str();
}

// A record pasted from a file or a terminal ends with a newline; the stored text never has any.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

PlayerModel DecodeOrFail(std::string_view text) {
    record::DecodedRecord decoded = record::DecodeRecord(Trimmed(text));
    if (!decoded) {
        // The Base64 reader's messages already say "not Base64: ...".
        const std::string what = decoded.failure == record::RecordFailure::NotBase64        ? ""
                                 : decoded.failure == record::RecordFailure::NotPlayerModel ? "not a player record: "
                                                                                              : "not a readable record: ";
        throw Failure{kBadInput, what + decoded.message};
    }
    return std::move(*decoded.record);
}

PlayerModel RecordFromJsonText(const std::string& text) {
    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw Failure{kBadInput, std::string("not JSON: ") + e.what()};
    }
    try {
        return record::RecordFromJson(json);
    } catch (const record::RecordJsonError& e) {
        throw Failure{kBadInput, std::string("not a player record: ") + e.what()};
    }
}

std::string EncodeOrFail(const PlayerModel& player) {
    try {
        return record::EncodeRecord(player);
    } catch (const std::exception& e) {
        throw Failure{kBadInput, std::string("cannot store the record: ") + e.what()};
    }
}

void PrintJson(const PlayerModel& player) { std::cout << record::RecordToJson(player).dump(2) << "\n"; }

// Commands that only look open the store read-only: a damaged or foreign store is reported and
// left exactly as it is, never moved aside or replaced by a fresh one.
void OpenStoreToRead(const std::filesystem::path& saveDir) {
    if (!std::filesystem::exists(saveDir / "prefs.db")) {
        throw Failure{kBadInput, "no preferences store in " + saveDir.string()};
    }
    try {
        engine::Prefs::OpenReadOnly(saveDir);
    } catch (const engine::PrefsError& e) {
        throw Failure{kStoreFailure, std::string("cannot read the preferences store: ") + e.what()};
    }
}

void OpenStoreToWrite(const std::filesystem::path& saveDir) {
    try {
        engine::Prefs::Open(saveDir);
    } catch (const engine::PrefsError& e) {
        throw Failure{kStoreFailure, std::string("cannot open the preferences store: ") + e.what()};
    }
}

const std::string kKey(record::kApplicationIdentifier);

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Look at and edit Kestrova's stored player record"};
    app.require_subcommand(1);
    auto* decode = app.add_subcommand("decode", "Base64 record on stdin -> JSON on stdout");
    auto* encode = app.add_subcommand("encode", "JSON on stdin -> Base64 record on stdout");
    std::filesystem::path saveDir;
    bool raw = false;
    bool base64Input = false;
    auto* show = app.add_subcommand("show", "print the stored record as JSON");
    show->add_option("--save-dir", saveDir, "the game's save folder")->required();
    show->add_flag("--raw", raw, "print the stored Base64 text instead");
    auto* put = app.add_subcommand("put", "replace the stored record with the JSON on stdin");
    put->add_option("--save-dir", saveDir, "the game's save folder")->required();
    put->add_flag("--base64", base64Input, "stdin holds a Base64 record instead of JSON");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "kestrova-record: " << e.what() << "\n";
        return kBadInput;
    }

    // The record's own messages belong to this tool's one line, not to a second one from the log.
    engine::Debug::SetEcho(false);
    try {
        if (*decode) {
            PrintJson(DecodeOrFail(ReadStdin()));
        } else if (*encode) {
            std::cout << EncodeOrFail(RecordFromJsonText(ReadStdin())) << "\n";
        } else if (*show) {
            OpenStoreToRead(saveDir);
            if (!engine::Prefs::HasKey(kKey)) throw Failure{kBadInput, "no stored record in " + saveDir.string()};
            const std::string stored = engine::Prefs::GetString(kKey);
            if (raw) {
                std::cout << stored << "\n";
            } else {
                PrintJson(DecodeOrFail(stored));
            }
        } else if (*put) {
            // Everything is checked before the store is touched.
            const std::string input = ReadStdin();
            std::string text;
            if (base64Input) {
                DecodeOrFail(input);  // stored as given, once it is known to load
                text = std::string(Trimmed(input));
            } else {
                text = EncodeOrFail(RecordFromJsonText(input));
            }
            OpenStoreToWrite(saveDir);
            engine::Prefs::SetString(kKey, text);
        }
    } catch (const Failure& f) {
        std::cerr << "kestrova-record: " << f.message << "\n";
        return f.code;
    } catch (const engine::PrefsError& e) {
        std::cerr << "kestrova-record: preferences store: " << e.what() << "\n";
        return kStoreFailure;
    }
    std::cout.flush();
    return std::cout ? 0 : kStoreFailure;
}
