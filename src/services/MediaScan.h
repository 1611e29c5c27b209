// Asking Android's media scanner to register a new file, so that it shows up in the gallery.
#pragma once

#include <string>

// Through the Android bridge: a media-scanner connection made with the current activity and no client,
// then its static "scanFile" with the activity, the one path, no MIME types and no callback. Where there is
// no bridge, no activity or no scanner, one warning line says why and nothing else happens (the file
// stays written). Main thread only.
void RequestMediaScan(const std::string& path);
