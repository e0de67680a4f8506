/*
 * Runs the archive's listing command as a CCommandJob started through CFileSystem on the first
 * step, then advances it by polling after a bounded wait. step must be called until it returns
 * true; only after that does succeeded mean anything. getNbLines counts newlines captured so far,
 * so it grows between steps.
 */
#include "CArchiveListing.h"

#include <algorithm>

#include "CFileSystem.h"

CArchiveListing::CArchiveListing(const Archive_utils::T_FORMAT format, const std::string& archive,
                                 CFileSystem& fileSystem)
    : m_format(format), m_archive(archive), m_fileSystem(fileSystem), m_started(false),
      m_ended(false)
{
}

bool CArchiveListing::step(const unsigned int budgetMs)
{
    if (!m_started)
    {
        m_started = true;
        // A tool that cannot even start has ended at once, failed.
        m_fileSystem.startCommand(m_job, Archive_utils::listLine(m_format, m_archive), true);
    }
    // An ended or already finished job sets m_ended without waiting; otherwise one wait of at most
    // budgetMs and a fresh poll decide.
    if (!m_ended && !m_job.poll())
    {
        m_job.waitForActivity(static_cast<int>(budgetMs));
        m_ended = m_job.poll();
    }
    else
        m_ended = true;
    return m_ended;
}

void CArchiveListing::stop()
{
    m_job.stop();
}

const std::string& CArchiveListing::getArchive() const
{
    return m_archive;
}

std::size_t CArchiveListing::getNbLines() const
{
    const std::string& output = m_job.getOutput();
    return static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n'));
}

bool CArchiveListing::succeeded() const
{
    return m_ended && m_job.succeeded() && !m_job.wasStopped();
}

const CCommandJob& CArchiveListing::getJob() const
{
    return m_job;
}
