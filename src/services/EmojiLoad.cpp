// Reading emoji.txt through the engine's web request and handing its text to the chat store.
#include "services/EmojiLoad.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "services/SaveChat.h"

EmojiLoad::EmojiLoad() : _request(Engine::WebRequest::Get(Address())) {
    (void)_request.Send();  // starts the transfer; a task awaits it through Wait()
}

std::string EmojiLoad::Address() {
    return Engine::Application::streamingAssetsPath() + "/emoji.txt";
}

void EmojiLoad::Finish(SaveChat& chat) const {
    if (!_request.isDone() || _request.result() != Engine::WebRequestResult::Success) {
        Engine::Debug::LogError(_request.url() + "下载失败");
        return;
    }
    Engine::Debug::Log("Emoji Text Load Finish..........");
    chat.emojiText = _request.text();
}
