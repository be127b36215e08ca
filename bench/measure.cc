// Runs a command several times and prints the median wall time in seconds and
// the largest peak resident memory in kilobytes, as "seconds,kilobytes", or
// "timeout,kilobytes" when a run outlives the time limit.
//   measure RUNS LIMIT_SECONDS STDOUT_FILE -- COMMAND ARGS...
// Long runs cut the count: the median of a few long runs is steady enough.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Outcome {
  double seconds = 0;
  long kilobytes = 0;
  bool timedOut = false;
  bool failed = false;
};

Outcome runOnce(char** command, const char* stdoutFile, double limit) {
  Outcome outcome;
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(stdoutFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) dup2(out, 1);
    execvp(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    const double elapsed =
        std::chrono::duration<double>(Clock::now() - start).count();
    if (elapsed > limit) {
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      outcome.timedOut = true;
      break;
    }
    // Short runs are the ones whose time matters to the microsecond.
    usleep(elapsed < 0.05 ? 20 : 2000);
  }
  outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  outcome.kilobytes = usage.ru_maxrss;
  outcome.failed =
      !outcome.timedOut && (!WIFEXITED(status) || WEXITSTATUS(status) != 0);
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
    std::fprintf(stderr,
                 "Usage: measure RUNS LIMIT_SECONDS STDOUT_FILE -- COMMAND\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const double limit = std::atof(argv[2]);
  std::vector<double> times;
  long kilobytes = 0;
  for (int i = 0; i < runs; ++i) {
    const Outcome outcome = runOnce(argv + 5, argv[3], limit);
    kilobytes = std::max(kilobytes, outcome.kilobytes);
    if (outcome.failed) {
      std::fprintf(stderr, "measure: %s failed\n", argv[5]);
      return 1;
    }
    if (outcome.timedOut) {
      std::printf("timeout,%ld\n", kilobytes);
      return 0;
    }
    times.push_back(outcome.seconds);
    if (outcome.seconds > 10 || (outcome.seconds > 1 && times.size() >= 3)) {
      break;
    }
  }
  std::sort(times.begin(), times.end());
  std::printf("%.6f,%ld\n", times[times.size() / 2], kilobytes);
  return 0;
}
