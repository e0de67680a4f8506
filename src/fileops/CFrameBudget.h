#ifndef CFRAMEBUDGET_H
#define CFRAMEBUDGET_H

// The share of a frame that a piece of stepped work may take: a walk, a
// check, a listing. The work asks spent() once per small unit (an entry);
// the clock is read only every so many calls, since reading it costs more
// than most units.
class CFrameBudget
{
public:
    // Spent budgetMs milliseconds from now; the clock is read every
    // `every` calls of spent (a power of two).
    explicit CFrameBudget(const unsigned int budgetMs, const unsigned int every = 64);

    // True once the time is over, as seen at the last reading of the clock;
    // stays true from then on.
    bool spent();

private:
    const long long m_end;
    const unsigned int m_mask;
    unsigned int m_count;
    bool m_spent;
};

#endif
