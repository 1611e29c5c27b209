// The pack subcommand: builds a streaming assets folder S from a source tree.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <CLI/CLI.hpp>

#include "app/Commands.h"
#include "app/pack/ScriptPacker.h"
#include "shell/BuildSettings.h"

namespace App {

namespace {
struct PackOptions {
    std::string src;
    std::string out;
    std::string settingsFile;
    std::string platform = "Android";
};

int Pack(const PackOptions& o) {
    try {
        if (!o.settingsFile.empty()) BuildSettings::LoadFile(o.settingsFile);
        // The message catalogues travel as script modules beside the sources: both are staged in a
        // temporary folder, so the source tree stays as it is.
        namespace fs = std::filesystem;
        if (!fs::is_directory(o.src + "/scripts")) throw std::runtime_error("no scripts folder in " + o.src);
        fs::path staging = fs::temp_directory_path() / ("vantra-pack-" + std::to_string(::getpid()));
        fs::remove_all(staging);
        fs::copy(o.src + "/scripts", staging, fs::copy_options::recursive);
        std::vector<PackedScript> scripts;
        try {
            WriteProtoModules(o.src + "/proto", staging.string());
            scripts = PackScripts(staging.string(), o.out, o.platform, BuildSettings::ScriptXorKey());
        } catch (...) {
            fs::remove_all(staging);
            throw;
        }
        fs::remove_all(staging);
        std::cout << "packed " << scripts.size() << " scripts into " << o.out << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "vantra pack: " << e.what() << "\n";
        return 2;
    }
}
}  // namespace

void AddPackCommand(CLI::App& cli, Action& selected) {
    auto options = std::make_shared<PackOptions>();
    CLI::App* pack = cli.add_subcommand("pack", "Build a streaming assets folder from a source tree (SRC/scripts: Lua; SRC/proto: message catalogues)");
    pack->add_option("SRC", options->src, "Source tree")->required();
    pack->add_option("OUT", options->out, "Output folder (becomes S)")->required();
    pack->add_option("--settings", options->settingsFile, "Channel build settings with the script XOR key");
    pack->add_option("--platform", options->platform, "Platform folder name")->capture_default_str();
    pack->callback([options, &selected] { selected = [options] { return Pack(*options); }; });
}

}  // namespace App
