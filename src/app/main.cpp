// The vantra executable: parses the command line and runs the chosen subcommand.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/Commands.h"

int main(int argc, char** argv) {
    CLI::App cli{"vantra: a native runtime for mobile games whose logic is Lua, with a desktop host"};
    cli.require_subcommand(1);
    App::Action selected;
    App::AddRunCommand(cli, selected);
    App::AddServeCommand(cli, selected);
    App::AddGameServerCommand(cli, selected);
    App::AddPackCommand(cli, selected);
    App::AddPublishCommand(cli, selected);
    App::AddCollectorCommand(cli, selected);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        // Bad flags are a one-line error and exit code 2.
        std::cerr << "vantra: " << e.what() << "\n";
        return 2;
    }
    return selected ? selected() : 2;
}
