/*
 * Starts QEMU through a shell script in a forked child and then connects to two Unix sockets it
 * creates in the machine's directory. The serial line is drained by a background thread into a
 * shared text buffer, and the monitor is spoken to synchronously. Callers wait on that buffer
 * through a mutex and condition variable. run() follows each command with a numbered echo marker
 * and returns what arrived between the offset taken before sending and that marker. The
 * constructor keeps an order: the reader starts before the monitor is connected, and readiness
 * means the guest's "device: ready" line together with its newline.
 */
#include "EmulatedDevice.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so changes to the wall clock cannot shorten or lengthen a timeout.
long msSince(Clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Connects to QEMU's listening socket, which appears a moment after QEMU
// starts; -1 when it did not within the timeout or QEMU ended.
int connectTo(const std::string& path, pid_t qemu, int timeoutMs)
{
    // Each try opens a new socket and closes it on failure, so no descriptor is left behind while
    // retrying every 20 ms.
    const Clock::time_point start = Clock::now();
    for (;;)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address;
        memset(&address, 0, sizeof(address));
        address.sun_family = AF_UNIX;
        // The address is zeroed and at most size-1 bytes are copied, so sun_path stays
        // NUL-terminated; a longer path is cut short.
        strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
            return fd;
        if (fd >= 0)
            close(fd);
        // waitpid with WNOHANG is nonzero once QEMU has ended or cannot be waited for, which stops
        // the wait for a socket that will never appear.
        if (msSince(start) > timeoutMs || waitpid(qemu, NULL, WNOHANG) != 0)
            return -1;
        // The socket is not there yet: QEMU is still starting.
        poll(NULL, 0, 20);
    }
}

bool writeAll(int fd, const std::string& text)
{
    std::string::size_type done = 0;
    while (done < text.size())
    {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::string::size_type>(n);
    }
    return true;
}
} // namespace

EmulatedDevice::EmulatedDevice(const std::string& root, const std::string& dir)
    : m_dir(dir), m_qemu(-1), m_monitor(-1), m_serial(-1), m_ready(false), m_serialClosed(false),
      m_commands(0)
{
    // Old socket files are removed first, so these paths exist only once this QEMU has created
    // them.
    unlink((dir + "/monitor.sock").c_str());
    unlink((dir + "/serial.sock").c_str());
    const std::string script = root + "/tools/emulated_device/start.sh";
    m_qemu = fork();
    if (m_qemu == 0)
    {
        // The machine goes with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the log cannot be opened, the child keeps the test's own stdout and stderr.
        const int log = open((dir + "/qemu.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0)
        {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        execl("/bin/bash", "bash", script.c_str(), dir.c_str(), static_cast<char*>(NULL));
        // Reached only when execl failed; _exit skips the parent's atexit handlers and stdio
        // buffers copied into the child.
        _exit(127);
    }
    // On a fork failure or a failed connect, m_ready stays false and callers learn it from
    // ready().
    if (m_qemu < 0)
        return;
    m_serial = connectTo(dir + "/serial.sock", m_qemu, 20000);
    if (m_serial < 0)
        return;
    // The reader starts as soon as the serial socket is connected, so the guest's console output
    // is never left unread.
    m_reader = std::thread(&EmulatedDevice::readSerial, this);
    m_monitor = connectTo(dir + "/monitor.sock", m_qemu, 20000);
    if (m_monitor < 0)
        return;
    // An empty command sends nothing and only reads up to the first "(qemu) " prompt, so later
    // monitor() answers begin after the greeting.
    monitor("");
    m_ready = waitSerial("device: ready", 0, 60000);
    // And the rest of its line: the answer to the first command is what
    // arrives after it.
    if (m_ready)
        m_ready = waitSerial("\n", serial().find("device: ready"), 10000);
}

EmulatedDevice::~EmulatedDevice()
{
    // Killed only if still running. powerOff sets m_qemu to -1, which skips this after a clean
    // shutdown.
    if (m_qemu > 0 && waitpid(m_qemu, NULL, WNOHANG) == 0)
    {
        kill(m_qemu, SIGKILL);
        waitpid(m_qemu, NULL, 0);
    }
    // shutdown makes the blocking read in readSerial return 0, so the join cannot hang; close
    // waits until after the join so the thread never reads a closed descriptor.
    if (m_serial >= 0)
        shutdown(m_serial, SHUT_RDWR);
    if (m_reader.joinable())
        m_reader.join();
    if (m_serial >= 0)
        close(m_serial);
    if (m_monitor >= 0)
        close(m_monitor);
}

void EmulatedDevice::readSerial()
{
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = read(m_serial, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        // The lock is taken before n is checked, so m_serialClosed and the text change under the
        // same mutex that waitSerial's predicate reads. Example: "ok\r\n" is stored as "ok\n".
        std::lock_guard<std::mutex> lock(m_mutex);
        if (n <= 0)
        {
            m_serialClosed = true;
            m_arrived.notify_all();
            return;
        }
        // The guest's terminal ends its lines with CR LF.
        for (ssize_t i = 0; i < n; ++i)
            if (buffer[i] != '\r')
                m_serialText += buffer[i];
        m_arrived.notify_all();
    }
}

std::string EmulatedDevice::serial() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_serialText;
}

bool EmulatedDevice::waitSerial(const std::string& text, std::string::size_type from, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate also stops when the line closes, so a dead guest does not cost the full
    // timeout. The search is repeated afterwards, so a close without the text still yields false.
    return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return m_serialText.find(text, std::min(from, m_serialText.size())) != std::string::npos ||
               m_serialClosed;
    }) && m_serialText.find(text, std::min(from, m_serialText.size())) != std::string::npos;
}

bool EmulatedDevice::sendSerial(const std::string& line)
{
    return m_serial >= 0 && writeAll(m_serial, line + "\n");
}

std::string EmulatedDevice::run(const std::string& command, int timeoutMs)
{
    // Example: for the third command, "ls" is sent as "ls\necho 'device: done 3'\n". The marker
    // includes its newline, and the typed echo line has a quote before its newline, so only the
    // echo's output matches.
    const std::string marker = "device: done " + std::to_string(++m_commands) + "\n";
    const std::string::size_type from = serial().size();
    // The marker on a line of its own: the command may end in "&".
    if (!sendSerial(command + "\necho '" + marker.substr(0, marker.size() - 1) + "'") ||
        !waitSerial(marker, from, timeoutMs))
    {
        ADD_FAILURE() << "no answer from the device to: " << command;
        return "";
    }
    const std::string text = serial();
    // The result runs from the offset up to the start of the marker, which is excluded.
    return text.substr(from, text.find(marker, from) - from);
}

std::string EmulatedDevice::monitor(const std::string& command)
{
    if (m_monitor < 0 || (!command.empty() && !writeAll(m_monitor, command + "\n")))
        return "";
    // The monitor answers and then shows its prompt again.
    std::string answer;
    const Clock::time_point start = Clock::now();
    // The 1 s poll only re-checks the 20 s deadline. End of file or an error stops early, and the
    // partial answer is returned.
    while (answer.find("(qemu) ") == std::string::npos && msSince(start) < 20000)
    {
        pollfd ready = {m_monitor, POLLIN, 0};
        if (poll(&ready, 1, 1000) <= 0)
            continue;
        char buffer[1024];
        const ssize_t n = read(m_monitor, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<std::string::size_type>(n));
    }
    return answer;
}

void EmulatedDevice::key(const std::string& name, int holdMs)
{
    monitor("sendkey " + name + " " + std::to_string(holdMs));
    // Example: holdMs 60 sleeps 2*60+100 = 220 ms.
    poll(NULL, 0, 2 * holdMs + 100);
}

bool EmulatedDevice::screendump(const std::string& path)
{
    // The old file is removed first, so a stale image cannot make access() succeed.
    unlink(path.c_str());
    monitor("screendump " + path);
    return access(path.c_str(), R_OK) == 0;
}

int EmulatedDevice::powerOff(int timeoutMs)
{
    // Sync and unmount run in the guest before quit, so its writes reach the card's disk.
    run("sync && umount /boot/local");
    monitor("quit");
    const Clock::time_point start = Clock::now();
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(m_qemu, &status, WNOHANG)) == 0 && msSince(start) < timeoutMs)
        poll(NULL, 0, 50);
    // done is 0 on timeout and -1 on a waitpid error; both give -1.
    if (done != m_qemu)
        return -1;
    // Cleared so the destructor does not try to kill a process already reaped.
    m_qemu = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
