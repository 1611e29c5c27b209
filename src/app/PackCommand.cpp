// The pack subcommand: builds the content tree (S, and the content server's hot-update root) from a source
// tree.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "app/Commands.h"
#include "app/Components.h"
#include "app/pack/ContentPacker.h"
#include "shell/BuildSettings.h"
#include "shell/GlobalDefine.h"

namespace App {

namespace {
// The flags fill src, out, platform and settingsFile; the XOR key, channel family and resource
// version inside input have no flag and are set by Pack from the settings file.
struct PackOptions {
    PackInput input;
    std::string settingsFile;
};

// Takes the options by value because it completes input itself, which leaves the parsed copy
// untouched. A std::exception, whether from the settings or from packing, ends as exit code 2.
int Pack(PackOptions o) {
    try {
        BuildSettings::LoadFile(o.settingsFile);
        GlobalDefine::Reset();  // the channel family comes from the settings just read
        o.input.xorKey = BuildSettings::ScriptXorKey();
        o.input.channelFamily = GlobalDefine::ChannelStr();
        o.input.resVersion = BuildSettings::GameResVersion();
        PackSummary s = PackContent(o.input);
        // Warnings go to stderr and leave the exit code at 0, so stdout carries only the summary.
        for (const std::string& w : s.warnings) std::cerr << "vantra pack: warning: " << w << "\n";
        std::cout << "packed " << s.scripts << " scripts, " << s.resourceBundles << " resource bundles ("
                  << s.assets << " assets)"
                  << (s.channelArt ? ", the channel art of " + o.input.channelFamily : "") << " into "
                  << o.input.out << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "vantra pack: " << e.what() << "\n";
        return 2;
    }
}
}  // namespace

void AddPackCommand(CLI::App& cli, Action& selected) {
    // Shared because CLI11 writes the parsed values into these fields after this function has
    // returned; the callback and the stored action each hold a share.
    auto options = std::make_shared<PackOptions>();
    // Set before add_option, since capture_default_str records the value the field holds at that
    // moment.
    options->settingsFile = DefaultPath("config/default.ini");
    CLI::App* pack = cli.add_subcommand(
        "pack",
        "Build the content tree from a source tree (SRC/scripts: Lua; SRC/proto: message catalogues; "
        "SRC/assets/<bundle>/ and SRC/resources/<bundle>/: resource bundles; SRC/hotfix: the update screen's "
        "art)");
    pack->add_option("SRC", options->input.src, "Source tree")->required();
    pack->add_option("OUT", options->input.out, "Output folder: S, and the server's hot-update root")
        ->required();
    pack->add_option("--settings", options->settingsFile,
                     "Channel build settings (script XOR key, channel, resource version)")
        ->capture_default_str();
    pack->add_option("--platform", options->input.platform, "Platform folder name of the bundles")
        ->capture_default_str();
    pack->callback([options, &selected] { selected = [options] { return Pack(*options); }; });
}

}  // namespace App
