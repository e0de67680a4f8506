#ifndef EMULATEDDEVICE_H
#define EMULATEDDEVICE_H

#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

// The emulated handheld that tools/emulated_device/start.sh boots: QEMU's
// Malta board with its screen on a framebuffer, its buttons on a PS/2
// keyboard and its memory card on a FAT32 disk. Keys go in through QEMU's
// monitor (sendkey), pictures come out through it (screendump), and shell
// commands run on the guest's serial line, which one thread reads all the
// time: an unread serial line stalls the guest's console.
class EmulatedDevice
{
public:
    // Boots the machine prepared in dir (tools/emulated_device/prepare.sh)
    // and waits until its first process reports "device: ready".
    EmulatedDevice(const std::string& root, const std::string& dir);
    // Ends the machine if it still runs.
    ~EmulatedDevice();

    bool ready() const { return m_ready; }

    // Presses and releases a key by QEMU's name ("down", "ctrl", "esc"),
    // holding it for holdMs. QEMU queues the release and, for a key sent
    // before it, a second hold; so the next key waits twice the hold and
    // 100 ms more. That is the only wait here that does not observe.
    void key(const std::string& name, int holdMs = 60);

    // Writes the screen as a PPM image; false when QEMU did not.
    bool screendump(const std::string& path);

    // Runs a shell command in the guest and returns what it printed;
    // fails the running test when no answer comes within timeoutMs.
    std::string run(const std::string& command, int timeoutMs = 20000);

    // Everything the serial line carried so far.
    std::string serial() const;
    // Waits until the serial line carries text after the offset (a length
    // of serial() taken before); false after the timeout.
    bool waitSerial(const std::string& text, std::string::size_type from, int timeoutMs);

    // Turns the machine off from inside (after the card is unmounted) and
    // waits for QEMU to end; its exit status, or -1.
    int powerOff(int timeoutMs = 30000);

private:
    EmulatedDevice(const EmulatedDevice&);
    EmulatedDevice& operator=(const EmulatedDevice&);

    std::string monitor(const std::string& command);
    void readSerial();
    bool sendSerial(const std::string& line);

    std::string m_dir;
    pid_t m_qemu;
    int m_monitor;
    int m_serial;
    bool m_ready;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::string m_serialText;
    bool m_serialClosed;
    int m_commands;
};

#endif
