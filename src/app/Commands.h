// The subcommands of the vantra executable. Each Add*Command creates its subcommand on `cli`; when the
// user picks it, CLI11 runs its callback, which stores in `selected` the action that main() then runs.
#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace App {

using Action = std::function<int()>;

void AddRunCommand(CLI::App& cli, Action& selected);
void AddServeCommand(CLI::App& cli, Action& selected);
void AddGameServerCommand(CLI::App& cli, Action& selected);
void AddPackCommand(CLI::App& cli, Action& selected);
void AddPublishCommand(CLI::App& cli, Action& selected);
void AddCollectorCommand(CLI::App& cli, Action& selected);

}  // namespace App
