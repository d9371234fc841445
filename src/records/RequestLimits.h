#pragma once
// When a request must end: after a stretch without progress, or at its
// deadline, whichever comes first. Progress only ever pushes the first of
// these back, so a server that trickles one byte at a time still meets the
// deadline. Times are milliseconds on any clock that does not go backwards.

#include <QtGlobal>
#include <algorithm>

class TRequestLimits {
public:
    void Start(qint64 now, qint64 timeoutMs, qint64 deadlineMs)
    {
        timeout = timeoutMs;
        deadline = now + deadlineMs;
        Progress(now);
    }
    void Progress(qint64 now) { lastProgress = now; }
    qint64 EndsAt() const { return std::min(lastProgress + timeout, deadline); }
    qint64 Deadline() const { return deadline; }

private:
    qint64 timeout = 0;
    qint64 deadline = 0;
    qint64 lastProgress = 0;
};
