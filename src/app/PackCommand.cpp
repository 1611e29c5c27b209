// The pack subcommand: builds a streaming assets folder S from a source tree.
#include <iostream>
#include <memory>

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
        auto scripts = PackScripts(o.src + "/scripts", o.out, o.platform, BuildSettings::ScriptXorKey());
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
    CLI::App* pack = cli.add_subcommand("pack", "Build a streaming assets folder from a source tree (SRC/scripts: Lua)");
    pack->add_option("SRC", options->src, "Source tree")->required();
    pack->add_option("OUT", options->out, "Output folder (becomes S)")->required();
    pack->add_option("--settings", options->settingsFile, "Channel build settings with the script XOR key");
    pack->add_option("--platform", options->platform, "Platform folder name")->capture_default_str();
    pack->callback([options, &selected] { selected = [options] { return Pack(*options); }; });
}

}  // namespace App
