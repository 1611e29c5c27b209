// The driver's inner steps shared by its files: tasks on the entry component, the download pass, the
// placement of fetched files and small text helpers.
#pragma once

#include <string>

#include "engine/Task.h"

namespace HotFixSteps {

// Starts `task` on the entry component (the owner of every driver task) and returns what to wait on.
Engine::TaskHandle OnMain(Engine::Task task);
// The download pass over the key lists. `handedOver`: started by the comparison of the run that holds
// the driver; otherwise it waits until no run or pass is under way.
Engine::Task DownloadPass(bool handedOver);
// Moves the module list and resource table this run fetched into place (those that arrived).
void PlaceCompanionFiles();
// Promotion after a complete pass: bundles flushed, companion files, then each manifest by flush and rename.
void PromoteManifests();
// The entry's ResourceSize in bytes; a value that is not decimal counts 0, with a warning naming the entry.
double SizeInBytes(const std::string& name, const std::string& size);
// A byte total in decimal ("25165824").
std::string FormatBytes(double bytes);
// `text` with control bytes, backslashes and quotes written as escapes, for one log line.
std::string Printable(const std::string& text);

}  // namespace HotFixSteps
