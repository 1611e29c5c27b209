// How the rig fields of scenes and templates ("rigData": "circle.rig.json") find their documents on the
// desktop host.
#pragma once

namespace App {

// Rig graphics look named documents up through the resource kit, with one loader of the host's own that
// holds what scenes name for the process.
void InstallSceneRigLookup();

}  // namespace App
