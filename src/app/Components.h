// Registration of every component type scene files may name, and the host's default paths.
#pragma once

#include <string>

namespace App {

void RegisterAllComponents();
// Editor mode reads scripts from a plain folder; otherwise from bundles.
void ConfigureEditorScripts(bool editor, const std::string& scriptsDir);
// A path below the project's own folder (config, demo, content), found from the working folder first.
std::string DefaultPath(const std::string& relative);

}  // namespace App
