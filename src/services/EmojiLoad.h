// The emoji table's load from the application package, in steps an engine task or a script can drive.
#pragma once

#include <string>

#include "engine/WebRequest.h"

class SaveChat;

class EmojiLoad {
public:
    // Starts reading the table through the engine's web request.
    EmojiLoad();
    // The table's place: the package's assets root is the streaming assets folder S.
    static std::string Address();

    bool IsDone() const { return _request.isDone(); }
    // `co_await load.Wait()` resumes a task in the frame the read ends.
    Engine::WebRequest::Awaiter Wait() { return _request.Send(); }
    // Logs the outcome. Only a finished read without an error sets the table's text into `chat.emojiText`;
    // otherwise the logged error is the address followed by "下载失败" and emojiText keeps its value.
    void Finish(SaveChat& chat) const;

private:
    Engine::WebRequest _request;
};
