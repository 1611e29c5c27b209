// How the clip fields of scenes and templates ("clip": "click.wav") find their audio clips on the desktop
// host.
#pragma once

namespace App {

// Audio sources look named clips up through the resource kit, with one loader of the host's own that holds
// what scenes name for the process (the resource manager's release policies do not reach it).
void InstallSceneClipLookup();

}  // namespace App
