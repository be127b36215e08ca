// Runs commands several times and prints, a line each, the median wall time
// in seconds and the largest peak resident memory in kilobytes, as
// "seconds,kilobytes", "timeout,kilobytes" when a run outlives the time
// limit, or "failed,kilobytes" (and exits 1) when one fails.
//   measure RUNS LIMIT_SECONDS STDOUT_FILE -- COMMAND ARGS...
//           [:: STDOUT_FILE -- COMMAND ARGS...]...
// Several commands run in turn, round after round. Long runs cut the count:
// the median of a few long runs is steady enough.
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
#include <utility>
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

// One command to time: where its standard output goes, its words, and what
// its runs gave so far.
struct Timed {
  const char* stdoutFile = nullptr;
  std::vector<char*> command;  // ended by a null
  std::vector<double> times;
  long kilobytes = 0;
  bool timedOut = false, failed = false, done = false;
};

// Splits "OUT -- COMMAND... [:: OUT -- COMMAND...]..." into commands;
// returns false when a group is malformed.
bool parseGroups(int argc, char** argv, std::vector<Timed>& groups) {
  for (int i = 0; i < argc;) {
    if (i + 2 >= argc || std::strcmp(argv[i + 1], "--") != 0) return false;
    Timed timed;
    timed.stdoutFile = argv[i];
    i += 2;
    while (i < argc && std::strcmp(argv[i], "::") != 0) {
      timed.command.push_back(argv[i++]);
    }
    if (timed.command.empty()) return false;
    timed.command.push_back(nullptr);
    groups.push_back(std::move(timed));
    if (i < argc) ++i;  // past "::"
  }
  return !groups.empty();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Timed> groups;
  if (argc < 6 || !parseGroups(argc - 3, argv + 3, groups)) {
    std::fprintf(stderr,
                 "Usage: measure RUNS LIMIT_SECONDS STDOUT_FILE -- COMMAND"
                 " [:: STDOUT_FILE -- COMMAND]...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const double limit = std::atof(argv[2]);
  // Round after round, each command still running once in turn, so that a
  // burst of load from other processes meets all of them alike and the
  // ratios of their medians hold.
  for (int round = 0; round < runs; ++round) {
    bool any = false;
    for (Timed& timed : groups) {
      if (timed.done) continue;
      any = true;
      const Outcome outcome =
          runOnce(timed.command.data(), timed.stdoutFile, limit);
      timed.kilobytes = std::max(timed.kilobytes, outcome.kilobytes);
      if (outcome.failed || outcome.timedOut) {
        timed.failed = outcome.failed;
        timed.timedOut = outcome.timedOut;
        timed.done = true;
        if (outcome.failed) {
          std::fprintf(stderr, "measure: %s failed\n", timed.command[0]);
        }
        continue;
      }
      timed.times.push_back(outcome.seconds);
      timed.done = outcome.seconds > 10 ||
                   (outcome.seconds > 1 && timed.times.size() >= 3);
    }
    if (!any) break;
  }
  bool failed = false;
  for (Timed& timed : groups) {
    if (timed.failed) {
      std::printf("failed,%ld\n", timed.kilobytes);
      failed = true;
    } else if (timed.timedOut) {
      std::printf("timeout,%ld\n", timed.kilobytes);
    } else {
      std::sort(timed.times.begin(), timed.times.end());
      std::printf("%.6f,%ld\n", timed.times[timed.times.size() / 2],
                  timed.kilobytes);
    }
  }
  return failed ? 1 : 0;
}
