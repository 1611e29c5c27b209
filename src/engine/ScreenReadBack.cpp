// The installed screen read-back and PNG encoder.
#include "engine/ScreenReadBack.h"

#include <stdexcept>
#include <utility>

namespace Engine {
namespace {
ScreenReadBack::Source& Current() {
    static ScreenReadBack::Source source;  // main thread only, like the scene it reads
    return source;
}
}  // namespace

void ScreenReadBack::Install(Source source) {
    Current() = std::move(source);
}

void ScreenReadBack::Uninstall() {
    Current() = {};
}

bool ScreenReadBack::Installed() {
    return Current().readScreen && Current().encodePng;
}

RgbImage ScreenReadBack::ReadScreen() {
    if (!Current().readScreen) throw std::runtime_error("no screen read-back in this run");
    return Current().readScreen();
}

std::vector<uint8_t> ScreenReadBack::EncodePng(const RgbImage& image) {
    if (!Current().encodePng) throw std::runtime_error("no PNG encoder in this run");
    return Current().encodePng(image);
}

}  // namespace Engine
