// The publish subcommand: puts a packed tree on a content server's folder, bundles first, manifests last.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/Commands.h"
#include "app/Components.h"
#include "app/publish/PublishPlan.h"
#include "app/publish/Publisher.h"
#include "shell/BuildSettings.h"
#include "shell/GlobalDefine.h"
#include "shell/entry/Main.h"

namespace App {

namespace {
// discovery stays empty unless --discovery is given, which is how Publish tells a missing flag
// from one with a text.
struct PublishOptions {
    std::string tree;
    std::string base;
    std::string settingsFile;
    std::optional<std::string> discovery;
};

// Works in two stages with their own exit codes: settings, arguments and the plan come first and
// fail with 2, while writing the files and the discovery text fails with 1. A caller can thus tell
// unusable input from a failed write.
int Publish(const PublishOptions& o) {
    namespace fs = std::filesystem;
    PublishPlan plan;
    fs::path root;
    try {
        BuildSettings::LoadFile(o.settingsFile);
        GlobalDefine::Reset();  // the channel family comes from the settings just read
        if (o.discovery && !Main::ParseDiscovery(*o.discovery))
            throw std::runtime_error("--discovery: a device cannot read \"" + *o.discovery +
                                     "\" (server type;game server address;1 to turn hot update on)");
        std::error_code ec;
        // A base that does not exist yet passes; an existing path of another kind is refused. The
        // error_code overloads report trouble without throwing.
        if (fs::exists(o.base, ec) && !fs::is_directory(o.base, ec))
            throw std::runtime_error(o.base + " is not a folder");
        plan = PlanPublish(o.tree, GlobalDefine::ChannelStr());
        // The sub-channel appears twice in the path: with base www and sub-channel abc the files
        // go below www/abc/abc.
        const std::string& sub = BuildSettings::SubChannel();
        root = fs::path(o.base) / sub / sub;
    } catch (const std::exception& e) {
        std::cerr << "vantra publish: " << e.what() << "\n";
        return 2;
    }
    try {
        for (const std::string& w : plan.warnings) std::cerr << "vantra publish: warning: " << w << "\n";
        PublishResult r = PublishFiles(o.tree, root, plan.files);
        std::cout << "published " << r.written << " files (" << r.unchanged << " unchanged) to "
                  << root.string() << "\n";
        // Written after the files, so a PublishFiles that throws leaves the discovery text as it
        // was.
        if (o.discovery) {
            // Named after the channel, not the sub-channel, and placed directly below the base:
            // base www and channel abc give www/ServerPath/abc.txt.
            fs::path path = fs::path(o.base) / "ServerPath" / (BuildSettings::Channel() + ".txt");
            PublishText(path, *o.discovery);
            std::cout << "discovery " << path.string() << ": " << *o.discovery << "\n";
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "vantra publish: " << e.what() << "\n";
        return 1;
    }
}
}  // namespace

void AddPublishCommand(CLI::App& cli, Action& selected) {
    auto options = std::make_shared<PublishOptions>();
    options->settingsFile = DefaultPath("config/default.ini");
    CLI::App* publish = cli.add_subcommand(
        "publish",
        "Put a packed tree on a content server's folder (BASE/<sub-channel>/<sub-channel>), bundles "
        "first and manifests last, each file by rename");
    publish->add_option("TREE", options->tree, "A tree vantra pack wrote")->required();
    publish->add_option("BASE", options->base, "The content server's base folder")->required();
    publish->add_option("--settings", options->settingsFile, "Channel build settings (channel, sub-channel)")
        ->capture_default_str();
    publish->add_option("--discovery", options->discovery,
                        "Also write BASE/ServerPath/<channel>.txt with this text (type;address;1)");
    // Parsing only stores the action; nothing is published until the caller invokes selected.
    publish->callback([options, &selected] { selected = [options] { return Publish(*options); }; });
}

}  // namespace App
