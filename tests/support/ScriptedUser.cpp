/*
 * Answers each question with the next scripted option text and keeps one record line per question
 * or message. The follow methods drive checks and operations to their end in a loop. An answer is
 * used up even when it matches no option, so one unexpected question shifts every later answer by
 * one.
 */
#include "ScriptedUser.h"

namespace
{
// The separator goes only between entries: {"a","b"} with " | " gives "a | b", and an empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& texts, const char* separator)
{
    std::string text;
    for (std::size_t i = 0; i < texts.size(); ++i)
        text += (i == 0 ? "" : separator) + texts[i];
    return text;
}
} // namespace

ScriptedUser::ScriptedUser(const std::vector<std::string>& answers) : m_answers(answers) {}

int ScriptedUser::ask(const std::string& title, const std::vector<std::string>& lines,
                      const std::vector<std::string>& options)
{
    int chosen = -1;
    if (m_next < m_answers.size())
    {
        // The answer is consumed before matching. With duplicate option texts the last match wins,
        // and the result is 1-based, so -1 alone means cancelled.
        const std::string& answer = m_answers[m_next++];
        for (std::size_t i = 0; i < options.size(); ++i)
            if (options[i] == answer)
                chosen = static_cast<int>(i) + 1;
    }
    m_record.push_back(title + " " + joined(lines, " | ") + " [" + joined(options, "|") + "] -> " +
                       (chosen > 0 ? options[chosen - 1] : std::string("(cancelled)")));
    return chosen;
}

int ScriptedUser::askOverwrite(const std::string& name, const std::vector<std::string>& options)
{
    return ask("Question:", {"Overwrite " + name + "?"}, options);
}

bool ScriptedUser::askSkip(const std::vector<std::string>& lines)
{
    return ask("Question:", lines, {"Skip them", "Cancel"}) == 1;
}

void ScriptedUser::showMessage(const std::string& title, const std::vector<std::string>& lines)
{
    m_record.push_back(title + " " + joined(lines, " | "));
}

bool ScriptedUser::follow(CTransferCheck& check)
{
    if (stopChecks)
        return false;
    // step(20) is repeated until it reports the end; with stopChecks set, false comes back before
    // any step.
    while (!check.step(20))
    {
    }
    return true;
}

bool ScriptedUser::follow(CArchiveListing& listing)
{
    if (stopChecks)
        return false;
    while (!listing.step(20))
    {
    }
    return true;
}

void ScriptedUser::follow(COperation& operation, const std::function<void()>& answerQuestion)
{
    for (;;)
    {
        // After a question is answered, the state is read again without waiting, so onStep sees
        // only states other than done and question.
        const COperation::T_STATE state = operation.update();
        if (state == COperation::T_STATE_DONE)
            return;
        if (state == COperation::T_STATE_QUESTION)
        {
            answerQuestion();
            continue;
        }
        if (onStep)
            onStep(operation);
        operation.waitForCommand(20);
    }
}
