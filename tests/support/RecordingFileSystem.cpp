/*
 * Wraps CSystemFileSystem so that each run, sync, mkdir, rename, unlink and rmdir is logged as its
 * kind, a space and its arguments, with the root folder and temporary names rewritten, and can be
 * made to fail. fail registers an error for the nth event of a kind. record logs the event first
 * and then returns that error, which the wrappers return or act on instead of calling the base.
 * holdSyncs opens a pipe that holds background syncs until releaseSyncs closes it, which the
 * destructor also does.
 */
#include "RecordingFileSystem.h"

#include <csignal>
#include <cstring>
#include <regex>
#include <unistd.h>

#include "CSyncJob.h"
#include "File_utils.h"

RecordingFileSystem::RecordingFileSystem(const std::string& root) : m_root(root) {}

RecordingFileSystem::~RecordingFileSystem()
{
    releaseSyncs();
}

void RecordingFileSystem::holdSyncs()
{
    // A second call while a gate is open keeps the existing one; if pipe fails, both ends are
    // reset to -1 and syncs are not held.
    if (m_gate[0] < 0 && pipe(m_gate) != 0)
        m_gate[0] = m_gate[1] = -1;
}

void RecordingFileSystem::releaseSyncs()
{
    for (int& fd : m_gate)
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

std::vector<std::string> RecordingFileSystem::eventsOf(const std::string& kind) const
{
    std::vector<std::string> events;
    for (const std::string& event : m_events)
    {
        // Matching the kind followed by a space keeps "run" from matching a longer kind such as
        // "runs".
        if (event.compare(0, kind.size() + 1, kind + " ") == 0)
            events.push_back(event);
    }
    return events;
}

void RecordingFileSystem::fail(const std::string& kind, const int nth, const int error)
{
    m_failures.push_back({kind, nth, error});
}

std::string RecordingFileSystem::shown(const std::string& text) const
{
    std::string result = text;
    // Both the shell-escaped and the plain form of the root are removed, so logged paths read
    // relative to it.
    File_utils::replaceAll(result, File_utils::shellEscape(m_root), "");
    File_utils::replaceAll(result, m_root, "");
    // The shell's escapes of the temporary folder's name.
    File_utils::replaceAll(result, "\\-", "-");
    // Temporary names such as .commander-tmp-12-3 become <tmp>, so the logs do not depend on those
    // numbers.
    static const std::regex kTemporary("\\.commander-tmp-[0-9]+-[0-9]+");
    return std::regex_replace(result, kTemporary, "<tmp>");
}

int RecordingFileSystem::record(const std::string& kind, const std::string& text)
{
    m_events.push_back(kind + " " + shown(text));
    // The count includes the event just added, so nth starts at 1: fail("mkdir", 2, EACCES) makes
    // the second mkdir return EACCES without touching the disk.
    int count = 0;
    for (const std::string& event : m_events)
        count += event.compare(0, kind.size() + 1, kind + " ") == 0 ? 1 : 0;
    for (const T_FAILURE& failure : m_failures)
    {
        if (failure.kind == kind && failure.nth == count)
            return failure.error;
    }
    return 0;
}

bool RecordingFileSystem::startCommand(CCommandJob& job, const std::string& line,
                                       const bool captureOutput)
{
    const int error = record("run", line);
    // A command that fails says so as a command does: on its standard
    // error, with a status that is not 0.
    if (error != 0)
        return CSystemFileSystem::startCommand(
            job, "echo " + File_utils::shellEscape(strerror(error)) + " >&2; exit 1",
            captureOutput);
    return CSystemFileSystem::startCommand(job, line, captureOutput);
}

void RecordingFileSystem::startSync(CSyncJob& job, const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths)
        text += (text.empty() ? "" : " ") + path;
    const int error = record("sync", text);
    if (error == 0 && m_gate[0] >= 0)
    {
        // The ends are copied into the lambda because releaseSyncs resets m_gate. The job's
        // function reads until end of file or a read error, and only then writes the folders.
        const int gate[2] = {m_gate[0], m_gate[1]};
        job.start(paths, [gate](const std::vector<std::string>& folders) {
            // Waits until the test closes its end of the pipe.
            close(gate[1]);
            char byte;
            while (read(gate[0], &byte, 1) > 0)
            {
            }
            return CSyncJob::writeAll(folders);
        });
    }
    else if (error == 0)
        CSystemFileSystem::startSync(job, paths);
    else if (error > 0)
        job.start(paths, [error](const std::vector<std::string>&) { return error; });
    else
        job.start(paths, [error](const std::vector<std::string>&) {
            kill(getpid(), -error);
            return 0;
        });
}

int RecordingFileSystem::makeFolder(const std::string& path)
{
    const int error = record("mkdir", path);
    return error != 0 ? error : CSystemFileSystem::makeFolder(path);
}

int RecordingFileSystem::renameEntry(const std::string& from, const std::string& to)
{
    const int error = record("rename", from + " " + to);
    return error != 0 ? error : CSystemFileSystem::renameEntry(from, to);
}

int RecordingFileSystem::removeEntry(const std::string& path)
{
    const int error = record("unlink", path);
    return error != 0 ? error : CSystemFileSystem::removeEntry(path);
}

int RecordingFileSystem::removeFolder(const std::string& path)
{
    const int error = record("rmdir", path);
    return error != 0 ? error : CSystemFileSystem::removeFolder(path);
}

Check_utils::T_FS RecordingFileSystem::fileSystemOf(const std::string& path)
{
    Check_utils::T_FS fs = CSystemFileSystem::fileSystemOf(path);
    // fat can only be turned on, never off, and elsewhere makes the path report a device other
    // than its real one.
    fs.fat = fs.fat || fat;
    if (elsewhere)
        ++fs.device;
    // A negative freeBytes leaves the real free space in place.
    if (freeBytes >= 0)
        fs.freeBytes = static_cast<Check_utils::T_SIZE>(freeBytes);
    return fs;
}
