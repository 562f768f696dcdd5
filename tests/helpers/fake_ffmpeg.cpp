// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the encoder that prints chosen ffmpeg-like lines on a
// timetable, for the orders the real encoder cannot be made to show.
//
// Script: FAKE_FFMPEG_SCRIPT names a file; with FAKE_FFMPEG_SCRIPT_DIR set, the
// file "<dir>/<input file name>.script" is taken instead when it exists. One
// command per line ('#' starts a comment):
//   banner            the input/output lines that echo both paths
//   status HH:MM:SS.xx  a progress line ending in \r
//   final [HH:MM:SS.xx] the final line with LPSNR= (default: the last position)
//   say TEXT          TEXT with \n \r \t and {in} {out} replaced
//   write N           appends N bytes to the output file (creating it)
//   copy PATH         the output becomes a copy of PATH ({in} {out} replaced), opened
//                     with O_TRUNC as the real encoder opens its output
//   waitfile PATH     waits, printing nothing, until PATH ({in} {out} replaced) exists
//   linger PATH       from now on a signal ends the encoder only once PATH exists
//                     (as the real one takes its time to finish the file)
//   sleep MS          waits; the clock stands still while the process is stopped
//   hold              waits for a signal, silent
//   keep HH:MM:SS.xx  repeats that progress line every 500 ms until a signal
//   crowd DIR PEAK SECONDS [SPEED]  encodes SECONDS of movie (25 frames a second)
//                     at a speed that follows the encoders running at once (each
//                     has a file in DIR while it runs): k of them turn out
//                     SPEED * min(k, PEAK) movie seconds per second together
//                     (SPEED 1 unless given), shared equally; a
//                     progress line with its frames every 100 ms, and the count k
//                     seen at each line appended to DIR/counts
//   exit CODE         exits with CODE (the end of the script exits 0)
// Like the real encoder: an existing output without -y is not overwritten
// (exit 1); on SIGINT or SIGTERM a final line with the last position is
// printed and the exit status is 255. SIGSTOP and SIGCONT act as on any process.
// FAKE_FFMPEG_REAL, if set, names the real encoder, which then answers the
// probes and looks at files ("-i FILE", "-hide_banner -i FILE"), so the intake
// and the output check read real files.
// A look at FILE waits first, while "<script dir>/<FILE's name>.lookwait" names a
// path that does not exist yet (so a test can hold an output check).
// FAKE_FFMPEG_LOG, if set, gets one line per conversion: the arguments joined by tabs;
// FAKE_FFMPEG_LOOK_LOG, if set, one line "-i<tab>FILE" per look at a file.
// A finished conversion ("final" with an existing output) notes what it made
// (the -vf scale size and the last position) beside the output's inode, in
// FAKE_FFMPEG_INFO_DIR (default /tmp/fake_ffmpeg_info-UID), and leaves the
// output's bytes alone. Run as "-hide_banner -i FILE" (no output), it
// describes FILE as the real encoder would: an H.264 stream of that size and
// length if such a note fits FILE as it is now (same inode and size), else an
// unreadable file.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {
volatile sig_atomic_t g_signal = 0;
std::string g_in, g_out, g_position = "00:00:00.00", g_lingerPath;

void onSignal(int sig) { g_signal = sig; }

void put(const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(2, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

std::string replaceAll(std::string text, const std::string &from, const std::string &to)
{
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

std::string expand(std::string text)
{
    text = replaceAll(text, "\\n", "\n");
    text = replaceAll(text, "\\r", "\r");
    text = replaceAll(text, "\\t", "\t");
    text = replaceAll(text, "{in}", g_in);
    return replaceAll(text, "{out}", g_out);
}

std::string clockText(double seconds)
{
    char text[32];
    const int whole = int(seconds);
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", whole / 3600, whole / 60 % 60, whole % 60,
                  int((seconds - whole) * 100));
    return text;
}

int filesIn(const std::string &dir, const std::string &prefix)
{
    int n = 0;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (const dirent *e = ::readdir(d))
            n += std::string(e->d_name).rfind(prefix, 0) == 0;
        ::closedir(d);
    }
    return n;
}

std::string finalLine(const std::string &position)
{
    return "frame=   20 fps=0.0 q=-1.0 LPSNR=Y:40.00 U:41.00 V:41.00 *:40.50 size=     550kB time=" + position
        + " bitrate=2245.6kbits/s speed=1.00x    \n";
}

[[noreturn]] void endBySignal()
{
    const timespec step{0, 10 * 1000 * 1000};
    while (!g_lingerPath.empty() && ::access(g_lingerPath.c_str(), F_OK) != 0)
        nanosleep(&step, nullptr);
    put(finalLine(g_position));
    put("Exiting normally, received signal " + std::to_string(int(g_signal)) + ".\n");
    std::_Exit(255);
}

// Sleeps in small steps and counts only the steps slept, so a stopped process
// resumes its timetable where it left it.
void sleepMs(long ms, bool forever = false)
{
    const timespec step{0, 10 * 1000 * 1000};
    for (long slept = 0; forever || slept < ms; slept += 10) {
        if (g_signal)
            endBySignal();
        nanosleep(&step, nullptr);
    }
    if (g_signal)
        endBySignal();
}
}

std::string scaleSize(const std::vector<std::string> &args)
{
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "-vf" && args[i + 1].rfind("scale=", 0) == 0) {
            std::string size = args[i + 1].substr(6);
            const size_t colon = size.find(':');
            if (colon != std::string::npos)
                size[colon] = 'x';
            return size;
        }
    return "640x480";
}

std::string infoDir()
{
    if (const char *dir = std::getenv("FAKE_FFMPEG_INFO_DIR"))
        return dir;
    return "/tmp/fake_ffmpeg_info-" + std::to_string(::getuid());
}

std::string infoPath(const struct stat &st)
{
    return infoDir() + "/" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

void noteInfo(const std::string &size)
{
    struct stat st {};
    if (::stat(g_out.c_str(), &st) != 0)
        return;
    ::mkdir(infoDir().c_str(), 0700);
    std::ofstream(infoPath(st), std::ios::trunc) << st.st_size << " " << size << " " << g_position << "\n";
}

int describe(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        put(path + ": No such file or directory\n");
        return 1;
    }
    long long bytes = -1;
    std::string size, position;
    std::ifstream(infoPath(st)) >> bytes >> size >> position;
    if (bytes != (long long)st.st_size || size.empty()) {
        put("[mov,mp4,m4a,3gp,3g2,mj2 @ 0x1] moov atom not found\n" + path + ": Invalid data found when processing input\n");
        return 1;
    }
    put("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '" + path + "':\n  Duration: " + position
        + ", start: 0.000000, bitrate: 100 kb/s\n  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), "
          "yuv420p(progressive), " + size + ", 100 kb/s, 10 fps, 10 tbr (default)\n"
          "At least one output file must be specified\n");
    return 1;
}

int main(int argc, char **argv)
{
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    bool overwrite = false;
    std::vector<std::string> args(argv + 1, argv + argc);
    // A probe or a look at a finished output: what the real encoder says of the file.
    const bool look = (args.size() == 2 && args[0] == "-i")
        || (args.size() == 3 && args[0] == "-hide_banner" && args[1] == "-i");
    if (const char *dir = std::getenv("FAKE_FFMPEG_SCRIPT_DIR"); dir && look) {
        const std::string &file = args.back();
        std::string until;
        std::ifstream(std::string(dir) + "/" + file.substr(file.find_last_of('/') + 1) + ".lookwait") >> until;
        while (!until.empty() && ::access(until.c_str(), F_OK) != 0)
            sleepMs(20);
    }
    if (const char *real = std::getenv("FAKE_FFMPEG_REAL"); real && look) {
        ::execv(real, argv);
        put(std::string("fake_ffmpeg: cannot run ") + real + "\n");
        return 2;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-y")
            overwrite = true;
        if (args[i] == "-i" && i + 1 < args.size())
            g_in = args[i + 1];
    }
    if (!args.empty())
        g_out = args.back();
    if (!g_in.empty() && g_out == g_in) { // no output: a look at a file
        if (const char *looks = std::getenv("FAKE_FFMPEG_LOOK_LOG"))
            std::ofstream(looks, std::ios::app) << "-i\t" << g_in << "\n";
        return describe(g_in);
    }

    if (const char *log = std::getenv("FAKE_FFMPEG_LOG")) {
        std::string line;
        for (size_t i = 0; i < args.size(); ++i)
            line += (i ? "\t" : "") + args[i];
        std::ofstream(log, std::ios::app) << line << "\n";
    }

    std::string scriptPath = std::getenv("FAKE_FFMPEG_SCRIPT") ? std::getenv("FAKE_FFMPEG_SCRIPT") : "";
    if (const char *dir = std::getenv("FAKE_FFMPEG_SCRIPT_DIR")) {
        const std::string name = g_in.substr(g_in.find_last_of('/') + 1);
        const std::string candidate = std::string(dir) + "/" + name + ".script";
        if (::access(candidate.c_str(), R_OK) == 0)
            scriptPath = candidate;
    }

    struct stat st {};
    if (!g_out.empty() && !overwrite && ::stat(g_out.c_str(), &st) == 0) {
        put("File '" + g_out + "' already exists. Overwrite? [y/N] Not overwriting - exiting\n");
        return 1;
    }

    std::ifstream script(scriptPath);
    if (!script) {
        put("fake_ffmpeg: no script (" + scriptPath + ")\n");
        return 2;
    }
    std::string line;
    while (std::getline(script, line)) {
        if (g_signal)
            endBySignal();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t space = line.find(' ');
        const std::string cmd = line.substr(0, space);
        const std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
        if (cmd == "banner") {
            put("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '" + g_in + "':\n  Duration: 00:00:02.00, start: 0.000000\n"
                "Output #0, mp4, to '" + g_out + "':\n");
        } else if (cmd == "status") {
            g_position = arg;
            put("frame=   10 fps=0.0 q=28.0 size=     256kB time=" + arg + " bitrate= 100.0kbits/s speed=1.00x    \r");
        } else if (cmd == "final") {
            if (!arg.empty())
                g_position = arg;
            put(finalLine(g_position));
            noteInfo(scaleSize(args));
        } else if (cmd == "say") {
            put(expand(arg));
        } else if (cmd == "write") {
            const int fd = ::open(g_out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                const std::string bytes(size_t(std::atol(arg.c_str())), 'x');
                if (::write(fd, bytes.data(), bytes.size()) < 0)
                    put("av_interleaved_write_frame(): No space left on device\n");
                ::close(fd);
            }
        } else if (cmd == "copy") {
            std::ifstream from(expand(arg), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(from)), std::istreambuf_iterator<char>());
            const int fd = ::open(g_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                if (!from || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
                    put("fake_ffmpeg: cannot copy " + expand(arg) + "\n");
                ::close(fd);
            }
        } else if (cmd == "linger") {
            g_lingerPath = expand(arg);
        } else if (cmd == "waitfile") {
            const std::string path = expand(arg);
            while (::access(path.c_str(), F_OK) != 0)
                sleepMs(20);
        } else if (cmd == "sleep") {
            sleepMs(std::atol(arg.c_str()));
        } else if (cmd == "hold") {
            sleepMs(0, true);
        } else if (cmd == "keep") {
            g_position = arg;
            for (;;) {
                put("frame=   10 fps=0.0 q=28.0 size=     256kB time=" + arg + " bitrate= 100.0kbits/s speed=1.00x    \r");
                sleepMs(500);
            }
        } else if (cmd == "crowd") {
            char dir[4096] = {};
            int peak = 1;
            double seconds = 0, speed = 1;
            std::sscanf(arg.c_str(), "%4095s %d %lf %lf", dir, &peak, &seconds, &speed);
            const std::string mine = std::string(dir) + "/running." + std::to_string(::getpid());
            std::ofstream(mine).put('\n');
            double done = 0;
            while (done < seconds) {
                sleepMs(100);
                const int k = std::max(1, filesIn(dir, "running."));
                done += 0.1 * speed * std::min(k, peak) / double(k);
                g_position = clockText(std::min(done, seconds));
                std::ofstream(std::string(dir) + "/counts", std::ios::app) << k << "\n";
                put("frame=" + std::to_string(int(done * 25)) + " fps=25 q=28.0 size=     256kB time=" + g_position
                    + " bitrate= 100.0kbits/s speed=1.00x    \r");
            }
            ::unlink(mine.c_str());
        } else if (cmd == "exit") {
            return std::atoi(arg.c_str());
        }
    }
    return 0;
}
