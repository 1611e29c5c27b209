// How the picture fields of scenes and templates (an Image's "sprite", an EmojiText's "atlas") find their
// pictures on the desktop host, and where emoji labels read the emoji table.
#pragma once

namespace App {

// Pictures named by scenes are looked up through the resource kit (as sprites), with one loader of the
// host's own that holds them for the process; emoji labels read the chat store's emojiText.
void InstallScenePictures();

}  // namespace App
