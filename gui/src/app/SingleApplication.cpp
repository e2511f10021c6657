#include "app/SingleApplication.h"

#include "app/SingleApplicationPrivate.h"

#include <cstdio>
#include <cstdlib>

SingleApplication::SingleApplication(int& argc, char* argv[], bool allowSecondary, int options, int timeout)
    : QApplication(argc, argv), d(new SingleApplicationPrivate(this)) {
    d->options = options;
    d->blockName = SingleApplicationPrivate::makeBlockName(options);
    if (d->decide(allowSecondary, timeout))
        return;
    // A later start: the first instance was told; this process ends before any window exists. A
    // person who started it from a terminal (or a script) learns which process holds the window.
    const qint64 first = d->primaryProcess;
    delete d;
    d = nullptr;
    if (first > 0)
        std::fprintf(stderr, "%s already runs (process %lld); it was asked to show its window\n",
                     qPrintable(applicationName()), static_cast<long long>(first));
    else
        std::fprintf(stderr, "%s already runs; this start ends\n", qPrintable(applicationName()));
    ::exit(EXIT_SUCCESS);
}

SingleApplication::~SingleApplication() { delete d; }

void SingleApplication::stepDown() {
    if (d != nullptr)
        d->release();
}

bool SingleApplication::isPrimary() const { return d != nullptr && d->server != nullptr; }

QString SingleApplication::blockName() const { return d != nullptr ? d->blockName : QString(); }
