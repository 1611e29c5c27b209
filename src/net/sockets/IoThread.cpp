// Running an io_context on its own thread; a handler's exception never leaves the thread.
#include "net/sockets/IoThread.h"

namespace Net::Sockets {

IoThread::IoThread() : _work(asio::make_work_guard(_io)) {
    _thread = std::thread([this] {
        for (;;) {
            try {
                _io.run();
                return;
            } catch (...) {
                // Handlers swallow their own failures; anything that still escapes must not end the loop.
            }
        }
    });
}

IoThread::~IoThread() {
    Stop();
}

void IoThread::Stop() {
    if (!_thread.joinable()) return;
    _work.reset();
    _io.stop();
    _thread.join();  // never called from the thread itself: handlers do not own their network
}

}  // namespace Net::Sockets
