#pragma once

#include <QSemaphore>

#include "PartFile.h"

// Holds the writer of a file at one step of its commit until a cancel has decided about the file, or
// the test lets it go on: the seam that makes a cancel meet a file at that step every time.
class CommitProbe {
public:
    explicit CommitProbe(Net::PartFile::Step step)
    {
        Net::PartFile::setProbeForTesting([this, step](Net::PartFile::Step reachedStep) {
            if (reachedStep == Net::PartFile::Step::CancelDecided) {
                goOn.release();
            } else if (reachedStep == step) {
                reached.release();
                if (!goOn.tryAcquire(1, 10000))
                    qWarning("the writer was never let go on");
            }
        });
    }
    ~CommitProbe() { Net::PartFile::setProbeForTesting({}); }
    CommitProbe(const CommitProbe&) = delete;
    CommitProbe& operator=(const CommitProbe&) = delete;

    QSemaphore reached;
    QSemaphore goOn;
};
