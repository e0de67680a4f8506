#ifndef SCRIPTEDUSER_H
#define SCRIPTEDUSER_H

#include <functional>
#include <string>
#include <vector>

#include "COperationUser.h"

// A user of the operations that answers from a script and keeps, as text,
// everything it was asked and shown, one entry each:
//
//     "Question: Overwrite a? [Yes|Yes to all|No|Cancel] -> Yes"
//     "Question: <lines...> [Skip them|Cancel] -> Cancel"
//     "Error: 1 of 2 items failed | cp: ..."
//
// The lines of a box are joined with " | ". Answers are option texts, taken
// in order by the questions; a question with no answer left, or whose answer
// is not among its options, is cancelled and shows "-> (cancelled)", so an
// unexpected question fails the test that compares the record. Checks and
// operations run to their end at once, unless the test stops them.
class ScriptedUser : public COperationUser
{
public:
    explicit ScriptedUser(const std::vector<std::string>& answers = std::vector<std::string>());

    // Everything asked and shown so far.
    const std::vector<std::string>& record() const { return m_record; }

    // Called between two steps of every followed operation (a test may stop
    // it there); the operation's state is T_STATE_RUNNING.
    std::function<void(COperation&)> onStep;
    // The checks (and an archive's listing) are stopped as "Stop?" "Yes"
    // stops them.
    bool stopChecks = false;

    virtual int askOverwrite(const std::string& name, const std::vector<std::string>& options);
    virtual bool askSkip(const std::vector<std::string>& lines);
    virtual void showMessage(const std::string& title, const std::vector<std::string>& lines);
    virtual bool follow(CTransferCheck& check);
    virtual bool follow(CArchiveListing& listing);
    virtual void follow(COperation& operation, const std::function<void()>& answerQuestion);

private:
    int ask(const std::string& title, const std::vector<std::string>& lines,
            const std::vector<std::string>& options);

    std::vector<std::string> m_answers;
    std::size_t m_next = 0;
    std::vector<std::string> m_record;
};

#endif
