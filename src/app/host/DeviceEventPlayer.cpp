// Delivery of replayed device events to the scene, the input and the application.
#include "app/host/DeviceEventPlayer.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Message.h"
#include "engine/World.h"

namespace App {

void DeviceEventPlayer::DeliverDue(double gameTime) {
    while (_next < _events.size() && _events[_next].time <= gameTime) {
        const DeviceEvent& e = _events[_next++];
        Engine::World& world = Engine::World::Current();
        switch (e.kind) {
            case DeviceEvent::Kind::Message:
                // As a native layer does: find the object by name, then call the operation with one string.
                Engine::SendMessage(Engine::GameObject::Find(e.object), e.operation, e.argument);
                break;
            case DeviceEvent::Kind::Key:
                Engine::Input::PressKey(Engine::KeyCode::Escape);
                Engine::Input::ReleaseKey(Engine::KeyCode::Escape);  // held for this frame only
                break;
            case DeviceEvent::Kind::Pointer: {
                Engine::Vector2 at{e.x, e.y};
                if (e.argument == "move") Engine::Input::PointerMove(at);
                if (e.argument == "down" || e.argument == "tap") Engine::Input::PointerDown(0, at);
                if (e.argument == "up" || e.argument == "tap") Engine::Input::PointerUp(0, at);
                break;
            }
            case DeviceEvent::Kind::Acceleration:
                Engine::Input::SetAcceleration({e.x, e.y, e.z});
                break;
            case DeviceEvent::Kind::Focus:
                world.SendFocus(e.argument == "true");
                break;
            case DeviceEvent::Kind::Pause:
                world.SendPause(e.argument == "true");
                break;
            case DeviceEvent::Kind::Quit:
                Engine::Application::Quit(0);
                break;
        }
    }
}

}  // namespace App
