// The demo end to end, as `make run` runs it: content server, game server, the demo packed into S, an
// update of it published, and the shell started twice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "integration/Subprocess.h"

TEST(Demo, TakesThePublishedUpdateThenRunsEveryStepAgainstTheLocalServersAndQuitsByItself) {
    std::string dir = "/tmp/vantra-demo-test-" + std::to_string(::getpid());
    std::string command = "VANTRA_DEMO_DIR=" + dir + " bash " + TestSupport::SourcePath("scripts/run-demo") +
                          " " + TestSupport::VantraPath() + " 60 2>&1; status=$?; rm -rf " + dir +
                          "; exit $status";
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    ASSERT_TRUE(pipe);
    std::string output;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe.get())) output.append(buf, n);
    int status = pclose(pipe.release());
    EXPECT_EQ(status, 0) << output;
    for (const char* line :
         {"初始化服务器完成.......127.0.0.1", "demo: session state 1", "demo: echo came back: 你好, server",
          "demo: chat from demo player: hello from the demo", "demo: http session 1, requests 2",
          // The chat line in a cell from the pool of the packed template, collected at the end.
          "demo: chat line in pooled cell chatcell.template: demo player: hello from the demo",
          "demo: 1 chat cell(s) collected into their pool", "demo: every step done", "recv #1 LOGIN_REQUEST",
          // The music through AudioMgr, and the scene's click on the echo.
          "demo: music music.wav (3.2 s) playing: true", "demo: click click.wav playing: true",
          // The first start fetches the changed script and runs it; the second fetches nothing.
          "run-demo: the first start downloaded 1 bundle(s) and ran the scripts 1.1, from the published "
          "update",
          "run-demo: the second start downloaded 0 bundle(s) and ran the scripts 1.1, from the published "
          "update"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    EXPECT_EQ(output.find("demo: scripts 1.0"), std::string::npos) << output;
}
