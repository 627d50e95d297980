// Start-up benchmark of the real game: the time from exec to the first race frame on screen, and the
// resident memory after some seconds of driving, over several starts; prints each start and the medians.
// Run from a game folder's bin/ under an X display of its own (startup.sh prepares both):
//   bench_startup game [starts, default 5] [--remove folder]
// "--remove folder": deletes that folder (and what it holds) before every start, for a cold cache.
//
// The first race frame is the first change of the window's contents after the game has printed
// "---NEW RACE---": the X server's damage extension reports every swap of the window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr double kDrivingSeconds = 10;
constexpr double kGiveUpSeconds = 60;
constexpr const char* kRaceLine = "---NEW RACE---";

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Start {
  double firstFrameMs = 0;
  double firstFrameCpuMs = 0;  // processor time of all the game's threads: steadier on a busy machine
  double mainThreadCpuMs = 0;  // of the main thread alone: the critical path while nothing waits
  long rssKb = 0;              // after the driving
  long rssAnonKb = 0;          // of which the process's own memory, not mapped files
};

// The game's output to a pipe, the X display watching the root window for the game's window.
struct GameRun {
  Display* display = nullptr;
  int damageEvent = 0;
  pid_t pid = 0;
  int output = -1;
  Window window = 0;
  Damage damage = 0;
  bool raceAnnounced = false;
  std::string text;

  bool launch(const char* game) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(pipeEnds[1], STDOUT_FILENO);
      close(pipeEnds[0]);
      execl(game, game, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeEnds[1]);
    output = pipeEnds[0];
    return pid > 0;
  }

  // Reads what the game printed; false once the game has closed its output.
  bool readOutput() {
    char buffer[4096];
    ssize_t got = read(output, buffer, sizeof buffer);
    if (got <= 0) return false;
    text.append(buffer, static_cast<size_t>(got));
    if (!raceAnnounced && text.find(kRaceLine) != std::string::npos) {
      raceAnnounced = true;
      if (damage) XDamageSubtract(display, damage, None, None);  // what came before is not the race
      XFlush(display);
    }
    return true;
  }

  // True when a race frame reached the window.
  bool handleEvent(const XEvent& event) {
    if (event.type == MapNotify && !window) {
      window = event.xmap.window;
      damage = XDamageCreate(display, window, XDamageReportNonEmpty);
      XFlush(display);
      return false;
    }
    if (event.type != damageEvent + XDamageNotify) return false;
    // A late report of the start before is not this game's.
    if (!damage || reinterpret_cast<const XDamageNotifyEvent&>(event).damage != damage) return false;
    XDamageSubtract(display, damage, None, None);
    XFlush(display);
    return raceAnnounced;
  }

  // Waits for the given seconds, or until a race frame when untilRaceFrame; keeps the game's output
  // flowing. False when the game ended or nothing came in time.
  bool pump(double seconds, bool untilRaceFrame) {
    const Clock::time_point start = Clock::now();
    for (;;) {
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (handleEvent(event) && untilRaceFrame) return true;
      }
      const double left = seconds - secondsSince(start);
      if (left <= 0) return !untilRaceFrame;
      pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {output, POLLIN, 0}};
      poll(fds, 2, static_cast<int>(left * 1000) + 1);
      if ((fds[1].revents & (POLLIN | POLLHUP)) && !readOutput()) return false;
    }
  }

  void sendKey(KeySym key, bool press) {
    XKeyEvent event{};
    event.type = press ? KeyPress : KeyRelease;
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.keycode = XKeysymToKeycode(display, key);
    event.same_screen = True;
    event.time = CurrentTime;
    XSendEvent(display, window, True, press ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent*>(&event));
    XSync(display, False);
  }

  // Accelerate, steer a little, brake, as a player might, for about kDrivingSeconds.
  bool drive() {
    struct Hold {
      KeySym key;
      double seconds;
    };
    const Hold pattern[] = {{XK_w, 2}, {XK_a, 0.3}, {XK_d, 0.3}, {XK_s, 1.5}};
    const Clock::time_point start = Clock::now();
    while (secondsSince(start) < kDrivingSeconds) {
      for (const Hold& hold : pattern) {
        sendKey(hold.key, true);
        bool alive = pump(hold.seconds, false);
        sendKey(hold.key, false);
        if (!alive) return false;
      }
    }
    return true;
  }

  void end() {
    if (damage) XDamageDestroy(display, damage);
    XSync(display, False);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(output);
  }
};

long statusKb(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return 0;
}

// User and system time from a stat file: of all threads in /proc/<pid>/stat, of one in
// /proc/<pid>/task/<tid>/stat.
double processorMs(const std::string& statFile) {
  std::ifstream stat(statFile);
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t afterName = text.rfind(')');
  if (afterName == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::string field;
  for (char c : text.substr(afterName + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // Fields 14 and 15 of the file (utime, stime) are the 12th and 13th after the name.
  if (fields.size() < 13) return 0;
  const double ticks = std::atof(fields[11].c_str()) + std::atof(fields[12].c_str());
  return 1000.0 * ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool runOnce(Display* display, int damageEvent, const char* game, Start& start) {
  GameRun run;
  run.display = display;
  run.damageEvent = damageEvent;
  const Clock::time_point exec = Clock::now();
  if (!run.launch(game)) return false;
  bool ok = run.pump(kGiveUpSeconds, true);
  start.firstFrameMs = 1000.0 * secondsSince(exec);
  const std::string proc = "/proc/" + std::to_string(run.pid);
  start.firstFrameCpuMs = processorMs(proc + "/stat");
  start.mainThreadCpuMs = processorMs(proc + "/task/" + std::to_string(run.pid) + "/stat");
  ok = ok && run.drive();
  start.rssKb = statusKb(run.pid, "VmRSS:");
  start.rssAnonKb = statusKb(run.pid, "RssAnon:");
  run.end();
  return ok;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_startup game [starts] [--remove folder]\n");
    return 2;
  }
  const char* game = argv[1];
  const int starts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const char* removeBefore = argc > 4 && std::string(argv[3]) == "--remove" ? argv[4] : nullptr;

  Display* display = XOpenDisplay(nullptr);
  int damageEvent = 0, damageError = 0;
  if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "no X display with the damage extension\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  std::vector<double> frameMs, cpuMs, mainMs, rssMb, anonMb;
  for (int n = 0; n < starts; ++n) {
    std::error_code ignored;
    if (removeBefore) std::filesystem::remove_all(removeBefore, ignored);
    Start start;
    if (!runOnce(display, damageEvent, game, start)) {
      std::fprintf(stderr, "start %d: no race frame, or the game ended early\n", n + 1);
      return 1;
    }
    std::printf(
        "start %d: first race frame after %.0f ms (processor %.0f ms, main thread %.0f ms); after %.0f s of "
        "driving %.0f MB "
        "resident (%.0f MB its own)\n",
        n + 1, start.firstFrameMs, start.firstFrameCpuMs, start.mainThreadCpuMs, kDrivingSeconds,
        start.rssKb / 1024.0, start.rssAnonKb / 1024.0);
    frameMs.push_back(start.firstFrameMs);
    cpuMs.push_back(start.firstFrameCpuMs);
    mainMs.push_back(start.mainThreadCpuMs);
    rssMb.push_back(start.rssKb / 1024.0);
    anonMb.push_back(start.rssAnonKb / 1024.0);
  }
  std::printf(
      "median of %d starts: first race frame %.0f ms (processor %.0f ms, main thread %.0f ms), resident %.0f "
      "MB (%.0f MB its "
      "own)\n",
      starts, median(frameMs), median(cpuMs), median(mainMs), median(rssMb), median(anonMb));
  return 0;
}
