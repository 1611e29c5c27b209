// The shell's thread with the stack the scripts need (LuaJIT checks only its own Lua stack).
#include "app/host/ScriptThread.h"

#include <iostream>
#include <string>

#include "engine/ThreadStack.h"
#include "lua/binding/ResumeDepth.h"

namespace App {

int RunOnScriptThread(const std::function<int()>& work) {
    int code = 0;
    std::string error;
    auto run = [&] { code = work(); };
    if (Engine::RunOnStack(Lua::kScriptStackBytes, run, error)) return code;
    std::cerr << "vantra: cannot make a thread with a " << (Lua::kScriptStackBytes >> 20) << " MiB stack ("
              << error << "); deep recursion in scripts may crash this run\n";
    return work();
}

}  // namespace App
