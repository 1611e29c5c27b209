// The thread `vantra run` runs the shell on: one whose native stack is large enough for any script.
#pragma once

#include <functional>

namespace App {

// Runs `work` on a thread with Lua::kScriptStackBytes of stack and returns its result; an exception it
// throws is rethrown here. When the system cannot make such a thread, says so on stderr and runs `work`
// on the calling thread.
int RunOnScriptThread(const std::function<int()>& work);

}  // namespace App
