// The current sound player.
#include "engine/AudioOutput.h"

namespace Engine {
namespace {
AudioOutput* current = nullptr;  // main thread only
}

AudioOutput* AudioOutput::Current() {
    return current;
}

void AudioOutput::Install(AudioOutput* output) {
    current = output;
}

void AudioOutput::Uninstall(AudioOutput* output) {
    if (current == output) current = nullptr;
}

}  // namespace Engine
